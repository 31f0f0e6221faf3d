// The division of the work.  A regular file large enough is cut into one range per thread:
//
//      file  |---- range 0 ----|---- range 1 ----|---- range 2 ----|
//      cuts  0                 c1                c2                size
//
// Each thread reads its range with pread into buffers of its own and counts it alone; the
// counts are then merged.  The cut points are moved so that each range counts as a text of
// its own would, with nothing changed:
//   - characters: a table per range, summed; under UTF-8, a range starts on a character (a
//     byte that is no continuation byte, or the third of three), where decoding starts anew
//     whatever came before;
//   - words: a range's words start just past a byte or character that separates words
//     (a delimiter under the byte rule, any separator under the letter rule), after which no
//     state of the splitting survives; a range that holds no such place gives its words to
//     the range before.  The lists are merged in text order (mots.hpp), partition by
//     partition of the words' hashes, one thread a partition.
// Anything else (a pipe, a small file, one thread) is the single loop, which is the reference
// that the tests hold the threads to.
#include "parallele.hpp"

#include "decoupage.hpp"
#include "lettres.hpp"
#include "progression.hpp"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t TAILLE_BLOC = std::size_t{256} * 1024;
constexpr std::uint64_t AUCUNE = std::numeric_limits<std::uint64_t>::max();

// The counts of one part of the text, by one loop over it.
struct Partie {
    const Travail* travail;
    Tableau_occ* octets;
    Comptage_octets comptage;
    Tableau_utf8* utf8;
    Decodeur decodeur;
    Extraction extraction;
    std::uint64_t sauts_de_ligne = 0;
    unsigned char dernier = 0;
};

void Compter_caracteres(Partie& partie, const unsigned char* octets, std::size_t n)
{
    if (n == 0)
        return;
    if (partie.travail->utf8)
        Compter_utf8(partie.decodeur, *partie.utf8, octets, n);
    if (partie.travail->octets)
        Compter_octets(octets, n, &partie.comptage);
    if (partie.travail->lignes) {
        partie.sauts_de_ligne += static_cast<std::uint64_t>(std::count(octets, octets + n, '\n'));
        partie.dernier = octets[n - 1];
    }
}

void Compter_bloc(const unsigned char* octets, std::size_t n, void* contexte)
{
    Partie& partie = *static_cast<Partie*>(contexte);
    Compter_caracteres(partie, octets, n);
    if (partie.travail->mots)
        Extraire_bloc(octets, n, &partie.extraction);
}

Partie Commencer_partie(const Travail& travail, Tableau_occ& octets, Tableau_utf8& utf8)
{
    return Partie{&travail, &octets, {&octets, {}, 0}, &utf8, {}, Commencer_extraction(travail.regle)};
}

void Finir_partie(Partie& partie, Comptes& comptes)
{
    Finir_octets(partie.comptage);
    Finir_utf8(partie.decodeur, *partie.utf8);
    comptes.liste = Finir_extraction(partie.extraction);
    comptes.sauts_de_ligne = partie.sauts_de_ligne;
    comptes.dernier = partie.dernier;
}

// The single loop.
template <class Lire> Lecture Compter_en_un(Lire&& lire, const Travail& travail, Comptes& comptes)
{
    comptes = Comptes{};
    Partie partie = Commencer_partie(travail, comptes.octets, comptes.utf8);
    const Lecture lecture = lire(partie);
    Finir_partie(partie, comptes);
    return lecture;
}

// One range of the file, and where its characters and words begin (see the top).
struct Plage {
    std::uint64_t coupure = 0;
    std::uint64_t caracteres = 0;  // where its characters begin
    std::uint64_t mots = AUCUNE;  // where its words begin; AUCUNE: it begins none
    std::uint64_t fin_des_mots = 0;
    Tableau_occ octets{};
    Tableau_utf8 utf8;
    Comptes comptes;
    std::uint64_t lus = 0;
    int erreur = 0;
};

// Reads bytes [debut, fin) of the file into `tampon`, as many as it holds; 0 at the end of
// the file, which may have shrunk; -1 with errno on failure.
ssize_t Lire_a(int descripteur, unsigned char* tampon, std::uint64_t debut, std::uint64_t fin)
{
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(TAILLE_BLOC, fin - debut));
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

// Phase one, for a range past the first: where its characters and its words begin.
void Situer(int descripteur, const Travail& travail, Plage& plage, std::uint64_t fin, std::uint64_t taille)
{
    struct alignas(4096) Bloc {
        unsigned char octets[TAILLE_BLOC];
    };
    const auto bloc = std::make_unique_for_overwrite<Bloc>();
    unsigned char* tampon = bloc->octets;
    ssize_t lu = Lire_a(descripteur, tampon, plage.coupure, taille);
    if (lu < 0) {
        plage.erreur = errno;
        return;
    }
    const auto n = static_cast<std::size_t>(lu);
    const bool en_caracteres = travail.utf8 || (travail.mots && travail.regle.lettres);
    const std::uint64_t caractere = en_caracteres ? Debut_de_caractere(tampon, n, plage.coupure) : plage.coupure;
    plage.caracteres = travail.utf8 ? caractere : plage.coupure;
    if (!travail.mots)
        return;
    // The first place within the range after which the words start anew.
    Decoupe_lettres lettres;
    for (std::uint64_t debut = caractere; debut < fin;) {
        lu = Lire_a(descripteur, tampon, debut, std::min<std::uint64_t>(taille, fin + 4));
        if (lu <= 0) {
            plage.erreur = lu < 0 ? errno : 0;
            return;
        }
        const auto m = static_cast<std::size_t>(lu);
        std::size_t apres = m + 1;
        std::size_t lus = m;
        if (travail.regle.lettres) {
            apres = Apres_un_separateur(lettres, tampon, m, lus);
        } else {
            for (std::size_t i = 0; i < m; ++i)
                if (CLASSES[tampon[i]] == DELIMITEUR) {
                    apres = i + 1;
                    break;
                }
        }
        if (apres <= m) {
            if (debut + apres - 1 < fin)
                plage.mots = debut + apres;
            return;
        }
        // A character that the block cut is read whole from the next one.
        if (lus == 0)
            return;
        debut += lus;
    }
}

// Phase two: one pass over the bytes that the range counts, its characters and its words.
void Compter_plage(int descripteur, const Travail& travail, Plage& plage, std::uint64_t fin)
{
    Partie partie = Commencer_partie(travail, plage.octets, plage.utf8);
    struct alignas(4096) Bloc {
        unsigned char octets[TAILLE_BLOC];
    };
    const auto bloc = std::make_unique_for_overwrite<Bloc>();
    const std::uint64_t debut = std::min(plage.caracteres, plage.mots);
    const std::uint64_t arret = std::max(fin, plage.mots == AUCUNE ? 0 : plage.fin_des_mots);
    for (std::uint64_t position = debut; position < arret;) {
        const ssize_t lu = Lire_a(descripteur, bloc->octets, position, arret);
        if (lu <= 0) {
            plage.erreur = lu < 0 ? errno : 0;
            break;
        }
        const auto n = static_cast<std::uint64_t>(lu);
        const auto part = [&](std::uint64_t de, std::uint64_t a, auto&& compter) {
            const std::uint64_t lo = std::max(de, position);
            const std::uint64_t hi = std::min(a, position + n);
            if (lo < hi)
                compter(bloc->octets + (lo - position), static_cast<std::size_t>(hi - lo));
        };
        part(plage.caracteres, fin, [&](const unsigned char* o, std::size_t k) {
            Compter_caracteres(partie, o, k);
            plage.lus += k;
        });
        if (travail.mots && plage.mots != AUCUNE)
            part(plage.mots, plage.fin_des_mots,
                 [&](const unsigned char* o, std::size_t k) { Extraire_bloc(o, k, &partie.extraction); });
        position += n;
    }
    Finir_partie(partie, plage.comptes);
}

// Runs faire(k) for k from `premiere` to `nombre`, each on a thread of its own.  Where the
// system refuses a thread (a bound on the address space, on the processes), that work is
// done here instead: later, but the same.  What a thread throws (memory exhausted) is thrown
// here once every thread has ended, as the single loop would throw it.
template <class F> void Sur_chaque(std::size_t premiere, std::size_t nombre, F&& faire)
{
    std::vector<std::exception_ptr> echecs(nombre);
    const auto garde = [&](std::size_t k) {
        try {
            faire(k);
        } catch (...) {
            echecs[k] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> fils;
        for (std::size_t k = premiere; k < nombre; ++k) {
            try {
                fils.emplace_back(garde, k);
            } catch (const std::system_error&) {
                garde(k);
            }
        }
    }
    for (const std::exception_ptr& echec : echecs)
        if (echec)
            std::rethrow_exception(echec);
}

// The lists, in text order, merged one partition of the words' hashes a thread.
Liste_mots Unir_en_partitions(std::vector<Liste_mots>& listes, const std::vector<Partie_de_liste>& parties,
                              std::size_t fils)
{
    const auto partitions = static_cast<std::uint32_t>(std::max<std::size_t>(1, fils));
    Sur_chaque(0, partitions,
               [&](std::size_t p) { Fusionner_partition(parties, static_cast<std::uint32_t>(p), partitions); });
    return Unir(listes, parties);
}

void Ajouter_utf8(Tableau_utf8& total, const Tableau_utf8& partie)
{
    if (partie.pages.empty())
        return;
    if (total.pages.empty())
        total.pages.resize(partie.pages.size());
    for (std::size_t p = 0; p < partie.pages.size(); ++p) {
        if (!partie.pages[p])
            continue;
        if (!total.pages[p])
            total.pages[p] = std::make_unique<std::array<std::int64_t, 256>>();
        for (std::size_t i = 0; i < 256; ++i)
            (*total.pages[p])[i] += (*partie.pages[p])[i];
    }
}

void Fusionner(std::vector<Plage>& plages, const Travail& travail, Comptes& comptes)
{
    comptes = Comptes{};
    for (Plage& plage : plages) {
        for (std::size_t b = 0; b < 256; ++b)
            comptes.octets[b] += plage.octets[b];
        Ajouter_utf8(comptes.utf8, plage.utf8);
        comptes.sauts_de_ligne += plage.comptes.sauts_de_ligne;
        if (plage.lus > 0)
            comptes.dernier = plage.comptes.dernier;
    }
    if (!travail.mots)
        return;
    std::vector<Liste_mots> listes(plages.size());
    std::vector<Partie_de_liste> parties(plages.size());
    for (std::size_t k = 0; k < plages.size(); ++k)
        listes[k] = std::move(plages[k].comptes.liste);
    Sur_chaque(0, listes.size(), [&](std::size_t k) { parties[k] = Preparer_fusion(listes[k]); });
    comptes.liste = Unir_en_partitions(listes, parties, plages.size());
}

Lecture Compter_en_plages(int descripteur, std::uint64_t taille, const Travail& travail, Comptes& comptes)
{
    const std::uint64_t nombre
        = std::max<std::uint64_t>(1,
                                  std::min<std::uint64_t>(static_cast<std::uint64_t>(travail.fils),
                                                          taille / std::max<std::uint64_t>(1, travail.plage_minimale)));
    std::vector<Plage> plages(static_cast<std::size_t>(nombre));
    for (std::size_t k = 0; k < plages.size(); ++k)
        plages[k].coupure = taille * k / nombre;
    plages[0].mots = 0;
    if (travail.mots && travail.regle.lettres)
        Preparer_unicode();
    const auto fin_de = [&](std::size_t k) { return k + 1 < plages.size() ? plages[k + 1].coupure : taille; };
    if (travail.utf8 || travail.mots)
        Sur_chaque(1, plages.size(),
                   [&](std::size_t k) { Situer(descripteur, travail, plages[k], fin_de(k), taille); });
    else
        for (std::size_t k = 1; k < plages.size(); ++k)
            plages[k].caracteres = plages[k].coupure;
    // A range's words run to where the next range that begins any starts.
    std::uint64_t suivante = taille;
    for (std::size_t k = plages.size(); k-- > 0;) {
        plages[k].fin_des_mots = suivante;
        if (plages[k].mots != AUCUNE)
            suivante = plages[k].mots;
    }
    const auto fin_des_caracteres
        = [&](std::size_t k) { return k + 1 < plages.size() ? plages[k + 1].caracteres : taille; };
    Sur_chaque(0, plages.size(),
               [&](std::size_t k) { Compter_plage(descripteur, travail, plages[k], fin_des_caracteres(k)); });
    Lecture lecture;
    lecture.ouvert = true;
    for (const Plage& plage : plages) {
        lecture.taille += plage.lus;
        if (lecture.erreur == 0)
            lecture.erreur = plage.erreur;
    }
    Fusionner(plages, travail, comptes);
    return lecture;
}

// Standard input and pipes: the size is not known and the bytes come once.  This thread reads
// them in chunks that end where the text may be cut (past a byte that separates words, and
// for UTF-8 an ASCII one), and hands each to a counting thread through a small queue, so
// that memory holds a fixed number of chunks whatever the text.  Each counting thread keeps
// one count for all the chunks it takes, and marks each record it makes with the number of
// its chunk (in deja_affiche, which the ranking alone uses, later), so that the merge puts
// every word where its first occurrence in the text puts it.  A stretch with no place to cut
// (a word of megabytes, a run of zero bytes) is counted here, streamed, as one chunk.
constexpr std::size_t TAILLE_MORCEAU_DE_TUBE = std::size_t{512} * 1024;
constexpr std::size_t RESTE_MAXIMAL = std::size_t{4} << 20;

// The chunks' buffers go round between this thread and the counting ones, so that their pages
// are neither zeroed nor faulted in again for each chunk.
struct Tampon_de_tube {
    std::unique_ptr<unsigned char[]> octets;
    std::size_t taille = 0;
};

struct Morceau_de_tube {
    Tampon_de_tube tampon;
    std::int32_t numero = 0;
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

// One counting thread's share: its counts, and where its records stood when its chunk began.
struct Compteur_de_tube {
    Tableau_occ octets{};
    Tableau_utf8 utf8;
    std::unique_ptr<Partie> partie;
    std::int32_t dernier_numero = 0;  // of the last chunk counted, whose last word ends with the text
};

void Marquer_nouveaux(Partie& partie, const Mot* avant, std::int32_t numero)
{
    for (Mot* mot = partie.extraction.liste.tete; mot != avant; mot = mot->suivant)
        mot->deja_affiche = numero;
}

void Compter_morceau(Compteur_de_tube& c, const Travail& travail, const unsigned char* octets, std::size_t n,
                     std::int32_t numero)
{
    if (!c.partie)
        c.partie = std::make_unique<Partie>(Commencer_partie(travail, c.octets, c.utf8));
    const Mot* avant = c.partie->extraction.liste.tete;
    Compter_bloc(octets, n, c.partie.get());
    Marquer_nouveaux(*c.partie, avant, numero);
    c.dernier_numero = numero;
}

void Travailler(File_de_morceaux& file, Compteur_de_tube& c, const Travail& travail)
{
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
        Compter_morceau(c, travail, morceau.tampon.octets.get(), morceau.tampon.taille, morceau.numero);
        Rendre_tampon(file, std::move(morceau.tampon));
    }
}

void Deposer(File_de_morceaux& file, Morceau_de_tube morceau)
{
    std::unique_lock verrou(file.verrou);
    file.place.wait(verrou, [&] { return file.morceaux.size() < file.capacite; });
    file.morceaux.push_back(std::move(morceau));
    verrou.unlock();
    file.disponible.notify_one();
}

// The records of every counting thread, in the order of the text: cut by chunk, then the
// pieces sorted by chunk.
std::vector<Partie_de_liste> Parties_par_morceau(const std::vector<Liste_mots>& listes)
{
    std::vector<Partie_de_liste> parties;
    std::vector<std::int32_t> numeros;
    for (const Liste_mots& liste : listes) {
        const Partie_de_liste tout = Preparer_fusion(liste);
        for (std::size_t i = 0; i < tout.ordre.size(); ++i) {
            const std::int32_t numero = tout.ordre[i]->deja_affiche;
            if (i == 0 || numero != numeros.back()) {
                parties.emplace_back();
                numeros.push_back(numero);
            }
            parties.back().ordre.push_back(tout.ordre[i]);
            parties.back().empreintes.push_back(tout.empreintes[i]);
        }
    }
    std::vector<std::size_t> ordre(parties.size());
    for (std::size_t i = 0; i < ordre.size(); ++i)
        ordre[i] = i;
    std::sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t b) { return numeros[a] < numeros[b]; });
    std::vector<Partie_de_liste> triees;
    triees.reserve(parties.size());
    for (std::size_t i : ordre)
        triees.push_back(std::move(parties[i]));
    return triees;
}

Lecture Compter_un_tube(int descripteur, const Travail& travail, Comptes& comptes)
{
    Lecture lecture;
    lecture.ouvert = true;
    const auto fils = static_cast<std::size_t>(travail.fils);
    std::vector<Compteur_de_tube> compteurs(fils + 1);  // the last one is this thread's
    File_de_morceaux file;
    file.capacite = fils;
    if (travail.mots && travail.regle.lettres)
        Preparer_unicode();
    // The tests make chunks small, as they make ranges small.
    const auto taille_morceau
        = static_cast<std::size_t>(std::min<std::uint64_t>(TAILLE_MORCEAU_DE_TUBE, travail.plage_minimale));
    const std::size_t reste_maximal = std::min(RESTE_MAXIMAL, 4 * taille_morceau);
    std::int32_t numero = 0;
    unsigned char dernier = 0;
    {
        std::vector<std::jthread> travailleurs;
        for (std::size_t k = 0; k < fils; ++k) {
            try {
                travailleurs.emplace_back([&, k] { Travailler(file, compteurs[k], travail); });
            } catch (const std::system_error&) {
                break;
            }
        }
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
        } fermer{file};
        file.capacite_tampon = reste_maximal + taille_morceau;
        Tampon_de_tube reste = Prendre_tampon(file);
        bool en_flux = false;  // a stretch with no place to cut, counted here
        Progression progression = Commencer_progression(0);
        progression.terminal = progression.terminal && isatty(descripteur) == 0;
        for (bool fin = false; !fin;) {
            const std::size_t plein = std::min(file.capacite_tampon, reste.taille + taille_morceau);
            reste.taille += Remplir_tampon(descripteur, reste.octets.get() + reste.taille, plein - reste.taille,
                                           lecture, progression, fin);
            if (lecture.erreur != 0)
                break;
            unsigned char* octets = reste.octets.get();
            if (reste.taille > 0)
                dernier = octets[reste.taille - 1];
            const std::size_t coupure = fin ? reste.taille : Derniere_coupure(travail, octets, reste.taille);
            if (en_flux || (coupure == 0 && reste.taille > reste_maximal)) {
                // Streamed to its end: the place to cut, or the whole of it for now.
                const std::size_t jusque = coupure == 0 ? reste.taille : coupure;
                if (!en_flux)
                    ++numero;
                Compter_morceau(compteurs[fils], travail, octets, jusque, numero);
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
            if (travailleurs.empty()) {
                Compter_morceau(compteurs[fils], travail, morceau.tampon.octets.get(), morceau.tampon.taille,
                                morceau.numero);
                Rendre_tampon(file, std::move(morceau.tampon));
            } else {
                Deposer(file, std::move(morceau));
            }
        }
        Finir_progression(progression);
    }
    if (lecture.erreur != 0)
        return lecture;
    comptes = Comptes{};
    std::vector<Liste_mots> listes;
    for (Compteur_de_tube& c : compteurs) {
        if (!c.partie)
            continue;
        Comptes partielles;
        const Mot* avant = c.partie->extraction.liste.tete;
        Finir_partie(*c.partie, partielles);
        for (Mot* mot = partielles.liste.tete; mot != avant; mot = mot->suivant)
            mot->deja_affiche = c.dernier_numero;
        for (std::size_t b = 0; b < 256; ++b)
            comptes.octets[b] += c.octets[b];
        Ajouter_utf8(comptes.utf8, c.utf8);
        comptes.sauts_de_ligne += partielles.sauts_de_ligne;
        listes.push_back(std::move(partielles.liste));
    }
    comptes.dernier = dernier;
    if (!travail.mots)
        return lecture;
    const std::vector<Partie_de_liste> parties = Parties_par_morceau(listes);
    comptes.liste = Unir_en_partitions(listes, parties, fils);
    for (Mot* mot = comptes.liste.tete; mot != nullptr; mot = mot->suivant)
        mot->deja_affiche = 0;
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

Lecture Compter_fichier(const std::string& nom, const Travail& travail, Comptes& comptes)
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
        if (fstat(fileno(fichier), &ouvert) == 0 && S_ISREG(ouvert.st_mode)) {
            const Lecture lecture
                = Compter_en_plages(fileno(fichier), static_cast<std::uint64_t>(ouvert.st_size), travail, comptes);
            std::fclose(fichier);
            return lecture;
        }
        std::fclose(fichier);
    }
    return Compter_en_un([&](Partie& partie) { return Lire_fichier(nom, Compter_bloc, &partie); }, travail, comptes);
}

Lecture Compter_descripteur(int descripteur, const Travail& travail, Comptes& comptes)
{
    // Text typed at a terminal comes a line at a time: one loop reads it as it comes.
    struct stat etat { };
    if (travail.fils > 1 && isatty(descripteur) == 0 && fstat(descripteur, &etat) == 0 && !S_ISREG(etat.st_mode))
        return Compter_un_tube(descripteur, travail, comptes);
    return Compter_en_un([&](Partie& partie) { return Lire_descripteur(descripteur, Compter_bloc, &partie); }, travail,
                         comptes);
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
    // This range's own start, and the next one's, which is where its words end.
    Plage plage;
    plage.coupure = debut;
    plage.mots = debut == 0 ? 0 : AUCUNE;
    if (debut > 0)
        Situer(descripteur, travail, plage, fin, taille);
    Plage suivante;
    suivante.coupure = fin;
    suivante.caracteres = taille;
    if (fin < taille) {
        Situer(descripteur, travail, suivante, taille, taille);
        if (suivante.mots == AUCUNE)
            suivante.mots = taille;
    } else {
        suivante.mots = taille;
    }
    plage.fin_des_mots = suivante.mots;
    if (plage.mots != AUCUNE && plage.mots > plage.fin_des_mots)
        plage.mots = AUCUNE;
    Compter_plage(descripteur, travail, plage, fin < taille ? suivante.caracteres : taille);
    std::fclose(fichier);
    lecture.taille = plage.lus;
    lecture.erreur = plage.erreur != 0 ? plage.erreur : suivante.erreur;
    comptes = std::move(plage.comptes);
    comptes.octets = plage.octets;
    comptes.utf8 = std::move(plage.utf8);
    return lecture;
}
