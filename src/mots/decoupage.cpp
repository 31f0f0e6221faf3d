#include "mots/decoupage.hpp"

#include <cstring>

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#define STATS_TEXTE_X86 1
#endif

namespace {

// The bytes past n in a last, partial window are taken from a zeroed copy, and their bits
// (zeros are boundaries) are cleared afterwards.
template <class Fenetre>
void Marquer(const unsigned char* octets, std::size_t n, std::uint64_t* bornes, Fenetre fenetre)
{
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64)
        *bornes++ = fenetre(octets + i);
    if (i < n) {
        unsigned char reste[64] = {};
        std::memcpy(reste, octets + i, n - i);
        *bornes = fenetre(reste) & ((std::uint64_t{1} << (n - i)) - 1);
    }
}

std::uint64_t Fenetre_simple(const unsigned char* p)
{
    std::uint64_t bits = 0;
    for (unsigned i = 0; i < 64; ++i)
        bits |= (CLASSES[p[i]] != ORDINAIRE ? std::uint64_t{1} : 0) << i;
    return bits;
}

#ifdef STATS_TEXTE_X86

// SSE2 has no byte shuffle, so the eleven values are compared one by one; or-ing in the low
// bit first pairs space with '!', '(' with ')' and ':' with ';', none of whose partners
// ('#', '*', '<' are no delimiters) shares that value.
unsigned Seize_sse2(const unsigned char* p)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i impair = _mm_or_si128(v, _mm_set1_epi8(1));
    __m128i b = _mm_cmpeq_epi8(impair, _mm_set1_epi8(0x21));  // space, !
    b = _mm_or_si128(b, _mm_cmpeq_epi8(impair, _mm_set1_epi8(0x29)));  // ( )
    b = _mm_or_si128(b, _mm_cmpeq_epi8(impair, _mm_set1_epi8(0x3B)));  // : ;
    b = _mm_or_si128(b, _mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
    b = _mm_or_si128(b, _mm_cmpeq_epi8(v, _mm_set1_epi8(',')));
    b = _mm_or_si128(b, _mm_cmpeq_epi8(v, _mm_set1_epi8('.')));
    b = _mm_or_si128(b, _mm_cmpeq_epi8(v, _mm_set1_epi8('?')));
    b = _mm_or_si128(b, _mm_cmpeq_epi8(v, _mm_setzero_si128()));
    return static_cast<unsigned>(_mm_movemask_epi8(b));
}

std::uint64_t Fenetre_sse2(const unsigned char* p)
{
    return std::uint64_t{Seize_sse2(p)} | std::uint64_t{Seize_sse2(p + 16)} << 16
        | std::uint64_t{Seize_sse2(p + 32)} << 32 | std::uint64_t{Seize_sse2(p + 48)} << 48;
}

// One shuffle per nibble: the low nibble selects the set of high nibbles that complete it
// into a boundary byte (bit h for high nibble h: 0, 2 or 3), the high nibble selects its own
// bit, and a byte is a boundary when the two meet.  Bytes from 0x80 up select no bit.
__attribute__((target("avx2"))) unsigned Trente_deux_avx2(const unsigned char* p)
{
    const __m256i par_bas
        = _mm256_setr_epi8(0x05, 0x04, 0x04, 0, 0, 0, 0, 0, 0x04, 0x04, 0x08, 0x08, 0x04, 0, 0x04, 0x08, 0x05, 0x04,
                           0x04, 0, 0, 0, 0, 0, 0x04, 0x04, 0x08, 0x08, 0x04, 0, 0x04, 0x08);
    const __m256i par_haut = _mm256_setr_epi8(0x01, 0, 0x04, 0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0x04,
                                              0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i quartet = _mm256_set1_epi8(0x0F);
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i bas = _mm256_shuffle_epi8(par_bas, _mm256_and_si256(v, quartet));
    const __m256i haut = _mm256_shuffle_epi8(par_haut, _mm256_and_si256(_mm256_srli_epi16(v, 4), quartet));
    const __m256i rien = _mm256_cmpeq_epi8(_mm256_and_si256(bas, haut), _mm256_setzero_si256());
    return ~static_cast<unsigned>(_mm256_movemask_epi8(rien));
}

__attribute__((target("avx2"))) std::uint64_t Fenetre_avx2(const unsigned char* p)
{
    return std::uint64_t{Trente_deux_avx2(p)} | std::uint64_t{Trente_deux_avx2(p + 32)} << 32;
}

#endif

}  // namespace

void Marquer_bornes_simple(const unsigned char* octets, std::size_t n, std::uint64_t* bornes)
{
    Marquer(octets, n, bornes, Fenetre_simple);
}

#ifdef STATS_TEXTE_X86

void Marquer_bornes_sse2(const unsigned char* octets, std::size_t n, std::uint64_t* bornes)
{
    Marquer(octets, n, bornes, Fenetre_sse2);
}

__attribute__((target("avx2"))) void Marquer_bornes_avx2(const unsigned char* octets, std::size_t n,
                                                         std::uint64_t* bornes)
{
    Marquer(octets, n, bornes, Fenetre_avx2);
}

bool Avx2_disponible()
{
    // An int for gcc, a bool for clang.
    const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

#else

// Elsewhere the vector forms are the plain loop under their names, so that callers and tests
// need not know which processor they run on.
void Marquer_bornes_sse2(const unsigned char* octets, std::size_t n, std::uint64_t* bornes)
{
    Marquer_bornes_simple(octets, n, bornes);
}

void Marquer_bornes_avx2(const unsigned char* octets, std::size_t n, std::uint64_t* bornes)
{
    Marquer_bornes_simple(octets, n, bornes);
}

bool Avx2_disponible()
{
    return false;
}

#endif

Marqueur Choisir_marqueur()
{
    return Avx2_disponible() ? Marquer_bornes_avx2 : Marquer_bornes_sse2;
}
