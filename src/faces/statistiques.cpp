#include "faces/statistiques.hpp"

#include "caracteres/caracteres.hpp"
#include "faces/ligne_de_commande.hpp"
#include "mots/mots.hpp"

#include <limits>

#include <unistd.h>

namespace {

// A chart shows the first twenty entries unless -n says otherwise.
constexpr std::size_t PREMIERS_DU_GRAPHIQUE = 20;

// A last line without its line feed is still a line, as an editor shows it.
std::uint64_t Lignes(const Comptes& comptes, std::uint64_t taille)
{
    return comptes.sauts_de_ligne + (taille > 0 && comptes.dernier != '\n' ? 1 : 0);
}

void Ecrire_caracteres(const Options& options, const Tableau_occ& tableau, const Tableau_utf8& utf8)
{
    const Style style = Style_du_rapport(options);
    if (options.caracteres)
        Ecrire_total_caracteres(options.utf8 ? Nb_char_utf8(utf8, 1) : Nb_char(tableau, 1), style);
    if (options.occurrences && options.graphique) {
        if (options.utf8)
            Dessiner_occurrences_utf8(utf8, Premiers(options));
        else
            Dessiner_occurrences(tableau, Premiers(options));
    } else if (options.occurrences) {
        if (options.utf8)
            Ecrire_occurrences_utf8(utf8, options.premiers, style);
        else
            Ecrire_occurrences(tableau, options.premiers, style);
    }
}

void Ecrire_mots(const Options& options, Liste_mots& liste, bool vide, std::uint64_t lignes)
{
    const Style style = Style_du_rapport(options);
    // The sentence that the word menu writes under itself for an empty file, before what
    // its choices write.
    if (vide && !En_colonnes(style) && (options.mots || options.frequences || options.longueur))
        Ecrire_texte_vide();
    if (options.mots)
        Ecrire_nombre_de_mots(Nb_mot(liste, 1), style);
    if (options.frequences && options.graphique)
        Dessiner_frequences(liste, Premiers(options));
    else if (options.frequences)
        Ecrire_frequences(liste, options.premiers, style);
    if (options.longueur)
        Ecrire_moyenne(liste, style, options.regle);
    if (options.resume)
        Ecrire_resume(liste, lignes, style, options.regle);
}

}  // namespace

std::size_t Premiers(const Options& options)
{
    return options.graphique && !options.premiers_donne ? PREMIERS_DU_GRAPHIQUE : options.premiers;
}

Style Style_du_rapport(const Options& options)
{
    if (options.tsv)
        return isatty(STDOUT_FILENO) == 1 ? Style::Tsv_lisible : Style::Tsv;
    return isatty(STDOUT_FILENO) == 1 ? Style::Terminal : Style::Texte;
}

void Ecrire_statistiques(const Options& options, Comptes& comptes, std::uint64_t taille)
{
    Ecrire_caracteres(options, comptes.octets, comptes.utf8);
    if (Cote_mots(options))
        Ecrire_mots(options, comptes.liste, taille == 0, Lignes(comptes, taille));
    if (options.segments > 0 && options.graphique)
        Dessiner_segments(comptes.segments, Premiers(options));
    else if (options.segments > 0)
        Ecrire_segments(comptes.segments, options.premiers, Style_du_rapport(options));
}

void Ecrire_les_specificites(const Options& options, const Liste_mots& texte, Autre_indexe& autre,
                             const std::string* nom, bool en_tete)
{
    // -n N keeps the N most over-used words and the N most under-used.
    const std::vector<Specifique> liste = Premiers_de_chaque_signe(
        Specificites_indexees(texte, autre, options.seuil, Fils(options)), Premiers(options));
    const std::size_t tous = std::numeric_limits<std::size_t>::max();
    if (options.graphique)
        Dessiner_specificites(liste, tous);
    else
        Ecrire_specificites(liste, tous, Style_du_rapport(options), nom, en_tete);
}

void Ecrire_la_partie(const Options& options, const std::string& nom, const Liste_mots& partie, Autre_indexe& corpus,
                      bool premiere)
{
    if (!options.tsv) {
        Tampon tampon;
        Ajouter(tampon, "Partie ");
        Ajouter_mot(tampon, nom, Style_du_rapport(options));
        Ajouter(tampon, " :\n");
        Ecrire(tampon);
    }
    Ecrire_les_specificites(options, partie, corpus, &nom, premiere);
}
