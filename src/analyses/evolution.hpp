// A word's course through the parts of a corpus (--evolution=MOT): in each part, its count,
// the part's words, its frequency per 10,000 words and its specificity in the part against
// the whole, as sentences, tab-separated rows or bars on both sides of an axis.
#pragma once

#include "socle/sortie.hpp"

#include <cstdint>
#include <string>
#include <vector>

struct Dans_la_partie {
    std::string partie;
    std::int64_t nombre = 0;  // the word's occurrences in the part
    std::int64_t mots = 0;  // the part's words
};

// The header of the rows, written once before the first word's; in a page, the section that
// Fermer_l_evolution ends once the last word's course is written, in JSON the array.
void Ecrire_en_tete_d_evolution(Style style);
void Fermer_l_evolution(Style style);

// The course of `mot` through `parties`, whose whole holds it `total` times among `mots`;
// `premier` for the first word followed.
void Ecrire_evolution(const std::string& mot, const std::vector<Dans_la_partie>& parties, std::int64_t total,
                      std::int64_t mots, Style style, bool graphique, bool premier);
