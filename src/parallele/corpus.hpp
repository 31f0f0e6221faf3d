// Several files counted as one corpus on every core: the ranges of each file, and the files
// one after the other, numbered in their order and taken by the threads as they come, so that
// a corpus of many small files keeps every core as busy as one large file does.  Each file's
// words end where it ends; the list is the one that the texts counted one after the other
// give (partiel/corpus.hpp).
#pragma once

#include "comptage/passe.hpp"
#include "entree/lecture.hpp"

#include <cstdint>
#include <string>
#include <vector>

// What the counting says of each file: of one state, read whole, or why not.
struct Texte_du_corpus {
    Version version;
    int erreur = 0;
    bool change = false;
    std::uint64_t lus = 0;
    std::uint64_t invalides = 0;  // its bytes that are not UTF-8, under -L or -u
};

// Whether the corpus can be counted so: regular files, on several threads, no encoding to
// convert, no observer, no segments (which each file's single loop counts).
bool Corpus_en_plages(const std::vector<std::string>& noms, const Travail& travail);

// Counts the files into `comptes` as the texts counted one after the other and added to a
// corpus leave it: each text's last line a line, a line feed its last byte; `textes` says how
// each was read.  False when memory could not hold every thread's share: nothing is counted.
bool Compter_le_corpus(const std::vector<std::string>& noms, const Travail& travail, Comptes& comptes,
                       std::vector<Texte_du_corpus>& textes);
