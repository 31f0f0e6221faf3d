// Counting a text on several threads: a regular file cut into ranges, each counted by a
// thread of its own, the counts merged into what one loop over the whole text gives, to the
// byte.  The counting functions know nothing of threads; this room alone does.
#pragma once

#include "caracteres.hpp"
#include "lecture.hpp"
#include "mots.hpp"
#include "utf8.hpp"

#include <cstdint>
#include <string>

// Below this size a text is counted by one loop: threads would cost more than they save
// (measured: see bench/run.sh).  A range is never smaller.
constexpr std::uint64_t PLAGE_MINIMALE = std::uint64_t{4} << 20;

// What to count, and on how many threads.
struct Travail {
    bool octets = false;  // the table of bytes
    bool utf8 = false;  // the table of UTF-8 characters
    bool mots = false;  // the list of words, by `regle`
    Regle regle;
    bool lignes = false;  // the line feeds and the last byte, for the summary
    int fils = 1;
    std::uint64_t plage_minimale = PLAGE_MINIMALE;  // lowered by the tests only
};

// The counts of a text, as one loop over it would leave them.
struct Comptes {
    Tableau_occ octets{};
    Tableau_utf8 utf8;
    Liste_mots liste;
    std::uint64_t sauts_de_ligne = 0;
    unsigned char dernier = 0;  // the last byte, when the text has one
};

// The processors that this process may run on (taskset and containers count): the default
// number of threads.
int Processeurs_disponibles();

// Whether Compter_fichier would cut the file into ranges: a regular file large enough for
// the threads that `travail` gives.
bool En_plages(const std::string& nom, const Travail& travail);

// Reads the file `nom` once and counts what `travail` asks into `comptes`.
Lecture Compter_fichier(const std::string& nom, const Travail& travail, Comptes& comptes);

// The same for a descriptor already open (standard input), read from where it stands.
Lecture Compter_descripteur(int descripteur, const Travail& travail, Comptes& comptes);

// The part of a regular file that a range [debut, fin) of its bytes holds, by the rule of the
// ranges above: its characters, and the words that begin in it, the last one followed past
// `fin`; so that the counts of ranges that cover the file, merged, are the file's.  `taille`
// and `modification` say which file was read.
Lecture Compter_une_plage(const std::string& nom, const Travail& travail, std::uint64_t debut, std::uint64_t fin,
                          Comptes& comptes, std::uint64_t& taille, std::int64_t& modification);
