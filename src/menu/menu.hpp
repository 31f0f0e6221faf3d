// The dialogue: the file name, then three menus driven by numbers (`menu`, `menuchar`,
// `menuword`, whose names are the dialogue's own), until the user chooses 0.
#pragma once

#include "faces/options.hpp"

// Start-up: the name comes from the command line, or is asked for on the cleared screen.
// Returns the exit status.
int Dialogue(const Options& options);
