// This thread reads the pipe in chunks that end where the text may be cut (past a byte that
// separates words, and for UTF-8 an ASCII one), numbers them in the order of the text, and
// hands each to a counting thread through a small queue, so that memory holds a fixed number
// of chunks whatever the text:
//
//     pipe ──► reader: chunks 1, 2, 3… ──► queue ──► counting threads, a small table each
//                                                        │ full: emptied into the partitions
//                                                        ▼
//                                   partitions (repartition.hpp) ──► the list of the text
//
// The words of a chunk keep its number in their place (index.hpp), so that the list puts
// every word where its first occurrence in the text puts it, whichever thread counted it.
// A stretch with no place to cut (a word of megabytes, a run of zero bytes) is counted here,
// streamed, each piece numbered in its turn.
#include "tube.hpp"

#include "decoupage.hpp"
#include "lettres.hpp"
#include "progression.hpp"
#include "repartition.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr std::size_t TAILLE_MORCEAU_DE_TUBE = std::size_t{512} * 1024;

// The chunks' buffers go round between this thread and the counting ones, so that their pages
// are neither zeroed nor faulted in again for each chunk.
struct Tampon_de_tube {
    std::unique_ptr<unsigned char[]> octets;
    std::size_t taille = 0;
};

struct Morceau_de_tube {
    Tampon_de_tube tampon;
    std::uint32_t numero = 0;
};

struct File_de_morceaux {
    std::mutex verrou;
    // Each chunk wakes one counting thread, each chunk taken wakes the reader: waking every
    // thread for each chunk made them fight over the lock (measured: past four threads, a
    // pipe of 1 GiB was counted three times slower).
    std::condition_variable disponible;
    std::condition_variable place;
    std::deque<Morceau_de_tube> morceaux;
    std::size_t capacite = 0;
    bool fini = false;
    std::exception_ptr echec;  // of a counting thread: the reading stops
    std::vector<Tampon_de_tube> libres;
    std::size_t capacite_tampon = 0;
};

Tampon_de_tube Prendre_tampon(File_de_morceaux& file)
{
    Tampon_de_tube tampon;
    {
        const std::lock_guard verrou(file.verrou);
        if (!file.libres.empty()) {
            tampon = std::move(file.libres.back());
            file.libres.pop_back();
        }
    }
    if (!tampon.octets)
        tampon.octets = std::make_unique_for_overwrite<unsigned char[]>(file.capacite_tampon);
    tampon.taille = 0;
    return tampon;
}

void Rendre_tampon(File_de_morceaux& file, Tampon_de_tube tampon)
{
    const std::lock_guard verrou(file.verrou);
    file.libres.push_back(std::move(tampon));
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

// The tests make chunks small, as they make ranges small.
std::size_t Taille_des_morceaux(const Travail& travail)
{
    return static_cast<std::size_t>(travail.morceau == 0
                                        ? TAILLE_MORCEAU_DE_TUBE
                                        : std::min<std::uint64_t>(TAILLE_MORCEAU_DE_TUBE, travail.morceau));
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
    return static_cast<std::size_t>(std::min<std::uint64_t>(fils, reste / 4 / octets_par_fil));
}

// The buffers that go round, made before anything is read: two for this thread, one for each
// chunk in the queue and one for each counting thread.  As many counting threads as there
// are buffers for: memory that cannot hold every thread's share still holds fewer, down to
// none (this thread counts alone).
std::size_t Preparer_tampons(File_de_morceaux& file, const Travail& travail, std::size_t fils)
{
    // Room for a chunk and what follows its cut; past that with no place to cut, the stretch
    // is streamed.
    file.capacite_tampon = 2 * Taille_des_morceaux(travail);
    try {
        while (file.libres.size() < 2 * fils + 2)
            file.libres.push_back({std::make_unique_for_overwrite<unsigned char[]>(file.capacite_tampon), 0});
    } catch (const std::bad_alloc&) {
        if (file.libres.size() < 2)
            throw;
    }
    return (file.libres.size() - 2) / 2;
}

// What the counting threads and this one share.
struct Atelier {
    const Travail& travail;
    Table_commune& table;
    File_de_morceaux& file;
};

// A chunk ends where the text may be cut, so that nothing is under way past it; a piece of a
// stretch streamed (`finir` false) leaves its word under way for the next piece.
void Compter_morceau(Atelier& atelier, Part_de_fil& part, std::size_t fil, const unsigned char* octets, std::size_t n,
                     std::uint32_t numero, bool finir)
{
    Partie& partie = Commencer_troncon(part, atelier.table, fil, atelier.travail, numero);
    Compter_bloc(octets, n, &partie);
    if (finir)
        Finir_troncon(partie);
}

void Travailler(Atelier& atelier, Part_de_fil& part, std::size_t fil)
{
    File_de_morceaux& file = atelier.file;
    try {
        for (;;) {
            Morceau_de_tube morceau;
            {
                std::unique_lock verrou(file.verrou);
                file.disponible.wait(verrou, [&] { return !file.morceaux.empty() || file.fini; });
                if (file.morceaux.empty())
                    return;
                morceau = std::move(file.morceaux.front());
                file.morceaux.pop_front();
            }
            file.place.notify_one();
            Compter_morceau(atelier, part, fil, morceau.tampon.octets.get(), morceau.tampon.taille, morceau.numero,
                            true);
            Rendre_tampon(file, std::move(morceau.tampon));
        }
    } catch (...) {
        {
            const std::lock_guard verrou(file.verrou);
            if (!file.echec)
                file.echec = std::current_exception();
            file.fini = true;
        }
        file.place.notify_all();
        file.disponible.notify_all();
    }
}

// False once a counting thread has failed: the reading stops.
bool Deposer(File_de_morceaux& file, Morceau_de_tube morceau)
{
    std::unique_lock verrou(file.verrou);
    file.place.wait(verrou, [&] { return file.morceaux.size() < file.capacite || file.echec; });
    if (file.echec)
        return false;
    file.morceaux.push_back(std::move(morceau));
    verrou.unlock();
    file.disponible.notify_one();
    return true;
}

// Wakes the counting threads for the last time, however the reading ended.
struct Fermer {
    File_de_morceaux& file;
    ~Fermer()
    {
        {
            const std::lock_guard verrou(file.verrou);
            file.fini = true;
        }
        file.disponible.notify_all();
    }
};

// Reads the pipe to its end (or to the failure of a counting thread), counting its streamed
// stretches with `part` and handing every chunk on, or counting it here when no counting
// thread could start.
void Lire_le_tube(int descripteur, Atelier& atelier, Part_de_fil& part, std::size_t fil, bool seul, Lecture& lecture,
                  unsigned char& dernier)
{
    File_de_morceaux& file = atelier.file;
    const Travail& travail = atelier.travail;
    const std::size_t taille_morceau = Taille_des_morceaux(travail);
    const std::size_t reste_maximal = file.capacite_tampon - taille_morceau;
    Tampon_de_tube reste = Prendre_tampon(file);
    std::uint32_t numero = 0;
    bool en_flux = false;  // a stretch with no place to cut, counted here
    Progression progression = Commencer_progression(0);
    progression.terminal = progression.terminal && isatty(descripteur) == 0;
    for (bool fin = false; !fin;) {
        const std::size_t plein = std::min(file.capacite_tampon, reste.taille + taille_morceau);
        reste.taille += Remplir_tampon(descripteur, reste.octets.get() + reste.taille, plein - reste.taille, lecture,
                                       progression, fin);
        if (lecture.erreur != 0)
            break;
        unsigned char* octets = reste.octets.get();
        if (reste.taille > 0)
            dernier = octets[reste.taille - 1];
        const std::size_t coupure = fin ? reste.taille : Derniere_coupure(travail, octets, reste.taille);
        if (en_flux || (coupure == 0 && reste.taille > reste_maximal)) {
            // Streamed to its end: the place to cut, or the whole of it for now.
            const std::size_t jusque = coupure == 0 ? reste.taille : coupure;
            Compter_morceau(atelier, part, fil, octets, jusque, ++numero, coupure != 0);
            std::memmove(octets, octets + jusque, reste.taille - jusque);
            reste.taille -= jusque;
            en_flux = coupure == 0;
            continue;
        }
        if (coupure == 0)
            continue;
        // The chunk keeps the buffer; what follows the cut starts the next one.
        Tampon_de_tube suivant = Prendre_tampon(file);
        std::memcpy(suivant.octets.get(), octets + coupure, reste.taille - coupure);
        suivant.taille = reste.taille - coupure;
        reste.taille = coupure;
        Morceau_de_tube morceau{std::move(reste), ++numero};
        reste = std::move(suivant);
        if (seul) {
            Compter_morceau(atelier, part, fil, morceau.tampon.octets.get(), morceau.tampon.taille, morceau.numero,
                            true);
            Rendre_tampon(file, std::move(morceau.tampon));
        } else if (!Deposer(file, std::move(morceau))) {
            break;
        }
    }
    Finir_progression(progression);
}

}  // namespace

Lecture Compter_un_tube(int descripteur, const Travail& travail, Comptes& comptes)
{
    Lecture lecture;
    lecture.ouvert = true;
    File_de_morceaux file;
    // A thread's stack, its two buffers and its small table.
    const std::size_t par_fil = (std::size_t{2} << 20) + 4 * Taille_des_morceaux(travail) + (std::size_t{1} << 20);
    const std::size_t fils = Preparer_tampons(
        file, travail, Fils_dans_la_limite(static_cast<std::size_t>(std::max(1, travail.fils)), par_fil));
    file.capacite = std::max<std::size_t>(1, fils);
    Table_commune table = Nouvelle_table(fils);
    std::vector<Part_de_fil> parts(fils + 1);  // the last one is this thread's
    Atelier atelier{travail, table, file};
    if (travail.mots && travail.regle.lettres)
        Preparer_unicode();
    unsigned char dernier = 0;
    {
        std::vector<std::jthread> travailleurs;
        for (std::size_t k = 0; k < fils; ++k) {
            try {
                travailleurs.emplace_back([&, k] { Travailler(atelier, parts[k], k); });
            } catch (const std::system_error&) {
                break;
            }
        }
        const Fermer fermer{file};
        Lire_le_tube(descripteur, atelier, parts[fils], fils, travailleurs.empty(), lecture, dernier);
    }
    if (file.echec)
        std::rethrow_exception(file.echec);
    if (lecture.erreur != 0)
        return lecture;
    comptes = Comptes{};
    for (Part_de_fil& part : parts)
        Verser(part, comptes);
    comptes.dernier = dernier;
    if (travail.mots)
        comptes.liste = Assembler(table, fils);
    return lecture;
}
