// What is asked of the parts of a corpus, which are its texts, met one after the other: each
// part's specificities against the whole written as it comes (--specificites-des-parties),
// its column of the lexical table (--tableau) and its point on each word's course
// (--evolution) kept for after the last part.
#pragma once

#include "analyses/evolution.hpp"
#include "analyses/groupes.hpp"
#include "analyses/specificites.hpp"
#include "analyses/tableau.hpp"
#include "comptage/passe.hpp"
#include "faces/options.hpp"
#include "partiel/corpus.hpp"

#include <cstdint>
#include <string>
#include <vector>

struct Parties_du_corpus {
    const Options* options = nullptr;
    Comptes* corpus = nullptr;
    Corpus* a_faire = nullptr;  // the corpus that the parts make as they come, when not counted before
    Autre_indexe autre;
    bool premiere = true;
    Tableau_lexical mots;
    Tableau_lexical segments;
    std::vector<std::string> formes;  // each --evolution word as the rule counts it
    std::vector<std::vector<Dans_la_partie>> evolutions;
};

// Whether the options ask anything of the parts.
bool Des_parties(const Options& options);

// Whether the parts, which are the texts, may make the corpus as they come, in one reading:
// unless each part's specificities, written as it comes, need the whole before.
bool Parties_en_une_lecture(const Options& options);

// Ready for the parts of `corpus`, counted by `regle`, or of `a_faire`, empty, that they make
// as they come; grouped, each --evolution word followed as its group, named by `noms`.  False when a temporary file
// cannot be made, said, or with status 2 in `statut` when an --evolution word is not one word by the rule.
bool Commencer_les_parties(Parties_du_corpus& parties, const Options& options, Comptes& corpus, Regle regle,
                           int& statut, Corpus* a_faire = nullptr, const Noms_des_groupes* noms = nullptr);

// The next part, `nom`, and its counts (its words, and its segments under -s) of `octets` bytes.
bool Ajouter_la_partie(Parties_du_corpus& parties, const std::string& nom, const Comptes& partie, std::uint64_t octets);

// Writes what waited for the last part: each word's course, then the lexical tables.
bool Finir_les_parties(Parties_du_corpus& parties);
