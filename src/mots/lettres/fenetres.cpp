// The windows of 64 bytes that the scanner reads a text by: the plain loops state them, the
// SSE2 forms (x86-64's baseline) are held to them by a differential test.
#include "mots/lettres.hpp"
#include "mots/lettres/sortes.hpp"

#include <cstdint>

#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#define STATS_TEXTE_X86 1
#endif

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

bool Finit_une_phrase(unsigned char octet)
{
    return octet == '\n' || octet == '.' || octet == '!' || octet == '?' || octet == ';' || octet == ':';
}

std::uint64_t Fenetre_phrases_simple(const unsigned char* p)
{
    std::uint64_t bits = 0;
    for (unsigned i = 0; i < 64; ++i)
        bits |= (Finit_une_phrase(p[i]) ? std::uint64_t{1} : 0) << i;
    return bits;
}

std::uint64_t Fenetre_blancs_simple(const unsigned char* p)
{
    std::uint64_t bits = 0;
    for (unsigned i = 0; i < 64; ++i)
        bits |= (p[i] == ' ' || (p[i] >= '\t' && p[i] <= '\r') ? std::uint64_t{1} : 0) << i;
    return bits;
}

#ifdef STATS_TEXTE_X86

namespace {

// Tab to carriage return shifted to start at -128, as Seize_sse2 does its ranges.
unsigned Seize_blancs_sse2(const unsigned char* p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i controle = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - '\t'))),
                                            _mm_set1_epi8(static_cast<char>(-128 + 5)));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(controle, _mm_cmpeq_epi8(v, _mm_set1_epi8(' ')))));
}

unsigned Seize_phrases_sse2(const unsigned char* p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto egal = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    const __m128i fins
        = _mm_or_si128(_mm_or_si128(_mm_or_si128(egal('\n'), egal('.')), _mm_or_si128(egal('!'), egal('?'))),
                       _mm_or_si128(egal(';'), egal(':')));
    return static_cast<unsigned>(_mm_movemask_epi8(fins));
}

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

std::uint64_t Fenetre_phrases_sse2(const unsigned char* p)
{
    return std::uint64_t{Seize_phrases_sse2(p)} | std::uint64_t{Seize_phrases_sse2(p + 16)} << 16
        | std::uint64_t{Seize_phrases_sse2(p + 32)} << 32 | std::uint64_t{Seize_phrases_sse2(p + 48)} << 48;
}

std::uint64_t Fenetre_blancs_sse2(const unsigned char* p)
{
    return std::uint64_t{Seize_blancs_sse2(p)} | std::uint64_t{Seize_blancs_sse2(p + 16)} << 16
        | std::uint64_t{Seize_blancs_sse2(p + 32)} << 32 | std::uint64_t{Seize_blancs_sse2(p + 48)} << 48;
}

#else

// Elsewhere the vector forms are the plain loops under their names.
std::uint64_t Fenetre_blancs_sse2(const unsigned char* p)
{
    return Fenetre_blancs_simple(p);
}

std::uint64_t Fenetre_phrases_sse2(const unsigned char* p)
{
    return Fenetre_phrases_simple(p);
}

std::uint64_t Fenetre_lettres_sse2(const unsigned char* p)
{
    return Fenetre_lettres_simple(p);
}

std::uint64_t Fenetre_speciaux_sse2(const unsigned char* p)
{
    return Fenetre_speciaux_simple(p);
}

#endif
