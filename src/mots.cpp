#include "mots.hpp"

#include "lecture.hpp"

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

// A word is a maximal run of bytes holding none of these ten.  Line feed, tab, apostrophe
// and hyphen are deliberately absent: «aujourd'hui» and «porte-monnaie» stay one word, and
// a line feed joins the bytes on either side of it into one word, as the program has always
// counted.  The zero byte is no delimiter either, but ends the text of its word: the rest of
// its run belongs to no word.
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

// Hash for short keys: eight bytes at a time through a multiply and a shift, then a final
// avalanche so that the low bits used as the slot number depend on every byte.
std::uint64_t Hacher(std::string_view mot)
{
    constexpr std::uint64_t K = 0x9E3779B97F4A7C15ull;
    const char* p = mot.data();
    std::size_t n = mot.size();
    std::uint64_t h = K ^ n;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        h = (h ^ v) * K;
        h ^= h >> 29;
    }
    std::uint64_t reste = 0;
    for (std::size_t i = 0; i < n; ++i)
        reste |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    h = (h ^ reste) * K;
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return h;
}

// `texte` holds no zero byte but its terminator, so a mismatch is found at the latest there
// and nothing past the record's text is read.
bool Meme_texte(const Mot* mot, std::string_view candidat)
{
    for (std::size_t i = 0; i < candidat.size(); ++i)
        if (mot->texte[i] != candidat[i])
            return false;
    return mot->texte[candidat.size()] == '\0';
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
    for (Mot* mot : anciennes)
        if (mot != nullptr)
            Placer(index, mot);
}

void Indexer(Index& index, Mot* mot)
{
    if (2 * (index.occupees + 1) > index.cases.size())
        Agrandir(index);
    Placer(index, mot);
    ++index.occupees;
}

Mot* Chercher(const Index& index, std::string_view mot, std::uint32_t empreinte)
{
    if (index.cases.empty())
        return nullptr;
    const std::size_t masque = index.cases.size() - 1;
    for (std::size_t i = empreinte & masque; index.cases[i] != nullptr; i = (i + 1) & masque) {
        Mot* candidat = index.cases[i];
        if (candidat->empreinte == empreinte && Meme_texte(candidat, mot))
            return candidat;
    }
    return nullptr;
}

struct Comptage {
    Liste_mots liste;
    Index index;
    std::string report;   // the text of a run that goes on past the end of a block
    bool ignorer = false; // a zero byte has ended the text of the run under way
};

void Compter_mot(Comptage& comptage, std::string_view mot)
{
    if (mot.empty())
        return;
    const auto empreinte = static_cast<std::uint32_t>(Hacher(mot));
    if (Mot* deja = Chercher(comptage.index, mot, empreinte)) {
        ++deja->nb;
        return;
    }
    comptage.liste = ajoutTete(comptage.liste, mot);
    Indexer(comptage.index, comptage.liste);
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
        while (i < n && CLASSES[octets[i]] == ORDINAIRE)
            ++i;
        const std::string_view morceau(texte + debut, i - debut);
        if (i == n) {
            if (!comptage.ignorer)
                comptage.report.append(morceau);
            return;
        }
        if (CLASSES[octets[i]] == ZERO) {
            if (!comptage.ignorer)
                comptage.report.append(morceau);
            comptage.ignorer = true;
            ++i;
            continue;
        }
        if (comptage.report.empty()) {
            Compter_mot(comptage, comptage.ignorer ? std::string_view() : morceau);
        } else {
            if (!comptage.ignorer)
                comptage.report.append(morceau);
            Compter_mot(comptage, comptage.report);
            comptage.report.clear();
        }
        comptage.ignorer = false;
        ++i;
    }
}

// 0.0 / 0.0 must be computed when the program runs, as the platform computes it (a NaN with
// its sign bit set on x86-64), not folded by the compiler into a NaN of its own.
double Diviser(std::int64_t dividende, std::int64_t diviseur)
{
    volatile double haut = static_cast<double>(dividende);
    volatile double bas = static_cast<double>(diviseur);
    return haut / bas;
}

}  // namespace

Mot* ajoutTete(Liste_mots liste, std::string_view mot)
{
    void* bloc = ::operator new(sizeof(Mot) + mot.size() + 1);
    char* texte = static_cast<char*>(bloc) + sizeof(Mot);
    std::memcpy(texte, mot.data(), mot.size());
    texte[mot.size()] = '\0';
    return new (bloc) Mot{texte, 1, 0, static_cast<std::uint32_t>(Hacher(mot)), liste};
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
    Comptage comptage{liste, {}, {}, false};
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
    Compter_mot(comptage, comptage.report);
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
std::vector<Mot*> Ordre_frequence(Liste_mots liste)
{
    std::vector<Mot*> ordre;
    for (Mot* mot = liste; mot != nullptr; mot = mot->suivant)
        if (mot->deja_affiche == 0 && mot->nb > 0)
            ordre.push_back(mot);
    std::stable_sort(ordre.begin(), ordre.end(), [](const Mot* a, const Mot* b) { return a->nb > b->nb; });
    return ordre;
}

void Frequence_mot(Liste_mots liste)
{
    const std::int64_t total = Nb_mot(liste, 1);
    for (Mot* mot : Ordre_frequence(liste)) {
        mot->deja_affiche = 1;
        const double pourcentage = static_cast<double>(mot->nb) * 100.0 / static_cast<double>(total);
        std::printf("Le mot %s apparait %" PRId64 " fois et a comme pourcentage relatif %f %%\n", mot->texte, mot->nb,
                    pourcentage);
    }
}

void Moyenne_char(Liste_mots liste)
{
    const std::int64_t total = Nb_mot(liste, 1);
    std::int64_t somme = 0;
    for (const Mot* mot = liste; mot != nullptr; mot = mot->suivant)
        somme += static_cast<std::int64_t>(std::strlen(mot->texte)) * mot->nb;
    std::printf("La moyenne de caractères par mot est %f\n", Diviser(somme, total));
}
