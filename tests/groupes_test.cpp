// Words grouped by their stem or their lemma, end to end: the groups against the stemmer's
// known outputs and against a table, each shown as its most frequent form with its forms;
// the same on every thread and from partial counts; -k finding every form of a group.
#include "outils.hpp"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each group's forms as -t writes them, by the group's shown form.
std::map<std::string, std::string> Formes(const std::string& rapport)
{
    std::map<std::string, std::string> formes;
    for (const std::string& ligne : Lignes(rapport)) {
        const std::vector<std::string> champs = Champs(ligne);
        if (champs.size() == 4 && champs[0] != "mot")
            formes[champs[0]] = champs[3];
    }
    return formes;
}

}  // namespace

// The Snowball stemmer for French makes these groups (its own outputs: continuel, paquet,
// install, abandon, chien); each is shown as its most frequent form, ties by the first met,
// its forms most frequent first.
TEST(Groupes, LesRacinesDuRacineur)
{
    Dossier dossier;
    dossier.ecrire("t",
                   "Continuelle continuellement. Paquets paquet paquets. Installation, installer, installé "
                   "installé. Abandonnée abandonner. Chien chiens chat.\n");
    const Execution e = Lancer(dossier, {"-L", "--racines", "-t", "-f", "t"});
    ASSERT_EQ(e.statut, 0) << e.erreurs;
    const std::map<std::string, std::string> attendu = {
        {"continuelle", "continuelle:1,continuellement:1"},
        {"paquets", "paquets:2,paquet:1"},
        {"installé", "installé:2,installation:1,installer:1"},
        {"abandonnée", "abandonnée:1,abandonner:1"},
        {"chien", "chien:1,chiens:1"},
        {"chat", "chat:1"},
    };
    EXPECT_EQ(Formes(e.sortie), attendu);
    EXPECT_EQ(Lignes(e.sortie)[1], "installé\t4\t28.571429\tinstallé:2,installation:1,installer:1");
    // The text form has no column of forms; -i is implied.
    EXPECT_EQ(Lancer(dossier, {"-L", "--racines", "-f", "-n", "1", "t"}).sortie,
              "Le mot installé apparait 4 fois et a comme pourcentage relatif 28.571429 %\n");
}

// A table with its header: a form with two lemmas takes the first, a form absent is itself.
TEST(Groupes, LesLemmesDUneTable)
{
    Dossier dossier;
    dossier.ecrire("t", "Je suis ici, il est là, je suis venu ; tu es venue.\n");
    for (const std::string entete : {"forme", "ortho"}) {
        dossier.ecrire("lemmes",
                       entete
                           + "\tlemme\tcgram\nsuis\têtre\tVER\nsuis\tsuivre\tVER\nest\têtre\tVER\n"
                             "es\têtre\tVER\nvenu\tvenir\tVER\nvenue\tvenir\tVER\n");
        const Execution e = Lancer(dossier, {"-L", "-i", "--lemmes=lemmes", "-t", "-f", "t"});
        ASSERT_EQ(e.statut, 0) << e.erreurs;
        const std::map<std::string, std::string> attendu = {
            {"suis", "suis:2,est:1,es:1"},
            {"venu", "venu:1,venue:1"},
            {"je", "je:2"},
            {"ici", "ici:1"},
            {"il", "il:1"},
            {"là", "là:1"},
            {"tu", "tu:1"},
        };
        EXPECT_EQ(Formes(e.sortie), attendu) << entete;
    }
    // A table large enough to be sorted in pieces on several threads: a form's first lemma is
    // still the one kept, wherever its lines fall.
    std::string table;
    const auto ligne = [&](std::size_t k) {
        if (k == 10)
            table += "est\t\xc3\xaatre\n";
        else if (k == 20000)
            table += "suis\tsuivre\n";
        else if (k == 50000)
            table += "venu\tvenir\n";
        else if (k == 60000)
            table += "suis\t\xc3\xaatre\n";
        else if (k == 79999)
            table += "es\t\xc3\xaatre\nvenue\tvenir\n";
    };
    for (std::size_t k = 0; k < 80000; ++k) {
        ligne(k);
        std::string forme;
        for (std::size_t n = k; forme.size() < 4; n /= 26)
            forme += static_cast<char>('a' + n % 26);
        table += forme + "q\t" + forme + "\n";
    }
    dossier.ecrire("grande", table);
    const Execution e = Lancer(dossier, {"-L", "-i", "--lemmes=grande", "-t", "-f", "-j", "4", "t"});
    ASSERT_EQ(e.statut, 0) << e.erreurs;
    EXPECT_EQ(Formes(e.sortie).at("suis"), "suis:2");
    EXPECT_EQ(Formes(e.sortie).at("est"), "est:1,es:1");
    EXPECT_EQ(Formes(e.sortie).at("venu"), "venu:1,venue:1");
}

// -k finds every form of the group of its word; the same on every thread and from partial
// counts, merged.
TEST(Groupes, ChaqueFormeDuGroupeEtLaMemeReunion)
{
    Dossier dossier;
    std::string texte;
    for (int k = 0; k < 400; ++k)
        texte += k % 3 == 0 ? "Le paquet est installé. " : "Les paquets sont installés ; l'installation finit.\n";
    dossier.ecrire("t", texte);
    const Execution cites = Lancer(dossier, {"-L", "--racines", "-t", "-k", "paquet", "t"});
    ASSERT_EQ(cites.statut, 0) << cites.erreurs;
    EXPECT_EQ(Lignes(cites.sortie).size(), 401U);
    const std::vector<std::string> statistiques = {"-L", "--racines", "-t", "-f", "-r"};
    const std::string une_boucle = Lancer(dossier, Avec(statistiques, {"-j", "1", "t"})).sortie;
    EXPECT_EQ(Lancer(dossier, Avec(statistiques, {"-j", "3", "--taille-de-plage=4096", "t"})).sortie, une_boucle);
    dossier.ecrire("t.p", Lancer(dossier, {"-L", "-i", "-P", "t"}).sortie);
    EXPECT_EQ(Lancer(dossier, {"--fusionner", "--racines", "-t", "-f", "-r", "t.p"}).sortie, une_boucle);
    // A partial count keeps the forms.
    EXPECT_EQ(Lancer(dossier, {"-L", "--racines", "-P", "t"}).sortie, Lancer(dossier, {"-L", "-i", "-P", "t"}).sortie);
}

TEST(Groupes, LesUsagesRefuses)
{
    Dossier dossier;
    dossier.ecrire("t", "un texte\n");
    dossier.ecrire("latin1", "forme\tlemme\ncaf\xe9\tcaf\xe9\n");
    const std::vector<std::tuple<std::vector<std::string>, std::string, int>> cas = {
        {{"--racines", "-f", "t"}, "stats-texte: --racines groupe des mots de lettres : avec -L\n", 2},
        {{"-L", "--racines", "--lemmes=latin1", "-f", "t"},
         "stats-texte: --racines et --lemmes groupent les mots chacun à sa façon : l'un ou l'autre\n",
         2},
        {{"-L", "--lemmes=absente", "-f", "t"}, "stats-texte: absente: No such file or directory\n", 1},
        {{"-L", "--lemmes=latin1", "-f", "t"}, "stats-texte: latin1:2: ce n'est pas de l'UTF-8\n", 1},
        // An endless line is refused once it passes the bound, never read to its end.
        {{"-L", "--lemmes=/dev/zero", "-f", "t"},
         "stats-texte: /dev/zero:1: ligne de plus de 1 Mio : ce n'est pas une table de lemmes\n",
         1},
        {{"-L", "--mots-vides=/dev/zero", "-f", "t"},
         "stats-texte: /dev/zero:1: ligne de plus de 1 Mio : ce n'est pas une liste de mots\n",
         1},
        {{"-L", "--racines", "-k", "texte", "-"},
         "stats-texte: -k avec --racines ou --lemmes cherche chaque forme d'un groupe, lue d'abord : un fichier, "
         "non l'entrée standard\n",
         2},
    };
    for (const auto& [arguments, message, statut] : cas) {
        const Execution e = Lancer(dossier, arguments, "", {"LC_ALL=C"});
        EXPECT_EQ(e.statut, statut) << message;
        EXPECT_EQ(e.erreurs.substr(0, e.erreurs.find('\n') + 1), message);
        EXPECT_EQ(e.sortie, "") << message;
    }
}
