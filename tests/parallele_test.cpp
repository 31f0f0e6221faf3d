// Counting on several threads against the single loop, end to end: every statistic, in every
// mode, on texts whose words, UTF-8 sequences, long words and runs of zero bytes fall on
// every boundary of ranges made small for the test.
#include "outils.hpp"
#include "transcrits.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Texts of about 20 KB: pieces that cross any cut, in random order.
std::vector<std::string> Textes()
{
    const std::vector<std::string> pieces = {
        "Le chat, le chat. ",
        "l'homme ",
        "aujourd\xe2\x80\x99hui ",
        "porte-monnaie ",
        "\xc3\xa9t\xc3\xa9 ",
        "E\xcc\x81TE\xcc\x81 ",
        "\xe6\x9d\xb1\xe4\xba\xac ",
        "\xf0\x9f\x98\x80",
        "\n",
        "\t",
        "\xff",
        "\xc3",
        "\x80\x80\x80",
        std::string(300, 'x') + " ",
        std::string(200, '\0'),
        "a--b ",
        "(qu'il) ",
        "STRASSE Stra\xc3\x9f"
        "e ",
        "9,5 ",
        // Separators of two and three bytes, which a cut may fall inside.
        "\xc2\xab" + std::string(40, 'g') + "\xc2\xbb",
        std::string(30, 'h') + "\xe2\x80\xa6" + std::string(30, 'k'),
    };
    std::vector<std::string> textes;
    std::mt19937 hasard(29);
    for (int t = 0; t < 3; ++t) {
        std::string texte;
        while (texte.size() < 20'000)
            texte += pieces[hasard() % pieces.size()];
        textes.push_back(texte);
    }
    // One long word across every range, and a text of zero bytes with words at its ends.
    textes.push_back("debut " + std::string(15'000, 'w') + " fin");
    textes.push_back("ab" + std::string(18'000, '\0') + "cd ef");
    return textes;
}

// Under the sanitizers, every program runs many times slower: one pair of range size and
// thread count in `pas`, taken across the whole table, each run under their checks.
bool Essayer(std::size_t tour, std::size_t pas)
{
    return !Avec_sanitizers() || tour % pas == 0;
}

// Each text is a test of its own, so that the slow builds of the sanitizers share them out.
class ParalleleParTexte : public testing::TestWithParam<std::size_t> { };

TEST_P(ParalleleParTexte, CommeLaBoucleSimple)
{
    const std::vector<std::vector<std::string>> modes = {
        {}, {"-u"}, {"-i"}, {"-L"}, {"-L", "-i", "-u"}, {"-t"}, {"-L", "-t"},
    };
    const std::vector<std::string> statistiques = {"-c", "-o", "-m", "-f", "-l", "-r"};
    if (GetParam() >= Textes().size())
        GTEST_SKIP() << "the texts of the other tests";
    Dossier dossier;
    {
        const std::string nom = "texte" + std::to_string(GetParam());
        dossier.ecrire(nom, Textes()[GetParam()]);
        for (const auto& mode : modes) {
            std::vector<std::string> arguments = mode;
            arguments.insert(arguments.end(), statistiques.begin(), statistiques.end());
            std::vector<std::string> seul = arguments;
            seul.insert(seul.end(), {"-j", "1", nom});
            const Execution reference = Lancer(dossier, seul);
            ASSERT_EQ(reference.statut, 0) << reference.erreurs;
            // Each thread's table of words, emptied into the shared partitions whenever it
            // fills: at its first word, keeping its frequent words, or never before the end.
            const char* capacites[] = {"1", "40", "3", "1000000"};
            std::size_t tour = 0;
            for (const char* plage : {"7", "61", "1000"}) {
                for (const char* fils : {"2", "3", "7", "16", "0"}) {
                    const std::string capacite = capacites[tour % std::size(capacites)];
                    if (!Essayer(tour++, 3))
                        continue;
                    std::vector<std::string> plusieurs = arguments;
                    plusieurs.insert(
                        plusieurs.end(),
                        {"-j", fils, std::string("--taille-de-plage=") + plage, "--capacite-de-table=" + capacite});
                    // From the file, cut into ranges; from a pipe, read in chunks.
                    std::vector<std::string> fichier = plusieurs;
                    fichier.push_back(nom);
                    const Execution resultat = Lancer(dossier, fichier);
                    EXPECT_EQ(resultat.sortie, reference.sortie)
                        << nom << " -j " << fils << " plage " << plage << " table " << capacite;
                    EXPECT_EQ(resultat.statut, 0) << resultat.erreurs;
                    std::vector<std::string> par_tube = {"sh", "-c", "cat \"$0\" | \"$@\" -", nom, Programme()};
                    par_tube.insert(par_tube.end(), plusieurs.begin(), plusieurs.end());
                    const Execution lu = Executer(dossier, par_tube);
                    EXPECT_EQ(lu.sortie, reference.sortie)
                        << nom << " par un tube, -j " << fils << " plage " << plage << " table " << capacite;
                    EXPECT_EQ(lu.statut, 0) << lu.erreurs;
                }
            }
        }
    }
}

// Segments cross the ends of ranges and of pipe chunks: each range reads on as far as its
// last segment needs, and sentences end on every side of a cut.
TEST_P(ParalleleParTexte, LesSegmentsCommeLaBoucleSimple)
{
    std::vector<std::string> textes = Textes();
    std::string phrases;
    std::mt19937 hasard(41);
    const std::vector<std::string> pieces
        = {"de la mer ", "De la ", "MER. ", "\n\n", "\n \xc2\xa0\n", "\xe2\x80\xa6", "a\n", "x; ", "l'homme "};
    while (phrases.size() < 20'000)
        phrases += pieces[hasard() % pieces.size()];
    textes.push_back(phrases);
    Dossier dossier;
    {
        const std::string nom = "texte" + std::to_string(GetParam());
        dossier.ecrire(nom, textes.at(GetParam()));
        for (const std::vector<std::string>& mode :
             {std::vector<std::string>{"-s", "2"}, {"-L", "-i", "-s", "3", "-f"}, {"-L", "-s", "10", "-t"}}) {
            std::vector<std::string> seul = mode;
            seul.insert(seul.end(), {"-j", "1", nom});
            const Execution reference = Lancer(dossier, seul);
            ASSERT_EQ(reference.statut, 0) << reference.erreurs;
            std::size_t tour = 0;
            for (const char* plage : {"7", "61", "1000"}) {
                for (const char* fils : {"2", "7", "0"}) {
                    if (!Essayer(tour++, 4))  // the diagonal of the table
                        continue;
                    std::vector<std::string> plusieurs = mode;
                    plusieurs.insert(plusieurs.end(), {"-j", fils, std::string("--taille-de-plage=") + plage, nom});
                    EXPECT_EQ(Lancer(dossier, plusieurs).sortie, reference.sortie)
                        << nom << " -j " << fils << " plage " << plage;
                    std::vector<std::string> par_tube = {"sh", "-c", "cat \"$0\" | \"$@\" -", nom, Programme()};
                    par_tube.insert(par_tube.end(), plusieurs.begin(), plusieurs.end() - 1);
                    EXPECT_EQ(Executer(dossier, par_tube).sortie, reference.sortie)
                        << nom << " par un tube, -j " << fils << " plage " << plage;
                }
            }
        }
    }
}

// The concordance of a file, searched range by range on every core, filtered before it is
// split, and written in the order of the text, is the single loop's, which a pipe gets: with
// spellings that only the rule makes one form (the Kelvin sign, a ligature, the typographic
// apostrophe, decomposed accents), a form beyond ASCII, and a form in every other word.
TEST_P(ParalleleParTexte, LaConcordanceCommeLaBoucleSimple)
{
    std::vector<std::string> textes = Textes();
    std::string formes;
    std::mt19937 hasard(43);
    const std::vector<std::string> pieces
        = {"\xe2\x84\xaa ",        "\xef\xac\x81n ",     "fin ", "FIN\n", "aujourd\xe2\x80\x99hui ", "l'homme ",
           "e\xcc\x81te\xcc\x81 ", "\xc3\xa9t\xc3\xa9 ", "k ",   "\t\n",  std::string(90, 'y') + " "};
    while (formes.size() < 20'000)
        formes += pieces[hasard() % pieces.size()];
    textes.push_back(formes);
    Dossier dossier;
    {
        const std::string nom = "texte" + std::to_string(GetParam());
        dossier.ecrire(nom, textes.at(GetParam()));
        for (const std::vector<std::string>& mode : {std::vector<std::string>{"-k", "le", "-k", "chat"},
                                                     {"-L", "-i", "-k", "chat", "-k", "homme", "-t"},
                                                     {"-L", "-i", "-k", "fin", "-k", "K", "-n", "100"},
                                                     {"-L", "-k", "aujourd'hui", "-k", "\xc3\xa9t\xc3\xa9"},
                                                     {"-L", "-k", "K", "-t"},
                                                     {"-i", "-k", "x", "-g"},
                                                     {"-L", "-i", "-k", "k", "-g"}}) {
            std::vector<std::string> seul = mode;
            seul.insert(seul.end(), {"-j", "1", nom});
            const Execution reference = Lancer(dossier, seul, "", {"COLUMNS=70"});
            ASSERT_EQ(reference.statut, 0) << reference.erreurs;
            std::size_t tour = 0;
            for (const char* plage : {"7", "61", "1000"}) {
                for (const char* fils : {"2", "7", "0"}) {
                    if (!Essayer(tour++, 4))  // the diagonal of the table
                        continue;
                    std::vector<std::string> plusieurs = mode;
                    plusieurs.insert(plusieurs.end(), {"-j", fils, std::string("--taille-de-plage=") + plage, nom});
                    const Execution execution = Lancer(dossier, plusieurs, "", {"COLUMNS=70"});
                    EXPECT_EQ(execution.sortie, reference.sortie)
                        << nom << " " << mode[1] << " -j " << fils << " plage " << plage;
                    // Under -L, the bytes that are not UTF-8, counted without splitting the text.
                    EXPECT_EQ(execution.erreurs, reference.erreurs)
                        << nom << " " << mode[1] << " -j " << fils << " plage " << plage;
                }
            }
            std::vector<std::string> par_tube = {"sh", "-c", "cat \"$0\" | \"$@\" -", nom, Programme()};
            par_tube.insert(par_tube.end(), mode.begin(), mode.end());
            EXPECT_EQ(Executer(dossier, par_tube, "", {"COLUMNS=70"}).sortie, reference.sortie)
                << nom << " par un tube";
        }
    }
}

// Where no place to cut the text stands near an occurrence, the threads' search reads on as
// the single loop does: a word cut short by a zero byte whose run goes on far, and words
// joined by doubled apostrophes and hyphens, which hold no separator.
TEST(Parallele, LaConcordanceLoinDesCoupures)
{
    Dossier dossier;
    std::string zero("a le\0", 5);
    zero.append(3000, 'y');
    for (int k = 0; k < 300; ++k)
        zero += "le fin ";
    dossier.ecrire("zero", zero);
    std::string joints;
    for (int k = 0; k < 200; ++k) {
        joints += "x ";
        for (int j = 0; j < 60; ++j)
            joints += k % 2 == 0 ? "a''" : "a--";
        joints += "le fin\n";
    }
    dossier.ecrire("joints", joints);
    struct Cas {
        std::string nom;
        std::vector<std::string> regle;
        std::string occurrences;  // as -f counts them
    };
    for (const Cas& c : {Cas{"zero", {}, "300"}, Cas{"joints", {"-L"}, "200"}}) {
        std::vector<std::string> frequences = c.regle;
        frequences.insert(frequences.end(), {"-t", "-f", c.nom});
        EXPECT_NE(Lancer(dossier, frequences).sortie.find("\nle\t" + c.occurrences + "\t"), std::string::npos);
        std::vector<std::string> seul = c.regle;
        seul.insert(seul.end(), {"-t", "-k", "le", "-j", "1", c.nom});
        const Execution reference = Lancer(dossier, seul);
        EXPECT_EQ(std::count(reference.sortie.begin(), reference.sortie.end(), '\n'), std::stoi(c.occurrences) + 1);
        for (const char* fils : {"4", "15"})
            for (const char* plage : {"512", "4096"}) {
                std::vector<std::string> plusieurs = c.regle;
                plusieurs.insert(plusieurs.end(),
                                 {"-t", "-k", "le", "-j", fils, std::string("--taille-de-plage=") + plage, c.nom});
                EXPECT_EQ(Lancer(dossier, plusieurs).sortie, reference.sortie)
                    << c.nom << " -j " << fils << " " << plage;
            }
    }
}

// More occurrences than the first search keeps, about 1.5 million: the ranges past that
// are searched again when their lines are written, and every line is the single loop's,
// the last one's number too.
TEST(Parallele, LaConcordanceAuDelaDeCeQuiEstGarde)
{
    // Two million lines take minutes under the sanitizers; the other concordances run there.
    if (Avec_sanitizers())
        GTEST_SKIP() << "trop lent sous les sanitizers";
    Dossier dossier;
    std::string texte;
    std::mt19937 hasard(71);
    const std::vector<std::string> pieces = {"x ", "x ", "x ", "y\n", "\xc3\xa9t\xc3\xa9 ", "X. "};
    while (texte.size() < 8'000'000)
        texte += pieces[hasard() % pieces.size()];
    dossier.ecrire("texte", texte);
    const std::vector<std::string> seul = {"-L", "-i", "-k", "x", "-j", "1", "texte"};
    const Execution reference = Lancer(dossier, seul, "", {"COLUMNS=12"});
    ASSERT_EQ(reference.statut, 0) << reference.erreurs;
    ASSERT_GT(std::count(reference.sortie.begin(), reference.sortie.end(), '\n'), 1'700'000);
    const std::vector<std::string> plusieurs = {"-L", "-i", "-k", "x", "-j", "4", "--taille-de-plage=65536", "texte"};
    const Execution execution = Lancer(dossier, plusieurs, "", {"COLUMNS=12"});
    EXPECT_EQ(execution.statut, 0) << execution.erreurs;
    EXPECT_TRUE(execution.sortie == reference.sortie);
}

// The texts of Textes(), and the one that each test adds to them.
INSTANTIATE_TEST_SUITE_P(Textes, ParalleleParTexte, testing::Range<std::size_t>(0, 6));

// The dialogue counts with every thread too: its screens do not change.
TEST(Parallele, LeDialogueNeChangePas)
{
    Dossier dossier;
    dossier.ajouter_clear();
    dossier.ecrire("texte.txt", Textes()[0]);
    const std::string touches = "1\n1\n2\n3\n2\n1\n2\n3\n0\n";
    const Execution seul = Executer(dossier, {Programme(), "-j", "1", "texte.txt"}, touches, {Path_avec(dossier)});
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-j", "5"}, std::vector<std::string>{"-L", "-i", "-u", "-j", "3"}}) {
        std::vector<std::string> commande = {Programme()};
        commande.insert(commande.end(), options.begin(), options.end());
        std::vector<std::string> reference = commande;
        reference.back() = "1";
        reference.emplace_back("texte.txt");
        commande.insert(commande.end(), {"--taille-de-plage=100", "texte.txt"});
        const Execution attendu = Executer(dossier, reference, touches, {Path_avec(dossier)});
        const Execution resultat = Executer(dossier, commande, touches, {Path_avec(dossier)});
        EXPECT_EQ(resultat.sortie, attendu.sortie);
        EXPECT_EQ(resultat.statut, 0);
    }
    EXPECT_NE(seul.sortie.find(MENU_MOTS), std::string::npos);
}

TEST(Parallele, NombreDeFils)
{
    Dossier dossier;
    dossier.ecrire("chat.txt", "Le chat, le chat.");
    EXPECT_EQ(Lancer(dossier, {"-m", "-j", "4", "chat.txt"}).sortie, Mots(4));
    EXPECT_EQ(Lancer(dossier, {"-m", "--fils=0", "chat.txt"}).sortie, Mots(4));
    const Execution refuse = Lancer(dossier, {"-m", "-j", "deux", "chat.txt"});
    EXPECT_EQ(refuse.statut, 2);
    EXPECT_EQ(refuse.erreurs.rfind("stats-texte: -j attend un nombre entier positif ou nul : deux\n", 0), 0u)
        << refuse.erreurs;
    EXPECT_EQ(Lancer(dossier, {"-m", "--fils=1.5", "chat.txt"}).statut, 2);
}

}  // namespace
