// The options turned into the work to do, in one place: no layer below sees an option.
#pragma once

#include "comptage/passe.hpp"
#include "faces/options.hpp"

// How the counting is shared among threads and cut, as the options ask, with nothing yet to
// count: what each face starts from, adding what it counts.
Travail Partage_du_travail(const Options& options);

// What the report counts, all in one reading of the text.
Travail Travail_du_rapport(const Options& options);

// Everything counted, as a partial count needs it.
Travail Travail_du_partiel(const Options& options);
