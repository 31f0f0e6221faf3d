// The segments that repeat (-s N): N consecutive words of one sentence, as the rule in force
// splits and counts them, written with one space between them.  The splitter hands its words
// and the ends of its sentences (index.hpp, Observateur); the last N-1 words of the sentence
// wait here, and each new word makes a segment of them, counted in the same index as words,
// keyed by the segment's text.  A segment is where its first word is: past a limit (the end
// of a range), words only complete the segments begun before it.
#pragma once

#include "mots/index.hpp"
#include "mots/liste.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

constexpr std::size_t SEGMENT_LE_PLUS_COURT = 2;
constexpr std::size_t SEGMENT_LE_PLUS_LONG = 10;

struct Segmenteur {
    std::size_t longueur = 0;  // words in a segment
    // The last words of the sentence, in turn: `nombre` of them from `premier`, with where
    // each begins in the text.
    std::array<std::string, SEGMENT_LE_PLUS_LONG> mots;
    std::array<std::uint64_t, SEGMENT_LE_PLUS_LONG> debuts{};
    std::size_t premier = 0;
    std::size_t nombre = 0;
    std::uint64_t limite = std::numeric_limits<std::uint64_t>::max();
    bool au_dela = false;  // a word past the limit has been met
    bool fini = false;  // past the limit, no segment waits for a word any more
    std::string texte;  // of the segment being made
};

// A new stretch of text, with no limit yet.
void Recommencer_les_segments(Segmenteur& segmenteur);

// The words from `limite` on only complete the segments begun before it; `fini` once none
// waits, which the first word past the limit says at the latest.
void Borner_les_segments(Segmenteur& segmenteur, std::uint64_t limite);

// A word of the text, at `debut`: the segment that it ends, if any, is counted into
// compteur and liste.
void Segmenter_mot(Segmenteur& segmenteur, Compteur& compteur, Liste_mots& liste, const Cle& cle, std::uint64_t debut);

// A sentence ends: no segment goes on past it.
void Finir_la_phrase(Segmenteur& segmenteur);
