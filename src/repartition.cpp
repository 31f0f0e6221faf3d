/*
 * Lets several threads count one text into shared partitions. Each thread fills its own small
 * table, set up by Commencer_troncon; when that is full, Quand_pleine sends its rarer words
 * through Deverser, which locks one partition at a time. Verser sends what remains at the end.
 * Assembler takes no lock, so it may run only once every thread has poured its table.
 */
#include "repartition.hpp"

#include <algorithm>
#include <limits>

Table_commune Nouvelle_table(std::size_t fils)
{
    // A power of two, at least 64 and four times the threads.
    std::size_t nombre = 64;
    // 16 threads get 64 partitions, 20 get 128.
    while (nombre < 4 * fils)
        nombre *= 2;
    Table_commune table;
    table.partitions.resize(nombre);
    // With this capacity a partition never counts as full: it has nowhere to empty into.
    for (Partition& partition : table.partitions)
        Compter_a_part(partition.compteur, std::numeric_limits<std::size_t>::max());
    table.verrous = std::make_unique<std::mutex[]>(nombre);
    return table;
}

void Deverser(Table_commune& table, Compteur& compteur, const Liste_mots& liste, std::int64_t seuil, Seaux& seaux,
              std::size_t fil)
{
    const std::size_t nombre = table.partitions.size();
    if (seaux.seaux.size() != nombre)
        seaux.seaux.assign(nombre, {});
    Repartir(compteur, liste, seuil, seaux.seaux);
    std::size_t restants = 0;
    for (const auto& seau : seaux.seaux)
        restants += seau.empty() ? 0 : 1;
    // The free partitions first; then, waiting, those that another thread held.
    for (int tour = 0; restants > 0; ++tour) {
        // Threads 0, 1, 2 begin at partitions 0, 7, 14; 7 is prime to a power of two, so the
        // starts stay distinct. Round 0 skips a held lock and round 1 waits for it, so two rounds
        // are enough. Only one lock is held at once, which rules out a deadlock.
        for (std::size_t j = 0; j < nombre; ++j) {
            const std::size_t p = (fil * 7 + j) % nombre;
            std::vector<Envoi>& seau = seaux.seaux[p];
            if (seau.empty())
                continue;
            std::unique_lock verrou(table.verrous[p], std::defer_lock);
            if (tour > 0)
                verrou.lock();
            else if (!verrou.try_lock())
                continue;
            Combiner(table.partitions[p], seau);
            verrou.unlock();
            // Keeps the bucket's memory for the next emptying, and leaves it empty as Repartir,
            // which only appends, needs.
            seau.clear();
            --restants;
        }
    }
}

Liste_mots Assembler(Table_commune& table, std::size_t fils)
{
    std::vector<std::vector<Mot*>> ordres(table.partitions.size());
    Partager(table.partitions.size(), fils,
             [&](std::size_t /*fil*/, std::size_t p) { ordres[p] = Ordonner(table.partitions[p]); });
    // Partager returns only when every partition is ordered, which the search relies on. 4 threads
    // ask for 16 pieces: 15 bounds, hence 17 rows.
    const Debuts debuts = Decouper(ordres, Bornes_de_liaison(ordres, 4 * fils));
    std::vector<Troncon_de_liste> troncons(debuts.size() - 1);
    Partager(troncons.size(), fils, [&](std::size_t /*fil*/, std::size_t k) { troncons[k] = Lier(ordres, debuts, k); });
    return Joindre(table.partitions, troncons);
}

namespace {

// A small table full: its words met often stay, the others go to the partitions.
void Quand_pleine(void* contexte)
{
    Part_de_fil& part = *static_cast<Part_de_fil*>(contexte);
    Extraction& extraction = part.partie->extraction;
    const std::int64_t seuil = Seuil_des_frequents(extraction.compteur, extraction.liste);
    Deverser(*part.table, extraction.compteur, extraction.liste, seuil, part.seaux, part.fil);
    // Must follow Deverser, whose buckets point into this list, and use the same threshold, or a
    // record would be lost or counted twice.
    Garder_les_frequents(extraction.compteur, extraction.liste, part.rechange, seuil);
}

}  // namespace

Partie& Commencer_troncon(Part_de_fil& part, Table_commune& table, std::size_t fil, const Travail& travail,
                          std::uint32_t numero)
{
    if (!part.partie) {
        part.partie = std::make_unique<Partie>(Commencer_partie(travail, part.octets, part.utf8));
        part.table = &table;
        part.fil = fil;
        Compteur& compteur = part.partie->extraction.compteur;
        Compter_a_part(compteur, travail.capacite == 0 ? CAPACITE_LOCALE : travail.capacite);
        compteur.pleine = Quand_pleine;
        compteur.contexte = &part;
    }
    // Set for every stretch, while the table and its counts carry over from one to the next.
    part.partie->extraction.compteur.position = Position(numero);
    return *part.partie;
}

void Verser(Part_de_fil& part, Comptes& total)
{
    if (!part.partie)
        return;
    Partie& partie = *part.partie;
    Finir_octets(partie.comptage);
    Finir_troncon(partie);
    // The maximum as threshold sends the frequent words too, those kept at each earlier emptying.
    // It comes after Finir_troncon, so that the last word is in the table.
    Deverser(*part.table, partie.extraction.compteur, partie.extraction.liste, std::numeric_limits<std::int64_t>::max(),
             part.seaux, part.fil);
    Ajouter_caracteres(total, part.octets, part.utf8);
    total.sauts_de_ligne += partie.sauts_de_ligne;
    // A second call then finds no part and adds nothing twice.
    part.partie.reset();
}
