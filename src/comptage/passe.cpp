/*
 * Runs one loop over a part of a text and leaves its counts in a Comptes. Commencer_passe ties a
 * Passe to the caller's tables, Compter_bloc feeds it blocks, Finir_troncon closes a stretch and
 * Finir_passe the last one. Character counts go to the caller's tables, while words stay in the
 * extraction until Finir_passe.
 */
#include "comptage/passe.hpp"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

Passe Commencer_passe(const Travail& travail, Tableau_occ& octets, Tableau_utf8& utf8)
{
    Passe passe{&travail,
                &octets,
                {&octets, {}, 0},
                &utf8,
                {},
                travail.segments > 0 ? Commencer_segments(travail.regle, travail.segments, !travail.segments_seuls)
                                     : Commencer_extraction(travail.regle)};
    passe.extraction.suite = travail.suite;
    // The flag is only cleared here, never set, so otherwise the value chosen when the extraction
    // was begun stands.
    if (!travail.compter_mots)
        passe.extraction.compter_mots = false;
    return passe;
}

void Compter_caracteres(Passe& passe, const unsigned char* octets, std::size_t n)
{
    // An empty block must stop here, since octets[n - 1] below would read before its start.
    if (n == 0)
        return;
    if (passe.travail->utf8)
        Compter_utf8(passe.decodeur, *passe.utf8, octets, n);
    if (passe.travail->octets)
        Compter_octets(octets, n, &passe.comptage);
    if (passe.travail->lignes) {
        passe.sauts_de_ligne += static_cast<std::uint64_t>(std::count(octets, octets + n, '\n'));
        passe.dernier = octets[n - 1];
    }
}

void Compter_bloc(const unsigned char* octets, std::size_t n, void* contexte)
{
    Passe& passe = *static_cast<Passe*>(contexte);
    Compter_caracteres(passe, octets, n);
    if (passe.travail->mots)
        Extraire_bloc(octets, n, &passe.extraction);
}

void Finir_troncon(Passe& passe)
{
    Finir_utf8(passe.decodeur, *passe.utf8);
    if (passe.travail->mots)
        Finir_texte(passe.extraction);
}

void Finir_passe(Passe& passe, Comptes& comptes)
{
    Finir_octets(passe.comptage);
    Finir_utf8(passe.decodeur, *passe.utf8);
    // The extraction is ended first; its segments and invalid bytes are taken only after that.
    comptes.liste = Finir_extraction(passe.extraction);
    comptes.segments = std::move(passe.extraction.segments);
    comptes.invalides = passe.extraction.lettres.invalides;
    comptes.sauts_de_ligne = passe.sauts_de_ligne;
    comptes.dernier = passe.dernier;
}

std::uint64_t Octets_invalides(const Comptes& comptes, bool utf8)
{
    return utf8 ? Octets_des_sequences_brisees(comptes.utf8) : comptes.invalides;
}

void Ajouter_caracteres(Comptes& total, const Tableau_occ& octets, const Tableau_utf8& utf8)
{
    for (std::size_t b = 0; b < 256; ++b)
        total.octets[b] += octets[b];
    if (utf8.pages.empty())
        return;
    // The first part that has pages sets the size; a later part must not have more, since p
    // indexes both tables.
    if (total.utf8.pages.empty())
        total.utf8.pages.resize(utf8.pages.size());
    for (std::size_t p = 0; p < utf8.pages.size(); ++p) {
        if (!utf8.pages[p])
            continue;
        // make_unique zeroes the new page, so the sums below start from 0.
        if (!total.utf8.pages[p])
            total.utf8.pages[p] = std::make_unique<std::array<std::int64_t, 256>>();
        for (std::size_t i = 0; i < 256; ++i)
            (*total.utf8.pages[p])[i] += (*utf8.pages[p])[i];
    }
}
