// The index of distinct words: how a word is hashed (Cle), and the table that finds the
// record of a word already met (Compteur), which makes the records of new ones in the list's
// arena (liste.hpp).
#pragma once

#include "mots/liste.hpp"
#include "socle/memoire.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// Almost every word is shorter than sixteen bytes: such a word is held whole in two numbers
// (`tete`, `suite`), hashed and compared through them without a branch on its length, since
// lengths come in no order that a processor could predict.
constexpr std::size_t COURT = 16;

// A word as the index sees it: its text; for a word of fewer than sixteen bytes, the text
// again as two numbers, bytes 0 to 7 and 8 to 15 with zeros past its end; and its hash.
struct Cle {
    const char* texte;
    std::size_t longueur;
    std::uint64_t tete;
    std::uint64_t suite;
    std::uint32_t empreinte;
};

Cle Faire_cle(std::string_view mot);
// The same for the word octets[debut, fin) of a block of n bytes.
Cle Faire_cle_dans_bloc(const unsigned char* octets, std::size_t debut, std::size_t fin, std::size_t n);

struct Case {
    std::uint32_t empreinte;
    std::uint32_t poignee;  // 0: empty
};

// The words met in a block go through a pipeline (see Ajouter_au_lot): the texts they point
// to must stay valid until it is emptied, at the latest when the block ends.
constexpr std::size_t TAILLE_LOT = 32;

using Cases = std::vector<Case, Allocateur_systeme<Case>>;

// The texts that keys point to when they are not in the block itself (a word folded or
// normalised, see Garder): pieces that never move while the pipeline holds their keys.
constexpr std::size_t TAILLE_MORCEAU_GARDE = std::size_t{64} * 1024;
// Every text kept is followed by sixteen bytes of its piece, so that its key is made with
// whole eight-byte loads, as for a word of the block (see Faire_cle_dans_bloc).
constexpr std::size_t MARGE_GARDE = 16;

struct Textes_gardes {
    std::vector<std::unique_ptr<char[]>> morceaux;
    std::size_t utilise = 0;  // bytes used in the last piece
    std::size_t capacite = 0;  // bytes in the last piece
};

// What a splitter hands on instead of counting, for what looks at the text's words in their
// places (the concordance, the segments): each word, its key and its bytes [debut, fin) in
// the text, and, when `fin_de_phrase` is set, each end of a sentence, in the order of the
// text, and each block of the text before its words, when `bloc` is set.  Counting a range
// of a file, `encore`, when set, says whether it still waits for words past the range, and
// `borner`, when set, is told where the range's words end, in the places that `mot` is given,
// once they are all seen and before any word past them.
struct Observateur {
    void (*mot)(void* contexte, const Cle& cle, std::uint64_t debut, std::uint64_t fin) = nullptr;
    void (*fin_de_phrase)(void* contexte) = nullptr;
    void (*bloc)(void* contexte, const unsigned char* octets, std::size_t n) = nullptr;
    void* contexte = nullptr;
    bool (*encore)(void* contexte) = nullptr;
    void (*borner)(void* contexte, std::uint64_t limite) = nullptr;
};

struct Compteur {
    Cases cases;
    std::size_t occupees = 0;
    std::array<Cle, TAILLE_LOT> lot{};
    std::size_t premier = 0;  // the oldest word not yet counted, as a running number
    std::size_t suivant = 0;  // the running number of the next word to come
    Textes_gardes gardes;
    // Counting apart, as one of many threads does (see partitions.hpp): each new record keeps
    // the place of its word's first occurrence, and the list is not linked.
    bool a_part = false;
    std::uint64_t position = 0;  // of the next word counted (see Position)
    // Called once the records counted apart reach `capacite`, with `contexte`, as soon as the
    // word that made the last one is counted: whoever set it may then empty the table.
    std::size_t capacite = 0;
    void (*pleine)(void* contexte) = nullptr;
    void* contexte = nullptr;
    // A table made fixed takes no new word: each word that it does not hold is handed, with
    // its place, to `a_cote` (with `contexte`), which copies what it keeps of it.
    bool figee = false;
    void (*a_cote)(void* contexte, const Cle& cle, std::uint64_t position) = nullptr;
    // One bit for the hashes of the words that a table kept when it was made fixed (see
    // Garder_les_frequents): a word whose bit is clear is not there, found without leaving
    // the L1 cache, where the index has often been pushed out to L3 by the other tables of
    // its thread.
    std::vector<std::uint64_t> gardes_du_gel;
    Observateur observateur;
};

// Hands a word that a splitter found, its bytes in the text being [debut, fin): to the
// observer when there is one, else counted.
void Remettre_mot(Compteur& compteur, Liste_mots& liste, const Cle& cle, std::uint64_t debut, std::uint64_t fin);

// The place of a word's occurrence in the whole text, for counts made apart and combined:
// the number of the piece of text that it was met in (a range of a file, a chunk of a pipe,
// numbered in the order of the text), then its rank among the words counted in that piece.
// A piece holds fewer than 2^32 words.
constexpr std::uint64_t Position(std::uint32_t piece, std::uint32_t rang = 0)
{
    return std::uint64_t{piece} << 32 | rang;
}

// A record counted apart keeps the place of its first occurrence in its link, which is free
// until the list of the whole text is linked.
std::uint64_t Premier(const Mot* mot);
void Poser_premier(Mot* mot, std::uint64_t position);

// The record that a slot of the index names.
Mot* Record_de(const Liste_mots& liste, std::uint32_t poignee);
// The key of a record's text, whose hash is known.
Cle Cle_de_record(const Mot* mot, std::uint32_t empreinte);
// The same for `longueur` bytes at `texte`, sixteen of which at least may be read.
Cle Cle_connue(const char* texte, std::size_t longueur, std::uint32_t empreinte);

// Adds `fois` occurrences first met at `premier` to a table counted apart: to the record of
// the word, which keeps the earlier of the two places, or to a new one.
void Combiner_mot(Compteur& compteur, Liste_mots& liste, const Cle& cle, std::int64_t fois, std::uint64_t premier);

// Empties the index and the records, keeping their memory for what comes next.
void Vider_compteur(Compteur& compteur, Liste_mots& liste);

// Keeps of a table counted apart only the records of at least `seuil` occurrences, with their
// counts and places, moved into `rechange`'s memory, which is then the list's; the list's
// memory, emptied, becomes `rechange`.
void Garder_les_frequents(Compteur& compteur, Liste_mots& liste, Liste_mots& rechange, std::int64_t seuil);

// Makes the record of a new word, its count 1, at the head of the list; returns it and its
// handle.
Mot* ajoutTete(Liste_mots& liste, const Cle& cle, std::uint32_t* poignee);

// Counts one word: adds 1 to its record, or makes a new one at the head of the list.
void Compter_mot(Compteur& compteur, Liste_mots& liste, const Cle& cle);
// The same for `fois` occurrences at once, as a partial count gives them; returns the record.
Mot* Compter_mot_fois(Compteur& compteur, Liste_mots& liste, const Cle& cle, std::int64_t fois);

// The same through the pipeline, which counts when it is full, in the order of the words.
void Ajouter_au_lot(Compteur& compteur, Liste_mots& liste, const Cle& cle);
// Counts every word left in the pipeline; the texts kept by Garder go with them.
void Vider_lot(Compteur& compteur, Liste_mots& liste);

// The key of a copy of `texte` that stays where it is until the pipeline is next emptied, for
// a word that is not found as such in the block (folded, normalised).
Cle Garder(Compteur& compteur, std::string_view texte);
// The same for a copy with A to Z made a to z.
Cle Garder_en_minuscules(Compteur& compteur, const char* texte, std::size_t n);
