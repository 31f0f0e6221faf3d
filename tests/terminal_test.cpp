// The program on a real terminal, as a person uses it: a pseudo-terminal opened by the test,
// the real `clear`, keys typed once what they answer is on the screen.
#include "outils.hpp"
#include "transcrits.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The terminal turns each line feed written into a carriage return and a line feed.
std::string Ecran(const std::string& texte)
{
    std::string resultat;
    for (char c : texte) {
        if (c == '\n')
            resultat += '\r';
        resultat += c;
    }
    return resultat;
}

// What `clear` writes to the terminal, as the program runs it through the command processor,
// in the environment that `variables` make (NAME=value, or NAME to remove): the control
// sequences of the terminal type, or the error of a clear that cannot clear.
std::string Effacement(const std::vector<std::string>& variables)
{
    int tube[2];
    if (pipe(tube) != 0)
        return "";
    const pid_t pid = fork();
    if (pid == 0) {
        for (const std::string& variable : variables) {
            const std::size_t egal = variable.find('=');
            if (egal == std::string::npos)
                unsetenv(variable.c_str());
            else
                setenv(variable.substr(0, egal).c_str(), variable.c_str() + egal + 1, 1);
        }
        dup2(tube[1], 1);
        dup2(tube[1], 2);
        close(tube[0]);
        [[maybe_unused]] const int ignore = std::system("clear");
        _exit(0);
    }
    close(tube[1]);
    std::string resultat;
    char octets[4096];
    for (ssize_t n; (n = read(tube[0], octets, sizeof octets)) > 0;)
        resultat.append(octets, static_cast<std::size_t>(n));
    close(tube[0]);
    waitpid(pid, nullptr, 0);
    return resultat;
}

const std::string TOTAL = Total(4);
const std::string CLASSEMENT = "Le caractère a apparait 2 fois dans le texte.\n"
                               "Le pourcentage dans le texte du caractère a est de : 50 %.\n\n"
                               "Le caractère b apparait 2 fois dans le texte.\n"
                               "Le pourcentage dans le texte du caractère b est de : 50 %.\n\n";
const std::string MOTS = Mots(2);

// Types each line once the screen shows what precedes it; ends with Ctrl-D at the menu.
struct Passe {
    std::string touches;
    std::string attendu;  // what the screen then shows last
};

std::string Jouer(Session& session, const std::vector<Passe>& parties)
{
    std::size_t vu = 0;
    for (const Passe& partie : parties) {
        session.envoyer(partie.touches);
        vu = session.attendre(Ecran(partie.attendu), vu);
        EXPECT_NE(vu, std::string::npos) << "attendu à l'écran : " << partie.attendu << "\nvu :\n" << session.sortie;
        if (vu == std::string::npos)
            break;
    }
    return session.sortie;
}

TEST(Terminal, CommeUnePersonneLUtilise)
{
    const std::string effacer = Effacement({"TERM=xterm"});
    if (effacer.find('\x1b') == std::string::npos)
        GTEST_SKIP() << "clear ou la description du terminal xterm manque (paquets ncurses-bin, ncurses-base)";
    Dossier dossier;
    dossier.ecrire("texte.txt", "ab ab");
    Session session(dossier.chemin(), {"TERM=xterm"}, true);
    // The question is on the screen before anything is typed.
    ASSERT_NE(session.attendre(QUESTION), std::string::npos) << session.sortie;
    const std::vector<Passe> parties = {
        {"", QUESTION}, {"texte.txt\r", MENU}, {"1\r", MENU_CARACTERES},  {"1\r", TOTAL + MENU_CARACTERES},
        {"3\r", MENU},  {"2\r", MENU_MOTS},    {"1\r", MOTS + MENU_MOTS},
    };
    Jouer(session, parties);
    session.fermer_entree();
    EXPECT_EQ(session.terminer(), 0);
    // Every menu and every action starts on a freshly cleared screen, the question on one
    // cleared once; an action's output stands above the menu that follows it.
    EXPECT_EQ(session.sortie,
              Ecran(effacer + QUESTION + "texte.txt\n" + MENU + "1\n" + effacer + effacer + MENU_CARACTERES + "1\n"
                    + effacer + effacer + TOTAL + MENU_CARACTERES + "3\n" + effacer + effacer + MENU + "2\n" + effacer
                    + effacer + MENU_MOTS + "1\n" + effacer + effacer + MOTS + MENU_MOTS));
}

// Without a usable clear, the screen is not cleared: what stands on it is the whole dialogue,
// with whatever clear says of itself in place of each clearing, and nothing else.
TEST(Terminal, SansClearLesStatistiquesRestentLesMemes)
{
    const std::vector<Passe> parties = {
        {"", QUESTION},
        {"texte.txt\r", MENU},
        {"1\r", MENU_CARACTERES},
        {"1\r", TOTAL + MENU_CARACTERES},
        {"2\r", CLASSEMENT + MENU_CARACTERES},
        {"3\r", MENU},
        {"2\r", MENU_MOTS},
        {"1\r", MOTS + MENU_MOTS},
    };
    const std::vector<std::vector<std::string>> environnements = {
        {"TERM"},
        {"TERM=dumb"},
        {"TERM=xterm", "PATH=/rien-ici"},
    };
    for (const auto& variables : environnements) {
        Dossier dossier;
        dossier.ecrire("texte.txt", "ab ab");
        const std::string e = Effacement(variables);
        Session session(dossier.chemin(), variables, true);
        Jouer(session, parties);
        session.fermer_entree();
        EXPECT_EQ(session.terminer(), 0) << variables.back();
        EXPECT_EQ(session.sortie,
                  Ecran(e + QUESTION + "texte.txt\n" + MENU + "1\n" + e + e + MENU_CARACTERES + "1\n" + e + e + TOTAL
                        + MENU_CARACTERES + "2\n" + e + e + CLASSEMENT + MENU_CARACTERES + "3\n" + e + e + MENU + "2\n"
                        + e + e + MENU_MOTS + "1\n" + e + e + MOTS + MENU_MOTS))
            << variables.back();
    }
}

// The screen as a terminal leaves it: a carriage return goes back to the start of the line,
// what follows overwrites it, one character a cell; trailing blanks and empty last lines do
// not show.
std::vector<std::string> Ecran_final(const std::string& sortie)
{
    std::vector<std::vector<std::string>> cellules(1);
    std::size_t colonne = 0;
    for (std::size_t i = 0; i < sortie.size(); ++i) {
        const char c = sortie[i];
        if (c == '\r') {
            colonne = 0;
        } else if (c == '\n') {
            cellules.emplace_back();
            colonne = 0;
        } else {
            std::size_t fin = i + 1;
            while (fin < sortie.size() && (static_cast<unsigned char>(sortie[fin]) & 0xC0u) == 0x80u)
                ++fin;
            auto& ligne = cellules.back();
            if (ligne.size() <= colonne)
                ligne.resize(colonne + 1, " ");
            ligne[colonne++] = sortie.substr(i, fin - i);
            i = fin - 1;
        }
    }
    std::vector<std::string> lignes;
    for (const auto& ligne : cellules) {
        std::string texte;
        for (const std::string& cellule : ligne)
            texte += cellule;
        texte.erase(texte.find_last_not_of(' ') + 1);
        lignes.push_back(texte);
    }
    while (!lignes.empty() && lignes.back().empty())
        lignes.pop_back();
    return lignes;
}

// A read that lasts: the progress line shows on standard error, then goes, and the screen
// holds the result alone, as if the line had never been there.
TEST(Terminal, ProgressionDUneLongueLecture)
{
    Dossier dossier;
    Session session(dossier.chemin(), {"TERM=xterm"}, true,
                    {"sh", "-c", "{ printf 'un deux '; sleep 1.5; printf trois; } | \"$0\" -m"});
    EXPECT_EQ(session.terminer(), 0);
    EXPECT_NE(session.sortie.find("\rlecture : 8 o \u2014 "), std::string::npos) << session.sortie;
    EXPECT_EQ(Ecran_final(session.sortie), std::vector<std::string>{"Le texte contient 3 mots au total."});
}

// A file read slowly (each read held back by strace): the line gives the part read, the
// line is renewed as the reading goes on, and goes whole at the end.
TEST(Terminal, ProgressionDUnFichier)
{
    Dossier dossier;
    const std::vector<std::string> strace = Sous_strace(Ecrire_gros_fichier(dossier, "gros"), "read:delay_exit=400000");
    if (strace.empty())
        GTEST_SKIP() << "strace ne peut pas suivre un processus ici";
    std::string commande = "exec";
    for (const std::string& mot : strace)
        commande += " '" + mot + "'";
    Session session(dossier.chemin(), {"TERM=xterm", "ASAN_OPTIONS=detect_leaks=0"}, true,
                    {"sh", "-c", commande + " \"$0\" -c gros"});
    EXPECT_EQ(session.terminer(), 0);
    // The part read, the sizes, the rate and the time left, each line over the one before.
    const std::size_t premiere = session.sortie.find("\rlecture : 85 % \u2014 512,0 Kio sur 600,0 Kio \u2014 ");
    const std::size_t seconde
        = session.sortie.find("\rlecture : 100 % \u2014 600,0 Kio sur 600,0 Kio \u2014 ", premiere);
    EXPECT_NE(premiere, std::string::npos) << session.sortie;
    EXPECT_NE(seconde, std::string::npos) << session.sortie;
    EXPECT_NE(session.sortie.find(" \u2014 reste ", premiere), std::string::npos) << session.sortie;
    EXPECT_EQ(Ecran_final(session.sortie), std::vector<std::string>{"Le texte contient au total 614399 caractères."});
}

// A chart on a terminal takes the terminal's width (200 columns here): the first bar fills it.
TEST(Terminal, GraphiqueALaLargeurDuTerminal)
{
    Dossier dossier;
    dossier.ecrire("texte.txt", "un deux deux trois trois trois");
    Session session(dossier.chemin(), {"TERM=xterm", "COLUMNS=60"}, true, {"sh", "-c", "exec \"$0\" -g -f texte.txt"});
    EXPECT_EQ(session.terminer(), 0);
    const std::vector<std::string> ecran = Ecran_final(session.sortie);
    ASSERT_EQ(ecran.size(), 3u) << session.sortie;
    EXPECT_EQ(ecran[0].substr(0, 6), "trois ");
    std::size_t colonnes = 0;
    for (std::size_t i = 0; i < ecran[0].size(); ++i)
        colonnes += (static_cast<unsigned char>(ecran[0][i]) & 0xC0u) != 0x80u ? 1 : 0;
    EXPECT_EQ(colonnes, 200u) << ecran[0];
}

// Words that would act on the terminal (clear the screen, set its title, turn the line
// around) reach it escaped, in the ranking and the summary; a pipe gets their bytes.
TEST(Terminal, LesMotsQuiAgiraientSontEchappes)
{
    Dossier dossier;
    dossier.ecrire("texte.txt",
                   "a\x1b[2Jb \u202e"
                   "droite \x1b]0;titre\x07 fin");
    const auto ligne = [](const std::string& mot) {
        return "Le mot " + mot + " apparait 1 fois et a comme pourcentage relatif 20.000000 %\n";
    };
    Session session(dossier.chemin(), {"TERM=xterm"}, true, {"sh", "-c", "exec \"$0\" -f -r texte.txt"});
    EXPECT_EQ(session.terminer(), 0);
    EXPECT_EQ(session.sortie,
              Ecran(ligne("fin") + ligne("titre\\x07") + ligne("\\x1B]0") + ligne("\\u202Edroite") + ligne("a\\x1B[2Jb")
                    + "Lignes : 1\nMots : 5\nMots distincts : 5\nMots employés une seule fois : 5\n"
                      "Mot le plus long : \\u202Edroite (9 caractères)\n"));
    const Execution tube = Lancer(dossier, {"-f", "-n", "1", "-r", "texte.txt"});
    EXPECT_EQ(tube.sortie.substr(0, tube.sortie.find('\n') + 1), ligne("fin"));
    EXPECT_NE(tube.sortie.find("Mot le plus long : \u202e"
                               "droite (9 caractères)"),
              std::string::npos)
        << tube.sortie;
}

// The rows of -t on a terminal escape the same words, in the ranking and the concordance, with
// the TSV's own escapes; a pipe gets their bytes.
TEST(Terminal, LesColonnesQuiAgiraientSontEchappees)
{
    Dossier dossier;
    dossier.ecrire("texte.txt",
                   "a\x1b[2Jb \u202e"
                   "droite x\\y");
    Session rangs(dossier.chemin(), {"TERM=xterm"}, true, {"sh", "-c", "exec \"$0\" -t -f texte.txt"});
    EXPECT_EQ(rangs.terminer(), 0);
    EXPECT_EQ(rangs.sortie,
              Ecran("mot\tnombre\tpourcentage\n"
                    "x\\\\y\t1\t33.333333\n"
                    "\\u202Edroite\t1\t33.333333\n"
                    "a\\x1B[2Jb\t1\t33.333333\n"));
    Session citees(dossier.chemin(), {"TERM=xterm"}, true, {"sh", "-c", "exec \"$0\" -L -t -k droite texte.txt"});
    EXPECT_EQ(citees.terminer(), 0);
    EXPECT_EQ(citees.sortie,
              Ecran("ligne\toctet\tavant\toccurrence\tapr\u00e8s\n"
                    "1\t10\ta\\x1B[2Jb \\u202E\tdroite\t x\\\\y\n"));
    const Execution tube = Lancer(dossier, {"-L", "-t", "-k", "droite", "texte.txt"});
    EXPECT_EQ(tube.sortie,
              "ligne\toctet\tavant\toccurrence\tapr\u00e8s\n"
              "1\t10\ta\x1b[2Jb \u202e\tdroite\t x\\\\y\n");
}

// Text typed at the terminal: however long the user takes, no progress line writes over it.
TEST(Terminal, PasDeProgressionSurCeQueLOnTape)
{
    Dossier dossier;
    Session session(dossier.chemin(), {"TERM=xterm"}, true, {"sh", "-c", "exec \"$0\" -m"});
    session.envoyer("un deux\r");
    ASSERT_NE(session.attendre("un deux\r\n"), std::string::npos);
    poll(nullptr, 0, 1200);
    session.fermer_entree();
    EXPECT_EQ(session.terminer(), 0);
    EXPECT_EQ(session.sortie, "un deux\r\nLe texte contient 2 mots au total.\r\n");
}

}  // namespace
