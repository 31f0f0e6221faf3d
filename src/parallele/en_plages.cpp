// The division of the work.  A regular file large enough is cut into ranges (plages.hpp) of
// a few MiB, many more than the threads, which take them one after the other as they finish
// one (Distribuer), so that a thread slowed by its share of the machine holds no one back:
//
//     file ── range 0 │ range 1 │ range 2 │ … ──► threads, each counting the ranges it takes
//                                                  into its own tables and small word table
//                                                        │ full: emptied into the partitions
//                                                        ▼
//                                   partitions (repartition.hpp) ──► the list of the text
//
// Each range's words keep its number in their places, so that the list is the single loop's
// whatever thread counted what, and the character tables are summed.  A pipe is read by the
// tube (tube.hpp).  Anything else (a small file, one thread) is the single loop, which is the
// reference that the tests hold the threads to.
#include "parallele/en_plages.hpp"

#include "mots/lettres.hpp"
#include "parallele/repartition.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <vector>

#include <sys/stat.h>

namespace {

// Ranges many more than the threads, so that the last ones to finish finish close together,
// and large enough that finding where each begins costs nothing beside counting it.
constexpr std::uint64_t PLAGES_PAR_FIL = 8;
constexpr std::uint64_t PLUS_PETITE_PLAGE = std::uint64_t{1} << 20;
constexpr std::uint64_t PLUS_GRANDE_PLAGE = std::uint64_t{64} << 20;

// Between two blocks of a range, the words that have come to the thread's partition.
void Relever_entre_blocs(void* contexte)
{
    Relever(*static_cast<Fil_compteur*>(contexte));
}

}  // namespace

std::uint64_t Taille_des_plages(std::uint64_t taille, const Travail& travail)
{
    std::uint64_t pas = travail.essai.morceau;
    if (pas == 0)
        pas = std::clamp(taille / (static_cast<std::uint64_t>(travail.fils) * PLAGES_PAR_FIL), PLUS_PETITE_PLAGE,
                         PLUS_GRANDE_PLAGE);
    // A range's number is part of its words' places, which hold 32 bits of it.
    return std::max(pas, taille >> 31);
}

std::uint64_t Taille_des_pieces(std::uint64_t taille, const Travail& travail)
{
    return taille < 2 * travail.essai.plage_minimale ? taille : Taille_des_plages(taille, travail);
}

Plage Placer(int descripteur, const Travail& travail, const Encodage* encodage, std::uint64_t debut, std::uint64_t fin,
             std::uint64_t taille, Bloc_de_plage& tampon, Bilan& bilan, std::uint64_t origine)
{
    // An empty range counts nothing, not even the word that would begin at its place.
    if (debut == fin)
        return {debut, debut, AUCUNE, 0};
    // The text begins past a byte order mark.
    const std::uint64_t marque = encodage != nullptr ? std::min(encodage->marque, taille) : 0;
    const std::uint64_t premier = origine == 0 ? marque : origine;
    const Depart depart = debut == origine
        ? Depart{premier, premier, 0}
        : Situer(descripteur, travail, encodage, debut, fin, taille, travail.mots, tampon);
    // Where the next range begins is where this one's words end: looked for only if it has any.
    const Depart suite = fin < taille
        ? Situer(descripteur, travail, encodage, fin, taille, taille, travail.mots && depart.mots != AUCUNE, tampon)
        : Depart{taille, taille, 0};
    bilan.erreur = depart.erreur != 0 ? depart.erreur : suite.erreur;
    return {depart.caracteres, suite.caracteres, depart.mots, suite.mots == AUCUNE ? taille : suite.mots, taille};
}

std::uint64_t Fin_des_mots_observes(const Plage& plage, const Encodage* encodage)
{
    return encodage != nullptr ? std::numeric_limits<std::uint64_t>::max() : plage.fin_des_mots;
}

std::FILE* Rouvrir(const std::string& nom, const Version* attendue, Lecture& lecture)
{
    std::FILE* fichier = std::fopen(nom.c_str(), "r");
    if (fichier == nullptr) {
        lecture.erreur = errno;
        return nullptr;
    }
    lecture.ouvert = true;
    const int descripteur = fileno(fichier);
    struct stat etat { };
    if (fstat(descripteur, &etat) != 0 || !S_ISREG(etat.st_mode)) {
        lecture.erreur = S_ISDIR(etat.st_mode) ? EISDIR : EINVAL;
        std::fclose(fichier);
        return nullptr;
    }
    lecture.version = Version_du_descripteur(descripteur);
    if (attendue != nullptr && !Meme_version(*attendue, lecture.version)) {
        lecture.change = true;
        std::fclose(fichier);
        return nullptr;
    }
    return fichier;
}

Lecture Compter_en_plages(int descripteur, std::uint64_t taille, const Travail& travail, const Encodage* encodage,
                          Comptes& comptes)
{
    const std::uint64_t pas = Taille_des_plages(taille, travail);
    std::vector<Bilan> bilans(static_cast<std::size_t>((taille + pas - 1) / pas));
    Echange echange;
    std::vector<Fil_compteur> parts;
    std::vector<Comptes> sommes;
    std::atomic<std::size_t> prochaine{0};
    if (travail.mots && travail.regle.lettres)
        Preparer_unicode();
    const Observation_des_plages* observation = travail.plages_observees;
    const auto preparer = [&](std::size_t fils) {
        Former_l_equipe(echange, parts, sommes, fils);
        if (observation != nullptr)
            observation->preparer(observation->contexte, fils, bilans.size());
    };
    const auto compter = [&](std::size_t fil) {
        Fil_compteur& part = parts[fil];
        try {
            const Tampon_de_plage tampon = Nouveau_tampon_de_plage();
            for (std::size_t k; (k = prochaine++) < bilans.size();) {
                Bilan& bilan = bilans[k];
                const Plage plage = Placer(descripteur, travail, encodage, std::min(taille, k * pas),
                                           std::min(taille, (k + 1) * pas), taille, *tampon, bilan);
                if (bilan.erreur != 0)
                    continue;
                Passe& passe = Commencer_troncon(part, travail, static_cast<std::uint32_t>(k));
                if (observation != nullptr)
                    passe.extraction.suite
                        = observation->commencer(observation->contexte, fil, k, Fin_des_mots_observes(plage, encodage));
                Compter_plage(descripteur, encodage, plage, passe, *tampon, bilan, Relever_entre_blocs, &part);
                Finir_troncon(passe);
                if (observation != nullptr)
                    observation->finir(observation->contexte, fil, k);
            }
            Terminer(part, sommes[fil]);
        } catch (const Abandon&) {
            // The thread that failed says why.
        } catch (...) {
            echange.abandon = true;
            throw;
        }
    };
    En_equipe(
        static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(travail.fils), bilans.size())),
        preparer, compter);
    Lecture lecture;
    lecture.ouvert = true;
    comptes = Comptes{};
    for (const Bilan& bilan : bilans) {
        lecture.taille += bilan.lus;
        lecture.indefinies += bilan.indefinies;
        lecture.change = lecture.change || bilan.court;
        if (lecture.erreur == 0)
            lecture.erreur = bilan.erreur;
        if (bilan.lus > 0)
            comptes.dernier = bilan.dernier;
    }
    Ajouter_les_sommes(comptes, sommes);
    if (travail.mots)
        comptes.liste = Assembler(echange, parts);
    return lecture;
}
