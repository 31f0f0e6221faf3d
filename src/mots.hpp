// Word statistics: the distinct words of the text file, their counts and lengths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// One distinct word.  The record and its text are one allocation: `texte` points just
// past the record, zero-terminated, and holds the whole word however long it is.
struct Mot {
    const char* texte;
    std::int64_t nb;
    Mot* suivant;
    std::size_t longueur;  // of `texte`, without its terminator
    std::int32_t deja_affiche;
    std::uint32_t empreinte;  // low bits of the text's hash, kept so the index can grow without rehashing
};

// The head of the list, null when empty: distinct words in the reverse order of their first
// occurrence in the file.
using Liste_mots = Mot*;

// Makes a record for `mot` (non-empty, without zero byte) in front of `liste`; returns it.
Mot* ajoutTete(Liste_mots liste, std::string_view mot);

// Counts the words of the file named by NomduFichier into `liste` and returns the list.
// A missing or empty file is reported on standard output.
Liste_mots Extraire_mot(Liste_mots liste);

void Liberer_liste(Liste_mots liste);

// The sum of the counts; printed too when `silencieux` is 0.
std::int64_t Nb_mot(Liste_mots liste, int silencieux);

// The records not yet printed, in the order of the ranking: decreasing count, and among
// equal counts the order of the list.
std::vector<Mot*> Ordre_frequence(Liste_mots liste);

void Frequence_mot(Liste_mots liste);
void Moyenne_char(Liste_mots liste);
