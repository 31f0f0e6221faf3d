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
#include "parallele/parallele.hpp"

#include "analyses/concordance.hpp"
#include "comptage/plages.hpp"
#include "mots/lettres.hpp"
#include "parallele/repartition.hpp"
#include "parallele/tube.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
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
    std::uint64_t pas = travail.essai.morceau;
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
        lecture.change = lecture.change || bilan.court;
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
    if (En_plages(nom, travail) && travail.suite.mot == nullptr) {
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
    Partie partie = Commencer_partie(travail, comptes.octets, comptes.utf8);
    if (bilan.erreur == 0)
        Compter_plage(descripteur, encodage, plage, partie, *tampon, bilan);
    Finir_partie(partie, comptes);
    Ranger_les_segments(travail, comptes);
    lecture.change = bilan.erreur == 0 && (bilan.court || !Inchange(lecture.version, descripteur));
    std::fclose(fichier);
    lecture.taille = bilan.lus;
    lecture.erreur = bilan.erreur;
    lecture.encodage = choix;
    lecture.indefinies = bilan.indefinies;
    return lecture;
}

// ---- The concordance of a file, on every core ----
//
// First every range is searched, each on its own: its occurrences, with the line feeds
// from its start to each, and its own line feeds; so that each occurrence's line is known,
// and the layout with it.  Then the ranges that hold occurrences to write build their lines
// again on whichever thread is free, reading the text around each where it stands, and hand
// them out in the order of the text: a range's lines wait for the ranges before it, a few
// ranges ahead at most.

namespace {

// What the first search keeps of the occurrences, all ranges together; past it, a range
// keeps only their number, and is searched again when its lines are written.
constexpr std::int64_t OCCURRENCES_GARDEES = std::int64_t{1} << 20;

struct Plage_citee {
    Plage plage;
    Bilan bilan;
    std::uint64_t sauts = 0;  // the line feeds of its characters
    std::uint64_t trouvees = 0;
    std::vector<Occurrence> occurrences;  // each one's line: the line feeds from the range's start to it
    bool gardees = true;
};

// The splitter's observer in one range.
struct Recherche {
    const Demande_de_concordance* demande = nullptr;
    int descripteur = -1;
    std::uint64_t position = 0;  // the line feeds are counted up to here...
    std::uint64_t sauts = 0;  // ...and are these
    std::uint64_t trouvees = 0;
    std::uint64_t garder = 0;  // the occurrences that the range writes at most
    Dispersion* dispersion = nullptr;  // -g: where each occurrence is, nothing else
    std::vector<Occurrence>* occurrences = nullptr;
    std::atomic<std::int64_t>* place = nullptr;  // what OCCURRENCES_GARDEES still holds
    bool derniere_seulement = false;
    bool depasse = false;
    std::uint64_t de = 0;  // the range's words begin here...
    std::uint64_t a = AUCUNE;  // ...and end here
    // Bytes of the text already read, from `vue_debut`, where line feeds are counted at once.
    const std::vector<unsigned char>* vue = nullptr;
    std::uint64_t vue_debut = 0;
    int erreur = 0;
    std::vector<char> tampon;
    // The second time, each occurrence goes to its line.
    void (*citer)(void* contexte, const Occurrence& occurrence) = nullptr;
    void* contexte = nullptr;
};

void Compter_les_sauts(Recherche& r, std::uint64_t jusqua)
{
    if (r.vue != nullptr && r.position >= r.vue_debut && jusqua <= r.vue_debut + r.vue->size()) {
        const auto* debut = r.vue->data() + (r.position - r.vue_debut);
        r.sauts += static_cast<std::uint64_t>(std::count(debut, debut + (jusqua - r.position), '\n'));
        r.position = std::max(r.position, jusqua);
        return;
    }
    r.tampon.resize(TAILLE_BLOC_DE_PLAGE);
    while (r.position < jusqua && r.erreur == 0) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(r.tampon.size(), jusqua - r.position));
        const ssize_t lu = pread(r.descripteur, r.tampon.data(), n, static_cast<off_t>(r.position));
        if (lu < 0 && errno == EINTR)
            continue;
        if (lu <= 0) {
            r.erreur = lu < 0 ? errno : EIO;
            return;
        }
        r.sauts += static_cast<std::uint64_t>(std::count(r.tampon.data(), r.tampon.data() + lu, '\n'));
        r.position += static_cast<std::uint64_t>(lu);
    }
}

void Garder(Recherche& r, const Occurrence& occurrence)
{
    if (r.derniere_seulement) {
        r.occurrences->assign(1, occurrence);
        return;
    }
    if (r.depasse)
        return;
    if (r.place->fetch_sub(1, std::memory_order_relaxed) <= 0) {
        r.depasse = true;
        *r.occurrences = std::vector<Occurrence>();
        return;
    }
    r.occurrences->push_back(occurrence);
}

void Voir_une_occurrence(void* contexte, const Cle& cle, std::uint64_t debut, std::uint64_t fin)
{
    Recherche& r = *static_cast<Recherche*>(contexte);
    const int mot = Mot_cherche(*r.demande, cle);
    if (mot < 0 || debut < r.de || debut >= r.a)
        return;
    ++r.trouvees;
    if (r.dispersion != nullptr) {
        Disperser(*r.dispersion, debut, static_cast<std::uint32_t>(mot));
        return;
    }
    if (r.trouvees > r.garder)
        return;
    Compter_les_sauts(r, debut);
    const Occurrence occurrence{debut, static_cast<std::uint32_t>(fin - debut), static_cast<std::uint32_t>(mot),
                                r.sauts};
    if (r.citer != nullptr)
        r.citer(r.contexte, occurrence);
    else
        Garder(r, occurrence);
}

// One range searched: its occurrences to the observer, its line feeds counted.
void Fendre_la_plage(int descripteur, const Travail& travail, Plage_citee& citee, Recherche& r, Bloc_de_plage& bloc)
{
    Travail recherche;
    recherche.mots = true;
    recherche.lignes = true;
    recherche.regle = travail.regle;
    recherche.compter_mots = false;
    recherche.suite = {Voir_une_occurrence, nullptr, nullptr, &r};
    Tableau_occ octets{};
    Tableau_utf8 utf8;
    Partie partie = Commencer_partie(recherche, octets, utf8);
    r.descripteur = descripteur;
    r.position = citee.plage.caracteres;
    citee.bilan = Bilan{};
    Compter_plage(descripteur, nullptr, citee.plage, partie, bloc, citee.bilan);
    Finir_troncon(partie);
    citee.sauts = partie.sauts_de_ligne;
    if (citee.bilan.erreur == 0)
        citee.bilan.erreur = r.erreur;
}

// Reads [de, a) into `octets`, fewer at the end of the file; false with errno on failure.
bool Lire_tout(int descripteur, std::uint64_t de, std::uint64_t a, std::vector<unsigned char>& octets)
{
    octets.resize(static_cast<std::size_t>(a - de));
    std::size_t lus = 0;
    while (lus < octets.size()) {
        const ssize_t lu = pread(descripteur, octets.data() + lus, octets.size() - lus, static_cast<off_t>(de + lus));
        if (lu < 0 && errno == EINTR)
            continue;
        if (lu < 0)
            return false;
        if (lu == 0)
            break;
        lus += static_cast<std::size_t>(lu);
    }
    octets.resize(lus);
    return true;
}

// The words of a range split only where the filter finds what may be one of the forms: each
// such place's word, in a window between two places where the text may be cut, split as
// everywhere; the rest of the range is only read for its line feeds.
constexpr std::uint64_t MORCEAU_FILTRE = std::uint64_t{1} << 20;

struct Fenetres {
    const Filtre* filtre;
    Extraction extraction;
    Decoupe_lettres lettres;  // for the places to cut
    std::vector<unsigned char> octets;
    std::vector<std::size_t> places;
    std::uint64_t fait = 0;  // the text is split up to here
};

// The window around the place `p` found in octets, which begin at `lo` in the text and end
// at `hi`.
void Fendre(Fenetres& f, Regle regle, std::uint64_t lo, std::uint64_t hi, std::uint64_t taille, std::uint64_t p)
{
    const std::uint64_t marge = f.filtre->marge;
    std::uint64_t c0 = 0;
    if (p > marge) {
        std::uint64_t w0 = p - marge;
        // A character holding w0 begins at most three bytes before it.
        while (regle.lettres && w0 > lo && p - w0 < marge + 3 && (f.octets[w0 - lo] & 0xC0u) == 0x80u)
            --w0;
        const std::size_t r = Coupure(regle, f.lettres, f.octets.data() + (w0 - lo), static_cast<std::size_t>(p - w0));
        if (r > p - w0)
            return;  // its word begins further back: longer than any form's
        c0 = w0 + r;
    }
    std::uint64_t c1 = 0;
    const std::size_t r = Coupure(regle, f.lettres, f.octets.data() + (p - lo), static_cast<std::size_t>(hi - p));
    if (r <= hi - p)
        c1 = p + r;
    else if (hi == taille)
        c1 = taille;
    else
        return;  // its word ends further on: longer than any form's
    const std::uint64_t debut = std::max(c0, f.fait);
    if (debut >= c1)
        return;
    f.extraction.origine = debut;
    Extraire_bloc(f.octets.data() + (debut - lo), static_cast<std::size_t>(c1 - debut), &f.extraction);
    Finir_texte(f.extraction);
    f.fait = c1;
}

void Chercher_par_le_filtre(int descripteur, const Travail& travail, const Filtre& filtre, std::uint64_t taille,
                            Plage_citee& citee, Recherche& r)
{
    const Plage& plage = citee.plage;
    r.descripteur = descripteur;
    r.position = plage.caracteres;
    citee.bilan = Bilan{};
    Fenetres f{&filtre, Commencer_observation(travail.regle, {Voir_une_occurrence, nullptr, nullptr, &r}), {}, {}, {},
               0};
    f.lettres.ignorer_casse = travail.regle.ignorer_casse;
    citee.sauts = 0;
    for (std::uint64_t de = plage.caracteres; de < plage.fin_des_caracteres; de += MORCEAU_FILTRE) {
        if (!Lire_tout(descripteur, de, std::min(plage.fin_des_caracteres, de + MORCEAU_FILTRE), f.octets)) {
            citee.bilan.erreur = errno;
            return;
        }
        citee.sauts += static_cast<std::uint64_t>(std::count(f.octets.begin(), f.octets.end(), '\n'));
        citee.bilan.lus += f.octets.size();
    }
    if (plage.mots == AUCUNE)
        return;
    r.de = plage.mots;
    r.a = plage.fin_des_mots;
    const std::uint64_t marge = filtre.marge;
    for (std::uint64_t a = plage.mots; a < plage.fin_des_mots && r.erreur == 0;) {
        const std::uint64_t b = std::min(plage.fin_des_mots, a + MORCEAU_FILTRE);
        // The last word of the range may hold what the filter finds past its end.
        const std::uint64_t jusqua = b == plage.fin_des_mots ? std::min(taille, b + marge) : b;
        const std::uint64_t lo = a > 2 * marge ? a - 2 * marge : 0;
        std::uint64_t hi = std::min(taille, jusqua + 2 * marge);
        if (!Lire_tout(descripteur, lo, hi, f.octets)) {
            citee.bilan.erreur = errno;
            return;
        }
        hi = lo + f.octets.size();
        r.vue = &f.octets;
        r.vue_debut = lo;
        Trouver(filtre, f.octets.data(), f.octets.size(), f.places);
        for (std::size_t place : f.places) {
            const std::uint64_t p = lo + place;
            if (p >= a && p < jusqua && p >= f.fait)
                Fendre(f, travail.regle, lo, hi, taille, p);
        }
        a = b;
    }
    if (citee.bilan.erreur == 0)
        citee.bilan.erreur = r.erreur;
}

void Chercher_dans_la_plage(int descripteur, const Travail& travail, const Filtre& filtre, std::uint64_t taille,
                            Plage_citee& citee, Recherche& r, Bloc_de_plage& bloc)
{
    if (filtre.possible)
        Chercher_par_le_filtre(descripteur, travail, filtre, taille, citee, r);
    else
        Fendre_la_plage(descripteur, travail, citee, r, bloc);
}

// The lines handed out in the order of the ranges: the range whose turn it is writes its
// own as they come, the others keep theirs until it has come, a few ranges ahead at most.
struct Sortie_en_ordre {
    std::mutex verrou;
    std::condition_variable changement;
    std::size_t tour = 0;
    std::size_t avance = 0;  // the ranges that may be ahead of the one whose turn it is
    std::vector<std::string> prets;
    std::vector<bool> finis;
    std::atomic<bool> echec{false};  // standard output failed: nothing more is written
};

// Lines kept past this wait for their turn to be written.
constexpr std::size_t LIGNES_EN_ATTENTE = std::size_t{1} << 20;

struct Ecriture {
    Sortie_en_ordre* sortie;
    std::size_t numero;
    Tampon tampon;
    bool a_son_tour = false;
};

void Ecrire_ou_garder(Ecriture& e, bool fin)
{
    Sortie_en_ordre& s = *e.sortie;
    if (!e.a_son_tour && (fin || e.tampon.texte.size() >= LIGNES_EN_ATTENTE)) {
        std::unique_lock garde(s.verrou);
        if (fin && s.tour != e.numero) {
            s.prets[e.numero] = std::move(e.tampon.texte);
            s.finis[e.numero] = true;
            return;
        }
        s.changement.wait(garde, [&] { return s.tour == e.numero || s.echec.load(); });
        e.a_son_tour = true;
    }
    if (e.a_son_tour && !s.echec.load() && !Ecrire(e.tampon))
        s.echec = true;
    e.tampon.texte.clear();
    if (!fin)
        return;
    // The next ranges, done already, in their order.
    std::unique_lock garde(s.verrou);
    for (++s.tour; s.tour < s.finis.size() && s.finis[s.tour]; ++s.tour) {
        Tampon pret{std::move(s.prets[s.tour])};
        if (!s.echec.load() && !Ecrire(pret))
            s.echec = true;
    }
    s.changement.notify_all();
}

// The text around the occurrences of a range, which come in its order: read a large piece at
// a time, each piece where the first request that it does not hold begins.
struct Texte_en_cache {
    int descripteur;
    std::vector<unsigned char> octets;
    std::uint64_t debut = 0;
    bool fin_du_fichier = false;  // the piece ends where the file does
};

constexpr std::uint64_t PIECE_EN_CACHE = std::uint64_t{1} << 20;

bool Lire_en_cache(void* contexte, std::uint64_t de, std::uint64_t a, std::string& octets)
{
    Texte_en_cache& cache = *static_cast<Texte_en_cache*>(contexte);
    const std::uint64_t fin = cache.debut + cache.octets.size();
    if (de < cache.debut || (a > fin && !cache.fin_du_fichier) || de > fin) {
        const std::uint64_t jusqua = std::max(a, de + PIECE_EN_CACHE);
        if (!Lire_tout(cache.descripteur, de, jusqua, cache.octets))
            return false;
        cache.debut = de;
        cache.fin_du_fichier = cache.octets.size() < jusqua - de;
    }
    const std::uint64_t hi = std::min(a, cache.debut + cache.octets.size());
    const auto* debut = reinterpret_cast<const char*>(cache.octets.data()) + (de - cache.debut);
    octets.assign(debut, static_cast<std::size_t>(hi - de));
    return true;
}

// What the second search writes of each occurrence.
struct Citer_ici {
    const Demande_de_concordance* demande;
    Mise_en_page page;
    std::uint64_t lignes_avant;  // the line feeds before the range
    Texte_en_cache cache;
    Ecriture* ecriture;
    Citation citation;
    bool erreur = false;
};

void Citer_une_occurrence(void* contexte, const Occurrence& relative)
{
    Citer_ici& c = *static_cast<Citer_ici*>(contexte);
    Occurrence occurrence = relative;
    occurrence.ligne = c.lignes_avant + relative.ligne + 1;
    const Lecteur_de_texte lecteur{Lire_en_cache, &c.cache};
    if (c.demande->forme == Forme::Tsv) {
        c.erreur |= !Ligne_tsv(*c.demande, occurrence, lecteur, c.ecriture->tampon);
    } else {
        c.erreur |= !Citer(occurrence, lecteur, c.page.colonnes, c.citation);
        Ecrire_citation(*c.demande, c.page, c.citation, c.ecriture->tampon);
    }
    if (c.ecriture->tampon.texte.size() >= LIGNES_EN_ATTENTE)
        Ecrire_ou_garder(*c.ecriture, false);
}

}  // namespace

Lecture Citer_en_plages(const std::string& nom, const Travail& travail, const Demande_de_concordance& demande)
{
    Lecture lecture;
    std::FILE* fichier = std::fopen(nom.c_str(), "r");
    if (fichier == nullptr) {
        lecture.erreur = errno;
        return lecture;
    }
    lecture.ouvert = true;
    const int descripteur = fileno(fichier);
    struct stat etat { };
    if (fstat(descripteur, &etat) != 0 || !S_ISREG(etat.st_mode)) {
        lecture.erreur = S_ISDIR(etat.st_mode) ? EISDIR : EINVAL;
        std::fclose(fichier);
        return lecture;
    }
    lecture.version = Version_du_descripteur(descripteur);
    const std::uint64_t taille = lecture.version.taille;
    if (travail.regle.lettres)
        Preparer_unicode();
    Travail decoupe = travail;
    decoupe.mots = true;
    const Filtre filtre = Preparer_filtre(demande);
    const std::uint64_t pas = Taille_des_plages(taille, decoupe);
    std::vector<Plage_citee> plages(static_cast<std::size_t>((taille + pas - 1) / pas));
    std::atomic<std::int64_t> place{OCCURRENCES_GARDEES};
    const auto fils = static_cast<std::size_t>(travail.fils);
    std::vector<Dispersion> dispersions(demande.graphique ? fils : 0);
    for (Dispersion& d : dispersions)
        d = Commencer_dispersion(demande, taille);
    Partager(plages.size(), fils, [&](std::size_t fil, std::size_t k) {
        const Tampon_de_plage tampon = Nouveau_tampon_de_plage();
        Plage_citee& citee = plages[k];
        citee.plage = Placer(descripteur, decoupe, nullptr, std::min(taille, k * pas), std::min(taille, (k + 1) * pas),
                             taille, *tampon, citee.bilan);
        if (citee.bilan.erreur != 0)
            return;
        Recherche r;
        r.demande = &demande;
        r.garder = demande.premiers;
        r.dispersion = demande.graphique ? &dispersions[fil] : nullptr;
        r.occurrences = &citee.occurrences;
        r.place = &place;
        Chercher_dans_la_plage(descripteur, decoupe, filtre, taille, citee, r, *tampon);
        citee.trouvees = r.trouvees;
        citee.gardees = !r.depasse;
    });
    for (const Plage_citee& citee : plages) {
        lecture.taille += citee.bilan.lus;
        lecture.change = lecture.change || citee.bilan.court;
        if (lecture.erreur == 0)
            lecture.erreur = citee.bilan.erreur;
    }
    // Nothing is written of a file that changed while it was searched.
    lecture.change = lecture.erreur == 0 && (lecture.change || !Inchange(lecture.version, descripteur));
    if (lecture.erreur != 0 || lecture.change) {
        std::fclose(fichier);
        return lecture;
    }
    if (demande.graphique) {
        for (std::size_t fil = 1; fil < dispersions.size(); ++fil)
            Ajouter_dispersion(dispersions[0], dispersions[fil]);
        Ecrire_dispersion(demande, dispersions[0]);
        std::fclose(fichier);
        return lecture;
    }
    // Each range's first occurrence and first line in the whole text; the lines written.
    std::vector<std::uint64_t> avant(plages.size() + 1, 0);
    std::vector<std::uint64_t> lignes_avant(plages.size() + 1, 0);
    for (std::size_t k = 0; k < plages.size(); ++k) {
        avant[k + 1] = avant[k] + plages[k].trouvees;
        lignes_avant[k + 1] = lignes_avant[k] + plages[k].sauts;
    }
    const std::uint64_t ecrites = std::min<std::uint64_t>(avant.back(), demande.premiers);
    if (demande.forme == Forme::Tsv) {
        Tampon en_tete;
        Ajouter(en_tete, EN_TETE_DE_CONCORDANCE);
        Ecrire(en_tete);
    }
    std::vector<std::size_t> a_ecrire;
    for (std::size_t k = 0; k < plages.size(); ++k)
        if (plages[k].trouvees > 0 && avant[k] < ecrites)
            a_ecrire.push_back(k);
    if (a_ecrire.empty()) {
        std::fclose(fichier);
        return lecture;
    }
    // The layout follows from the last line written.
    const std::size_t derniere = a_ecrire.back();
    Plage_citee& citee = plages[derniere];
    const std::uint64_t rang = ecrites - 1 - avant[derniere];
    std::uint64_t ligne = 0;
    if (citee.gardees) {
        ligne = citee.occurrences[rang].ligne;
    } else {
        const Tampon_de_plage tampon = Nouveau_tampon_de_plage();
        std::vector<Occurrence> derniere_seule;
        Recherche r;
        r.demande = &demande;
        r.garder = rang + 1;
        r.occurrences = &derniere_seule;
        r.derniere_seulement = true;
        Plage_citee copie{citee.plage, {}, 0, 0, {}, true};
        Chercher_dans_la_plage(descripteur, decoupe, filtre, taille, copie, r, *tampon);
        ligne = derniere_seule.empty() ? 0 : derniere_seule.back().ligne;
        lecture.erreur = copie.bilan.erreur;
    }
    const Mise_en_page page = Mettre_en_page(demande, lignes_avant[derniere] + ligne + 1);
    Sortie_en_ordre sortie;
    sortie.prets.resize(a_ecrire.size());
    sortie.finis.assign(a_ecrire.size(), false);
    sortie.avance = 2 * fils;
    std::atomic<bool> erreur{false};
    Partager(a_ecrire.size(), fils, [&](std::size_t, std::size_t i) {
        {
            std::unique_lock garde(sortie.verrou);
            sortie.changement.wait(garde, [&] { return i < sortie.tour + sortie.avance || sortie.echec.load(); });
        }
        const std::size_t k = a_ecrire[i];
        Plage_citee& p = plages[k];
        Ecriture ecriture{&sortie, i, {}, false};
        Citer_ici ici{&demande, page, lignes_avant[k], {descripteur, {}, 0, false}, &ecriture, {}, false};
        const std::uint64_t garder = std::min<std::uint64_t>(p.trouvees, ecrites - avant[k]);
        if (sortie.echec.load()) {
        } else if (p.gardees) {
            for (std::uint64_t j = 0; j < garder; ++j)
                Citer_une_occurrence(&ici, p.occurrences[j]);
        } else {
            const Tampon_de_plage tampon = Nouveau_tampon_de_plage();
            Recherche r;
            r.demande = &demande;
            r.garder = garder;
            r.citer = Citer_une_occurrence;
            r.contexte = &ici;
            Plage_citee copie{p.plage, {}, 0, 0, {}, true};
            Chercher_dans_la_plage(descripteur, decoupe, filtre, taille, copie, r, *tampon);
            ici.erreur |= copie.bilan.erreur != 0;
        }
        if (ici.erreur)
            erreur = true;
        Ecrire_ou_garder(ecriture, true);
    });
    if (erreur && lecture.erreur == 0)
        lecture.erreur = EIO;
    lecture.change = lecture.erreur == 0 && !Inchange(lecture.version, descripteur);
    std::fclose(fichier);
    return lecture;
}
