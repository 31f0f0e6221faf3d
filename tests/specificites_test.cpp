// The specificities (-S), end to end: the lines, their order and ties, the threshold, the
// three faces, a reference that is missing, empty or the text itself, a corpus of partial
// counts against its texts counted one by one, and any number of threads.
#include "outils.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

const std::string TEXTE = "Le chat dort. Le chat mange le poisson. Le chat, le chat, le chat !\n";
const std::string REFERENCE = "Le chien dort. Le chien mange la viande. Le chien court et le chien dort. "
                              "La maison est grande, la rue est longue, le jardin est beau.\n";

struct Cas {
    const char* nom;
    std::vector<std::string> arguments;  // the text is «t», the reference «r»
    std::vector<std::string> variables;
    std::string sortie;
};

void PrintTo(const Cas& cas, std::ostream* flux)
{
    *flux << cas.nom;
}

const Cas CAS[] = {
    // f = 5 of t = 14 words, F = 5 of T = 14 + 27: expected 14·5/41.
    {"au_dessus_du_seuil",
     {"-L", "-i", "-S", "r"},
     {},
     "Le mot chat apparait 5 fois contre 1.707317 attendues, spécificité +2.57\n"},
    // Every word: those of the text by score, ties by count then the reverse order of first
    // occurrence; the words of the reference alone after the others of their score, in the
    // reverse order of their first occurrence there.
    {"tout_et_les_egalites",
     {"-L", "-i", "-t", "--seuil=0", "-S", "r"},
     {},
     "mot\tnombre\treference\tattendu\tspecificite\n"
     "chat\t5\t0\t1.707317\t+2.57\n"
     "le\t6\t5\t3.756098\t+1.01\n"
     "poisson\t1\t0\t0.341463\t+0.47\n"
     "mange\t1\t1\t0.682927\t+0.24\n"
     "dort\t1\t2\t1.024390\t-0.13\n"
     "beau\t0\t1\t0.341463\t-0.18\n"
     "jardin\t0\t1\t0.341463\t-0.18\n"
     "longue\t0\t1\t0.341463\t-0.18\n"
     "rue\t0\t1\t0.341463\t-0.18\n"
     "grande\t0\t1\t0.341463\t-0.18\n"
     "maison\t0\t1\t0.341463\t-0.18\n"
     "et\t0\t1\t0.341463\t-0.18\n"
     "court\t0\t1\t0.341463\t-0.18\n"
     "viande\t0\t1\t0.341463\t-0.18\n"
     "est\t0\t3\t1.024390\t-0.56\n"
     "la\t0\t3\t1.024390\t-0.56\n"
     "chien\t0\t4\t1.365854\t-0.76\n"},
    // The threshold is reached at its value: chat scores 2.5732484…, le 1.0052113…
    {"seuil_atteint",
     {"-L", "-i", "-t", "--seuil=1.005211", "-S", "r"},
     {},
     "mot\tnombre\treference\tattendu\tspecificite\nchat\t5\t0\t1.707317\t+2.57\nle\t6\t5\t3.756098\t+1.01\n"},
    {"seuil_manque",
     {"-L", "-i", "-t", "--seuil=1.005212", "-S", "r"},
     {},
     "mot\tnombre\treference\tattendu\tspecificite\nchat\t5\t0\t1.707317\t+2.57\n"},
    // -n N: the N most over-used words, and the N most under-used.
    {"premiers",
     {"-L", "-i", "-n", "2", "--seuil=0", "-S", "r"},
     {},
     "Le mot chat apparait 5 fois contre 1.707317 attendues, spécificité +2.57\n"
     "Le mot le apparait 6 fois contre 3.756098 attendues, spécificité +1.01\n"
     "Le mot la apparait 0 fois contre 1.024390 attendues, spécificité -0.56\n"
     "Le mot chien apparait 0 fois contre 1.365854 attendues, spécificité -0.76\n"},
    {"premier_de_chaque_signe",
     {"-L", "-i", "-n", "1", "--seuil=0", "-S", "r"},
     {},
     "Le mot chat apparait 5 fois contre 1.707317 attendues, spécificité +2.57\n"
     "Le mot chien apparait 0 fois contre 1.365854 attendues, spécificité -0.76\n"},
    // Bars on both sides of one axis, on one scale.
    {"graphique",
     {"-L", "-i", "-g", "--seuil=0.3", "-S", "r"},
     {"COLUMNS=70"},
     "chat                 │██████████████████████████████████████████ +2.57\n"
     "le                   │████████████████▋                          +1.01\n"
     "poisson              │███████▊                                   +0.47\n"
     "est        ▐█████████│                                           -0.56\n"
     "la         ▐█████████│                                           -0.56\n"
     "chien   ▐████████████│                                           -0.76\n"},
    // After the other statistics; the byte rule keeps «Le» and «le» apart, and counts the line
    // feed after «!» as a word.
    {"apres_les_autres",
     {"-m", "-S", "r"},
     {},
     "Le texte contient 15 mots au total.\n"
     "Le mot chat apparait 5 fois contre 1.744186 attendues, spécificité +2.51\n"},
};

class Specificites : public testing::TestWithParam<Cas> { };

TEST_P(Specificites, Lignes)
{
    const Cas& cas = GetParam();
    Dossier dossier;
    dossier.ecrire("t", TEXTE);
    dossier.ecrire("r", REFERENCE);
    std::vector<std::string> arguments = cas.arguments;
    arguments.emplace_back("t");
    const Execution e = Lancer(dossier, arguments, "", cas.variables);
    EXPECT_EQ(e.sortie, cas.sortie);
    EXPECT_EQ(e.erreurs, "");
    EXPECT_EQ(e.statut, 0);
    // The text from a pipe, or the reference, gives the same.
    arguments.back() = "-";
    EXPECT_EQ(Lancer(dossier, arguments, TEXTE, cas.variables).sortie, cas.sortie);
    arguments = cas.arguments;
    arguments.back() = "-";
    arguments.emplace_back("t");
    EXPECT_EQ(Lancer(dossier, arguments, REFERENCE, cas.variables).sortie, cas.sortie);
}

INSTANTIATE_TEST_SUITE_P(Table, Specificites, testing::ValuesIn(CAS), [](const auto& info) { return info.param.nom; });

TEST(Specificites, ReferenceAbsenteVideOuLeTexteMeme)
{
    Dossier dossier;
    dossier.ecrire("t", TEXTE);
    dossier.ecrire("vide", "");
    const Execution absente = Lancer(dossier, {"-m", "-S", "absente", "t"}, "", {"LC_ALL=C"});
    EXPECT_EQ(absente.sortie, "");
    EXPECT_EQ(absente.erreurs, "stats-texte: absente: No such file or directory\n");
    EXPECT_EQ(absente.statut, 1);
    // The whole is the text, or twice the text: nothing is improbable.
    for (const char* reference : {"vide", "t"}) {
        const Execution e = Lancer(dossier, {"-L", "-i", "-S", reference, "t"});
        EXPECT_EQ(e.sortie, "") << reference;
        EXPECT_EQ(e.statut, 0) << reference;
    }
}

// The reference is read in its own encoding: UTF-8 beside a Latin-1 text, or as it is said.
TEST(Specificites, LaReferenceDansSonEncodage)
{
    Dossier dossier;
    dossier.ecrire("t",
                   "L'\xe9t\xe9 \xe0 Paris, l'\xe9l\xe8ve \xe9"
                   "crit. \xe9t\xe9 \xe9t\xe9\n");
    const std::string reference = "L'\xc3\xa9t\xc3\xa9 \xc3\xa0 Lyon, le chat \xc3\xa9"
                                  "crit.\n";
    dossier.ecrire("utf8", reference);
    const std::string latin1 = "L'\xe9t\xe9 \xe0 Lyon, le chat \xe9"
                               "crit.\n";
    dossier.ecrire("latin1", latin1);
    // Latin-1 is the first 256 code points: each byte, then a zero, is UTF-16LE.
    std::string utf16 = "\xff\xfe";
    for (const char octet : latin1)
        utf16 += std::string{octet, '\0'};
    dossier.ecrire("utf16", utf16);
    const std::vector<std::string> rapport = {"-e", "latin1", "-L", "-i", "-t", "--seuil=0"};
    const auto specificites = [&](std::vector<std::string> plus) {
        std::vector<std::string> arguments = rapport;
        arguments.insert(arguments.end(), plus.begin(), plus.end());
        arguments.push_back("t");
        return Lancer(dossier, arguments);
    };
    const Execution attendue = specificites({"-S", "utf8"});
    EXPECT_EQ(attendue.erreurs, "");
    EXPECT_NE(attendue.sortie.find("\xc3\xa9t\xc3\xa9\t3\t1\t"), std::string::npos) << attendue.sortie;
    EXPECT_EQ(specificites({"--encodage-reference=latin1", "-S", "latin1"}).sortie, attendue.sortie);
    EXPECT_EQ(specificites({"--encodage-reference=UTF-16", "-S", "utf16"}).sortie, attendue.sortie);
    EXPECT_EQ(Lancer(dossier, {"-e", "latin1", "-L", "-i", "-t", "--seuil=0", "-S", "-", "t"}, reference).sortie,
              attendue.sortie);
    EXPECT_EQ(specificites({"--encodage-reference=klingon", "-S", "utf8"}).statut, 2);
}

// A reference given as its partial count gives what the text itself gives, and is never read
// as prose: of another rule, or on standard input, it is refused.
TEST(Specificites, LaReferenceEnComptagePartiel)
{
    Dossier dossier;
    dossier.ecrire("t", TEXTE);
    dossier.ecrire("r", "Le chien et la chatte, le poisson. Les chiens " + std::string(TEXTE));
    dossier.ecrire("r.partiel", Lancer(dossier, {"-L", "-i", "-P", "r"}).sortie);
    const std::vector<std::string> rapport = {"-L", "-i", "-t", "--seuil=0", "-S"};
    const auto avec = [&](const char* reference) {
        std::vector<std::string> arguments = rapport;
        arguments.insert(arguments.end(), {reference, "t"});
        return arguments;
    };
    const Execution texte = Lancer(dossier, avec("r"));
    ASSERT_EQ(texte.statut, 0);
    EXPECT_NE(texte.sortie.find("\nle\t"), std::string::npos) << texte.sortie;
    EXPECT_EQ(Lancer(dossier, avec("r.partiel")).sortie, texte.sortie);
    const Execution autre_regle = Lancer(dossier, {"-L", "-S", "r.partiel", "t"});
    EXPECT_EQ(autre_regle.sortie, "");
    EXPECT_EQ(autre_regle.erreurs,
              "stats-texte: r.partiel: comptage partiel par mots:lettres casse:ignoree, et non par "
              "mots:lettres casse:gardee comme le texte\n");
    EXPECT_EQ(autre_regle.statut, 1);
    const Execution entree = Lancer(dossier, avec("-"), Lire_tout(dossier / "r.partiel"));
    EXPECT_EQ(entree.sortie, "");
    EXPECT_EQ(
        entree.erreurs,
        "stats-texte: entrée standard: un comptage partiel pris comme référence se donne par son nom de fichier\n");
    EXPECT_EQ(entree.statut, 1);
    // An altered count is refused as the merge refuses it.
    std::string altere = Lire_tout(dossier / "r.partiel");
    altere.replace(altere.find("\tchien\n"), 7, "\tchient\n");
    dossier.ecrire("altere", altere);
    const Execution refus = Lancer(dossier, avec("altere"));
    EXPECT_EQ(refus.sortie, "");
    EXPECT_EQ(refus.statut, 1);
    EXPECT_EQ(refus.erreurs.rfind("stats-texte: altere:", 0), 0u) << refus.erreurs;
}

TEST(Specificites, UsagesRefuses)
{
    Dossier dossier;
    dossier.ecrire("t", TEXTE);
    const std::vector<std::pair<std::vector<std::string>, std::string>> cas = {
        {{"-S", "t", "--seuil=-1", "t"}, "stats-texte: --seuil attend un nombre positif ou nul : -1\n"},
        {{"-S", "t", "--seuil=deux", "t"}, "stats-texte: --seuil attend un nombre positif ou nul : deux\n"},
        {{"--seuil=2", "-f", "t"},
         "stats-texte: --seuil va avec -S (--specificites), --specificites-des-parties ou --cooccurrents\n"},
        {{"-P", "-S", "t", "t"},
         "stats-texte: -P écrit un comptage partiel, sans statistique ni -t, -g ou -n (-s y ajoute les segments)\n"},
        {{"-S", "-", "-"},
         "stats-texte: -S - lit la référence sur l'entrée standard : le texte doit être un fichier\n"},
        {{"--fusionner", "--specificites-des-parties", "t", "-"},
         "stats-texte: les parties (--parties, --specificites-des-parties, --tableau, --evolution) relisent chaque "
         "comptage "
         "partiel : des fichiers, non l'entrée standard\n"},
        {{"--specificites-des-parties", "t", "-"},
         "stats-texte: les parties (--parties, --specificites-des-parties, --tableau, --evolution) relisent chaque "
         "texte : des "
         "fichiers, non l'entrée standard\n"},
        {{"--fusionner", "-S", "-", "-m", "-"},
         "stats-texte: -S - lit la référence sur l'entrée standard : les comptages partiels doivent être des "
         "fichiers\n"},
        // What getopt would take for the reference is the next option.
        {{"-S", "-n", "3", "t"}, "stats-texte: -S attend le fichier de référence (ou -), non l'option -n\n"},
        {{"--fusionner", "-S", "-n", "3", "t"},
         "stats-texte: -S attend le fichier de référence (ou -), non l'option -n\n"},
    };
    for (const auto& [arguments, message] : cas) {
        const Execution e = Lancer(dossier, arguments);
        EXPECT_EQ(e.statut, 2) << message;
        EXPECT_EQ(e.erreurs.substr(0, e.erreurs.find('\n') + 1), message);
        EXPECT_EQ(e.sortie, "");
    }
}

// Words drawn with weights that differ from text to text, so that each has words of its own.
std::string Texte_au_hasard(unsigned graine, std::size_t mots, unsigned vocabulaire = 2000)
{
    std::mt19937 hasard(graine);
    std::string texte;
    for (std::size_t i = 0; i < mots; ++i) {
        const unsigned rang = std::uniform_int_distribution<unsigned>(0, vocabulaire)(hasard);
        const unsigned penche = rang % 7 == graine % 7 ? rang / 3 : rang;
        texte += (i % 3 == 0 ? "Mot" : "mot") + std::to_string(penche) + (i % 17 == 0 ? ". " : " ");
    }
    return texte;  // ends with a space: texts put one after the other keep their words
}

TEST(Specificites, LesPartiesDUnCorpusCommeSesTextesUnAUn)
{
    Dossier dossier;
    const std::vector<std::string> textes = {"a", "b", "c"};
    for (std::size_t i = 0; i < textes.size(); ++i)
        dossier.ecrire(textes[i], Texte_au_hasard(static_cast<unsigned>(i + 1), 20000 * (i + 1)));
    for (const std::vector<std::string>& regle : {std::vector<std::string>{}, {"-L", "-i"}}) {
        std::vector<std::string> partiels;
        for (const std::string& t : textes) {
            std::vector<std::string> arguments = regle;
            arguments.insert(arguments.end(), {"-P", t});
            dossier.ecrire(t + ".p", Lancer(dossier, arguments).sortie);
            partiels.push_back(t + ".p");
        }
        std::vector<std::string> fusion = {"--fusionner", "-t", "--specificites-des-parties"};
        fusion.insert(fusion.end(), partiels.begin(), partiels.end());
        std::string attendu = "partie\tmot\tnombre\treference\tattendu\tspecificite\n";
        for (std::size_t i = 0; i < textes.size(); ++i) {
            // The reference of each text is the others, in the corpus's order.
            std::string autres;
            for (std::size_t j = 0; j < textes.size(); ++j)
                if (j != i)
                    autres += Lire_tout(dossier / textes[j]);
            dossier.ecrire("autres", autres);
            std::vector<std::string> arguments = regle;
            arguments.insert(arguments.end(), {"-t", "-S", "autres", textes[i]});
            const std::string seul = Lancer(dossier, arguments).sortie;
            ASSERT_GT(seul.size(), 100U);
            std::size_t debut = seul.find('\n') + 1;
            for (std::size_t fin; (fin = seul.find('\n', debut)) != std::string::npos; debut = fin + 1)
                attendu += textes[i] + "\t" + seul.substr(debut, fin + 1 - debut);
        }
        const Execution corpus = Lancer(dossier, fusion);
        EXPECT_EQ(corpus.statut, 0);
        EXPECT_EQ(corpus.sortie, attendu) << (regle.empty() ? "octets" : "lettres");
        // The texts themselves give the same, on one loop as on every core.
        for (const char* fils : {"1", "4"}) {
            std::vector<std::string> directe = regle;
            directe.insert(directe.end(), {"-j", fils, "-t", "--specificites-des-parties"});
            directe.insert(directe.end(), textes.begin(), textes.end());
            EXPECT_EQ(Lancer(dossier, directe).sortie, attendu) << fils;
        }
        // In sentences, each text under its name.
        fusion.erase(fusion.begin() + 1);
        const std::string phrases = Lancer(dossier, fusion).sortie;
        EXPECT_EQ(phrases.rfind("Partie a :\nLe mot ", 0), 0U);
        EXPECT_NE(phrases.find("\nPartie b :\nLe mot "), std::string::npos);
        EXPECT_NE(phrases.find("\nPartie c :\nLe mot "), std::string::npos);
        // -S under the merge sets the union against a reference, as the texts themselves do.
        std::vector<std::string> contre = {"--fusionner", "-t", "-S", "b"};
        contre.insert(contre.end(), {partiels[0], partiels[2]});
        std::vector<std::string> directe = regle;
        directe.insert(directe.end(), {"-t", "-S", "b", "a", "c"});
        const Execution union_contre = Lancer(dossier, contre);
        EXPECT_EQ(union_contre.statut, 0) << union_contre.erreurs;
        EXPECT_EQ(union_contre.sortie, Lancer(dossier, directe).sortie);
        EXPECT_GT(union_contre.sortie.size(), 100U);
    }
}

// Named for the threaded runs of ThreadSanitizer, which take the tests named Parallele.
TEST(ParalleleSpecificites, CommeUnSeulFil)
{
    Dossier dossier;
    // Enough distinct words for every thread to score a share.
    dossier.ecrire("t", Texte_au_hasard(3, 100000, 40000));
    dossier.ecrire("r", Texte_au_hasard(4, 300000, 40000));
    const std::string un = Lancer(dossier, {"-j", "1", "-L", "-t", "--seuil=0", "-S", "r", "t"}).sortie;
    ASSERT_GT(un.size(), 2000U * 20);
    for (const char* fils : {"2", "5", "16"})
        EXPECT_EQ(Lancer(dossier, {"-j", fils, "-L", "-t", "--seuil=0", "-S", "r", "t"}).sortie, un) << fils;
}

}  // namespace
