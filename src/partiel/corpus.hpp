// Several texts counted one after the other make one corpus, as the merge of their partial
// counts makes it (fusion.hpp): the words and segments in the order of their first occurrence
// across the texts, each text's last line a line whether a line feed ends it or not, no word
// or segment running from one text into the next.  Each text is added once counted, so that
// the memory follows the corpus's distinct words, never the number of its texts.
#pragma once

#include "comptage/passe.hpp"
#include "mots/index.hpp"

#include <cstdint>

struct Corpus {
    Comptes comptes;  // its sauts_de_ligne are the lines of the texts so far, its dernier a line feed
    std::uint64_t octets = 0;  // the bytes counted
    Compteur compteur;
    Compteur compteur_des_segments;
};

// Adds the counts of one text, `octets` bytes counted, after those of the texts before it.
void Ajouter_au_corpus(Corpus& corpus, const Comptes& texte, std::uint64_t octets);
