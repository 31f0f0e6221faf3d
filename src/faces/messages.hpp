// What the faces say on standard error, each thing of the input in it made readable.
#pragma once

#include "comptage/passe.hpp"
#include "entree/lecture.hpp"

#include <cstdint>

#include <string>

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
