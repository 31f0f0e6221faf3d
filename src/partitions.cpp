/*
 * Splits a small table's records into buckets by hash, adds each bucket to its partition, then
 * merges the partitions into one list by first occurrence. Buckets and ordered vectors hold bare
 * pointers to records, so the lists that own these must outlive them. The final steps go in order:
 * Ordonner, Bornes_de_liaison, Decouper, Lier for each piece, Joindre. No lock is taken here:
 * callers keep two threads off one partition.
 */
#include "partitions.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

void Compter_a_part(Compteur& compteur, std::size_t capacite)
{
    compteur.a_part = true;
    compteur.capacite = capacite;
}

// Scales the hash to [0, partitions) by a 64-bit product, so the count need not be a power of two:
// with 64 partitions, 0x80000000 gives 32.
std::uint32_t Partition_de(std::uint32_t empreinte, std::uint32_t partitions)
{
    return static_cast<std::uint32_t>((std::uint64_t{empreinte} * partitions) >> 32);
}

std::int64_t Seuil_des_frequents(const Compteur& compteur, const Liste_mots& liste)
{
    constexpr std::size_t CLASSES = 64;
    std::array<std::size_t, CLASSES + 1> par_nombre{};
    for (const Case& c : compteur.cases)
        if (c.poignee != 0)
            ++par_nombre[static_cast<std::size_t>(std::min<std::int64_t>(Record_de(liste, c.poignee)->nb, CLASSES))];
    // Class k holds the records of k occurrences, the last one those of CLASSES or more.
    std::int64_t seuil = std::numeric_limits<std::int64_t>::max();
    std::size_t gardes = 0;
    // A class is kept whole or not at all. With 8192 records the bound is 2048: if classes 64, 63
    // and 62 hold 1500, 400 and 300, the first two fit and the threshold is 63. Words met once
    // always leave; if class 64 alone is too large, every record does.
    for (std::size_t k = CLASSES; k >= 2 && gardes + par_nombre[k] <= compteur.occupees / 4; --k) {
        gardes += par_nombre[k];
        seuil = static_cast<std::int64_t>(k);
    }
    return seuil;
}

void Repartir(const Compteur& compteur, const Liste_mots& liste, std::int64_t seuil,
              std::vector<std::vector<Envoi>>& seaux)
{
    const auto partitions = static_cast<std::uint32_t>(seaux.size());
    for (const Case& c : compteur.cases) {
        if (c.poignee == 0)
            continue;
        const Mot* mot = Record_de(liste, c.poignee);
        if (mot->nb < seuil)
            seaux[Partition_de(c.empreinte, partitions)].push_back({mot, c.empreinte});
    }
}

// A partition's table is large and far from the cache: the slot of each record is fetched a
// few records ahead, so that the waits on memory overlap.
void Combiner(Partition& partition, const std::vector<Envoi>& seau)
{
    constexpr std::size_t AVANCE_CASE = 16;
    constexpr std::size_t AVANCE_RECORD = 8;
    const Cases& cases = partition.compteur.cases;
    for (std::size_t i = 0; i < seau.size(); ++i) {
        // The incoming record is fetched 32 ahead, its slot 16 ahead, and 8 ahead the record which
        // that slot, by then at hand, points to.
        if (i + 2 * AVANCE_CASE < seau.size())
            __builtin_prefetch(seau[i + 2 * AVANCE_CASE].mot);
        if (!cases.empty()) {
            // Taken again for each record, in case Combiner_mot has changed the table's size; on
            // an empty table it would wrap.
            const std::size_t masque = cases.size() - 1;
            if (i + AVANCE_CASE < seau.size())
                __builtin_prefetch(&cases[seau[i + AVANCE_CASE].empreinte & masque]);
            if (i + AVANCE_RECORD < seau.size()) {
                const Case& c = cases[seau[i + AVANCE_RECORD].empreinte & masque];
                if (c.poignee != 0)
                    __builtin_prefetch(Record_de(partition.liste, c.poignee));
            }
        }
        const Envoi& envoi = seau[i];
        Combiner_mot(partition.compteur, partition.liste, Cle_de_record(envoi.mot, envoi.empreinte), envoi.mot->nb,
                     Premier(envoi.mot));
    }
}

std::vector<Mot*> Ordonner(Partition& partition)
{
    std::vector<Mot*> ordre;
    ordre.reserve(partition.compteur.occupees);
    for (const Case& c : partition.compteur.cases)
        if (c.poignee != 0)
            ordre.push_back(Record_de(partition.liste, c.poignee));
    // Frees the index before the sort. Its settings go too, so nothing may be combined here
    // afterwards; the records stay in partition.liste.
    partition.compteur = Compteur{};
    std::sort(ordre.begin(), ordre.end(), [](const Mot* a, const Mot* b) { return Premier(a) < Premier(b); });
    return ordre;
}

std::vector<std::uint64_t> Bornes_de_liaison(const std::vector<std::vector<Mot*>>& ordres, std::size_t pieces)
{
    std::size_t total = 0;
    for (const auto& ordre : ordres)
        total += ordre.size();
    // A sample of every partition, in proportion to its records.
    constexpr std::size_t PAS = 256;
    std::vector<std::uint64_t> echantillon;
    // Takes records 128, 384, 640… of each partition: 1000 records give 4 samples, 128 or fewer
    // give none.
    for (const auto& ordre : ordres)
        for (std::size_t i = PAS / 2; i < ordre.size(); i += PAS)
            echantillon.push_back(Premier(ordre[i]));
    std::sort(echantillon.begin(), echantillon.end());
    std::vector<std::uint64_t> bornes;
    if (total < PAS * pieces || echantillon.empty())
        return bornes;
    for (std::size_t k = 1; k < pieces; ++k)
        bornes.push_back(echantillon[echantillon.size() * k / pieces]);
    // Two samples for 4 pieces are picked at indices 0, 1, 1: the repeated bound would only make
    // an empty piece.
    bornes.erase(std::unique(bornes.begin(), bornes.end()), bornes.end());
    return bornes;
}

Debuts Decouper(const std::vector<std::vector<Mot*>>& ordres, const std::vector<std::uint64_t>& bornes)
{
    const auto avant = [](const Mot* mot, std::uint64_t place) { return Premier(mot) < place; };
    // Row 0 stays at zero and the last holds the sizes. Row k + 1 both ends piece k and begins the
    // next, so no record is skipped or linked twice; one placed exactly on a bound belongs to the
    // piece it opens.
    Debuts debuts(bornes.size() + 2, std::vector<std::size_t>(ordres.size(), 0));
    for (std::size_t p = 0; p < ordres.size(); ++p) {
        const auto& ordre = ordres[p];
        for (std::size_t k = 0; k < bornes.size(); ++k)
            debuts[k + 1][p] = static_cast<std::size_t>(std::lower_bound(ordre.begin(), ordre.end(), bornes[k], avant)
                                                        - ordre.begin());
        debuts.back()[p] = ordre.size();
    }
    return debuts;
}

// Places are unique: two records never tie.  Each record becomes the head in turn, so that
// the head is the word first met last.
Troncon_de_liste Lier(const std::vector<std::vector<Mot*>>& ordres, const Debuts& debuts, std::size_t k)
{
    using Prochain = std::pair<std::uint64_t, std::size_t>;  // a place, and its partition
    // Holds at most one entry per partition, its next unread record, so the top is the earliest
    // left in the piece.
    std::priority_queue<Prochain, std::vector<Prochain>, std::greater<>> prochains;
    std::vector<std::size_t> lus = debuts[k];
    const std::vector<std::size_t>& bouts = debuts[k + 1];
    for (std::size_t p = 0; p < ordres.size(); ++p)
        if (lus[p] < bouts[p])
            prochains.emplace(Premier(ordres[p][lus[p]]), p);
    Troncon_de_liste troncon;
    while (!prochains.empty()) {
        const std::size_t p = prochains.top().second;
        prochains.pop();
        Mot* mot = ordres[p][lus[p]++];
        if (lus[p] < bouts[p])
            prochains.emplace(Premier(ordres[p][lus[p]]), p);
        // Places 3, 7, 12 end as 12, 7, 3, with `queue` on 3 and its `suivant` null.
        mot->suivant = troncon.tete;
        troncon.tete = mot;
        if (troncon.queue == nullptr)
            troncon.queue = mot;
    }
    return troncon;
}

Liste_mots Joindre(std::vector<Partition>& partitions, const std::vector<Troncon_de_liste>& troncons)
{
    Liste_mots liste;
    for (const Troncon_de_liste& troncon : troncons) {
        if (troncon.tete == nullptr)
            continue;
        // Later pieces go in front: this one's earliest record points to the head of the text
        // before it.
        troncon.queue->suivant = liste.tete;
        liste.tete = troncon.tete;
    }
    for (Partition& partition : partitions) {
        // The links point into these chunks, so the list takes them before the partition is reset.
        for (Morceau& morceau : partition.liste.arene.morceaux)
            liste.arene.morceaux.push_back(std::move(morceau));
        partition = Partition{};
    }
    return liste;
}
