// The report as one web page (--html): the page around the statistics, their sections, tables
// and pictures.  The page stands alone: its style and its script are in it, and its policy
// lets the browser load nothing else and run no script but its own, so that a text that
// slipped markup past the escapes still could not act.  Everything is readable without the
// script, which only sorts the tables and filters a ranking.
#pragma once

#include "socle/graphique.hpp"
#include "socle/sortie.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The page's start, up to its first section, and its end.  `regle` says in words how the
// words were counted.
void Ouvrir_la_page(Tampon& tampon, std::string_view titre, std::string_view regle);
void Fermer_la_page(Tampon& tampon);

// A section, with its heading; `id`, unless empty, names it for a link and for the tests.
void Ouvrir_section(Tampon& tampon, std::string_view id, std::string_view titre);
void Fermer_section(Tampon& tampon);

// One figure of a section (the words, the characters, the mean), named as -t names it.
void Ecrire_chiffre(Tampon& tampon, std::string_view nom, std::string_view titre, std::string_view valeur);

// A table whose columns are named as the header of -t names them (tab-separated, a line feed
// at its end), each heading a button that sorts it; `id` names it, unless empty.  With
// `filtre` (and an `id`), a field above it keeps the rows whose first cell holds what is typed.
void Ouvrir_table(Tampon& tampon, std::string_view id, std::string_view en_tete, bool filtre);
void Fermer_table(Tampon& tampon);
// The table's end, its section's, and what the buffer holds written out.
void Finir_la_section_de_table(Tampon& tampon);
// The cells of a row: a text cell's content is escaped by the caller (Ajouter_mot).
inline constexpr std::string_view DEBUT_DE_RANGEE = "<tr><td>";
inline constexpr std::string_view ENTRE_CELLULES = "</td><td>";
inline constexpr std::string_view ENTRE_CELLULES_NOMBRE = "</td><td class=\"n\">";
inline constexpr std::string_view FIN_DE_RANGEE = "</td></tr>\n";

// The pictures, drawn from the records of -g, each bar or cell with its figures in a tooltip:
// a ranking's bars; signed values around an axis; where words live in a text.
void Dessiner_barres(Tampon& tampon, const std::vector<Barre>& barres);
void Dessiner_ecarts(Tampon& tampon, const std::vector<Ecart>& ecarts);
// A course through the parts (--evolution): a point per part, at its value (`valeur`), on one
// scale from 0, joined by a line; the point's label and `texte` in its tooltip.
void Dessiner_parcours(Tampon& tampon, const std::vector<Ecart>& etapes);
void Dessiner_bandes(Tampon& tampon, const std::vector<Bande>& bandes, std::string_view debut, std::string_view fin);
