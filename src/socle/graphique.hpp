// A ranking drawn as bars (-g): one row per entry, its label, its bar, its count and its
// percentage, no row wider than the terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One row: the label as characters (utf8.hpp keys: code points, or INVALIDE + a byte of a
// broken sequence), the count and the percentage, in the ranking's order.
struct Barre {
    std::vector<std::uint32_t> etiquette;
    std::int64_t nombre;
    double pourcentage;
};

// The decimal digits of a count, which the columns of its figures are aligned to.
int Chiffres(std::uint64_t nombre);

// The characters of a word's bytes, broken sequences byte by byte.
std::vector<std::uint32_t> Caracteres_du_mot(std::string_view texte);

// A character as a label shows it: escaped as in a TSV field, so that only printable text
// reaches the terminal, with the columns that it takes there.
struct Piece {
    std::string texte;
    int colonnes;
};
Piece Piece_de(std::uint32_t cle);

// The columns that a label takes, cut as a chart cuts it to `place` columns.
int Colonnes_d_etiquette(const std::vector<std::uint32_t>& etiquette, int place);

// The width to draw in: the terminal's columns when standard output is one, else $COLUMNS
// when it is a positive number, else 80; never under 40.
int Largeur_de_sortie();

// Writes the rows, the first row's bar filling the room that the line leaves, each other's
// length in eighths its count over the first row's times that room, rounded, and at least
// one eighth for a count that is not 0.
void Ecrire_graphique(const std::vector<Barre>& barres, int largeur);

// Where in a text something lives (-g -k): one row per word, its label, one cell per slice
// of equal length of the text, drawn in eighths of a block by its occurrences against the
// row's fullest cell, then its count.
struct Bande {
    std::vector<std::uint32_t> etiquette;
    std::vector<std::int64_t> cases;
    std::int64_t nombre;
};

// The cells that rows of these labels take at `largeur` when their counts take `chiffres`
// digits.
int Cases_de_bandes(const std::vector<std::vector<std::uint32_t>>& etiquettes, int chiffres, int largeur);

// Writes the rows; their cells are as many as Cases_de_bandes gives.  With `debut` and `fin`,
// a line under them marks what the first cell begins with and the last ends with.
void Ecrire_bandes(const std::vector<Bande>& bandes, int largeur, const std::string& debut = "",
                   const std::string& fin = "");

// A ranking of signed values (the specificities), drawn around one axis: one row per entry,
// its label, its bar to the right of the axis for a positive value and to the left for a
// negative one, all on one scale, then the value as `texte` writes it.  Each side takes the
// room that its largest bar needs, so that a ranking of one sign has the line to itself.
struct Ecart {
    std::vector<std::uint32_t> etiquette;
    double valeur;
    std::string texte;
};

void Ecrire_ecarts(const std::vector<Ecart>& ecarts, int largeur);
