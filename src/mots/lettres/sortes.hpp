// What the letter rule knows of ASCII without asking ICU, and what a word may hold: shared by
// the scanner (lettres.cpp), its windows (fenetres.cpp) and the counted forms (icu.cpp).
#pragma once

#include <array>

// What a character is to the rule.  A word is a maximal run of the characters whose general
// category is a letter, a mark or a number (L, M, N); one joiner between two of them keeps
// the word whole: the apostrophe (U+0027, U+2019) and the hyphen (U+002D, U+2010, U+2011).
// Anything else separates words: spaces of every kind, line feed, punctuation, guillemets,
// symbols, and each byte of a sequence that is not well-formed UTF-8.
enum Sorte : unsigned char { SEPARATEUR, LETTRE, MAJUSCULE, APOSTROPHE, TIRET, NON_ASCII_A_LIRE };

// ASCII never leaves this table: ICU is asked only about the other characters.
inline constexpr std::array<unsigned char, 256> SORTES = [] {
    std::array<unsigned char, 256> sortes{};
    for (int o = 0x80; o < 256; ++o)
        sortes[o] = NON_ASCII_A_LIRE;
    for (int o = 'a'; o <= 'z'; ++o)
        sortes[o] = LETTRE;
    for (int o = '0'; o <= '9'; ++o)
        sortes[o] = LETTRE;
    for (int o = 'A'; o <= 'Z'; ++o)
        sortes[o] = MAJUSCULE;
    sortes['\''] = APOSTROPHE;
    sortes['-'] = TIRET;
    return sortes;
}();

// What the word so far holds, which decides how much work its counted form takes.
// The first three are a character's own, and stand in its entry of the table below.
inline constexpr unsigned A_COMPOSER = 1;  // a character whose NFC quick check is not Yes
inline constexpr unsigned TYPOGRAPHIQUE = 2;  // an U+2019 apostrophe, written U+0027 when counted
inline constexpr unsigned A_PLIER = 4;  // a character beyond ASCII that case folding changes
inline constexpr unsigned ESPACE = 8;  // of Unicode's White_Space (beside the three above, in the table)
inline constexpr unsigned MAJUSCULES = 8;  // an ASCII capital
inline constexpr unsigned JOINT = 16;  // a joiner inside: the word can no longer be an elided form
