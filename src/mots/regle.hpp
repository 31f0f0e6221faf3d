// The rule that cuts a text into words, which every stage above the splitter is handed.
#pragma once

// How the text is cut into words.  By default the byte rule: a word is a maximal run of bytes
// that holds none of the ten delimiters (decoupage.hpp).  With `lettres`, a reader's words
// (lettres.hpp).  With `ignorer_casse`, words that differ only by case are one, counted in
// folded form: A to Z become a to z under the byte rule, which knows no other letters; the
// letter rule folds by Unicode.
struct Regle {
    bool lettres = false;
    bool ignorer_casse = false;
};
