// The statistics written as the options ask them: what the report and the merge's face share.
#pragma once

#include "analyses/groupes.hpp"
#include "analyses/specificites.hpp"
#include "comptage/passe.hpp"
#include "faces/options.hpp"
#include "socle/sortie.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// On a terminal, the sentences with their words made readable; a file or a pipe gets the
// text's bytes; -t its rows.
Style Style_du_rapport(const Options& options);

// The entries of each ranking: a chart's twenty unless -n says otherwise.
std::size_t Premiers(const Options& options);

// The characters, the words and the segments asked, of a text of `taille` bytes; its words
// grouped, their ranking in -t with a last column, each group's `formes`.
void Ecrire_statistiques(const Options& options, Comptes& comptes, std::uint64_t taille,
                         const Formes_des_groupes* formes = nullptr);
// Under --json, the document's start, on the rule that its statistics were counted by: what
// Ecrire_statistiques writes first, and a report that writes none (-k alone) itself.
void Ouvrir_le_document(const Options& options);
// Under --json, the end of the document that Ecrire_statistiques opened, once the report has
// written every member of it.
void Fermer_le_document(const Options& options);

// The line over what is written of one text or part: `Partie a.txt :`, `Texte a.txt :`, the
// name escaped as the style asks.
void Ecrire_le_titre(std::string_view genre, const std::string& nom, Style style);

// The statistics of one part of a corpus, `nom`, or of the whole (null): under a line
// `Partie NOM :` or `Ensemble :`, or in -t with a first column, `partie` in the headers, the
// part's name in the rows (`*` for the whole).  False, with errno, when the rows could not be
// written aside.
bool Ecrire_statistiques_de_la_partie(const Options& options, Comptes& comptes, std::uint64_t taille,
                                      const std::string* nom);

// Under --json, each part whose statistics or specificities are written is one object of the
// member `parties`, in the order of the parts, its name first: opened before the first of them
// is written, closed after the last; the array closed once every part is in.
void Ouvrir_la_partie_du_document(const Options& options, const std::string& nom, bool premiere);
void Fermer_la_partie_du_document(const Options& options);
void Fermer_les_parties_du_document(const Options& options, bool une_partie);

// The specificities of `texte` against `autre`, in the style asked; of a part of a corpus,
// under its name, the header of -t before the first part.
void Ecrire_les_specificites(const Options& options, const Liste_mots& texte, Autre_indexe& autre,
                             const std::string* nom = nullptr, bool en_tete = true);

// Those of one part, named `nom`, against its corpus: under a line `Partie NOM :`, or in -t
// with a first column `partie`.
void Ecrire_la_partie(const Options& options, const std::string& nom, const Liste_mots& partie, Autre_indexe& corpus,
                      bool premiere);
