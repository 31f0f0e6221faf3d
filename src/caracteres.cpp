#include "caracteres.hpp"

#include "lecture.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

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

// Counting is bound by the one store that each counted unit costs.  Counting the bytes two
// by two, each pair of adjacent bytes as one 16-bit index into a table of 65,536 counters
// (256 KiB, which stays in the L2 cache), halves the stores; the pairs are folded into the
// 256 byte counters at the end.  Each 32-bit pair counter is folded before it could
// overflow, so files of any size count exactly.  Below a few KiB the table would cost more
// to fold than it saves: such blocks are counted byte by byte.
constexpr std::size_t PAIRES = 65536;
constexpr std::size_t BLOC_MINIMAL_PAR_PAIRES = std::size_t{16} * 1024;

struct Comptage {
    Tableau_occ& tableau;
    std::vector<std::uint32_t> paires;  // allocated with the first large block
    std::uint64_t paires_depuis_report = 0;
};

void Reporter_paires(Comptage& comptage)
{
    if (comptage.paires_depuis_report == 0)
        return;
    for (std::size_t paire = 0; paire < PAIRES; ++paire) {
        comptage.tableau[paire & 0xff] += comptage.paires[paire];
        comptage.tableau[paire >> 8] += comptage.paires[paire];
    }
    std::fill(comptage.paires.begin(), comptage.paires.end(), 0);
    comptage.paires_depuis_report = 0;
}

void Compter_bloc(const unsigned char* octets, std::size_t n, void* contexte)
{
    Comptage& comptage = *static_cast<Comptage*>(contexte);
    std::size_t i = 0;
    if (n >= BLOC_MINIMAL_PAR_PAIRES) {
        if (comptage.paires.empty())
            comptage.paires.assign(PAIRES, 0);
        if (comptage.paires_depuis_report + n / 2 > std::numeric_limits<std::uint32_t>::max())
            Reporter_paires(comptage);
        comptage.paires_depuis_report += n / 2;
        std::uint32_t* paires = comptage.paires.data();
        for (; i + 8 <= n; i += 8) {
            std::uint64_t huit;
            std::memcpy(&huit, octets + i, 8);
            ++paires[huit & 0xffff];
            ++paires[(huit >> 16) & 0xffff];
            ++paires[(huit >> 32) & 0xffff];
            ++paires[huit >> 48];
        }
    }
    for (; i < n; ++i)
        ++comptage.tableau[octets[i]];
}

}  // namespace

void Tableau_ASCII(Tableau_occ& tableau)
{
    tableau.fill(0);
}

void Open_file(Tableau_occ& tableau)
{
    Tableau_ASCII(tableau);
    Comptage comptage{tableau, {}, 0};
    Lire_fichier(NomduFichier, Compter_bloc, &comptage);
    Reporter_paires(comptage);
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
