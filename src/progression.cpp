#include "progression.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>

#include <poll.h>
#include <unistd.h>

namespace {

using Horloge = std::chrono::steady_clock;

// A read shorter than this shows nothing; past it the line is renewed a few times a second.
constexpr auto DELAI = std::chrono::milliseconds(500);
constexpr auto RYTHME = std::chrono::milliseconds(250);

// Straight to the descriptor: standard error is unbuffered anyway, and this way the line
// never mixes with what stdio holds for standard output.
void Ecrire_erreur(const std::string& texte)
{
    std::size_t fait = 0;
    while (fait < texte.size()) {
        const ssize_t n = write(STDERR_FILENO, texte.data() + fait, texte.size() - fait);
        if (n <= 0)
            return;
        fait += static_cast<std::size_t>(n);
    }
}

std::string Texte(const Progression& progression, std::uint64_t lus)
{
    char ligne[80];
    if (progression.attendu > 0 && lus <= progression.attendu)
        std::snprintf(ligne, sizeof ligne, "stats-texte : lecture, %" PRIu64 " %%", lus * 100 / progression.attendu);
    else
        std::snprintf(ligne, sizeof ligne, "stats-texte : lecture, %" PRIu64 " octets lus", lus);
    return ligne;
}

}  // namespace

Progression Commencer_progression(std::uint64_t attendu)
{
    Progression progression;
    progression.terminal = isatty(STDERR_FILENO) == 1;
    progression.attendu = attendu;
    progression.prochain = Horloge::now() + DELAI;
    return progression;
}

void Avancer(Progression& progression, std::uint64_t lus)
{
    if (!progression.terminal)
        return;
    const auto maintenant = Horloge::now();
    if (maintenant < progression.prochain)
        return;
    progression.prochain = maintenant + RYTHME;
    const std::string texte = Texte(progression, lus);
    // The new text is padded to the width of the old, so that no stale digit stays behind.
    std::string ligne = "\r" + texte;
    if (texte.size() < progression.largeur)
        ligne.append(progression.largeur - texte.size(), ' ');
    progression.largeur = std::max(progression.largeur, texte.size());
    Ecrire_erreur(ligne);
}

void Attendre_lecture(Progression& progression, int descripteur, std::uint64_t lus)
{
    if (!progression.terminal)
        return;
    for (;;) {
        const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(progression.prochain - Horloge::now());
        pollfd attente{descripteur, POLLIN, 0};
        // Whatever poll says but "not yet" (data, end, error), read() will tell.
        if (reste.count() > 0 && poll(&attente, 1, static_cast<int>(reste.count()) + 1) != 0)
            return;
        Avancer(progression, lus);
    }
}

void Finir_progression(Progression& progression)
{
    if (progression.largeur == 0)
        return;
    std::string blanc(progression.largeur + 2, ' ');
    blanc.front() = '\r';
    blanc.back() = '\r';
    Ecrire_erreur(blanc);
    progression.largeur = 0;
}
