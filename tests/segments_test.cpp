// The segments that repeat (-s N), end to end: where sentences end under each rule, the
// ranking's order and figures, its place among the other statistics, and bad lengths refused.
#include "outils.hpp"
#include "transcrits.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Cas {
    const char* nom;
    std::vector<std::string> arguments;  // the text is the file «t»
    std::string texte;
    std::string sortie;
};

void PrintTo(const Cas& cas, std::ostream* flux)
{
    *flux << cas.nom;
}

const std::string EN_TETE = "segment\tnombre\tpourcentage\n";

const Cas CAS[] = {
    // Each delimiter that ends a sentence under the byte rule: «b a» never forms.
    {"fins_de_phrase_des_octets", {"-t", "-s", "2"}, "a b. a b! a b? a b; a b: a b", EN_TETE + "a b\t6\t100.000000\n"},
    // Commas, quotes, parentheses and a single line feed end nothing.
    {"separateurs_qui_ne_finissent_rien",
     {"-t", "-L", "-s", "2"},
     "a b, a b \xc2\xab a b\xc2\xbb (a b)\na b",
     EN_TETE + "a b\t5\t55.555556\nb a\t4\t44.444444\n"},
    // Under the letter rule, the ellipsis and a blank line end sentences too, the blank line
    // holding any white space, a no-break space included.
    {"fins_de_phrase_des_lettres",
     {"-t", "-L", "-s", "2"},
     "a b\xe2\x80\xa6 a b\n\na b\n \xc2\xa0\t\na b. a b",
     EN_TETE + "a b\t5\t100.000000\n"},
    // Under the byte rule, a line feed is no delimiter: «b\n\na» is one word.
    {"ligne_blanche_des_octets",
     {"-t", "-s", "2"},
     "a b\n\na b. a b\n\na b",
     EN_TETE + "b\\n\\na b\t2\t50.000000\na b\\n\\na\t2\t50.000000\n"},
    {"une_lettre_entre_deux_sauts", {"-t", "-L", "-s", "2"}, "a b\nc\na b", EN_TETE + "a b\t2\t50.000000\n"},
    // Folded, «De la» and «de la» are one segment; ties in the reverse order of first
    // occurrence, as words are ranked.
    {"casse_et_egalites",
     {"-L", "-i", "-s", "2"},
     "De la mer. de la MER; la mer de la",
     "Le segment la mer apparait 3 fois et a comme pourcentage relatif 42.857143 %\n"
     "Le segment de la apparait 3 fois et a comme pourcentage relatif 42.857143 %\n"},
    {"dix_mots",
     {"-t", "-s", "10"},
     "1 2 3 4 5 6 7 8 9 10 11. 1 2 3 4 5 6 7 8 9 10",
     EN_TETE + "1 2 3 4 5 6 7 8 9 10\t2\t66.666667\n"},
    {"plus_court_que_le_segment", {"-t", "-s", "5"}, "un deux trois. un deux trois", EN_TETE},
    {"vide", {"-s", "2"}, "", ""},
    {"premiers", {"-t", "-n", "1", "-s", "2"}, "a b c a b c", EN_TETE + "b c\t2\t40.000000\n"},
    // After the summary, whatever the order of the options.
    {"apres_le_resume",
     {"-s", "2", "-r", "-m", "-t"},
     "a b a b",
     "mots\t4\nlignes\t1\nmots\t4\nmots_distincts\t2\nhapax\t0\nplus_long\ta\t1\n" + EN_TETE + "a b\t2\t66.666667\n"},
};

class Segments : public testing::TestWithParam<Cas> { };

TEST_P(Segments, Classement)
{
    const Cas& cas = GetParam();
    Dossier dossier;
    dossier.ecrire("t", cas.texte);
    std::vector<std::string> arguments = cas.arguments;
    arguments.emplace_back("t");
    const Execution fichier = Lancer(dossier, arguments);
    EXPECT_EQ(fichier.sortie, cas.sortie);
    EXPECT_EQ(fichier.erreurs, "");
    EXPECT_EQ(fichier.statut, 0);
    arguments.back() = "-";
    EXPECT_EQ(Lancer(dossier, arguments, cas.texte).sortie, cas.sortie) << "par l'entrée standard";
}

INSTANTIATE_TEST_SUITE_P(Table, Segments, testing::ValuesIn(CAS),
                         [](const testing::TestParamInfo<Cas>& info) { return std::string(info.param.nom); });

std::string Blocs(int n)
{
    std::string blocs;
    for (int i = 0; i < n; ++i)
        blocs += "\u2588";
    return blocs;
}

// Bars as -f draws them: the first fills the room that the line leaves, 27 columns of 40.
TEST(Segments, Graphique)
{
    Dossier dossier;
    dossier.ecrire("t", "a b a b a b. c d c d");
    const Execution resultat = Lancer(dossier, {"-g", "-s", "2", "t"}, "", {"COLUMNS=40"});
    EXPECT_EQ(resultat.sortie,
              "a b " + Blocs(27)
                  + " 3 37.5 %\n"
                    "c d "
                  + Blocs(18) + std::string(10, ' ')
                  + "2 25.0 %\n"
                    "b a "
                  + Blocs(18) + std::string(10, ' ') + "2 25.0 %\n");
    EXPECT_EQ(resultat.statut, 0);
}

TEST(Segments, LongueursRefusees)
{
    Dossier dossier;
    dossier.ecrire("t", "a b");
    for (const char* longueur : {"1", "11", "0", "deux", ""}) {
        const Execution resultat = Lancer(dossier, {"-s", longueur, "t"});
        EXPECT_EQ(resultat.statut, 2) << longueur;
        EXPECT_EQ(resultat.sortie, "");
        const std::string attendu = *longueur == '\0'
            ? "stats-texte: argument manquant pour -s\n"
            : "stats-texte: -s attend un nombre de mots de 2 à 10 : " + std::string(longueur) + "\n";
        EXPECT_EQ(resultat.erreurs.substr(0, resultat.erreurs.find('\n') + 1), attendu) << longueur;
    }
    EXPECT_EQ(Lancer(dossier, {"--segments=12", "t"})
                  .erreurs.rfind("stats-texte: --segments attend un nombre de mots de 2 à 10 : 12\n", 0),
              0u);
}

}  // namespace
