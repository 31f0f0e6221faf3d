// The partial count of a text (-P): everything that any statistic needs, exact, in a
// line-oriented text format that another run, or another tool, reads back to merge.
//
// The partial counts (partiel/): this header writes and reads the format below; fusion.hpp
// merges any number of them, as the counting of the whole text would have left it, and
// checks every row against its sums and its hash.
//
//   stats-texte-partiel⇥5
//   regle⇥mots:octets|mots:lettres⇥casse:gardee|casse:ignoree⇥caracteres:octets|caracteres:utf8
//   encodage⇥NOM                      the encoding that the text was converted from (-e), by
//                                      ICU's name for it, or "-": counted as it stands
//                                      (absent from version 1, which is read as "-")
//   texte⇥NOM⇥TAILLE⇥MODIFICATION     the text: its name ("-": standard input), its size in
//                                      bytes and its modification time in nanoseconds
//   plage⇥DEBUT⇥FIN                   the bytes [DEBUT, FIN) of the text that this count holds
//   partie⇥NOM⇥DEBUT                  in version 6 only, which is the count of a range of one
//                                      stretch of the text between its key lines, a text of
//                                      its own that begins at DEBUT: the part NOM that the
//                                      stretch belongs to (a count of no part is of version 5)
//   sommes⇥OCTETS⇥CARACTERES⇥MOTS⇥DISTINCTS⇥LONGUEUR⇥SAUTS⇥DERNIER
//   segments⇥N⇥NOMBRE⇥DISTINCTS       the segments of N words (-s N) that begin in the range,
//                                      N 0 when none were counted (absent before version 3)
//   invalides⇥N                       the bytes of the range that begin no valid UTF-8
//                                      sequence, counted where the text is read as UTF-8
//                                      (mots:lettres or caracteres:utf8), else 0, so that a
//                                      merge can say so (absent before version 5)
//   cooccurrents⇥G⇥D⇥PIVOTS⇥MOTS      in version 7 only, which is a count of version 5 that
//                                      holds the co-occurrences of PIVOTS words (-P
//                                      --cooccurrents) in windows of G words before and D
//                                      after, over the MOTS words that begin in the range
//   c⇥CLE⇥NOMBRE                      a character: a byte (0 to 255), or under caracteres:utf8
//                                      a code point, or 1114112 + a byte of a broken sequence
//   m⇥RANG⇥NOMBRE⇥MOT                 a distinct word, RANG 0, 1, 2… in the order of its first
//                                      occurrence in the range
//   s⇥RANG⇥NOMBRE⇥SEGMENT             a distinct segment, its N words joined by a space,
//                                      ranked as words are
//   p⇥K⇥OCCURRENCES⇥POSITIONS⇥SORTIE⇥MOT
//                                      pivot K (0, 1, 2…), its counted form MOT: its
//                                      occurrences in the range, the positions of its context
//                                      that the range decides, and how far back from the
//                                      range's end its last occurrence stands in the sentence
//                                      open there ("loin": none; "suit": that sentence began
//                                      before the range and holds none in it)
//   t⇥RANG⇥MOT                        a word among the range's first D, of the sentence open
//                                      at its start, that a decision below waits on
//   a⇥K⇥RANG⇥GAUCHE⇥DROITE             that word waits, for pivot K, on the ranges before:
//                                      the range's nearest occurrence on each side ("loin")
//   x⇥K⇥PLACE⇥NOMBRE⇥DISTANCES⇥MOT     a word of pivot K's context: its count there, the sum
//                                      of its distances to the nearest occurrence of each
//                                      window, and the rank among the range's words of its
//                                      first occurrence there, in increasing order
//   controle⇥EMPREINTE                 the FNV-1a hash (64 bits, 16 hexadecimal digits) of
//                                      every line above, each ended by one line feed
//                                      (absent before version 4)
//   fin
//
// Fields are separated by a tab; in NOM and MOT, backslash, tab, line feed and carriage return
// are written \\, \t, \n and \r.  The sums check the rows: CARACTERES the sum of the c rows,
// MOTS of the m rows' NOMBRE, DISTINCTS their number, LONGUEUR the sum of each word's length
// (bytes under mots:octets, code points under mots:lettres) times its NOMBRE; OCTETS is the
// bytes counted, SAUTS their line feeds, DERNIER the last of them (-1 for none).  A count
// that none of these could hold, or whose hash is not that of its lines, was altered: it is
// refused, never merged.
#pragma once

#include "analyses/cooccurrents.hpp"
#include "comptage/passe.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// The version written, and that of the count of a part's stretch; the ones before are read
// still.
constexpr int VERSION_DU_PARTIEL = 5;
constexpr int VERSION_DU_PARTIEL_DE_PARTIE = 6;
constexpr int VERSION_DU_PARTIEL_DES_COOCCURRENTS = 7;

// Which text a partial count is of, and which range of it.
struct En_tete {
    Regle regle;
    bool utf8 = false;
    std::string encodage = "-";  // ICU's name of the text's encoding (-e), "-" for none
    std::string nom;
    std::uint64_t taille = 0;
    std::int64_t modification = 0;
    std::uint64_t debut = 0;
    std::uint64_t fin = 0;
    std::size_t segments = 0;  // the words of the segments counted, 0 for none
    // Of a stretch between key lines: its part, and where the stretch begins.
    bool de_partie = false;
    std::string partie;
    std::uint64_t debut_de_partie = 0;
    // The co-occurrences counted beside: their pivots (0: none), their window and the words
    // that they were counted over.
    std::size_t pivots = 0;
    std::size_t gauche = 0;
    std::size_t droite = 0;
    std::uint64_t mots_observes = 0;
    // Where the range's, the segments' and the co-occurrences' lines were read, for messages.
    std::uint64_t ligne_de_la_plage = 0;
    std::uint64_t ligne_des_segments = 0;
    std::uint64_t ligne_des_cooccurrents = 0;
};

// Writes the partial count of `comptes`, `octets` bytes counted, on `flux`; false when a
// write fails.
// With `pres`, the co-occurrences of the range too, in a count of version 7.
bool Ecrire_partiel(const En_tete& en_tete, const Comptes& comptes, std::uint64_t octets, std::FILE* flux = stdout,
                    const Releve_des_cooccurrences* pres = nullptr);

// What no partial count holds: a zero byte, or a line longer than this (a word of half a
// gibibyte, every byte escaped).  Either is refused as soon as it is met, so that /dev/zero or
// an endless line is not read to its end.
constexpr std::size_t LIGNE_LA_PLUS_LONGUE = std::size_t{1} << 30;
extern const char* const OCTET_NUL;
extern const char* const LIGNE_TROP_LONGUE;
extern const char* const PAS_UN_PARTIEL;

// Whether the first bytes of a text may begin a partial count, so that a stream that cannot
// be one is refused before it is read further.
bool Peut_commencer_un_partiel(std::string_view debut);
// Whether they do begin one: the name of the format, a tab, then its version.
bool Commence_un_partiel(std::string_view debut);

// Reading one partial count, line by line, from `flux`; `nom` names it in messages.  A line
// may end in a carriage return and a line feed, as an editor of another system saves it.
constexpr std::uint64_t EMPREINTE_VIDE = 0xcbf29ce484222325;  // FNV-1a's offset basis

std::uint64_t Hacher(std::uint64_t empreinte, std::string_view texte);

struct Lecteur_partiel {
    std::FILE* flux = nullptr;
    std::string nom;
    std::uint64_t ligne = 0;
    std::string texte;  // the line just read, its line feed dropped
    std::string erreur;  // «NOM:LIGNE: reason» once something did not parse
    int version = 0;  // of the count, once its first line is read
    std::uint64_t empreinte = EMPREINTE_VIDE;  // of the lines read so far
    std::uint64_t empreinte_avant = EMPREINTE_VIDE;  // of the lines before the one just read
};

struct Sommes {
    std::uint64_t octets = 0;
    std::uint64_t caracteres = 0;
    std::uint64_t mots = 0;
    std::uint64_t distincts = 0;
    std::uint64_t longueur = 0;
    std::uint64_t sauts = 0;
    int dernier = -1;
    std::uint64_t segments = 0;
    std::uint64_t segments_distincts = 0;
    std::uint64_t invalides = 0;
};

// The lines before the rows.  False, with the reason in lecteur.erreur, for a file that is
// not a partial count of a version known here, or whose header does not parse or holds sums
// that no range of a text could give.
bool Lire_en_tete(Lecteur_partiel& lecteur, En_tete& en_tete, Sommes& sommes);

// One row after the header.
struct Rangee {
    enum Sorte { Caractere, Mot, Segment, Pivot, Tete, Attente, Pres, Fin } sorte = Fin;
    std::uint64_t cle = 0;  // the character's key, the rank of a word, a segment or a first word, a place
    std::uint64_t nombre = 0;  // of a pivot, its occurrences
    std::string mot;
    // The co-occurrences' rows: the pivot, and their other fields, LOIN or SUIT where so written.
    std::uint64_t pivot = 0;
    std::uint64_t positions = 0;
    std::uint64_t sortie = 0;
    std::uint64_t gauche = 0;
    std::uint64_t droite = 0;
    std::uint64_t distances = 0;
};

// `segments`: the words in a segment, which an s row must hold.  From version 4 on, the hash
// line is checked before the last line is taken for the end.
bool Lire_rangee(Lecteur_partiel& lecteur, Rangee& rangee, std::size_t segments);

// Says what is wrong at the line just read.
bool Refuser(Lecteur_partiel& lecteur, const std::string& raison);
