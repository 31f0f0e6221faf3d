// The program on a real terminal, as a person uses it: a pseudo-terminal opened by the test,
// the real `clear`, keys typed once what they answer is on the screen.
#include "outils.hpp"
#include "transcrits.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <poll.h>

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

// What the real clear writes for this terminal type.
std::string Effacement(const std::string& terminal)
{
    std::string resultat;
    std::FILE* sortie = popen(("TERM=" + terminal + " clear 2>/dev/null").c_str(), "r");
    if (sortie == nullptr)
        return resultat;
    for (int c; (c = std::fgetc(sortie)) != EOF;)
        resultat.push_back(static_cast<char>(c));
    pclose(sortie);
    return resultat;
}

const std::string TOTAL = Total(4);
const std::string CLASSEMENT = "Le caractère a apparait 2 fois dans le texte.\n"
                               "Le pourcentage dans le texte du caractère a est de : 50 %.\n\n"
                               "Le caractère b apparait 2 fois dans le texte.\n"
                               "Le pourcentage dans le texte du caractère b est de : 50 %.\n\n";
const std::string MOTS = Mots(2);

// Types each line once the screen shows what precedes it; ends with Ctrl-D at the menu.
struct Partie {
    std::string touches;
    std::string attendu;  // what the screen then shows last
};

std::string Jouer(Session& session, const std::vector<Partie>& parties)
{
    std::size_t vu = 0;
    for (const Partie& partie : parties) {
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
    const std::string effacer = Effacement("xterm");
    ASSERT_FALSE(effacer.empty()) << "clear n'écrit rien pour xterm";
    Dossier dossier;
    dossier.ecrire("texte.txt", "ab ab");
    Session session(dossier.chemin(), {"TERM=xterm"}, true);
    // The question is on the screen before anything is typed.
    ASSERT_NE(session.attendre(QUESTION), std::string::npos) << session.sortie;
    const std::vector<Partie> parties = {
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

// Without a usable clear, the screen is not cleared, and nothing else changes.
TEST(Terminal, SansClearLesStatistiquesRestentLesMemes)
{
    const std::vector<Partie> parties = {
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
        Session session(dossier.chemin(), variables, true);
        Jouer(session, parties);
        session.fermer_entree();
        EXPECT_EQ(session.terminer(), 0) << variables.back();
    }
}

// The screen as a terminal leaves it: a carriage return goes back to the start of the line,
// what follows overwrites it; trailing blanks and empty last lines do not show.
std::vector<std::string> Ecran_final(const std::string& sortie)
{
    std::vector<std::string> lignes(1);
    std::size_t colonne = 0;
    for (char c : sortie) {
        if (c == '\r') {
            colonne = 0;
        } else if (c == '\n') {
            lignes.emplace_back();
            colonne = 0;
        } else {
            std::string& ligne = lignes.back();
            if (ligne.size() <= colonne)
                ligne.resize(colonne + 1, ' ');
            ligne[colonne++] = c;
        }
    }
    for (std::string& ligne : lignes)
        ligne.erase(ligne.find_last_not_of(' ') + 1);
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
    EXPECT_NE(session.sortie.find("stats-texte : lecture, 8 octets lus"), std::string::npos) << session.sortie;
    EXPECT_EQ(Ecran_final(session.sortie), std::vector<std::string>{"Le texte contient 3 mots au total."});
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
