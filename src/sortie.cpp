/*
 * Gathers output in a Tampon and passes it to stdout in blocks. The builders only append to
 * memory; a failed write shows in the results of Ecrire and Fin_de_sortie.
 */
#include "sortie.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t BLOC_DE_SORTIE = std::size_t{64} * 1024;

}  // namespace

void Ajouter(Tampon& tampon, std::string_view morceau)
{
    tampon.texte.append(morceau);
}

void Ajouter_entier(Tampon& tampon, std::int64_t nombre)
{
    // The longest value, the least 64-bit integer, takes 20 characters with its sign.
    char chiffres[24];
    tampon.texte.append(chiffres, std::to_chars(chiffres, chiffres + sizeof chiffres, nombre).ptr);
}

// to_chars with a precision of 6 rounds as printf does, to the nearest sixth decimal.
void Ajouter_decimal(Tampon& tampon, double nombre)
{
    // The largest double has 309 digits before the point, so sign, point and six decimals still
    // fit.
    char chiffres[400];
    tampon.texte.append(chiffres,
                        std::to_chars(chiffres, chiffres + sizeof chiffres, nombre, std::chars_format::fixed, 6).ptr);
}

void Ajouter_champ(Tampon& tampon, std::string_view champ)
{
    for (char c : champ) {
        switch (c) {
        case '\\': tampon.texte.append("\\\\"); break;
        case '\t': tampon.texte.append("\\t"); break;
        case '\n': tampon.texte.append("\\n"); break;
        case '\r': tampon.texte.append("\\r"); break;
        default: tampon.texte.push_back(c);
        }
    }
}

bool Ecrire_si_plein(Tampon& tampon)
{
    if (tampon.texte.size() >= BLOC_DE_SORTIE)
        return Ecrire(tampon);
    return true;
}

bool Ecrire(Tampon& tampon)
{
    std::fwrite(tampon.texte.data(), 1, tampon.texte.size(), stdout);
    // Emptied even when the write failed: the text is not kept for another try.
    tampon.texte.clear();
    return std::ferror(stdout) == 0;
}

int Fin_de_sortie()
{
    // The stream's error flag stays set, so an earlier failed write counts even if this flush
    // succeeds.
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0)
        return 0;
    if (errno != EPIPE)
        std::fprintf(stderr, "stats-texte: erreur d'écriture : %s\n", std::strerror(errno));
    return 1;
}
