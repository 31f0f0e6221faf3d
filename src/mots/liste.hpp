// The record of one distinct word and the list of them, with the arena their records are
// made in: what the index builds and every statistic of the word side reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Records are made one at a time, one per distinct word, from pieces of memory that belong
// to the list and are released with it.  Each record is named by a 32-bit handle (see
// index.cpp), so that a slot of the index holds a handle and a hash in eight bytes.
struct Rendre_bloc_d_arene {
    std::size_t octets;
    void operator()(std::uint64_t* bloc) const;
};

using Bloc_d_arene = std::unique_ptr<std::uint64_t[], Rendre_bloc_d_arene>;

struct Arene {
    std::vector<Bloc_d_arene> blocs;
    std::size_t utilise = 0;  // eight-byte units used in the last piece
    std::size_t capacite = 0;  // eight-byte units in the last piece
};

// One distinct word.  Its text is stored inline, zero-terminated, whole however long it is:
// `texte` holds its first bytes and the rest follows in the same record (see Arene).
struct Mot {
    Mot* suivant;
    std::int64_t nb;
    std::int32_t deja_affiche;
    char texte[4];
};

// The mark of a stop word (--mots-vides), which no ranking shows and the summary leaves out.
constexpr std::int32_t MOT_VIDE = -1;

// The distinct words in the reverse order of their first occurrence in the text, head first
// (`tete`, null when empty), and the region that their records are made in, which goes with
// the list.
struct Liste_mots {
    Mot* tete = nullptr;
    Arene arene;
};
