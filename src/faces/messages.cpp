#include "faces/messages.hpp"

#include "socle/sortie.hpp"

#include <cstdio>
#include <cstring>

void Dire_erreur(const std::string& quoi, int erreur)
{
    std::fprintf(stderr, "stats-texte: %s: %s\n", Lisible(quoi).c_str(), std::strerror(erreur));
}

void Dire(const std::string& message)
{
    std::fprintf(stderr, "stats-texte: %s\n", Lisible(message).c_str());
}

bool Lu_en_entier(const std::string& quoi, const Lecture& lecture)
{
    if (lecture.erreur != 0) {
        Dire_erreur(quoi, lecture.erreur);
        return false;
    }
    if (lecture.change) {
        std::fprintf(stderr, "stats-texte: %s: le fichier a changé pendant sa lecture\n", Lisible(quoi).c_str());
        return false;
    }
    return true;
}
