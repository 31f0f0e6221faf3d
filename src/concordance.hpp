// The concordance (-k): every occurrence of the words asked, in the order of the text, each
// on a line between the text before it and the text after it; or (-g) where in the text each
// word lives.  The occurrences are found by the same splitting as the words.
#pragma once

#include "mots.hpp"

#include <string>
#include <string_view>
#include <vector>

// The words that the rule makes of `texte`, in their counted forms.
std::vector<std::string> Mots_selon_la_regle(Regle regle, std::string_view texte);
