// The division of the work.  A regular file large enough is cut into ranges (plages.hpp) of
// a few MiB, many more than the threads, which take them one after the other as they finish
// one (Partager), so that a thread slowed by its share of the machine holds no one back:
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
#include "parallele.hpp"

#include "lettres.hpp"
#include "plages.hpp"
#include "repartition.hpp"
#include "tube.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <new>
#include <optional>
#include <vector>

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The encoding of a file, settled on its first bytes (encodage.hpp).
Choix_d_encodage Choisir_encodage_du_fichier(int descripteur, const Demande_d_encodage& demande)
{
    std::vector<unsigned char> debut(DEBUT_POUR_DETECTER);
    ssize_t lu = 0;
    do
        lu = pread(descripteur, debut.data(), debut.size(), 0);
    while (lu < 0 && errno == EINTR);
    return Choisir_encodage(demande, debut.data(), lu > 0 ? static_cast<std::size_t>(lu) : 0);
}

// The single loop: lire(traiter, contexte) reads the text, handing each block to traiter.
// A text in another encoding is converted on the way.
template <class Lire> Lecture Compter_en_un(Lire&& lire, const Travail& travail, Comptes& comptes)
{
    comptes = Comptes{};
    Partie partie = Commencer_partie(travail, comptes.octets, comptes.utf8);
    Lecture lecture;
    if (travail.encodage) {
        Decodage decodage{*travail.encodage, Compter_bloc, &partie, {}, {}, 0};
        lecture = lire(Convertir_bloc, &decodage);
        Finir_decodage(decodage, lecture);
    } else {
        lecture = lire(Compter_bloc, &partie);
    }
    Finir_partie(partie, comptes);
    return lecture;
}

// Ranges many more than the threads, so that the last ones to finish finish close together,
// and large enough that finding where each begins costs nothing beside counting it.
constexpr std::uint64_t PLAGES_PAR_FIL = 8;
constexpr std::uint64_t PLUS_PETITE_PLAGE = std::uint64_t{1} << 20;
constexpr std::uint64_t PLUS_GRANDE_PLAGE = std::uint64_t{64} << 20;

std::uint64_t Taille_des_plages(std::uint64_t taille, const Travail& travail)
{
    std::uint64_t pas = travail.morceau;
    if (pas == 0)
        pas = std::clamp(taille / (static_cast<std::uint64_t>(travail.fils) * PLAGES_PAR_FIL), PLUS_PETITE_PLAGE,
                         PLUS_GRANDE_PLAGE);
    // A range's number is part of its words' places, which hold 32 bits of it.
    return std::max(pas, taille >> 31);
}

// Where range k begins and what it counts, by the cut points (plages.hpp).
Plage Placer(int descripteur, const Travail& travail, const Encodage* encodage, std::uint64_t debut, std::uint64_t fin,
             std::uint64_t taille, Bloc_de_plage& tampon, Bilan& bilan)
{
    // An empty range counts nothing, not even the word that would begin at its place.
    if (debut == fin)
        return {debut, debut, AUCUNE, 0};
    // The text begins past a byte order mark.
    const std::uint64_t marque = encodage != nullptr ? std::min(encodage->marque, taille) : 0;
    const Depart depart = debut == 0 ? Depart{marque, marque, 0}
                                     : Situer(descripteur, travail, encodage, debut, fin, taille, travail.mots, tampon);
    // Where the next range begins is where this one's words end: looked for only if it has any.
    const Depart suite = fin < taille
        ? Situer(descripteur, travail, encodage, fin, taille, taille, travail.mots && depart.mots != AUCUNE, tampon)
        : Depart{taille, taille, 0};
    bilan.erreur = depart.erreur != 0 ? depart.erreur : suite.erreur;
    return {depart.caracteres, suite.caracteres, depart.mots, suite.mots == AUCUNE ? taille : suite.mots};
}

// Between two blocks of a range, the words that have come to the thread's partition.
void Relever_entre_blocs(void* contexte)
{
    Relever(*static_cast<Part_de_fil*>(contexte));
}

Lecture Compter_en_plages(int descripteur, std::uint64_t taille, const Travail& travail, const Encodage* encodage,
                          Comptes& comptes)
{
    const std::uint64_t pas = Taille_des_plages(taille, travail);
    std::vector<Bilan> bilans(static_cast<std::size_t>((taille + pas - 1) / pas));
    Echange echange;
    std::vector<Part_de_fil> parts;
    std::vector<Comptes> sommes;
    std::atomic<std::size_t> prochaine{0};
    if (travail.mots && travail.regle.lettres)
        Preparer_unicode();
    const auto preparer = [&](std::size_t fils) {
        Preparer_echange(echange, fils, fils);
        parts.resize(fils);
        sommes.resize(fils);
        for (std::size_t fil = 0; fil < fils; ++fil)
            Rejoindre(parts[fil], echange, fil, fil);
    };
    const auto compter = [&](std::size_t fil) {
        Part_de_fil& part = parts[fil];
        try {
            const Tampon_de_plage tampon = Nouveau_tampon_de_plage();
            for (std::size_t k; (k = prochaine++) < bilans.size();) {
                Bilan& bilan = bilans[k];
                const Plage plage = Placer(descripteur, travail, encodage, std::min(taille, k * pas),
                                           std::min(taille, (k + 1) * pas), taille, *tampon, bilan);
                if (bilan.erreur != 0)
                    continue;
                Partie& partie = Commencer_troncon(part, travail, static_cast<std::uint32_t>(k));
                Compter_plage(descripteur, encodage, plage, partie, *tampon, bilan, Relever_entre_blocs, &part);
                Finir_troncon(partie);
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
        if (lecture.erreur == 0)
            lecture.erreur = bilan.erreur;
        if (bilan.lus > 0)
            comptes.dernier = bilan.dernier;
    }
    for (const Comptes& somme : sommes) {
        Ajouter_caracteres(comptes, somme.octets, somme.utf8);
        comptes.sauts_de_ligne += somme.sauts_de_ligne;
        comptes.invalides += somme.invalides;
    }
    if (travail.mots)
        comptes.liste = Assembler(echange, parts.size());
    return lecture;
}

}  // namespace

int Processeurs_disponibles()
{
    cpu_set_t permis;
    CPU_ZERO(&permis);
    if (sched_getaffinity(0, sizeof permis, &permis) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&permis));
}

bool En_plages(const std::string& nom, const Travail& travail)
{
    struct stat etat { };
    return travail.fils > 1 && nom.find('\0') == std::string::npos && stat(nom.c_str(), &etat) == 0
        && S_ISREG(etat.st_mode) && static_cast<std::uint64_t>(etat.st_size) >= 2 * travail.plage_minimale;
}

namespace {

// The segments of a text counted alone are its list: they go where the segments go.
void Ranger_les_segments(const Travail& travail, Comptes& comptes)
{
    if (travail.segments > 0 && travail.segments_seuls) {
        comptes.segments = std::move(comptes.liste);
        comptes.liste = Liste_mots{};
    }
}

Lecture Compter_fichier_une_fois(const std::string& nom, const Travail& travail, Comptes& comptes)
{
    if (En_plages(nom, travail)) {
        std::FILE* fichier = std::fopen(nom.c_str(), "r");
        if (fichier == nullptr) {
            Lecture lecture;
            lecture.erreur = errno;
            return lecture;
        }
        struct stat ouvert { };
        // The file opened is the one to cut, whatever the name now stands for.
        const bool ordinaire = fstat(fileno(fichier), &ouvert) == 0 && S_ISREG(ouvert.st_mode);
        std::optional<Choix_d_encodage> choix;
        if (ordinaire && travail.encodage)
            choix = Choisir_encodage_du_fichier(fileno(fichier), *travail.encodage);
        // An encoding that no unit begins a character of is read from its start, in one loop.
        if (ordinaire && (!choix || choix->encodage.unite > 0)) {
            // Memory that cannot hold every thread's share may still hold fewer: the file is
            // counted again on half the threads, down to the single loop below.
            for (Travail essai = travail; essai.fils > 1; essai.fils /= 2) {
                try {
                    Lecture lecture = Compter_en_plages(fileno(fichier), static_cast<std::uint64_t>(ouvert.st_size),
                                                        essai, choix ? &choix->encodage : nullptr, comptes);
                    lecture.encodage = choix;
                    std::fclose(fichier);
                    return lecture;
                } catch (const std::bad_alloc&) {
                    comptes = Comptes{};
                }
            }
        }
        std::fclose(fichier);
    }
    return Compter_en_un([&](Traiter_bloc traiter, void* contexte) { return Lire_fichier(nom, traiter, contexte); },
                         travail, comptes);
}

}  // namespace

Lecture Compter_fichier(const std::string& nom, const Travail& travail, Comptes& comptes)
{
    // The threads share out the words of a text, or its segments, not both at once: then the
    // file is read twice, its segments the second time.
    if (travail.segments > 0 && !travail.segments_seuls && En_plages(nom, travail)) {
        Travail mots = travail;
        mots.segments = 0;
        Lecture lecture = Compter_fichier_une_fois(nom, mots, comptes);
        if (lecture.erreur != 0)
            return lecture;
        Travail segments = travail;
        segments.octets = segments.utf8 = segments.lignes = false;
        segments.segments_seuls = true;
        Comptes des_segments;
        const Lecture seconde = Compter_fichier_une_fois(nom, segments, des_segments);
        lecture.erreur = seconde.erreur;
        comptes.segments = std::move(des_segments.liste);
        return lecture;
    }
    Lecture lecture = Compter_fichier_une_fois(nom, travail, comptes);
    Ranger_les_segments(travail, comptes);
    return lecture;
}

Lecture Compter_descripteur(int descripteur, const Travail& travail, Comptes& comptes)
{
    // Text typed at a terminal comes a line at a time: one loop reads it as it comes.
    struct stat etat { };
    // Segments go on from one chunk of a pipe to the next: one loop counts them.
    if (travail.fils > 1 && travail.segments == 0 && isatty(descripteur) == 0 && fstat(descripteur, &etat) == 0
        && !S_ISREG(etat.st_mode))
        return Compter_un_tube(descripteur, travail, comptes);
    Lecture lecture = Compter_en_un(
        [&](Traiter_bloc traiter, void* contexte) { return Lire_descripteur(descripteur, traiter, contexte); }, travail,
        comptes);
    Ranger_les_segments(travail, comptes);
    return lecture;
}

Lecture Compter_une_plage(const std::string& nom, const Travail& travail, std::uint64_t debut, std::uint64_t fin,
                          Comptes& comptes, std::uint64_t& taille, std::int64_t& modification)
{
    Lecture lecture;
    std::FILE* fichier = nom.find('\0') == std::string::npos ? std::fopen(nom.c_str(), "r") : nullptr;
    if (fichier == nullptr) {
        lecture.erreur = nom.find('\0') == std::string::npos ? errno : ENOENT;
        return lecture;
    }
    lecture.ouvert = true;
    const int descripteur = fileno(fichier);
    struct stat etat { };
    if (fstat(descripteur, &etat) != 0 || !S_ISREG(etat.st_mode)) {
        lecture.erreur = S_ISDIR(etat.st_mode) ? EISDIR : ESPIPE;
        std::fclose(fichier);
        return lecture;
    }
    taille = static_cast<std::uint64_t>(etat.st_size);
    modification = static_cast<std::int64_t>(etat.st_mtim.tv_sec) * 1'000'000'000 + etat.st_mtim.tv_nsec;
    debut = std::min(debut, taille);
    fin = std::min(std::max(fin, debut), taille);
    if (travail.mots && travail.regle.lettres)
        Preparer_unicode();
    std::optional<Choix_d_encodage> choix;
    if (travail.encodage)
        choix = Choisir_encodage_du_fichier(descripteur, *travail.encodage);
    const Encodage* encodage = choix ? &choix->encodage : nullptr;
    const Tampon_de_plage tampon = Nouveau_tampon_de_plage();
    Bilan bilan;
    Plage plage;
    if (encodage != nullptr && encodage->unite == 0) {
        // Such an encoding is read from its start: the first range counts all of the text.
        const std::uint64_t marque = std::min(encodage->marque, taille);
        plage = debut == 0 ? Plage{marque, taille, marque, taille} : Plage{debut, debut, AUCUNE, 0};
    } else {
        plage = Placer(descripteur, travail, encodage, debut, fin, taille, *tampon, bilan);
    }
    comptes = Comptes{};
    Partie partie = Commencer_partie(travail, comptes.octets, comptes.utf8);
    if (bilan.erreur == 0)
        Compter_plage(descripteur, encodage, plage, partie, *tampon, bilan);
    Finir_partie(partie, comptes);
    Ranger_les_segments(travail, comptes);
    std::fclose(fichier);
    lecture.taille = bilan.lus;
    lecture.erreur = bilan.erreur;
    lecture.encodage = choix;
    lecture.indefinies = bilan.indefinies;
    return lecture;
}
