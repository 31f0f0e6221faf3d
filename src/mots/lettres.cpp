#include "mots/lettres.hpp"

#include "socle/icu.hpp"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#define STATS_TEXTE_X86 1
#endif

void Fermer_casemap::operator()(UCaseMap* carte) const
{
    ucasemap_close(carte);
}

namespace {

// What a character is to the rule.  A word is a maximal run of the characters whose general
// category is a letter, a mark or a number (L, M, N); one joiner between two of them keeps
// the word whole: the apostrophe (U+0027, U+2019) and the hyphen (U+002D, U+2010, U+2011).
// Anything else separates words: spaces of every kind, line feed, punctuation, guillemets,
// symbols, and each byte of a sequence that is not well-formed UTF-8.
enum Sorte : unsigned char { SEPARATEUR, LETTRE, MAJUSCULE, APOSTROPHE, TIRET, NON_ASCII_A_LIRE };

// ASCII never leaves this table: ICU is asked only about the other characters.
constexpr std::array<unsigned char, 256> SORTES = [] {
    std::array<unsigned char, 256> sortes{};
    for (int o = 0x80; o < 256; ++o)
        sortes[o] = NON_ASCII_A_LIRE;
    for (int o = 'a'; o <= 'z'; ++o)
        sortes[o] = LETTRE;
    for (int o = '0'; o <= '9'; ++o)
        sortes[o] = LETTRE;
    for (int o = 'A'; o <= 'Z'; ++o)
        sortes[o] = MAJUSCULE;
    sortes['\''] = APOSTROPHE;
    sortes['-'] = TIRET;
    return sortes;
}();

// What the word so far holds, which decides how much work its counted form takes.
// The first three are a character's own, and stand in its entry of the table below.
constexpr unsigned A_COMPOSER = 1;  // a character whose NFC quick check is not Yes
constexpr unsigned TYPOGRAPHIQUE = 2;  // an U+2019 apostrophe, written U+0027 when counted
constexpr unsigned A_PLIER = 4;  // a character beyond ASCII that case folding changes
constexpr unsigned ESPACE = 8;  // of Unicode's White_Space (beside the three above, in the table)
constexpr unsigned MAJUSCULES = 8;  // an ASCII capital
constexpr unsigned JOINT = 16;  // a joiner inside: the word can no longer be an elided form

constexpr std::uint32_t INVALIDE = 0xFFFFFFFF;

// One character at p, by the well-formed sequences of Unicode's table 3-7 (no overlong
// form, no surrogate, nothing past U+10FFFF): its length, with `point` INVALIDE for a byte
// that begins no valid sequence; 0 when the `reste` bytes there could be the start of one.
unsigned Sequence(const unsigned char* p, std::size_t reste, std::uint32_t& point)
{
    const unsigned char premier = p[0];
    unsigned suite = 0;
    unsigned char bas = 0x80;
    unsigned char haut = 0xBF;
    std::uint32_t valeur = 0;
    if (premier >= 0xC2 && premier <= 0xDF) {
        suite = 1;
        valeur = premier & 0x1Fu;
    } else if (premier >= 0xE0 && premier <= 0xEF) {
        suite = 2;
        valeur = premier & 0x0Fu;
        bas = premier == 0xE0 ? 0xA0 : 0x80;
        haut = premier == 0xED ? 0x9F : 0xBF;
    } else if (premier >= 0xF0 && premier <= 0xF4) {
        suite = 3;
        valeur = premier & 0x07u;
        bas = premier == 0xF0 ? 0x90 : 0x80;
        haut = premier == 0xF4 ? 0x8F : 0xBF;
    } else {
        point = INVALIDE;
        return 1;
    }
    for (unsigned k = 1; k <= suite; ++k) {
        if (k >= reste)
            return 0;
        const unsigned char octet = p[k];
        if (octet < bas || octet > haut) {
            point = INVALIDE;
            return 1;
        }
        valeur = valeur << 6 | (octet & 0x3Fu);
        bas = 0x80;
        haut = 0xBF;
    }
    point = valeur;
    return suite + 1;
}

// What the rule needs to know of a character beyond ASCII, from ICU: its sort (the low three
// bits), and the drapeaux that it gives a word.  A text whose characters all pass the NFC
// quick check and have the combining class 0 is in NFC (UAX #15: no mark to reorder), so that
// a word of them is counted as it stands.
unsigned char Proprietes_icu(std::uint32_t point)
{
    const auto c = static_cast<UChar32>(point);
    unsigned proprietes = 0;
    constexpr std::uint32_t DE_MOT = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
    if (point == 0x2019)
        proprietes = APOSTROPHE | TYPOGRAPHIQUE << 3;
    else if (point == 0x2010 || point == 0x2011)
        proprietes = TIRET;
    else if ((U_MASK(u_charType(c)) & DE_MOT) != 0)
        proprietes = LETTRE;
    // A combining mark may stand out of canonical order, which the quick check also catches.
    if (u_getIntPropertyValue(c, UCHAR_NFC_QUICK_CHECK) != UNORM_YES || u_getCombiningClass(c) != 0)
        proprietes |= A_COMPOSER << 3;
    if (u_hasBinaryProperty(c, UCHAR_CHANGES_WHEN_CASEFOLDED) != 0)
        proprietes |= A_PLIER << 3;
    if (u_isUWhiteSpace(c) != 0)
        proprietes |= ESPACE << 3;
    return static_cast<unsigned char>(proprietes);
}

// The same, through the table of the characters already met, whose entries carry bit 7 once
// asked, so that 0 means not yet.
unsigned char Proprietes(Decoupe_lettres& d, std::uint32_t point)
{
    if (point == INVALIDE)
        return SEPARATEUR;
    if (point > 0xFFFF)
        return Proprietes_icu(point);
    if (!d.proprietes)
        d.proprietes = std::make_unique<unsigned char[]>(0x10000);
    unsigned char& connu = d.proprietes[point];
    if (connu == 0)
        connu = Proprietes_icu(point) | 0x80;
    return connu & 0x7F;
}

// The French elided forms, which stand as words of their own before an apostrophe at the
// start of a word («l'homme» is «l'» and «homme»), in any case.
bool Elision(const unsigned char* texte, std::size_t n)
{
    constexpr std::string_view FORMES[]
        = {"l", "d", "j", "m", "n", "s", "t", "c", "qu", "jusqu", "lorsqu", "puisqu", "quoiqu"};
    char minuscules[6];
    if (n == 0 || n > sizeof minuscules)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char o = texte[i];
        if (SORTES[o] == MAJUSCULE)
            minuscules[i] = static_cast<char>(o + ('a' - 'A'));
        else if (o >= 'a' && o <= 'z')
            minuscules[i] = static_cast<char>(o);
        else
            return false;
    }
    const std::string_view forme(minuscules, n);
    for (std::string_view f : FORMES)
        if (forme == f)
            return true;
    return false;
}

// The most combining marks in a row that the Stream-Safe Text Format allows (UAX #15): no
// script needs more.
constexpr int MARQUES_DE_SUITE = 30;

// ICU puts a run of combining marks in order by insertion, and checks it so too, in a time
// that grows with the square of the run: a text of a million marks in a row would take
// hours.  Past the bound, each piece of the run is normalised on its own, in linear time;
// below it, as in every real text, this is NFC itself.
bool Longue_suite_de_marques(const icu::Normalizer2& nfc, const std::string& texte)
{
    // Shorter, it cannot hold such a run: every mark takes two bytes at least.
    if (texte.size() <= std::size_t{2} * MARQUES_DE_SUITE)
        return false;
    const auto n = static_cast<int32_t>(texte.size());
    int suite = 0;
    for (int32_t i = 0; i < n;) {
        UChar32 c = 0;
        U8_NEXT(texte.data(), i, n, c);
        suite = c >= 0 && nfc.getCombiningClass(c) != 0 ? suite + 1 : 0;
        if (suite > MARQUES_DE_SUITE)
            return true;
    }
    return false;
}

void Normaliser_par_morceaux(const icu::Normalizer2& nfc, const std::string& texte, std::string& sortie,
                             UErrorCode& erreur)
{
    sortie.clear();
    icu::StringByteSink<std::string> puits(&sortie);
    const auto n = static_cast<int32_t>(texte.size());
    int32_t debut = 0;
    int suite = 0;
    for (int32_t i = 0; i < n && !Echec(erreur);) {
        const int32_t ici = i;
        UChar32 c = 0;
        U8_NEXT(texte.data(), i, n, c);
        suite = c >= 0 && nfc.getCombiningClass(c) != 0 ? suite + 1 : 0;
        if (suite > MARQUES_DE_SUITE) {
            nfc.normalizeUTF8(0, icu::StringPiece(texte.data() + debut, ici - debut), puits, nullptr, erreur);
            debut = ici;
            suite = 1;
        }
    }
    if (!Echec(erreur))
        nfc.normalizeUTF8(0, icu::StringPiece(texte.data() + debut, n - debut), puits, nullptr, erreur);
}

// NFC, in place; a text already in NFC, as almost every French word is, is not copied.
void Composer(std::string& texte, std::string& travail)
{
    UErrorCode erreur = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(erreur);
    if (Echec(erreur))
        return;
    if (Longue_suite_de_marques(*nfc, texte)) {
        Normaliser_par_morceaux(*nfc, texte, travail, erreur);
    } else {
        if (nfc->isNormalizedUTF8(texte, erreur) != 0 || Echec(erreur))
            return;
        travail.clear();
        icu::StringByteSink<std::string> puits(&travail);
        nfc->normalizeUTF8(0, texte, puits, nullptr, erreur);
    }
    if (!Echec(erreur))
        texte.swap(travail);
}

// Unicode's full default case folding (É is é, ß and SS are ss), in place.
void Plier(Decoupe_lettres& d, std::string& texte, std::string& travail)
{
    UErrorCode erreur = U_ZERO_ERROR;
    if (!d.casse)
        d.casse.reset(ucasemap_open("", U_FOLD_CASE_DEFAULT, &erreur));
    if (!d.casse)
        return;
    travail.resize(texte.size() * 3 + 16);
    for (;;) {
        erreur = U_ZERO_ERROR;
        const int32_t n = ucasemap_utf8FoldCase(d.casse.get(), travail.data(), static_cast<int32_t>(travail.size()),
                                                texte.data(), static_cast<int32_t>(texte.size()), &erreur);
        if (erreur == U_BUFFER_OVERFLOW_ERROR) {
            travail.resize(static_cast<std::size_t>(n));
            continue;
        }
        if (Echec(erreur))
            return;
        travail.resize(static_cast<std::size_t>(n));
        texte.swap(travail);
        return;
    }
}

// The form in which a word is counted and printed: U+2019 written U+0027, then NFC, and with
// -i full case folding and NFC again.
std::string_view Forme_comptee(Decoupe_lettres& d, std::string_view mot, unsigned drapeaux)
{
    std::string& texte = d.travail;
    texte.clear();
    if ((drapeaux & TYPOGRAPHIQUE) != 0) {
        for (std::size_t i = 0; i < mot.size(); ++i) {
            if (mot.compare(i, 3, "\u2019") == 0) {
                texte.push_back('\'');
                i += 2;
            } else {
                texte.push_back(mot[i]);
            }
        }
    } else {
        texte.assign(mot);
    }
    if ((drapeaux & (A_COMPOSER | A_PLIER)) == 0) {
        if (d.ignorer_casse)
            for (char& c : texte)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c + ('a' - 'A'));
        return texte;
    }
    if ((drapeaux & A_COMPOSER) != 0)
        Composer(texte, d.travail2);
    if (d.ignorer_casse) {
        Plier(d, texte, d.travail2);
        Composer(texte, d.travail2);
    }
    return texte;
}

// Under -i only, since only folding needs to know.  A word shorter than sixteen bytes, as
// nearly all are, is looked at in one load, with no branch on its length.
bool A_des_capitales(const unsigned char* texte, std::size_t n, std::size_t disponibles)
{
#ifdef STATS_TEXTE_X86
    if (n <= 16 && disponibles >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texte));
        const __m128i capitale = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - 'A'))),
                                                _mm_set1_epi8(static_cast<char>(-128 + 26)));
        return (static_cast<unsigned>(_mm_movemask_epi8(capitale)) & ((1u << n) - 1)) != 0;
    }
#endif
    unsigned capitales = 0;
    for (std::size_t i = 0; i < n; ++i)
        capitales |= static_cast<unsigned>(SORTES[texte[i]] == MAJUSCULE);
    return capitales != 0;
}

// One pass over the bytes at hand, `t[0, m)`, which hold every byte not yet used up.
struct Balayage {
    Decoupe_lettres& d;
    Compteur& compteur;
    Liste_mots& liste;
    const unsigned char* t;
    std::size_t m;
    std::uint64_t origine;  // where t[0] is in the text
};

// A word whose counted form is its bytes is counted straight from them, with no copy.
void Compter(Balayage& b, std::size_t debut, std::size_t fin, unsigned drapeaux)
{
    if (b.d.ignorer_casse && A_des_capitales(b.t + debut, fin - debut, b.m - debut))
        drapeaux |= MAJUSCULES;
    const bool plier = b.d.ignorer_casse && (drapeaux & (MAJUSCULES | A_PLIER)) != 0;
    const std::uint64_t de = b.origine + debut;
    const std::uint64_t a = b.origine + fin;
    if ((drapeaux & (A_COMPOSER | TYPOGRAPHIQUE)) == 0 && !plier) {
        Remettre_mot(b.compteur, b.liste, Faire_cle_dans_bloc(b.t, debut, fin, b.m), de, a);
        return;
    }
    const std::string_view mot(reinterpret_cast<const char*>(b.t) + debut, fin - debut);
    if ((drapeaux & (A_COMPOSER | TYPOGRAPHIQUE | A_PLIER)) == 0) {
        Remettre_mot(b.compteur, b.liste, Garder_en_minuscules(b.compteur, mot.data(), mot.size()), de, a);
        return;
    }
    Remettre_mot(b.compteur, b.liste, Garder(b.compteur, Forme_comptee(b.d, mot, drapeaux)), de, a);
}

// The ends of sentences, for the segments: . ! ? ; : and U+2026, and a blank line (two line
// feeds with nothing but white space between them).  `caractere` is a byte of ASCII or a code
// point, `espace` whether it is White_Space.
void Suivre_les_phrases(Balayage& b, std::uint32_t caractere, bool espace)
{
    const Observateur& observateur = b.compteur.observateur;
    if (caractere == '\n') {
        if (++b.d.sauts == 2)
            observateur.fin_de_phrase(observateur.contexte);
        return;
    }
    if (espace)
        return;
    b.d.sauts = 0;
    if (caractere == '.' || caractere == '!' || caractere == '?' || caractere == ';' || caractere == ':'
        || caractere == 0x2026)
        observateur.fin_de_phrase(observateur.contexte);
}

bool Espace_ascii(std::uint32_t octet)
{
    return octet == ' ' || (octet >= '\t' && octet <= '\r');
}

}  // namespace

std::uint64_t Fenetre_lettres_simple(const unsigned char* p)
{
    std::uint64_t bits = 0;
    for (unsigned i = 0; i < 64; ++i) {
        const unsigned s = SORTES[p[i]];
        bits |= (s != LETTRE && s != MAJUSCULE ? std::uint64_t{1} : 0) << i;
    }
    return bits;
}

std::uint64_t Fenetre_speciaux_simple(const unsigned char* p)
{
    std::uint64_t bits = 0;
    for (unsigned i = 0; i < 64; ++i) {
        const unsigned s = SORTES[p[i]];
        bits |= (s == APOSTROPHE || s == TIRET || s == NON_ASCII_A_LIRE ? std::uint64_t{1} : 0) << i;
    }
    return bits;
}

#ifdef STATS_TEXTE_X86

namespace {

// The sign bit is the byte beyond ASCII.
unsigned Seize_speciaux_sse2(const unsigned char* p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i joint = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\'')), _mm_cmpeq_epi8(v, _mm_set1_epi8('-')));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(joint, v)));
}

// A byte is ordinary when, once made lower case (| 0x20), it lies in a to z, or when it is a
// digit; each range shifted to start at -128, so that one signed comparison tells.
unsigned Seize_sse2(const unsigned char* p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i lettre = _mm_cmplt_epi8(
        _mm_add_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8(static_cast<char>(0x80 - 'a'))),
        _mm_set1_epi8(static_cast<char>(-128 + 26)));
    const __m128i chiffre = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - '0'))),
                                           _mm_set1_epi8(static_cast<char>(-128 + 10)));
    return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(lettre, chiffre))) & 0xFFFFu;
}

}  // namespace

std::uint64_t Fenetre_lettres_sse2(const unsigned char* p)
{
    return std::uint64_t{Seize_sse2(p)} | std::uint64_t{Seize_sse2(p + 16)} << 16
        | std::uint64_t{Seize_sse2(p + 32)} << 32 | std::uint64_t{Seize_sse2(p + 48)} << 48;
}

std::uint64_t Fenetre_speciaux_sse2(const unsigned char* p)
{
    return std::uint64_t{Seize_speciaux_sse2(p)} | std::uint64_t{Seize_speciaux_sse2(p + 16)} << 16
        | std::uint64_t{Seize_speciaux_sse2(p + 32)} << 32 | std::uint64_t{Seize_speciaux_sse2(p + 48)} << 48;
}

#else

// Elsewhere the vector forms are the plain loops under their names.
std::uint64_t Fenetre_lettres_sse2(const unsigned char* p)
{
    return Fenetre_lettres_simple(p);
}

std::uint64_t Fenetre_speciaux_sse2(const unsigned char* p)
{
    return Fenetre_speciaux_simple(p);
}

#endif

namespace {

// The bytes of t[0, n), n <= 64, that are no ASCII letter or digit; past n, none.
std::uint64_t Marquer(const unsigned char* t, std::size_t n, Fenetre_lettres fenetre)
{
    if (n == 64)
        return fenetre(t);
    unsigned char copie[64] = {};
    std::memcpy(copie, t, n);
    return fenetre(copie) & ((std::uint64_t{1} << n) - 1);
}

// One word of the text ends: counted, and the state is that of no word.
struct Etat {
    bool dans_mot;
    std::size_t debut;  // of the word under way
    bool attente;  // a joiner ends the word so far: what follows decides its fate
    std::size_t joint;  // where that joiner stands
    unsigned longueur_joint;
    bool joint_apostrophe;
    unsigned drapeaux;
};

void Finir_mot(Balayage& b, Etat& e, std::size_t fin)
{
    Compter(b, e.debut, e.attente ? e.joint : fin, e.drapeaux);
    e.dans_mot = false;
    e.attente = false;
}

// A letter at `i`: it begins a word, or goes on with one, and settles a joiner that waits.
void Lettre(Balayage& b, Etat& e, std::size_t i)
{
    if (!e.dans_mot) {
        e.dans_mot = true;
        e.debut = i;
        e.drapeaux = 0;
        return;
    }
    if (!e.attente)
        return;
    e.attente = false;
    if (e.joint_apostrophe && (e.drapeaux & JOINT) == 0 && Elision(b.t + e.debut, e.joint - e.debut)) {
        Compter(b, e.debut, e.joint + e.longueur_joint, e.drapeaux);
        e.debut = i;
        e.drapeaux = 0;
    } else {
        e.drapeaux |= JOINT;
    }
}

void Joint(Balayage& b, Etat& e, std::size_t i, unsigned longueur, bool apostrophe, unsigned propres)
{
    if (!e.dans_mot)
        return;
    if (e.attente) {
        // Two joiners in a row separate the words on either side.
        Finir_mot(b, e, i);
        return;
    }
    e.attente = true;
    e.joint = i;
    e.longueur_joint = longueur;
    e.joint_apostrophe = apostrophe;
    e.drapeaux |= propres;
}

// A whole window of ASCII whose every marked byte separates words, with no joiner waiting
// before it: its words are the runs between the marks, found a run at a time rather than a
// byte at a time.  A word under way goes on into it, and the last one goes on past it.
void Separer(Balayage& b, Etat& e, std::size_t fenetre, std::uint64_t separateurs)
{
    std::size_t c = 0;  // the first byte of the window not yet looked at
    if (e.dans_mot) {
        if (separateurs == 0)
            return;
        c = static_cast<std::size_t>(std::countr_zero(separateurs));
        Finir_mot(b, e, fenetre + c);
    }
    const std::uint64_t lettres = ~separateurs;
    while (c < 64) {
        const std::uint64_t apres = lettres >> c << c;
        if (apres == 0)
            return;
        const auto debut = static_cast<std::size_t>(std::countr_zero(apres));
        const std::uint64_t fins = separateurs >> debut << debut;
        if (fins == 0) {
            Lettre(b, e, fenetre + debut);
            return;
        }
        c = static_cast<std::size_t>(std::countr_zero(fins));
        Compter(b, fenetre + debut, fenetre + c, 0);
    }
}

// Every byte that is no ASCII letter or digit is found 64 at a time by the vector scan; the
// runs between them are letters, which need no look.  At each such byte the rule reads one
// character: a separator, a joiner, or a letter beyond ASCII (ICU through Proprietes).
// Scans from where the last pass stopped to the end of what is at hand; at the end of the
// text (`fin`), a sequence cut short is broken bytes and the word under way ends.  Returns
// where the scan stopped: past it, a UTF-8 sequence that the next block may complete.
std::size_t Balayer(Balayage& b, bool fin)
{
    Decoupe_lettres& d = b.d;
    const unsigned char* t = b.t;
    const std::size_t m = b.m;
    Etat e{d.dans_mot, d.debut, d.attente, d.joint, d.longueur_joint, d.joint_apostrophe, d.drapeaux};
    std::size_t suite = d.reprise;  // the first byte not yet read
    const bool phrases = b.compteur.observateur.fin_de_phrase != nullptr;
    std::size_t arret = m;
    for (std::size_t fenetre = d.reprise; fenetre < m && arret == m; fenetre += 64) {
        const std::uint64_t marques = Marquer(t + fenetre, std::min<std::size_t>(64, m - fenetre), d.marqueur);
        if (fenetre + 64 <= m && suite <= fenetre && !e.attente && !phrases && d.speciaux(t + fenetre) == 0) {
            // Letters since the last mark, in the window before, begin a word.
            if (suite < fenetre)
                Lettre(b, e, suite);
            Separer(b, e, fenetre, marques);
            suite = fenetre + 64;
            continue;
        }
        for (std::uint64_t bits = marques; bits != 0; bits &= bits - 1) {
            const std::size_t i = fenetre + static_cast<std::size_t>(std::countr_zero(bits));
            if (i < suite)
                continue;  // a byte of the sequence just read
            if (i > suite) {
                Lettre(b, e, suite);
                d.sauts = 0;
            }
            unsigned sorte = SORTES[t[i]];
            unsigned longueur = 1;
            unsigned propres = 0;
            std::uint32_t caractere = t[i];
            bool espace = false;
            if (sorte == NON_ASCII_A_LIRE) {
                std::uint32_t point = 0;
                longueur = Sequence(t + i, m - i, point);
                if (longueur == 0 && !fin) {
                    arret = i;
                    break;
                }
                if (longueur == 0) {
                    longueur = 1;
                    point = INVALIDE;
                }
                d.invalides += point == INVALIDE && b.origine + i < d.fin_des_invalides ? 1 : 0;
                const unsigned proprietes = Proprietes(d, point);
                sorte = proprietes & 7u;
                propres = (proprietes >> 3) & 7u;
                caractere = point;
                espace = ((proprietes >> 3) & ESPACE) != 0;
            }
            if (sorte == LETTRE) {
                Lettre(b, e, i);
                e.drapeaux |= propres;
            } else if (sorte == APOSTROPHE || sorte == TIRET) {
                Joint(b, e, i, longueur, sorte == APOSTROPHE, propres);
            } else if (e.dans_mot) {
                Finir_mot(b, e, i);
            }
            if (phrases)
                Suivre_les_phrases(b, caractere, espace || (caractere < 0x80 && Espace_ascii(caractere)));
            suite = i + longueur;
            // The rest of a sequence is no further character: its bits go with it.
            if (longueur > 1 && i - fenetre + longueur <= 64)
                bits &= ~(((std::uint64_t{1} << (longueur - 1)) - 1) << (i - fenetre + 1));
        }
    }
    if (arret == m && suite < m) {
        Lettre(b, e, suite);
        d.sauts = 0;
        suite = m;
    }
    if (arret == m)
        arret = suite;
    if (fin && e.dans_mot)
        Finir_mot(b, e, arret);
    d.dans_mot = e.dans_mot;
    d.debut = e.debut;
    d.attente = e.attente;
    d.joint = e.joint;
    d.longueur_joint = e.longueur_joint;
    d.joint_apostrophe = e.joint_apostrophe;
    d.drapeaux = e.drapeaux;
    return arret;
}

// Keeps what the next block needs: the word under way from its start, or the bytes of a cut
// sequence, with every position moved to match.
void Garder_reste(Decoupe_lettres& d, const unsigned char* t, std::size_t m, std::size_t arret, bool depuis_reste)
{
    const std::size_t garde = d.dans_mot ? d.debut : arret;
    if (depuis_reste)
        d.reste.erase(0, garde);
    else
        d.reste.assign(reinterpret_cast<const char*>(t) + garde, m - garde);
    d.reprise = arret - garde;
    d.debut -= d.dans_mot ? garde : 0;
    d.joint -= d.attente ? garde : 0;
}

void Passer(Decoupe_lettres& d, Compteur& compteur, Liste_mots& liste, const unsigned char* octets, std::size_t n,
            bool fin, std::uint64_t origine)
{
    // Straight from the block when nothing is carried; otherwise behind what is.
    const bool depuis_reste = !d.reste.empty();
    if (depuis_reste)
        d.reste.append(reinterpret_cast<const char*>(octets), n);
    const auto* t = depuis_reste ? reinterpret_cast<const unsigned char*>(d.reste.data()) : octets;
    const std::size_t m = depuis_reste ? d.reste.size() : n;
    Balayage b{d, compteur, liste, t, m, origine - (m - n)};
    const std::size_t arret = Balayer(b, fin);
    // The keys in the pipeline point into these bytes, which are about to move.
    Vider_lot(compteur, liste);
    Garder_reste(d, t, m, arret, depuis_reste);
}

}  // namespace

void Decouper_lettres(Decoupe_lettres& decoupe, Compteur& compteur, Liste_mots& liste, const unsigned char* octets,
                      std::size_t n, std::uint64_t origine)
{
    Passer(decoupe, compteur, liste, octets, n, false, origine);
}

void Finir_lettres(Decoupe_lettres& decoupe, Compteur& compteur, Liste_mots& liste, std::uint64_t origine)
{
    // A word under way is always in `reste`, from its first byte: nothing carried, no word.
    if (decoupe.reste.empty()) {
        decoupe.dans_mot = false;
        decoupe.attente = false;
        return;
    }
    Passer(decoupe, compteur, liste, nullptr, 0, true, origine);
    decoupe.reste.clear();
    decoupe.reprise = 0;
}

std::size_t Apres_un_separateur(Decoupe_lettres& decoupe, const unsigned char* t, std::size_t n, std::size_t& lus)
{
    std::size_t i = 0;
    while (i < n) {
        unsigned sorte = SORTES[t[i]];
        unsigned longueur = 1;
        if (sorte == NON_ASCII_A_LIRE) {
            std::uint32_t point = 0;
            longueur = Sequence(t + i, n - i, point);
            if (longueur == 0)
                break;
            sorte = Proprietes(decoupe, point) & 7u;
        }
        i += longueur;
        if (sorte == SEPARATEUR)
            return i;
    }
    lus = i;
    return n + 1;
}

bool Coupe_en_ascii(unsigned char octet)
{
    return SORTES[octet] == SEPARATEUR;
}

void Preparer_unicode()
{
    Decoupe_lettres d;
    d.ignorer_casse = true;
    std::string texte = "\xc3\x89";
    Composer(texte, d.travail);
    Plier(d, texte, d.travail);
    Proprietes(d, 0xC9);
}

std::size_t Points_de_code(const char* texte)
{
    std::size_t points = 0;
    for (const char* c = texte; *c != '\0'; ++c)
        points += (static_cast<unsigned char>(*c) & 0xC0u) != 0x80u ? 1 : 0;
    return points;
}
