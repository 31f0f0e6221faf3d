#include "caracteres/caracteres.hpp"
#include "entree/lecture.hpp"
#include "outils.hpp"
#include "reference.hpp"
#include "transcrits.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

Tableau_occ Remplir(const Dossier& dossier, const std::string& contenu)
{
    NomduFichier = dossier.ecrire("texte", contenu);
    Tableau_occ tableau;
    Tableau_ASCII(tableau);
    Open_file(tableau);
    return tableau;
}

std::string Classement(const Tableau_occ& tableau)
{
    testing::internal::CaptureStdout();
    Nb_occ(tableau);
    return testing::internal::GetCapturedStdout();
}

TEST(TableDesCaracteres, CompteChaqueOctet)
{
    Dossier dossier;
    const Tableau_occ tableau = Remplir(dossier, std::string("aab\n\xc3\xa9\0\0\0\xff", 10));
    Tableau_occ attendu{};
    attendu['a'] = 2;
    attendu['b'] = 1;
    attendu['\n'] = 1;
    attendu[0xc3] = 1;
    attendu[0xa9] = 1;
    attendu[0] = 3;
    attendu[0xff] = 1;
    EXPECT_EQ(tableau, attendu);
}

TEST(TableDesCaracteres, FichierAbsentOuVideResteAZero)
{
    Dossier dossier;
    const Tableau_occ zero{};
    EXPECT_EQ(Remplir(dossier, ""), zero);
    NomduFichier = dossier / "absent";
    Tableau_occ tableau;
    tableau.fill(7);
    Open_file(tableau);
    EXPECT_EQ(tableau, zero);
    // A directory opens but reads nothing.
    NomduFichier = dossier.chemin();
    Open_file(tableau);
    EXPECT_EQ(tableau, zero);
}

TEST(TableDesCaracteres, RemplirDeuxFoisNeDoublePas)
{
    Dossier dossier;
    Tableau_occ tableau = Remplir(dossier, "abc");
    Open_file(tableau);
    EXPECT_EQ(tableau['a'], 1);
    EXPECT_EQ(Nb_char(tableau, 1), 2);
}

// The block reader and the four-way counter against the plainest count, on sizes on both
// sides of the block boundaries.
TEST(TableDesCaracteres, CommeUnComptageOctetParOctet)
{
    Dossier dossier;
    std::mt19937 hasard(42);
    const std::size_t bloc = std::size_t{256} * 1024;
    for (std::size_t taille :
         {std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{9}, bloc - 1, bloc, bloc + 1, 3 * bloc + 5}) {
        std::string contenu(taille, '\0');
        // Few distinct values, so that long runs of one byte occur too.
        for (char& c : contenu)
            c = static_cast<char>(hasard() % 2 == 0 ? 'x' : hasard() % 256);
        Tableau_occ attendu{};
        for (char c : contenu)
            ++attendu[static_cast<unsigned char>(c)];
        EXPECT_EQ(Remplir(dossier, contenu), attendu) << taille;
    }
}

struct CasTotal {
    std::string contenu;
    long total;
    std::string imprime;
};

TEST(NombreDeCaracteres, UnDeMoinsQueLesOctets)
{
    const CasTotal cas[] = {
        {"", 0, "Le fichier est vide !!!\n\n"},
        {"x", 0, "Le fichier est vide !!!\n\n"},
        {"ab", 1, "Le texte contient au total 1 caractères.\n\n"},
        {"aab\n", 3, "Le texte contient au total 3 caractères.\n\n"},
        {"\xc3\xa9\n", 2, "Le texte contient au total 2 caractères.\n\n"},
        {std::string(3, '\0'), 2, "Le texte contient au total 2 caractères.\n\n"},
    };
    Dossier dossier;
    for (const CasTotal& c : cas) {
        const Tableau_occ tableau = Remplir(dossier, c.contenu);
        testing::internal::CaptureStdout();
        EXPECT_EQ(Nb_char(tableau, 1), c.total);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        testing::internal::CaptureStdout();
        EXPECT_EQ(Nb_char(tableau, 0), c.total);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.imprime);
    }
}

// Past 2^31 bytes, the total and the percentages stay exact.
TEST(NombreDeCaracteres, AuDelaDe32Bits)
{
    Tableau_occ tableau{};
    tableau['a'] = 5'000'000'000;
    tableau['b'] = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Nb_char(tableau, 0), 5'000'000'000);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Le texte contient au total 5000000000 caractères.\n\n");
    EXPECT_EQ(Classement(tableau), Caractere("a", 5'000'000'000, 100) + Caractere("b", 1, 0));
}

struct CasClassement {
    const char* nom;
    std::string contenu;
    std::string attendu;
};

TEST(ClassementDesCaracteres, ExemplesTravailles)
{
    const CasClassement cas[] = {
        // Equal counts: the lower byte value first, so the line feed before b.
        {"egalites", "aab\n", Caractere("a", 2, 66) + Caractere("\n", 1, 33) + Caractere("b", 1, 33)},
        {"espace_jamais_imprime", "a a\n", Caractere("a", 2, 66) + Caractere("\n", 1, 33)},
        {"plus_de_cent", "aaaa", Caractere("a", 4, 133)},
        {"ordre_des_octets", "ba", Caractere("a", 1, 100) + Caractere("b", 1, 100)},
        {"utf8_octet_par_octet", "\xc3\xa9\n",
         Caractere("\n", 1, 50) + Caractere("\xa9", 1, 50) + Caractere("\xc3", 1, 50)},
        {"espaces_puis_saut", "   \n", Caractere("\n", 1, 33)},
        {"nul_et_espaces_seuls", std::string("\0\0  \0", 5), ""},
        {"un_espace", " ", ""},
        {"vide", "", ""},
        // One byte is the whole file: its percentage is 100.
        {"un_seul_octet", "z", Caractere("z", 1, 100)},
    };
    Dossier dossier;
    for (const CasClassement& c : cas)
        EXPECT_EQ(Classement(Remplir(dossier, c.contenu)), c.attendu) << c.nom;
}

// The ranking uses entries up as it prints them: on a working copy, so that the caller's
// table, a second ranking and the total read afterwards all see every count.  Random tables,
// NUL and space among the largest counts, against the passes over a copy.
TEST(ClassementDesCaracteres, LaTableDeLAppelantResteIntacte)
{
    std::mt19937 hasard(17);
    for (int essai = 0; essai < 50; ++essai) {
        Tableau_occ tableau{};
        for (int i = 0; i < 1 + essai % 40; ++i)
            tableau[hasard() % 4 == 0 ? (hasard() % 2 == 0 ? 0 : ' ') : hasard() % 256] += 1 + hasard() % 5;
        const Tableau_occ avant = tableau;
        const std::string attendu = Reference_occurrences(tableau);
        EXPECT_EQ(Classement(tableau), attendu) << "essai " << essai;
        EXPECT_EQ(Classement(tableau), attendu) << "essai " << essai;
        EXPECT_EQ(tableau, avant);
        std::int64_t somme = 0;
        for (std::int64_t n : avant)
            somme += n;
        testing::internal::CaptureStdout();
        EXPECT_EQ(Nb_char(tableau, 0), somme - 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), somme == 1 ? VIDE_CARACTERES : Total(somme - 1));
    }
}

// Each pair counter is folded into the byte counters before it could pass 32 bits.  The
// counting is made to start just short of that bound, as if four billion pairs had already
// been met, so that one more block crosses it.
TEST(TableDesCaracteres, LesPairesSontRepliesAvantDeDeborder)
{
    Tableau_occ tableau{};
    Comptage_octets comptage{&tableau, std::vector<std::uint32_t>(65536, 0), 0};
    const std::uint32_t presque = std::numeric_limits<std::uint32_t>::max() - 100;
    comptage.paires['a' << 8 | 'a'] = presque;
    comptage.paires_depuis_report = presque;
    const std::string bloc(64 * 1024, 'a');
    Compter_octets(reinterpret_cast<const unsigned char*>(bloc.data()), bloc.size(), &comptage);
    Compter_octets(reinterpret_cast<const unsigned char*>(bloc.data()), bloc.size(), &comptage);
    Finir_octets(comptage);
    Tableau_occ attendu{};
    attendu['a'] = 2 * std::int64_t{presque} + 2 * static_cast<std::int64_t>(bloc.size());
    EXPECT_EQ(tableau, attendu);
}

// 30 MB of one letter: count × 100 no longer fits 32 bits, the percentage must still be right.
TEST(ClassementDesCaracteres, TrenteMegaOctetsDUneLettre)
{
    Dossier dossier;
    const Tableau_occ tableau = Remplir(dossier, std::string(30'000'000, 'a'));  // NOLINT(bugprone-string-constructor)
    EXPECT_EQ(tableau['a'], 30'000'000);
    EXPECT_EQ(Classement(tableau), Caractere("a", 30'000'000, 100));
}

}  // namespace
