// Texts in any encoding (-e): the bytes of the text converted to UTF-8 at the edge, by ICU's
// converters, before anything counts them, so that every rule and statistic sees the UTF-8
// text that `iconv -f NOM -t UTF-8` would give; and the guess of an encoding, by ICU's
// detector (ucsdet) or a byte order mark.  Nothing that counts knows the encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct UConverter;

// An encoding, resolved for the text at hand.
struct Encodage {
    std::string nom;  // as given or found, its byte order fixed (UTF-16LE, not UTF-16)
    std::string canonique;  // ICU's own name for it, the same for all its aliases
    // The bytes of one unit, where a range of a file may begin: 1 for a single-byte
    // encoding, 2 for UTF-16, 4 for UTF-32; 0 for an encoding whose text must be read from
    // its start in one loop (stateful, as ISO-2022-* and UTF-7, or of several bytes a
    // character that no byte tells the start of, as Shift_JIS).
    unsigned unite = 0;
    bool gros_boutiste = false;  // UTF-16 or UTF-32 with its most significant byte first
    std::uint64_t marque = 0;  // bytes of a byte order mark at the start of the text, not counted
};

// What -e asks: an encoding that ICU knows, by any of its names and aliases, or `auto`.
struct Demande_d_encodage {
    std::string nom;  // as given
    bool automatique = false;
};

// Whether n bytes are valid UTF-8, a sequence that their end cuts aside: the start of a text,
// which may go on.
bool Utf8_valide(const unsigned char* octets, std::size_t n);

// False for a name that ICU does not know.
bool Encodage_connu(const std::string& nom);

// The bytes that a text begins with, enough for the detector: read before anything is
// counted, so that the encoding can be settled.
constexpr std::size_t DEBUT_POUR_DETECTER = std::size_t{64} * 1024;

// How the encoding of a text was settled: asked, or found by its byte order mark or by the
// detector, with its confidence (0 to 100).
struct Choix_d_encodage {
    Encodage encodage;
    bool detecte = false;
    bool par_marque = false;
    int confiance = 0;
    // The detector's guess when it was too unsure to be followed: the text is then read as
    // UTF-8.
    std::string incertain;
};

// Below this, the detector's guess is no better than chance (ICU gives Shift_JIS as UTF-16BE
// at 10 %).
constexpr int CONFIANCE_MINIMALE = 20;

// The encoding that the demand gives for a text that begins with `debut`: a byte order mark
// decides `auto`, and the byte order of UTF-16 and UTF-32 named without it, as iconv does
// (little-endian without a mark); otherwise the detector decides `auto`.
Choix_d_encodage Choisir_encodage(const Demande_d_encodage& demande, const unsigned char* debut, std::size_t n);

// Where a range of the text may begin, at or past byte `coupure`, given the bytes there:
// on a unit, and not on the second unit of a UTF-16 surrogate pair.
std::uint64_t Debut_d_unite(const Encodage& encodage, const unsigned char* octets, std::size_t n,
                            std::uint64_t coupure);

// The first byte of the character that holds byte `coupure`, octets[0, n) being the bytes
// from `depuis`, four before the cut at least where the text has them.
std::uint64_t Caractere_contenant(const Encodage& encodage, const unsigned char* octets, std::size_t n,
                                  std::uint64_t depuis, std::uint64_t coupure);

// The bytes of octets[0, n) that end on a whole character of a unit encoding: n, less a
// UTF-16 unit that begins a surrogate pair, so that a block converts on its own.
std::size_t Fin_d_unite(const Encodage& encodage, const unsigned char* octets, std::size_t n);

struct Fermer_convertisseur {
    void operator()(UConverter* convertisseur) const;
};

// A conversion under way: a character that a block cuts is completed by the next one.
struct Conversion {
    std::unique_ptr<UConverter, Fermer_convertisseur> convertisseur;
    std::vector<char16_t> unites;  // the text in UTF-16, between ICU's two steps
    std::string sortie;  // the UTF-8 of the last block converted
    std::uint64_t indefinies = 0;  // sequences that the encoding does not define, each U+FFFD
    // A single-byte encoding is converted a byte at a time, from what ICU's converter gives
    // each of the 256 bytes, asked once (see Commencer_conversion); the bytes below 0x80 are
    // copied as they stand where ICU gives each its own value.
    bool par_octet = false;
    bool ascii = false;
    std::vector<std::string> utf8_de;  // of each byte
    std::vector<bool> indefini;  // each byte that the encoding does not define
};

Conversion Commencer_conversion(const Encodage& encodage);

// Converts n bytes into conversion.sortie, in place of what it held; `fin` for the last ones.
void Convertir(Conversion& conversion, const unsigned char* octets, std::size_t n, bool fin);

// The next character of octets[0, n) and its UTF-8 in `utf8`; its length in bytes, 0 when the
// n bytes end inside it.  For the search of a place to cut, a character at a time.
std::size_t Convertir_un_caractere(Conversion& conversion, const unsigned char* octets, std::size_t n,
                                   std::string& utf8);

// The encoding that the detector finds likely for a text that begins with `debut`, when it
// names one other than UTF-8: what to suggest for a text that is not valid UTF-8.
std::optional<std::string> Encodage_probable(const unsigned char* debut, std::size_t n);
