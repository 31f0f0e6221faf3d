// The co-occurrents of a file, on every core, counted as the single loop counts them.
#pragma once

#include "analyses/cooccurrents.hpp"
#include "comptage/passe.hpp"
#include "entree/lecture.hpp"

#include <string>
#include <vector>

// The co-occurrents of a regular file that En_plages cuts into ranges, each range's windows
// counted on whichever of `travail.fils` threads is free, the words near each range's ends
// by the words past them, then brought together into `cooccurrences` (begun with its
// pivots).  The file must be in the state `attendue`: else the reading says that it changed.
Lecture Cooccurrents_en_plages(const std::string& nom, const Travail& travail, Cooccurrences& cooccurrences,
                               const Version& attendue);

// The co-occurrents counted beside the words, in the one reading of a file cut into ranges
// (Travail.plages_observees): an observer for each thread, and what each range left.
struct Cooccurrences_des_plages {
    Cooccurrences* tout = nullptr;
    std::vector<Cooccurrences> observateurs;
    std::vector<Plage_pres> plages;
    bool observees = false;
    Observation_des_plages observation;
};

// Makes `plages` observe the ranges for `tout`, begun with its pivots.
void Observer_les_plages(Cooccurrences_des_plages& plages, Cooccurrences& tout);
// Once the reading has ended well: the ranges brought together into `tout`.  False when the
// file was not cut into ranges after all, and nothing observed its words.
bool Rassembler_les_cooccurrences(Cooccurrences_des_plages& plages);
