// The co-occurrents of a word (--cooccurrents), end to end: random texts against a model of
// the windows written here, each score against its formula, the thresholds at their edges,
// a pivot that the text never uses, and what is refused.
#include "outils.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string EN_TETE = "pivot\tmot\tcofrequence\tfrequence\tscore\tdistance\n";

std::string Deux_decimales(double x, bool signe)
{
    char texte[64];
    std::snprintf(texte, sizeof texte, signe ? "%+.2f" : "%.2f", x);
    return texte;
}

// A text of the words a to e, a often, and of sentences: each token a word or a full stop.
std::vector<std::string> Jetons_au_hasard(std::mt19937& hasard, std::size_t n)
{
    const std::vector<std::string> mots = {"a", "a", "a", "b", "c", "d", "e", "b", "c", "."};
    std::uniform_int_distribution<std::size_t> choix(0, mots.size() - 1);
    std::vector<std::string> jetons;
    for (std::size_t i = 0; i < n; ++i)
        jetons.push_back(mots[choix(hasard)]);
    return jetons;
}

struct Modele {
    std::int64_t f = 0;
    std::int64_t distances = 0;
    std::int64_t F = 0;
    std::size_t premier = 0;  // its first position in the context
};

// The -t rows of the co-occurrents of «a» scored by mi with no threshold, as the definition
// gives them: every position's window looked at whole, each position of the context once.
std::string Rangs_du_modele(const std::vector<std::string>& jetons, std::size_t gauche, std::size_t droite)
{
    std::vector<std::string> mots;
    std::vector<int> phrase;
    int numero = 0;
    for (const std::string& j : jetons) {
        if (j == ".") {
            ++numero;
            continue;
        }
        mots.push_back(j);
        phrase.push_back(numero);
    }
    std::map<std::string, Modele> modele;
    std::int64_t t = 0;
    std::int64_t F0 = 0;
    for (std::size_t q = 0; q < mots.size(); ++q) {
        ++modele[mots[q]].F;
        if (mots[q] == "a") {
            ++F0;
            continue;
        }
        std::size_t distance = 0;
        for (std::size_t p = 0; p < mots.size(); ++p) {
            if (mots[p] != "a" || phrase[p] != phrase[q])
                continue;
            const bool dedans = p < q ? q - p <= droite : p - q <= gauche;
            const std::size_t d = p < q ? q - p : p - q;
            if (dedans && (distance == 0 || d < distance))
                distance = d;
        }
        if (distance == 0)
            continue;
        Modele& m = modele[mots[q]];
        if (m.f == 0)
            m.premier = static_cast<std::size_t>(t);
        ++m.f;
        m.distances += static_cast<std::int64_t>(distance);
        ++t;
    }
    const auto T = static_cast<std::int64_t>(mots.size()) - F0;
    struct Rang {
        std::string mot;
        Modele m;
        double score;
    };
    std::vector<Rang> rangs;
    for (const auto& [mot, m] : modele)
        if (m.f > 0)
            rangs.push_back({mot, m,
                             std::log2((static_cast<double>(m.f) / static_cast<double>(t))
                                       / (static_cast<double>(m.F) / static_cast<double>(T)))});
    std::sort(rangs.begin(), rangs.end(), [](const Rang& x, const Rang& y) {
        if (x.score != y.score)
            return x.score > y.score;
        if (x.m.f != y.m.f)
            return x.m.f > y.m.f;
        if (x.m.F != y.m.F)
            return x.m.F > y.m.F;
        return x.m.premier > y.m.premier;
    });
    std::string lignes = EN_TETE;
    for (const Rang& r : rangs)
        lignes += "a\t" + r.mot + "\t" + std::to_string(r.m.f) + "\t" + std::to_string(r.m.F) + "\t"
            + Deux_decimales(r.score, true) + "\t"
            + Deux_decimales(static_cast<double>(r.m.distances) / static_cast<double>(r.m.f), false) + "\n";
    return lignes;
}

std::string Texte_de(const std::vector<std::string>& jetons)
{
    std::string texte;
    for (const std::string& j : jetons)
        texte += j + " ";
    return texte;
}

}  // namespace

// Windows at the text's edges and across a sentence's end, overlapping, a pivot in another's
// window or next to itself: every window width, one loop and every core, a file and a pipe.
TEST(Cooccurrents, CommeLeModeleDesFenetres)
{
    Dossier dossier;
    std::mt19937 hasard(20261226);
    const std::vector<std::pair<std::size_t, std::size_t>> fenetres = {{1, 1}, {2, 3}, {3, 1}, {5, 5}, {50, 50}};
    for (int essai = 0; essai < 6; ++essai) {
        const std::vector<std::string> jetons = Jetons_au_hasard(hasard, essai == 0 ? 12 : 3000);
        const std::string chemin = dossier.ecrire("t", Texte_de(jetons));
        for (const auto& [g, d] : fenetres) {
            SCOPED_TRACE("essai " + std::to_string(essai) + ", fenêtre " + std::to_string(g) + "," + std::to_string(d));
            const std::string attendu = Rangs_du_modele(jetons, g, d);
            const std::vector<std::string> demande = {"-t", "--cooccurrents=a", "--score=mi", "--cofrequence=1",
                                                      "--fenetre=" + std::to_string(g) + "," + std::to_string(d)};
            // Ranges of a few words, fewer than a window holds, and of hundreds.
            for (const std::vector<std::string>& fils :
                 {std::vector<std::string>{"-j", "1"}, std::vector<std::string>{"-j", "4", "--taille-de-plage=16"},
                  std::vector<std::string>{"-j", "3", "--taille-de-plage=1024"}}) {
                for (const std::vector<std::string>& regle :
                     {std::vector<std::string>{}, std::vector<std::string>{"-L"}}) {
                    const Execution fichier = Lancer(dossier, Avec(Avec(Avec(regle, fils), demande), {chemin}));
                    EXPECT_EQ(fichier.sortie, attendu);
                    EXPECT_EQ(fichier.statut, 0);
                }
            }
            EXPECT_EQ(Lancer(dossier, demande, Lire_tout(chemin)).sortie, attendu);
        }
    }
}

namespace {

// -log10 P(X >= f), X hypergeometric: t draws among T of which F are the word.
double Lafon(int f, int t, int F, int T)
{
    auto log_c = [](int n, int k) { return std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0); };
    double p = 0;
    for (int x = f; x <= std::min(t, F); ++x)
        p += std::exp(log_c(F, x) + log_c(T - F, t - x) - log_c(T, t));
    return -std::log10(p);
}

double Vraisemblance(double f, double t, double F, double T)
{
    const double o[4] = {f, t - f, F - f, T - t - F + f};
    const double e[4] = {t * F / T, t * (T - F) / T, (T - t) * F / T, (T - t) * (T - F) / T};
    double g = 0;
    for (int i = 0; i < 4; ++i)
        g += o[i] > 0 ? o[i] * std::log(o[i] / e[i]) : 0;
    return 2 * g;
}

}  // namespace

// «x» stands 8 times in the context of «p», which holds t = 16 positions; x occurs 12 times in
// a text of 40 words, 4 of them the pivot's: T' = 36.  Each score as its formula gives it.
TEST(Cooccurrents, ChaqueScoreSelonSaFormule)
{
    Dossier dossier;
    std::string texte;
    for (int i = 0; i < 4; ++i)
        texte += "y x p x y. ";  // the context: y x x y
    for (int i = 0; i < 2; ++i)
        texte += "z z x x z z z z. ";
    texte += "z z z z.";
    const std::string chemin = dossier.ecrire("t", texte);
    const double f = 8;
    const double t = 16;
    const double F = 12;
    const double T = 36;
    const struct {
        const char* nom;
        double score;
    } scores[] = {
        {"lafon", Lafon(8, 16, 12, 36)},
        {"mi", std::log2((f / t) / (F / T))},
        {"t", (f - t * F / T) / std::sqrt(f)},
        {"ll", Vraisemblance(f, t, F, T)},
        {"logdice", 14 + std::log2(2 * f / (4 + F))},
    };
    for (const auto& s : scores) {
        SCOPED_TRACE(s.nom);
        const Execution e
            = Lancer(dossier, {"-t", "--cooccurrents=p", std::string("--score=") + s.nom, "--seuil=0", chemin});
        const std::vector<std::string> lignes = Lignes(e.sortie);
        const auto x
            = std::find_if(lignes.begin(), lignes.end(), [](const std::string& l) { return Champs(l)[1] == "x"; });
        ASSERT_NE(x, lignes.end()) << e.sortie;
        EXPECT_EQ(Champs(*x)[2], "8");
        EXPECT_EQ(Champs(*x)[3], "12");
        EXPECT_NEAR(std::stod(Champs(*x)[4]), s.score, 0.01);
        EXPECT_EQ(Champs(*x)[5], "1.00");
    }
}

// «b» is twice near «a», which occurs twice, and twice in the text: its logDice is 14 exactly.
TEST(Cooccurrents, LesSeuilsASeuilsCompris)
{
    Dossier dossier;
    const std::string chemin = dossier.ecrire("t", "a b. a b. c d c d.");
    const std::string ligne = "Cooccurrents de a :\nLe mot b apparait 2 fois près de a (sur 2), score +14.00\n";
    const struct {
        std::vector<std::string> options;
        std::string sortie;
    } cas[] = {
        {{"--seuil=14"}, ligne},
        {{"--seuil=14.01"}, "Cooccurrents de a :\n"},
        {{"--cofrequence=2"}, ligne},
        {{"--cofrequence=3"}, "Cooccurrents de a :\n"},
        {{"-n", "0"}, "Cooccurrents de a :\n"},
    };
    for (const auto& c : cas) {
        const Execution e = Lancer(dossier, Avec(Avec({"--cooccurrents=a", "--score=logdice"}, c.options), {chemin}));
        EXPECT_EQ(e.sortie, c.sortie);
        EXPECT_EQ(e.statut, 0);
    }
}

// Lafon's score lists only the words that the context holds more often than expected; the
// default threshold of 2 leaves out the rest.
TEST(Cooccurrents, LafonNeListeQueCeQuiDepasseLAttendu)
{
    Dossier dossier;
    std::string texte;
    for (int i = 0; i < 30; ++i)
        texte += "p r r. q q q q q q q q q q r s s s s s s s s s s s s s s s s s s s s s s s s s s s.\n";
    const std::string chemin = dossier.ecrire("t", texte);
    const Execution seuil_nul = Lancer(dossier, {"-t", "--cooccurrents=p", "--seuil=0", chemin});
    ASSERT_EQ(Lignes(seuil_nul.sortie).size(), 2U) << seuil_nul.sortie;
    EXPECT_EQ(Champs(Lignes(seuil_nul.sortie)[1])[1], "r");
    // Under mi, the same word and none other: «r» is the only one in the windows.
    const Execution mi = Lancer(dossier, {"-t", "--cooccurrents=p", "--score=mi", chemin});
    EXPECT_EQ(Lignes(mi.sortie).size(), 2U) << mi.sortie;
}

// A word that the text never uses is said, and the rest is written, status 0; several pivots
// are written one after the other, in -t under one header.
TEST(Cooccurrents, PlusieursPivotsEtUnAbsent)
{
    Dossier dossier;
    const std::string chemin = dossier.ecrire("t", "a b a b. c d c d.");
    const Execution e = Lancer(
        dossier, {"-t", "-m", "--cooccurrents=a", "--cooccurrents=chien", "--cooccurrents=c", "--score=mi", chemin});
    EXPECT_EQ(e.sortie, "mots\t8\n" + EN_TETE + "a\tb\t2\t2\t+1.58\t1.00\nc\td\t2\t2\t+1.58\t1.00\n");
    EXPECT_EQ(e.erreurs, "stats-texte: aucune occurrence de « chien »\n");
    EXPECT_EQ(e.statut, 0);
}

// Stop words are counted in the windows but never listed; grouped, the pivot is every form of
// its group and each neighbour is its group.
TEST(Cooccurrents, MotsVidesEtGroupes)
{
    Dossier dossier;
    const std::string chemin = dossier.ecrire("t", "Le chat mange. Les chats mangent. le chat dort.");
    dossier.ecrire("vides", "le\nles\n");
    dossier.ecrire("lemmes", "chats\tchat\nmangent\tmanger\nmange\tmanger\n");
    const std::vector<std::string> demande = {"-t", "-L", "-i", "--score=mi", "--cofrequence=1"};
    const Execution vides = Lancer(dossier, Avec(demande, {"--cooccurrents=chat", "--mots-vides=vides", chemin}));
    EXPECT_EQ(vides.sortie, EN_TETE + "chat\tdort\t1\t1\t+0.81\t1.00\nchat\tmange\t1\t1\t+0.81\t1.00\n");
    // chat, chats: 3 of the 9 words; the group of mange and mangent named by its first form.
    const Execution groupes = Lancer(dossier, Avec(demande, {"--cooccurrents=chats", "--lemmes=lemmes", chemin}));
    EXPECT_EQ(groupes.sortie,
              EN_TETE
                  + "chat\tmange\t2\t2\t+0.00\t1.00\nchat\tle\t2\t2\t+0.00\t1.00\n"
                    "chat\tdort\t1\t1\t+0.00\t1.00\nchat\tles\t1\t1\t+0.00\t1.00\n");
}

TEST(Cooccurrents, CeQuiEstRefuse)
{
    Dossier dossier;
    const std::string chemin = dossier.ecrire("t", "a b");
    dossier.ecrire("u", "a b");
    const std::vector<std::vector<std::string>> refus = {
        {"--cooccurrents=a", "--fenetre=0", chemin},
        {"--cooccurrents=a", "--fenetre=51", chemin},
        {"--cooccurrents=a", "--fenetre=3,", chemin},
        {"--cooccurrents=a", "--score=dice", chemin},
        {"--cooccurrents=a", "--cofrequence=0", chemin},
        {"--fenetre=3", "-m", chemin},
        {"--cooccurrents=a b", chemin},
        {"--cooccurrents=a", chemin, "-"},
        {"--cooccurrents=a", "--parties", chemin, dossier / "u"},
    };
    for (const std::vector<std::string>& arguments : refus) {
        const Execution e = Lancer(dossier, arguments);
        EXPECT_EQ(e.statut, 2) << arguments[1];
        EXPECT_EQ(e.sortie, "");
    }
}

// A hostile text cut into ranges of a few bytes: words longer than a range, a zero byte,
// broken UTF-8, blank lines and ellipses that end sentences under -L, elisions; every core
// gives the bytes of the single loop.
TEST(Cooccurrents, SurTousLesCoeursCommeLaBoucleSimple)
{
    Dossier dossier;
    std::mt19937 hasard(7);
    const std::vector<std::string> morceaux = {"l'homme ",
                                               "de ",
                                               "la ",
                                               "De ",
                                               "\xc3\xa9t\xc3\xa9 ",
                                               "\n \n",
                                               "\xe2\x80\xa6 ",
                                               std::string(200, 'x') + " ",
                                               std::string("a\0b ", 4),
                                               "\xff\xfe ",
                                               "l\xe2\x80\x99",
                                               "peut-\xc3\xaatre ",
                                               ". ",
                                               "\n"};
    std::string texte;
    for (int i = 0; i < 4000; ++i)
        texte += morceaux[hasard() % morceaux.size()];
    const std::string chemin = dossier.ecrire("t", texte);
    // With segments, or converted from another encoding, the file is read again for them.
    for (const std::vector<std::string>& regle :
         {std::vector<std::string>{}, std::vector<std::string>{"-L"}, std::vector<std::string>{"-L", "-i"},
          std::vector<std::string>{"-L", "-s", "2"}, std::vector<std::string>{"-e", "latin1", "-f"}}) {
        const std::vector<std::string> demande = Avec(
            regle, {"-t", "--cooccurrents=de", "--cooccurrents=l'", "--fenetre=3,8", "--score=ll", "--cofrequence=1"});
        const Execution une = Lancer(dossier, Avec(Avec({"-j", "1"}, demande), {chemin}));
        ASSERT_EQ(une.statut, 0);
        for (const char* taille : {"--taille-de-plage=16", "--taille-de-plage=300"}) {
            const Execution toutes = Lancer(dossier, Avec(Avec({"-j", "4", taille}, demande), {chemin}));
            EXPECT_EQ(toutes.sortie, une.sortie) << taille;
        }
    }
}

// A corpus is its texts one after the other, no window going from one to the next: as the
// single text that a sentence's end joins them into.
TEST(Cooccurrents, UnCorpusCommeSesTextesBoutABout)
{
    Dossier dossier;
    std::mt19937 hasard(11);
    const std::string premier = Texte_de(Jetons_au_hasard(hasard, 700));
    const std::string second = Texte_de(Jetons_au_hasard(hasard, 900));
    const std::string a = dossier.ecrire("a", premier);
    const std::string b = dossier.ecrire("b", second);
    const std::string ab = dossier.ecrire("ab", premier + " . " + second);
    const std::vector<std::string> demande
        = {"-t", "--cooccurrents=a", "--score=ll", "--cofrequence=1", "--fenetre=4,2"};
    const Execution seul = Lancer(dossier, Avec(demande, {ab}));
    ASSERT_EQ(seul.statut, 0);
    for (const std::vector<std::string>& fils :
         {std::vector<std::string>{"-j", "1"}, std::vector<std::string>{"-j", "4", "--taille-de-plage=64"}}) {
        const Execution corpus = Lancer(dossier, Avec(Avec(fils, demande), {a, b}));
        EXPECT_EQ(corpus.sortie, seul.sortie) << fils[1];
        EXPECT_EQ(corpus.statut, 0);
    }
}
