// The words of a text counted by many threads into one record per distinct word, the way
// analytic databases aggregate groups on many cores (DuckDB's radix-partitioned aggregate
// table; Leis et al., morsel-driven parallelism), by partitions of the words' hashes:
//
//     thread: its ranges ──► small table ──► the words it does not keep, in packets
//                                                │ addressed by the high bits of the hash
//                                                ▼
//     partition 0 │ partition 1 │ … │ partition N-1       each the table of one thread alone
//
// A thread counts into a small table of its own, counted apart (index.hpp), which stays in
// its cache, where the frequent words of a text are found again and again.  Once full, the
// table keeps its frequent words and sends the others on; then, made fixed for a while, it
// sends on every word that it does not hold.  What is sent goes in packets, one for each
// partition, and each partition's table is filled by one thread only, from the packets that
// come to it: no table is shared, nor ever touched by two threads.  Every record keeps the
// place of its word's first occurrence (index.hpp, Position), and the earliest of a word's
// places is kept as the packets are added: once the text is counted, each partition is put
// in that order (Ordonner) and the partitions are merged by it into the list of the whole
// text (Lier), which the single loop would have built.  Memory holds each distinct word
// once, in its partition, plus the small tables and the packets between them.  Nothing here
// knows of threads: the division of work (repartition.hpp) decides who fills what, and when.
#pragma once

#include "mots/index.hpp"
#include "mots/liste.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

// Distinct words past which a small table is full: with their index, about a third of a
// MiB, which stays in a core's L2 cache beside the block being read.
constexpr std::size_t CAPACITE_LOCALE = std::size_t{1} << 13;

struct Partition {
    Compteur compteur;
    Liste_mots liste;  // the records, unlinked until Lier
};

// A table counted apart, ready to count: its records keep their first places, and it says
// when it holds `capacite` of them (index.hpp).
void Compter_a_part(Compteur& compteur, std::size_t capacite);

// The partition of a hash among `partitions`: its high bits, so that the low ones still
// spread the slots within the partition.
std::uint32_t Partition_de(std::uint32_t empreinte, std::uint32_t partitions);

// A small table that fills keeps its words met often, so that they go on being found there.
// The count from which a record is kept: the smallest that keeps at most three quarters of
// the table.
std::int64_t Seuil_des_frequents(const Compteur& compteur, const Liste_mots& liste);

// Hands `envoyer` every record of a small table of fewer than `seuil` occurrences, with its
// hash.
void Envoyer_les_rares(const Compteur& compteur, const Liste_mots& liste, std::int64_t seuil,
                       void (*envoyer)(void* contexte, const Mot* mot, std::uint32_t empreinte), void* contexte);

// Words on their way to a partition: for each, its hash, its text, its count and its first
// place, one after the other in eight-byte units.
constexpr std::size_t TAILLE_PAQUET = std::size_t{16} * 1024;

struct Paquet {
    std::size_t utilise = 0;
    std::size_t expediteur = 0;  // who made it, and gets it back once emptied
    // TAILLE_PAQUET bytes and sixteen more, so that a text near the end is loaded as any other
    // (index.hpp); more for a word too long for that, alone in its packet.
    std::vector<std::uint64_t> octets;
};

Paquet Nouveau_paquet(std::size_t expediteur);

// False, the packet unchanged, when the word does not fit in what is left of it; an empty
// packet always takes it.
bool Mettre_au_paquet(Paquet& paquet, const char* texte, std::size_t longueur, std::uint32_t empreinte,
                      std::int64_t nombre, std::uint64_t premier);

// Adds the words of a packet to their partition; the packet is then empty.
void Verser_paquet(Partition& partition, Paquet& paquet);

// A record with the place of its first occurrence beside it, so that ordering and merging
// records compare numbers in the array rather than load each record again.
struct Rang_de_mot {
    std::uint64_t premier;
    Mot* mot;
};
using Ordre_de_partition = std::vector<Rang_de_mot>;

// Once every word has been added: the partition's records in the order of their first
// occurrence; its index is released.
Ordre_de_partition Ordonner(Partition& partition);

// The list of the whole text is linked in pieces that can be linked each apart: the records
// first met within a range of places, from every partition, merged by first occurrence.  A
// piece is linked as the list is, its last record first.
struct Troncon_de_liste {
    Mot* tete = nullptr;  // the record first met last
    Mot* queue = nullptr;  // the record first met first
};

// Places that cut the records of the partitions, once ordered, into `pieces` of about the
// same size.
std::vector<std::uint64_t> Bornes_de_liaison(const std::vector<Ordre_de_partition>& ordres, std::size_t pieces);

// Where each piece begins in each partition's ordered records: debuts[k][p] for piece k,
// the last entry the partition's size.
using Debuts = std::vector<std::vector<std::size_t>>;
Debuts Decouper(const std::vector<Ordre_de_partition>& ordres, const std::vector<std::uint64_t>& bornes);

// Links piece k.
Troncon_de_liste Lier(const std::vector<Ordre_de_partition>& ordres, const Debuts& debuts, std::size_t k);

// The list of the whole text, from its pieces in order; the partitions' memory goes to it.
Liste_mots Joindre(std::vector<Partition>& partitions, const std::vector<Troncon_de_liste>& troncons);
