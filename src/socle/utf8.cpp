/*
 * Counts the characters of a text given in blocks, byte by byte, into a sparse table of counters.
 * Compter_utf8 keeps a sequence under way in the Decodeur, so one cut by the end of a block goes
 * on in the next call with the same decoder and table. Finir_utf8 must follow the last block, or
 * the bytes of an unfinished sequence stay uncounted. Each byte ends up in exactly one place:
 * within a character's key, or alone under INVALIDE plus its value.
 */
#include "socle/utf8.hpp"

namespace {

void Ajouter(Tableau_utf8& tableau, std::uint32_t cle)
{
    if (tableau.pages.empty())
        tableau.pages.resize(CLES / 256);
    // The high bits choose the page and the low eight the counter: U+20AC goes to page 0x20, slot
    // 0xAC. A key must stay below CLES, since nothing checks it here.
    auto& page = tableau.pages[cle >> 8];
    if (!page)
        page = std::make_unique<std::array<std::int64_t, 256>>();
    ++(*page)[cle & 0xff];
}

// The range given holds for the second byte only; Compter_utf8 widens it afterwards.
void Commencer(Decodeur& d, unsigned char octet, unsigned attendus, std::uint32_t point, unsigned char bas,
               unsigned char haut)
{
    d.point = point;
    d.attendus = attendus;
    d.lus = 1;
    d.octets[0] = octet;
    d.bas = bas;
    d.haut = haut;
}

// The first byte of a sequence.  The ranges given for the second byte are those of the
// well-formed sequences of Unicode (its table 3-7): they refuse the overlong forms (E0 below
// A0, F0 below 90), the surrogates (ED from A0) and what lies past U+10FFFF (F4 from 90);
// C0, C1 and F5 to FF begin nothing.
void Premier(Decodeur& d, Tableau_utf8& tableau, unsigned char o)
{
    if (o < 0x80)
        Ajouter(tableau, o);
    else if (o >= 0xC2 && o <= 0xDF)
        Commencer(d, o, 1, o & 0x1Fu, 0x80, 0xBF);
    else if (o == 0xE0)
        Commencer(d, o, 2, o & 0x0Fu, 0xA0, 0xBF);
    else if (o == 0xED)
        Commencer(d, o, 2, o & 0x0Fu, 0x80, 0x9F);
    else if (o >= 0xE1 && o <= 0xEF)
        Commencer(d, o, 2, o & 0x0Fu, 0x80, 0xBF);
    else if (o == 0xF0)
        Commencer(d, o, 3, o & 0x07u, 0x90, 0xBF);
    else if (o >= 0xF1 && o <= 0xF3)
        Commencer(d, o, 3, o & 0x07u, 0x80, 0xBF);
    else if (o == 0xF4)
        Commencer(d, o, 3, o & 0x07u, 0x80, 0x8F);
    else
        Ajouter(tableau, INVALIDE + o);
}

// With no sequence under way `lus` is 0, so nothing is counted.
void Rompre(Decodeur& d, Tableau_utf8& tableau)
{
    for (unsigned i = 0; i < d.lus; ++i)
        Ajouter(tableau, INVALIDE + d.octets[i]);
    d.attendus = 0;
    d.lus = 0;
}

}  // namespace

void Compter_utf8(Decodeur& d, Tableau_utf8& tableau, const unsigned char* octets, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char o = octets[i];
        if (d.attendus == 0) {
            Premier(d, tableau, o);
            continue;
        }
        if (o < d.bas || o > d.haut) {
            // The sequence is broken: its bytes count alone, and this one may begin the next.
            Rompre(d, tableau);
            // In E2 82 41, the 41 breaks the sequence: E2 and 82 count as broken bytes, then 41
            // counts as the letter A.
            Premier(d, tableau, o);
            continue;
        }
        // Each continuation byte brings six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        d.point = (d.point << 6) | (o & 0x3Fu);
        d.octets[d.lus++] = o;
        d.bas = 0x80;
        d.haut = 0xBF;
        if (--d.attendus == 0) {
            Ajouter(tableau, d.point);
            d.lus = 0;
        }
    }
}

void Finir_utf8(Decodeur& decodeur, Tableau_utf8& tableau)
{
    Rompre(decodeur, tableau);
}

std::int64_t Compte(const Tableau_utf8& tableau, std::uint32_t cle)
{
    // A key never counted may have no page, and an empty table has none at all; both read as zero.
    if (tableau.pages.empty() || !tableau.pages[cle >> 8])
        return 0;
    return (*tableau.pages[cle >> 8])[cle & 0xff];
}

std::uint64_t Octets_des_sequences_brisees(const Tableau_utf8& tableau)
{
    std::uint64_t octets = 0;
    for (std::uint32_t octet = 0; octet < 256; ++octet)
        octets += static_cast<std::uint64_t>(Compte(tableau, INVALIDE + octet));
    return octets;
}

// The point is not checked: the caller keeps it within U+10FFFF, and a surrogate would be encoded
// like any other.
void Ajouter_utf8(std::string& texte, std::uint32_t point)
{
    char octets[4];
    std::size_t n = 0;
    if (point < 0x80) {
        octets[n++] = static_cast<char>(point);
    } else if (point < 0x800) {
        octets[n++] = static_cast<char>(0xC0 | (point >> 6));
        octets[n++] = static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        octets[n++] = static_cast<char>(0xE0 | (point >> 12));
        octets[n++] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        octets[n++] = static_cast<char>(0x80 | (point & 0x3F));
    } else {
        octets[n++] = static_cast<char>(0xF0 | (point >> 18));
        octets[n++] = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        octets[n++] = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        octets[n++] = static_cast<char>(0x80 | (point & 0x3F));
    }
    texte.append(octets, n);
}
