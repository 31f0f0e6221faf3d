// The words of a text counted in many small tables and combined, by partitions of their
// hashes, into one record per distinct word, as analytic databases aggregate groups on many
// cores (DuckDB's radix-partitioned aggregate table; Leis et al., morsel-driven parallelism):
//
//     small table ─┐   full: each record goes to the partition of its hash's high bits
//     small table ─┼──────►  partition 0 │ partition 1 │ … │ partition P-1
//     small table ─┘         a table of its own each: a word is in one partition only
//
// A small table is counted apart (index.hpp): it stays in its owner's cache, where the
// frequent words of a text are found again and again, and each of its records keeps the
// place of its word's first occurrence in it.  Once full it is split into one bucket per
// partition (Repartir), each bucket is added to its partition's table (Combiner), and it
// starts again empty.  A word's first occurrence in the text is the earliest place among its
// records, which Combiner keeps; once the text is counted, each partition is put in that
// order (Ordonner) and the partitions are merged by it into the list of the whole text
// (Lier).  Memory holds each distinct word once, in its partition, plus the small tables.
// Nothing here knows of threads: the division of work decides who fills what, and when.
#pragma once

#include "index.hpp"
#include "liste.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

// Distinct words past which a small table is emptied into the partitions: with their index,
// about a third of a MiB, which stays in a core's L2 cache beside the block being read.
constexpr std::size_t CAPACITE_LOCALE = std::size_t{1} << 13;

struct Partition {
    Compteur compteur;
    Liste_mots liste;  // the records, unlinked until Lier
};

// A record of a small table on its way to its partition.
struct Envoi {
    const Mot* mot;
    std::uint32_t empreinte;
};

// A table counted apart, ready to count: its records keep their first places, and it says
// when it holds `capacite` of them (index.hpp).
void Compter_a_part(Compteur& compteur, std::size_t capacite = CAPACITE_LOCALE);

// The partition of a hash among `partitions`: its high bits, so that the low ones still
// spread the slots within the partition.
std::uint32_t Partition_de(std::uint32_t empreinte, std::uint32_t partitions);

// A small table that fills is not emptied whole: the words met often in it are kept, so that
// they go on being found there, and only the others leave.  The count from which a record is
// kept: the smallest that keeps at most a quarter of the table.
std::int64_t Seuil_des_frequents(const Compteur& compteur, const Liste_mots& liste);

// The records of a small table of fewer than `seuil` occurrences, one bucket per partition
// (`seaux` holds one per partition, and is added to).
void Repartir(const Compteur& compteur, const Liste_mots& liste, std::int64_t seuil,
              std::vector<std::vector<Envoi>>& seaux);

// Adds the records of a bucket to its partition.
void Combiner(Partition& partition, const std::vector<Envoi>& seau);

// Once every record has been combined: the partition's records in the order of their first
// occurrence; its index is released.
std::vector<Mot*> Ordonner(Partition& partition);

// The list of the whole text is linked in pieces that can be linked each apart: the records
// first met within [debut, fin) of the places, from every partition, merged by first
// occurrence.  A piece is linked as the list is, its last record first.
struct Troncon_de_liste {
    Mot* tete = nullptr;  // the record first met last
    Mot* queue = nullptr;  // the record first met first
};

// Places that cut the records of the partitions, once ordered, into `pieces` of about
// the same size: the pieces are [0, bornes[0]), [bornes[0], bornes[1])… up to the last one,
// which ends with the places.
std::vector<std::uint64_t> Bornes_de_liaison(const std::vector<std::vector<Mot*>>& ordres, std::size_t pieces);

// Where each piece begins in each partition's ordered records: debuts[k][p] for piece k,
// the last entry the partition's size.  Found before any piece is linked, since linking
// writes over the places that the search reads.
using Debuts = std::vector<std::vector<std::size_t>>;
Debuts Decouper(const std::vector<std::vector<Mot*>>& ordres, const std::vector<std::uint64_t>& bornes);

// Links piece k.
Troncon_de_liste Lier(const std::vector<std::vector<Mot*>>& ordres, const Debuts& debuts, std::size_t k);

// The list of the whole text, from its pieces in order; the partitions' memory goes to it.
Liste_mots Joindre(std::vector<Partition>& partitions, const std::vector<Troncon_de_liste>& troncons);
