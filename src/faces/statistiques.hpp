// The statistics written as the options ask them: what the report and the merge's face share.
#pragma once

#include "analyses/specificites.hpp"
#include "comptage/passe.hpp"
#include "faces/options.hpp"
#include "socle/sortie.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

// On a terminal, the sentences with their words made readable; a file or a pipe gets the
// text's bytes; -t its rows.
Style Style_du_rapport(const Options& options);

// The entries of each ranking: a chart's twenty unless -n says otherwise.
std::size_t Premiers(const Options& options);

// The characters, the words and the segments asked, of a text of `taille` bytes.
void Ecrire_statistiques(const Options& options, Comptes& comptes, std::uint64_t taille);

// The specificities of `texte` against `autre`, in the style asked; under the merge, each
// text's under its name, the header of -t before the first.
void Ecrire_les_specificites(const Options& options, const Liste_mots& texte, Autre_indexe& autre,
                             const std::string* nom = nullptr, bool en_tete = true);
