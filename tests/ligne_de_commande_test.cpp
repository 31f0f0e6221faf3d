// The command line, end to end: arguments, standard input and file bytes in; standard
// output, standard error and exit status out, each compared whole.
#include "outils.hpp"
#include "transcrits.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

const std::string CHAT = "Le chat, le chat.";

std::string Caractere(const std::string& c, long nombre, long pourcentage)
{
    return "Le caractère " + c + " apparait " + std::to_string(nombre) + " fois dans le texte.\n"
        + "Le pourcentage dans le texte du caractère " + c + " est de : " + std::to_string(pourcentage) + " %.\n\n";
}

std::string Mot(const std::string& mot, long nb, const char* pourcentage)
{
    return "Le mot " + mot + " apparait " + std::to_string(nb) + " fois et a comme pourcentage relatif " + pourcentage
        + " %\n";
}

const std::string FREQUENCES_CHAT = Mot("chat", 2, "50.000000") + Mot("le", 1, "25.000000") + Mot("Le", 1, "25.000000");
const std::string MOYENNE_CHAT = "La moyenne de caractères par mot est 3.000000\n";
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
          "Usage : stats-texte [-u] [FICHIER]\n"
          "        stats-texte [-u] [-t] [-n N] STATISTIQUE... [FICHIER | -]\n"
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
    const Execution resultat = Lancer(dossier, cas.arguments, cas.entree, {"LC_ALL=C"});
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
     Caractere("a", 2, 12) + Caractere("c", 2, 12) + Mot("chat", 2, "50.000000") + Mot("le", 1, "25.000000"),
     "",
     0},
    {"premiers_egal", {"-f", "--premiers=1", "chat.txt"}, "", Mot("chat", 2, "50.000000"), "", 0},
    {"premiers_separe", {"-f", "--premiers", "1", "chat.txt"}, "", Mot("chat", 2, "50.000000"), "", 0},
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
     Mot("\xe2\x82\xac\x1b[2J\x80\xc3", 1, "50.000000") + Mot("\xc3\xa9t\xc3\xa9", 1, "50.000000"),
     "",
     0},
    {"fichier_absent", {"-m", "absent"}, "", "", "stats-texte: absent: No such file or directory\n", 1},
    {"dossier", {"-c", "rep"}, "", "", "stats-texte: rep: Is a directory\n", 1},
    {"version", {"-V"}, "", "stats-texte " STATS_TEXTE_VERSION "\n", "", 0},
    {"option_inconnue", {"-x", "chat.txt"}, "", "", Usage("option inconnue : -x"), 2},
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
    {"deux_fichiers", {"-m", "chat.txt", "vide"}, "", "", Usage("un seul fichier à la fois"), 2},
    {"tsv_sans_statistique",
     {"-t", "chat.txt"},
     "",
     "",
     Usage("-t et -n vont avec une statistique (-c, -o, -m, -f ou -l)"),
     2},
    {"premiers_sans_statistique",
     {"-n", "3", "chat.txt"},
     "",
     "",
     Usage("-t et -n vont avec une statistique (-c, -o, -m, -f ou -l)"),
     2},
    {"tiret_sans_statistique",
     {"-"},
     "",
     "",
     Usage("l'entrée standard se lit avec une statistique (-c, -o, -m, -f ou -l)"),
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
    for (const char* attendu :
         {"Usage : stats-texte [-u] [FICHIER]", "--caracteres", "--occurrences", "--mots", "--frequences", "--longueur",
          "--premiers=N", "--tsv", "--utf8", "--version", "Code de retour"})
        EXPECT_NE(resultat.sortie.find(attendu), std::string::npos) << attendu;
}

// Each statistic of the report is, to the byte, what its menu choice writes in the dialogue,
// which given the file on the command line starts at the main menu without asking for it.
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
    const std::string contenus[] = {CHAT + "\n", "x", binaire, "\xc3\xa9t\xc3\xa9 (\xc3\xa9t\xc3\xa9) ou hiver.\r\n"};
    for (const std::string& contenu : contenus) {
        Dossier dossier;
        dossier.ajouter_clear();
        dossier.ecrire("texte.txt", contenu);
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
                const std::string tete = C + MENU + C + C + *c.menu + C + C;
                const std::string queue = *c.menu + C;
                ASSERT_GE(menus.sortie.size(), tete.size() + queue.size()) << menus.sortie;
                EXPECT_EQ(menus.sortie.substr(0, tete.size()), tete);
                EXPECT_EQ(menus.sortie.substr(menus.sortie.size() - queue.size()), queue);
                const std::string action
                    = menus.sortie.substr(tete.size(), menus.sortie.size() - tete.size() - queue.size());
                const Execution ecrit = Lancer(dossier, rapport);
                EXPECT_EQ(ecrit.sortie, action) << (utf8 ? "-u " : "") << c.option << " sur " << contenu;
                EXPECT_EQ(ecrit.statut, 0);
                EXPECT_EQ(menus.statut, 0);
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
        GTEST_SKIP() << "la locale fr_FR.UTF-8 n'est pas installée";
    const Execution absent = Lancer(dossier, {"-m", "absent"}, "", {"LC_ALL=fr_FR.UTF-8"});
    EXPECT_EQ(absent.erreurs, "stats-texte: absent: Aucun fichier ou dossier de ce type\n");
    EXPECT_EQ(absent.statut, 1);
    const Execution dossier_lu = Lancer(dossier, {"-m", "."}, "", {"LC_ALL=fr_FR.UTF-8"});
    EXPECT_EQ(dossier_lu.erreurs, "stats-texte: .: est un dossier\n");
    const Execution chiffres = Lancer(dossier, {"-f", "-l", "texte.txt"}, "", {"LC_ALL=fr_FR.UTF-8"});
    EXPECT_EQ(chiffres.sortie,
              Mot("un", 2, "66.666667") + Mot("deux", 1, "33.333333")
                  + "La moyenne de caractères par mot est 2.666667\n");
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
    const Execution plein = Executer(dossier, {"sh", "-c", "\"$0\" -f texte.txt > /dev/full", Programme()});
    EXPECT_EQ(plein.erreurs, "stats-texte: erreur d'écriture : No space left on device\n");
    EXPECT_EQ(plein.statut, 1);
    for (const char* signal : {"", "trap '' PIPE; "}) {
        const Execution tete
            = Executer(dossier, {"sh", "-c", std::string(signal) + "\"$0\" -f texte.txt | head -n 1", Programme()}, "",
                       {"LC_ALL=C"});
        EXPECT_EQ(tete.sortie, Mot("mot199999", 1, "0.000500")) << signal;
        EXPECT_EQ(tete.erreurs, "") << signal;
    }
}

// Standard input is read in blocks like a file: memory stays bounded whatever its size.
TEST(LigneDeCommande, DeuxGigaOctetsEtDemiParUnTube)
{
    Dossier dossier;
    const std::string creux = dossier.ecrire("creux", "");
    fs::resize_file(creux, 5ull << 29);
    const Execution resultat = Executer(dossier, {"sh", "-c", "cat creux | \"$0\" -c -m -o", Programme()});
    EXPECT_EQ(resultat.sortie, Total(2'684'354'559) + Mots(0));
    EXPECT_EQ(resultat.statut, 0);
    if (!Avec_sanitizers()) {
        EXPECT_LT(resultat.memoire_max_kio, 16 * 1024);
    }
}

// The second read of the file fails: nothing half-counted is written, and the status says so.
TEST(LigneDeCommande, ErreurDeLecture)
{
    if (!Commande_disponible("strace -o /dev/null true"))
        GTEST_SKIP() << "strace ne peut pas suivre un processus ici";
    Dossier dossier;
    std::string contenu;
    for (int i = 0; i < 153'600; ++i)
        contenu += "mot ";
    dossier.ecrire("gros", contenu);
    const Execution resultat = Executer(dossier,
                                        {"strace", "-o", "/dev/null", "-P", dossier / "gros", "-e",
                                         "inject=read:error=EIO:when=2", Programme(), "-c", "-m", "gros"},
                                        "", {"LC_ALL=C", "ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_EQ(resultat.sortie, "");
    EXPECT_EQ(resultat.erreurs, "stats-texte: gros: Input/output error\n");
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

// Memory that runs out, here under a bound on the address space: said, and status 1.
TEST(LigneDeCommande, MemoireEpuisee)
{
    if (Avec_sanitizers())
        GTEST_SKIP() << "AddressSanitizer ne tourne pas sous une limite d'espace d'adressage";
    Dossier dossier;
    std::string mots;
    for (int i = 0; i < 3'000'000; ++i)
        mots += std::to_string(i) + ' ';
    dossier.ecrire("texte.txt", mots);
    const Execution resultat
        = Executer(dossier, {"sh", "-c", "ulimit -v 60000 && exec \"$0\" -m texte.txt", Programme()});
    EXPECT_EQ(resultat.sortie, "");
    EXPECT_EQ(resultat.erreurs, "stats-texte: mémoire insuffisante\n");
    EXPECT_EQ(resultat.statut, 1);
}

}  // namespace
