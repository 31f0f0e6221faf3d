#include "entree/lecture.hpp"
#include "listes.hpp"
#include "mots/mots.hpp"
#include "outils.hpp"
#include "reference.hpp"
#include "transcrits.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>

namespace {

Liste_mots Lire(const Dossier& dossier, const std::string& contenu)
{
    NomduFichier = dossier.ecrire("texte", contenu);
    return Extraire_mot({});
}

template <class F> std::string Sortie(F&& action)
{
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

struct CasListe {
    const char* nom;
    std::string contenu;
    Enregistrements liste;  // head first
};

TEST(ListeDesMots, ExemplesTravailles)
{
    const std::string mot24(24, 'x');
    const std::string mot1000(1000, 'y');
    const CasListe cas[] = {
        {"chat", "Le chat, le chat.", {{"le", 1}, {"chat", 2}, {"Le", 1}}},
        {"saut_final_est_un_mot", "Le chat, le chat.\n", {{"\n", 1}, {"le", 1}, {"chat", 2}, {"Le", 1}}},
        {"saut_dans_le_mot", "Le chat.\nLe chien.", {{"chien", 1}, {"\nLe", 1}, {"chat", 1}, {"Le", 1}}},
        {"sans_delimiteur", "abcdefg", {{"abcdefg", 1}}},
        {"casse", "Le le LE le", {{"LE", 1}, {"le", 2}, {"Le", 1}}},
        {"apostrophe_trait_tabulation",
         "aujourd'hui porte-monnaie a\tb",
         {{"a\tb", 1}, {"porte-monnaie", 1}, {"aujourd'hui", 1}}},
        {"delimiteurs_en_tete_et_en_fin", ",,a..b;", {{"b", 1}, {"a", 1}}},
        {"que_des_delimiteurs", " !\"(),.:;?", {}},
        {"octet_255",
         "a\xff"
         "b \xff",
         {{"\xff", 1},
          {"a\xff"
           "b",
           1}}},
        // A zero byte ends the text of its word; a run that begins with one gives no word.
        {"zero_dans_une_course", std::string("a\0b c", 5), {{"c", 1}, {"a", 1}}},
        {"zero_en_tete_de_course", std::string("\0ab cd \0", 8), {{"cd", 1}}},
        {"zero_puis_mot_connu", std::string("ab ab\0zz", 8), {{"ab", 2}}},
        // Long words are kept whole, never cut into one another.
        {"mots_longs",
         mot24 + " anticonstitutionnellement " + mot1000 + " anticonstitutionnellemenx " + mot1000,
         {{"anticonstitutionnellemenx", 1}, {mot1000, 2}, {"anticonstitutionnellement", 1}, {mot24, 1}}},
    };
    Dossier dossier;
    for (const CasListe& c : cas) {
        Liste_mots liste = Lire(dossier, c.contenu);
        EXPECT_EQ(Contenu(liste, true), c.liste) << c.nom;
        Liberer_liste(liste);
    }
}

TEST(ListeDesMots, FichierAbsentOuVide)
{
    Dossier dossier;
    Liste_mots liste;
    EXPECT_EQ(Sortie([&] { liste = Lire(dossier, ""); }), "Le fichier texte est vide !!!\n");
    EXPECT_EQ(liste.tete, nullptr);
    NomduFichier = dossier / "absent";
    EXPECT_EQ(Sortie([&] { liste = Extraire_mot({}); }), "Le fichier n'existe pas !!!\n");
    EXPECT_EQ(liste.tete, nullptr);
    NomduFichier = dossier.chemin();
    EXPECT_EQ(Sortie([&] { liste = Extraire_mot({}); }), "Le fichier texte est vide !!!\n");
    EXPECT_EQ(liste.tete, nullptr);
    EXPECT_EQ(Sortie([&] { liste = Lire(dossier, ",;"); }), "");
    EXPECT_EQ(liste.tete, nullptr);
}

TEST(NombreDeMots, ToujoursLaMemeFormule)
{
    Dossier dossier;
    for (const auto& cas : {std::pair{"", 0}, {"mot", 1}, {"Le chat, le chat.", 4}, {"Le chat, le chat.\n", 5}}) {
        const int total = cas.second;
        Liste_mots liste = Lire(dossier, cas.first);
        EXPECT_EQ(Sortie([&] { EXPECT_EQ(Nb_mot(liste, 7), total); }), "");
        EXPECT_EQ(Sortie([&] { EXPECT_EQ(Nb_mot(liste, 0), total); }),
                  "Le texte contient " + std::to_string(total) + " mots au total.\n");
        Liberer_liste(liste);
    }
}

struct CasStatistiques {
    const char* nom;
    std::string contenu;
    std::string classement;
    std::string moyenne;
};

TEST(StatistiquesDesMots, ExemplesTravailles)
{
    const CasStatistiques cas[] = {
        {"chat", "Le chat, le chat.",
         Frequence("chat", 2, "50.000000") + Frequence("le", 1, "25.000000") + Frequence("Le", 1, "25.000000"),
         Moyenne("3.000000")},
        {"saut_final", "Le chat, le chat.\n",
         Frequence("chat", 2, "40.000000") + Frequence("\n", 1, "20.000000") + Frequence("le", 1, "20.000000")
             + Frequence("Le", 1, "20.000000"),
         Moyenne("2.600000")},
        {"un_seul_mot", "mot mot mot", Frequence("mot", 3, "100.000000"), Moyenne("3.000000")},
        // deux overtakes trois further down the list and is still printed first.
        {"depasse_plus_loin", "un deux deux deux trois trois",
         Frequence("deux", 3, "50.000000") + Frequence("trois", 2, "33.333333") + Frequence("un", 1, "16.666667"),
         Moyenne("4.000000")},
        // Equal counts keep list order; lengths are bytes, «été» counting 5.
        {"egalites_et_utf8", "\xc3\xa9t\xc3\xa9 (\xc3\xa9t\xc3\xa9) ou hiver.",
         Frequence("\xc3\xa9t\xc3\xa9", 2, "50.000000") + Frequence("hiver", 1, "25.000000")
             + Frequence("ou", 1, "25.000000"),
         Moyenne("4.250000")},
        // The mean of no word is 0 / 0, printed as the platform prints that NaN.
        {"vide", "", "", Moyenne("-nan")},
    };
    Dossier dossier;
    for (const CasStatistiques& c : cas) {
        Liste_mots liste;
        Sortie([&] { liste = Lire(dossier, c.contenu); });
        EXPECT_EQ(Sortie([&] { Moyenne_char(liste); }), c.moyenne) << c.nom;
        EXPECT_EQ(Sortie([&] { Frequence_mot(liste); }), c.classement) << c.nom;
        for (const Mot* mot = liste.tete; mot != nullptr; mot = mot->suivant)
            EXPECT_EQ(mot->deja_affiche, 1);
        // Every record has been printed: a second ranking of the same list prints nothing,
        // and the mean does not depend on the flags.
        EXPECT_EQ(Sortie([&] { Frequence_mot(liste); }), "") << c.nom;
        EXPECT_EQ(Sortie([&] { Moyenne_char(liste); }), c.moyenne) << c.nom;
        Liberer_liste(liste);
    }
}

// Random word streams, with many ties, long words, zero bytes and every delimiter, written
// to files whose sizes cross the reader's block boundaries: the indexed list must be the
// plain scan's list, and the fast ranking the in-place selection's order.
TEST(StatistiquesDesMots, CommeLaDefinitionSurDesTextesAuHasard)
{
    Dossier dossier;
    std::mt19937 hasard(7);
    const char morceaux[] = " !\"(),.:;?\n\t'-";
    for (int essai = 0; essai < 40; ++essai) {
        const std::size_t vocabulaire = 1 + hasard() % (essai < 20 ? 8 : 3000);
        std::vector<std::string> mots;
        for (std::size_t i = 0; i < vocabulaire; ++i) {
            std::string mot(1 + hasard() % (hasard() % 10 == 0 ? 60 : 6), 'a');
            for (char& c : mot)
                c = static_cast<char>(hasard() % 16 == 0 ? hasard() % 256 : 'a' + hasard() % 3);
            mots.push_back(mot);
        }
        std::string contenu;
        const std::size_t taille
            = essai % 4 == 0 ? std::size_t{256} * 1024 * (1 + essai % 3) + hasard() % 64 : hasard() % 20000;
        while (contenu.size() < taille) {
            contenu += mots[hasard() % mots.size()];
            contenu += morceaux[hasard() % (sizeof morceaux - 1)];
        }
        contenu.resize(taille);
        Liste_mots liste;
        Sortie([&] { liste = Lire(dossier, contenu); });
        const Enregistrements attendu = Reference_mots(contenu);
        ASSERT_EQ(Contenu(liste, true), attendu) << "essai " << essai;
        std::vector<const Mot*> attendu_ordre;
        std::vector<const Mot*> records;
        for (const Mot* mot = liste.tete; mot != nullptr; mot = mot->suivant)
            records.push_back(mot);
        for (std::size_t i : Selection_en_place(attendu))
            attendu_ordre.push_back(records[i]);
        const Ordre ordre = Ordre_frequence(liste);
        EXPECT_EQ(std::vector<const Mot*>(ordre.begin(), ordre.end()), attendu_ordre) << "essai " << essai;
        // The ranking's lines, as printf writes them from that order.
        std::string lignes;
        const std::int64_t total = Nb_mot(liste, 1);
        for (const Mot* mot : attendu_ordre) {
            char ligne[256];
            std::snprintf(ligne, sizeof ligne, " apparait %lld fois et a comme pourcentage relatif %f %%\n",
                          static_cast<long long>(mot->nb),
                          static_cast<double>(mot->nb) * 100.0 / static_cast<double>(total));
            lignes += "Le mot " + std::string(mot->texte) + ligne;
        }
        EXPECT_EQ(Sortie([&] { Frequence_mot(liste); }), lignes) << "essai " << essai;
        Liberer_liste(liste);
    }
}

}  // namespace

namespace {

// The ranking of `liste` as the in-place selection gives it, against the fast one.
void Verifier_classement(const Liste_mots& liste, const char* nom)
{
    std::vector<const Mot*> records;
    for (const Mot* mot = liste.tete; mot != nullptr; mot = mot->suivant)
        records.push_back(mot);
    std::vector<const Mot*> attendu;
    for (std::size_t i : Selection_en_place(Contenu(liste)))
        attendu.push_back(records[i]);
    const Ordre ordre = Ordre_frequence(liste);
    EXPECT_EQ(std::vector<const Mot*>(ordre.begin(), ordre.end()), attendu) << nom;
}

// Counts of 65,536 and more are ranked apart from the small ones: ties among them, and with
// the largest small count, keep list order.
TEST(StatistiquesDesMots, GrandsComptes)
{
    const std::pair<const char*, int> mots[] = {
        {"petit", 3},     {"grand", 70'000}, {"seuil", 65'536}, {"juste", 65'535},
        {"egal", 70'000}, {"autre", 65'536}, {"rare", 1},       {"plus", 200'000},
    };
    std::string texte;
    for (int tour = 0; tour < 200'000; ++tour)
        for (const auto& [mot, nb] : mots)
            if (tour < nb)
                texte += std::string(mot) + ' ';
    Dossier dossier;
    Liste_mots liste = Lire(dossier, texte);
    Verifier_classement(liste, "grands comptes");
    const Ordre ordre = Ordre_frequence(liste);
    ASSERT_EQ(ordre.size(), 8u);
    EXPECT_STREQ(ordre[0]->texte, "plus");
    EXPECT_STREQ(ordre[1]->texte, "egal");
    EXPECT_STREQ(ordre[2]->texte, "grand");
    EXPECT_STREQ(ordre[3]->texte, "autre");
    EXPECT_STREQ(ordre[4]->texte, "seuil");
    EXPECT_STREQ(ordre[5]->texte, "juste");
    Liberer_liste(liste);
}

// Windows of zero bytes are passed over while a zero byte has cut the run under way: the words
// on either side stay as the definition reads them, wherever the windows fall.
TEST(ListeDesMots, FenetresDeZerosEntreDesMots)
{
    Dossier dossier;
    for (std::size_t decalage = 0; decalage < 70; ++decalage) {
        for (const std::string& apres : {std::string("cd ef"), std::string(" cd ef"), std::string("\xff cd")}) {
            const std::string texte = std::string(decalage, 'x') + " ab" + std::string(100, '\0') + apres;
            Liste_mots liste = Lire(dossier, texte);
            EXPECT_EQ(Contenu(liste), Reference_mots(texte)) << decalage << " " << apres;
            Liberer_liste(liste);
        }
    }
}

// A word longer than a piece of the record arena gets a piece of its own; the records made
// after it, in the next piece, are found as before.
TEST(ListeDesMots, MotPlusLongQuUnMorceauDeLArene)
{
    const std::string long_mot(3 << 20, 'w');
    const std::string texte = "avant " + long_mot + " apres " + long_mot + " avant apres, " + long_mot + "x";
    Dossier dossier;
    Liste_mots liste = Lire(dossier, texte);
    EXPECT_EQ(Contenu(liste), (Enregistrements{{long_mot + "x", 1}, {"apres", 2}, {long_mot, 2}, {"avant", 2}}));
    Liberer_liste(liste);
}

}  // namespace
