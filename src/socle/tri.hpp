// Records sorted by a key of bytes, in bounded memory: a listing of any length is sorted in
// runs held in memory, each run spilled sorted to a temporary file once the memory allowed is
// full, the runs merged as they are read back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// A record is its key, compared byte by byte as unsigned (memcmp), and what it carries.  Two
// records of the same key come out in the order they went in.
struct Tri {
    std::size_t memoire = std::size_t{32} << 20;  // what the run in memory may take
    std::string octets;  // the run in memory: each record's key then its load
    struct Enregistrement {
        std::size_t debut;
        std::uint32_t cle;
        std::uint32_t charge;
    };
    std::vector<Enregistrement> enregistrements;
    std::FILE* series = nullptr;  // the runs spilled, one after the other
    std::vector<std::uint64_t> bornes;  // where each run spilled ends
    int erreur = 0;  // errno of the temporary file
    bool triee = false;  // the records in memory are in order
    // The runs merged at once, at most; more are merged into fewer first.
    std::size_t fusionnees = 4096;
};

// False, with errno in `erreur`, when a run cannot be spilled.
bool Trier(Tri& tri, std::string_view cle, std::string_view charge);

// Hands each record's load to `rendre`, in the order of the keys, until it returns false.
// False, with errno in `erreur`, when a run cannot be read back.
template <class Rendre> bool Finir_le_tri(Tri& tri, Rendre rendre);
// The same over the records of `n` sorts (one a thread, each with its share of the memory),
// merged: of equal keys, those of the earlier sort first.  Any failure is in the first one's
// `erreur`.
template <class Rendre> bool Finir_les_tris(Tri* tris, std::size_t n, Rendre rendre);

void Fermer_le_tri(Tri& tri);

// Puts the records that a sort holds in memory in order, which the end of the sort does
// otherwise: so that several sorts may do it each on its own thread first.
void Trier_la_memoire(Tri& tri);

// ---- What the template calls ----

// The records, sorted, one at a time: a run in memory, or the runs spilled merged.
struct Lecture_triee;
Lecture_triee* Lire_les_tris(Tri* tris, std::size_t n);
// The next record's load, or false at the end (or on a read error, in the sort's `erreur`).
bool Suivant_trie(Lecture_triee& lecture, std::string_view& charge);
void Fermer_la_lecture(Lecture_triee* lecture);

template <class Rendre> bool Finir_les_tris(Tri* tris, std::size_t n, Rendre rendre)
{
    Lecture_triee* lecture = Lire_les_tris(tris, n);
    if (lecture == nullptr)
        return false;
    std::string_view charge;
    while (Suivant_trie(*lecture, charge))
        if (!rendre(charge))
            break;
    Fermer_la_lecture(lecture);
    return tris[0].erreur == 0;
}

template <class Rendre> bool Finir_le_tri(Tri& tri, Rendre rendre)
{
    return Finir_les_tris(&tri, 1, rendre);
}
