#include "analyses/evolution.hpp"

#include "analyses/hypergeometrique.hpp"
#include "analyses/specificites.hpp"
#include "socle/graphique.hpp"

namespace {

double Score(const Dans_la_partie& partie, std::int64_t total, std::int64_t mots)
{
    return Specificite(static_cast<std::uint64_t>(partie.nombre), static_cast<std::uint64_t>(partie.mots),
                       static_cast<std::uint64_t>(total), static_cast<std::uint64_t>(mots));
}

void Ajouter_frequence(Tampon& tampon, const Dans_la_partie& partie)
{
    const double pour_10000
        = partie.mots > 0 ? static_cast<double>(partie.nombre) * 10000.0 / static_cast<double>(partie.mots) : 0.0;
    Ajouter_decimal(tampon, pour_10000, 2);
}

}  // namespace

void Ecrire_en_tete_d_evolution(Style style)
{
    if (!En_colonnes(style))
        return;
    Tampon tampon;
    Ajouter(tampon, "mot\tpartie\tnombre\tmots\tfrequence\tspecificite\n");
    Ecrire(tampon);
}

void Ecrire_evolution(const std::string& mot, const std::vector<Dans_la_partie>& parties, std::int64_t total,
                      std::int64_t mots, Style style, bool graphique)
{
    if (graphique) {
        Tampon titre;
        Ajouter_mot(titre, mot, style);
        Ajouter(titre, " :\n");
        Ecrire(titre);
        std::vector<Ecart> ecarts;
        for (const Dans_la_partie& partie : parties) {
            const double score = Score(partie, total, mots);
            ecarts.push_back({Caracteres_du_mot(partie.partie), score, Texte_du_score(score)});
        }
        Ecrire_ecarts(ecarts, Largeur_de_sortie());
        return;
    }
    Tampon tampon;
    for (const Dans_la_partie& partie : parties) {
        const double score = Score(partie, total, mots);
        if (En_colonnes(style)) {
            Ajouter_mot(tampon, mot, style);
            Ajouter(tampon, "\t");
            Ajouter_mot(tampon, partie.partie, style);
            Ajouter(tampon, "\t");
            Ajouter_entier(tampon, partie.nombre);
            Ajouter(tampon, "\t");
            Ajouter_entier(tampon, partie.mots);
            Ajouter(tampon, "\t");
            Ajouter_frequence(tampon, partie);
            Ajouter(tampon, "\t");
            Ajouter_score(tampon, score);
        } else {
            Ajouter(tampon, "Partie ");
            Ajouter_mot(tampon, partie.partie, style);
            Ajouter(tampon, " : ");
            Ajouter_mot(tampon, mot, style);
            Ajouter(tampon, " apparait ");
            Ajouter_entier(tampon, partie.nombre);
            Ajouter(tampon, " fois sur ");
            Ajouter_entier(tampon, partie.mots);
            Ajouter(tampon, " mots (");
            Ajouter_frequence(tampon, partie);
            Ajouter(tampon, " pour 10 000), spécificité ");
            Ajouter_score(tampon, score);
        }
        Ajouter(tampon, "\n");
        if (!Ecrire_si_plein(tampon))
            return;
    }
    Ecrire(tampon);
}
