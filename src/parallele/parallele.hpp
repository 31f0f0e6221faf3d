// The division of the counting across threads: what is read, where, and by whom.  The
// counting functions know nothing of threads; this room and the ones it calls on (plages,
// tube, repartition) alone do.
#pragma once

#include "analyses/concordance.hpp"
#include "comptage/partie.hpp"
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
// and `modification` say which file was read.
Lecture Compter_une_plage(const std::string& nom, const Travail& travail, std::uint64_t debut, std::uint64_t fin,
                          Comptes& comptes, std::uint64_t& taille, std::int64_t& modification);

// The concordance of a regular file that En_plages cuts into ranges, searched on
// `travail.fils` threads, written as the single loop writes it (concordance.hpp).
Lecture Citer_en_plages(const std::string& nom, const Travail& travail, const Demande_de_concordance& demande);
