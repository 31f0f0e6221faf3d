// The specificities of a text's words (-S): which words it uses more, or less, than the
// whole that it is part of, ranked, and written as sentences, tab-separated rows or bars.
//
// The analyses (analyses/) read what the counting left: the specificities (this header),
// scored by the hypergeometric model in logarithms (hypergeometrique.hpp), and the
// concordance (concordance.hpp and its stages in concordance/), which sees each word in its
// place as the splitter hands it over.
#pragma once

#include "mots/liste.hpp"
#include "socle/sortie.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// One word of the ranking: its record, in the text's list, or in the other's for a word that
// the text never uses.
struct Specifique {
    const Mot* mot;
    std::int64_t nombre;  // in the text
    std::int64_t ailleurs;  // in the whole, outside the text
    double attendu;
    double score;
    std::size_t rang;  // in its list from the head: the reverse order of first occurrence
};

// The other side of the text: a reference, whose words and the text's make the whole, or the
// whole itself (a corpus that the text is part of).
struct Autre {
    const Liste_mots* liste;
    bool contient_le_texte;
};

// The words whose specificity is at least `seuil` in absolute value, the highest first; ties
// by the count in the text, then in the reverse order of first occurrence in the text, and
// the words absent from the text after the others of their score, in the reverse order of
// first occurrence in the other.  Scored on `fils` threads, the same on any number.
std::vector<Specifique> Specificites(const Liste_mots& texte, const Autre& autre, double seuil, int fils);

// The other side indexed once, for the many texts of a corpus that are each compared to it:
// its words by their text, and by their count, so that a text's cost follows its own words
// and those it lists, not the corpus's vocabulary.
struct Chez_l_autre {
    std::int64_t nombre;
    std::size_t rang;
    bool dans_le_texte;
};
struct Autre_indexe {
    Autre autre;
    std::int64_t total = 0;
    std::unordered_map<std::string_view, Chez_l_autre> index;
    std::vector<const Mot*> par_nombre;  // the most frequent first
};
Autre_indexe Indexer(const Autre& autre);

// The same as Specificites against the other side indexed.
std::vector<Specifique> Specificites_indexees(const Liste_mots& texte, Autre_indexe& autre, double seuil, int fils);

// A score as it is written: two decimals and its sign, `+3.12`, `-0.56`.
void Ajouter_score(Tampon& tampon, double score);
std::string Texte_du_score(double score);

// Of a list in its order, the `n` first words that the text uses more than expected and the
// `n` last, which it uses less: the most over-used and the most under-used, in that order.
std::vector<Specifique> Premiers_de_chaque_signe(const std::vector<Specifique>& liste, std::size_t n);

// `Le mot paquet apparait 314 fois contre 12.345678 attendues, spécificité +45.21`, or under
// -t a row of mot, nombre, reference, attendu, specificite after its header; with `nom`, the
// rows of a part of a corpus start with the part's name, and the header with `partie`.
void Ecrire_specificites(const std::vector<Specifique>& liste, std::size_t limite, Style style,
                         const std::string* nom = nullptr, bool en_tete = true);

// The same as bars on both sides of one axis, the positive to the right.
void Dessiner_specificites(const std::vector<Specifique>& liste, std::size_t limite);
