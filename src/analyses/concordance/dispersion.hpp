// Where in the text each word asked lives (-k with -g): its occurrences counted in the cells
// of a strip.
#pragma once

#include "analyses/concordance/demande.hpp"

#include <cstdint>
#include <vector>

// The dispersion strips of -g: for each number of digits that the counts may take, each
// form's occurrences in each cell, the text being `taille` bytes.
struct Dispersion {
    std::uint64_t taille = 0;
    std::vector<int> cases;  // by digits (index 1 to 20): the cells of a row
    std::vector<std::vector<std::vector<std::int64_t>>> comptes;  // [digits][form][cell]
    std::vector<std::int64_t> nombres;  // by form
    // The text's line feeds and its last byte, for the number of its last line.
    std::uint64_t sauts = 0;
    unsigned char dernier = 0;
};
Dispersion Commencer_dispersion(const Demande_de_concordance& demande, std::uint64_t taille);
void Disperser(Dispersion& dispersion, std::uint64_t debut, std::uint32_t mot);
// Adds the counts of `autre`, of the same text.
void Ajouter_dispersion(Dispersion& dispersion, const Dispersion& autre);
// The strips, then under them the text's first and last line numbers, where it starts and ends.
void Ecrire_dispersion(const Demande_de_concordance& demande, const Dispersion& dispersion);
