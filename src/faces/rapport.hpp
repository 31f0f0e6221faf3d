// The report: the statistics asked on the command line, written with no menu, for scripts
// and pipes.
#pragma once

#include "faces/options.hpp"

// Reads the text once and writes what `options` asks; returns the exit status.
int Ecrire_rapport(const Options& options);
