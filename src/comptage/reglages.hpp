// How large the pieces of a text are that the counting cuts it into: the knobs that the
// options record and the work to do both carry.
#pragma once

#include <cstddef>
#include <cstdint>

// Below this size a text is counted by one loop: threads would cost more than they save
// (measured: see bench/run.sh).
constexpr std::uint64_t PLAGE_MINIMALE = std::uint64_t{4} << 20;

// Sizes that only the tests change (hidden options), so that a small text crosses many
// ranges, chunks and flushes of a thread's table; no user's option sets them.
struct Reglages_d_essai {
    std::uint64_t plage_minimale = PLAGE_MINIMALE;
    // The size of the ranges that a file is cut into, and of a pipe's chunks: 0 lets the
    // text's size choose.
    std::uint64_t morceau = 0;
    // The distinct words that a thread's small table holds (partitions.hpp): 0 for its own
    // size.
    std::size_t capacite = 0;
};
