// The partial count (-P): everything that each statistic needs of the text, for a merge.
#pragma once

#include "faces/options.hpp"

// Reads the text, or its range, once and writes its partial count; returns the exit status.
int Ecrire_le_partiel(const Options& options);
