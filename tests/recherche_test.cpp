// The search that the concordance makes before any splitting: the vector loop held to the
// plain one, and the spellings beyond ASCII that the filter looks for.
#include "analyses/concordance.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(Recherche, LaBoucleVectorielleCommeLaSimple)
{
    std::mt19937 hasard(47);
    const std::string alphabet = "aAbBzZ\x80\xc3\xa9 \n";
    for (int essai = 0; essai < 3000; ++essai) {
        Filtre filtre;
        filtre.possible = true;
        filtre.casse = hasard() % 2 == 0;
        for (std::size_t k = 0, n = 1 + hasard() % 3; k < n; ++k) {
            std::string aiguille;
            for (std::size_t i = 0, m = 1 + hasard() % 5; i < m; ++i)
                aiguille += alphabet[hasard() % alphabet.size()];
            filtre.aiguilles.push_back(aiguille);
        }
        std::string texte;
        for (std::size_t i = 0, n = hasard() % 100; i < n; ++i)
            texte += alphabet[hasard() % alphabet.size()];
        const auto* octets = reinterpret_cast<const unsigned char*>(texte.data());
        std::vector<std::size_t> vectorielle;
        std::vector<std::size_t> simple;
        Trouver(filtre, octets, texte.size(), vectorielle);
        Trouver_simplement(filtre, octets, texte.size(), simple);
        ASSERT_EQ(vectorielle, simple) << texte;
    }
}

// Long needles are found by their borders, not compared at every place where their ends
// match: the same places, in texts made of their own repetitions, where the plain way would
// cost the square of the text.
TEST(Recherche, LesLonguesAiguillesCommeLaBoucleSimple)
{
    std::mt19937 hasard(53);
    const std::string alphabet = "aaaAb ";
    std::size_t trouvees = 0;
    for (int essai = 0; essai < 400; ++essai) {
        Filtre filtre;
        filtre.possible = true;
        filtre.casse = hasard() % 2 == 0;
        std::string aiguille;
        for (std::size_t i = 0, m = 33 + hasard() % 60; i < m; ++i)
            aiguille += alphabet[hasard() % 4];
        filtre.aiguilles.push_back(aiguille);
        std::string texte;
        while (texte.size() < 2000) {
            const unsigned piece = hasard() % 3;
            texte += piece == 0 ? std::string(1, alphabet[hasard() % alphabet.size()])
                : piece == 1    ? aiguille
                                : aiguille.substr(hasard() % aiguille.size());
        }
        const auto* octets = reinterpret_cast<const unsigned char*>(texte.data());
        std::vector<std::size_t> vite;
        std::vector<std::size_t> simple;
        Trouver(filtre, octets, texte.size(), vite);
        Trouver_simplement(filtre, octets, texte.size(), simple);
        ASSERT_EQ(vite, simple) << aiguille;
        trouvees += simple.size();
    }
    EXPECT_GT(trouvees, 4000u);
}

bool Cherche(const Filtre& filtre, const std::string& aiguille)
{
    return std::find(filtre.aiguilles.begin(), filtre.aiguilles.end(), aiguille) != filtre.aiguilles.end();
}

// What the rule makes the forms of, beyond ASCII: the Kelvin sign is a K by normalisation;
// under -i, the ligature ﬁ is fi and ſ is s; the typographic apostrophe is the straight one.
TEST(Recherche, LesEquivalentsDesFormes)
{
    const Filtre sans_casse = Preparer_filtre(Demander_concordance({true, true}, {"fin", "k", "aujourd'hui"}));
    EXPECT_TRUE(sans_casse.possible);
    EXPECT_TRUE(Cherche(sans_casse, "\xef\xac\x81"));
    EXPECT_TRUE(Cherche(sans_casse, "\xe2\x84\xaa"));
    EXPECT_TRUE(Cherche(sans_casse, "\xe2\x80\x99"));
    EXPECT_FALSE(Cherche(sans_casse, "\xc5\xbf"));  // ſ makes an s, in none of the forms
    EXPECT_TRUE(Cherche(Preparer_filtre(Demander_concordance({true, true}, {"s"})), "\xc5\xbf"));
    const Filtre casse = Preparer_filtre(Demander_concordance({true, false}, {"K", "fin"}));
    EXPECT_TRUE(Cherche(casse, "\xe2\x84\xaa"));
    EXPECT_FALSE(Cherche(casse, "\xef\xac\x81"));
    // A form beyond ASCII has too many spellings: every word is split.
    EXPECT_FALSE(Preparer_filtre(Demander_concordance({true, true}, {"\xc3\xa9t\xc3\xa9"})).possible);
    EXPECT_TRUE(Preparer_filtre(Demander_concordance({false, false}, {"\xc3\xa9t\xc3\xa9"})).possible);
}

}  // namespace

namespace {

// The definition of a match, by recursion over the code points of the pattern and the form:
// `*` any run of characters, `?` exactly one, anything else itself.
bool Selon_la_definition(const std::vector<std::string>& motif, std::size_t p, const std::vector<std::string>& forme,
                         std::size_t f)
{
    if (p == motif.size())
        return f == forme.size();
    if (motif[p] == "*")
        return Selon_la_definition(motif, p + 1, forme, f)
            || (f < forme.size() && Selon_la_definition(motif, p, forme, f + 1));
    if (f == forme.size())
        return false;
    return (motif[p] == "?" || motif[p] == forme[f]) && Selon_la_definition(motif, p + 1, forme, f + 1);
}

}  // namespace

// Jokers stand for whole characters, a star taking as few or as many as the rest needs.
TEST(Recherche, LesMotifsSelonLaDefinition)
{
    std::mt19937 hasard(53);
    const std::vector<std::string> lettres = {"a", "b", "\xc3\xa9", "\xe2\x82\xac"};
    const std::vector<std::string> jokers = {"*", "?"};
    for (int essai = 0; essai < 20000; ++essai) {
        std::vector<std::string> motif;
        std::string tape;
        for (std::size_t i = 0, n = hasard() % 6; i < n; ++i) {
            motif.push_back(hasard() % 3 == 0 ? jokers[hasard() % 2] : lettres[hasard() % lettres.size()]);
            tape += motif.back();
        }
        std::vector<std::string> forme;
        std::string texte;
        for (std::size_t i = 0, n = hasard() % 7; i < n; ++i) {
            forme.push_back(lettres[hasard() % lettres.size()]);
            texte += forme.back();
        }
        Motif lu;
        ASSERT_TRUE(Lire_motif(Regle{}, tape, lu)) << tape;
        EXPECT_EQ(Correspond(lu, texte), Selon_la_definition(motif, 0, forme, 0)) << tape << " " << texte;
    }
}
