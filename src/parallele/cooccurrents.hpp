// The co-occurrents of a file, on every core, counted as the single loop counts them.
#pragma once

#include "analyses/cooccurrents.hpp"
#include "comptage/passe.hpp"
#include "entree/lecture.hpp"

#include <string>

// The co-occurrents of a regular file that En_plages cuts into ranges, each range's windows
// counted on whichever of `travail.fils` threads is free, the words near each range's ends
// by the words past them, then brought together into `cooccurrences` (begun with its
// pivots).  The file must be in the state `attendue`: else the reading says that it changed.
Lecture Cooccurrents_en_plages(const std::string& nom, const Travail& travail, Cooccurrences& cooccurrences,
                               const Version& attendue);
