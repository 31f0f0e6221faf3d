#include "socle/progression.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <iterator>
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

// One decimal, with a comma.
std::string Decimale(double valeur)
{
    char texte[32];
    std::snprintf(texte, sizeof texte, "%.1f", valeur);
    std::string resultat = texte;
    std::replace(resultat.begin(), resultat.end(), '.', ',');
    return resultat;
}

std::string Taille(double octets)
{
    static constexpr const char* UNITES[] = {"Kio", "Mio", "Gio", "Tio"};
    if (octets < 1024)
        return std::to_string(static_cast<std::uint64_t>(octets)) + " o";
    std::size_t unite = 0;
    octets /= 1024;
    while (octets >= 1024 && unite + 1 < std::size(UNITES)) {
        octets /= 1024;
        ++unite;
    }
    return Decimale(octets) + " " + UNITES[unite];
}

std::string Duree(double secondes)
{
    if (secondes < 60)
        return Decimale(secondes) + " s";
    const auto entieres = static_cast<std::uint64_t>(secondes);
    char texte[48];
    if (entieres < 3600)
        std::snprintf(texte, sizeof texte, "%" PRIu64 " min %02" PRIu64 " s", entieres / 60, entieres % 60);
    else
        std::snprintf(texte, sizeof texte, "%" PRIu64 " h %02" PRIu64 " min", entieres / 3600, entieres % 3600 / 60);
    return texte;
}

}  // namespace

Progression Commencer_progression(std::uint64_t attendu)
{
    Progression progression;
    progression.terminal = isatty(STDERR_FILENO) == 1;
    progression.attendu = attendu;
    progression.debut = Horloge::now();
    progression.prochain = progression.debut + DELAI;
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
    const double secondes = std::chrono::duration<double>(maintenant - progression.debut).count();
    Ecrire_erreur(Remplacer_ligne(progression, Texte_de_progression(progression.attendu, lus, secondes)));
}

std::string Texte_de_progression(std::uint64_t attendu, std::uint64_t lus, double secondes)
{
    const double debit = secondes > 0 ? static_cast<double>(lus) / secondes : 0;
    std::string texte = "lecture : ";
    if (attendu > 0 && lus <= attendu) {
        texte += std::to_string(lus * 100 / attendu) + " % \u2014 " + Taille(static_cast<double>(lus)) + " sur "
            + Taille(static_cast<double>(attendu)) + " \u2014 " + Taille(debit) + "/s";
        if (debit > 0)
            texte += " \u2014 reste " + Duree(static_cast<double>(attendu - lus) / debit);
        return texte;
    }
    return texte + Taille(static_cast<double>(lus)) + " \u2014 " + Taille(debit) + "/s";
}

namespace {

// The width of a line is counted in characters: the dashes are three bytes and one column.
std::size_t Colonnes(const std::string& texte)
{
    std::size_t colonnes = 0;
    for (char c : texte)
        colonnes += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u ? 1 : 0;
    return colonnes;
}

}  // namespace

std::string Remplacer_ligne(Progression& progression, const std::string& texte)
{
    // The new text is padded to the width of the old, so that no stale digit stays behind.
    std::string ligne = "\r" + texte;
    const std::size_t colonnes = Colonnes(texte);
    if (colonnes < progression.largeur)
        ligne.append(progression.largeur - colonnes, ' ');
    progression.largeur = std::max(progression.largeur, colonnes);
    return ligne;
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
