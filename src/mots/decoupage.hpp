// Where the words of a text end: the ten delimiters and the zero byte, found 64 bytes at a
// time.  The plain loop states the rule; the vector loops are faster forms of it, held to it
// by a differential test.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum Classe : unsigned char { ORDINAIRE, DELIMITEUR, ZERO };

// A word is a maximal run of bytes holding none of the ten delimiters.  Line feed, tab,
// apostrophe and hyphen are deliberately absent: «aujourd'hui» and «porte-monnaie» must stay
// one word, and words are counted within the flow of the text, not line by line, so a line
// feed joins the bytes on either side of it into one word.  The zero byte is no delimiter
// either, but ends the text of its word: the rest of its run belongs to no word.
inline constexpr std::array<unsigned char, 256> CLASSES = [] {
    std::array<unsigned char, 256> classes{};
    for (unsigned char d : {' ', '!', '"', '(', ')', ',', '.', ':', ';', '?'})
        classes[d] = DELIMITEUR;
    classes[0] = ZERO;
    return classes;
}();

// Sets bit i % 64 of bornes[i / 64] exactly when octets[i] is a delimiter or a zero byte,
// for i < n; the bits past n in the last word are 0.  `bornes` holds (n + 63) / 64 words.
using Marqueur = void (*)(const unsigned char* octets, std::size_t n, std::uint64_t* bornes);

void Marquer_bornes_simple(const unsigned char* octets, std::size_t n, std::uint64_t* bornes);
void Marquer_bornes_sse2(const unsigned char* octets, std::size_t n, std::uint64_t* bornes);
// Only on a processor that has AVX2 (see Avx2_disponible).
void Marquer_bornes_avx2(const unsigned char* octets, std::size_t n, std::uint64_t* bornes);

bool Avx2_disponible();

// The fastest form that this processor runs.
Marqueur Choisir_marqueur();
