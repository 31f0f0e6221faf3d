// The stop words of --mots-vides: left out of what is shown (the rankings, the segments that
// begin or end with one, the specificities, the lexical table, the summary's hapaxes and
// longest word), never out of what is counted: every total and percentage stays that of the
// whole text.
#pragma once

#include "mots/liste.hpp"
#include "mots/regle.hpp"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

// Looked up by a word's text where it stands, without a copy.
struct Hachage_de_texte {
    using is_transparent = void;
    std::size_t operator()(std::string_view texte) const { return std::hash<std::string_view>{}(texte); }
};

struct Mots_vides {
    std::unordered_set<std::string, Hachage_de_texte, std::equal_to<>> formes;  // as the rule counts them
};

// Reads the list in the file `chemin`, named `nom` in messages: UTF-8, one word per line,
// `#` to the end of a line a comment, blank lines ignored, each line read by `regle`.  False,
// with the message in `erreur`, and in `statut` 1 for a list that cannot be read or is no
// text (a folder, not UTF-8, a zero byte, a line over 1 MiB), 2 for a line that the rule
// splits into several words.
bool Lire_mots_vides(const std::string& chemin, const std::string& nom, Regle regle, Mots_vides& vides,
                     std::string& erreur, int& statut);

bool Est_vide(const Mots_vides& vides, std::string_view mot);

// Marks the stop words of `liste` (MOT_VIDE), which no ranking then shows.
void Taire_les_mots_vides(Liste_mots& liste, const Mots_vides& vides);

// Marks the segments of `segments` whose first or last word is a stop word.
void Taire_les_segments_vides(Liste_mots& segments, const Mots_vides& vides);
