// What the faces say on standard error, each thing of the input in it made readable.
#pragma once

#include "entree/lecture.hpp"

#include <string>

// « stats-texte: QUOI: the system's message for `erreur` ».
void Dire_erreur(const std::string& quoi, int erreur);

// « stats-texte: MESSAGE ».
void Dire(const std::string& message);

// A text read to its end and in one state; else why not, said once.
bool Lu_en_entier(const std::string& quoi, const Lecture& lecture);
