// The lists that the options name, read by the rule of the statistics that they serve: the
// text's, or the partial counts' in a merge.  Stop words (--mots-vides), and the stems or the
// table of lemmas that group words (--racines, --lemmes).
#pragma once

#include "analyses/groupes.hpp"
#include "comptage/passe.hpp"
#include "faces/options.hpp"
#include "mots/regle.hpp"

#include <string>
#include <vector>

// Reads the list that options.liste_vide names into options.vides, by `regle`; "fr" is the
// French list installed with the program (or, run from the build tree, the one of the
// sources).  False, said, with the status to end with in `statut`.
bool Charger_les_mots_vides(Options& options, Regle regle, int& statut);

// The grouping that --racines or --lemmes asks into options.groupement, the table read by
// `regle`.  False, said, with the status to end with in `statut`.
bool Charger_le_groupement(Options& options, Regle regle, int& statut, bool en_fond = false);

// Both, once: the options that named them then name nothing more to read.  `en_fond`: the
// table of lemmas read while the text is counted, the face then waiting for it
// (Attendre_les_listes) before it writes anything.
bool Charger_les_listes(Options& options, Regle regle, int& statut, bool en_fond = false);
// Waits for a table read in the background; false, said, with the status to end with.
bool Attendre_les_listes(const Options& options, int& statut);
// Whether the words are grouped, a table read in the background waited for: an empty table
// groups nothing.
bool Groupes_de_mots(const Options& options);

// The words of `comptes` grouped as the options ask (nothing when they ask none), each group
// named as `noms` names it if given; the names given go to `donnes`, the forms to `formes`.
void Grouper_les_mots(const Options& options, Comptes& comptes, const Noms_des_groupes* noms = nullptr,
                      Noms_des_groupes* donnes = nullptr, Formes_des_groupes* formes = nullptr);

// Each word sought by `formes` (counted forms) widened to every form of its group in `groupes`.
std::vector<std::string> Formes_des_groupes_de(const Options& options, const std::vector<std::string>& formes,
                                               const Noms_des_groupes& noms, const Formes_des_groupes& groupes);
