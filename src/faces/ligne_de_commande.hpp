// The command line: getopt_long over argv, into the options record.
#pragma once

#include "faces/options.hpp"

#include <optional>

// The threads that count, as -j asks.
int Fils(const Options& options);

// Fills `options` from argv.  Returns the exit status when the command line has been dealt
// with entirely (--help, --version, bad usage, each written out), nothing when the program
// goes on to the dialogue or the report.
std::optional<int> Lire_options(int argc, char** argv, Options& options);

// The statistics asked of each side of the text.
bool Cote_caracteres(const Options& options);
bool Cote_mots(const Options& options);

// Whether one of the texts is standard input ("-"), which is read once.
bool Lit_l_entree_standard(const Options& options);

// Whether the words are grouped (--racines, --lemmes).
bool Groupement_demande(const Options& options);
bool Demande_un_rapport(const Options& options);
// A report, a partial count or a merge: anything but the dialogue.
bool Hors_du_dialogue(const Options& options);
