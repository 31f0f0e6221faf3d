// The text read as UTF-8: each valid sequence is one character, each byte of a broken one a
// character of its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Code points go up to U+10FFFF; the bytes of broken sequences follow them as keys
// INVALIDE + byte, so that in key order they come after every character.
constexpr std::uint32_t INVALIDE = 0x110000;
constexpr std::uint32_t CLES = INVALIDE + 256;

// One counter per key, in pages of 256 made when a key of theirs first occurs: a text uses
// few of the 4,353 pages.
struct Tableau_utf8 {
    std::vector<std::unique_ptr<std::array<std::int64_t, 256>>> pages;
};

// A sequence under way, which may go on in the next block.
struct Decodeur {
    std::uint32_t point = 0;
    unsigned attendus = 0;  // continuation bytes still to come
    unsigned lus = 0;  // bytes of the sequence so far
    unsigned char octets[4] = {};
    unsigned char bas = 0x80;  // the range of the next continuation byte
    unsigned char haut = 0xBF;
};

void Compter_utf8(Decodeur& decodeur, Tableau_utf8& tableau, const unsigned char* octets, std::size_t n);
// The end of the text: the bytes of a sequence cut short count one by one.
void Finir_utf8(Decodeur& decodeur, Tableau_utf8& tableau);

std::int64_t Compte(const Tableau_utf8& tableau, std::uint32_t cle);

// The bytes of broken sequences that the table counted, all keys INVALIDE + byte together.
std::uint64_t Octets_des_sequences_brisees(const Tableau_utf8& tableau);

// Appends the UTF-8 bytes of a code point (U+0000 to U+10FFFF).
void Ajouter_utf8(std::string& texte, std::uint32_t point);
