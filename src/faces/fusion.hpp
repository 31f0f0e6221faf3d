// The merge (--fusionner): the statistics of partial counts united, or their partial count.
#pragma once

#include "faces/options.hpp"

// Reads the partial counts of `options.partiels` and writes what is asked; returns the exit
// status.
int Ecrire_la_fusion(const Options& options);
