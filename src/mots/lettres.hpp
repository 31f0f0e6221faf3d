// Words as a reader counts them (-L): runs of letters, marks and digits of the text read as
// UTF-8, held together by one apostrophe or hyphen between two of them, French elisions
// standing apart, each word put in NFC (and with -i case-folded) before it is counted in the
// same index as the byte rule's words.
#pragma once

#include "mots/index.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

struct UCaseMap;

// Sets bit i of the result exactly when p[i], of 64 bytes, is no ASCII letter or digit: the
// only bytes at which the rule has anything to decide.  The plain loop states it; the SSE2
// form, x86-64's baseline, is held to it by a differential test.
using Fenetre_lettres = std::uint64_t (*)(const unsigned char* p);
std::uint64_t Fenetre_lettres_simple(const unsigned char* p);
std::uint64_t Fenetre_lettres_sse2(const unsigned char* p);

// Sets bit i exactly when p[i] is an apostrophe, a hyphen or a byte beyond ASCII: of the bytes
// above, those that are not simply a separator.  A window without any is split by its
// separators alone.
std::uint64_t Fenetre_speciaux_simple(const unsigned char* p);
std::uint64_t Fenetre_speciaux_sse2(const unsigned char* p);

// Sets bit i exactly when p[i] is a line feed or an ASCII mark that ends a sentence
// (. ! ? ; :): where sentences are followed, a window of ASCII without any ends none.
std::uint64_t Fenetre_phrases_simple(const unsigned char* p);
std::uint64_t Fenetre_phrases_sse2(const unsigned char* p);
// Sets bit i exactly when p[i] is ASCII white space (tab to carriage return, space).
std::uint64_t Fenetre_blancs_simple(const unsigned char* p);
std::uint64_t Fenetre_blancs_sse2(const unsigned char* p);

struct Fermer_casemap {
    void operator()(UCaseMap* carte) const;
};

// The state of the splitting between two blocks: the bytes not yet used up (the word under
// way, or a UTF-8 sequence cut by the end of the block) and where the scan of them stands.
struct Decoupe_lettres {
    Fenetre_lettres marqueur = Fenetre_lettres_sse2;
    Fenetre_lettres speciaux = Fenetre_speciaux_sse2;
    Fenetre_lettres phrases = Fenetre_phrases_sse2;
    Fenetre_lettres blancs = Fenetre_blancs_sse2;
    std::string reste;  // the start of the word under way, or of a cut sequence, and what follows
    std::size_t reprise = 0;  // where the scan goes on in `reste`
    std::size_t debut = 0;  // of the word under way
    std::size_t joint = 0;  // where a joiner that ends the word so far stands
    std::uint64_t invalides = 0;  // bytes met that begin no valid UTF-8 sequence
    // Where the text that `invalides` counts ends: bytes read past it are another's.
    std::uint64_t fin_des_invalides = std::numeric_limits<std::uint64_t>::max();
    std::unique_ptr<UCaseMap, Fermer_casemap> casse;  // made when first needed
    // What ICU says of each character of the Basic Multilingual Plane met so far (see
    // lettres.cpp), asked once per character rather than once per occurrence.
    std::unique_ptr<unsigned char[]> proprietes;
    std::string travail;  // the word being folded or normalised
    std::string travail2;
    unsigned longueur_joint = 0;
    unsigned drapeaux = 0;  // what the word so far holds (see lettres.cpp)
    unsigned sauts = 0;  // line feeds since the last character that is no white space, for the segments
    bool ignorer_casse = false;
    bool dans_mot = false;
    bool attente = false;  // a joiner ends the word so far: what follows decides its fate
    bool joint_apostrophe = false;
};

// Counts the words of one block, which begins at `origine` in the text; a word that the end
// of the block cuts goes on in the next.
void Decouper_lettres(Decoupe_lettres& decoupe, Compteur& compteur, Liste_mots& liste, const unsigned char* octets,
                      std::size_t n, std::uint64_t origine = 0);

// The end of the text, at `origine`, ends the word under way.
void Finir_lettres(Decoupe_lettres& decoupe, Compteur& compteur, Liste_mots& liste, std::uint64_t origine = 0);

// Where a text may be cut without changing its words: just past the first character of
// t[0, n) that separates words (t[0] beginning a character), or n + 1 when no such
// character ends within the n bytes; `lus` is then where the characters read end, before a
// sequence that the n bytes cut.
std::size_t Apres_un_separateur(Decoupe_lettres& decoupe, const unsigned char* t, std::size_t n, std::size_t& lus);

// Whether the text may be cut just past this byte without changing its words: an ASCII byte
// that separates words, which no UTF-8 sequence can hold.
bool Coupe_en_ascii(unsigned char octet);

// Loads what ICU loads once, at its first use, before threads share it: its own guard of that
// first use is invisible to ThreadSanitizer.
void Preparer_unicode();

// The bytes of t[depuis, jusqua) that begin no valid UTF-8 sequence, as the splitting counts
// them, for a reader that does not split the text.  The walk starts at t[0]: from up to three
// bytes before `depuis`, the characters that hold it are seen whole; a sequence that t[n]
// cuts short, at the end of the text, is broken.
std::uint64_t Octets_hors_utf8(const unsigned char* t, std::size_t n, std::size_t depuis, std::size_t jusqua);

// The number of code points of a valid UTF-8 text: the unit of the mean under this rule.
std::size_t Points_de_code(const char* texte);
