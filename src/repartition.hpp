// What the threads that count one text share: a pool that hands out pieces of work, and the
// partitioned table (partitions.hpp) that their small tables empty into, one lock a
// partition.  The single loop needs none of it.
#pragma once

#include "liste.hpp"
#include "partie.hpp"
#include "partitions.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// Runs faire(fil, k) for every k below `nombre`, on at most `fils` threads (this one among
// them), each thread `fil` taking the next k as soon as it is done with one, so that pieces
// of uneven cost still keep every thread busy.  Where the system refuses a thread (a bound
// on the address space, on the processes), fewer do the same work.  What a piece throws
// (memory exhausted) stops the handing out, and is thrown here once every thread has ended.
template <class F> void Partager(std::size_t nombre, std::size_t fils, F&& faire)
{
    fils = std::max<std::size_t>(1, std::min(fils, nombre));
    std::atomic<std::size_t> prochain{0};
    std::atomic<bool> arret{false};
    std::exception_ptr echec;
    std::mutex verrou;
    const auto travailler = [&](std::size_t fil) {
        try {
            for (std::size_t k; !arret.load(std::memory_order_relaxed) && (k = prochain++) < nombre;)
                faire(fil, k);
        } catch (...) {
            const std::lock_guard garde(verrou);
            if (!echec)
                echec = std::current_exception();
            arret = true;
        }
    };
    {
        std::vector<std::jthread> autres;
        for (std::size_t fil = 1; fil < fils; ++fil) {
            try {
                autres.emplace_back(travailler, fil);
            } catch (const std::system_error&) {
                break;
            }
        }
        travailler(0);
    }
    if (echec)
        std::rethrow_exception(echec);
}

// The partitions and their locks.  More partitions than threads, so that two threads
// emptying their tables at once seldom want the same one.
struct Table_commune {
    std::vector<Partition> partitions;
    std::unique_ptr<std::mutex[]> verrous;
};

Table_commune Nouvelle_table(std::size_t fils);

// What a thread keeps to empty its small table: a bucket per partition, reused.
struct Seaux {
    std::vector<std::vector<Envoi>> seaux;
};

// Empties a small table into the partitions, but for its records of `seuil` occurrences or
// more, taking each partition's lock in turn, the free ones first, beginning at a partition
// of its own (`fil`), so that threads do not queue behind one another.
void Deverser(Table_commune& table, Compteur& compteur, const Liste_mots& liste, std::int64_t seuil, Seaux& seaux,
              std::size_t fil);

// Once every small table has been emptied: the list of the whole text, the partitions
// ordered on `fils` threads.
Liste_mots Assembler(Table_commune& table, std::size_t fils);

// One thread's share of the counting: its part (partie.hpp), counted apart into a small
// table, and its own character tables.  Its address does not change once counting begins.
struct Part_de_fil {
    Tableau_occ octets{};
    Tableau_utf8 utf8;
    std::unique_ptr<Partie> partie;  // made with its first stretch
    Seaux seaux;
    Liste_mots rechange;  // memory that the words kept by a table emptied move to
    Table_commune* table = nullptr;  // where its small table empties, once full
    std::size_t fil = 0;  // the thread's number, which spreads the partitions it begins with
};

// The part of the thread `fil`, ready for the stretch of text numbered `numero` (index.hpp,
// Position); its small table empties into `table` whenever it fills.
Partie& Commencer_troncon(Part_de_fil& part, Table_commune& table, std::size_t fil, const Travail& travail,
                          std::uint32_t numero);

// The end of the thread's counting: its last words go into the partitions, its characters
// and lines into `total`.
void Verser(Part_de_fil& part, Comptes& total);
