// The co-occurrents that the report writes (--cooccurrents): after the specificities, before
// the concordance, each pivot under its own line.
#pragma once

#include "analyses/cooccurrents.hpp"
#include "analyses/groupes.hpp"
#include "comptage/passe.hpp"
#include "entree/lecture.hpp"
#include "faces/options.hpp"
#include "parallele/cooccurrents.hpp"

#include <string>
#include <vector>

// The pivots asked, each the counted form typed, or grouped, every form of its group, shown
// as the group is (`noms` and `formes` from the text's grouping, null without one).
void Commencer_les_cooccurrents(const Options& options, Cooccurrences& cooccurrences,
                                const Noms_des_groupes* noms = nullptr, const Formes_des_groupes* formes = nullptr);

// Makes the reading that `travail` does count the co-occurrents into `pres`, begun with its
// pivots: on every core, by the observers of `des_plages`, when the file `nom` is cut into
// ranges; else in its one loop, after what else observes its words (a pipe: `nom` null).
void Observer_les_cooccurrents(const std::string* nom, Travail& travail, Cooccurrences& pres,
                               Cooccurrences_des_plages& des_plages);

// The co-occurrents of a file read for them alone, on every core when it is cut into ranges,
// in the state `attendue` of the statistics written before them: else the reading says that
// it changed.
Lecture Lire_les_cooccurrents(const Options& options, const std::string& nom, Cooccurrences& cooccurrences,
                              const Version& attendue);

// The co-occurrents of every text of a corpus, each read again for them, added up in `corpus`
// (begun with the pivots); false, said, with nothing of them written, when a text could not be
// read whole in the state that its statistics were counted in (`versions`, in order).
bool Lire_les_cooccurrents_du_corpus(const Options& options, const std::vector<Version>& versions,
                                     Cooccurrences& corpus);

// Writes the co-occurrents of each pivot, against the text's words `comptes` (grouped as the
// options ask, named by `noms`); a pivot that the text never uses is said on standard error.
void Ecrire_les_cooccurrents(const Options& options, Cooccurrences& cooccurrences, const Comptes& comptes,
                             const Noms_des_groupes* noms = nullptr);
