#include "caracteres/caracteres.hpp"

#include "socle/graphique.hpp"
#include "socle/page.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>
#include <string_view>

namespace {

// Bytes whose line stays silent in the ranking: they are still ranked and used up in turn.
bool Est_muet(std::uint32_t cle)
{
    return cle == 0 || cle == ' ';
}

// The percentage of the ranking, in whole numbers with the remainder dropped.  The total is
// one less than the number of characters, so only a text of a single character has a total
// of 0; that character is then the whole text.
std::int64_t Pourcentage(std::int64_t nombre, std::int64_t total)
{
    if (total == 0)
        return 100;
    // A merged count may reach 2^63 - 1: the product needs more than 64 bits.
    return static_cast<std::int64_t>(static_cast<__int128>(nombre) * 100 / total);
}

// One entry of a ranking: a byte value, or with -u a character's key (see utf8.hpp).
struct Entree {
    std::uint32_t cle;
    std::int64_t nb;
};

// The selection in place of the ranking takes, pass after pass, the largest count left and
// among equals the lowest key.  Entries gathered in increasing key order and sorted stably
// by decreasing count come out in that same order.
void Classer(std::vector<Entree>& entrees)
{
    std::stable_sort(entrees.begin(), entrees.end(), [](const Entree& a, const Entree& b) { return a.nb > b.nb; });
}

std::vector<Entree> Entrees(const Tableau_occ& tableau)
{
    std::vector<Entree> entrees;
    for (std::uint32_t b = 0; b < 256; ++b)
        if (tableau[b] > 0)
            entrees.push_back({b, tableau[b]});
    Classer(entrees);
    return entrees;
}

std::vector<Entree> Entrees(const Tableau_utf8& tableau)
{
    std::vector<Entree> entrees;
    for (std::uint32_t page = 0; page < tableau.pages.size(); ++page) {
        if (!tableau.pages[page])
            continue;
        for (std::uint32_t i = 0; i < 256; ++i)
            if ((*tableau.pages[page])[i] > 0)
                entrees.push_back({page << 8 | i, (*tableau.pages[page])[i]});
    }
    Classer(entrees);
    return entrees;
}

std::int64_t Somme(const std::vector<Entree>& entrees)
{
    std::int64_t somme = 0;
    for (const Entree& e : entrees)
        somme += e.nb;
    return somme;
}

// One less than the characters counted, 0 for none; printed too when `silencieux` is 0.
std::int64_t Total(const std::vector<Entree>& entrees, int silencieux)
{
    const std::int64_t somme = Somme(entrees);
    const std::int64_t total = somme == 0 ? 0 : somme - 1;
    if (silencieux == 0)
        Ecrire_total_caracteres(total, Style::Texte);
    return total;
}

// An entry's key as a character: a byte alone is one only below 0x80; above, it is the byte
// of a broken sequence.
std::uint32_t Cle_lisible(std::uint32_t cle, bool utf8)
{
    return utf8 || cle < 0x80 ? cle : INVALIDE + cle;
}

// A byte is shown as itself, whatever it is; with -u, a character as above.  On a terminal, in
// JSON and in a page, a byte is shown as -g labels it: a character below 0x80, a byte of no
// character above.
void Ajouter_caractere(Tampon& tampon, std::uint32_t cle, bool utf8, Style style)
{
    if (style == Style::Json) {
        Ajouter(tampon, "\"");
        Ajouter_caractere_json(tampon, Cle_lisible(cle, utf8));
        Ajouter(tampon, "\"");
        return;
    }
    if (style == Style::Html)
        return Ajouter_caractere_html(tampon, Cle_lisible(cle, utf8));
    if (utf8)
        return Ajouter_caractere_utf8(tampon, cle, style);
    if (style == Style::Terminal || style == Style::Tsv_lisible)
        return Ajouter_caractere_utf8(tampon, Cle_lisible(cle, utf8), style);
    const char octet = static_cast<char>(cle);
    if (En_colonnes(style))
        Ajouter_champ(tampon, {&octet, 1});
    else
        Ajouter(tampon, {&octet, 1});
}

void Ligne_de_caractere(Tampon& tampon, const Entree& entree, std::int64_t total, bool utf8, Style style)
{
    if (style == Style::Json) {
        Ajouter(tampon, "{\"caractere\": ");
        Ajouter_caractere(tampon, entree.cle, utf8, style);
        Ajouter(tampon, ", \"nombre\": ");
        Ajouter_entier(tampon, entree.nb);
        Ajouter(tampon, ", \"pourcentage\": ");
        Ajouter_entier(tampon, Pourcentage(entree.nb, total));
        Ajouter(tampon, "}");
        return;
    }
    if (style == Style::Html) {
        Ajouter(tampon, DEBUT_DE_RANGEE);
        Ajouter_caractere(tampon, entree.cle, utf8, style);
        Ajouter(tampon, ENTRE_CELLULES_NOMBRE);
        Ajouter_entier(tampon, entree.nb);
        Ajouter(tampon, ENTRE_CELLULES_NOMBRE);
        Ajouter_entier(tampon, Pourcentage(entree.nb, total));
        Ajouter(tampon, FIN_DE_RANGEE);
        return;
    }
    if (En_colonnes(style)) {
        Ajouter_caractere(tampon, entree.cle, utf8, style);
        Ajouter(tampon, "\t");
        Ajouter_entier(tampon, entree.nb);
        Ajouter(tampon, "\t");
        Ajouter_entier(tampon, Pourcentage(entree.nb, total));
        Ajouter(tampon, "\n");
        return;
    }
    Ajouter(tampon, "Le caractère ");
    Ajouter_caractere(tampon, entree.cle, utf8, style);
    Ajouter(tampon, " apparait ");
    Ajouter_entier(tampon, entree.nb);
    Ajouter(tampon, " fois dans le texte.\nLe pourcentage dans le texte du caractère ");
    Ajouter_caractere(tampon, entree.cle, utf8, style);
    Ajouter(tampon, " est de : ");
    Ajouter_entier(tampon, Pourcentage(entree.nb, total));
    Ajouter(tampon, " %.\n\n");
}

// The bars of the ranking's first entries.
std::vector<Barre> Barres_du_classement(const std::vector<Entree>& entrees, std::size_t limite, bool utf8)
{
    const std::int64_t total = Total(entrees, 1);
    std::vector<Barre> barres;
    for (const Entree& entree : entrees) {
        if (Est_muet(entree.cle))
            continue;
        if (barres.size() == limite)
            break;
        const double pourcentage
            = total == 0 ? 100.0 : static_cast<double>(entree.nb) * 100.0 / static_cast<double>(total);
        barres.push_back({{Cle_lisible(entree.cle, utf8)}, entree.nb, pourcentage});
    }
    return barres;
}

// In a page, the head of the ranking as bars above the table of its rows.
constexpr std::size_t BARRES_DE_LA_PAGE = 30;

void Ecrire_classement(const std::vector<Entree>& entrees, std::size_t limite, bool utf8, Style style)
{
    const std::int64_t total = Total(entrees, 1);
    Tampon tampon;
    if (En_colonnes(style))
        Ajouter(tampon, "caractere\tnombre\tpourcentage\n");
    if (style == Style::Json) {
        Ajouter_membre_json(tampon, "occurrences");
        Ajouter(tampon, "[");
    }
    if (style == Style::Html) {
        Ouvrir_section(tampon, "occurrences", "Les caractères du texte");
        Dessiner_barres(tampon, Barres_du_classement(entrees, std::min(limite, BARRES_DE_LA_PAGE), utf8));
        Ouvrir_table(tampon, "table-occurrences", "caractere\tnombre\tpourcentage\n", false);
    }
    std::size_t ecrites = 0;
    for (const Entree& entree : entrees) {
        if (Est_muet(entree.cle))
            continue;
        if (ecrites++ == limite)
            break;
        if (style == Style::Json)
            Ajouter(tampon, ecrites == 1 ? "\n" : ",\n");
        Ligne_de_caractere(tampon, entree, total, utf8, style);
        if (!Ecrire_si_plein(tampon))
            return;
    }
    if (style == Style::Json)
        Ajouter(tampon, ecrites > 0 ? "\n]" : "]");
    if (style == Style::Html)
        return Finir_la_section_de_table(tampon);
    Ecrire(tampon);
}

// The chart of the ranking: the same entries, drawn.
void Dessiner_classement(const std::vector<Entree>& entrees, std::size_t limite, bool utf8)
{
    Ecrire_graphique(Barres_du_classement(entrees, limite, utf8), Largeur_de_sortie());
}

}  // namespace

void Ecrire_total_caracteres(std::int64_t total, Style style)
{
    if (style == Style::Json)
        std::printf(",\n\"caracteres\": %" PRId64, total);
    else if (style == Style::Html) {
        Tampon tampon;
        Ecrire_chiffre(tampon, "caracteres", "Caractères", std::to_string(total));
        Ecrire(tampon);
    } else if (En_colonnes(style))
        std::printf("caracteres\t%" PRId64 "\n", total);
    else if (total == 0)
        std::printf("Le fichier est vide !!!\n\n");
    else
        std::printf("Le texte contient au total %" PRId64 " caractères.\n\n", total);
}

std::int64_t Nb_char(const Tableau_occ& tableau, int silencieux)
{
    return Total(Entrees(tableau), silencieux);
}

void Ecrire_occurrences(const Tableau_occ& tableau, std::size_t limite, Style style)
{
    Ecrire_classement(Entrees(tableau), limite, false, style);
}

void Dessiner_occurrences(const Tableau_occ& tableau, std::size_t limite)
{
    Dessiner_classement(Entrees(tableau), limite, false);
}

void Dessiner_occurrences_utf8(const Tableau_utf8& tableau, std::size_t limite)
{
    Dessiner_classement(Entrees(tableau), limite, true);
}

void Nb_occ(const Tableau_occ& tableau)
{
    Ecrire_occurrences(tableau, std::numeric_limits<std::size_t>::max(), Style::Texte);
}

std::int64_t Nb_char_utf8(const Tableau_utf8& tableau, int silencieux)
{
    return Total(Entrees(tableau), silencieux);
}

void Ecrire_occurrences_utf8(const Tableau_utf8& tableau, std::size_t limite, Style style)
{
    Ecrire_classement(Entrees(tableau), limite, true, style);
}

void Nb_occ_utf8(const Tableau_utf8& tableau)
{
    Ecrire_occurrences_utf8(tableau, std::numeric_limits<std::size_t>::max(), Style::Texte);
}
