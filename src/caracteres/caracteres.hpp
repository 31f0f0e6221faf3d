// Character statistics: one counter for each byte value of the text file, or with -u one for
// each UTF-8 character.
#pragma once

#include "socle/sortie.hpp"
#include "socle/utf8.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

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

// Counting the bytes of a text handed over in blocks (see Lire_fichier), for callers that
// read the text themselves.  `Finir_octets` must come after the last block.
struct Comptage_octets {
    Tableau_occ* tableau;
    std::vector<std::uint32_t> paires;  // allocated with the first large block
    std::uint64_t paires_depuis_report = 0;
};

void Compter_octets(const unsigned char* octets, std::size_t n, void* contexte);
void Finir_octets(Comptage_octets& comptage);

// The same statistics over UTF-8 characters.
void Remplir_utf8(Tableau_utf8& tableau);
std::int64_t Nb_char_utf8(const Tableau_utf8& tableau, int silencieux);
void Nb_occ_utf8(const Tableau_utf8& tableau);

// The forms that the report chooses: the total, and the first `limite` entries of the
// ranking, in either form.
void Ecrire_total_caracteres(std::int64_t total, Forme forme);
void Ecrire_occurrences(const Tableau_occ& tableau, std::size_t limite, Forme forme);
void Ecrire_occurrences_utf8(const Tableau_utf8& tableau, std::size_t limite, Forme forme);
// The same first entries as a bar chart (graphique.hpp).
void Dessiner_occurrences(const Tableau_occ& tableau, std::size_t limite);
void Dessiner_occurrences_utf8(const Tableau_utf8& tableau, std::size_t limite);
