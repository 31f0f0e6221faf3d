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
