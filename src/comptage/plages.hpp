// The ranges of a regular file, each counted on its own as a text would be, so that their
// counts, added, are the file's to the byte:
//
//      file  |---- range 0 ----|---- range 1 ----|---- range 2 ----|
//      cuts  0                 c1                c2                size
//
//   - characters: a range's start where the cut falls; under UTF-8, on the first byte there
//     that begins a character (no continuation byte, or the third of three), where decoding
//     starts anew whatever came before;
//   - words: those that begin in the range, the first just past a byte or character that
//     separates words (a delimiter under the byte rule, any separator under the letter rule),
//     after which no state of the splitting survives; the last one followed past the range's
//     end, up to where the next range's words begin.  A range that holds no such place
//     begins no word: its bytes end a word of the range before.
// Nothing here knows of threads.
#pragma once

#include "comptage/passe.hpp"
#include "entree/encodage.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

constexpr std::uint64_t AUCUNE = std::numeric_limits<std::uint64_t>::max();

// The bytes read at a time; a range's reader holds one such buffer.
constexpr std::size_t TAILLE_BLOC_DE_PLAGE = std::size_t{64} * 1024;

// The kernel copies into a page-aligned buffer several times faster (see lecture.cpp).
struct alignas(4096) Bloc_de_plage {
    unsigned char octets[TAILLE_BLOC_DE_PLAGE];
};
using Tampon_de_plage = std::unique_ptr<Bloc_de_plage>;
Tampon_de_plage Nouveau_tampon_de_plage();

// Where the counting begins at a cut: its characters, and its words, the first place at
// or past the cut where words start anew, if one lies before `limite`.
struct Depart {
    std::uint64_t caracteres = 0;
    std::uint64_t mots = AUCUNE;
    int erreur = 0;  // errno of a failed read
};

// Looks for the words' start only when `mots`; reads through `tampon`.  A text in another
// encoding (`encodage`, of a unit) begins its characters on a unit that begins one, and its
// words past the first character that separates them, its bytes in that encoding.
Depart Situer(int descripteur, const Travail& travail, const Encodage* encodage, std::uint64_t coupure,
              std::uint64_t limite, std::uint64_t taille, bool mots, Bloc_de_plage& bloc);

// What one range counts: its characters, and its words (none: `mots` AUCUNE).
struct Plage {
    std::uint64_t caracteres = 0;
    std::uint64_t fin_des_caracteres = 0;
    std::uint64_t mots = AUCUNE;
    std::uint64_t fin_des_mots = 0;
    // Where the text ends, which its last segments, followed past the range, never pass: the
    // file's end, or that of a stretch between key lines.
    std::uint64_t fin_du_texte = AUCUNE;
};

// How the reading of a range went.
struct Bilan {
    std::uint64_t lus = 0;  // its characters' bytes, as counted (in UTF-8, for another encoding)
    int erreur = 0;  // errno of a failed read, 0 if none
    unsigned char dernier = 0;  // the last of those bytes
    std::uint64_t indefinies = 0;  // among its characters, sequences that the encoding does not define
    bool court = false;  // the file ended before the range did: it shrank while it was read
};

// Counts the range into `passe`, in one pass over its bytes, converted to UTF-8 from
// `encodage` when given; its last word and sequence are left under way, for the caller to end
// (Finir_troncon).  `apres`, when given, is called with `contexte` after each block.
void Compter_plage(int descripteur, const Encodage* encodage, const Plage& plage, Passe& passe, Bloc_de_plage& bloc,
                   Bilan& bilan, void (*apres)(void* contexte) = nullptr, void* contexte = nullptr);
