// The reference of -S: a text counted in its own encoding by the rule of the text it is set
// against, or its partial count, whose counts are taken as they stand.
#pragma once

#include "comptage/passe.hpp"
#include "entree/lecture.hpp"
#include "faces/options.hpp"

// Counts the reference that the options name into `comptes` (its words).  A partial count of
// another rule, or one on standard input, is refused and said: the reading's erreur is -1.
Lecture Compter_la_reference(const Options& options, Comptes& comptes);

// Whether the reference was read whole and can be used; else why not, said once.
bool Reference_lue(const Options& options, const Lecture& lecture);

// After the statistics: the reference, read as UTF-8 under -L, named when it is not.
void Dire_la_reference_invalide(const Options& options, const Comptes& reference, const Lecture& reference_lue);
