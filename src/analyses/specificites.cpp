#include "analyses/specificites.hpp"

#include "analyses/hypergeometrique.hpp"
#include "socle/equipe.hpp"
#include "socle/graphique.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <unordered_map>

namespace {

// Below this, threads cost more than they save.
constexpr std::size_t MOTS_PAR_FIL = 4096;

struct Chez_l_autre {
    std::int64_t nombre;
    std::size_t rang;
    bool dans_le_texte;
};

using Index_de_l_autre = std::unordered_map<std::string_view, Chez_l_autre>;

Index_de_l_autre Indexer(const Liste_mots& liste, std::int64_t& total)
{
    Index_de_l_autre index;
    std::size_t distincts = 0;
    for (const Mot* m = liste.tete; m != nullptr; m = m->suivant)
        ++distincts;
    index.reserve(distincts);
    std::size_t rang = 0;
    total = 0;
    for (const Mot* m = liste.tete; m != nullptr; m = m->suivant, ++rang) {
        index.emplace(std::string_view(m->texte), Chez_l_autre{m->nb, rang, false});
        total += m->nb;
    }
    return index;
}

void Noter(std::vector<Specifique>& mots, std::size_t debut, std::size_t fin, std::uint64_t t, std::uint64_t T)
{
    for (std::size_t i = debut; i < fin; ++i) {
        Specifique& s = mots[i];
        const auto f = static_cast<std::uint64_t>(s.nombre);
        const auto F = f + static_cast<std::uint64_t>(s.ailleurs);
        s.attendu = Attendu(t, F, T);
        s.score = Specificite(f, t, F, T);
    }
}

// Every score depends on its own counts alone: the words are shared out in equal slices.
void Noter_sur_des_fils(std::vector<Specifique>& mots, std::uint64_t t, std::uint64_t T, int fils)
{
    const std::size_t n = mots.size();
    const std::size_t parts = std::clamp<std::size_t>(n / MOTS_PAR_FIL, 1, static_cast<std::size_t>(std::max(fils, 1)));
    Distribuer(parts, parts,
               [&](std::size_t /*fil*/, std::size_t p) { Noter(mots, n * p / parts, n * (p + 1) / parts, t, T); });
}

bool Avant(const Specifique& a, const Specifique& b)
{
    if (a.score != b.score)
        return a.score > b.score;
    if (a.nombre != b.nombre)
        return a.nombre > b.nombre;
    return a.rang < b.rang;
}

void Ajouter_score(Tampon& tampon, double score)
{
    char chiffres[400];
    char* debut = chiffres;
    if (!std::signbit(score))
        *debut++ = '+';
    tampon.texte.append(chiffres,
                        std::to_chars(debut, chiffres + sizeof chiffres, score, std::chars_format::fixed, 2).ptr);
}

std::string Texte_du_score(double score)
{
    Tampon tampon;
    Ajouter_score(tampon, score);
    return tampon.texte;
}

}  // namespace

std::vector<Specifique> Specificites(const Liste_mots& texte, const Autre& autre, double seuil, int fils)
{
    std::int64_t total_autre = 0;
    Index_de_l_autre index = Indexer(*autre.liste, total_autre);
    std::vector<Specifique> mots;
    std::int64_t t = 0;
    std::size_t rang = 0;
    for (const Mot* m = texte.tete; m != nullptr; m = m->suivant, ++rang) {
        std::int64_t ailleurs = 0;
        if (auto trouve = index.find(std::string_view(m->texte)); trouve != index.end()) {
            trouve->second.dans_le_texte = true;
            ailleurs = autre.contient_le_texte ? trouve->second.nombre - m->nb : trouve->second.nombre;
        }
        mots.push_back({m, m->nb, ailleurs, 0.0, 0.0, rang});
        t += m->nb;
    }
    for (const Mot* m = autre.liste->tete; m != nullptr; m = m->suivant) {
        const Chez_l_autre& chez = index.find(std::string_view(m->texte))->second;
        if (!chez.dans_le_texte)
            mots.push_back({m, 0, chez.nombre, 0.0, 0.0, chez.rang});
    }
    const std::int64_t T = autre.contient_le_texte ? total_autre : t + total_autre;
    Noter_sur_des_fils(mots, static_cast<std::uint64_t>(t), static_cast<std::uint64_t>(T), fils);
    std::erase_if(mots, [seuil](const Specifique& s) { return std::fabs(s.score) < seuil; });
    std::sort(mots.begin(), mots.end(), Avant);
    return mots;
}

void Ecrire_specificites(const std::vector<Specifique>& liste, std::size_t limite, Style style, const std::string* nom,
                         bool en_tete)
{
    Tampon tampon;
    if (style == Style::Tsv && en_tete)
        Ajouter(tampon,
                nom != nullptr ? "texte\tmot\tnombre\treference\tattendu\tspecificite\n"
                               : "mot\tnombre\treference\tattendu\tspecificite\n");
    for (std::size_t i = 0; i < liste.size() && i < limite; ++i) {
        const Specifique& s = liste[i];
        if (style == Style::Tsv) {
            if (nom != nullptr) {
                Ajouter_champ(tampon, *nom);
                Ajouter(tampon, "\t");
            }
            Ajouter_champ(tampon, s.mot->texte);
            Ajouter(tampon, "\t");
            Ajouter_entier(tampon, s.nombre);
            Ajouter(tampon, "\t");
            Ajouter_entier(tampon, s.ailleurs);
            Ajouter(tampon, "\t");
            Ajouter_decimal(tampon, s.attendu);
            Ajouter(tampon, "\t");
            Ajouter_score(tampon, s.score);
            Ajouter(tampon, "\n");
        } else {
            Ajouter(tampon, "Le mot ");
            Ajouter_mot(tampon, s.mot->texte, style);
            Ajouter(tampon, " apparait ");
            Ajouter_entier(tampon, s.nombre);
            Ajouter(tampon, " fois contre ");
            Ajouter_decimal(tampon, s.attendu);
            Ajouter(tampon, " attendues, spécificité ");
            Ajouter_score(tampon, s.score);
            Ajouter(tampon, "\n");
        }
        if (!Ecrire_si_plein(tampon))
            return;
    }
    Ecrire(tampon);
}

void Dessiner_specificites(const std::vector<Specifique>& liste, std::size_t limite)
{
    std::vector<Ecart> ecarts;
    for (std::size_t i = 0; i < liste.size() && i < limite; ++i)
        ecarts.push_back({Caracteres_du_mot(liste[i].mot->texte), liste[i].score, Texte_du_score(liste[i].score)});
    Ecrire_ecarts(ecarts, Largeur_de_sortie());
}
