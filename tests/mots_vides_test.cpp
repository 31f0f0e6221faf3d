// Stop words, end to end: left out of what is shown, against the report without them filtered
// by the test's own reading of the list; never out of the counts, the totals or the partial
// counts; a list that cannot be read refused before anything is written.
#include "outils.hpp"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string TEXTE = "Le chat de la voisine dort. La voisine anticonstitutionnellement aime le chat. "
                          "L'homme et le chat, le chien de l'homme ; un chien dort.\n";

// Comments, blank lines, white space around a word, a capital that -i folds, an elision.
const std::string LISTE = "# mots-outils\n\nle\n  la  # article\nDe\nl'\net\nun\nanticonstitutionnellement\n";

// The list as the test reads it, folded as -i folds it.
const std::set<std::string> VIDES = {"le", "la", "de", "l'", "et", "un", "anticonstitutionnellement"};

// The rows of a -t ranking whose first field is not in the list; a segment's first or last
// word neither.
std::string Sans_les_vides(const std::string& rapport)
{
    std::string gardees;
    for (const std::string& ligne : Lignes(rapport)) {
        const std::string premier = Champs(ligne)[0];
        const std::string dernier = premier.substr(premier.rfind(' ') + 1);
        if (VIDES.count(premier.substr(0, premier.find(' '))) == 0 && VIDES.count(dernier) == 0)
            gardees += ligne + "\n";
    }
    return gardees;
}

}  // namespace

// The rankings, the segments, the specificities and the lexical table are those of the report
// without the list, less its words; every count and percentage stays the same.
TEST(MotsVides, LaissesDeCoteDeCeQuiSEcritSeulement)
{
    Dossier dossier;
    dossier.ecrire("t", TEXTE);
    dossier.ecrire("u", "Le chien de la maison. Un chat noir.\n");
    dossier.ecrire("vides", LISTE);
    const std::vector<std::string> regle = {"-L", "-i", "-t"};
    for (const std::vector<std::string>& fils : {std::vector<std::string>{"-j", "1"}, {"-j", "3"}}) {
        for (const std::vector<std::string>& statistique :
             {std::vector<std::string>{"-f"}, {"-s", "2"}, {"-S", "u", "--seuil=0"}, {"--tableau", "u"}}) {
            const std::vector<std::string> sans = Avec(Avec(regle, fils), Avec(statistique, {"t"}));
            const Execution tout = Lancer(dossier, sans);
            const Execution filtre = Lancer(dossier, Avec({"--mots-vides=vides"}, sans));
            ASSERT_EQ(filtre.statut, 0) << filtre.erreurs;
            EXPECT_EQ(filtre.sortie, Sans_les_vides(tout.sortie)) << statistique.front();
            EXPECT_NE(filtre.sortie, tout.sortie) << statistique.front();
        }
    }
    // The totals are the text's.
    EXPECT_EQ(Lancer(dossier, {"-L", "-i", "-t", "-m", "--mots-vides=vides", "t"}).sortie,
              Lancer(dossier, {"-L", "-i", "-t", "-m", "t"}).sortie);
}

// The summary's hapaxes and longest word leave the list's words out, and it says how many
// occurrences they make.
TEST(MotsVides, LeResumeDitCeQuIlLaisse)
{
    Dossier dossier;
    dossier.ecrire("t", TEXTE);
    dossier.ecrire("vides", LISTE);
    std::int64_t hapax = 0;
    std::int64_t laisses = 0;
    for (const std::string& ligne : Lignes(Lancer(dossier, {"-L", "-i", "-t", "-f", "t"}).sortie)) {
        const std::vector<std::string> champs = Champs(ligne);
        if (champs[0] == "mot")
            continue;
        const std::int64_t nombre = std::stoll(champs[1]);
        if (VIDES.count(champs[0]) > 0)
            laisses += nombre;
        else
            hapax += nombre == 1 ? 1 : 0;
    }
    const std::vector<std::string> resume
        = Lignes(Lancer(dossier, {"-L", "-i", "-t", "-r", "--mots-vides=vides", "t"}).sortie);
    ASSERT_EQ(resume.size(), 6U);
    EXPECT_EQ(resume[1], "mots\t25");
    EXPECT_EQ(resume[3], "hapax\t" + std::to_string(hapax));
    EXPECT_EQ(resume[4], "mots_vides\t" + std::to_string(laisses));
    EXPECT_EQ(resume[5], "plus_long\tvoisine\t7");
}

// A partial count is the same with the list or without; a merge leaves its words out as the
// report does.
TEST(MotsVides, LesComptagesPartielsGardentTout)
{
    Dossier dossier;
    dossier.ecrire("t", TEXTE);
    dossier.ecrire("vides", LISTE);
    const Execution partiel = Lancer(dossier, {"-L", "-i", "-s", "2", "-P", "t"});
    EXPECT_EQ(Lancer(dossier, {"-L", "-i", "-s", "2", "-P", "--mots-vides=vides", "t"}).sortie, partiel.sortie);
    dossier.ecrire("t.p", partiel.sortie);
    EXPECT_EQ(Lancer(dossier, {"--fusionner", "-f", "-r", "-s", "2", "--mots-vides=vides", "t.p"}).sortie,
              Lancer(dossier, {"-L", "-i", "-f", "-r", "-s", "2", "--mots-vides=vides", "t"}).sortie);
}

// The list installed with the program leaves the function words of French out.
TEST(MotsVides, LaListeFrancaise)
{
    Dossier dossier;
    dossier.ecrire("t", TEXTE);
    const Execution e = Lancer(dossier, {"-L", "-i", "-t", "-f", "--mots-vides=fr", "t"});
    ASSERT_EQ(e.statut, 0) << e.erreurs;
    EXPECT_EQ(Lignes(e.sortie)[1], "chat\t3\t12.000000");
    for (const std::string mot : {"le\t", "la\t", "de\t", "l'\t", "et\t", "un\t"})
        EXPECT_EQ(e.sortie.find("\n" + mot), std::string::npos) << mot;
}

TEST(MotsVides, LesListesRefusees)
{
    Dossier dossier;
    dossier.ecrire("t", TEXTE);
    dossier.ecrire("coupee", "le\nchemin de fer\n");
    dossier.ecrire("latin1", "le\ncaf\xe9\n");
    dossier.ecrire("nul", std::string("le\n\0\n", 5));
    dossier.ecrire("longue", "le\n" + std::string((1 << 20) + 1, 'x') + "\n");
    dossier.ecrire("vide", "");
    Executer(dossier, {"mkdir", "dossier"});
    const std::vector<std::tuple<std::string, std::string, int>> cas = {
        {"absente", "stats-texte: absente: No such file or directory\n", 1},
        {"dossier", "stats-texte: dossier: Is a directory\n", 1},
        {"latin1", "stats-texte: latin1:2: ce n'est pas de l'UTF-8\n", 1},
        {"nul", "stats-texte: nul:2: octet nul : ce n'est pas une liste de mots\n", 1},
        {"longue", "stats-texte: longue:2: ligne de plus de 1 Mio : ce n'est pas une liste de mots\n", 1},
        {"coupee", "stats-texte: coupee:2: « chemin de fer » fait 3 mots selon la règle : un mot par ligne\n", 2},
    };
    for (const auto& [liste, message, statut] : cas) {
        const Execution e = Lancer(dossier, {"-L", "-f", "--mots-vides=" + liste, "t"}, "", {"LC_ALL=C"});
        EXPECT_EQ(e.statut, statut) << liste;
        EXPECT_EQ(e.erreurs, message);
        EXPECT_EQ(e.sortie, "") << liste;
    }
    // An empty list leaves nothing out.
    EXPECT_EQ(Lancer(dossier, {"-L", "-f", "-r", "--mots-vides=vide", "t"}).sortie,
              Lancer(dossier, {"-L", "-f", "-r", "t"}).sortie);
    const Execution seule = Lancer(dossier, {"--mots-vides=fr", "t"});
    EXPECT_EQ(seule.statut, 2);
}
