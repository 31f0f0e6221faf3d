// The list of --mots-vides, found and read by the rule of the statistics that it leaves words
// out of: the text's, or the partial counts' in a merge.
#pragma once

#include "faces/options.hpp"
#include "mots/regle.hpp"

// Reads the list that options.liste_vide names into options.vides, by `regle`; "fr" is the
// French list installed with the program (or, run from the build tree, the one of the
// sources).  False, said, with the status to end with in `statut`.
bool Charger_les_mots_vides(Options& options, Regle regle, int& statut);
