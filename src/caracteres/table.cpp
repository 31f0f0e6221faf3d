#include "caracteres/table.hpp"

#include "entree/lecture.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Counting is bound by the one store that each counted unit costs.  Counting the bytes two
// by two, each pair of adjacent bytes as one 16-bit index into a table of 65,536 counters
// (256 KiB, which stays in the L2 cache), halves the stores; the pairs are folded into the
// 256 byte counters at the end.  Each 32-bit pair counter is folded before it could
// overflow, so files of any size count exactly.  Below a few KiB the table would cost more
// to fold than it saves: such blocks are counted byte by byte.
constexpr std::size_t PAIRES = 65536;
constexpr std::size_t BLOC_MINIMAL_PAR_PAIRES = std::size_t{16} * 1024;

void Reporter_paires(Comptage_octets& comptage)
{
    if (comptage.paires_depuis_report == 0)
        return;
    Tableau_occ& tableau = *comptage.tableau;
    for (std::size_t paire = 0; paire < PAIRES; ++paire) {
        tableau[paire & 0xff] += comptage.paires[paire];
        tableau[paire >> 8] += comptage.paires[paire];
    }
    std::fill(comptage.paires.begin(), comptage.paires.end(), 0);
    comptage.paires_depuis_report = 0;
}

struct Remplissage_utf8 {
    Tableau_utf8* tableau;
    Decodeur decodeur;
};

void Decoder_bloc(const unsigned char* octets, std::size_t n, void* contexte)
{
    auto& remplissage = *static_cast<Remplissage_utf8*>(contexte);
    Compter_utf8(remplissage.decodeur, *remplissage.tableau, octets, n);
}

}  // namespace

void Compter_octets(const unsigned char* octets, std::size_t n, void* contexte)
{
    Comptage_octets& comptage = *static_cast<Comptage_octets*>(contexte);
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
        ++(*comptage.tableau)[octets[i]];
}

void Finir_octets(Comptage_octets& comptage)
{
    Reporter_paires(comptage);
}

void Tableau_ASCII(Tableau_occ& tableau)
{
    tableau.fill(0);
}

void Open_file(Tableau_occ& tableau)
{
    Tableau_ASCII(tableau);
    Comptage_octets comptage{&tableau, {}, 0};
    Lire_fichier(NomduFichier, Compter_octets, &comptage);
    Finir_octets(comptage);
}

void Remplir_utf8(Tableau_utf8& tableau)
{
    tableau.pages.clear();
    Remplissage_utf8 remplissage{&tableau, {}};
    Lire_fichier(NomduFichier, Decoder_bloc, &remplissage);
    Finir_utf8(remplissage.decodeur, tableau);
}
