/*
 * Counts one share of a text: Commencer_partie sets up the state, Compter_bloc puts each block
 * through character counting and then word extraction, as the Travail asks, and Finir_partie
 * gathers the results into a Comptes. Finir_troncon closes a stretch of text. The Partie holds
 * pointers to the Travail and both character tables, so these must outlive it; Ajouter_caracteres
 * sums such tables into a total.
 */
#include "comptage/partie.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

Partie Commencer_partie(const Travail& travail, Tableau_occ& octets, Tableau_utf8& utf8)
{
    Partie partie{&travail,
                  &octets,
                  {&octets, {}, 0},
                  &utf8,
                  {},
                  travail.segments > 0 ? Commencer_segments(travail.regle, travail.segments, !travail.segments_seuls)
                                       : Commencer_extraction(travail.regle)};
    partie.extraction.suite = travail.suite;
    if (!travail.compter_mots)
        partie.extraction.compter_mots = false;
    return partie;
}

void Compter_caracteres(Partie& partie, const unsigned char* octets, std::size_t n)
{
    // An empty block leaves `dernier` as it was; without this return, octets[n - 1] would read
    // before the block.
    if (n == 0)
        return;
    if (partie.travail->utf8)
        Compter_utf8(partie.decodeur, *partie.utf8, octets, n);
    if (partie.travail->octets)
        Compter_octets(octets, n, &partie.comptage);
    if (partie.travail->lignes) {
        partie.sauts_de_ligne += static_cast<std::uint64_t>(std::count(octets, octets + n, '\n'));
        partie.dernier = octets[n - 1];
    }
}

void Compter_bloc(const unsigned char* octets, std::size_t n, void* contexte)
{
    Partie& partie = *static_cast<Partie*>(contexte);
    Compter_caracteres(partie, octets, n);
    if (partie.travail->mots)
        Extraire_bloc(octets, n, &partie.extraction);
}

void Finir_troncon(Partie& partie)
{
    Finir_utf8(partie.decodeur, *partie.utf8);
    if (partie.travail->mots)
        Finir_texte(partie.extraction);
}

void Finir_partie(Partie& partie, Comptes& comptes)
{
    // Large blocks are counted as pairs of bytes, which reach the byte table only when folded in
    // here.
    Finir_octets(partie.comptage);
    Finir_utf8(partie.decodeur, *partie.utf8);
    comptes.liste = Finir_extraction(partie.extraction);
    comptes.segments = std::move(partie.extraction.segments);
    comptes.invalides = partie.extraction.lettres.invalides;
    comptes.sauts_de_ligne = partie.sauts_de_ligne;
    comptes.dernier = partie.dernier;
}

void Ajouter_caracteres(Comptes& total, const Tableau_occ& octets, const Tableau_utf8& utf8)
{
    for (std::size_t b = 0; b < 256; ++b)
        total.octets[b] += octets[b];
    if (utf8.pages.empty())
        return;
    // An empty total takes its page count from the first table that has pages; the loop indexes
    // both by p.
    if (total.utf8.pages.empty())
        total.utf8.pages.resize(utf8.pages.size());
    for (std::size_t p = 0; p < utf8.pages.size(); ++p) {
        if (!utf8.pages[p])
            continue;
        // make_unique zeroes the new page, so the additions start from 0.
        if (!total.utf8.pages[p])
            total.utf8.pages[p] = std::make_unique<std::array<std::int64_t, 256>>();
        for (std::size_t i = 0; i < 256; ++i)
            (*total.utf8.pages[p])[i] += (*utf8.pages[p])[i];
    }
}
