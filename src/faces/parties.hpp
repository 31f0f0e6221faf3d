// What is asked of the parts of a corpus, which are its texts, met one after the other: each
// part's specificities against the whole written as it comes (--specificites-des-parties),
// its column of the lexical table (--tableau) and its point on each word's course
// (--evolution) kept for after the last part.
#pragma once

#include "analyses/evolution.hpp"
#include "analyses/specificites.hpp"
#include "analyses/tableau.hpp"
#include "comptage/passe.hpp"
#include "faces/options.hpp"

#include <cstdint>
#include <string>
#include <vector>

struct Parties_du_corpus {
    const Options* options = nullptr;
    Comptes* corpus = nullptr;
    Autre_indexe autre;
    bool premiere = true;
    Tableau_lexical mots;
    Tableau_lexical segments;
    std::vector<std::string> formes;  // each --evolution word as the rule counts it
    std::vector<std::int64_t> totaux;  // each one's count in the corpus
    std::vector<std::vector<Dans_la_partie>> evolutions;
    std::int64_t mots_du_corpus = 0;
};

// Whether the options ask anything of the parts.
bool Des_parties(const Options& options);

// Ready for the parts of `corpus`, counted by `regle`.  False when a temporary file cannot be
// made, said, or with status 2 in `statut` when an --evolution word is not one word by the rule.
bool Commencer_les_parties(Parties_du_corpus& parties, const Options& options, Comptes& corpus, Regle regle,
                           int& statut);

// The next part, `nom`, and its counts (its words, and its segments under -s).
bool Ajouter_la_partie(Parties_du_corpus& parties, const std::string& nom, const Comptes& partie);

// Writes what waited for the last part: each word's course, then the lexical tables.
bool Finir_les_parties(Parties_du_corpus& parties);
