#include "mots.hpp"

#include "lecture.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

// A word is a maximal run of bytes holding none of these ten.  Line feed, tab, apostrophe
// and hyphen are deliberately absent: «aujourd'hui» and «porte-monnaie» must stay one word,
// and the program counts words within a line's flow, not lines, so a line feed joins the
// bytes on either side of it into one word.  The zero byte is no delimiter either, but ends
// the text of its word: the rest of its run belongs to no word.
enum Classe : unsigned char { ORDINAIRE, DELIMITEUR, ZERO };

constexpr std::array<unsigned char, 256> Faire_classes()
{
    std::array<unsigned char, 256> classes{};
    for (unsigned char d : {' ', '!', '"', '(', ')', ',', '.', ':', ';', '?'})
        classes[d] = DELIMITEUR;
    classes[0] = ZERO;
    return classes;
}

constexpr std::array<unsigned char, 256> CLASSES = Faire_classes();

// The first byte of octets[i, n) that is a delimiter or a zero byte, or n.  Every such byte
// is below 0x40, and almost every byte of a text is not, so eight bytes at a time are
// tested for a byte below 0x40: (v - 0x40..) & ~v & 0x80.. marks exactly the lowest such
// byte (borrows only disturb the bytes above it), which the table then judges.
std::size_t Fin_de_course(const unsigned char* octets, std::size_t i, std::size_t n)
{
    constexpr std::uint64_t UNS = 0x0101010101010101ull;
    while (i + 8 <= n) {
        std::uint64_t v;
        std::memcpy(&v, octets + i, 8);
        if constexpr (std::endian::native != std::endian::little)
            v = __builtin_bswap64(v);
        const std::uint64_t bas = (v - 0x40 * UNS) & ~v & (0x80 * UNS);
        if (bas == 0) {
            i += 8;
            continue;
        }
        i += static_cast<std::size_t>(std::countr_zero(bas)) / 8;
        if (CLASSES[octets[i]] != ORDINAIRE)
            return i;
        ++i;
    }
    while (i < n && CLASSES[octets[i]] == ORDINAIRE)
        ++i;
    return i;
}

// A word as the index sees it: its text, its first eight bytes as one number (zeros past
// the end of a shorter word) and the low bits of its hash.
struct Cle {
    std::string_view texte;
    std::uint64_t tete;
    std::uint32_t empreinte;
};

constexpr std::uint64_t K = 0x9E3779B97F4A7C15ull;

// The first min(n, 8) bytes at p, in memory order, the rest zero.
std::uint64_t Charger(const char* p, std::size_t n)
{
    std::uint64_t v = 0;
    std::memcpy(&v, p, n < 8 ? n : 8);
    return v;
}

// Keeps the first n (< 8) bytes, in memory order, of an eight-byte load.
std::uint64_t Garder(std::uint64_t v, std::size_t n)
{
    if constexpr (std::endian::native == std::endian::little)
        return v & ((std::uint64_t{1} << (8 * n)) - 1);
    else
        return v & ~(~std::uint64_t{0} >> (8 * n));
}

std::uint64_t Avalancher(std::uint64_t h)
{
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return h;
}

// Words of more than eight bytes: eight bytes at a time through a multiply and a shift.
std::uint64_t Hacher_long(std::string_view mot)
{
    const std::size_t n = mot.size();
    std::uint64_t h = K * n;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, mot.data() + i, 8);
        h = (h ^ v) * K;
        h ^= h >> 29;
    }
    return Avalancher((h ^ Charger(mot.data() + i, n - i)) * K);
}

// Hash for short keys, ending in an avalanche so that the low bits used as the slot number
// depend on every byte.  Most words hold eight bytes or fewer: for them, `tete` is the whole
// word and the hash one multiply and the avalanche.
inline std::uint64_t Hacher(std::string_view mot, std::uint64_t tete)
{
    if (mot.size() <= 8)
        return Avalancher((tete ^ (K * mot.size())) * K);
    return Hacher_long(mot);
}

Cle Faire_cle(std::string_view mot)
{
    const std::uint64_t tete = Charger(mot.data(), mot.size());
    return {mot, tete, static_cast<std::uint32_t>(Hacher(mot, tete))};
}

// The same key for the word octets[debut, fin) of a block of n bytes, with one load of its
// first eight bytes when the block holds them.
Cle Faire_cle_dans_bloc(const unsigned char* octets, std::size_t debut, std::size_t fin, std::size_t n)
{
    const std::string_view mot(reinterpret_cast<const char*>(octets) + debut, fin - debut);
    if (debut + 8 > n)
        return Faire_cle(mot);
    std::uint64_t tete;
    std::memcpy(&tete, octets + debut, 8);
    if (mot.size() < 8)
        tete = Garder(tete, mot.size());
    return {mot, tete, static_cast<std::uint32_t>(Hacher(mot, tete))};
}

// A record's text is stored with zeros up to eight bytes at least, so that its first eight
// bytes can be loaded whatever its length.
bool Meme_texte(const Mot* mot, const Cle& cle)
{
    if (mot->longueur != cle.texte.size())
        return false;
    if (cle.texte.size() <= 8) {
        std::uint64_t tete;
        std::memcpy(&tete, mot->texte, 8);
        return tete == cle.tete;
    }
    return std::memcmp(mot->texte, cle.texte.data(), cle.texte.size()) == 0;
}

// The record and its text in one allocation, the text zero-padded to eight bytes at least
// (see Meme_texte).
Mot* Nouveau_mot(Liste_mots liste, const Cle& cle)
{
    const std::size_t place = std::max<std::size_t>(cle.texte.size() + 1, 8);
    void* bloc = ::operator new(sizeof(Mot) + place);
    char* texte = static_cast<char*>(bloc) + sizeof(Mot);
    std::memset(texte, 0, place);
    std::memcpy(texte, cle.texte.data(), cle.texte.size());
    return new (bloc) Mot{texte, 1, liste, cle.texte.size(), 0, cle.empreinte};
}

// Open addressing with linear probing over the records of the list.  Kept at most half
// full, so that a probe seldom goes past its first slot.  It only finds records: the list
// keeps their order and owns them.
struct Index {
    std::vector<Mot*> cases;
    std::size_t occupees = 0;
};

void Placer(Index& index, Mot* mot)
{
    const std::size_t masque = index.cases.size() - 1;
    std::size_t i = mot->empreinte & masque;
    while (index.cases[i] != nullptr)
        i = (i + 1) & masque;
    index.cases[i] = mot;
}

void Agrandir(Index& index)
{
    std::vector<Mot*> anciennes(index.cases.empty() ? 1024 : 2 * index.cases.size(), nullptr);
    anciennes.swap(index.cases);
    // Each record is visited for its hash; fetching a few slots ahead hides the misses.
    constexpr std::size_t AVANCE = 16;
    for (std::size_t i = 0; i < anciennes.size(); ++i) {
        if (i + AVANCE < anciennes.size() && anciennes[i + AVANCE] != nullptr)
            __builtin_prefetch(anciennes[i + AVANCE]);
        if (anciennes[i] != nullptr)
            Placer(index, anciennes[i]);
    }
}

void Indexer(Index& index, Mot* mot)
{
    if (2 * (index.occupees + 1) > index.cases.size())
        Agrandir(index);
    Placer(index, mot);
    ++index.occupees;
}

Mot* Chercher(const Index& index, const Cle& cle)
{
    if (index.cases.empty())
        return nullptr;
    const std::size_t masque = index.cases.size() - 1;
    for (std::size_t i = cle.empreinte & masque; index.cases[i] != nullptr; i = (i + 1) & masque) {
        Mot* candidat = index.cases[i];
        if (candidat->empreinte == cle.empreinte && Meme_texte(candidat, cle))
            return candidat;
    }
    return nullptr;
}

// Most words of a large text are looked up in an index and records that no longer fit the
// caches, so that one lookup at a time would wait on memory for each word.  Words therefore
// go through a short pipeline: the slot of a word is fetched as it is met, the record that
// the slot points to DISTANCE_FICHE words later, and the word is counted when the pipeline
// is full, always in the order of the text, so that the list comes out exactly as a plain
// scan would build it.
constexpr std::size_t TAILLE_LOT = 32;
constexpr std::size_t DISTANCE_FICHE = 12;

struct Comptage {
    Liste_mots liste;
    Index index;
    std::string report;  // the text of a run that goes on past the end of a block
    bool ignorer = false;  // a zero byte has ended the text of the run under way
    std::array<Cle, TAILLE_LOT> lot{};
    std::size_t premier = 0;  // the oldest word not yet counted, as a running number
    std::size_t suivant = 0;  // the running number of the next word to come
};

void Compter_mot(Comptage& comptage, const Cle& cle)
{
    if (Mot* deja = Chercher(comptage.index, cle)) {
        ++deja->nb;
        return;
    }
    comptage.liste = Nouveau_mot(comptage.liste, cle);
    Indexer(comptage.index, comptage.liste);
}

void Compter_le_plus_ancien(Comptage& comptage)
{
    Compter_mot(comptage, comptage.lot[comptage.premier++ % TAILLE_LOT]);
}

void Vider_lot(Comptage& comptage)
{
    while (comptage.premier != comptage.suivant)
        Compter_le_plus_ancien(comptage);
}

// The text of `cle` must stay valid until the pipeline is emptied: the caller empties it
// before the block it points into is overwritten.
void Ajouter_au_lot(Comptage& comptage, const Cle& cle)
{
    const std::vector<Mot*>& cases = comptage.index.cases;
    const std::size_t masque = cases.size() - 1;
    if (!cases.empty()) {
        __builtin_prefetch(&cases[cle.empreinte & masque]);
        if (comptage.suivant - comptage.premier >= DISTANCE_FICHE) {
            const Cle& plus_tot = comptage.lot[(comptage.suivant - DISTANCE_FICHE) % TAILLE_LOT];
            if (const Mot* candidat = cases[plus_tot.empreinte & masque])
                __builtin_prefetch(candidat);
        }
    }
    if (comptage.suivant - comptage.premier == TAILLE_LOT)
        Compter_le_plus_ancien(comptage);
    // Field by field: a copy of the whole record, just built in pieces on the stack, would
    // reload it wider than it was stored and stall on the store forwarding.
    Cle& place = comptage.lot[comptage.suivant++ % TAILLE_LOT];
    place.texte = cle.texte;
    place.tete = cle.tete;
    place.empreinte = cle.empreinte;
}

// For the text carried in `report`, which is about to be reused: counted at once, after the
// words met before it.
void Compter_report(Comptage& comptage)
{
    Vider_lot(comptage);
    if (!comptage.report.empty())
        Compter_mot(comptage, Faire_cle(comptage.report));
    comptage.report.clear();
}

// Splits one block into words.  A run that reaches the end of the block is carried in
// `report` and goes on with the next block, so that block boundaries never split a word.
// Runs that lie wholly inside the block are counted straight from it, without a copy.
void Decouper_bloc(const unsigned char* octets, std::size_t n, void* contexte)
{
    Comptage& comptage = *static_cast<Comptage*>(contexte);
    const char* texte = reinterpret_cast<const char*>(octets);
    std::size_t i = 0;
    while (i < n) {
        const std::size_t debut = i;
        i = Fin_de_course(octets, i, n);
        const std::string_view morceau(texte + debut, i - debut);
        if (i == n) {
            if (!comptage.ignorer)
                comptage.report.append(morceau);
            break;
        }
        if (CLASSES[octets[i]] == ZERO) {
            if (!comptage.ignorer)
                comptage.report.append(morceau);
            comptage.ignorer = true;
            ++i;
            continue;
        }
        if (comptage.report.empty()) {
            if (!comptage.ignorer && i > debut)
                Ajouter_au_lot(comptage, Faire_cle_dans_bloc(octets, debut, i, n));
        } else {
            if (!comptage.ignorer)
                comptage.report.append(morceau);
            Compter_report(comptage);
        }
        comptage.ignorer = false;
        ++i;
    }
    Vider_lot(comptage);
}

// 0.0 / 0.0 must be computed when the program runs, as the platform computes it (a NaN with
// its sign bit set on x86-64), not folded by the compiler into a NaN of its own.
double Diviser(std::int64_t dividende, std::int64_t diviseur)
{
    volatile double haut = static_cast<double>(dividende);
    volatile double bas = static_cast<double>(diviseur);
    return haut / bas;
}

// The line "Le mot %s apparait %d fois et a comme pourcentage relatif %f %%\n", put
// together by hand: printf spends most of a large ranking parsing that format again for
// every word.  to_chars with a precision of 6 writes exactly what %f writes.
void Ligne_de_frequence(std::string& ligne, const Mot* mot, double pourcentage)
{
    char chiffres[400];
    ligne.assign("Le mot ");
    ligne.append(mot->texte, mot->longueur);
    ligne.append(" apparait ");
    ligne.append(chiffres, std::to_chars(chiffres, chiffres + sizeof chiffres, mot->nb).ptr);
    ligne.append(" fois et a comme pourcentage relatif ");
    ligne.append(chiffres,
                 std::to_chars(chiffres, chiffres + sizeof chiffres, pourcentage, std::chars_format::fixed, 6).ptr);
    ligne.append(" %\n");
}

}  // namespace

Mot* ajoutTete(Liste_mots liste, std::string_view mot)
{
    return Nouveau_mot(liste, Faire_cle(mot));
}

void Liberer_liste(Liste_mots liste)
{
    while (liste != nullptr) {
        Mot* suivant = liste->suivant;
        ::operator delete(liste);
        liste = suivant;
    }
}

Liste_mots Extraire_mot(Liste_mots liste)
{
    Comptage comptage{liste, {}, {}, false, {}, 0, 0};
    for (Mot* mot = liste; mot != nullptr; mot = mot->suivant)
        Indexer(comptage.index, mot);
    std::size_t taille = 0;
    if (!Lire_fichier(NomduFichier, Decouper_bloc, &comptage, &taille)) {
        std::printf("Le fichier n'existe pas !!!\n");
        return liste;
    }
    if (taille == 0) {
        std::printf("Le fichier texte est vide !!!\n");
        return liste;
    }
    // The end of the file ends the run under way.
    Compter_report(comptage);
    return comptage.liste;
}

std::int64_t Nb_mot(Liste_mots liste, int silencieux)
{
    std::int64_t total = 0;
    for (const Mot* mot = liste; mot != nullptr; mot = mot->suivant)
        total += mot->nb;
    if (silencieux == 0)
        std::printf("Le texte contient %" PRId64 " mots au total.\n", total);
    return total;
}

// The in-place selection takes, pass after pass, the first record of the list with the
// largest count not yet printed.  A stable sort by decreasing count of the records in list
// order yields the same sequence in O(n log n) instead of one walk per printed word.
// The counts travel with the pointers so that the sort compares without visiting records
// scattered over the heap.
std::vector<Mot*> Ordre_frequence(Liste_mots liste)
{
    struct Rang {
        std::int64_t nb;
        Mot* mot;
    };
    std::vector<Rang> rangs;
    for (Mot* mot = liste; mot != nullptr; mot = mot->suivant)
        if (mot->deja_affiche == 0 && mot->nb > 0)
            rangs.push_back({mot->nb, mot});
    std::stable_sort(rangs.begin(), rangs.end(), [](const Rang& a, const Rang& b) { return a.nb > b.nb; });
    std::vector<Mot*> ordre;
    ordre.reserve(rangs.size());
    for (const Rang& rang : rangs)
        ordre.push_back(rang.mot);
    return ordre;
}

void Frequence_mot(Liste_mots liste)
{
    const std::int64_t total = Nb_mot(liste, 1);
    std::string ligne;
    for (Mot* mot : Ordre_frequence(liste)) {
        mot->deja_affiche = 1;
        const double pourcentage = static_cast<double>(mot->nb) * 100.0 / static_cast<double>(total);
        Ligne_de_frequence(ligne, mot, pourcentage);
        std::fwrite(ligne.data(), 1, ligne.size(), stdout);
    }
}

void Moyenne_char(Liste_mots liste)
{
    const std::int64_t total = Nb_mot(liste, 1);
    std::int64_t somme = 0;
    for (const Mot* mot = liste; mot != nullptr; mot = mot->suivant)
        somme += static_cast<std::int64_t>(mot->longueur) * mot->nb;
    std::printf("La moyenne de caractères par mot est %f\n", Diviser(somme, total));
}
