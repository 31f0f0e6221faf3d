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
