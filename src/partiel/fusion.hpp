// The merge of partial counts (--fusionner): what the statistics of their union need, as the
// counting of the whole text would have left it.
#pragma once

#include "analyses/cooccurrents.hpp"
#include "comptage/passe.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Fusion {
    Regle regle;
    bool utf8 = false;
    Comptes comptes;  // its sauts_de_ligne are the lines of the union, its dernier a line feed
    std::uint64_t octets = 0;
    std::size_t segments = 0;  // the words of the segments merged, 0 for none
    // The texts read as UTF-8 that hold bytes of no UTF-8 character, and how many.
    struct Invalides {
        std::string nom;
        std::uint64_t octets = 0;
    };
    std::vector<Invalides> invalides;
    // The co-occurrents asked of the merge (--cooccurrents), as typed, and the window when one
    // is given (else the counts' own): each text's, its ranges sewn together, are added up in
    // `cooccurrences`.
    std::vector<std::string> pivots;
    bool fenetre_donnee = false;
    std::size_t gauche = 0;
    std::size_t droite = 0;
    Cooccurrences cooccurrences;
};

// Counts of the versions before 4 hold no hash, so that nothing tells an altered one: they are
// refused unless `anciens` (--accepter-anciens) takes them on trust.
//
// Reads the partial counts named (- for standard input) once each and merges them: the
// ranges of one text, in whatever order they come, are that text, and must cover it exactly;
// several texts are counted one after the other, in the order of the arguments, as if a
// delimiter stood between them.  With `segments`, the segments of so many words too, which
// each input must hold.  False, with the reason in `erreur` (naming the file and the line),
// for an input that is no partial count, of another rule, altered or cut short.
bool Fusionner_partiels(const std::vector<std::string>& noms, std::size_t segments, Fusion& fusion, std::string& erreur,
                        bool anciens = false);

// The texts that the partial counts hold, one at a time, in the order in which they first
// come: each merged from its own ranges alone and handed, with the name that its counts give
// it, to `chaque`, which returns false to stop.  Standard input cannot be read twice: it is
// not among `noms` when the union is merged too.  With `segments`, each text's segments of so
// many words too, which each of its counts must hold.
bool Fusionner_chaque_texte(const std::vector<std::string>& noms,
                            const std::function<bool(const std::string& nom, Fusion& texte)>& chaque,
                            std::string& erreur, bool anciens = false, std::size_t segments = 0);

// The partial count of the union (--fusionner -P) on standard output, so that merges merge in
// any grouping: for each text, in the order in which it first comes, one count for each run
// of its ranges that follow one another, as -P writes the count of that run's range (the
// whole text's when they cover it); the segments that every input holds go on.  False, with
// the reason in `erreur`, as Fusionner_partiels, and for ranges that overlap; then nothing
// is written.
bool Ecrire_fusion_partielle(const std::vector<std::string>& noms, std::string& erreur, bool anciens = false);
