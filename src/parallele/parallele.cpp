// How a text is counted: a regular file large enough is cut into ranges (en_plages.hpp), a
// pipe is read in chunks by the tube (tube.hpp), anything else (a small file, one thread) by
// the single loop, which is the reference that the tests hold the threads to.
#include "parallele/parallele.hpp"

#include "parallele/en_plages.hpp"
#include "parallele/tube.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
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
    const ssize_t lu = Lire_a(descripteur, debut.data(), debut.size(), 0);
    return Choisir_encodage(demande, debut.data(), lu > 0 ? static_cast<std::size_t>(lu) : 0);
}

// The single loop: lire(traiter, contexte) reads the text, handing each block to traiter.
// A text in another encoding is converted on the way.
template <class Lire> Lecture Compter_en_un(Lire&& lire, const Travail& travail, Comptes& comptes)
{
    comptes = Comptes{};
    Passe passe = Commencer_passe(travail, comptes.octets, comptes.utf8);
    Lecture lecture;
    if (travail.encodage) {
        Decodage decodage{*travail.encodage, Compter_bloc, &passe, {}, {}, 0};
        lecture = lire(Convertir_bloc, &decodage);
        Finir_decodage(decodage, lecture);
    } else if (travail.muettes != nullptr) {
        Sans_les_lignes_de_cles sans{travail.muettes, Compter_bloc, &passe, 0, 0};
        lecture = lire(Taire_les_lignes_de_cles, &sans);
    } else {
        lecture = lire(Compter_bloc, &passe);
    }
    Finir_passe(passe, comptes);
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
        && S_ISREG(etat.st_mode) && static_cast<std::uint64_t>(etat.st_size) >= 2 * travail.essai.plage_minimale;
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
    if (En_plages(nom, travail) && travail.suite.mot == nullptr && travail.muettes == nullptr) {
        std::FILE* fichier = std::fopen(nom.c_str(), "r");
        if (fichier == nullptr) {
            Lecture lecture;
            lecture.erreur = errno;
            return lecture;
        }
        // The file opened is the one to cut, whatever the name now stands for.
        const Version ouvert = Version_du_descripteur(fileno(fichier));
        std::optional<Choix_d_encodage> choix;
        if (ouvert.ordinaire && travail.encodage)
            choix = Choisir_encodage_du_fichier(fileno(fichier), *travail.encodage);
        // An encoding that no unit begins a character of is read from its start, in one loop.
        if (ouvert.ordinaire && (!choix || choix->encodage.unite > 0)) {
            // Memory that cannot hold every thread's share may still hold fewer: the file is
            // counted again on half the threads, down to the single loop below.
            for (Travail essai = travail; essai.fils > 1; essai.fils /= 2) {
                try {
                    Lecture lecture = Compter_en_plages(fileno(fichier), ouvert.taille, essai,
                                                        choix ? &choix->encodage : nullptr, comptes);
                    lecture.encodage = choix;
                    lecture.version = ouvert;
                    lecture.change = lecture.erreur == 0 && (lecture.change || !Inchange(ouvert, fileno(fichier)));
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
    if (travail.segments > 0 && !travail.segments_seuls && travail.suite.mot == nullptr && En_plages(nom, travail)) {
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
        // Both readings must be of one state of the file.
        lecture.change = lecture.erreur == 0
            && (seconde.change || seconde.version.taille != lecture.version.taille
                || seconde.version.modification != lecture.version.modification);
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
    // Segments go on from one chunk of a pipe to the next, an observer sees the text in its
    // order: one loop counts them.
    if (travail.fils > 1 && travail.segments == 0 && travail.suite.mot == nullptr && isatty(descripteur) == 0
        && fstat(descripteur, &etat) == 0 && !S_ISREG(etat.st_mode))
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
    lecture.version = Version_du_descripteur(descripteur);
    taille = lecture.version.taille;
    modification = lecture.version.modification;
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
    Passe passe = Commencer_passe(travail, comptes.octets, comptes.utf8);
    // What observes the ranges sees this one as the only range of one thread.
    const Observation_des_plages* observation = travail.plages_observees;
    if (observation != nullptr) {
        observation->preparer(observation->contexte, 1, 1);
        passe.extraction.suite
            = observation->commencer(observation->contexte, 0, 0, Fin_des_mots_observes(plage, encodage));
    }
    if (bilan.erreur == 0)
        Compter_plage(descripteur, encodage, plage, passe, *tampon, bilan);
    Finir_passe(passe, comptes);
    if (observation != nullptr && bilan.erreur == 0)
        observation->finir(observation->contexte, 0, 0);
    Ranger_les_segments(travail, comptes);
    lecture.change = bilan.erreur == 0 && (bilan.court || !Inchange(lecture.version, descripteur));
    std::fclose(fichier);
    lecture.taille = bilan.lus;
    lecture.erreur = bilan.erreur;
    lecture.encodage = choix;
    lecture.indefinies = bilan.indefinies;
    return lecture;
}
