// What the program writes, piece by piece, for building expected transcripts.
#pragma once

#include "outils.hpp"

#include <string>

inline const std::string QUESTION = "Quel est le nom de votre fichier ?";

inline const std::string MENU = "-------------------------------------\n"
                                "| Bienvenue dans le menu principal |\n"
                                "-------------------------------------\n"
                                "\n"
                                "Choisir une action :\n"
                                "\n"
                                "1 - Accéder au menu des Caratères.\n"
                                "2 - Accéder au menu des Mots.\n"
                                "0 - Quitter le programme.\n"
                                "\n";

inline const std::string MENU_CARACTERES
    = "-----------------------------------------\n"
      "| Menu des statistiques des caractères |\n"
      "-----------------------------------------\n"
      "\n"
      "Choisir une action :\n"
      "\n"
      "1 - Calculer le nombre total de caractères.\n"
      "2 - Obtenir les statistiques sur le nombre d'occurence des caractères et le pourcentage relatif.\n"
      "3 - Revenir au menu principal.\n"
      "0 - Quitter le programme.\n"
      "\n";

inline const std::string MENU_MOTS
    = "Menu des statistiques des mots.\n"
      "Choisir une action :\n"
      "\n"
      "1 - Calculer le nombre total de mots.\n"
      "2 - Obtenir les statistiques sur le nombre d'occurence des mots et le pourcentage "
      "relatif.\n"
      "3 - Obtenir la moyenne du nombre de caractères par mot.\n"
      "4 - Revenir au menu principal.\n"
      "0 - Quitter le programme.\n"
      "\n";

inline const std::string ABSENT = "Le fichier n'existe pas !!!\n";
inline const std::string VIDE_MOTS = "Le fichier texte est vide !!!\n";
inline const std::string VIDE_CARACTERES = "Le fichier est vide !!!\n\n";

// The marker of the test's own clear, and start-up as it reads with it: the first clear,
// then the question with the name typed on its line, then the main menu.
inline const std::string C = std::string(CLEAR);
inline const std::string DEBUT = C + QUESTION + MENU;

inline std::string Total(long long n)
{
    return "Le texte contient au total " + std::to_string(n) + " caractères.\n\n";
}

inline std::string Mots(long long n)
{
    return "Le texte contient " + std::to_string(n) + " mots au total.\n";
}

// The two lines of the character ranking for one entry.
inline std::string Caractere(const std::string& octet, long long nombre, long long pourcentage)
{
    return "Le caractère " + octet + " apparait " + std::to_string(nombre) + " fois dans le texte.\n"
        + "Le pourcentage dans le texte du caractère " + octet + " est de : " + std::to_string(pourcentage) + " %.\n\n";
}

// One line of the word ranking.
inline std::string Frequence(const std::string& mot, long long nb, const std::string& pourcentage)
{
    return "Le mot " + mot + " apparait " + std::to_string(nb) + " fois et a comme pourcentage relatif " + pourcentage
        + " %\n";
}

inline std::string Moyenne(const std::string& valeur)
{
    return "La moyenne de caractères par mot est " + valeur + "\n";
}

// Every choice of both statistics menus over a file that gives no text (missing, unreadable,
// a directory), with `message` the line that the word menu writes under itself for it.
inline const std::string CHOIX_SANS_TEXTE = "1\n1\n2\n3\n2\n1\n0\n";

inline std::string Transcrit_sans_texte(const std::string& message)
{
    return DEBUT + C + C + MENU_CARACTERES + C + C + VIDE_CARACTERES + MENU_CARACTERES + C + C + MENU_CARACTERES + C + C
        + MENU + C + C + MENU_MOTS + message + C + C + Mots(0) + MENU_MOTS + message + C;
}
