// The lexical table of a corpus (--tableau): its words in the order of its ranking, one row
// each, and its parts, one column each, every cell the word's count in the part, always
// tab-separated, as a correspondence analysis reads it.
//
// The parts come one after the other: each part's cells, sorted by row, wait in a temporary
// file, and the rows are written by merging the parts' runs, so that a table of a million
// words by a thousand parts is never held whole.  When the corpus is not known before its
// parts, which are added to it as they come, each cell names its word by its place in the
// corpus, and the runs are sorted by row once the last part is in.
#pragma once

#include "analyses/vides.hpp"
#include "mots/liste.hpp"
#include "socle/sortie.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct Tableau_lexical {
    std::vector<const Mot*> lignes;  // the corpus's words, in the order of its ranking
    // Each one's row; before the corpus is known, its number, in the order it came in.
    std::unordered_map<std::string_view, std::uint32_t> rang;
    bool par_numeros = false;
    std::vector<std::string> parties;
    const Mots_vides* vides = nullptr;  // left out of the rows
    bool de_segments = false;  // its rows are segments, left out when they begin or end with one
    std::FILE* cellules = nullptr;  // each part's cells, row and count, one run per part
    std::vector<std::uint64_t> debuts;  // each part's run, in cells; the last is their end
    int erreur = 0;
};

// The table of the corpus whose list is `corpus`, `premiers` rows at most.  The ranking is
// that of -f, whatever was written of it before (its marks are cleared).  False, with errno,
// when no temporary file can be made.
bool Commencer_tableau(Tableau_lexical& tableau, Liste_mots& corpus, std::size_t premiers);

// The table of a corpus that its parts make as they come.  False, with errno, when no
// temporary file can be made.
bool Commencer_tableau_sans_corpus(Tableau_lexical& tableau);

// The words that the last part brought to the corpus `corpus`, before `ancienne_tete` in its
// list, numbered: to be called once each part is in the corpus, before its column.
void Numeroter_les_nouveaux(Tableau_lexical& tableau, const Liste_mots& corpus, const Mot* ancienne_tete);

// Once the last part is in: the rows of the corpus `corpus` in the order of its ranking,
// `premiers` at most, and each part's cells sorted by row.  False, with errno, on a read or
// write error of the temporary files.
bool Ranger_le_tableau(Tableau_lexical& tableau, Liste_mots& corpus, std::size_t premiers);

// The next part's column: its name and its words.  False, with errno, on a write error.
bool Ajouter_colonne(Tableau_lexical& tableau, const std::string& nom, const Liste_mots& partie);

// Writes the header `premiere⇥P1⇥P2⇥…⇥total`, then the rows; `style` escapes the fields as
// -t does.  False on a read error of the temporary file (errno), or once the output fails.
bool Ecrire_tableau(Tableau_lexical& tableau, const char* premiere, Style style);

void Fermer_tableau(Tableau_lexical& tableau);
