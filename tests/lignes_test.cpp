// The check of a list's or a table's lines, held to a model that looks at one line at a time
// and one byte at a time.
#include "entree/lignes.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t PLUS_LONGUE = std::size_t{1} << 20;
constexpr const char* QUOI = "une liste de mots";

// Well-formed UTF-8, as Unicode's table of byte sequences has it.
bool Bien_forme(std::string_view ligne)
{
    for (std::size_t i = 0; i < ligne.size();) {
        const auto c = static_cast<unsigned char>(ligne[i]);
        std::size_t suite = 0;
        unsigned char bas = 0x80;
        unsigned char haut = 0xBF;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            suite = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            suite = 2;
            bas = c == 0xE0 ? 0xA0 : 0x80;
            haut = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            suite = 3;
            bas = c == 0xF0 ? 0x90 : 0x80;
            haut = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        for (std::size_t k = 1; k <= suite; ++k) {
            if (i + k >= ligne.size())
                return false;
            const auto d = static_cast<unsigned char>(ligne[i + k]);
            if (d < (k == 1 ? bas : 0x80) || d > (k == 1 ? haut : 0xBF))
                return false;
        }
        i += suite + 1;
    }
    return true;
}

struct Verdict {
    bool bon;
    std::size_t numero;
    std::string defaut;
};

Verdict Modele(std::string_view texte, std::size_t de)
{
    std::size_t numero = 1;
    while (de < texte.size()) {
        const std::size_t saut = texte.find('\n', de);
        const std::size_t fin = saut == std::string_view::npos ? texte.size() : saut;
        std::string_view ligne = texte.substr(de, fin - de);
        if (!ligne.empty() && ligne.back() == '\r')
            ligne.remove_suffix(1);
        if (ligne.size() > PLUS_LONGUE)
            return {false, numero, std::string("ligne de plus de 1 Mio : ce n'est pas ") + QUOI};
        if (ligne.find('\0') != std::string_view::npos)
            return {false, numero, std::string("octet nul : ce n'est pas ") + QUOI};
        if (!Bien_forme(ligne))
            return {false, numero, "ce n'est pas de l'UTF-8"};
        ++numero;
        de = fin + 1;
    }
    return {true, numero, ""};
}

void Comparer(const std::string& texte, std::size_t de, const std::string& cas)
{
    std::size_t numero = 1;
    std::string defaut;
    const bool bon = Verifier_les_lignes(texte, de, texte.size(), QUOI, numero, defaut);
    const Verdict attendu = Modele(texte, de);
    EXPECT_EQ(bon, attendu.bon) << cas;
    EXPECT_EQ(numero, attendu.numero) << cas;
    if (!bon) {
        EXPECT_EQ(defaut, attendu.defaut) << cas;
    }
}

std::string Visible(const std::string& texte)
{
    std::string vu;
    for (const char c : texte) {
        const auto o = static_cast<unsigned char>(c);
        if (o >= 0x20 && o < 0x7F) {
            vu += c;
        } else {
            constexpr const char* CHIFFRES = "0123456789abcdef";
            vu += "\\x";
            vu += CHIFFRES[o >> 4];
            vu += CHIFFRES[o & 15];
        }
    }
    return vu;
}

}  // namespace

// Texts made of pieces that fall anywhere in the eight bytes looked at together: sequences
// whole and broken, zero bytes, carriage returns, at the text's end or not.
TEST(Lignes, CommeLeModeleLigneParLigne)
{
    const std::vector<std::string> pieces = {
        "a",
        "mot",
        "paquets ",
        "\n",
        "\r\n",
        "\r",
        "\xc3\xa9",
        "\xe2\x82\xac",
        "\xf0\x9d\x84\x9e",
        "\xc5\x93",
        "\xc3",
        "\x80",
        "\xc0\xaf",
        "\xed\xa0\x80",
        "\xf4\x90\x80\x80",
        "\xf0\x9d\x84",
        "\xe0\x80\xaf",
        "\xff",
        std::string(1, '\0'),
        "\t",
        "abcdefgh",
        "\xef\xbb\xbf",
    };
    std::mt19937 hasard(7);
    for (int essai = 0; essai < 40000; ++essai) {
        std::string texte;
        const int n = 1 + static_cast<int>(hasard() % 24);
        for (int k = 0; k < n; ++k) {
            // Good pieces far more often than bad ones, so that a fault comes on any line.
            const std::size_t choix = hasard() % 8 == 0 ? hasard() % pieces.size() : hasard() % 10;
            texte += pieces[choix];
        }
        Comparer(texte, 0, Visible(texte));
        const std::size_t saut = texte.find('\n');
        if (saut != std::string::npos)
            Comparer(texte, saut + 1, Visible(texte) + " (après la première ligne)");
    }
}

// The bound on a line's length, its carriage return apart, at each of its edges.
TEST(Lignes, LaLigneLaPlusLongue)
{
    const std::string x(PLUS_LONGUE, 'x');
    for (const std::string& ligne : {x, x + "y", x + "\r", x + "y\r", x.substr(1) + "\xc3\xa9", x + "\xc3\xa9"})
        for (const std::string& avant : {std::string(), std::string("le\n"), std::string("\xc3\xa9t\xc3\xa9\n")})
            for (const std::string& apres : {std::string(), std::string("\n"), std::string("\nfin\n")}) {
                const std::string texte = avant + ligne + apres;
                Comparer(texte, 0,
                         std::to_string(avant.size()) + " + " + std::to_string(ligne.size()) + " + " + Visible(apres));
            }
}
