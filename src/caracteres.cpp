#include "caracteres.hpp"

#include "lecture.hpp"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

// Bytes whose line stays silent in the ranking: they are still ranked and used up in turn.
bool Est_muet(int octet)
{
    return octet == 0 || octet == ' ';
}

// The percentage of the ranking, in whole numbers with the remainder dropped.  The total is
// one less than the number of bytes, so only a file of a single byte has a total of 0; that
// byte is then the whole file.
std::int64_t Pourcentage(std::int64_t nombre, std::int64_t total)
{
    if (total == 0)
        return 100;
    return nombre * 100 / total;
}

void Compter_bloc(const unsigned char* octets, std::size_t n, void* contexte)
{
    Compter_octets(*static_cast<Tableau_occ*>(contexte), octets, n);
}

}  // namespace

void Tableau_ASCII(Tableau_occ& tableau)
{
    tableau.fill(0);
}

void Open_file(Tableau_occ& tableau)
{
    Tableau_ASCII(tableau);
    Lire_fichier(NomduFichier, Compter_bloc, &tableau);
}

// The hot loop of the character side.  Runs of one byte value would make every increment
// wait for the one before it to reach memory; four sub-tables, used in turn, let four
// increments proceed at once.  Their 32-bit counters cannot overflow within one call as
// long as each call covers less than 16 GiB, far above the block size.
void Compter_octets(Tableau_occ& tableau, const unsigned char* octets, std::size_t n)
{
    std::uint32_t partiels[4][256];
    std::memset(partiels, 0, sizeof partiels);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t huit;
        std::memcpy(&huit, octets + i, 8);
        ++partiels[0][huit & 0xff];
        ++partiels[1][(huit >> 8) & 0xff];
        ++partiels[2][(huit >> 16) & 0xff];
        ++partiels[3][(huit >> 24) & 0xff];
        ++partiels[0][(huit >> 32) & 0xff];
        ++partiels[1][(huit >> 40) & 0xff];
        ++partiels[2][(huit >> 48) & 0xff];
        ++partiels[3][huit >> 56];
    }
    for (; i < n; ++i)
        ++partiels[0][octets[i]];
    for (int b = 0; b < 256; ++b)
        tableau[b] += std::int64_t{partiels[0][b]} + partiels[1][b] + partiels[2][b] + partiels[3][b];
}

std::int64_t Nb_char(const Tableau_occ& tableau, int silencieux)
{
    std::int64_t somme = 0;
    for (std::int64_t nombre : tableau)
        somme += nombre;
    std::int64_t total = somme == 0 ? 0 : somme - 1;
    if (silencieux == 0) {
        if (total == 0)
            std::printf("Le fichier est vide !!!\n\n");
        else
            std::printf("Le texte contient au total %" PRId64 " caractères.\n\n", total);
    }
    return total;
}

// Selection in place over a working copy: each pass takes the largest count left, the lowest
// byte value among equals, and sets it to 0.  At most 256 passes of 256 entries, whatever
// the size of the file.
void Nb_occ(const Tableau_occ& tableau)
{
    Tableau_occ copie = tableau;
    const std::int64_t total = Nb_char(copie, 1);
    for (;;) {
        std::int64_t maximum = 0;
        int choisi = 0;
        for (int b = 0; b < 256; ++b) {
            if (copie[b] > maximum) {
                maximum = copie[b];
                choisi = b;
            }
        }
        if (maximum == 0)
            return;
        if (!Est_muet(choisi)) {
            std::printf("Le caractère %c apparait %" PRId64 " fois dans le texte.\n", choisi, maximum);
            std::printf("Le pourcentage dans le texte du caractère %c est de : %" PRId64 " %%.\n\n", choisi,
                        Pourcentage(maximum, total));
        }
        copie[choisi] = 0;
    }
}
