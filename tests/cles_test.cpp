// Parts marked inside the texts by key lines, and slices of equal numbers of words, end to
// end: each part against its stretches counted apart as texts of their own, the ranges of a
// cluster that cut a key line or a part, the counts of each part merged in any grouping.
#include "outils.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Key lines of both forms, several keys on one, a key of no interest, leading blanks and a
// CRLF, a value that comes back, text before the first key line, a line that only looks like
// one, a last key line without its line feed, and a value named by a line with nothing after.
const std::string T1 = "Préface libre, l'auteur parle.\n"
                       "<auteur=hugo> <annee=1830>\n"
                       "La mort vient. La mort est là.\n"
                       "  <auteur=zola>\r\n"
                       "Le train passe.\n"
                       "<a=b> pas une clé\n"
                       "**** *auteur_hugo *date_x\n"
                       "La mort encore, l'homme.\n"
                       "<annee=1831>\n"
                       "Fin sans saut";
const std::string T2 = "<auteur=sand>\n<auteur=hugo>\nTexte deux, la mort.\n<auteur=zola>";
const std::string T3 = "sans clé du tout\n";

// What each part of T1 T2 T3 by `auteur` holds, in the order in which the parts first come,
// each stretch a text of its own.
struct Partie_attendue {
    std::string nom;
    std::vector<std::string> troncons;
};
const std::vector<Partie_attendue> PARTIES = {
    {"-", {"Préface libre, l'auteur parle.\n", "sans clé du tout\n"}},
    {"hugo",
     {"La mort vient. La mort est là.\n", "La mort encore, l'homme.\n", "Fin sans saut", "Texte deux, la mort.\n"}},
    {"zola", {"Le train passe.\n<a=b> pas une clé\n"}},
    {"sand", {""}},
};
// The stretches in the texts' order: the corpus without its key lines.
const std::vector<std::string> ENSEMBLE = {"Préface libre, l'auteur parle.\n",
                                           "La mort vient. La mort est là.\n",
                                           "Le train passe.\n<a=b> pas une clé\n",
                                           "La mort encore, l'homme.\n",
                                           "Fin sans saut",
                                           "Texte deux, la mort.\n",
                                           "sans clé du tout\n"};

void Ecrire_les_textes(const Dossier& dossier)
{
    dossier.ecrire("t1", T1);
    dossier.ecrire("t2", T2);
    dossier.ecrire("t3", T3);
}

// The report of each part, then of the whole, by the model: the stretches written as files
// and counted as a corpus.
std::string Selon_le_modele(const Dossier& dossier, const std::vector<std::string>& statistiques)
{
    int fichier = 0;
    const auto ecrire = [&](const std::vector<std::string>& troncons) {
        std::vector<std::string> noms;
        for (const std::string& troncon : troncons) {
            noms.push_back("troncon" + std::to_string(fichier++));
            dossier.ecrire(noms.back(), troncon);
        }
        return noms;
    };
    std::string attendu;
    for (const Partie_attendue& partie : PARTIES) {
        // One text alone is no corpus: an empty one beside it changes nothing.
        std::vector<std::string> noms = Avec(ecrire(partie.troncons), ecrire({""}));
        attendu += "Partie " + partie.nom + " :\n" + Lancer(dossier, Avec(statistiques, noms)).sortie;
    }
    return attendu + "Ensemble :\n" + Lancer(dossier, Avec(statistiques, ecrire(ENSEMBLE))).sortie;
}

// Where a range of T1 may end: at each edge of its lines that begin with a bracket or a star,
// a byte before and after, and in the middle of each line.
std::vector<std::size_t> Coupures()
{
    std::vector<std::size_t> coupures;
    std::size_t debut = 0;
    for (std::size_t saut = T1.find('\n'); debut < T1.size(); saut = T1.find('\n', debut)) {
        const std::size_t fin = saut == std::string::npos ? T1.size() : saut + 1;
        const std::size_t tete = T1.find_first_not_of(' ', debut);
        if (T1[tete] == '<' || T1[tete] == '*')
            for (const std::size_t bord : {debut, fin - 1})
                for (std::size_t k = bord - 1; k <= bord + 1; ++k)
                    coupures.push_back(k);
        coupures.push_back((debut + fin) / 2);
        debut = fin;
    }
    return coupures;
}

}  // namespace

// Each part is its stretches and the whole is the texts without their key lines, whatever the
// rule, the statistics or the threads; a text with no key line for the key is said.
TEST(Cles, ChaquePartieEstSesTronconsComptesAPart)
{
    Dossier dossier;
    Ecrire_les_textes(dossier);
    for (const std::vector<std::string>& statistiques : {std::vector<std::string>{"-c", "-o", "-m", "-f", "-l", "-r"},
                                                         {"-L", "-i", "-u", "-o", "-f", "-r", "-s", "2"},
                                                         {"-L", "-t", "-f", "-m", "-c"}}) {
        const std::string attendu = Selon_le_modele(dossier, statistiques);
        for (const std::vector<std::string>& fils :
             {std::vector<std::string>{"-j", "1"}, {"-j", "4", "--taille-de-plage=8", "--capacite-de-table=4"}}) {
            const Execution e
                = Lancer(dossier, Avec(Avec(Avec(statistiques, fils), {"--parties=auteur"}), {"t1", "t2", "t3"}));
            EXPECT_EQ(e.statut, 0);
            if (std::find(statistiques.begin(), statistiques.end(), "-t") == statistiques.end()) {
                EXPECT_EQ(e.sortie, attendu) << statistiques.front();
            }
            EXPECT_EQ(e.erreurs,
                      "stats-texte: t3: aucune ligne de clés ne donne de valeur à auteur : tout le texte est dans la "
                      "partie -\n");
        }
    }
}

// Under -t, the first column names the part, `*` the whole.
TEST(Cles, LesColonnesNommentLaPartie)
{
    Dossier dossier;
    Ecrire_les_textes(dossier);
    const Execution e = Lancer(dossier, {"-L", "-t", "-m", "--parties=auteur", "t1", "t2", "t3"});
    EXPECT_EQ(e.sortie, "-\tmots\t9\nhugo\tmots\t19\nzola\tmots\t8\nsand\tmots\t0\n*\tmots\t36\n");
}

// The concordance never shows a key line, and gives each occurrence the line it has in the file.
TEST(Cles, LaConcordanceTaitLesLignesDeCles)
{
    Dossier dossier;
    Ecrire_les_textes(dossier);
    const Execution e = Lancer(dossier, {"-L", "-t", "-m", "-k", "mort", "--parties=auteur", "t1", "t2"});
    ASSERT_EQ(e.statut, 0) << e.erreurs;
    std::vector<std::string> numeros;
    for (const std::string& ligne : Lignes(e.sortie)) {
        EXPECT_EQ(ligne.find("auteur="), std::string::npos) << ligne;
        EXPECT_EQ(ligne.find("****"), std::string::npos) << ligne;
        if (ligne.rfind("t1\t", 0) == 0 || ligne.rfind("t2\t", 0) == 0)
            numeros.push_back(ligne.substr(0, ligne.find('\t', 3)));
    }
    EXPECT_EQ(numeros, (std::vector<std::string>{"t1\t3", "t1\t3", "t1\t8", "t2\t3"}));
}

// The ranges of a cluster, cut anywhere (inside a key line, inside a part far from its key
// line, at a line's start), merged, are the text: each range's first stretch takes its part
// from the key line before it.
TEST(Cles, LesPlagesCoupentLesLignesDeClesEtLesParties)
{
    Dossier dossier;
    Ecrire_les_textes(dossier);
    const std::vector<std::string> statistiques = {"-m", "-f", "-c", "-l", "-s", "2"};
    for (const std::vector<std::string>& regle : {std::vector<std::string>{}, {"-L", "-i"}}) {
        const std::string attendu
            = Lancer(dossier, Avec(Avec(regle, statistiques), {"--parties=auteur", "t1", "t2"})).sortie;
        const std::vector<std::string> partiel = Avec(regle, {"-s", "2", "-P", "--parties=auteur"});
        dossier.ecrire("3.p", Lancer(dossier, Avec(partiel, {"t2"})).sortie);
        for (const std::size_t coupure : Coupures()) {
            const std::string plage = std::to_string(coupure);
            dossier.ecrire("1.p", Lancer(dossier, Avec(partiel, {"--plage=0:" + plage, "t1"})).sortie);
            dossier.ecrire("2.p", Lancer(dossier, Avec(partiel, {"--plage=" + plage + ":99999", "t1"})).sortie);
            // In any order: the ranges of a text take their places in it.
            const Execution e
                = Lancer(dossier, Avec(Avec({"--fusionner", "--parties"}, statistiques), {"2.p", "3.p", "1.p"}));
            ASSERT_EQ(e.sortie, attendu) << "coupure " << coupure << " " << e.erreurs;
        }
    }
}

// The counts of each part, merged in two groupings, give the report of the texts, the lexical
// table and each part's specificities too.
TEST(Cles, LesComptagesDesPartiesSeReunissentEnToutGroupement)
{
    Dossier dossier;
    Ecrire_les_textes(dossier);
    for (const std::string nom : {"t1", "t2", "t3"})
        dossier.ecrire(std::string(nom) + ".p", Lancer(dossier, {"-L", "-P", "--parties=auteur", nom}).sortie);
    dossier.ecrire("t12.p", Lancer(dossier, {"--fusionner", "-P", "t1.p", "t2.p"}).sortie);
    for (const std::vector<std::string>& statistiques : {std::vector<std::string>{"-f", "-r"},
                                                         {"--tableau"},
                                                         {"--specificites-des-parties", "--seuil=0"},
                                                         {"--evolution=mort", "-t"}}) {
        const std::string attendu
            = Lancer(dossier, Avec(Avec({"-L", "--parties=auteur"}, statistiques), {"t1", "t2", "t3"})).sortie;
        EXPECT_NE(attendu, "");
        EXPECT_EQ(
            Lancer(dossier, Avec(Avec({"--fusionner", "--parties"}, statistiques), {"t1.p", "t2.p", "t3.p"})).sortie,
            attendu);
        EXPECT_EQ(Lancer(dossier, Avec(Avec({"--fusionner", "--parties"}, statistiques), {"t12.p", "t3.p"})).sortie,
                  attendu);
    }
}

// Slices of as equal numbers of words as can be, the first ones longer, across the texts'
// edges (the byte rule keeps a line feed in its word); more slices than words leave the last
// ones empty; a cut never parts an elision from its word.
TEST(Tranches, DesPartiesDeMotsEnNombresEgaux)
{
    Dossier dossier;
    dossier.ecrire("a", "un deux trois\n");
    dossier.ecrire("b", "quatre cinq six sept\n");
    dossier.ecrire("c", "huit neuf dix");
    dossier.ecrire("d", "a b c l'homme d e\n");
    const std::vector<std::pair<std::vector<std::string>, std::string>> cas = {
        {{"--tranches=3", "a", "b", "c"},
         "1\tquatre\t1\t25.000000\n1\ttrois\\n\t1\t25.000000\n1\tdeux\t1\t25.000000\n"
         "1\tun\t1\t25.000000\n2\tsept\\n\t1\t33.333333\n2\tsix\t1\t33.333333\n"
         "2\tcinq\t1\t33.333333\n3\tdix\t1\t33.333333\n3\tneuf\t1\t33.333333\n"
         "3\thuit\t1\t33.333333\n"},
        {{"--tranches=4", "c"},
         "1\thuit\t1\t100.000000\n2\tneuf\t1\t100.000000\n"
         "3\tdix\t1\t100.000000\n"},
        // 7 words, 4 and 3; the cut before « homme » goes back before « l' ».
        {{"--tranches=2", "-L", "d"},
         "1\tc\t1\t33.333333\n1\tb\t1\t33.333333\n1\ta\t1\t33.333333\n"
         "2\te\t1\t25.000000\n2\td\t1\t25.000000\n2\thomme\t1\t25.000000\n"
         "2\tl'\t1\t25.000000\n"},
    };
    for (const auto& [arguments, attendu] : cas) {
        for (const std::vector<std::string>& fils :
             {std::vector<std::string>{"-j", "1"}, {"-j", "3", "--taille-de-plage=4"}}) {
            const Execution e = Lancer(dossier, Avec(Avec({"-t", "-f"}, fils), arguments));
            EXPECT_EQ(e.statut, 0) << e.erreurs;
            // The parts' rows, the whole's aside.
            std::string parties;
            for (const std::string& ligne : Lignes(e.sortie))
                if (ligne.rfind("*\t", 0) != 0 && ligne.rfind("partie\t", 0) != 0)
                    parties += ligne + "\n";
            EXPECT_EQ(parties, attendu) << arguments.front();
        }
    }
}

TEST(Cles, LesUsagesRefuses)
{
    Dossier dossier;
    Ecrire_les_textes(dossier);
    const std::vector<std::pair<std::vector<std::string>, std::string>> cas = {
        {{"-m", "--parties=a_b", "t1"},
         "stats-texte: --parties=CLE attend un nom de clé, sans blanc ni < > = _ * : a_b\n"},
        {{"-m", "--parties=", "t1"}, "stats-texte: --parties=CLE attend un nom de clé, sans blanc ni < > = _ * : \n"},
        {{"-m", "--tranches=1", "t1"}, "stats-texte: --tranches attend un nombre de parties de 2 à 1000 : 1\n"},
        {{"-m", "--tranches=1001", "t1"}, "stats-texte: --tranches attend un nombre de parties de 2 à 1000 : 1001\n"},
        {{"-m", "--tranches=2", "--parties=auteur", "t1"},
         "stats-texte: --parties=CLE et --tranches coupent le corpus chacun à sa façon : l'un ou l'autre\n"},
        {{"-m", "-e", "latin1", "--parties=auteur", "t1"},
         "stats-texte: --parties=CLE et --tranches coupent le texte à ses octets : sans -e\n"},
        {{"-P", "--tranches=2", "t1"},
         "stats-texte: --tranches coupe le corpus d'après le nombre de tous ses mots : sans -P\n"},
        {{"--fusionner", "-m", "--parties=auteur", "t1"},
         "stats-texte: --fusionner --parties réunit les comptages par le nom de leur partie : sans =CLE ni "
         "--tranches\n"},
    };
    for (const auto& [arguments, message] : cas) {
        const Execution e = Lancer(dossier, arguments);
        EXPECT_EQ(e.statut, 2) << message;
        EXPECT_EQ(e.erreurs.substr(0, e.erreurs.find('\n') + 1), message);
        EXPECT_EQ(e.sortie, "");
    }
}
