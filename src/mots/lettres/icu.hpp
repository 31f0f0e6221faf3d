// What the letter rule asks ICU: a character's properties, and a word's counted form (NFC,
// full case folding), each in the rule's own terms (sortes.hpp).
#pragma once

#include "mots/lettres.hpp"

#include <cstdint>
#include <string>
#include <string_view>

// A character beyond ASCII: its sort (the low three bits) and the drapeaux that it gives a
// word (the next ones).
unsigned char Proprietes_icu(std::uint32_t point);

// NFC, in place; a text already in NFC, as almost every French word is, is not copied.
void Composer(std::string& texte, std::string& travail);

// Unicode's full default case folding (É is é, ß and SS are ss), in place.
void Plier(Decoupe_lettres& d, std::string& texte, std::string& travail);

// The form in which a word is counted and printed: U+2019 written U+0027, then NFC, and with
// -i full case folding and NFC again.  It lives in d.travail until the next word.
std::string_view Forme_comptee(Decoupe_lettres& d, std::string_view mot, unsigned drapeaux);
