// The key lines that mark parts inside a text: which lines are key lines, and the searches
// that find them forward from a range's start and back from it, across the edges of their
// reads and past lines too long to be one.
#include "entree/cles.hpp"
#include "outils.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

TEST(LignesDeCles, LesDeuxFormesEtCeQuiNEnEstPas)
{
    struct Cas {
        const char* ligne;
        bool cles;
        bool nomme;
        const char* valeur;
    };
    const Cas cas[] = {
        {"<auteur=hugo>", true, true, "hugo"},
        {"  <annee=1830>\t<auteur=hugo>\r", true, true, "hugo"},
        {"<annee=1830>", true, false, ""},
        {"<auteur=hugo> <auteur=zola>", true, true, "hugo"},  // the first value given
        {"**** *auteur_hugo *annee_1830", true, true, "hugo"},
        {"**** *auteur_victor_hugo", true, true, "victor_hugo"},  // the key stops at the first _
        {"****", true, false, ""},
        {"**** *annee_1830", true, false, ""},
        {"<auteur=hugo> texte", false, false, ""},
        {"<auteur=>", false, false, ""},
        {"<=hugo>", false, false, ""},
        {"<auteur=hu<go>", false, false, ""},
        {"<auteur hugo>", false, false, ""},
        {"**** auteur_hugo", false, false, ""},
        {"**** *auteur_", false, false, ""},
        {"***** *auteur_hugo", false, false, ""},
        {"*auteur_hugo", false, false, ""},
        {"<auteur=hugo> **** *auteur_zola", false, false, ""},
        {"", false, false, ""},
        {"   ", false, false, ""},
    };
    for (const Cas& c : cas) {
        bool nomme = true;
        std::string valeur;
        EXPECT_EQ(Lire_ligne_de_cles(c.ligne, "auteur", nomme, valeur), c.cles) << c.ligne;
        if (c.cles) {
            EXPECT_EQ(nomme, c.nomme) << c.ligne;
            EXPECT_EQ(valeur, c.nomme ? c.valeur : "") << c.ligne;
        }
    }
}

namespace {

// Text around key lines, far apart: reads of the searches end inside the text between them,
// and a line longer than a key line may be hides a bracket at its start.
std::string Texte_long()
{
    std::string texte = "avant\n<auteur=a>\n";
    texte += std::string(70'000, 'x') + "\n";
    texte += "<auteur=" + std::string(70'000, 'y') + ">\n";  // too long to be read as one
    texte += "milieu\n**** *annee_1 *auteur_b\n";
    for (int k = 0; k < 20'000; ++k)
        texte += "ligne " + std::to_string(k) + "\n";
    texte += "<annee=2>\nfin";
    return texte;
}

}  // namespace

// Each range finds, forward, the key lines that it meets, and back, the part that it begins
// in: the same as the search of the whole text finds.
TEST(LignesDeCles, LesRecherchesDUnePlageCommeLaLectureDuTout)
{
    Dossier dossier;
    const std::string texte = Texte_long();
    const std::string chemin = dossier.ecrire("t", texte);
    const int descripteur = open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descripteur, 0);
    // The whole text as one range: its three key lines, where the text holds them.
    std::vector<Ligne_de_cles> toutes;
    ASSERT_EQ(Lignes_de_cles_autour(descripteur, texte.size(), "auteur", 0, texte.size(), toutes), 0);
    ASSERT_EQ(toutes.size(), 3U);
    for (const auto& [k, ligne] : {std::pair<std::size_t, std::string>{0, "<auteur=a>\n"},
                                   {1, "**** *annee_1 *auteur_b\n"},
                                   {2, "<annee=2>\n"}}) {
        EXPECT_EQ(toutes[k].debut, texte.find(ligne)) << ligne;
        EXPECT_EQ(toutes[k].fin, texte.find(ligne) + ligne.size()) << ligne;
    }
    EXPECT_EQ(toutes[0].valeur, "a");
    EXPECT_EQ(toutes[1].valeur, "b");
    EXPECT_FALSE(toutes[2].nomme);
    for (std::uint64_t debut = 0; debut <= texte.size(); debut += 9'973) {
        const std::uint64_t fin = std::min<std::uint64_t>(texte.size(), debut + 30'011);
        std::vector<Ligne_de_cles> trouvees;
        ASSERT_EQ(Lignes_de_cles_autour(descripteur, texte.size(), "auteur", debut, fin, trouvees), 0);
        // Every line that meets the range is found; those after it end no later than the
        // line that follows the one holding its end.
        for (const Ligne_de_cles& ligne : toutes) {
            const bool rencontre = ligne.fin > debut && ligne.debut <= fin;
            const bool trouvee = std::any_of(trouvees.begin(), trouvees.end(),
                                             [&](const Ligne_de_cles& l) { return l.debut == ligne.debut; });
            if (rencontre) {
                EXPECT_TRUE(trouvee) << debut << " " << ligne.debut;
            }
        }
        Avant_la_plage avant;
        ASSERT_EQ(Cles_avant(descripteur, "auteur", debut, avant), 0);
        // By the whole text: the last key line that ends at or before the line holding `debut`.
        const std::uint64_t ligne_de_debut = debut == 0 ? 0 : texte.rfind('\n', debut - 1) + 1;
        Avant_la_plage attendu;
        for (const Ligne_de_cles& ligne : toutes) {
            if (ligne.fin > ligne_de_debut)
                break;
            attendu.fin_de_la_derniere = ligne.fin;
            if (ligne.nomme) {
                attendu.nomme = true;
                attendu.valeur = ligne.valeur;
            }
        }
        EXPECT_EQ(avant.fin_de_la_derniere, attendu.fin_de_la_derniere) << debut;
        EXPECT_EQ(avant.nomme, attendu.nomme) << debut;
        EXPECT_EQ(avant.valeur, attendu.valeur) << debut;
    }
    close(descripteur);
}
