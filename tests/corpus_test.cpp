// Several texts on the command line, end to end: one corpus, whose report is byte for byte
// what the merge of their partial counts writes, whatever the rule, the statistics, the
// threads or the way each text comes in; the concordance of each under its name.
#include "outils.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Texts whose edges would join words, segments or lines if the corpus ran them together: a
// last line without a line feed, an elision and a word cut at the end, an empty text, CRLF,
// bytes that are no UTF-8, and a text long enough to be cut into ranges.
void Ecrire_les_textes(const Dossier& dossier)
{
    dossier.ecrire("a", "L'\xc3\xa9t\xc3\xa9 de l'homme, le chat dort. Le chat l'");
    dossier.ecrire("b", "homme dort\r\nle chat le chat\n");
    dossier.ecrire("vide", "");
    dossier.ecrire("c", "caf\xe9 le chat\xff le\n\nchat");
    std::string long_texte;
    for (int k = 0; long_texte.size() < 40'000; ++k)
        long_texte += k % 7 == 0 ? "le chat dort.\n" : "l'homme du chat, aujourd'hui ";
    dossier.ecrire("d", long_texte);
}

const std::vector<std::string> TEXTES = {"a", "b", "vide", "c", "d"};

// Each text's partial count, in one file each, by the rule and with the segments asked.
std::vector<std::string> Partiels(const Dossier& dossier, const std::vector<std::string>& regle)
{
    std::vector<std::string> partiels;
    for (const std::string& texte : TEXTES) {
        const Execution partiel = Lancer(dossier, Avec(Avec(regle, {"-s", "2", "-P"}), {texte}));
        EXPECT_EQ(partiel.statut, 0) << texte;
        partiels.push_back(dossier.ecrire(texte + ".partiel", partiel.sortie));
    }
    return partiels;
}

}  // namespace

TEST(Corpus, CommeLaFusionDeSesComptagesPartiels)
{
    Dossier dossier;
    Ecrire_les_textes(dossier);
    const std::vector<std::vector<std::string>> regles = {{}, {"-L"}, {"-L", "-i", "-u"}, {"-i"}};
    const std::vector<std::vector<std::string>> statistiques
        = {{"-c", "-o", "-m", "-f", "-l", "-r"}, {"-t", "-f", "-s", "2", "-r"}, {"-g", "-f", "-o", "-n", "5"}};
    for (const auto& regle : regles) {
        const std::vector<std::string> partiels = Partiels(dossier, regle);
        for (const auto& statistique : statistiques) {
            const Execution fusion = Lancer(dossier, Avec(Avec({"--fusionner"}, statistique), partiels));
            ASSERT_EQ(fusion.statut, 0) << fusion.erreurs;
            const std::string quoi = regle.empty() ? "octets" : regle.back();
            // One loop, or ranges of the long text on threads.
            for (const std::vector<std::string>& fils :
                 {std::vector<std::string>{"-j", "1"}, {"-j", "4", "--taille-de-plage=4096"}}) {
                const Execution corpus = Lancer(dossier, Avec(Avec(Avec(regle, fils), statistique), TEXTES));
                EXPECT_EQ(corpus.sortie, fusion.sortie) << quoi << " " << statistique[0] << " -j " << fils[1];
                EXPECT_EQ(corpus.statut, 0);
            }
            // A text on standard input among the files.
            const std::vector<std::string> tube
                = Avec(Avec(Avec({"sh", "-c", "cat b | \"$@\"", "sh", Programme()}, regle), statistique),
                       {"a", "-", "vide", "c", "d"});
            EXPECT_EQ(Executer(dossier, tube).sortie, fusion.sortie) << quoi << " " << statistique[0] << " par un tube";
        }
        // The partial counts of several texts, written at once, merge into the same corpus.
        const Execution ensemble = Lancer(dossier, Avec(Avec(regle, {"-s", "2", "-P"}), TEXTES));
        ASSERT_EQ(ensemble.statut, 0);
        const std::vector<std::string> rapport = {"-f", "-s", "2", "-r", "-c"};
        EXPECT_EQ(Lancer(dossier, Avec(Avec({"--fusionner"}, rapport), {"-"}), ensemble.sortie).sortie,
                  Lancer(dossier, Avec(Avec(regle, rapport), TEXTES)).sortie);
    }
}

// The concordance of a corpus: each text's, in their order, under its name; in -t, one header
// and a first column that names the text.  -n keeps the first occurrences of each text, as
// grep -m does of each file.
TEST(Corpus, LaConcordanceDeChaqueTexte)
{
    Dossier dossier;
    Ecrire_les_textes(dossier);
    std::string attendu;
    for (const char* texte : {"a", "b", "c"})
        attendu
            += "Texte " + std::string(texte) + " :\n" + Lancer(dossier, {"-L", "-k", "chat", "-n", "2", texte}).sortie;
    EXPECT_EQ(Lancer(dossier, {"-L", "-k", "chat", "-n", "2", "a", "b", "c"}).sortie, attendu);
    const Execution colonnes = Lancer(dossier, {"-L", "-t", "-k", "homme", "a", "b", "vide"});
    EXPECT_EQ(colonnes.sortie,
              "texte\tligne\toctet\tavant\toccurrence\tapr\xc3\xa8s\n"
              "a\t1\t13\tL'\xc3\xa9t\xc3\xa9 de l'\thomme\t, le chat dort. Le chat l'\n"
              "b\t1\t0\t\thomme\t dort\\r\\nle chat le chat\\n\n");
    // The statistics of the corpus come first, then each text's lines, standard input too.
    const Execution ensemble = Executer(
        dossier, {"sh", "-c", "cat b | \"$@\"", "sh", Programme(), "-L", "-m", "-t", "-k", "dort", "a", "-"});
    EXPECT_EQ(ensemble.sortie,
              "mots\t17\ntexte\tligne\toctet\tavant\toccurrence\tapr\xc3\xa8s\n"
              "a\t1\t28\tL'\xc3\xa9t\xc3\xa9 de l'homme, le chat \tdort\t. Le chat l'\n"
              "-\t1\t6\thomme \tdort\t\\r\\nle chat le chat\\n\n");
}

// A text that cannot be read leaves nothing of the corpus written; each text that is not
// UTF-8 is named.
TEST(Corpus, LesRefusEtLesAvertissements)
{
    Dossier dossier;
    Ecrire_les_textes(dossier);
    for (const std::vector<std::string>& demande :
         {std::vector<std::string>{"-m", "a", "absent", "b"}, {"-P", "a", "absent"}, {"-k", "chat", "a", "absent"}}) {
        const Execution refus = Lancer(dossier, demande, "", {"LC_ALL=C"});
        EXPECT_EQ(refus.sortie, "") << demande[0];
        EXPECT_EQ(refus.erreurs, "stats-texte: absent: No such file or directory\n") << demande[0];
        EXPECT_EQ(refus.statut, 1) << demande[0];
    }
    const Execution latin1 = Lancer(dossier, {"-L", "-m", "a", "c", "b"});
    EXPECT_EQ(latin1.statut, 0);
    EXPECT_EQ(latin1.erreurs.rfind("stats-texte: c: 2 octets ne sont pas de l'UTF-8 valide", 0), 0u) << latin1.erreurs;
    EXPECT_EQ(std::count(latin1.erreurs.begin(), latin1.erreurs.end(), '\n'), 1);
}
