// The specificity of a word in a part of a corpus (Lafon, 1980): how improbable its count in
// the part is under the hypergeometric model, given its count in the whole.  A function of
// four counts, free of any input or output.
#pragma once

#include <cstdint>

// The count of a word that t draws without replacement from the T words of the whole, F of
// which are the word, give on average: t·F/T, 0 for an empty whole.
double Attendu(std::uint64_t t, std::uint64_t F, std::uint64_t T);

// f of the t words of the part are the word, F of the T words of the whole (f <= F,
// f <= t, t - f <= T - F).  The specificity: -log10 P(X >= f) where f is at least the
// expected count, else log10 P(X <= f), negative; X hypergeometric, t draws among T of
// which F are the word.  Computed in logarithms throughout, so that probabilities far below
// the smallest double (10^-5000 and beyond) keep their exact scores.
double Specificite(std::uint64_t f, std::uint64_t t, std::uint64_t F, std::uint64_t T);
