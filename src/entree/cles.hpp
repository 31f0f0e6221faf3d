// The key lines that mark the parts of a corpus inside its texts, in the two forms that
// corpora are kept in: tags `<auteur=hugo> <annee=1830>` (lexicometry), or `**** *auteur_hugo
// *annee_1830` (Alceste, IRaMuTeQ).  A key line is markup: no count sees its bytes; a
// concordance sees its line feed alone, so that lines keep the numbers they have in the file.
#pragma once

#include "entree/lecture.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A key line: its bytes [debut, fin), its line feed included, and whether it names the key
// sought, with the value it gives it.
struct Ligne_de_cles {
    std::uint64_t debut = 0;
    std::uint64_t fin = 0;
    bool nomme = false;
    std::string valeur;
};

// Whether `ligne`, without its line feed, is a key line: either only tags `<cle=valeur>`
// separated by white space, or `****` then words `*cle_valeur` (the key before the first
// `_`).  When it is one and gives `cle` a value, `nomme` is set and `valeur` holds it.
bool Lire_ligne_de_cles(std::string_view ligne, std::string_view cle, bool& nomme, std::string& valeur);

// The longest line looked at as a key line; a longer one is text.
constexpr std::size_t LIGNE_DE_CLES_MAX = std::size_t{64} * 1024;

// Hands a text on to `traiter` without the key lines `lignes` (sorted, of that text), but for
// their line feeds.
struct Sans_les_lignes_de_cles {
    const std::vector<Ligne_de_cles>* lignes = nullptr;
    Traiter_bloc traiter = nullptr;
    void* contexte = nullptr;
    std::uint64_t position = 0;  // of the next byte to come
    std::size_t suivante = 0;  // the first key line not yet past
};

// A Traiter_bloc: `contexte` is the Sans_les_lignes_de_cles.
void Taire_les_lignes_de_cles(const unsigned char* octets, std::size_t n, void* contexte);

// The key lines of the regular file open on `descripteur`, of `taille` bytes, that meet the
// range [debut, fin], each whole though it begins before `debut` or ends past `fin`, so that
// the ranges of a file, each with its own, share out the key lines that they cut; and those
// that follow up to the end of the line after the one that holds `fin`, where the range's
// last stretch may end.  0, or the errno of a failed read.
int Lignes_de_cles_autour(int descripteur, std::uint64_t taille, std::string_view cle, std::uint64_t debut,
                          std::uint64_t fin, std::vector<Ligne_de_cles>& lignes);

// What stands before the line that holds `position`: where the nearest key line ends (0 for
// none), and the value that the nearest line naming `cle` gives it (`nomme` false for none).
// 0, or the errno of a failed read.
struct Avant_la_plage {
    std::uint64_t fin_de_la_derniere = 0;
    bool nomme = false;
    std::string valeur;
};
int Cles_avant(int descripteur, std::string_view cle, std::uint64_t position, Avant_la_plage& avant);
