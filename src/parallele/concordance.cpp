// The concordance of a file, on every core.
//
// First every range is searched, each on its own: its occurrences, with the line feeds
// from its start to each, and its own line feeds; so that each occurrence's line is known,
// and the layout with it.  Then the ranges that hold occurrences to write build their lines
// again on whichever thread is free, reading the text around each where it stands, and hand
// them out in the order of the text: a range's lines wait for the ranges before it, a few
// ranges ahead at most.
#include "parallele/concordance.hpp"

#include "parallele/en_plages.hpp"
#include "parallele/repartition.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

// An occurrence as the first search keeps it: its place from its range's first character and
// its line in 32 bits each, since a range holds far less than 4 GiB.  It takes two thirds of
// the room of an Occurrence, so that the same memory keeps half as many again.
struct Occurrence_gardee {
    std::uint32_t decalage;
    std::uint32_t longueur;
    std::uint32_t mot;
    std::uint32_t ligne;
};

// What the first search keeps of the occurrences, all ranges together; past it, a range
// keeps only their number, and is searched again when its lines are written.
constexpr std::int64_t OCCURRENCES_GARDEES = (std::int64_t{24} << 20) / sizeof(Occurrence_gardee);
// Taken from it so many at a time, so that the threads do not all write the one count.
constexpr std::int64_t PLACES_PRISES = 1024;

// What the sorts of the lines hold in memory, all threads together, before they spill.
constexpr std::size_t MEMOIRE_DU_TRI = std::size_t{32} << 20;

struct Plage_citee {
    Plage plage;
    Bilan bilan;
    std::uint64_t sauts = 0;  // the line feeds of its characters
    std::uint64_t trouvees = 0;
    std::vector<Occurrence_gardee> occurrences;  // each one's line: the line feeds from the range's start to it
    bool gardees = true;
    std::uint64_t invalides = 0;  // under -L, its bytes that begin no UTF-8 character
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
    std::vector<Occurrence_gardee>* gardees = nullptr;
    std::uint64_t base = 0;  // where the range's characters begin
    std::atomic<std::int64_t>* place = nullptr;  // what OCCURRENCES_GARDEES still holds
    std::int64_t prises = 0;  // the places taken from it and not yet filled
    // Or only the last occurrence, here.
    std::vector<Occurrence>* derniere = nullptr;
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
        const ssize_t lu = Lire_a(r.descripteur, r.tampon.data(), n, r.position);
        if (lu <= 0) {
            r.erreur = lu < 0 ? errno : EIO;
            return;
        }
        r.sauts += static_cast<std::uint64_t>(std::count(r.tampon.data(), r.tampon.data() + lu, '\n'));
        r.position += static_cast<std::uint64_t>(lu);
    }
}

bool Prendre_une_place(Recherche& r)
{
    if (r.prises == 0) {
        const std::int64_t restantes = r.place->fetch_sub(PLACES_PRISES, std::memory_order_relaxed);
        r.prises = std::clamp<std::int64_t>(restantes, 0, PLACES_PRISES);
    }
    if (r.prises == 0)
        return false;
    --r.prises;
    return true;
}

void Garder_l_occurrence(Recherche& r, const Occurrence& occurrence)
{
    if (r.derniere != nullptr) {
        r.derniere->assign(1, occurrence);
        return;
    }
    if (r.depasse)
        return;
    // One that 32 bits do not hold leaves its range to be searched again, as one past the room.
    const std::uint64_t decalage = occurrence.debut - r.base;
    constexpr std::uint64_t PLUS = std::numeric_limits<std::uint32_t>::max();
    if (occurrence.debut < r.base || decalage > PLUS || occurrence.ligne > PLUS || !Prendre_une_place(r)) {
        r.depasse = true;
        *r.gardees = std::vector<Occurrence_gardee>();
        return;
    }
    r.gardees->push_back({static_cast<std::uint32_t>(decalage), occurrence.longueur, occurrence.mot,
                          static_cast<std::uint32_t>(occurrence.ligne)});
}

Occurrence Occurrence_de(const Plage_citee& citee, const Occurrence_gardee& gardee)
{
    return {citee.plage.caracteres + gardee.decalage, gardee.longueur, gardee.mot, gardee.ligne};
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
        Garder_l_occurrence(r, occurrence);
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
    Passe passe = Commencer_passe(recherche, octets, utf8);
    r.descripteur = descripteur;
    r.position = citee.plage.caracteres;
    citee.bilan = Bilan{};
    Compter_plage(descripteur, nullptr, citee.plage, passe, bloc, citee.bilan);
    Finir_troncon(passe);
    citee.sauts = passe.sauts_de_ligne;
    citee.invalides = passe.extraction.lettres.invalides;
    if (citee.bilan.erreur == 0)
        citee.bilan.erreur = r.erreur;
}

// Reads [de, a) into `octets`, fewer at the end of the file; false with errno on failure.
bool Lire_tout(int descripteur, std::uint64_t de, std::uint64_t a, std::vector<unsigned char>& octets)
{
    octets.resize(static_cast<std::size_t>(a - de));
    std::size_t lus = 0;
    while (lus < octets.size()) {
        const ssize_t lu = Lire_a(descripteur, octets.data() + lus, octets.size() - lus, de + lus);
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

// The first place at or past `de` in t[de, n) where a character begins: a block read at any
// byte may begin inside one.
std::size_t Debut_de_caractere(const std::vector<unsigned char>& t, std::size_t de)
{
    std::size_t i = de;
    while (i < t.size() && i < de + 3 && (t[i] & 0xC0u) == 0x80u)
        ++i;
    return i;
}

// No place to cut the text near `p`: a word that runs on past the margin (a zero byte has cut
// its text short, words joined by doubled joiners hold no separator).  The words are split
// from `debut`, where the splitting stands, reading the text on, block after block, up to the
// first place past `p` where it may be cut, or to its end: the range reads on as one loop
// would.  False, with errno, on a read error.
bool Fendre_au_long(Fenetres& f, int descripteur, Regle regle, std::uint64_t debut, std::uint64_t p,
                    std::uint64_t taille)
{
    std::vector<unsigned char> bloc;
    f.extraction.origine = debut;
    for (std::uint64_t de = debut; de < taille;) {
        if (!Lire_tout(descripteur, de, std::min(taille, de + MORCEAU_FILTRE), bloc))
            return false;
        if (bloc.empty())
            break;
        std::size_t n = bloc.size();
        if (de + n > p) {
            const std::size_t depuis = Debut_de_caractere(bloc, static_cast<std::size_t>(std::max(de, p) - de));
            const std::size_t r = Coupure(regle, f.lettres, bloc.data() + depuis, n - depuis);
            if (r <= n - depuis)
                n = depuis + r;
        }
        Extraire_bloc(bloc.data(), n, &f.extraction);
        de += n;
        f.fait = de;
        if (n < bloc.size())
            break;
    }
    Finir_texte(f.extraction);
    return true;
}

// The window around the place `p` found in octets, which begin at `lo` in the text and end
// at `hi`, split from a place where the text may be cut before it to one after it.  False,
// with errno, on a read error.
bool Fendre(Fenetres& f, int descripteur, Regle regle, std::uint64_t lo, std::uint64_t hi, std::uint64_t taille,
            std::uint64_t p)
{
    const std::uint64_t marge = f.filtre->marge;
    std::uint64_t c0 = f.fait;
    bool au_long = false;
    if (p > marge) {
        std::uint64_t w0 = p - marge;
        // A character holding w0 begins at most three bytes before it.
        while (regle.lettres && w0 > lo && p - w0 < marge + 3 && (f.octets[w0 - lo] & 0xC0u) == 0x80u)
            --w0;
        const std::size_t r = Coupure(regle, f.lettres, f.octets.data() + (w0 - lo), static_cast<std::size_t>(p - w0));
        if (r <= p - w0)
            c0 = w0 + r;
        else
            au_long = true;  // from where the splitting stands
    }
    std::uint64_t c1 = 0;
    const std::size_t r = Coupure(regle, f.lettres, f.octets.data() + (p - lo), static_cast<std::size_t>(hi - p));
    if (r <= hi - p)
        c1 = p + r;
    else if (hi == taille)
        c1 = taille;
    else
        au_long = true;
    const std::uint64_t debut = std::max(c0, f.fait);
    if (au_long)
        return Fendre_au_long(f, descripteur, regle, debut, p, taille);
    if (debut >= c1)
        return true;
    f.extraction.origine = debut;
    Extraire_bloc(f.octets.data() + (debut - lo), static_cast<std::size_t>(c1 - debut), &f.extraction);
    Finir_texte(f.extraction);
    f.fait = c1;
    return true;
}

void Chercher_par_le_filtre(int descripteur, const Travail& travail, const Filtre& filtre, std::uint64_t taille,
                            Plage_citee& citee, Recherche& r)
{
    const Plage& plage = citee.plage;
    r.descripteur = descripteur;
    r.position = plage.caracteres;
    citee.bilan = Bilan{};
    // The range's words begin at a place where the text may be cut: the splitting stands there.
    Fenetres f{&filtre, Commencer_observation(travail.regle, {Voir_une_occurrence, nullptr, nullptr, &r}),
               {},      {},
               {},      plage.mots == AUCUNE ? 0 : plage.mots};
    f.lettres.ignorer_casse = travail.regle.ignorer_casse;
    citee.sauts = 0;
    citee.invalides = 0;
    const bool utf8 = travail.regle.lettres;
    for (std::uint64_t de = plage.caracteres; de < plage.fin_des_caracteres; de += MORCEAU_FILTRE) {
        const std::uint64_t b = std::min(plage.fin_des_caracteres, de + MORCEAU_FILTRE);
        // Under -L, a few bytes on each side, for the characters that the piece cuts.
        const std::uint64_t avant = utf8 ? std::min<std::uint64_t>(de, 3) : 0;
        const std::uint64_t apres = utf8 ? std::min(taille, b + 3) - b : 0;
        if (!Lire_tout(descripteur, de - avant, b + apres, f.octets)) {
            citee.bilan.erreur = errno;
            return;
        }
        const std::size_t debut = static_cast<std::size_t>(std::min<std::uint64_t>(avant, f.octets.size()));
        const std::size_t fin = static_cast<std::size_t>(std::min<std::uint64_t>(avant + (b - de), f.octets.size()));
        citee.sauts
            += static_cast<std::uint64_t>(std::count(f.octets.begin() + static_cast<std::ptrdiff_t>(debut),
                                                     f.octets.begin() + static_cast<std::ptrdiff_t>(fin), '\n'));
        citee.bilan.lus += fin - debut;
        if (fin > debut)
            citee.bilan.dernier = f.octets[fin - 1];
        if (utf8)
            citee.invalides += Octets_hors_utf8(f.octets.data(), f.octets.size(), debut, fin);
    }
    if (plage.mots == AUCUNE)
        return;
    r.de = plage.mots;
    r.a = plage.fin_des_mots;
    const std::uint64_t marge = filtre.marge;
    for (std::uint64_t a = plage.mots; a < plage.fin_des_mots && r.erreur == 0;) {
        const std::uint64_t b = std::min(plage.fin_des_mots, a + MORCEAU_FILTRE);
        // The last word of the range may hold what the filter finds past its end.
        const std::uint64_t jusqua = b == plage.fin_des_mots ? std::min(taille, b + filtre.au_dela) : b;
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
            if (p >= a && p < jusqua && p >= f.fait && !Fendre(f, descripteur, travail.regle, lo, hi, taille, p)) {
                citee.bilan.erreur = errno;
                return;
            }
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
    std::atomic<bool> echec{false};  // the output failed: nothing more is written
    std::FILE* flux = nullptr;  // the lines held until the file is known unchanged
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
    if (e.a_son_tour && !s.echec.load() && !Ecrire(e.tampon, s.flux))
        s.echec = true;
    e.tampon.texte.clear();
    if (!fin)
        return;
    // The next ranges, done already, in their order.
    std::unique_lock garde(s.verrou);
    for (++s.tour; s.tour < s.finis.size() && s.finis[s.tour]; ++s.tour) {
        Tampon pret{std::move(s.prets[s.tour])};
        if (!s.echec.load() && !Ecrire(pret, s.flux))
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
    Tri* tri = nullptr;  // sorted: the thread's, which the lines go to with their keys
    bool premiere = false;  // in JSON, the next line is the first of all
    Trieur* trieur = nullptr;  // sorted: the thread's, which makes the keys
    Tampon ligne;
};

// A line, written in the layout, and its key into the thread's sort.
void Trier_une_occurrence(Citer_ici& c, const Occurrence& occurrence, Lecteur_de_texte lecteur)
{
    // Without collation (Preparer_trieur failed, said in `erreur`), nothing is sorted.
    if (c.trieur->collation == nullptr)
        return;
    c.ligne.texte.clear();
    if (En_rangees(*c.demande)) {
        c.erreur |= !Ligne_tsv(*c.demande, occurrence, lecteur, c.ligne);
    } else {
        c.erreur |= !Citer(occurrence, lecteur, c.page.colonnes, c.citation, c.demande->contexte);
        Ecrire_citation(*c.demande, c.page, c.citation, c.ligne);
    }
    c.erreur |= !Cle_de_tri(*c.trieur, *c.demande, occurrence, lecteur);
    c.erreur |= !Trier(*c.tri, c.trieur->cle, c.ligne.texte);
}

void Citer_une_occurrence(void* contexte, const Occurrence& relative)
{
    Citer_ici& c = *static_cast<Citer_ici*>(contexte);
    Occurrence occurrence = relative;
    occurrence.ligne = c.lignes_avant + relative.ligne + 1;
    const Lecteur_de_texte lecteur{Lire_en_cache, &c.cache};
    if (c.trieur != nullptr) {
        Trier_une_occurrence(c, occurrence, lecteur);
        return;
    }
    if (En_rangees(*c.demande)) {
        // In JSON each object after the first of all is preceded by a comma: the first is the
        // first line of the first range written, when no text before wrote any.
        if (c.demande->style == Style::Json) {
            Ajouter(c.ecriture->tampon, c.premiere ? "\n" : ",\n");
            c.premiere = false;
        }
        c.erreur |= !Ligne_tsv(*c.demande, occurrence, lecteur, c.ecriture->tampon);
    } else {
        c.erreur |= !Citer(occurrence, lecteur, c.page.colonnes, c.citation, c.demande->contexte);
        Ecrire_citation(*c.demande, c.page, c.citation, c.ecriture->tampon);
    }
    if (c.ecriture->tampon.texte.size() >= LIGNES_EN_ATTENTE)
        Ecrire_ou_garder(*c.ecriture, false);
}

}  // namespace

Lecture Citer_en_plages(const std::string& nom, const Travail& travail, const Demande_de_concordance& demande,
                        const Version* attendue, std::uint64_t& invalides)
{
    invalides = 0;
    Lecture lecture;
    std::FILE* fichier = Rouvrir(nom, attendue, lecture);
    if (fichier == nullptr)
        return lecture;
    const int descripteur = fileno(fichier);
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
    Distribuer(plages.size(), fils, [&](std::size_t fil, std::size_t k) {
        const Tampon_de_plage tampon = Nouveau_tampon_de_plage();
        Plage_citee& citee = plages[k];
        citee.plage = Placer(descripteur, decoupe, nullptr, std::min(taille, k * pas), std::min(taille, (k + 1) * pas),
                             taille, *tampon, citee.bilan);
        if (citee.bilan.erreur != 0)
            return;
        Recherche r;
        r.demande = &demande;
        r.garder = Occurrences_cherchees(demande);
        r.dispersion = demande.graphique ? &dispersions[fil] : nullptr;
        r.gardees = &citee.occurrences;
        r.base = citee.plage.caracteres;
        r.place = &place;
        Chercher_dans_la_plage(descripteur, decoupe, filtre, taille, citee, r, *tampon);
        citee.trouvees = r.trouvees;
        citee.gardees = !r.depasse;
    });
    for (const Plage_citee& citee : plages) {
        lecture.taille += citee.bilan.lus;
        invalides += citee.invalides;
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
        for (const Plage_citee& citee : plages) {
            dispersions[0].sauts += citee.sauts;
            if (citee.bilan.lus > 0)
                dispersions[0].dernier = citee.bilan.dernier;
        }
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
    const std::uint64_t ecrites = std::min<std::uint64_t>(avant.back(), Occurrences_cherchees(demande));
    // Nothing is left of the lines of a text that changed, which is known only once they are
    // made, the contexts read again.  A regular file takes them straight, cut back if the text
    // changed: holding them in a temporary file and copying it out cost a long concordance a
    // tenth of its time.  Anywhere else they are held in a temporary file until the file is
    // known unchanged (straight out only when no temporary file can be made).
    // Sorted, they are all held by the sort, and written once the file is known unchanged.
    const bool trie = !demande.tri.empty();
    long long debut = 0;
    const bool reprenable = !trie && Sortie_reprenable(descripteur, debut);
    std::FILE* tenu = trie || reprenable ? nullptr : Fichier_temporaire();
    std::FILE* flux = tenu != nullptr ? tenu : stdout;
    const auto rendre = [&] {
        if (reprenable && (lecture.erreur != 0 || lecture.change))
            Reprendre_la_sortie(debut);
        if (tenu == nullptr)
            return;
        // A failure of standard output is Fin_de_sortie's to say (a reader gone is no error);
        // one of the temporary file is a read error.
        if (lecture.erreur == 0 && !lecture.change && !Recopier(tenu, stdout) && std::ferror(tenu) != 0)
            lecture.erreur = EIO;
        std::fclose(tenu);
    };
    const auto en_tete = [&] {
        Tampon tampon;
        if (En_colonnes(demande.style))
            Ajouter_en_tete(demande, tampon);
        Ecrire(tampon, flux);
    };
    if (!trie)
        en_tete();
    std::vector<std::size_t> a_ecrire;
    for (std::size_t k = 0; k < plages.size(); ++k)
        if (plages[k].trouvees > 0 && avant[k] < ecrites)
            a_ecrire.push_back(k);
    if (a_ecrire.empty()) {
        if (trie)
            en_tete();
        rendre();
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
        r.derniere = &derniere_seule;
        Plage_citee copie{citee.plage, {}, 0, 0, {}, true};
        Chercher_dans_la_plage(descripteur, decoupe, filtre, taille, copie, r, *tampon);
        ligne = derniere_seule.empty() ? 0 : derniere_seule.back().ligne;
        lecture.erreur = copie.bilan.erreur;
    }
    const Mise_en_page page = Mettre_en_page(demande, lignes_avant[derniere] + ligne + 1);
    // Each thread sorts its share, in its share of the memory; the shares are merged at the end.
    std::vector<Tri> tris(trie ? fils : 0);
    for (Tri& tri : tris)
        tri.memoire = std::max(MEMOIRE_DU_TRI / fils, std::size_t{1} << 20);
    // And makes its keys with a collator of its own, opened at its first range.
    std::vector<std::unique_ptr<Trieur>> trieurs(trie ? fils : 0);
    const bool rien_avant = !demande.une_ligne_ecrite->load();
    Sortie_en_ordre sortie;
    sortie.flux = flux;
    sortie.prets.resize(a_ecrire.size());
    sortie.finis.assign(a_ecrire.size(), false);
    sortie.avance = 2 * fils;
    std::atomic<bool> erreur{false};
    Distribuer(a_ecrire.size(), fils, [&](std::size_t fil, std::size_t i) {
        {
            std::unique_lock garde(sortie.verrou);
            sortie.changement.wait(garde, [&] { return i < sortie.tour + sortie.avance || sortie.echec.load(); });
        }
        const std::size_t k = a_ecrire[i];
        Plage_citee& p = plages[k];
        Ecriture ecriture{&sortie, i, {}, false};
        Citer_ici ici{
            &demande, page, lignes_avant[k], {descripteur, {}, 0, false}, &ecriture, {}, false, nullptr, false,
            nullptr,  {}};
        ici.premiere = i == 0 && rien_avant;
        if (trie) {
            ici.tri = &tris[fil];
            if (!trieurs[fil]) {
                trieurs[fil] = std::make_unique<Trieur>();
                Preparer_trieur(*trieurs[fil], demande);
            }
            ici.trieur = trieurs[fil].get();
            ici.erreur = ici.trieur->collation == nullptr;
        }
        const std::uint64_t garder = std::min<std::uint64_t>(p.trouvees, ecrites - avant[k]);
        if (sortie.echec.load()) {
        } else if (p.gardees) {
            for (std::uint64_t j = 0; j < garder; ++j)
                Citer_une_occurrence(&ici, Occurrence_de(p, p.occurrences[j]));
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
    if (!trie)
        demande.une_ligne_ecrite->store(true);
    lecture.change = lecture.erreur == 0 && !Inchange(lecture.version, descripteur);
    if (trie && lecture.erreur == 0 && !lecture.change) {
        Distribuer(fils, fils, [&](std::size_t, std::size_t k) { Trier_la_memoire(tris[k]); });
        en_tete();
        if (!Ecrire_les_lignes_triees(demande, nullptr, tris.data(), fils, flux))
            lecture.erreur = tris[0].erreur != 0 ? tris[0].erreur : EIO;
    }
    for (Tri& tri : tris)
        Fermer_le_tri(tri);
    rendre();
    std::fclose(fichier);
    return lecture;
}
