// The co-occurrents of a file, on every core, counted as the single loop counts them: each
// range's windows by the observer of the thread that counts it, the words near each range's
// ends by the words past them, then brought together.
#pragma once

#include "analyses/cooccurrents.hpp"
#include "comptage/passe.hpp"

#include <atomic>
#include <cstddef>
#include <vector>

// The co-occurrents counted in the reading of a file cut into ranges (Travail.plages_observees),
// beside its words or alone: an observer for each thread, what each range left, and how many
// ranges were seen to their end.
struct Cooccurrences_des_plages {
    Cooccurrences* tout = nullptr;
    std::vector<Cooccurrences> observateurs;
    std::vector<Plage_pres> plages;
    std::atomic<std::size_t> finies{0};
    Observation_des_plages observation;
};

// Makes `plages` observe the ranges for `tout`, begun with its pivots.
void Observer_les_plages(Cooccurrences_des_plages& plages, Cooccurrences& tout);
// Once the reading has ended well: the ranges brought together into `tout`.  False when the
// file was not counted in ranges after all (memory too short for any thread), and its words
// were not all observed.
bool Rassembler_les_cooccurrences(Cooccurrences_des_plages& plages);
