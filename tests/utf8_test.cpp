// Reading UTF-8: each valid sequence one character, each byte of a broken one a character of
// its own, whatever the blocks the text comes in.
#include "socle/utf8.hpp"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

namespace {

using Comptes = std::map<std::uint32_t, std::int64_t>;

Comptes Lire(const Tableau_utf8& tableau)
{
    Comptes comptes;
    for (std::uint32_t cle = 0; cle < CLES; ++cle)
        if (const std::int64_t n = Compte(tableau, cle); n != 0)
            comptes[cle] = n;
    return comptes;
}

// Decodes `texte` cut into blocks at the given offsets.
Comptes Decoder(const std::string& texte, const std::vector<std::size_t>& coupures = {})
{
    Tableau_utf8 tableau;
    Decodeur decodeur;
    std::size_t debut = 0;
    auto octets = reinterpret_cast<const unsigned char*>(texte.data());
    for (std::size_t coupure : coupures) {
        Compter_utf8(decodeur, tableau, octets + debut, coupure - debut);
        debut = coupure;
    }
    Compter_utf8(decodeur, tableau, octets + debut, texte.size() - debut);
    Finir_utf8(decodeur, tableau);
    return Lire(tableau);
}

constexpr std::uint32_t I = INVALIDE;

struct Cas {
    const char* nom;
    std::string octets;
    Comptes attendu;
};

TEST(Utf8, ChaqueSorteDeSequence)
{
    const Cas cas[] = {
        {"ascii", "aa\n", {{'a', 2}, {'\n', 1}}},
        {"deux_octets", "\xc3\xa9", {{0xE9, 1}}},
        {"trois_octets", "\xe2\x82\xac", {{0x20AC, 1}}},
        {"quatre_octets", "\xf0\x9f\x98\x80", {{0x1F600, 1}}},
        {"bornes",
         "\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf",
         {{0x80, 1}, {0x7FF, 1}, {0x800, 1}, {0xFFFF, 1}, {0x10000, 1}, {0x10FFFF, 1}}},
        {"forme_trop_longue",
         "\xc0\x80\xe0\x9f\xbf",
         {{I + 0xC0, 1}, {I + 0x80, 1}, {I + 0xE0, 1}, {I + 0x9F, 1}, {I + 0xBF, 1}}},
        {"forme_trop_longue_4", "\xf0\x8f\xbf\xbf", {{I + 0xF0, 1}, {I + 0x8F, 1}, {I + 0xBF, 2}}},
        {"surrogat", "\xed\xa0\x80", {{I + 0xED, 1}, {I + 0xA0, 1}, {I + 0x80, 1}}},
        {"au_dela_de_10ffff",
         "\xf4\x90\x80\x80\xf5\xff",
         {{I + 0xF4, 1}, {I + 0x90, 1}, {I + 0x80, 2}, {I + 0xF5, 1}, {I + 0xFF, 1}}},
        {"suite_seule",
         "\x80"
         "a",
         {{I + 0x80, 1}, {'a', 1}}},
        // A byte that cannot continue the sequence breaks it and begins its own.
        {"coupee_par_un_ascii",
         "\xe2\x82"
         "A",
         {{I + 0xE2, 1}, {I + 0x82, 1}, {'A', 1}}},
        {"coupee_par_un_debut", "\xe2\xc3\xa9", {{I + 0xE2, 1}, {0xE9, 1}}},
        {"coupee_par_la_fin", "a\xf0\x9f\x98", {{'a', 1}, {I + 0xF0, 1}, {I + 0x9F, 1}, {I + 0x98, 1}}},
    };
    for (const Cas& c : cas)
        EXPECT_EQ(Decoder(c.octets), c.attendu) << c.nom;
}

// A sequence across the boundary of two blocks is still one character.
TEST(Utf8, LesBlocsNeCoupentRien)
{
    const std::string texte = "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\xed\xa0\x80\xe2\x82"
                              "A\xf0\x9f";
    const Comptes entier = Decoder(texte);
    for (std::size_t a = 0; a <= texte.size(); ++a)
        for (std::size_t b = a; b <= texte.size(); ++b)
            EXPECT_EQ(Decoder(texte, {a, b}), entier) << a << " " << b;
}

// Every byte is counted once: as part of one character, or alone.
TEST(Utf8, ChaqueOctetCompteUneFois)
{
    std::mt19937 hasard(3);
    for (int essai = 0; essai < 200; ++essai) {
        std::string texte(hasard() % 600, '\0');
        for (char& c : texte)
            c = static_cast<char>(hasard() % 3 == 0       ? 0x80 + hasard() % 0x80
                                      : hasard() % 4 == 0 ? 0xC0 + hasard() % 0x40
                                                          : hasard() % 0x80);
        std::int64_t octets = 0;
        for (const auto& [cle, n] : Decoder(texte))
            octets += n * (cle >= INVALIDE ? 1 : cle < 0x80 ? 1 : cle < 0x800 ? 2 : cle < 0x10000 ? 3 : 4);
        EXPECT_EQ(octets, static_cast<std::int64_t>(texte.size()));
    }
}

}  // namespace
