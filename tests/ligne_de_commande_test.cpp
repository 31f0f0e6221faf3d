// The command line, end to end: arguments, standard input and file bytes in; standard
// output, standard error and exit status out, each compared whole.
#include "outils.hpp"
#include "transcrits.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;

const std::string CHAT = "Le chat, le chat.";

const std::string FREQUENCES_CHAT
    = Frequence("chat", 2, "50.000000") + Frequence("le", 1, "25.000000") + Frequence("Le", 1, "25.000000");
const std::string MOYENNE_CHAT = Moyenne("3.000000");
const std::string OCCURRENCES_CHAT = Caractere("a", 2, 12) + Caractere("c", 2, 12) + Caractere("e", 2, 12)
    + Caractere("h", 2, 12) + Caractere("t", 2, 12) + Caractere(",", 1, 6) + Caractere(".", 1, 6) + Caractere("L", 1, 6)
    + Caractere("l", 1, 6);

struct Cas {
    const char* nom;
    std::vector<std::string> arguments;
    std::string entree;  // standard input
    std::string sortie;
    std::string erreurs;
    int statut;
};

void PrintTo(const Cas& cas, std::ostream* flux)
{
    *flux << cas.nom;
}

// The start of every message of bad usage; the synopsis follows it.
std::string Usage(const std::string& message)
{
    return "stats-texte: " + message
        + "\n"
          "Usage : stats-texte [-u] [-L] [-i] [-e NOM] [-j N] [FICHIER]\n"
          "        stats-texte [-u] [-L] [-i] [-e NOM] [-j N] [-t | -g] [-n N] STATISTIQUE... [FICHIER... | -]\n"
          "        stats-texte [-u] [-L] [-i] [-e NOM] [-j N] -P [--plage=DEBUT:FIN] [FICHIER... | -]\n"
          "        stats-texte --fusionner [-t | -g] [-n N] STATISTIQUE... PARTIEL...\n"
          "        stats-texte --fusionner -P PARTIEL...\n"
          "        stats-texte -h | --help | -V | --version\n"
          "Essayez « stats-texte --help » pour plus d'informations.\n";
}

class Rapports : public testing::TestWithParam<Cas> { };

// Every file that a row names is in the folder: chat.txt, vide, tsv.txt, utf8.txt, rep/.
TEST_P(Rapports, SortiesEtStatut)
{
    const Cas& cas = GetParam();
    Dossier dossier;
    dossier.ecrire("chat.txt", CHAT);
    dossier.ecrire("vide", "");
    dossier.ecrire("tsv.txt", "a\\b c\td\ne\r, a\\b");
    dossier.ecrire("utf8.txt", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac\x1b[2J\x80\xc3");
    fs::create_directory(dossier / "rep");
    const Execution resultat = Lancer(dossier, cas.arguments, cas.entree, {"LC_ALL=C", "COLUMNS=40"});
    EXPECT_EQ(resultat.sortie, cas.sortie);
    EXPECT_EQ(resultat.erreurs, cas.erreurs);
    EXPECT_EQ(resultat.statut, cas.statut);
}

const Cas CAS[] = {
    {"total_des_mots", {"-m", "chat.txt"}, "", Mots(4), "", 0},
    {"total_des_caracteres", {"--caracteres", "chat.txt"}, "", Total(16), "", 0},
    // Always in the order of the options table, whatever the order asked.
    {"tout_dans_l_ordre",
     {"-l", "-f", "-m", "-o", "-c", "chat.txt"},
     "",
     Total(16) + OCCURRENCES_CHAT + Mots(4) + FREQUENCES_CHAT + MOYENNE_CHAT,
     "",
     0},
    {"options_longues",
     {"--longueur", "--frequences", "--mots", "chat.txt"},
     "",
     Mots(4) + FREQUENCES_CHAT + MOYENNE_CHAT,
     "",
     0},
    {"options_groupees_apres_le_fichier", {"chat.txt", "-mf"}, "", Mots(4) + FREQUENCES_CHAT, "", 0},
    {"premiers",
     {"-f", "-o", "-n", "2", "chat.txt"},
     "",
     Caractere("a", 2, 12) + Caractere("c", 2, 12) + Frequence("chat", 2, "50.000000")
         + Frequence("le", 1, "25.000000"),
     "",
     0},
    {"premiers_egal", {"-f", "--premiers=1", "chat.txt"}, "", Frequence("chat", 2, "50.000000"), "", 0},
    {"premiers_separe", {"-f", "--premiers", "1", "chat.txt"}, "", Frequence("chat", 2, "50.000000"), "", 0},
    {"premiers_zero", {"-f", "-o", "-n", "0", "chat.txt"}, "", "", "", 0},
    {"premiers_au_dela", {"-f", "-n", "99999999999999999999999", "chat.txt"}, "", FREQUENCES_CHAT, "", 0},
    {"entree_standard", {"-m", "-f"}, CHAT, Mots(4) + FREQUENCES_CHAT, "", 0},
    {"tiret", {"-c", "-m", "-"}, CHAT, Total(16) + Mots(4), "", 0},
    {"tsv",
     {"-t", "-c", "-o", "-m", "-f", "-l", "-n", "3", "chat.txt"},
     "",
     "caracteres\t16\ncaractere\tnombre\tpourcentage\na\t2\t12\nc\t2\t12\ne\t2\t12\nmots\t4\n"
     "mot\tnombre\tpourcentage\nchat\t2\t50.000000\nle\t1\t25.000000\nLe\t1\t25.000000\nlongueur\t3.000000\n",
     "",
     0},
    // A word may hold a tab, a line feed or a carriage return, which are no delimiters.
    {"tsv_echappements",
     {"--tsv", "-f", "-o", "-n", "4", "tsv.txt"},
     "",
     "caractere\tnombre\tpourcentage\n"
     "\\\\\t2\t14\na\t2\t14\nb\t2\t14\n\\t\t1\t7\n"
     "mot\tnombre\tpourcentage\na\\\\b\t2\t66.666667\nc\\td\\ne\\r\t1\t33.333333\n",
     "",
     0},
    // The text form of an empty file writes what the menus write for it.
    {"vide_en_texte",
     {"-c", "-o", "-m", "-f", "-l", "vide"},
     "",
     VIDE_CARACTERES + VIDE_MOTS + Mots(0) + "La moyenne de caractères par mot est -nan\n",
     "",
     0},
    {"vide_en_tsv",
     {"-t", "-c", "-o", "-m", "-f", "-l", "vide"},
     "",
     "caracteres\t0\ncaractere\tnombre\tpourcentage\nmots\t0\nmot\tnombre\tpourcentage\nlongueur\t0.000000\n",
     "",
     0},
    {"vide_sur_l_entree", {"-m"}, "", VIDE_MOTS + Mots(0), "", 0},
    {"utf8",
     {"-u", "-c", "-o", "utf8.txt"},
     "",
     Total(10) + Caractere("\xc3\xa9", 2, 20) + Caractere("\\x1B", 1, 10) + Caractere("2", 1, 10)
         + Caractere("J", 1, 10) + Caractere("[", 1, 10) + Caractere("t", 1, 10) + Caractere("\xe2\x82\xac", 1, 10)
         + Caractere("\\x80", 1, 10) + Caractere("\\xC3", 1, 10),
     // Two bytes that are not UTF-8: said after the statistics, with what the detector guesses.
     "stats-texte: 2 octets ne sont pas de l'UTF-8 valide ; essayer --encodage=windows-1251\n",
     0},
    // Each sort of character that -u escapes, and a four-byte one that it writes whole, in
    // both forms; equal counts in key order.
    {"utf8_echappements",
     {"-u", "-o", "-"},
     "\xf0\x9f\x98\x80\n\r\x7f\\\xf0\x9f\x98\x80",
     Caractere("\xf0\x9f\x98\x80", 2, 40) + Caractere("\\n", 1, 20) + Caractere("\\r", 1, 20) + Caractere("\\", 1, 20)
         + Caractere("\\x7F", 1, 20),
     "",
     0},
    {"utf8_echappements_tsv",
     {"-u", "-t", "-o", "-"},
     "\xf0\x9f\x98\x80\n\r\x7f\\\xf0\x9f\x98\x80",
     "caractere\tnombre\tpourcentage\n\xf0\x9f\x98\x80\t2\t40\n\\n\t1\t20\n\\r\t1\t20\n\\\\\t1\t20\n\\x7F\t1\t20\n",
     "",
     0},
    // The C1 controls act on some terminals too.
    {"utf8_tsv",
     {"-u", "-t", "-o", "-"},
     "\\\\\t\xc2\x85",
     "caractere\tnombre\tpourcentage\n\\\\\t2\t66\n\\t\t1\t33\n\\u0085\t1\t33\n",
     "",
     0},
    // The word side keeps its bytes: -u changes nothing there.
    {"utf8_mots",
     {"-u", "-f", "utf8.txt"},
     "",
     Frequence("\xe2\x82\xac\x1b[2J\x80\xc3", 1, "50.000000") + Frequence("\xc3\xa9t\xc3\xa9", 1, "50.000000"),
     "",
     0},
    // The byte rule folds A to Z and nothing else.
    {"casse_ignoree_par_octets",
     {"-i", "-f", "-"},
     "Le le LE \xc3\xa9t\xc3\xa9 \xc3\x89T\xc3\x89",
     Frequence("le", 3, "60.000000") + Frequence("\xc3\x89t\xc3\x89", 1, "20.000000")
         + Frequence("\xc3\xa9t\xc3\xa9", 1, "20.000000"),
     "",
     0},
    // The letter rule in each form, the mean in characters: «été» is three.
    {"lettres",
     {"-L", "-m", "-f", "-l", "-"},
     "L'\xc3\xa9t\xc3\xa9, l\xe2\x80\x99\xc3\xa9t\xc3\xa9\n\xc2\xab"
     "Ete\xcc\x81\xc2\xbb",
     Mots(5) + Frequence("\xc3\xa9t\xc3\xa9", 2, "40.000000") + Frequence("Et\xc3\xa9", 1, "20.000000")
         + Frequence("l'", 1, "20.000000") + Frequence("L'", 1, "20.000000") + Moyenne("2.600000"),
     "",
     0},
    {"lettres_casse_ignoree",
     {"-L", "-i", "-f", "-l", "-"},
     "L'\xc3\xa9t\xc3\xa9, l\xe2\x80\x99\xc3\xa9t\xc3\xa9\n\xc2\xab"
     "Ete\xcc\x81\xc2\xbb",
     Frequence("\xc3\xa9t\xc3\xa9", 2, "40.000000") + Frequence("l'", 2, "40.000000")
         + Frequence("et\xc3\xa9", 1, "20.000000") + Moyenne("2.600000"),
     "",
     0},
    {"lettres_tsv",
     {"-L", "-i", "-t", "-m", "-f", "-l", "-"},
     "Porte-monnaie porte-MONNAIE\tqu'il",
     "mots\t4\nmot\tnombre\tpourcentage\nporte-monnaie\t2\t50.000000\nil\t1\t25.000000\nqu'\t1\t25.000000\n"
     "longueur\t7.750000\n",
     "",
     0},
    // The summary: a last line without its line feed is a line; the longest word is the
    // first in the text among equals (un, six: cinq); after every other statistic.  Under the
    // byte rule a line feed stays in its word, which is printed as it is.
    {"resume",
     {"-r", "-m", "-"},
     "un cinq deux six, un.\nsix trois\ncinq",
     Mots(7)
         + "Lignes : 3\nMots : 7\nMots distincts : 6\nMots employés une seule fois : 5\n"
           "Mot le plus long : trois\ncinq (10 caractères)\n",
     "",
     0},
    {"resume_egalites",
     {"-r", "-"},
     "un deux six cinq onze",
     "Lignes : 1\nMots : 5\nMots distincts : 5\n"
     "Mots employés une seule fois : 5\nMot le plus long : deux (4 caractères)\n",
     "",
     0},
    {"resume_saut_final",
     {"-r", "-"},
     "a a b\n\n",
     "Lignes : 2\nMots : 3\nMots distincts : 2\nMots employés une seule fois : 1\n"
     "Mot le plus long : b\n\n (3 caractères)\n",
     "",
     0},
    {"resume_un_caractere",
     {"-r", "-"},
     "a",
     "Lignes : 1\nMots : 1\nMots distincts : 1\nMots employés une seule fois : 1\n"
     "Mot le plus long : a (1 caractère)\n",
     "",
     0},
    {"resume_sans_mot",
     {"-r", "-"},
     " , .\n",
     "Lignes : 1\nMots : 1\nMots distincts : 1\nMots employés une seule fois : 1\n"
     "Mot le plus long : \n (1 caractère)\n",
     "",
     0},
    {"resume_vide",
     {"-r", "vide"},
     "",
     "Lignes : 0\nMots : 0\nMots distincts : 0\nMots employés une seule fois : 0\n"
     "Mot le plus long : aucun\n",
     "",
     0},
    {"resume_lettres",
     {"-L", "-i", "-r", "-"},
     "Été, été ; l'été\n",
     "Lignes : 1\nMots : 4\nMots distincts : 2\nMots employés une seule fois : 1\nMot le plus long : été (3 "
     "caractères)\n",
     "",
     0},
    {"resume_tsv",
     {"-t", "-r", "-"},
     "a\tb c",
     "lignes\t1\nmots\t2\nmots_distincts\t2\nhapax\t2\nplus_long\ta\\tb\t3\n",
     "",
     0},
    {"resume_tsv_sans_mot",
     {"-t", "-r", "vide"},
     "",
     "lignes\t0\nmots\t0\nmots_distincts\t0\nhapax\t0\nplus_long\t\t0\n",
     "",
     0},
    {"resume_absent", {"-r", "absent"}, "", "", "stats-texte: absent: No such file or directory\n", 1},
    // The chart: its width from $COLUMNS when the output is no terminal.
    {"graphique",
     {"-g", "-f", "-o", "-n", "2", "chat.txt"},
     "",
     "a █████████████████████████████ 2 12.5 %\nc █████████████████████████████ 2 12.5 %\n"
     "chat ██████████████████████████ 2 50.0 %\nle   █████████████              1 25.0 %\n",
     "",
     0},
    {"graphique_vide", {"-g", "-f", "vide"}, "", VIDE_MOTS, "", 0},
    {"graphique_zero", {"-g", "-f", "-n", "0", "chat.txt"}, "", "", "", 0},
    {"graphique_et_tsv",
     {"-g", "-t", "-f", "chat.txt"},
     "",
     "",
     Usage("-g et -t ne vont pas ensemble : un graphique n'est pas pour les scripts"),
     2},
    {"graphique_sans_classement",
     {"-g", "-m", "chat.txt"},
     "",
     "",
     Usage("-g dessine un classement ou une concordance : il va avec -o, -f, -s, -S, -k, "
           "--specificites-des-parties, --evolution ou --cooccurrents"),
     2},
    {"fichier_absent", {"-m", "absent"}, "", "", "stats-texte: absent: No such file or directory\n", 1},
    // What the user typed is echoed escaped: a name or an option cannot act on the terminal.
    {"nom_qui_agirait",
     {"-m", "a\x1b[2J\u202e"},
     "",
     "",
     "stats-texte: a\\x1B[2J\\u202E: No such file or directory\n",
     1},
    {"option_qui_agirait", {"--\x1b]0;x\x07", "chat.txt"}, "", "", Usage("option inconnue : --\\x1B]0;x\\x07"), 2},
    {"caractere_qui_retourne_la_ligne",
     {"-u", "-o", "-"},
     "\u202e",
     "Le caractère \\u202E apparait 1 fois dans le texte.\nLe pourcentage dans le texte du caractère \\u202E est de : "
     "100 %.\n\n",
     "",
     0},
    {"dossier", {"-c", "rep"}, "", "", "stats-texte: rep: Is a directory\n", 1},
    {"version", {"-V"}, "", "stats-texte " STATS_TEXTE_VERSION "\n", "", 0},
    {"option_inconnue", {"-x", "chat.txt"}, "", "", Usage("option inconnue : -x"), 2},
    // A group of short options after a long one: the refused letter is named, not the long one.
    {"option_inconnue_groupee_apres_une_longue",
     {"--mots", "-xm", "chat.txt"},
     "",
     "",
     Usage("option inconnue : -x"),
     2},
    {"option_longue_ambigue", {"--l", "chat.txt"}, "", "", Usage("option ambiguë : --l"), 2},
    {"option_longue_avec_une_valeur", {"--mots=3", "chat.txt"}, "", "", Usage("--mots ne prend pas de valeur"), 2},
    {"premiers_vide", {"-f", "-n", "", "chat.txt"}, "", "", Usage("argument manquant pour -n"), 2},
    {"premiers_egal_vide", {"-f", "--premiers=", "chat.txt"}, "", "", Usage("argument manquant pour --premiers"), 2},
    {"premiers_avec_un_signe",
     {"-f", "-n", "+2", "chat.txt"},
     "",
     "",
     Usage("-n attend un nombre entier positif ou nul : +2"),
     2},
    {"premiers_long_pas_un_nombre",
     {"-f", "--premiers", "deux", "chat.txt"},
     "",
     "",
     Usage("--premiers attend un nombre entier positif ou nul : deux"),
     2},
    // After --, what looks like an option is a file name.
    {"partiel_et_statistique",
     {"-P", "-m", "chat.txt"},
     "",
     "",
     Usage("-P écrit un comptage partiel, sans statistique ni -t, -g ou -n (-s y ajoute les segments)"),
     2},
    {"plage_sans_partiel", {"--plage=0:3", "chat.txt"}, "", "", Usage("--plage va avec -P (--partiel)"), 2},
    {"plage_de_l_entree",
     {"-P", "--plage=0:3"},
     "",
     "",
     Usage("--plage compte une partie d'un fichier, non de l'entrée standard"),
     2},
    {"plage_a_l_envers",
     {"-P", "--plage=5:3", "chat.txt"},
     "",
     "",
     Usage("--plage attend DEBUT:FIN, deux nombres d'octets, DEBUT au plus FIN : 5:3"),
     2},
    {"fusion_sans_partiel",
     {"--fusionner", "-m"},
     "",
     "",
     Usage("--fusionner attend un ou plusieurs comptages partiels (ou -)"),
     2},
    {"fusion_sans_statistique",
     {"--fusionner", "chat.txt"},
     "",
     "",
     Usage("--fusionner va avec une statistique (-c, -o, -m, -f, -l, -r, -s, -S ou -k) ou -P"),
     2},
    {"fusion_avec_une_regle",
     {"--fusionner", "-L", "-m", "chat.txt"},
     "",
     "",
     Usage("--fusionner prend la règle des comptages partiels : sans -u, -L, -i ni -e"),
     2},
    {"fin_des_options", {"-m", "--", "-f"}, "", "", "stats-texte: -f: No such file or directory\n", 1},
    {"fin_des_options_puis_fichier", {"-m", "--", "chat.txt"}, "", Mots(4), "", 0},
    {"option_inconnue_dans_un_groupe", {"-mx", "chat.txt"}, "", "", Usage("option inconnue : -x"), 2},
    {"option_longue_inconnue", {"--mot-inconnu", "chat.txt"}, "", "", Usage("option inconnue : --mot-inconnu"), 2},
    {"premiers_sans_nombre", {"-f", "-n"}, "", "", Usage("argument manquant pour -n"), 2},
    {"premiers_long_sans_nombre", {"-f", "--premiers"}, "", "", Usage("argument manquant pour --premiers"), 2},
    {"premiers_pas_un_nombre",
     {"-f", "-n", "deux", "chat.txt"},
     "",
     "",
     Usage("-n attend un nombre entier positif ou nul : deux"),
     2},
    {"premiers_negatif",
     {"-f", "-n", "-1", "chat.txt"},
     "",
     "",
     Usage("-n attend un nombre entier positif ou nul : -1"),
     2},
    {"deux_fichiers_au_dialogue", {"chat.txt", "vide"}, "", "", Usage("le dialogue lit un seul fichier à la fois"), 2},
    {"deux_fois_l_entree", {"-m", "-", "vide", "-"}, "", "", Usage("l'entrée standard ne se lit qu'une fois"), 2},
    {"plage_de_deux_fichiers",
     {"-P", "--plage=0:3", "chat.txt", "vide"},
     "",
     "",
     Usage("--plage compte une partie d'un seul fichier"),
     2},
    {"tsv_sans_statistique",
     {"-t", "chat.txt"},
     "",
     "",
     Usage("-t et -n vont avec une statistique (-c, -o, -m, -f, -l, -r, -s, -S ou -k)"),
     2},
    {"premiers_sans_statistique",
     {"-n", "3", "chat.txt"},
     "",
     "",
     Usage("-t et -n vont avec une statistique (-c, -o, -m, -f, -l, -r, -s, -S ou -k)"),
     2},
    {"tiret_sans_statistique",
     {"-"},
     "",
     "",
     Usage("l'entrée standard se lit avec une statistique (-c, -o, -m, -f, -l, -r, -s, -S ou -k)"),
     2},
};

INSTANTIATE_TEST_SUITE_P(Table, Rapports, testing::ValuesIn(CAS),
                         [](const testing::TestParamInfo<Cas>& info) { return std::string(info.param.nom); });

TEST(LigneDeCommande, AideComplete)
{
    Dossier dossier;
    const Execution resultat = Lancer(dossier, {"-h"});
    EXPECT_EQ(resultat.statut, 0);
    EXPECT_EQ(resultat.erreurs, "");
    for (const char* attendu : {"Usage : stats-texte [-u] [-L] [-i] [-e NOM] [-j N] [FICHIER]",
                                "--encodage=NOM",
                                "--fils=N",
                                "--caracteres",
                                "--lettres",
                                "--ignorer-casse",
                                "jusqu'",
                                "--occurrences",
                                "--mots",
                                "--frequences",
                                "--longueur",
                                "--premiers=N",
                                "--tsv",
                                "--utf8",
                                "--resume",
                                "--graphique",
                                "--partiel",
                                "--plage=DEBUT:FIN",
                                "--fusionner",
                                "--version",
                                "Code de retour"})
        EXPECT_NE(resultat.sortie.find(attendu), std::string::npos) << attendu;
}

// Each statistic of the report is, to the byte, what its menu choice writes in the dialogue,
// which given the file on the command line starts at the main menu without asking for it.
// Where the menu writes a line under itself (an empty file), the report writes it first; a
// missing file, which the menus show as empty, is an error of the report.
TEST(LigneDeCommande, LeRapportEcritCeQueLesMenusEcrivent)
{
    struct Choix {
        const char* option;
        const char* touches;  // the main menu's choice, then the statistics menu's
        const std::string* menu;
    };
    const Choix choix[] = {
        {"-c", "1\n1\n", &MENU_CARACTERES}, {"-o", "1\n2\n", &MENU_CARACTERES}, {"-m", "2\n1\n", &MENU_MOTS},
        {"-f", "2\n2\n", &MENU_MOTS},       {"-l", "2\n3\n", &MENU_MOTS},
    };
    std::string binaire;
    for (int i = 0; i < 3000; ++i)
        binaire += static_cast<char>(i * 7919 % 256);
    const std::optional<std::string> contenus[] = {
        CHAT + "\n", "x", binaire, "\xc3\xa9t\xc3\xa9 (\xc3\xa9t\xc3\xa9) ou hiver.\r\n", "", std::nullopt,
    };
    for (const auto& contenu : contenus) {
        Dossier dossier;
        dossier.ajouter_clear();
        if (contenu)
            dossier.ecrire("texte.txt", *contenu);
        const std::string decrit = contenu ? "«" + *contenu + "»" : "un fichier absent";
        for (const bool utf8 : {false, true}) {
            for (const Choix& c : choix) {
                std::vector<std::string> dialogue = {Programme(), "texte.txt"};
                std::vector<std::string> rapport = {c.option, "texte.txt"};
                if (utf8) {
                    dialogue.insert(dialogue.begin() + 1, "-u");
                    rapport.insert(rapport.begin(), "-u");
                }
                const Execution menus
                    = Executer(dossier, dialogue, std::string(c.touches) + "0\n", {Path_avec(dossier)});
                EXPECT_EQ(menus.statut, 0);
                // What the statistics menu writes under itself, from its first showing.
                const std::string tete = C + MENU + C + C + *c.menu;
                ASSERT_EQ(menus.sortie.substr(0, tete.size()), tete) << menus.sortie;
                const std::size_t clear = menus.sortie.find(C, tete.size());
                ASSERT_NE(clear, std::string::npos) << menus.sortie;
                const std::string dessous = menus.sortie.substr(tete.size(), clear - tete.size());
                const std::string avant_action = tete + dessous + C + C;
                const std::string queue = *c.menu + dessous + C;
                ASSERT_GE(menus.sortie.size(), avant_action.size() + queue.size()) << menus.sortie;
                EXPECT_EQ(menus.sortie.substr(menus.sortie.size() - queue.size()), queue);
                const std::string action = menus.sortie.substr(
                    avant_action.size(), menus.sortie.size() - avant_action.size() - queue.size());
                const Execution ecrit = Lancer(dossier, rapport, "", {"LC_ALL=C"});
                const std::string quoi = (utf8 ? "-u " : "") + std::string(c.option) + " sur " + decrit;
                if (!contenu) {
                    EXPECT_EQ(dessous, c.menu == &MENU_MOTS ? ABSENT : "") << quoi;
                    EXPECT_EQ(ecrit.sortie, "") << quoi;
                    EXPECT_EQ(ecrit.erreurs, "stats-texte: texte.txt: No such file or directory\n") << quoi;
                    EXPECT_EQ(ecrit.statut, 1) << quoi;
                    continue;
                }
                EXPECT_EQ(ecrit.sortie, dessous + action) << quoi;
                // Read as UTF-8, a text that is not gets one line more, on standard error alone.
                if (!ecrit.erreurs.empty()) {
                    EXPECT_TRUE(utf8 && ecrit.erreurs.starts_with("stats-texte: ")
                                && ecrit.erreurs.find("pas de l'UTF-8 valide") != std::string::npos
                                && ecrit.erreurs.find('\n') == ecrit.erreurs.size() - 1)
                        << quoi << ": " << ecrit.erreurs;
                }
                EXPECT_EQ(ecrit.statut, 0) << quoi;
            }
        }
    }
}

// The messages of the system come in the user's language; the figures keep their point.
TEST(LigneDeCommande, MessagesDansLaLangueDeLUtilisateur)
{
    Dossier dossier;
    dossier.ecrire("texte.txt", "un un deux");
    if (!Commande_disponible("locale -a | grep -qix 'fr_FR.utf8'"))
        GTEST_SKIP() << "la locale fr_FR.UTF-8 n'est pas installée (localedef -i fr_FR -f UTF-8 fr_FR.UTF-8)";
    if (!Commande_disponible("test -s /usr/share/locale/fr/LC_MESSAGES/libc.mo"))
        GTEST_SKIP() << "le catalogue français des messages du système manque (paquet libc-l10n)";
    // LANGUAGE would choose the language of the messages before the locale does.
    const std::vector<std::string> francais = {"LC_ALL=fr_FR.UTF-8", "LANGUAGE"};
    const Execution absent = Lancer(dossier, {"-m", "absent"}, "", francais);
    EXPECT_EQ(absent.erreurs, "stats-texte: absent: Aucun fichier ou dossier de ce type\n");
    EXPECT_EQ(absent.statut, 1);
    const Execution dossier_lu = Lancer(dossier, {"-m", "."}, "", francais);
    EXPECT_EQ(dossier_lu.erreurs, "stats-texte: .: est un dossier\n");
    const Execution chiffres = Lancer(dossier, {"-f", "-l", "texte.txt"}, "", francais);
    EXPECT_EQ(chiffres.sortie,
              Frequence("un", 2, "66.666667") + Frequence("deux", 1, "33.333333") + Moyenne("2.666667"));
}

// A full disk is an error, said; a reader that goes away (| head) ends the program quietly,
// whether SIGPIPE kills it or, ignored, leaves it to notice the failed writes.
TEST(LigneDeCommande, ErreursDEcriture)
{
    Dossier dossier;
    std::string mots;
    for (int i = 0; i < 200'000; ++i)
        mots += "mot" + std::to_string(i) + " ";
    dossier.ecrire("texte.txt", mots);
    const Execution plein
        = Executer(dossier, {"sh", "-c", "\"$0\" -f texte.txt > /dev/full", Programme()}, "", {"LC_ALL=C"});
    EXPECT_EQ(plein.erreurs, "stats-texte: erreur d'écriture : No space left on device\n");
    EXPECT_EQ(plein.statut, 1);
    for (const std::string& signal : MODES_SIGPIPE) {
        const Execution tete = Executer(dossier, {"sh", "-c", signal + "\"$0\" -f texte.txt | head -n 1", Programme()},
                                        "", {"LC_ALL=C"});
        EXPECT_EQ(tete.sortie, Frequence("mot199999", 1, "0.000500")) << signal;
        EXPECT_EQ(tete.erreurs, "") << signal;
    }
}

// Standard input is read in blocks like a file: memory stays bounded whatever its size.
TEST(LigneDeCommande, DeuxGigaOctetsEtDemiParUnTube)
{
    Dossier dossier;
    Ecrire_fichier_creux(dossier, "creux", 5ull << 29);
    const Execution resultat = Executer(dossier, {"sh", "-c", "cat creux | \"$0\" -c -m -o", Programme()});
    EXPECT_EQ(resultat.sortie, Total(2'684'354'559) + Mots(0));
    EXPECT_EQ(resultat.statut, 0);
    Verifier_memoire_bornee(resultat.memoire_max_kio);
}

// The second read of the file fails: nothing half-counted is written, and the status says so.
TEST(LigneDeCommande, ErreurDeLecture)
{
    Dossier dossier;
    std::vector<std::string> commande = Sous_strace(Ecrire_gros_fichier(dossier, "gros"), "read:error=EIO:when=2");
    if (commande.empty())
        GTEST_SKIP() << "strace ne peut pas suivre un processus ici";
    commande.insert(commande.end(), {Programme(), "-c", "-m", "gros"});
    const Execution resultat = Executer(dossier, commande, "", {"LC_ALL=C", "ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_EQ(resultat.sortie, "");
    EXPECT_EQ(resultat.erreurs, "stats-texte: gros: Input/output error\n");
    EXPECT_EQ(resultat.statut, 1);
}

// A read interrupted by a signal is tried again: the text is counted whole.
TEST(LigneDeCommande, LectureInterrompue)
{
    Dossier dossier;
    std::vector<std::string> commande = Sous_strace(Ecrire_gros_fichier(dossier, "gros"), "read:error=EINTR:when=2..4");
    if (commande.empty())
        GTEST_SKIP() << "strace ne peut pas suivre un processus ici";
    commande.insert(commande.end(), {Programme(), "-c", "-m", "gros"});
    const Execution resultat = Executer(dossier, commande, "", {"LC_ALL=C", "ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_EQ(resultat.sortie, Total(614'399) + Mots(153'600));
    EXPECT_EQ(resultat.erreurs, "");
    EXPECT_EQ(resultat.statut, 0);
}

// A file that the user may not read: said, status 1, as for a missing one.
TEST(LigneDeCommande, FichierIlisible)
{
    Dossier dossier;
    const std::string fichier = dossier.ecrire("secret", "des mots");
    fs::permissions(fichier, fs::perms::none);
    const Sans_privilege sans_privilege = Preparer_sans_privilege(dossier);
    if (!sans_privilege.possible)
        GTEST_SKIP() << "le programme ne peut pas tourner ici sous un utilisateur sans privilège";
    std::vector<std::string> commande = sans_privilege.prefixe;
    commande.insert(commande.end(), {Programme(), "-m", "secret"});
    const Execution resultat = Executer(dossier, commande, "", {"LC_ALL=C"});
    EXPECT_EQ(resultat.sortie, "");
    EXPECT_EQ(resultat.erreurs, "stats-texte: secret: Permission denied\n");
    EXPECT_EQ(resultat.statut, 1);
}

// A slow pipe, but standard error is no terminal: no progress line, nothing on it at all.
TEST(LigneDeCommande, PasDeProgressionHorsDUnTerminal)
{
    Dossier dossier;
    const Execution resultat
        = Executer(dossier, {"sh", "-c", "{ printf 'un deux '; sleep 1; printf trois; } | \"$0\" -m", Programme()});
    EXPECT_EQ(resultat.sortie, Mots(3));
    EXPECT_EQ(resultat.erreurs, "");
    EXPECT_EQ(resultat.statut, 0);
}

// Memory that runs out, here under a bound on the address space: said, and status 1, from a
// file or a pipe, on one thread or several, never an abort.
TEST(LigneDeCommande, MemoireEpuisee)
{
    if (Avec_sanitizers())
        GTEST_SKIP() << "AddressSanitizer ne tourne pas sous une limite d'espace d'adressage";
    Dossier dossier;
    std::string mots;
    for (int i = 0; i < 3'000'000; ++i)
        mots += std::to_string(i) + ' ';
    dossier.ecrire("texte.txt", mots);
    for (const char* commande : {"ulimit -v 60000 && exec \"$0\" -m -j 1 texte.txt",
                                 "ulimit -v 60000 && exec \"$0\" -m -j 4 --taille-de-plage=65536 texte.txt",
                                 "ulimit -v 60000 && exec \"$0\" -m -f -r -j 1 - < texte.txt",
                                 "ulimit -v 60000 && cat texte.txt | \"$0\" -m -f -r -j 4 -"}) {
        const Execution resultat = Executer(dossier, {"sh", "-c", commande, Programme()});
        EXPECT_EQ(resultat.sortie, "") << commande;
        EXPECT_EQ(resultat.erreurs, "stats-texte: mémoire insuffisante\n") << commande;
        EXPECT_EQ(resultat.statut, 1) << commande;
    }
}

// Under a bound on the address space that one thread counts within, several do too: their
// share of memory is small, and a file counted again on fewer threads when it is not enough.
// Where the threads' share does not fit under a bound on the address space but one loop does,
// the threads that tried give back all that they took, their stacks included, and the count
// falls back as far as the single loop: found here as the smallest bound that one loop needs.
TEST(LigneDeCommande, LeRepliVaJusquALaBoucleSimple)
{
    if (Avec_sanitizers())
        GTEST_SKIP() << "AddressSanitizer ne tourne pas sous une limite d'espace d'adressage";
    Dossier dossier;
    std::string texte;
    for (int i = 0; texte.size() < 9'000'000; ++i) {
        texte += 'w';
        texte += std::to_string(i);
        texte += i % 1000 == 999 ? '\n' : ' ';
    }
    dossier.ecrire("texte.txt", texte);
    const auto sous = [&](long kio, const char* fils) {
        return Executer(dossier,
                        {"sh", "-c",
                         "ulimit -v " + std::to_string(kio) + " && exec \"$0\" -m -j " + fils + " texte.txt",
                         Programme()});
    };
    long bas = 20'000;
    long haut = 400'000;
    ASSERT_EQ(sous(haut, "1").statut, 0);
    while (haut - bas > 2'000) {
        const long milieu = (bas + haut) / 2;
        (sous(milieu, "1").statut == 0 ? haut : bas) = milieu;
    }
    const Execution seul = sous(haut + 4'000, "1");
    ASSERT_EQ(seul.statut, 0) << seul.erreurs;
    const Execution plusieurs = sous(haut + 4'000, "16");
    EXPECT_EQ(plusieurs.erreurs, "");
    EXPECT_EQ(plusieurs.statut, 0);
    EXPECT_EQ(plusieurs.sortie, seul.sortie);
}

TEST(LigneDeCommande, PlusDeFilsSousLaMemeLimite)
{
    if (Avec_sanitizers())
        GTEST_SKIP() << "AddressSanitizer ne tourne pas sous une limite d'espace d'adressage";
    Dossier dossier;
    std::string texte;
    for (int i = 0; texte.size() < 20'000'000; ++i)
        texte += "mot" + std::to_string(i % 5000) + (i % 13 == 0 ? ".\n" : " ");
    dossier.ecrire("texte.txt", texte);
    const Execution seul
        = Executer(dossier, {"sh", "-c", "ulimit -v 120000 && exec \"$0\" -m -r -j 1 texte.txt", Programme()});
    ASSERT_EQ(seul.statut, 0) << seul.erreurs;
    for (const char* commande : {"ulimit -v 120000 && exec \"$0\" -m -r -j 64 texte.txt",
                                 "ulimit -v 120000 && cat texte.txt | \"$0\" -m -r -j 64 -"}) {
        const Execution resultat = Executer(dossier, {"sh", "-c", commande, Programme()});
        EXPECT_EQ(resultat.sortie, seul.sortie) << commande;
        EXPECT_EQ(resultat.erreurs, "") << commande;
        EXPECT_EQ(resultat.statut, 0) << commande;
    }
}

}  // namespace
