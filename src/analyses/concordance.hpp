// The concordance (-k): every occurrence of the words asked, in the order of the text, each
// on a line between the text before it and the text after it; or (-g) where in the text each
// word lives.  The occurrences are the words that the splitter hands to its observer
// (index.hpp) whose counted form is one asked; the text around them is read again where it
// stands (a file) or kept as it passes (a pipe).
//
//   text form:  LIGNE  ........avant  OCCURRENCE  après........
//   -t:         ligne⇥octet⇥avant⇥occurrence⇥après, 40 characters each side, raw
//
// A context is the text's characters on its side of the occurrence, across line breaks, each
// run of white space and control characters shown as one space, the rest escaped and measured
// as a chart measures its labels; it looks no further than PORTEE_DU_CONTEXTE bytes away.
#pragma once

#include "mots/extraction.hpp"
#include "socle/graphique.hpp"
#include "socle/sortie.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

constexpr std::uint64_t PORTEE_DU_CONTEXTE = std::uint64_t{64} << 10;

// The words that the rule makes of `texte`, in their counted forms.
std::vector<std::string> Mots_selon_la_regle(Regle regle, std::string_view texte);

struct Demande_de_concordance {
    Regle regle;
    std::vector<std::string> formes;  // the counted forms asked, each once, in the order given
    std::size_t premiers = std::numeric_limits<std::size_t>::max();  // the first occurrences written
    Forme forme = Forme::Texte;
    bool graphique = false;  // the dispersion strips instead of the lines
    bool gras = false;  // the occurrence in bold (a terminal, no NO_COLOR)
    int largeur = 80;
};

// The demand for the words typed after -k, each made a counted form by the rule.
Demande_de_concordance Demander_concordance(Regle regle, const std::vector<std::string>& mots);

// The form among those asked that a word's key is, or -1.
int Mot_cherche(const Demande_de_concordance& demande, const Cle& cle);

// What the search looks for in the bytes, so that only the words around what it finds are
// split: each form as bytes (ASCII letters in either case under -i), and under the letter
// rule each character beyond ASCII that the rule makes part of a form (the Kelvin sign is a
// K; under -i, the ligature ﬁ is fi).  A word that the rule makes a form of holds one of
// them.  Not `possible` when a form goes beyond ASCII under the letter rule, whose many
// spellings (decomposed, in capitals) no list of bytes holds: then every word is split.
struct Filtre {
    bool possible = false;
    bool casse = false;
    std::vector<std::string> aiguilles;
    std::uint64_t marge = 0;  // the bytes each side of a place found that hold its word, if it may be one
};
Filtre Preparer_filtre(const Demande_de_concordance& demande);

// Where a needle begins in t[0, n), in order, each place once; 16 bytes at a time (SSE2).
void Trouver(const Filtre& filtre, const unsigned char* t, std::size_t n, std::vector<std::size_t>& places);
// The plain loop that Trouver is held to.
void Trouver_simplement(const Filtre& filtre, const unsigned char* t, std::size_t n, std::vector<std::size_t>& places);

// The first place in t[0, n), t[0] beginning a character, just past which the text may be cut
// without changing its words (plages.hpp); n + 1 when there is none.
std::size_t Coupure(Regle regle, Decoupe_lettres& lettres, const unsigned char* t, std::size_t n);

// An occurrence: where it is in the text, its length in bytes, the form it is (its index in
// `formes`) and its line (1 + the line feeds before it).
struct Occurrence {
    std::uint64_t debut = 0;
    std::uint32_t longueur = 0;
    std::uint32_t mot = 0;
    std::uint64_t ligne = 0;
};

// A word longer than this is no occurrence: the rule never makes one of the forms asked
// from so many bytes.
std::uint64_t Longueur_maximale(const Demande_de_concordance& demande);

// The text around an occurrence, read where it is: bytes [de, a) of the text, fewer at its
// end, into `octets`; false on a read error.
struct Lecteur_de_texte {
    bool (*lire)(void* contexte, std::uint64_t de, std::uint64_t a, std::string& octets);
    void* contexte;
};

// Display pieces in a row: their bytes one after the other, with each one's length and
// columns.
struct Morceaux {
    std::string octets;
    std::vector<std::uint8_t> longueurs;
    std::vector<std::uint8_t> colonnes;
};

// An occurrence's line before its layout, its contexts as wide as any layout may want.
struct Citation {
    std::uint64_t ligne = 0;
    Morceaux avant;
    Morceaux occurrence;
    Morceaux apres;
    // What building it reads and finds, kept from one line to the next.
    std::string lu;
    std::vector<std::uint32_t> cles;
};

// The layout of the lines: the width of their numbers, and the columns of a context.
struct Mise_en_page {
    int chiffres = 1;
    int colonnes = 10;
};
Mise_en_page Mettre_en_page(const Demande_de_concordance& demande, std::uint64_t derniere_ligne);

// The widest contexts that a layout may give (numbers of one digit).
int Colonnes_au_plus(const Demande_de_concordance& demande);

// Builds the pieces of an occurrence's line, its contexts `colonnes` wide.  False on a read
// error.
bool Citer(const Occurrence& occurrence, Lecteur_de_texte lecteur, int colonnes, Citation& citation);

// The line of the text form, in the layout.
void Ecrire_citation(const Demande_de_concordance& demande, const Mise_en_page& page, const Citation& citation,
                     Tampon& tampon);

// The line of -t (its header: EN_TETE_DE_CONCORDANCE).  False on a read error.
bool Ligne_tsv(const Demande_de_concordance& demande, const Occurrence& occurrence, Lecteur_de_texte lecteur,
               Tampon& tampon);
inline constexpr std::string_view EN_TETE_DE_CONCORDANCE = "ligne\toctet\tavant\toccurrence\tapr\xc3\xa8s\n";

// The dispersion strips of -g: for each number of digits that the counts may take, each
// form's occurrences in each cell, the text being `taille` bytes.
struct Dispersion {
    std::uint64_t taille = 0;
    std::vector<int> cases;  // by digits (index 1 to 20): the cells of a row
    std::vector<std::vector<std::vector<std::int64_t>>> comptes;  // [digits][form][cell]
    std::vector<std::int64_t> nombres;  // by form
};
Dispersion Commencer_dispersion(const Demande_de_concordance& demande, std::uint64_t taille);
void Disperser(Dispersion& dispersion, std::uint64_t debut, std::uint32_t mot);
// Adds the counts of `autre`, of the same text.
void Ajouter_dispersion(Dispersion& dispersion, const Dispersion& autre);
void Ecrire_dispersion(const Demande_de_concordance& demande, const Dispersion& dispersion);

// The concordance of a text read once from its start, block by block, as a pipe gives it
// (its observer in the splitter, Observer_concordance): the text kept as far back as the
// contexts need, the lines kept aside in a temporary file until the text's end tells their
// layout.
struct Concordance {
    const Demande_de_concordance* demande = nullptr;
    std::string histoire;  // the text's bytes [base, lu)
    std::uint64_t base = 0;
    std::uint64_t lu = 0;
    std::uint64_t compte = 0;  // line feeds are counted up to here...
    std::uint64_t sauts = 0;  // ...and are these
    std::deque<Occurrence> attente;  // found, their text after them not all read yet
    std::uint64_t trouvees = 0;
    std::uint64_t derniere_ligne = 0;
    std::uint64_t longueur_maximale = 0;
    std::FILE* de_cote = nullptr;  // the lines, or under -g the occurrences
    int erreur = 0;  // errno of the temporary file
};

// False, with errno in `erreur`, when no temporary file can be made.
bool Commencer_concordance(Concordance& concordance, const Demande_de_concordance& demande);
Observateur Observer_concordance(Concordance& concordance);
// At the end of the text: writes the concordance.  False, with errno in `erreur`, when the
// temporary file failed.
bool Finir_concordance(Concordance& concordance);
void Fermer_concordance(Concordance& concordance);
