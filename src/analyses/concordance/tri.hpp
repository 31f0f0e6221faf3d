// A concordance sorted (--tri) by the words around each occurrence, as a reader scans a word's
// patterns: each key the word so many places to its left or right, or the occurrence itself,
// in its counted form, compared by French collation; then in the order of the text.
#pragma once

#include "analyses/concordance/citation.hpp"
#include "analyses/concordance/demande.hpp"
#include "mots/extraction.hpp"
#include "socle/tri.hpp"

#include <cstdio>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct UCollator;

// Keys separated by commas: 1G to 5G (the Nth word to the left), 0 (the occurrence), 1D to
// 5D (to the right), each as a place: -N, 0, N.  False when one is none of these.
bool Lire_les_cles_de_tri(std::string_view texte, std::vector<int>& places);

// What makes the keys of a thread's occurrences: the rule's splitter, French collation.
struct Trieur {
    Trieur() = default;
    Trieur(const Trieur&) = delete;
    Trieur& operator=(const Trieur&) = delete;
    ~Trieur();
    Formes_selon decoupe;
    UCollator* collation = nullptr;
    std::string lu;
    std::vector<std::string> gauche;  // the nearest last
    std::vector<std::string> droite;
    std::u16string seize;
    std::string cle;
    // The collation keys of the words met, by word: the words around a word sought come back
    // again and again.  Emptied when full.
    std::unordered_map<std::string, std::string> cles_des_mots;
};

// False when French collation cannot be opened.
bool Preparer_trieur(Trieur& trieur, const Demande_de_concordance& demande);

// The key of an occurrence: for each place, the collation key of its word, a missing word
// (before the text's start, after its end) before any; then where it stands, so that equal
// words keep the order of the text.  In `trieur.cle`; false on a read error.
bool Cle_de_tri(Trieur& trieur, const Demande_de_concordance& demande, const Occurrence& occurrence,
                Lecteur_de_texte lecteur);

// The first lines of the sorts (one a thread) that the demand writes, in the layout: each one
// held aside as Ecrire_ligne_gardee reads it, or written already when there is no `page`.
// False when they cannot be read back.
bool Ecrire_les_lignes_triees(const Demande_de_concordance& demande, const Mise_en_page* page, Tri* tris, std::size_t n,
                              std::FILE* flux = stdout);
