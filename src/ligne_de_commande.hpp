// The command line: the options record, and the report that writes the statistics asked
// with no menu, for scripts and pipes.
#pragma once

#include "mots.hpp"
#include "parallele.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

struct Options {
    bool utf8 = false;  // -u: the character side reads UTF-8
    std::optional<Demande_d_encodage> encodage;  // -e: the text converted from it to UTF-8
    Regle regle;  // -L, -i: how the word side cuts and folds words
    bool tsv = false;  // -t
    std::size_t premiers = std::numeric_limits<std::size_t>::max();  // -n: entries of each ranking
    bool premiers_donne = false;
    // The statistics asked, always written in this order.
    bool caracteres = false;  // -c
    bool occurrences = false;  // -o
    bool mots = false;  // -m
    bool frequences = false;  // -f
    bool longueur = false;  // -l
    bool resume = false;  // -r
    bool graphique = false;  // -g: the rankings as bar charts
    std::optional<std::string> fichier;  // "-": standard input
    std::size_t fils = 0;  // -j: threads that count, 0 for every processor allowed
    bool partiel = false;  // -P: the partial count instead of a report
    bool plage_donnee = false;  // --plage=DEBUT:FIN
    std::uint64_t debut = 0;
    std::uint64_t fin = 0;
    bool fusionner = false;  // --fusionner: the arguments are partial counts
    std::vector<std::string> partiels;
    std::uint64_t plage_minimale = PLAGE_MINIMALE;  // lowered by the tests only
    std::uint64_t morceau = 0;  // the size of ranges and chunks, set by the tests only
    std::size_t capacite = 0;  // of each thread's small table, set by the tests only
};

// The threads that count, as -j asks.
int Fils(const Options& options);

// Fills `options` from argv.  Returns the exit status when the command line has been dealt
// with entirely (--help, --version, bad usage, each written out), nothing when the program
// goes on to the dialogue or the report.
std::optional<int> Lire_options(int argc, char** argv, Options& options);

bool Demande_un_rapport(const Options& options);
// A report, a partial count or a merge: anything but the dialogue.
bool Hors_du_dialogue(const Options& options);

// Reads the text once and writes the statistics asked, or with -P its partial count, or with
// --fusionner the statistics of the partial counts named; returns the exit status.
int Ecrire_rapport(const Options& options);
