/*
 * Scores the words of a text against another word list and writes the result as a page, JSON,
 * columns or sentences. The other list is indexed once, then each text is looked up in that index,
 * its own words scored on threads, and the words found only in the other list added from the most
 * frequent down. The sorted result, positive scores first, is what the trimming, drawing and
 * writing functions expect. Index and results hold pointers into the word lists, so both lists
 * must outlive them.
 */
#include "analyses/specificites.hpp"

#include "analyses/hypergeometrique.hpp"
#include "socle/equipe.hpp"
#include "socle/graphique.hpp"
#include "socle/page.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

namespace {

// Below this, threads cost more than they save.
constexpr std::size_t MOTS_PAR_FIL = 4096;

// Scores the slice from `debut` up to but not including `fin`, writing only to its own elements,
// which lets several slices run at once on one vector.
void Noter(std::vector<Specifique>& mots, std::size_t debut, std::size_t fin, std::uint64_t t, std::uint64_t T)
{
    for (std::size_t i = debut; i < fin; ++i) {
        Specifique& s = mots[i];
        const auto f = static_cast<std::uint64_t>(s.nombre);
        // The count in the whole is the text's plus the rest's, so `ailleurs` must not be
        // negative: the unsigned conversion would turn it into a huge count.
        const auto F = f + static_cast<std::uint64_t>(s.ailleurs);
        s.attendu = Attendu(t, F, T);
        s.score = Specificite(f, t, F, T);
    }
}

// Every score depends on its own counts alone: the words are shared out in equal slices.
void Noter_sur_des_fils(std::vector<Specifique>& mots, std::uint64_t t, std::uint64_t T, int fils)
{
    const std::size_t n = mots.size();
    // With 10000 words and 8 threads, 10000 / 4096 gives 2 slices, 0 to 5000 and 5000 to 10000;
    // under 4096 words there is one. The inner max keeps the upper bound at 1 or more, as clamp
    // requires.
    const std::size_t parts = std::clamp<std::size_t>(n / MOTS_PAR_FIL, 1, static_cast<std::size_t>(std::max(fils, 1)));
    Distribuer(parts, parts,
               [&](std::size_t /*fil*/, std::size_t p) { Noter(mots, n * p / parts, n * (p + 1) / parts, t, T); });
}

// Ties on score go to the larger count, then to the earlier rank, so that std::sort, which is not
// stable, still gives the same order each time.
bool Avant(const Specifique& a, const Specifique& b)
{
    if (a.score != b.score)
        return a.score > b.score;
    if (a.nombre != b.nombre)
        return a.nombre > b.nombre;
    return a.rang < b.rang;
}

}  // namespace

void Ajouter_score(Tampon& tampon, double score)
{
    // The sign bit is tested rather than `score > 0`, so a score of zero takes the plus too.
    if (!std::signbit(score))
        Ajouter(tampon, "+");
    Ajouter_decimal(tampon, score, 2);
}

std::string Texte_du_score(double score)
{
    Tampon tampon;
    Ajouter_score(tampon, score);
    return tampon.texte;
}

// Keys are views of the texts held by `autre.liste`, which must be non-null.
Autre_indexe Indexer(const Autre& autre)
{
    Autre_indexe indexe;
    indexe.autre = autre;
    for (const Mot* m = autre.liste->tete; m != nullptr; m = m->suivant) {
        indexe.par_nombre.push_back(m);
        indexe.total += m->nb;
    }
    indexe.index.reserve(indexe.par_nombre.size());
    for (std::size_t k = 0; k < indexe.par_nombre.size(); ++k) {
        const Mot* m = indexe.par_nombre[k];
        // `k` is the place in the list before the sort below, kept as the rank that breaks ties.
        indexe.index.emplace(std::string_view(m->texte), Chez_l_autre{m->nb, k, false});
    }
    // Decreasing counts are what allows Specificites_indexees to stop at the first absent word
    // under the threshold.
    std::stable_sort(indexe.par_nombre.begin(), indexe.par_nombre.end(),
                     [](const Mot* a, const Mot* b) { return a->nb > b->nb; });
    return indexe;
}

// For a single comparison; to compare several texts with the same list, call Indexer once and
// reuse its result.
std::vector<Specifique> Specificites(const Liste_mots& texte, const Autre& autre, double seuil, int fils)
{
    Autre_indexe indexe = Indexer(autre);
    return Specificites_indexees(texte, indexe, seuil, fils);
}

// The index is changed during the call, its words marked as seen and unmarked at the end, so two
// calls must not share one index at the same time.
std::vector<Specifique> Specificites_indexees(const Liste_mots& texte, Autre_indexe& autre, double seuil, int fils)
{
    const bool contient = autre.autre.contient_le_texte;
    std::vector<Specifique> mots;
    std::vector<Chez_l_autre*> marques;
    std::int64_t t = 0;
    std::size_t rang = 0;
    for (const Mot* m = texte.tete; m != nullptr; m = m->suivant, ++rang) {
        std::int64_t ailleurs = 0;
        if (auto trouve = autre.index.find(std::string_view(m->texte)); trouve != autre.index.end()) {
            trouve->second.dans_le_texte = true;
            marques.push_back(&trouve->second);
            // A list that contains the text already counts its occurrences: with 5 in the text and
            // 12 in the list, 7 are elsewhere; for a separate list, all 12 are.
            ailleurs = contient ? trouve->second.nombre - m->nb : trouve->second.nombre;
        }
        mots.push_back({m, m->nb, ailleurs, 0.0, 0.0, rang});
        t += m->nb;
    }
    // The same distinction for the whole: a text of 1000 words and a list of 9000 make 9000 if the
    // list contains the text, else 10000.
    const std::int64_t T = contient ? autre.total : t + autre.total;
    Noter_sur_des_fils(mots, static_cast<std::uint64_t>(t), static_cast<std::uint64_t>(T), fils);
    // Done after scoring, since the threads fill in the scores; a score equal to the threshold is
    // kept.
    std::erase_if(mots, [seuil](const Specifique& s) { return std::fabs(s.score) < seuil; });
    // A word absent from the text has a score that grows, in absolute value, with its count in
    // the other: from the most frequent down, the first one under the threshold ends them.
    for (const Mot* m : autre.par_nombre) {
        const Chez_l_autre& chez = autre.index.find(std::string_view(m->texte))->second;
        if (chez.dans_le_texte)
            continue;
        const auto F = static_cast<std::uint64_t>(chez.nombre);
        const double score = Specificite(0, static_cast<std::uint64_t>(t), F, static_cast<std::uint64_t>(T));
        // With t = 1000, T = 10000 and a threshold of 2, an absent word counted 50 times scores
        // about -2.29 and stays; one counted 20 times scores about -0.92 and ends the walk.
        if (std::fabs(score) < seuil)
            break;
        mots.push_back({m, 0, chez.nombre, Attendu(static_cast<std::uint64_t>(t), F, static_cast<std::uint64_t>(T)),
                        score, chez.rang});
    }
    // Clears only the marks set above, without walking the whole index, so that the next text
    // starts afresh. The pointers are still valid because nothing was inserted since.
    for (Chez_l_autre* chez : marques)
        chez->dans_le_texte = false;
    std::sort(mots.begin(), mots.end(), Avant);
    return mots;
}

// Needs the order given by Avant: the strongest positive scores are at the front, the strongest
// negative ones at the back. With 5 positive, 2 negative and n = 3, the first 3 and the last 2 are
// kept. Zero counts as positive, and capping each side at its own size keeps the two ranges from
// overlapping.
std::vector<Specifique> Premiers_de_chaque_signe(const std::vector<Specifique>& liste, std::size_t n)
{
    const auto negatifs = std::find_if(liste.begin(), liste.end(), [](const Specifique& s) { return s.score < 0; });
    const auto positifs = static_cast<std::size_t>(negatifs - liste.begin());
    const auto sous = static_cast<std::size_t>(liste.end() - negatifs);
    std::vector<Specifique> gardes(liste.begin(), liste.begin() + static_cast<std::ptrdiff_t>(std::min(n, positifs)));
    gardes.insert(gardes.end(), liste.end() - static_cast<std::ptrdiff_t>(std::min(n, sous)), liste.end());
    return gardes;
}

namespace {

std::vector<Ecart> Ecarts_des_specificites(const std::vector<Specifique>& liste, std::size_t limite)
{
    std::vector<Ecart> ecarts;
    for (std::size_t i = 0; i < liste.size() && i < limite; ++i)
        ecarts.push_back({Caracteres_du_mot(liste[i].mot->texte), liste[i].score, Texte_du_score(liste[i].score)});
    return ecarts;
}

// In a page: the words on both sides of an axis, then the table of the rows of -t; a part's
// under its name.
void Ecrire_specificites_html(const std::vector<Specifique>& liste, std::size_t limite, const std::string* nom)
{
    Tampon tampon;
    if (nom != nullptr)
        Ouvrir_section(tampon, "", "Les spécificités de la partie " + *nom);
    else
        Ouvrir_section(tampon, "specificites", "Les spécificités");
    Dessiner_ecarts(tampon, Ecarts_des_specificites(liste, limite));
    Ouvrir_table(tampon, nom != nullptr ? "" : "table-specificites", "mot\tnombre\treference\tattendu\tspecificite\n",
                 nom == nullptr);
    for (std::size_t i = 0; i < liste.size() && i < limite; ++i) {
        const Specifique& s = liste[i];
        Ajouter(tampon, DEBUT_DE_RANGEE);
        Ajouter_texte_html(tampon, s.mot->texte);
        Ajouter(tampon, ENTRE_CELLULES_NOMBRE);
        Ajouter_entier(tampon, s.nombre);
        Ajouter(tampon, ENTRE_CELLULES_NOMBRE);
        Ajouter_entier(tampon, s.ailleurs);
        Ajouter(tampon, ENTRE_CELLULES_NOMBRE);
        Ajouter_decimal(tampon, s.attendu);
        Ajouter(tampon, ENTRE_CELLULES_NOMBRE);
        Ajouter_score(tampon, s.score);
        Ajouter(tampon, FIN_DE_RANGEE);
        // A false return abandons the page here, without closing the section.
        if (!Ecrire_si_plein(tampon))
            return;
    }
    Finir_la_section_de_table(tampon);
}

}  // namespace

// `nom` adds a first column in the column styles and a title in the page; JSON and sentences do
// not use it. `en_tete` matters to the column styles alone, so a caller writing several parts can
// ask for the header once.
void Ecrire_specificites(const std::vector<Specifique>& liste, std::size_t limite, Style style, const std::string* nom,
                         bool en_tete)
{
    if (style == Style::Html)
        return Ecrire_specificites_html(liste, limite, nom);
    Tampon tampon;
    if (En_colonnes(style) && en_tete)
        Ajouter(tampon,
                nom != nullptr ? "partie\tmot\tnombre\treference\tattendu\tspecificite\n"
                               : "mot\tnombre\treference\tattendu\tspecificite\n");
    if (style == Style::Json) {
        Ajouter_membre_json(tampon, "specificites");
        Ajouter(tampon, "[");
    }
    std::size_t i = 0;
    for (; i < liste.size() && i < limite; ++i) {
        const Specifique& s = liste[i];
        if (style == Style::Json) {
            // The comma comes before each object but the first, so none trails after the last row,
            // wherever the limit falls.
            Ajouter(tampon, i == 0 ? "\n{\"mot\": " : ",\n{\"mot\": ");
            Ajouter_chaine_json(tampon, s.mot->texte);
            Ajouter(tampon, ", \"nombre\": ");
            Ajouter_entier(tampon, s.nombre);
            Ajouter(tampon, ", \"reference\": ");
            Ajouter_entier(tampon, s.ailleurs);
            Ajouter(tampon, ", \"attendu\": ");
            Ajouter_decimal_json(tampon, s.attendu);
            Ajouter(tampon, ", \"specificite\": ");
            Ajouter_decimal_json(tampon, s.score, 2);
            Ajouter(tampon, "}");
        } else if (En_colonnes(style)) {
            if (nom != nullptr) {
                Ajouter_mot(tampon, *nom, style);
                Ajouter(tampon, "\t");
            }
            Ajouter_mot(tampon, s.mot->texte, style);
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
    // `i` is the number of rows written: with none, the array closes on the same line as `[]`.
    if (style == Style::Json)
        Ajouter(tampon, i > 0 ? "\n]" : "]");
    Ecrire(tampon);
}

void Dessiner_specificites(const std::vector<Specifique>& liste, std::size_t limite)
{
    Ecrire_ecarts(Ecarts_des_specificites(liste, limite), Largeur_de_sortie());
}
