#include "plages.hpp"

#include "decoupage.hpp"
#include "lettres.hpp"

#include <algorithm>
#include <cerrno>

#include <unistd.h>

namespace {

// Reads bytes [debut, fin) of the file into `tampon`, at most `capacite` of them; 0 at the end
// of the file, which may have shrunk; -1 with errno on failure.
ssize_t Lire_a(int descripteur, unsigned char* tampon, std::size_t capacite, std::uint64_t debut, std::uint64_t fin)
{
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(capacite, fin - debut));
    for (;;) {
        const ssize_t lu = pread(descripteur, tampon, n, static_cast<off_t>(debut));
        if (lu >= 0 || errno != EINTR)
            return lu;
    }
}

// A character begins here: a byte that is no continuation byte, or the third of three, since
// a sequence begun before has then ended or been broken.
std::uint64_t Debut_de_caractere(const unsigned char* octets, std::size_t n, std::uint64_t position)
{
    std::size_t i = 0;
    while (i < n && i < 3 && (octets[i] & 0xC0u) == 0x80u)
        ++i;
    return position + i;
}

// Just past the first byte of t[0, n) that separates words under the byte rule, or n + 1.
std::size_t Apres_un_delimiteur(const unsigned char* t, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (CLASSES[t[i]] == DELIMITEUR)
            return i + 1;
    return n + 1;
}

}  // namespace

Tampon_de_plage Nouveau_tampon_de_plage()
{
    // Left uninitialised: every byte used has been read first.
    return std::make_unique_for_overwrite<Bloc_de_plage>();
}

Depart Situer(int descripteur, const Travail& travail, std::uint64_t coupure, std::uint64_t limite,
              std::uint64_t taille, bool mots, Bloc_de_plage& bloc)
{
    unsigned char* tampon = bloc.octets;
    Depart depart;
    depart.caracteres = coupure;
    std::uint64_t caractere = coupure;
    if (travail.utf8 || (mots && travail.regle.lettres)) {
        const ssize_t lu = Lire_a(descripteur, tampon, 4, coupure, taille);
        if (lu < 0) {
            depart.erreur = errno;
            return depart;
        }
        caractere = Debut_de_caractere(tampon, static_cast<std::size_t>(lu), coupure);
    }
    if (travail.utf8)
        depart.caracteres = caractere;
    if (!mots)
        return depart;
    Decoupe_lettres lettres;
    // A place to cut is nearly always a few bytes away: a small read first, larger ones after.
    std::size_t lecture = 4096;
    for (std::uint64_t debut = caractere; debut < limite; lecture = std::min(2 * lecture, TAILLE_BLOC_DE_PLAGE)) {
        const ssize_t lu = Lire_a(descripteur, tampon, lecture, debut, std::min(taille, limite + 4));
        if (lu <= 0) {
            depart.erreur = lu < 0 ? errno : 0;
            return depart;
        }
        const auto m = static_cast<std::size_t>(lu);
        std::size_t lus = m;
        const std::size_t apres
            = travail.regle.lettres ? Apres_un_separateur(lettres, tampon, m, lus) : Apres_un_delimiteur(tampon, m);
        if (apres <= m) {
            if (debut + apres - 1 < limite)
                depart.mots = debut + apres;
            return depart;
        }
        // A character that the block cut is read whole from the next one.
        if (lus == 0)
            return depart;
        debut += lus;
    }
    return depart;
}

void Compter_plage(int descripteur, const Plage& plage, Partie& partie, Bloc_de_plage& bloc, Bilan& bilan,
                   void (*apres)(void* contexte), void* contexte)
{
    unsigned char* tampon = bloc.octets;
    const bool mots = partie.travail->mots && plage.mots != AUCUNE;
    const std::uint64_t debut = std::min(plage.caracteres, mots ? plage.mots : AUCUNE);
    const std::uint64_t arret = std::max(plage.fin_des_caracteres, mots ? plage.fin_des_mots : 0);
    for (std::uint64_t position = debut; position < arret;) {
        const ssize_t lu = Lire_a(descripteur, tampon, TAILLE_BLOC_DE_PLAGE, position, arret);
        if (lu <= 0) {
            bilan.erreur = lu < 0 ? errno : 0;
            return;
        }
        const auto n = static_cast<std::uint64_t>(lu);
        // The part of [de, a) that this block holds.
        const auto part = [&](std::uint64_t de, std::uint64_t a, auto&& compter) {
            const std::uint64_t lo = std::max(de, position);
            const std::uint64_t hi = std::min(a, position + n);
            if (lo < hi)
                compter(tampon + (lo - position), static_cast<std::size_t>(hi - lo));
        };
        part(plage.caracteres, plage.fin_des_caracteres, [&](const unsigned char* o, std::size_t k) {
            Compter_caracteres(partie, o, k);
            bilan.lus += k;
            bilan.dernier = o[k - 1];
        });
        if (mots)
            part(plage.mots, plage.fin_des_mots,
                 [&](const unsigned char* o, std::size_t k) { Extraire_bloc(o, k, &partie.extraction); });
        if (apres != nullptr)
            apres(contexte);
        position += n;
    }
}
