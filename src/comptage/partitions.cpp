#include "comptage/partitions.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <queue>
#include <utility>

void Compter_a_part(Compteur& compteur, std::size_t capacite)
{
    compteur.a_part = true;
    compteur.capacite = capacite;
    // A small table's index is made at once as large as it will grow: each growth is a
    // mapping made and one undone, which stop every other thread's page faults meanwhile.
    if (capacite > 0 && capacite <= CAPACITE_LOCALE && compteur.cases.empty())
        compteur.cases.assign(std::bit_ceil(capacite * 10 / 7 + 1), Case{0, 0});
}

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
    const std::size_t gardables = compteur.occupees / 4 * 3;
    std::int64_t seuil = std::numeric_limits<std::int64_t>::max();
    std::size_t gardes = 0;
    for (std::size_t k = CLASSES; k >= 2 && gardes + par_nombre[k] <= gardables; --k) {
        gardes += par_nombre[k];
        seuil = static_cast<std::int64_t>(k);
    }
    return seuil;
}

void Envoyer_les_rares(const Compteur& compteur, const Liste_mots& liste, std::int64_t seuil,
                       void (*envoyer)(void* contexte, const Mot* mot, std::uint32_t empreinte), void* contexte)
{
    for (const Case& c : compteur.cases) {
        if (c.poignee == 0)
            continue;
        const Mot* mot = Record_de(liste, c.poignee);
        if (mot->nb < seuil)
            envoyer(contexte, mot, c.empreinte);
    }
}

namespace {

// One word of a packet, in as few bytes as most words need: its hash, its length and two
// marks in four bytes, its first place in eight; its count when it is not 1, its length when
// it does not fit in 31 bits; then its text, padded to eight bytes.
constexpr std::uint32_t AVEC_NOMBRE = std::uint32_t{1} << 31;
constexpr std::uint32_t LONGUEUR_A_PART = AVEC_NOMBRE - 1;

struct Envoi {
    std::uint32_t empreinte;
    std::uint64_t longueur;
    std::int64_t nombre;
    std::uint64_t premier;
    std::size_t texte;  // where its text starts in the packet
    std::size_t suivant;  // where the next word starts
};

std::size_t Taille_d_envoi(std::size_t longueur, std::int64_t nombre)
{
    return 16 + (nombre != 1 ? 8 : 0) + (longueur >= LONGUEUR_A_PART ? 8 : 0) + (longueur + 7) / 8 * 8;
}

template <class T> T Charger(const unsigned char* octets, std::size_t& i)
{
    T valeur;
    std::memcpy(&valeur, octets + i, sizeof valeur);
    i += sizeof valeur;
    return valeur;
}

template <class T> void Poser(unsigned char* octets, std::size_t& i, T valeur)
{
    std::memcpy(octets + i, &valeur, sizeof valeur);
    i += sizeof valeur;
}

Envoi Lire_envoi(const unsigned char* octets, std::size_t i)
{
    Envoi envoi{};
    envoi.empreinte = Charger<std::uint32_t>(octets, i);
    const auto code = Charger<std::uint32_t>(octets, i);
    envoi.premier = Charger<std::uint64_t>(octets, i);
    envoi.nombre = (code & AVEC_NOMBRE) != 0 ? Charger<std::int64_t>(octets, i) : 1;
    envoi.longueur = code & LONGUEUR_A_PART;
    if (envoi.longueur == LONGUEUR_A_PART)
        envoi.longueur = Charger<std::uint64_t>(octets, i);
    envoi.texte = i;
    envoi.suivant = i + (envoi.longueur + 7) / 8 * 8;
    return envoi;
}

unsigned char* Octets(Paquet& paquet)
{
    return reinterpret_cast<unsigned char*>(paquet.octets.data());
}

}  // namespace

Paquet Nouveau_paquet(std::size_t expediteur)
{
    Paquet paquet;
    paquet.expediteur = expediteur;
    paquet.octets.resize((TAILLE_PAQUET + 16) / 8);
    return paquet;
}

bool Mettre_au_paquet(Paquet& paquet, const char* texte, std::size_t longueur, std::uint32_t empreinte,
                      std::int64_t nombre, std::uint64_t premier)
{
    const std::size_t taille = Taille_d_envoi(longueur, nombre);
    if (paquet.utilise + taille + 16 > paquet.octets.size() * 8) {
        if (paquet.utilise > 0)
            return false;
        paquet.octets.resize((taille + 16 + 7) / 8);
    }
    unsigned char* octets = Octets(paquet);
    std::size_t i = paquet.utilise;
    const std::uint32_t code = (nombre != 1 ? AVEC_NOMBRE : 0)
        | static_cast<std::uint32_t>(std::min<std::size_t>(longueur, LONGUEUR_A_PART));
    Poser(octets, i, empreinte);
    Poser(octets, i, code);
    Poser(octets, i, premier);
    if (nombre != 1)
        Poser(octets, i, nombre);
    if (longueur >= LONGUEUR_A_PART)
        Poser(octets, i, std::uint64_t{longueur});
    std::memcpy(octets + i, texte, longueur);
    paquet.utilise += taille;
    return true;
}

// The partition's table is far from the cache: the slot of each word is fetched a few words
// ahead and its record a few words after that, so that the waits on memory overlap, as the
// single loop's pipeline does (index.cpp).  Two more cursors walk the packet ahead.
void Verser_paquet(Partition& partition, Paquet& paquet)
{
    constexpr std::size_t AVANCE_CASE = 16;
    constexpr std::size_t AVANCE_RECORD = 8;
    const unsigned char* octets = Octets(paquet);
    const auto suivant = [&](std::size_t i) { return Lire_envoi(octets, i).suivant; };
    const Cases& cases = partition.compteur.cases;
    std::size_t case_en_avance = 0;
    std::size_t record_en_avance = 0;
    for (std::size_t k = 0; k < AVANCE_CASE && case_en_avance < paquet.utilise; ++k)
        case_en_avance = suivant(case_en_avance);
    for (std::size_t k = 0; k < AVANCE_RECORD && record_en_avance < paquet.utilise; ++k)
        record_en_avance = suivant(record_en_avance);
    for (std::size_t i = 0; i < paquet.utilise;) {
        if (!cases.empty()) {
            const std::size_t masque = cases.size() - 1;
            if (case_en_avance < paquet.utilise) {
                const Envoi loin = Lire_envoi(octets, case_en_avance);
                __builtin_prefetch(&cases[loin.empreinte & masque]);
                case_en_avance = loin.suivant;
            }
            if (record_en_avance < paquet.utilise) {
                const Envoi proche = Lire_envoi(octets, record_en_avance);
                const Case& c = cases[proche.empreinte & masque];
                if (c.poignee != 0)
                    __builtin_prefetch(Record_de(partition.liste, c.poignee));
                record_en_avance = proche.suivant;
            }
        }
        const Envoi mot = Lire_envoi(octets, i);
        const Cle cle = Cle_connue(reinterpret_cast<const char*>(octets) + mot.texte, mot.longueur, mot.empreinte);
        Combiner_mot(partition.compteur, partition.liste, cle, mot.nombre, mot.premier);
        i = mot.suivant;
    }
    paquet.utilise = 0;
}

Ordre_de_partition Ordonner(Partition& partition)
{
    // The handles first, in a quarter of the room, so that the index is released before the
    // order takes its own.
    std::vector<std::uint32_t> poignees;
    poignees.reserve(partition.compteur.occupees);
    for (const Case& c : partition.compteur.cases)
        if (c.poignee != 0)
            poignees.push_back(c.poignee);
    partition.compteur = Compteur{};
    // The records lie in the slots' order, far apart: each is fetched some records ahead, so
    // that the waits on memory overlap.
    constexpr std::size_t AVANCE = 16;
    Ordre_de_partition ordre(poignees.size());
    for (std::size_t i = 0; i < poignees.size(); ++i) {
        if (i + AVANCE < poignees.size())
            __builtin_prefetch(Record_de(partition.liste, poignees[i + AVANCE]));
        Mot* mot = Record_de(partition.liste, poignees[i]);
        ordre[i] = {Premier(mot), mot};
    }
    poignees = {};
    std::sort(ordre.begin(), ordre.end(),
              [](const Rang_de_mot& a, const Rang_de_mot& b) { return a.premier < b.premier; });
    return ordre;
}

std::vector<std::uint64_t> Bornes_de_liaison(const std::vector<Ordre_de_partition>& ordres, std::size_t pieces)
{
    std::size_t total = 0;
    for (const auto& ordre : ordres)
        total += ordre.size();
    // A sample of every partition, in proportion to its records.
    constexpr std::size_t PAS = 256;
    std::vector<std::uint64_t> echantillon;
    for (const auto& ordre : ordres)
        for (std::size_t i = PAS / 2; i < ordre.size(); i += PAS)
            echantillon.push_back(ordre[i].premier);
    std::sort(echantillon.begin(), echantillon.end());
    std::vector<std::uint64_t> bornes;
    if (total < PAS * pieces || echantillon.empty())
        return bornes;
    for (std::size_t k = 1; k < pieces; ++k)
        bornes.push_back(echantillon[echantillon.size() * k / pieces]);
    bornes.erase(std::unique(bornes.begin(), bornes.end()), bornes.end());
    return bornes;
}

Debuts Decouper(const std::vector<Ordre_de_partition>& ordres, const std::vector<std::uint64_t>& bornes)
{
    const auto avant = [](const Rang_de_mot& rang, std::uint64_t place) { return rang.premier < place; };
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
Troncon_de_liste Lier(const std::vector<Ordre_de_partition>& ordres, const Debuts& debuts, std::size_t k)
{
    using Prochain = std::pair<std::uint64_t, std::size_t>;  // a place, and its partition
    std::priority_queue<Prochain, std::vector<Prochain>, std::greater<>> prochains;
    std::vector<std::size_t> lus = debuts[k];
    const std::vector<std::size_t>& bouts = debuts[k + 1];
    for (std::size_t p = 0; p < ordres.size(); ++p)
        if (lus[p] < bouts[p])
            prochains.emplace(ordres[p][lus[p]].premier, p);
    Troncon_de_liste troncon;
    while (!prochains.empty()) {
        const std::size_t p = prochains.top().second;
        prochains.pop();
        Mot* mot = ordres[p][lus[p]++].mot;
        if (lus[p] < bouts[p])
            prochains.emplace(ordres[p][lus[p]].premier, p);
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
        troncon.queue->suivant = liste.tete;
        liste.tete = troncon.tete;
    }
    for (Partition& partition : partitions) {
        for (Bloc_d_arene& bloc : partition.liste.arene.blocs)
            liste.arene.blocs.push_back(std::move(bloc));
        partition = Partition{};
    }
    return liste;
}
