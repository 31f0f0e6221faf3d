// Reading what the user types: the file name, then the menu choices, from one stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

// The first word of the input, white space skipped before it; the byte that ends it is left
// unread.  Empty at the end of input.
std::optional<std::string> Lire_nom(std::FILE* entree = stdin);

// The number at the start of the next line that holds one, the rest of that line dropped.
// Numbers beyond 32 bits are saturated, so they stay out of every menu's range.
// Empty at the end of input.
std::optional<std::int32_t> Lire_choix(std::FILE* entree = stdin);
