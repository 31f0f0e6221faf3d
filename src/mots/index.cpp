#include "mots/index.hpp"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <new>

namespace {

// A handle is 1 + (piece << 18 | offset in eight-byte units): pieces of 2 MiB (one huge page,
// see memoire.cpp), of which there may be 16,384, that is 32 GiB of records; 0 stays free to
// mark an empty slot.  A record larger than a piece gets a piece of its own, at offset 0.
constexpr unsigned BITS_DECALAGE = 18;
constexpr std::size_t UNITES_PAR_BLOC = std::size_t{1} << BITS_DECALAGE;
constexpr std::size_t BLOCS_MAX = std::size_t{1} << (32 - BITS_DECALAGE);
constexpr std::size_t PREMIER_BLOC = std::size_t{1} << 13;
constexpr std::size_t DOUBLEMENTS = BITS_DECALAGE - 13;

// Where a record's text starts; read through this pointer rather than the four-byte array,
// since the text runs on past it.
char* Texte_de(Mot* mot)
{
    return reinterpret_cast<char*>(mot) + offsetof(Mot, texte);
}

const char* Texte_de(const Mot* mot)
{
    return reinterpret_cast<const char*>(mot) + offsetof(Mot, texte);
}

std::size_t Unites_du_record(std::size_t longueur)
{
    return std::max(sizeof(Mot), offsetof(Mot, texte) + longueur + 1 + 7) / 8;
}

// Pieces come from the system zeroed (see memoire.hpp).
Bloc_d_arene Nouveau_bloc_d_arene(std::size_t unites)
{
    return Bloc_d_arene(static_cast<std::uint64_t*>(Prendre_au_systeme(unites * 8)), Rendre_bloc_d_arene{unites * 8});
}

// Every piece ends with two spare units, zeroed like the rest, so that the sixteen bytes
// loaded at the start of any text (see Est_le_mot) lie inside the piece.
std::uint64_t* Allouer(Arene& arene, std::size_t unites, std::uint32_t* poignee)
{
    if (arene.utilise + unites > arene.capacite) {
        if (arene.blocs.size() == BLOCS_MAX)
            throw std::bad_alloc();
        // The first pieces are small, so that the many short lists of a text counted in
        // ranges, or of a small text, take little; from the sixth on, a huge page each.  The
        // shift is bounded: past 64 pieces it would be undefined, and give 0.
        const std::size_t doublements = std::min<std::size_t>(arene.blocs.size(), DOUBLEMENTS);
        const std::size_t taille = std::min(UNITES_PAR_BLOC, PREMIER_BLOC << doublements);
        // Nothing changes until the piece is there: memory refused leaves the arena as it was.
        const std::size_t capacite = std::max(unites, taille - 2);
        arene.blocs.reserve(arene.blocs.size() + 1);
        arene.blocs.push_back(Nouveau_bloc_d_arene(capacite + 2));
        arene.capacite = capacite;
        arene.utilise = 0;
    }
    const std::size_t bloc = arene.blocs.size() - 1;
    *poignee = static_cast<std::uint32_t>(((bloc << BITS_DECALAGE) | arene.utilise) + 1);
    std::uint64_t* place = arene.blocs.back().get() + arene.utilise;
    arene.utilise += unites;
    return place;
}

Mot* Record(const Arene& arene, std::uint32_t poignee)
{
    const std::uint32_t p = poignee - 1;
    return reinterpret_cast<Mot*>(arene.blocs[p >> BITS_DECALAGE].get() + (p & (UNITES_PAR_BLOC - 1)));
}

constexpr std::uint64_t K = 0x9E3779B97F4A7C15ull;
constexpr std::uint64_t K2 = 0xC2B2AE3D27D4EB4Full;

// MASQUES[k] keeps the first k bytes, in memory order, of an eight-byte load.
constexpr std::array<std::uint64_t, 9> MASQUES = [] {
    std::array<std::uint64_t, 9> masques{};
    for (std::size_t k = 0; k < 8; ++k)
        masques[k] = std::endian::native == std::endian::little ? (std::uint64_t{1} << (8 * k)) - 1
                                                                : ~(~std::uint64_t{0} >> (8 * k));
    masques[8] = ~std::uint64_t{0};
    return masques;
}();

std::uint64_t Masque_tete(std::size_t n)
{
    return MASQUES[std::min<std::size_t>(n, 8)];
}

std::uint64_t Masque_suite(std::size_t n)
{
    return MASQUES[std::min<std::size_t>(std::max<std::size_t>(n, 8) - 8, 8)];
}

std::uint64_t Charger_8(const char* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The first min(n, 8) bytes at p, in memory order, the rest zero; never reads past p + n.
std::uint64_t Charger(const char* p, std::size_t n)
{
    std::uint64_t v = 0;
    std::memcpy(&v, p, std::min<std::size_t>(n, 8));
    return v;
}

std::uint64_t Avalancher(std::uint64_t h)
{
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return h;
}

// Longer words: eight bytes at a time through a multiply and a shift.
std::uint64_t Hacher_long(const char* texte, std::size_t n)
{
    std::uint64_t h = K * n;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        h = (h ^ Charger_8(texte + i)) * K;
        h ^= h >> 29;
    }
    return Avalancher((h ^ Charger(texte + i, n - i)) * K);
}

// Ends in an avalanche, so that the low bits used as the slot number depend on every byte.
std::uint32_t Hacher_le_mot(const char* texte, std::size_t n, std::uint64_t tete, std::uint64_t suite)
{
    if (n < COURT)
        return static_cast<std::uint32_t>(Avalancher(((tete ^ (K * n)) * K) ^ (suite * K2)));
    return static_cast<std::uint32_t>(Hacher_long(texte, n));
}

// A short word compares as two numbers with its terminator, so that a longer record whose
// first bytes are the word does not pass for it; the sixteen bytes loaded from a record may
// run into the next one (see Allouer), and the masks drop them.
bool Est_le_mot(const Mot* mot, const Cle& cle)
{
    const char* texte = Texte_de(mot);
    if (cle.longueur < COURT) {
        const std::size_t avec_zero = cle.longueur + 1;
        const std::uint64_t tete = Charger_8(texte) & Masque_tete(avec_zero);
        const std::uint64_t suite = Charger_8(texte + 8) & Masque_suite(avec_zero);
        return ((tete ^ cle.tete) | (suite ^ cle.suite)) == 0;
    }
    // The record's own length first, read no further than its terminator: a shorter record
    // may end a piece, past which memcmp must not go.
    return std::memchr(texte, '\0', cle.longueur + 1) == texte + cle.longueur
        && std::memcmp(texte, cle.texte, cle.longueur) == 0;
}

// Open addressing with linear probing.  Kept under 70 % full, so that a probe seldom goes
// past the cache line of its first slot; each slot carries the hash, so that records are
// visited only for a word that is very likely theirs.  It only finds records: the list keeps
// their order and owns them.
void Placer(Cases& cases, Case entree)
{
    const std::size_t masque = cases.size() - 1;
    std::size_t i = entree.empreinte & masque;
    while (cases[i].poignee != 0)
        i = (i + 1) & masque;
    cases[i] = entree;
}

void Indexer(Compteur& compteur, Case entree)
{
    if (10 * (compteur.occupees + 1) > 7 * compteur.cases.size()) {
        Cases anciennes(compteur.cases.empty() ? 1024 : 2 * compteur.cases.size(), Case{0, 0});
        anciennes.swap(compteur.cases);
        for (const Case& c : anciennes)
            if (c.poignee != 0)
                Placer(compteur.cases, c);
    }
    Placer(compteur.cases, entree);
    ++compteur.occupees;
}

// 16 KiB of bits: a third of an L1 cache, and under 5 % of false hits for the 6,144 words at
// most that a small table keeps (see partitions.hpp).
constexpr unsigned BITS_DU_GEL = 17;

std::size_t Bit_du_gel(std::uint32_t empreinte)
{
    // The low bits choose the slot and the high ones the partition: a product mixes them all.
    return (empreinte * 0x9E3779B1u) >> (32 - BITS_DU_GEL);
}

bool Peut_etre_garde(const Compteur& compteur, std::uint32_t empreinte)
{
    const std::size_t bit = Bit_du_gel(empreinte);
    return (compteur.gardes_du_gel[bit / 64] >> (bit % 64) & 1) != 0;
}

void Noter_garde(Compteur& compteur, std::uint32_t empreinte)
{
    const std::size_t bit = Bit_du_gel(empreinte);
    compteur.gardes_du_gel[bit / 64] |= std::uint64_t{1} << (bit % 64);
}

// Past a million bytes of index (see Ajouter_au_lot).
constexpr std::size_t CASES_SANS_LOT = std::size_t{1} << 17;

Mot* Chercher(const Compteur& compteur, const Arene& arene, const Cle& cle)
{
    if (compteur.cases.empty())
        return nullptr;
    const std::size_t masque = compteur.cases.size() - 1;
    for (std::size_t i = cle.empreinte & masque; compteur.cases[i].poignee != 0; i = (i + 1) & masque) {
        if (compteur.cases[i].empreinte != cle.empreinte)
            continue;
        Mot* candidat = Record(arene, compteur.cases[i].poignee);
        if (Est_le_mot(candidat, cle))
            return candidat;
    }
    return nullptr;
}

// Most words of a large text are looked up in an index and records that no longer fit the
// caches, so that one lookup at a time would wait on memory for each word.  Words therefore
// go through a short pipeline: the slot of a word is fetched as it is met, the record that
// the slot names DISTANCE_RECORD words later, and the word is counted when the pipeline is
// full, always in the order of the text, so that the list comes out exactly as one word at a
// time would build it while the waits on memory overlap.
constexpr std::size_t DISTANCE_RECORD = TAILLE_LOT / 2;

void Compter_le_plus_ancien(Compteur& compteur, Liste_mots& liste)
{
    Compter_mot(compteur, liste, compteur.lot[compteur.premier++ % TAILLE_LOT]);
}

}  // namespace

void Rendre_bloc_d_arene::operator()(std::uint64_t* bloc) const
{
    Rendre_au_systeme(bloc, octets);
}

Cle Faire_cle(std::string_view mot)
{
    const std::size_t n = mot.size();
    const std::uint64_t tete = Charger(mot.data(), n);
    const std::uint64_t suite = n > 8 && n < COURT ? Charger(mot.data() + 8, n - 8) : 0;
    return {mot.data(), n, tete, suite, Hacher_le_mot(mot.data(), n, tete, suite)};
}

Cle Faire_cle_dans_bloc(const unsigned char* octets, std::size_t debut, std::size_t fin, std::size_t n)
{
    const char* texte = reinterpret_cast<const char*>(octets) + debut;
    const std::size_t longueur = fin - debut;
    if (debut + COURT > n || longueur >= COURT)
        return Faire_cle({texte, longueur});
    const std::uint64_t tete = Charger_8(texte) & Masque_tete(longueur);
    const std::uint64_t suite = Charger_8(texte + 8) & Masque_suite(longueur);
    return {texte, longueur, tete, suite, Hacher_le_mot(texte, longueur, tete, suite)};
}

Mot* ajoutTete(Liste_mots& liste, const Cle& cle, std::uint32_t* poignee)
{
    const std::size_t unites = Unites_du_record(cle.longueur);
    std::uint64_t* place = Allouer(liste.arene, unites, poignee);
    // The last unit holds the terminator and the padding after it; the memory may have held
    // records before (see Rembobiner).
    place[unites - 1] = 0;
    Mot* mot = new (place) Mot{liste.tete, 1, 0, {}};
    std::memcpy(Texte_de(mot), cle.texte, cle.longueur);
    liste.tete = mot;
    return mot;
}

void Compter_mot(Compteur& compteur, Liste_mots& liste, const Cle& cle)
{
    const std::uint64_t position = compteur.position++;
    if (compteur.figee && !Peut_etre_garde(compteur, cle.empreinte)) {
        compteur.a_cote(compteur.contexte, cle, position);
        return;
    }
    if (Mot* deja = Chercher(compteur, liste.arene, cle)) {
        ++deja->nb;
        return;
    }
    if (compteur.figee) {
        compteur.a_cote(compteur.contexte, cle, position);
        return;
    }
    std::uint32_t poignee = 0;
    Mot* mot = ajoutTete(liste, cle, &poignee);
    Indexer(compteur, {cle.empreinte, poignee});
    if (compteur.a_part) {
        Poser_premier(mot, position);
        if (compteur.occupees >= compteur.capacite && compteur.pleine != nullptr)
            compteur.pleine(compteur.contexte);
    }
}

std::uint64_t Premier(const Mot* mot)
{
    std::uint64_t position;
    std::memcpy(&position, &mot->suivant, sizeof position);
    return position;
}

void Poser_premier(Mot* mot, std::uint64_t position)
{
    static_assert(sizeof(std::uintptr_t) == sizeof(std::uint64_t));
    std::memcpy(&mot->suivant, &position, sizeof position);
}

Mot* Record_de(const Liste_mots& liste, std::uint32_t poignee)
{
    return Record(liste.arene, poignee);
}

Cle Cle_de_record(const Mot* mot, std::uint32_t empreinte)
{
    const char* texte = Texte_de(mot);
    // Sixteen bytes are always there to load (see Allouer).
    return Cle_connue(texte, std::strlen(texte), empreinte);
}

Cle Cle_connue(const char* texte, std::size_t longueur, std::uint32_t empreinte)
{
    if (longueur >= COURT)
        return {texte, longueur, 0, 0, empreinte};
    // The masks keep the word's own bytes.
    const std::uint64_t tete = Charger_8(texte) & Masque_tete(longueur);
    const std::uint64_t suite = Charger_8(texte + 8) & Masque_suite(longueur);
    return {texte, longueur, tete, suite, empreinte};
}

void Combiner_mot(Compteur& compteur, Liste_mots& liste, const Cle& cle, std::int64_t fois, std::uint64_t premier)
{
    if (Mot* deja = Chercher(compteur, liste.arene, cle)) {
        deja->nb += fois;
        if (premier < Premier(deja))
            Poser_premier(deja, premier);
        return;
    }
    std::uint32_t poignee = 0;
    Mot* mot = ajoutTete(liste, cle, &poignee);
    mot->nb = fois;
    Poser_premier(mot, premier);
    Indexer(compteur, {cle.empreinte, poignee});
}

namespace {

// An arena emptied for records to come, in one piece.  What the old records leave in it is
// written over (see ajoutTete); the two spare units at its end, never written, stay zero.
void Rembobiner(Arene& arene)
{
    if (arene.blocs.size() > 1) {
        // One piece the size of all of them, so that the same records fit in it next time, as
        // far as a handle can name a place in one piece.
        std::size_t unites = arene.capacite;
        for (std::size_t k = 0; k + 1 < arene.blocs.size(); ++k)
            unites += arene.blocs[k].get_deleter().octets / 8 - 2;
        unites = std::min(unites, UNITES_PAR_BLOC - 2);
        arene.blocs.clear();
        arene.blocs.push_back(Nouveau_bloc_d_arene(unites + 2));
        arene.capacite = unites;
    }
    arene.utilise = 0;
}

void Vider_cases(Compteur& compteur)
{
    std::fill(compteur.cases.begin(), compteur.cases.end(), Case{0, 0});
    compteur.occupees = 0;
}

}  // namespace

void Vider_compteur(Compteur& compteur, Liste_mots& liste)
{
    Vider_cases(compteur);
    Rembobiner(liste.arene);
    liste.tete = nullptr;
}

void Garder_les_frequents(Compteur& compteur, Liste_mots& liste, Liste_mots& rechange, std::int64_t seuil)
{
    std::vector<Case> gardees;
    for (const Case& c : compteur.cases) {
        if (c.poignee == 0)
            continue;
        const Mot* mot = Record(liste.arene, c.poignee);
        if (mot->nb < seuil)
            continue;
        std::uint32_t poignee = 0;
        Mot* copie = ajoutTete(rechange, Cle_de_record(mot, c.empreinte), &poignee);
        copie->nb = mot->nb;
        Poser_premier(copie, Premier(mot));
        gardees.push_back({c.empreinte, poignee});
    }
    Vider_cases(compteur);
    compteur.gardes_du_gel.assign((std::size_t{1} << BITS_DU_GEL) / 64, 0);
    for (const Case& c : gardees) {
        Placer(compteur.cases, c);
        Noter_garde(compteur, c.empreinte);
    }
    compteur.occupees = gardees.size();
    std::swap(liste, rechange);
    Rembobiner(rechange.arene);
    rechange.tete = nullptr;
}

Mot* Compter_mot_fois(Compteur& compteur, Liste_mots& liste, const Cle& cle, std::int64_t fois)
{
    if (Mot* deja = Chercher(compteur, liste.arene, cle)) {
        deja->nb += fois;
        return deja;
    }
    std::uint32_t poignee = 0;
    Mot* nouveau = ajoutTete(liste, cle, &poignee);
    nouveau->nb = fois;
    Indexer(compteur, {cle.empreinte, poignee});
    return nouveau;
}

void Ajouter_au_lot(Compteur& compteur, Liste_mots& liste, const Cle& cle)
{
    // While the index and records stay in the caches, the pipeline only adds work.  The
    // index never shrinks, so the pipeline is empty whenever this way is taken.
    if (compteur.cases.size() < CASES_SANS_LOT) {
        Compter_mot(compteur, liste, cle);
        return;
    }
    const std::size_t masque = compteur.cases.size() - 1;
    __builtin_prefetch(&compteur.cases[cle.empreinte & masque]);
    if (compteur.suivant - compteur.premier >= DISTANCE_RECORD) {
        const Cle& plus_tot = compteur.lot[(compteur.suivant - DISTANCE_RECORD) % TAILLE_LOT];
        const Case& c = compteur.cases[plus_tot.empreinte & masque];
        if (c.poignee != 0)
            __builtin_prefetch(Record(liste.arene, c.poignee));
    }
    if (compteur.suivant - compteur.premier == TAILLE_LOT)
        Compter_le_plus_ancien(compteur, liste);
    compteur.lot[compteur.suivant++ % TAILLE_LOT] = cle;
}

void Remettre_mot(Compteur& compteur, Liste_mots& liste, const Cle& cle, std::uint64_t debut, std::uint64_t fin)
{
    if (compteur.observateur.mot != nullptr) {
        compteur.observateur.mot(compteur.observateur.contexte, cle, debut, fin);
        return;
    }
    Ajouter_au_lot(compteur, liste, cle);
}

void Vider_lot(Compteur& compteur, Liste_mots& liste)
{
    while (compteur.premier != compteur.suivant)
        Compter_le_plus_ancien(compteur, liste);
    // No key points into the texts kept any more: the last piece is kept for the next ones,
    // rather than given back and asked again at every block.
    Textes_gardes& gardes = compteur.gardes;
    if (gardes.morceaux.size() > 1)
        gardes.morceaux.erase(gardes.morceaux.begin(), gardes.morceaux.end() - 1);
    gardes.utilise = 0;
}

char* Reserver(Compteur& compteur, std::size_t octets)
{
    Textes_gardes& gardes = compteur.gardes;
    if (gardes.utilise + octets + MARGE_GARDE > gardes.capacite) {
        gardes.capacite = std::max(octets + MARGE_GARDE, TAILLE_MORCEAU_GARDE);
        gardes.morceaux.push_back(std::make_unique_for_overwrite<char[]>(gardes.capacite));
        gardes.utilise = 0;
    }
    char* place = gardes.morceaux.back().get() + gardes.utilise;
    gardes.utilise += octets;
    return place;
}

Cle Garder(Compteur& compteur, std::string_view texte)
{
    char* place = Reserver(compteur, texte.size());
    std::memcpy(place, texte.data(), texte.size());
    return Faire_cle_dans_bloc(reinterpret_cast<const unsigned char*>(place), 0, texte.size(),
                               texte.size() + MARGE_GARDE);
}

Cle Garder_en_minuscules(Compteur& compteur, const char* texte, std::size_t n)
{
    char* place = Reserver(compteur, n);
    for (std::size_t i = 0; i < n; ++i)
        place[i] = static_cast<char>(texte[i] >= 'A' && texte[i] <= 'Z' ? texte[i] + ('a' - 'A') : texte[i]);
    return Faire_cle_dans_bloc(reinterpret_cast<const unsigned char*>(place), 0, n, n + MARGE_GARDE);
}
