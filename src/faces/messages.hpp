// What the faces say on standard error, each thing of the input in it made readable.
#pragma once

#include "comptage/passe.hpp"
#include "entree/lecture.hpp"

#include <cstdint>

#include <functional>
#include <string>
#include <vector>

// « stats-texte: QUOI: the system's message for `erreur` ».
void Dire_erreur(const std::string& quoi, int erreur);

// « stats-texte: MESSAGE ».
void Dire(const std::string& message);

// A text read to its end and in one state; else why not, said once.
bool Lu_en_entier(const std::string& quoi, const Lecture& lecture);

// The first bytes of a file, read again for the detector.
std::string Debut_du_fichier(const std::string& nom);

// Read as UTF-8 (-L, -u), a text that is not: after what was written, how many of its bytes
// are not, and the encoding that the detector finds likely in its first bytes `debut`, to try;
// `nom` names a text other than that of the statistics (the reference of -S).
void Dire_utf8_invalide(std::uint64_t invalides, const std::string& debut, const std::string* nom = nullptr);

// The same for the texts of a corpus, after its statistics: those that hold such bytes, by
// their names ("-": standard input), ten at most, then how many more; `debut(k)` gives the
// first bytes of the k-th text named, for the guess (empty: none).
void Dire_les_textes_invalides(const std::vector<std::string>& noms, const std::vector<std::uint64_t>& invalides,
                               const std::function<std::string(std::size_t)>& debut);
