// The index of distinct words: where their records are made (Arene), how a word is hashed
// (Cle), and the table that finds the record of a word already met (Compteur).
#pragma once

#include "memoire.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

struct Mot;
struct Liste_mots;

// Records are made one at a time, one per distinct word, from pieces of memory that belong
// to the list and are released with it.  Each record is named by a 32-bit handle (see
// index.cpp), so that a slot of the index holds a handle and a hash in eight bytes.
struct Rendre_morceau {
    std::size_t octets;
    void operator()(std::uint64_t* morceau) const;
};

using Morceau = std::unique_ptr<std::uint64_t[], Rendre_morceau>;

struct Arene {
    std::vector<Morceau> morceaux;
    std::size_t utilise = 0;  // eight-byte units used in the last piece
    std::size_t capacite = 0;  // eight-byte units in the last piece
};

// A word as the index sees it: its text; for a word of fewer than sixteen bytes, the text
// again as two numbers, bytes 0 to 7 and 8 to 15 with zeros past its end; and its hash.
struct Cle {
    const char* texte;
    std::size_t longueur;
    std::uint64_t tete;
    std::uint64_t suite;
    std::uint32_t empreinte;
};

Cle Faire_cle(std::string_view mot);
// The same for the word octets[debut, fin) of a block of n bytes.
Cle Faire_cle_dans_bloc(const unsigned char* octets, std::size_t debut, std::size_t fin, std::size_t n);

struct Case {
    std::uint32_t empreinte;
    std::uint32_t poignee;  // 0: empty
};

// The words met in a block go through a pipeline (see Ajouter_au_lot): the texts they point
// to must stay valid until it is emptied, at the latest when the block ends.
constexpr std::size_t TAILLE_LOT = 32;

using Cases = std::vector<Case, Allocateur_systeme<Case>>;

struct Compteur {
    Cases cases;
    std::size_t occupees = 0;
    std::array<Cle, TAILLE_LOT> lot{};
    std::size_t premier = 0;  // the oldest word not yet counted, as a running number
    std::size_t suivant = 0;  // the running number of the next word to come
};

// Makes the record of a new word, its count 1, at the head of the list; returns it and its
// handle.
Mot* ajoutTete(Liste_mots& liste, const Cle& cle, std::uint32_t* poignee);

// Counts one word: adds 1 to its record, or makes a new one at the head of the list.
void Compter_mot(Compteur& compteur, Liste_mots& liste, const Cle& cle);

// The same through the pipeline, which counts when it is full, in the order of the words.
void Ajouter_au_lot(Compteur& compteur, Liste_mots& liste, const Cle& cle);
void Vider_lot(Compteur& compteur, Liste_mots& liste);
