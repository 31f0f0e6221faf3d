// Plain, obviously right forms of what the program computes fast, for the tests and the
// fuzzers to compare against.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// (texte, nb) for each distinct word, head of the list first.
using Enregistrements = std::vector<std::pair<std::string, std::int64_t>>;

// The words as the definition reads, one byte at a time and with a plain scan of the list.
Enregistrements Reference_mots(const std::string& contenu);

// The ranking as the in-place selection makes it: pass after pass, the first record with a
// strictly greater count than any before it among those not yet printed.  Positions in the list.
std::vector<std::size_t> Selection_en_place(const Enregistrements& liste);

// What the reading rules take from standard input: the name, then each choice.
struct Saisie {
    std::optional<std::string> nom;
    std::vector<std::int32_t> choix;
};
Saisie Reference_saisie(const std::string& entree);

// The character ranking as the passes over a working copy print it: the largest count left,
// the lowest byte among equals, NUL and space used up without a line.  A one-byte text is
// the whole text: 100 %.
std::string Reference_occurrences(const std::array<std::int64_t, 256>& tableau);

// The words of a text by the letter rule, read as plainly as it is stated: the text decoded
// with ICU's own UTF-8 reader, each character classified by its general category, words built
// one character at a time, then written with ' for ’, put in NFC and with `ignorer_casse`
// folded and put in NFC again, all through ICU's UnicodeString.  Head of the list first.
Enregistrements Reference_lettres(const std::string& contenu, bool ignorer_casse);
