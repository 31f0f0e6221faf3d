// An occurrence's line: its contexts read where they stand, measured in columns, laid out in
// the text form or raw in -t.
#pragma once

#include "analyses/concordance/demande.hpp"
#include "socle/sortie.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The text around an occurrence, read where it is: bytes [de, a) of the text, fewer at its
// end, into `octets`; false on a read error.
struct Lecteur_de_texte {
    bool (*lire)(void* contexte, std::uint64_t de, std::uint64_t a, std::string& octets);
    void* contexte;
};

// Display pieces in a row: their bytes one after the other, with each one's length and
// columns, and whether it is the space of a run of white space.  `coupe`: a character that is
// no white space stands just past the last piece found (before the first, for a context
// before an occurrence), so that a word runs on past them.
struct Pieces {
    std::string octets;
    std::vector<std::uint8_t> longueurs;
    std::vector<std::uint8_t> colonnes;
    std::vector<std::uint8_t> blancs;  // 1 for the space of a run
    std::uint8_t coupe = 0;
};

// A character's piece as a context shows it, made once: its bytes (an escape takes six at most)
// and its columns; `longueur` 0 until it is made.
struct Piece_connue {
    std::uint8_t longueur = 0;
    std::uint8_t colonnes = 0;
    char texte[6] = {};
};

// An occurrence's line before its layout, its contexts as wide as any layout may want.
struct Citation {
    std::uint64_t ligne = 0;
    Pieces avant;
    Pieces occurrence;
    Pieces apres;
    // What building it reads and finds, kept from one line to the next.
    std::string lu;
    std::vector<std::uint32_t> cles;
    std::vector<Piece_connue> connues;  // of the code points under U+0800, the accents of Latin
};

// The layout of the lines: the width of their numbers, and the columns of a context.
struct Mise_en_page {
    int chiffres = 1;
    int colonnes = 10;
};
Mise_en_page Mettre_en_page(const Demande_de_concordance& demande, std::uint64_t derniere_ligne);

// The widest contexts that a layout may give (numbers of one digit).
int Colonnes_au_plus(const Demande_de_concordance& demande);

// Builds the pieces of an occurrence's line, its contexts `colonnes` wide, or of `mots` words
// each when it is not 0; a `phrase` with its runs of white space as one space.  False on a
// read error.
bool Citer(const Occurrence& occurrence, Lecteur_de_texte lecteur, int colonnes, Citation& citation,
           std::size_t mots = 0, bool phrase = false);

// The line of the text form, in the layout: each context ends, at its outer edge, at the
// last word that fits, a word wider than the whole context cut and marked with `…`.
void Ecrire_citation(const Demande_de_concordance& demande, const Mise_en_page& page, const Citation& citation,
                     Tampon& tampon);

// A line's pieces as bytes, to be held aside until its layout is known, and given back.
void Garder_citation(const Citation& citation, std::string& octets);
bool Reprendre_citation(std::string_view octets, Citation& citation);
// A line held aside, a -t line as it is or the pieces that Garder_citation kept, written in
// the layout; false when they cannot be read back.
bool Ecrire_ligne_gardee(const Demande_de_concordance& demande, const Mise_en_page& page, std::string_view ligne,
                         Citation& citation, Tampon& tampon);

// The line of -t (its header: EN_TETE_DE_CONCORDANCE), or in JSON an object of the same fields,
// after the comma that Separer_en_json puts before every line but the first.  False on a read
// error.
bool Ligne_tsv(const Demande_de_concordance& demande, const Occurrence& occurrence, Lecteur_de_texte lecteur,
               Tampon& tampon);
inline constexpr std::string_view EN_TETE_DE_CONCORDANCE = "ligne\toctet\tavant\toccurrence\tapr\xc3\xa8s\n";
// Whether the lines are rows (-t, or objects of a JSON array), each written whole as it is
// found, with no layout to wait for.
bool En_rangees(const Demande_de_concordance& demande);
// In JSON, what goes before a line written in the order of the text: a comma, unless it is
// the first that any copy of the demand writes.
void Separer_en_json(const Demande_de_concordance& demande, Tampon& tampon);
// The header of -t, when the demand writes one: with the column of the texts among several.
void Ajouter_en_tete(const Demande_de_concordance& demande, Tampon& tampon);
