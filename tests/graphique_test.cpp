// The bar chart and the progress line: what a person reads in a terminal, to the column.
#include "socle/graphique.hpp"
#include "socle/progression.hpp"
#include "socle/utf8.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lignes(const std::vector<Barre>& barres, int largeur)
{
    testing::internal::CaptureStdout();
    Ecrire_graphique(barres, largeur);
    const std::string sortie = testing::internal::GetCapturedStdout();
    std::vector<std::string> lignes;
    for (std::size_t debut = 0; debut < sortie.size();) {
        const std::size_t fin = sortie.find('\n', debut);
        lignes.push_back(sortie.substr(debut, fin - debut));
        debut = fin + 1;
    }
    return lignes;
}

std::vector<std::uint32_t> Texte(const std::string& mot)
{
    return Caracteres_du_mot(mot);
}

// Columns on a terminal of a line that the chart writes: a wide character takes two.
int Colonnes(const std::string& ligne)
{
    int colonnes = 0;
    for (std::uint32_t c : Caracteres_du_mot(ligne))
        colonnes += (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
                || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0x1F300 && c <= 0x1FAFF)
            ? 2
            : 1;
    return colonnes;
}

// The bar of a line in eighths of a column.
long Huitiemes(const std::string& ligne)
{
    long huitiemes = 0;
    for (std::uint32_t c : Caracteres_du_mot(ligne)) {
        if (c == 0x2588)
            huitiemes += 8;
        else if (c >= 0x2589 && c <= 0x258F)
            huitiemes += 8 - static_cast<long>(c - 0x2588);
    }
    return huitiemes;
}

TEST(Graphique, UneLignePrecise)
{
    EXPECT_EQ(Lignes({{Texte("chat"), 2, 50.0}, {Texte("le"), 1, 25.0}}, 40),
              (std::vector<std::string>{"chat ██████████████████████████ 2 50.0 %",
                                        "le   █████████████              1 25.0 %"}));
    EXPECT_EQ(Lignes({}, 80), std::vector<std::string>{});
}

// Whatever the width and the labels, no line is wider than the width, the first bar fills
// the room, and each other bar is its count's share of it, rounded, never nothing.
TEST(Graphique, LargeursEtEtiquettes)
{
    const std::vector<std::vector<Barre>> graphiques = {
        {{Texte("un"), 1000, 50.0}, {Texte("deux"), 999, 49.9}, {Texte("trois"), 1, 0.1}},
        {{Texte(std::string(300, 'x')), 7, 70.0}, {Texte("court"), 3, 30.0}},
        {{Texte("été"), 5, 62.5}, {Texte("東京"), 3, 37.5}},
        {{Texte("a\tb\n\\\x1b[2J\xc2\x85\xff"), 2, 100.0}},
        {{Texte("égal"), 4, 33.3}, {Texte("pareil"), 4, 33.3}, {Texte("même"), 4, 33.3}},
        {{{'x'}, 12'345'678'901, 100.0}},
    };
    for (const int largeur : {40, 80, 200}) {
        for (const auto& barres : graphiques) {
            const std::vector<std::string> lignes = Lignes(barres, largeur);
            ASSERT_EQ(lignes.size(), barres.size());
            const long premiere = Huitiemes(lignes[0]);
            for (std::size_t i = 0; i < lignes.size(); ++i) {
                EXPECT_EQ(Colonnes(lignes[i]), largeur) << lignes[i];
                std::string nombre(1, ' ');
                nombre += std::to_string(barres[i].nombre);
                nombre += ' ';
                EXPECT_NE(lignes[i].find(nombre), std::string::npos) << lignes[i];
                const long attendu = std::max<long>(
                    1,
                    std::lround(static_cast<double>(barres[i].nombre) / static_cast<double>(barres[0].nombre)
                                * static_cast<double>(premiere)));
                EXPECT_EQ(Huitiemes(lignes[i]), attendu) << lignes[i];
                // Only printable text: no control character, no broken sequence.
                for (std::uint32_t c : Caracteres_du_mot(lignes[i]))
                    EXPECT_TRUE(c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && c < INVALIDE) << lignes[i];
            }
        }
    }
}

TEST(Graphique, EtiquettesEchappeesCoupeesAlignees)
{
    const std::vector<std::string> lignes = Lignes(
        {{Texte(std::string(30, 'y')), 2, 66.7}, {Texte("a\tb\x1b\xff"), 1, 33.3}, {Texte("東京"), 1, 33.3}}, 60);
    // A third of 60: nineteen columns of the label and «…»; the others padded to match.
    EXPECT_EQ(lignes[0].substr(0, 23), std::string(19, 'y') + "\u2026 ");
    EXPECT_EQ(lignes[1].substr(0, 21), "a\\tb\\x1B\\xFF         ");
    EXPECT_EQ(lignes[2].substr(0, 6 + 15), "東京" + std::string(15, ' '));
}

TEST(Graphique, LargeurDeLaSortie)
{
    // Standard output is no terminal here: $COLUMNS when it is a positive number, never under 40.
    for (const auto& [colonnes, attendu] : std::vector<std::pair<const char*, int>>{
             {"120", 120}, {"10", 40}, {"abc", 80}, {"-5", 80}, {"", 80}, {nullptr, 80}}) {
        if (colonnes != nullptr)
            setenv("COLUMNS", colonnes, 1);
        else
            unsetenv("COLUMNS");
        if (isatty(1) == 0) {
            EXPECT_EQ(Largeur_de_sortie(), attendu) << (colonnes != nullptr ? colonnes : "(absent)");
        }
    }
    unsetenv("COLUMNS");
}

TEST(Progression, LeTexteDeLaLigne)
{
    EXPECT_EQ(Texte_de_progression(1ull << 30, 182'661'120, 0.1),
              "lecture : 17 % — 174,2 Mio sur 1,0 Gio — 1,7 Gio/s — reste 0,5 s");
    EXPECT_EQ(Texte_de_progression(0, 102'623'500, 2.0), "lecture : 97,9 Mio — 48,9 Mio/s");
    EXPECT_EQ(Texte_de_progression(0, 8, 1.0), "lecture : 8 o — 8 o/s");
    EXPECT_EQ(Texte_de_progression(10'000'000, 1'000'000, 10.0),
              "lecture : 10 % — 976,6 Kio sur 9,5 Mio — 97,7 Kio/s — reste 1 min 30 s");
    EXPECT_EQ(Texte_de_progression(100'000'000'000, 1'000'000, 1.0),
              "lecture : 0 % — 976,6 Kio sur 93,1 Gio — 976,6 Kio/s — reste 27 h 46 min");
    // Grown past its size while read: the bytes alone.
    EXPECT_EQ(Texte_de_progression(1000, 2000, 1.0), "lecture : 2,0 Kio — 2,0 Kio/s");
}

// A shorter line after a longer one is padded with blanks, counted in characters.
TEST(Progression, UneLignePlusCourteEfface)
{
    Progression progression;
    EXPECT_EQ(Remplacer_ligne(progression, "lecture : 1 % — 10,5 Mio/s"), "\rlecture : 1 % — 10,5 Mio/s");
    EXPECT_EQ(Remplacer_ligne(progression, "lecture : 2 % — 9,8 Mio/s"), "\rlecture : 2 % — 9,8 Mio/s ");
    EXPECT_EQ(Remplacer_ligne(progression, "lecture : 3 %"), "\rlecture : 3 %             ");
    EXPECT_EQ(progression.largeur, 26u);
}

}  // namespace
