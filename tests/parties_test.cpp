// The parts of a corpus, which are its texts, end to end: the lexical table against the
// corpus's own counts, a word's course through the parts against the specificities of each
// part, the same from the texts and from their partial counts.
#include "outils.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Three texts whose words are shared unevenly, one of them without a word the others hold,
// and an empty one.
void Ecrire_les_parties(const Dossier& dossier)
{
    std::string a;
    std::string b;
    for (int k = 0; k < 300; ++k) {
        a += k % 3 == 0 ? "Le chat dort. " : "le chien mange, l'homme dort. ";
        b += k % 5 == 0 ? "un chien, le chien ; " : "la mort du chat, aujourd'hui. ";
    }
    dossier.ecrire("a", a);
    dossier.ecrire("b", b);
    dossier.ecrire("c", "le soleil et la lune\n");
    dossier.ecrire("vide", "");
}

const std::vector<std::string> PARTIES = {"a", "b", "c", "vide"};

}  // namespace

// Each row sums to the word's count in the corpus, each column to its part's words, and the
// rows come in the order of the corpus's ranking.
TEST(Parties, LeTableauLexicalADesSommesJustes)
{
    Dossier dossier;
    Ecrire_les_parties(dossier);
    for (const std::vector<std::string>& regle : {std::vector<std::string>{}, {"-L", "-i"}}) {
        const Execution tableau = Lancer(dossier, Avec(Avec(regle, {"--tableau"}), PARTIES));
        ASSERT_EQ(tableau.statut, 0) << tableau.erreurs;
        const std::vector<std::string> lignes = Lignes(tableau.sortie);
        ASSERT_GT(lignes.size(), 5U);
        EXPECT_EQ(lignes[0], "mot\ta\tb\tc\tvide\ttotal");
        // The ranking of the corpus, as -f writes it.
        const std::vector<std::string> classement
            = Lignes(Lancer(dossier, Avec(Avec(regle, {"-t", "-f"}), PARTIES)).sortie);
        ASSERT_EQ(classement.size(), lignes.size());
        std::vector<long> colonnes(4, 0);
        for (std::size_t r = 1; r < lignes.size(); ++r) {
            const std::vector<std::string> champs = Champs(lignes[r]);
            ASSERT_EQ(champs.size(), 6U) << lignes[r];
            EXPECT_EQ(champs[0] + "\t" + champs[5], Champs(classement[r])[0] + "\t" + Champs(classement[r])[1]);
            long somme = 0;
            for (std::size_t p = 0; p < 4; ++p) {
                somme += std::stol(champs[p + 1]);
                colonnes[p] += std::stol(champs[p + 1]);
            }
            EXPECT_EQ(somme, std::stol(champs[5])) << lignes[r];
        }
        for (std::size_t p = 0; p < 4; ++p) {
            const std::string mots = Lancer(dossier, Avec(Avec(regle, {"-t", "-m"}), {PARTIES[p]})).sortie;
            EXPECT_EQ("mots\t" + std::to_string(colonnes[p]) + "\n", mots) << PARTIES[p];
        }
        // -n keeps the first rows; the same from the partial counts, segments too.
        std::vector<std::string> partiels;
        for (const std::string& partie : PARTIES) {
            dossier.ecrire(partie + ".p", Lancer(dossier, Avec(Avec(regle, {"-s", "2", "-P"}), {partie})).sortie);
            partiels.push_back(partie + ".p");
        }
        const Execution premiers = Lancer(dossier, Avec(Avec(regle, {"--tableau", "-n", "3", "-s", "2"}), PARTIES));
        // After the ranking of the segments that -s asks, the first rows of the table.
        std::vector<std::string> trois = Lignes(premiers.sortie);
        trois.erase(trois.begin(), std::find(trois.begin(), trois.end(), lignes[0]));
        ASSERT_GE(trois.size(), 5U) << premiers.sortie;
        EXPECT_EQ(std::vector<std::string>(trois.begin(), trois.begin() + 4),
                  std::vector<std::string>(lignes.begin(), lignes.begin() + 4));
        EXPECT_EQ(trois[4], "segment\ta\tb\tc\tvide\ttotal");
        EXPECT_EQ(Lancer(dossier, Avec({"--fusionner", "--tableau", "-n", "3", "-s", "2"}, partiels)).sortie,
                  premiers.sortie);
    }
}

// A word's course: in each part its count and the part's words, and the specificity that the
// part's own specificities give it, also where the part lacks it.
TEST(Parties, LEvolutionDUnMotCommeLesSpecificitesDesParties)
{
    Dossier dossier;
    Ecrire_les_parties(dossier);
    const std::vector<std::string> regle = {"-L", "-i"};
    const Execution evolution
        = Lancer(dossier, Avec(Avec(regle, {"-t", "--evolution=chien", "--evolution=Mort"}), PARTIES));
    ASSERT_EQ(evolution.statut, 0) << evolution.erreurs;
    const std::vector<std::string> lignes = Lignes(evolution.sortie);
    ASSERT_EQ(lignes.size(), 9U) << evolution.sortie;
    EXPECT_EQ(lignes[0], "mot\tpartie\tnombre\tmots\tfrequence\tspecificite");
    // Each part's specificity of the word, from the parts' own, listed whatever their size.
    std::map<std::string, std::string> scores;
    for (const std::string& ligne : Lignes(
             Lancer(dossier, Avec(Avec(regle, {"-t", "--seuil=0", "--specificites-des-parties"}), PARTIES)).sortie)) {
        const std::vector<std::string> champs = Champs(ligne);
        scores[champs[0] + "/" + champs[1]] = champs.back();
    }
    for (std::size_t r = 1; r < lignes.size(); ++r) {
        const std::vector<std::string> champs = Champs(lignes[r]);
        ASSERT_EQ(champs.size(), 6U);
        const std::string mots = Lancer(dossier, Avec(Avec(regle, {"-t", "-m"}), {champs[1]})).sortie;
        EXPECT_EQ("mots\t" + champs[3] + "\n", mots);
        const std::string cle = champs[1] + "/" + champs[0];
        if (scores.count(cle) > 0) {
            EXPECT_EQ(champs[5], scores[cle]) << lignes[r];
        }
    }
    EXPECT_EQ(lignes[1].substr(0, 8), "chien\ta\t");
    EXPECT_EQ(lignes[5], "mort\ta\t0\t1500\t0.00\t" + Champs(lignes[5])[5]);
    // In sentences; and the same from the partial counts.
    const Execution phrases = Lancer(dossier, Avec(Avec(regle, {"--evolution=chien"}), PARTIES));
    EXPECT_EQ(Lignes(phrases.sortie)[0].rfind("Partie a : chien apparait 200 fois sur 1500 mots (1333.33 pour 10 000), "
                                              "spécificité +",
                                              0),
              0U)
        << phrases.sortie;
    std::vector<std::string> partiels;
    for (const std::string& partie : PARTIES) {
        dossier.ecrire(partie + ".p", Lancer(dossier, Avec(Avec(regle, {"-P"}), {partie})).sortie);
        partiels.push_back(partie + ".p");
    }
    EXPECT_EQ(Lancer(dossier, Avec({"--fusionner", "--evolution=chien"}, partiels)).sortie, phrases.sortie);
}

// Under --parties, each part's statistics are its text's own, under its name, then the
// whole's; in -t, every row starts with the part (`*` for the whole), every header with
// `partie`.  The same from the partial counts.
TEST(Parties, ChaqueStatistiqueDeChaquePartieEtDuTout)
{
    Dossier dossier;
    Ecrire_les_parties(dossier);
    const std::vector<std::string> statistiques
        = {"-L", "-i", "-c", "-o", "-m", "-f", "-l", "-r", "-s", "2", "-n", "4"};
    std::string texte;
    std::string colonnes;
    const auto en_colonnes = [](const std::string& rapport, const std::string& partie) {
        std::string lignes;
        for (const std::string& ligne : Lignes(rapport))
            lignes
                += (ligne.find("\tnombre\tpourcentage") != std::string::npos ? "partie" : partie) + "\t" + ligne + "\n";
        return lignes;
    };
    for (const std::string& partie : PARTIES) {
        texte += "Partie " + partie + " :\n" + Lancer(dossier, Avec(statistiques, {partie})).sortie;
        colonnes += en_colonnes(Lancer(dossier, Avec(Avec(statistiques, {"-t"}), {partie})).sortie, partie);
    }
    texte += "Ensemble :\n" + Lancer(dossier, Avec(statistiques, PARTIES)).sortie;
    colonnes += en_colonnes(Lancer(dossier, Avec(Avec(statistiques, {"-t"}), PARTIES)).sortie, "*");
    const Execution par_parties = Lancer(dossier, Avec(Avec(statistiques, {"--parties"}), PARTIES));
    EXPECT_EQ(par_parties.statut, 0);
    EXPECT_EQ(par_parties.sortie, texte);
    EXPECT_EQ(Lancer(dossier, Avec(Avec(statistiques, {"--parties", "-t"}), PARTIES)).sortie, colonnes);
    // Fewer threads than texts: each text counted on a thread of its own, used in order.
    EXPECT_EQ(Lancer(dossier, Avec(Avec(statistiques, {"--parties", "-j", "2"}), PARTIES)).sortie, texte);
    std::vector<std::string> partiels;
    for (const std::string& partie : PARTIES) {
        dossier.ecrire(partie + ".p", Lancer(dossier, {"-L", "-i", "-u", "-s", "2", "-P", partie}).sortie);
        partiels.push_back(partie + ".p");
    }
    std::vector<std::string> fusion = {"--fusionner", "--parties", "-t"};
    fusion.insert(fusion.end(), statistiques.begin() + 2, statistiques.end());
    std::vector<std::string> utf8 = {"-u"};
    EXPECT_EQ(Lancer(dossier, Avec(fusion, partiels)).sortie,
              Lancer(dossier, Avec(Avec(Avec(utf8, statistiques), {"--parties", "-t"}), PARTIES)).sortie);
}

TEST(Parties, LesUsagesRefuses)
{
    Dossier dossier;
    Ecrire_les_parties(dossier);
    const std::vector<std::pair<std::vector<std::string>, std::string>> cas = {
        {{"--tableau", "a", "-"},
         "stats-texte: les parties (--parties, --specificites-des-parties, --tableau, --evolution) "
         "relisent chaque texte : des fichiers, non l'entrée standard\n"},
        {{"--evolution=deux mots", "a", "b"},
         "stats-texte: --evolution suit un mot, et « deux mots » n'en est pas un\n"},
        {{"--parties", "a", "b"},
         "stats-texte: --parties va avec une statistique (-c, -o, -m, -f, -l, -r, -s, -S), "
         "--specificites-des-parties, --tableau ou --evolution\n"},
        {{"-g", "--tableau", "a"},
         "stats-texte: -g dessine un classement ou une concordance : il va avec -o, -f, -s, "
         "-S, -k, --specificites-des-parties, --evolution ou --cooccurrents\n"},
    };
    for (const auto& [arguments, message] : cas) {
        const Execution e = Lancer(dossier, arguments);
        EXPECT_EQ(e.statut, 2) << message;
        EXPECT_EQ(e.erreurs.substr(0, e.erreurs.find('\n') + 1), message);
        EXPECT_EQ(e.sortie, "");
    }
}
