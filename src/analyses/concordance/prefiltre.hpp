// The search before the splitting: the bytes that an occurrence must hold, found 16 at a time,
// so that only the words around them are split.
#pragma once

#include "analyses/concordance/demande.hpp"
#include "mots/lettres.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the search looks for in the bytes, so that only the words around what it finds are
// split: each form as bytes (ASCII letters in either case under -i), and under the letter
// rule each character beyond ASCII that the rule makes part of a form (the Kelvin sign is a
// K; under -i, the ligature ﬁ is fi).  A word that the rule makes a form of holds one of
// them.  Not `possible` when a form goes beyond ASCII under the letter rule, whose many
// spellings (decomposed, in capitals) no list of bytes holds: then every word is split.
struct Filtre {
    bool possible = false;
    bool casse = false;
    std::vector<std::string> aiguilles;
    std::uint64_t marge = 0;  // the bytes each side of a place found that hold its word, if it may be one
    // How far past a range's end its last word may hold a place: as far as a word that is an
    // occurrence may reach.  A pattern's words may be longer than `marge`, which only bounds
    // where the splitting of a place begins: a longer word is split from where it stands.
    std::uint64_t au_dela = 0;
};
Filtre Preparer_filtre(const Demande_de_concordance& demande);

// Where a needle begins in t[0, n), in order, each place once; 16 bytes at a time (SSE2).
void Trouver(const Filtre& filtre, const unsigned char* t, std::size_t n, std::vector<std::size_t>& places);
// The plain loop that Trouver is held to.
void Trouver_simplement(const Filtre& filtre, const unsigned char* t, std::size_t n, std::vector<std::size_t>& places);

// The first place in t[0, n), t[0] beginning a character, just past which the text may be cut
// without changing its words (plages.hpp); n + 1 when there is none.
std::size_t Coupure(Regle regle, Decoupe_lettres& lettres, const unsigned char* t, std::size_t n);
