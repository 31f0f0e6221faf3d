// The division of the counting across threads: what is read, where, and by whom.  The
// counting functions know nothing of threads; this folder alone does.
//
// Its flow: Compter_fichier chooses how a text is counted.  A regular file large enough is
// cut into ranges (en_plages.hpp) of a few MiB, many more than the threads, which take them
// one after the other as they finish one (equipe.hpp); a pipe is read in chunks by the tube
// (tube.hpp).  Each thread counts into its own tables and small word table, which empties
// into the partitions of the exchange (repartition.hpp); the list of the text is linked
// from them by first occurrence.  The concordance of a file is searched on every core too
// (concordance.hpp).
#pragma once

#include "comptage/passe.hpp"
#include "entree/lecture.hpp"

#include <cstdint>
#include <string>

// The processors that this process may run on (taskset and containers count): the default
// number of threads, and the most that are ever started.
int Processeurs_disponibles();

// Whether Compter_fichier would cut the file into ranges: a regular file large enough for
// the threads that `travail` gives.
bool En_plages(const std::string& nom, const Travail& travail);

// Reads the file `nom` once and counts what `travail` asks into `comptes`.
Lecture Compter_fichier(const std::string& nom, const Travail& travail, Comptes& comptes);

// The same for a descriptor already open (standard input), read from where it stands.
Lecture Compter_descripteur(int descripteur, const Travail& travail, Comptes& comptes);

// The part of a regular file that a range [debut, fin) of its bytes holds, by the rule of
// plages.hpp: its characters, and the words that begin in it, the last one followed past
// `fin`; so that the counts of ranges that cover the file, merged, are the file's.  `taille`
// and `modification` say which file was read.  What observes ranges (plages_observees) sees
// it as the one range of one thread.
Lecture Compter_une_plage(const std::string& nom, const Travail& travail, std::uint64_t debut, std::uint64_t fin,
                          Comptes& comptes, std::uint64_t& taille, std::int64_t& modification);
