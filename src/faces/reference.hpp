// The reference of -S: a text counted in its own encoding by the rule of the text it is set
// against, or its partial count, whose counts are taken as they stand.
#pragma once

#include "comptage/passe.hpp"
#include "entree/lecture.hpp"
#include "faces/options.hpp"

// The reference counted (its words), when -S asks for one, before anything is written:
// false, said, when it cannot be read whole, or is a partial count of another rule or one on
// standard input.
bool Preparer_la_reference(const Options& options, Comptes& reference, Lecture& lue);

// After the statistics: the reference, read as UTF-8 under -L, named when it is not.
void Dire_la_reference_invalide(const Options& options, const Comptes& reference, const Lecture& reference_lue);
