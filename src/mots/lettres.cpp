// The scanner of the letter rule: windows of 64 bytes, the characters beyond ASCII read one
// by one, each word counted in its form.
#include "mots/lettres.hpp"

#include "mots/lettres/icu.hpp"
#include "mots/lettres/sortes.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#define STATS_TEXTE_X86 1
#endif

namespace {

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

// Under -i the elision is found on the folded form too, which is the one counted: «ſ'il» of
// the old spelling is «s'» and «il», as «s'il» is, and «juſqu'» is «jusqu'».  Only a short
// run beyond ASCII is folded: the longest elision has six letters, each from at most three
// bytes.
bool Elision_selon(Decoupe_lettres& d, const unsigned char* texte, std::size_t n)
{
    if (Elision(texte, n))
        return true;
    if (!d.ignorer_casse || n > 18 || std::all_of(texte, texte + n, [](unsigned char o) { return o < 0x80; }))
        return false;
    std::string pliee(reinterpret_cast<const char*>(texte), n);
    std::string travail;
    Plier(d, pliee, travail);
    return Elision(reinterpret_cast<const unsigned char*>(pliee.data()), pliee.size());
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
    if (e.joint_apostrophe && (e.drapeaux & JOINT) == 0 && Elision_selon(b.d, b.t + e.debut, e.joint - e.debut)) {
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

// Where sentences are followed, whether a window of ASCII (p, 64 bytes) ends none: it holds
// no mark that ends one, and no two line feeds with only white space between them, counting
// `sauts` before it, the line feeds since the last byte that is no white space, and a letter
// just before it (`lettre_avant`).  Gives `sauts` after it.
bool Ne_finit_aucune_phrase(const Decoupe_lettres& d, const unsigned char* p, bool lettre_avant, unsigned& sauts)
{
    const std::uint64_t fins = d.phrases(p);
    const std::uint64_t blancs = d.blancs(p);
    if ((fins & ~blancs) != 0)
        return false;
    const std::uint64_t pleins = ~blancs;  // each resets the count
    if (lettre_avant)
        sauts = 0;
    std::size_t depuis = 0;
    for (std::uint64_t sauts_de_ligne = fins; sauts_de_ligne != 0; sauts_de_ligne &= sauts_de_ligne - 1) {
        const auto i = static_cast<std::size_t>(std::countr_zero(sauts_de_ligne));
        if ((pleins >> depuis << depuis & ((std::uint64_t{1} << i) - 1)) != 0)
            sauts = 0;
        if (++sauts == 2)
            return false;
        depuis = i + 1;
    }
    if (depuis < 64 && (pleins >> depuis) != 0)
        sauts = 0;
    return true;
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
        unsigned sauts = d.sauts;
        if (fenetre + 64 <= m && suite <= fenetre && !e.attente && d.speciaux(t + fenetre) == 0
            && (!phrases || Ne_finit_aucune_phrase(d, t + fenetre, suite < fenetre, sauts))) {
            // Letters since the last mark, in the window before, begin a word.
            if (suite < fenetre)
                Lettre(b, e, suite);
            Separer(b, e, fenetre, marques);
            suite = fenetre + 64;
            d.sauts = sauts;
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

std::uint64_t Octets_hors_utf8(const unsigned char* t, std::size_t n, std::size_t depuis, std::size_t jusqua)
{
    std::uint64_t invalides = 0;
    jusqua = std::min(jusqua, n);
    for (std::size_t i = 0; i < jusqua;) {
        if (t[i] < 0x80) {
#ifdef STATS_TEXTE_X86
            // Prose is mostly ASCII: sixteen bytes at a time past it.
            while (i + 16 <= jusqua) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
                const int hauts = _mm_movemask_epi8(v);
                if (hauts != 0) {
                    i += static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(hauts)));
                    break;
                }
                i += 16;
            }
            if (i >= jusqua || t[i] < 0x80)
                ++i;
            continue;
#else
            ++i;
            continue;
#endif
        }
        std::uint32_t point = 0;
        unsigned longueur = Sequence(t + i, n - i, point);
        if (longueur == 0 || point == INVALIDE) {
            invalides += i >= depuis ? 1 : 0;
            longueur = 1;
        }
        i += longueur;
    }
    return invalides;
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

std::size_t Points_de_code(const char* texte)
{
    std::size_t points = 0;
    for (const char* c = texte; *c != '\0'; ++c)
        points += (static_cast<unsigned char>(*c) & 0xC0u) != 0x80u ? 1 : 0;
    return points;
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
