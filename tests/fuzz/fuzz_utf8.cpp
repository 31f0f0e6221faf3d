// Arbitrary bytes in arbitrary blocks through the UTF-8 reader: every byte must be counted
// once, as part of one character or alone, and the blocks must change nothing.
#include "socle/utf8.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void Verifier(bool condition, const char* quoi)
{
    if (!condition) {
        std::fprintf(stderr, "échec : %s\n", quoi);
        std::abort();
    }
}

std::int64_t Longueur(std::uint32_t cle)
{
    if (cle >= INVALIDE || cle < 0x80)
        return 1;
    return cle < 0x800 ? 2 : cle < 0x10000 ? 3 : 4;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    if (taille == 0)
        return 0;
    // The first byte seeds the block sizes; the rest is the text.
    std::uint32_t etat = donnees[0] * 2654435761u + 1;
    const std::uint8_t* texte = donnees + 1;
    const std::size_t n = taille - 1;
    Tableau_utf8 entier;
    Decodeur d_entier;
    Compter_utf8(d_entier, entier, texte, n);
    Finir_utf8(d_entier, entier);
    Tableau_utf8 par_blocs;
    Decodeur d_blocs;
    for (std::size_t debut = 0; debut < n;) {
        etat = etat * 1103515245u + 12345u;
        const std::size_t bloc = std::min<std::size_t>(1 + (etat >> 16) % 7, n - debut);
        Compter_utf8(d_blocs, par_blocs, texte + debut, bloc);
        debut += bloc;
    }
    Finir_utf8(d_blocs, par_blocs);
    std::int64_t octets = 0;
    for (std::uint32_t page = 0; page < entier.pages.size(); ++page) {
        for (std::uint32_t i = 0; i < 256 && entier.pages[page]; ++i) {
            const std::uint32_t cle = page << 8 | i;
            octets += Compte(entier, cle) * Longueur(cle);
            Verifier(Compte(entier, cle) == Compte(par_blocs, cle), "les blocs changent les comptes");
        }
    }
    for (std::uint32_t page = 0; page < par_blocs.pages.size(); ++page)
        for (std::uint32_t i = 0; i < 256 && par_blocs.pages[page]; ++i)
            Verifier(Compte(entier, page << 8 | i) == Compte(par_blocs, page << 8 | i),
                     "les blocs changent les comptes");
    Verifier(octets == static_cast<std::int64_t>(n), "chaque octet compté une fois");
    return 0;
}
