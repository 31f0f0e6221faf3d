// A ranking drawn as bars (-g): one row per entry, its label, its bar, its count and its
// percentage, no row wider than the terminal.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// One row: the label as characters (utf8.hpp keys: code points, or INVALIDE + a byte of a
// broken sequence), the count and the percentage, in the ranking's order.
struct Barre {
    std::vector<std::uint32_t> etiquette;
    std::int64_t nombre;
    double pourcentage;
};

// The characters of a word's bytes, broken sequences byte by byte.
std::vector<std::uint32_t> Caracteres_du_mot(std::string_view texte);

// The width to draw in: the terminal's columns when standard output is one, else $COLUMNS
// when it is a positive number, else 80; never under 40.
int Largeur_de_sortie();

// Writes the rows, the first row's bar filling the room that the line leaves, each other's
// length in eighths its count over the first row's times that room, rounded, and at least
// one eighth for a count that is not 0.
void Ecrire_graphique(const std::vector<Barre>& barres, int largeur);
