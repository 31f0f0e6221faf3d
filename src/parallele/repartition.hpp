// What the threads that count one text share: the exchange through which their words reach the partitions
// (partitions.hpp), each of which is one thread's table:
//
//     thread k: counts its pieces ──► packets, one open for each partition
//                                        │ full: into the box of the partition's thread
//                                        ▼
//     thread j: between two blocks, empties its box into its partition, and sends each
//               packet back to the thread that made it
//
// A thread has a bounded number of packets: one that needs another waits for some to come
// back, emptying its own box meanwhile, so that threads that wait for one another still
// empty each other's packets.  The single loop needs none of it.
#pragma once

#include "comptage/partitions.hpp"
#include "comptage/passe.hpp"
#include "mots/liste.hpp"
#include "socle/equipe.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// The packets that come to a partition's thread.
struct Boite {
    std::mutex verrou;
    std::vector<Paquet> paquets;
    std::atomic<std::size_t> nombre{0};  // of paquets, looked at without the lock
};

// The packets of one thread that sends: those back and free, and how many it has made.
struct Reserve {
    std::mutex verrou;
    std::condition_variable rendu;
    std::vector<Paquet> libres;
    std::size_t faits = 0;
};

struct Echange {
    std::vector<Partition> partitions;  // partition k is filled by its thread alone
    std::unique_ptr<Boite[]> boites;  // one per partition
    std::unique_ptr<Reserve[]> reserves;  // one per thread that sends
    std::size_t expediteurs = 0;
    std::atomic<std::size_t> finis{0};  // threads that have sent everything
    std::atomic<bool> abandon{false};  // a thread has failed: nobody waits any more
    // Called by a thread that waits for its packets, with `contexte`, for threads that sleep
    // on something else (a pipe's chunks) to empty their boxes.
    void (*reveiller)(void* contexte) = nullptr;
    void* contexte = nullptr;
};

// Thrown out of a wait once another thread has failed, whose own failure is the one to say.
struct Abandon { };

constexpr std::size_t AUCUNE_PARTITION = std::numeric_limits<std::size_t>::max();

// One thread's share of the counting: its part (passe.hpp), counted apart into a small
// table, its own character tables, and what it sends.  Its address does not change once
// counting begins.
struct Fil_compteur {
    Tableau_occ octets{};
    Tableau_utf8 utf8;
    std::unique_ptr<Passe> passe;  // made with its first stretch
    Liste_mots rechange;  // memory that the words kept by a full table move to
    Echange* echange = nullptr;
    std::size_t expediteur = 0;  // its number among the threads that send
    std::size_t proprietaire = AUCUNE_PARTITION;  // the partition that it fills, if any
    std::vector<Paquet> ouverts;  // one for each partition, being filled
    std::vector<Paquet> arrives;  // from its box, being emptied
    std::uint64_t mots_depuis_le_gel = 0;  // counted since its small table was made fixed
};

// A team of `fils` threads, each both the sender of its words and the owner of one partition,
// with a sum of its characters each.
void Former_l_equipe(Echange& echange, std::vector<Fil_compteur>& parts, std::vector<Comptes>& sommes,
                     std::size_t fils);

// The part, ready for the stretch of text numbered `numero` (index.hpp, Position).
Passe& Commencer_troncon(Fil_compteur& part, const Travail& travail, std::uint32_t numero);

// Adds to the thread's partition the packets that have come to it.
void Relever(Fil_compteur& part);

// The end of the thread's counting: everything left is sent, its characters and lines go to
// `total`; then its partition takes what keeps coming until every thread has sent all.
void Terminer(Fil_compteur& part, Comptes& total);

// Once every thread has ended: the characters, line feeds and bytes that are not UTF-8 of
// every thread's sum, added to `comptes`.
void Ajouter_les_sommes(Comptes& comptes, const std::vector<Comptes>& sommes);

// Once every thread has ended: the list of the whole text, the partitions ordered on as many
// threads as `parts`, whose packets and spare memory are released first.
Liste_mots Assembler(Echange& echange, std::vector<Fil_compteur>& parts);
