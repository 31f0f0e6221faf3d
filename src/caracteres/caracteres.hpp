// Character statistics: the total and the ranking of the characters, as the dialogue's
// character menu and the report write them, from the table that table.hpp fills: one
// counter for each byte value of the text file, or with -u one for each UTF-8 character.
#pragma once

#include "caracteres/table.hpp"
#include "socle/sortie.hpp"
#include "socle/utf8.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The number of bytes less one (0 for an empty file).  Printed too when `silencieux` is 0.
std::int64_t Nb_char(const Tableau_occ& tableau, int silencieux);

// Prints every byte value but NUL and space with its count and percentage, largest first.
void Nb_occ(const Tableau_occ& tableau);

// The same statistics over UTF-8 characters.
std::int64_t Nb_char_utf8(const Tableau_utf8& tableau, int silencieux);
void Nb_occ_utf8(const Tableau_utf8& tableau);

// What the report writes: the total, and the first `limite` entries of the
// ranking, in either style.
void Ecrire_total_caracteres(std::int64_t total, Style style);
void Ecrire_occurrences(const Tableau_occ& tableau, std::size_t limite, Style style);
void Ecrire_occurrences_utf8(const Tableau_utf8& tableau, std::size_t limite, Style style);
// The same first entries as a bar chart (graphique.hpp).
void Dessiner_occurrences(const Tableau_occ& tableau, std::size_t limite);
void Dessiner_occurrences_utf8(const Tableau_utf8& tableau, std::size_t limite);
