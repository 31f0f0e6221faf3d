// Character statistics: one counter for each byte value of the text file.
#pragma once

#include <array>
#include <cstdint>

// Entry b counts the bytes of value b.  64-bit, so that files past 2^31 bytes count exactly.
using Tableau_occ = std::array<std::int64_t, 256>;

void Tableau_ASCII(Tableau_occ& tableau);

// Fills the table from the file named by NomduFichier; a file that cannot be opened leaves
// every counter at 0.  Writes nothing.
void Open_file(Tableau_occ& tableau);

// The number of bytes less one (0 for an empty file).  Printed too when `silencieux` is 0.
std::int64_t Nb_char(const Tableau_occ& tableau, int silencieux);

// Prints every byte value but NUL and space with its count and percentage, largest first.
void Nb_occ(const Tableau_occ& tableau);
