// A regular file cut into ranges that the threads take one after the other as they finish.
#pragma once

#include "comptage/passe.hpp"
#include "comptage/plages.hpp"
#include "entree/encodage.hpp"
#include "entree/lecture.hpp"

#include <cstdint>
#include <cstdio>
#include <string>

// The size of the ranges of a text of `taille` bytes: many more than the threads, unless the
// tests set it.
std::uint64_t Taille_des_plages(std::uint64_t taille, const Travail& travail);

// The pieces of a text among others in a corpus: one for a text of a few MiB, else its ranges.
std::uint64_t Taille_des_pieces(std::uint64_t taille, const Travail& travail);

// Where the range [debut, fin) of a file of `taille` bytes begins and what it counts, by the
// cut points (plages.hpp); a failure to read is left in `bilan`.  A text that is a stretch of
// the file, from `origine` to `taille`, begins where it begins, as a file does at its start.
Plage Placer(int descripteur, const Travail& travail, const Encodage* encodage, std::uint64_t debut, std::uint64_t fin,
             std::uint64_t taille, Bloc_de_plage& tampon, Bilan& bilan, std::uint64_t origine = 0);

// Where the words of a range end, in the places that what observes them is given: converted
// from another encoding, they are placed in the text converted, whose end is known only once
// they are read, and told then (Observateur.borner).
std::uint64_t Fin_des_mots_observes(const Plage& plage, const Encodage* encodage);

// Opens the regular file `nom` to be read again in ranges, in the state `attendue` when it is
// given: null, with what went wrong in `lecture` (its error, or that it changed), otherwise.
std::FILE* Rouvrir(const std::string& nom, const Version* attendue, Lecture& lecture);

// Counts the file open on `descripteur`, of `taille` bytes, in ranges on `travail.fils`
// threads, into what the single loop would leave; `encodage` when it is converted from a
// single-byte or UTF-16/32 encoding.
Lecture Compter_en_plages(int descripteur, std::uint64_t taille, const Travail& travail, const Encodage* encodage,
                          Comptes& comptes);
