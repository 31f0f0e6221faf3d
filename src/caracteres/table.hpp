// The character table: one counter for each byte value of the text, or with -u one for each
// UTF-8 character (utf8.hpp), filled from the file or from blocks that a reader hands over.
#pragma once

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

// Counting the bytes of a text handed over in blocks (see Lire_fichier), for callers that
// read the text themselves.  `Finir_octets` must come after the last block.
struct Comptage_octets {
    Tableau_occ* tableau;
    std::vector<std::uint32_t> paires;  // allocated with the first large block
    std::uint64_t paires_depuis_report = 0;
};

void Compter_octets(const unsigned char* octets, std::size_t n, void* contexte);
void Finir_octets(Comptage_octets& comptage);

// The UTF-8 characters of the file named by NomduFichier.
void Remplir_utf8(Tableau_utf8& tableau);
