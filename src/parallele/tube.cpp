// The counting threads take turns at reading the pipe: the one whose turn it is reads a chunk
// into a buffer of its own, up to the last place where the text may be cut (past a byte that
// separates words, and for UTF-8 an ASCII one), leaves what follows for the next turn,
// numbers the chunk, and counts it once it has handed the turn on:
//
//     pipe ──► turn: thread 3 reads chunk 1 │ thread 7 reads chunk 2 │ thread 1 reads chunk 3 …
//                         counts it            counts it                counts it
//
// The bytes stay in the cache of the thread that reads and counts them, and no thread waits
// for another but for its turn at the pipe.  The words of a chunk keep its number in their
// place (index.hpp), so that the list puts every word where its first occurrence in the text
// puts it, whichever thread counted it (repartition.hpp).  A stretch with no place to cut (a
// word of megabytes, a run of zero bytes) is read and counted by the thread whose turn it is,
// streamed, each piece numbered in its turn.
#include "parallele/tube.hpp"

#include "comptage/plages.hpp"
#include "mots/decoupage.hpp"
#include "mots/lettres.hpp"
#include "parallele/repartition.hpp"
#include "socle/progression.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr std::size_t TAILLE_MORCEAU_DE_TUBE = std::size_t{512} * 1024;

// The tests make chunks small, as they make ranges small.
std::size_t Taille_des_morceaux(const Travail& travail)
{
    return static_cast<std::size_t>(travail.essai.morceau == 0
                                        ? TAILLE_MORCEAU_DE_TUBE
                                        : std::min<std::uint64_t>(TAILLE_MORCEAU_DE_TUBE, travail.essai.morceau));
}

// Where a chunk may end: just past the last place in octets[0, n) after which the counting
// starts anew, or 0.
std::size_t Derniere_coupure(const Travail& travail, const unsigned char* octets, std::size_t n)
{
    for (std::size_t i = n; i-- > 0;) {
        const unsigned char o = octets[i];
        if (travail.mots ? (travail.regle.lettres ? Coupe_en_ascii(o) : CLASSES[o] == DELIMITEUR)
                         : (!travail.utf8 || o < 0x80))
            return i + 1;
    }
    return 0;
}

// A bound on the address space (ulimit -v) leaves the counting threads a quarter of what
// remains of it, the rest for the words, which one loop would need as well: a pipe cannot be
// read again on fewer threads, as a file is, once memory has run out.
std::size_t Fils_dans_la_limite(std::size_t fils, std::size_t octets_par_fil)
{
    rlimit limite{};
    if (getrlimit(RLIMIT_AS, &limite) != 0 || limite.rlim_cur == RLIM_INFINITY)
        return fils;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    const bool lu = statm != nullptr && std::fscanf(statm, "%lu", &pages) == 1;
    if (statm != nullptr)
        std::fclose(statm);
    const std::uint64_t pris = lu ? std::uint64_t{pages} * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
    const std::uint64_t reste = limite.rlim_cur > pris ? limite.rlim_cur - pris : 0;
    return static_cast<std::size_t>(
        std::max<std::uint64_t>(1, std::min<std::uint64_t>(fils, reste / 4 / octets_par_fil)));
}

// The turn at the pipe, and what passes from one turn to the next.
struct Tour {
    std::mutex verrou;
    std::condition_variable libre;
    bool pris = false;  // a thread has the turn
    int descripteur = -1;
    const Travail* travail = nullptr;
    std::size_t taille_morceau = 0;
    Lecture lecture;
    Progression progression;
    std::vector<unsigned char> reste;  // what followed the last cut
    std::uint32_t numero = 0;  // of the last chunk or piece read
    bool fin = false;  // the pipe is read to its end, or has failed
    unsigned char dernier = 0;  // the last byte read
    // A text in another encoding: the pipe's bytes as read, converted into `converti`, which
    // the turns take from; the encoding is settled on the first of them.
    std::optional<Decodage> decodage;
    std::vector<unsigned char> brut;
    bool brut_fini = false;
    std::size_t pris_du_converti = 0;
    std::uint64_t donne = 0;  // bytes of UTF-8 taken
};

// Reads the next bytes of the pipe and converts them, in place of what `converti` held.
void Lire_et_convertir(Tour& tour)
{
    Decodage& decodage = *tour.decodage;
    bool fin = false;
    std::size_t n
        = Remplir_tampon(tour.descripteur, tour.brut.data(), tour.brut.size(), tour.lecture, tour.progression, fin);
    tour.brut_fini = fin;
    const unsigned char* octets = tour.brut.data();
    if (n > 0 || fin)
        Regler_decodage(decodage, octets, n);
    Convertir(decodage.conversion, octets, n, fin);
    tour.pris_du_converti = 0;
}

// With the turn: up to `place` bytes of the text, converted to UTF-8 from another encoding.
std::size_t Remplir(Tour& tour, unsigned char* octets, std::size_t place)
{
    if (!tour.decodage)
        return Remplir_tampon(tour.descripteur, octets, place, tour.lecture, tour.progression, tour.fin);
    const std::string& converti = tour.decodage->conversion.sortie;
    std::size_t donnes = 0;
    while (donnes < place && tour.lecture.erreur == 0) {
        if (tour.pris_du_converti == converti.size()) {
            if (tour.brut_fini) {
                tour.fin = true;
                break;
            }
            Lire_et_convertir(tour);
            continue;
        }
        const std::size_t k = std::min(place - donnes, converti.size() - tour.pris_du_converti);
        std::copy_n(converti.begin() + static_cast<std::ptrdiff_t>(tour.pris_du_converti), k, octets + donnes);
        donnes += k;
        tour.pris_du_converti += k;
    }
    if (tour.lecture.erreur != 0)
        tour.fin = true;
    tour.donne += donnes;
    return donnes;
}

// A thread's buffer: a chunk, and what the pipe gives past it before a place to cut is found.
// Page-aligned, as the reader's (lecture.cpp): the kernel copies into it twice as fast.
struct alignas(4096) Bloc_de_tube {
    unsigned char octets[2 * TAILLE_MORCEAU_DE_TUBE];
};

struct Tampon_de_tube {
    std::unique_ptr<Bloc_de_tube> bloc;
    unsigned char* octets = nullptr;
    std::size_t capacite = 0;
    std::size_t taille = 0;
};

// A chunk ends where the text may be cut, so that nothing is under way past it; a piece of a
// stretch streamed (`finir` false) leaves its word under way for the next piece.
void Compter_morceau(Fil_compteur& part, const Travail& travail, const unsigned char* octets, std::size_t n,
                     std::uint32_t numero, bool finir)
{
    Passe& passe = Commencer_troncon(part, travail, numero);
    // In blocks that leave the cache to the thread's small table, as a range's are.
    for (std::size_t debut = 0; debut < n; debut += TAILLE_BLOC_DE_PLAGE)
        Compter_bloc(octets + debut, std::min(TAILLE_BLOC_DE_PLAGE, n - debut), &passe);
    if (finir)
        Finir_troncon(passe);
}

// A thread that waits for its turn empties its box meanwhile, so that the thread whose turn
// it is never waits on it for its packets.
constexpr auto PATIENCE_DU_TOUR = std::chrono::microseconds(200);

// The turn is held past the lock, which the waits need.
struct Garde_du_tour {
    Tour& tour;
    ~Garde_du_tour()
    {
        {
            const std::lock_guard verrou(tour.verrou);
            tour.pris = false;
        }
        tour.libre.notify_one();
    }
};

void Attendre_son_tour(Tour& tour, Fil_compteur& part)
{
    std::unique_lock verrou(tour.verrou);
    while (!tour.libre.wait_for(verrou, PATIENCE_DU_TOUR, [&] { return !tour.pris; })) {
        verrou.unlock();
        Relever(part);
        if (part.echange->abandon)
            throw Abandon{};
        verrou.lock();
    }
    tour.pris = true;
}

// With the turn: fills the buffer after what the last turn left, until a place to cut (or
// the end); a stretch with none is counted here, streamed.  Returns the chunk's number, 0
// when there is nothing more to count.
std::uint32_t Lire_un_morceau(Tour& tour, Fil_compteur& part, Tampon_de_tube& tampon, std::size_t& coupure)
{
    const Travail& travail = *tour.travail;
    tampon.taille = tour.reste.size();
    std::copy(tour.reste.begin(), tour.reste.end(), tampon.octets);
    tour.reste.clear();
    for (;;) {
        if (tour.fin) {
            coupure = tampon.taille;
            break;
        }
        const std::size_t plein = std::min(tampon.capacite, tampon.taille + tour.taille_morceau);
        tampon.taille += Remplir(tour, tampon.octets + tampon.taille, plein - tampon.taille);
        if (tour.lecture.erreur != 0)
            return 0;
        if (tampon.taille > 0)
            tour.dernier = tampon.octets[tampon.taille - 1];
        if (tour.lecture.debut.empty())
            tour.lecture.debut.assign(reinterpret_cast<const char*>(tampon.octets),
                                      std::min(tampon.taille, DEBUT_POUR_DETECTER));
        coupure = tour.fin ? tampon.taille : Derniere_coupure(travail, tampon.octets, tampon.taille);
        if (coupure > 0)
            break;
        if (tampon.taille == tampon.capacite) {
            // No place to cut in the whole buffer: counted as it stands, the word under way
            // going on with the next piece, which this thread counts too.
            Compter_morceau(part, travail, tampon.octets, tampon.taille, ++tour.numero, false);
            tampon.taille = 0;
        }
    }
    tour.reste.assign(tampon.octets + coupure, tampon.octets + tampon.taille);
    return coupure > 0 ? ++tour.numero : 0;
}

void Travailler(Tour& tour, Fil_compteur& part)
{
    const Travail& travail = *tour.travail;
    Tampon_de_tube tampon;
    tampon.bloc = std::make_unique_for_overwrite<Bloc_de_tube>();
    tampon.octets = tampon.bloc->octets;
    tampon.capacite = 2 * tour.taille_morceau;
    for (;;) {
        std::size_t coupure = 0;
        std::uint32_t numero = 0;
        {
            Attendre_son_tour(tour, part);
            const Garde_du_tour garde{tour};
            if (tour.fin && tour.reste.empty())
                return;
            numero = Lire_un_morceau(tour, part, tampon, coupure);
            if (tour.lecture.erreur != 0)
                return;
        }
        if (numero != 0)
            Compter_morceau(part, travail, tampon.octets, coupure, numero, true);
        Relever(part);
    }
}

}  // namespace

Lecture Compter_un_tube(int descripteur, const Travail& travail, Comptes& comptes)
{
    Agrandir_le_tube(descripteur);
    Tour tour;
    tour.descripteur = descripteur;
    tour.travail = &travail;
    tour.taille_morceau = Taille_des_morceaux(travail);
    tour.lecture.ouvert = true;
    tour.progression = Commencer_progression(0);
    tour.progression.terminal = tour.progression.terminal && isatty(descripteur) == 0;
    if (travail.encodage) {
        tour.decodage.emplace();
        tour.decodage->demande = *travail.encodage;
        tour.brut.resize(TAILLE_MORCEAU_DE_TUBE);
    }
    // A thread's stack, its buffer and its small table.
    const std::size_t par_fil = (std::size_t{2} << 20) + 2 * tour.taille_morceau + (std::size_t{1} << 20);
    const std::size_t fils = Fils_dans_la_limite(static_cast<std::size_t>(std::max(1, travail.fils)), par_fil);
    Echange echange;
    std::vector<Fil_compteur> parts;
    std::vector<Comptes> sommes;
    if (travail.mots && travail.regle.lettres)
        Preparer_unicode();
    const auto preparer = [&](std::size_t equipe) { Former_l_equipe(echange, parts, sommes, equipe); };
    const auto faire = [&](std::size_t fil) {
        try {
            Travailler(tour, parts[fil]);
            Terminer(parts[fil], sommes[fil]);
        } catch (const Abandon&) {
            // The thread that failed says why.
        } catch (...) {
            echange.abandon = true;
            throw;
        }
    };
    En_equipe(fils, preparer, faire);
    Finir_progression(tour.progression);
    if (tour.decodage) {
        tour.lecture.encodage = tour.decodage->choix;
        tour.lecture.indefinies = tour.decodage->conversion.indefinies;
        tour.lecture.taille = tour.donne;
    }
    if (tour.lecture.erreur != 0)
        return tour.lecture;
    comptes = Comptes{};
    for (const Comptes& somme : sommes) {
        Ajouter_caracteres(comptes, somme.octets, somme.utf8);
        comptes.sauts_de_ligne += somme.sauts_de_ligne;
        comptes.invalides += somme.invalides;
    }
    comptes.dernier = tour.dernier;
    if (travail.mots)
        comptes.liste = Assembler(echange, parts);
    return tour.lecture;
}
