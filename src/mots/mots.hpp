// Word statistics: the distinct words of the text, their counts, their ranking and mean, as
// the dialogue's word menu and the report write them.
//
// The folder's flow: a rule (regle.hpp) cuts the bytes into words (decoupage.hpp for the
// byte rule, lettres.hpp for the letter rule) inside an Extraction (extraction.hpp), which
// hands each word to the index of distinct words (index.hpp) or to an observer in its place;
// the index makes one record per distinct word (liste.hpp), the list that everything above
// reads; segments.hpp counts the runs of words beside them.
#pragma once

#include "entree/lecture.hpp"
#include "mots/extraction.hpp"
#include "mots/liste.hpp"
#include "mots/regle.hpp"
#include "socle/memoire.hpp"
#include "socle/sortie.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

// Counts the words of the file named by NomduFichier and returns their list.  The dialogue
// hands in the empty list; a list handed in filled is released first, so that the result is
// always the list of the file alone.  A missing or empty file is reported on standard output.
Liste_mots Extraire_mot(Liste_mots liste, Regle regle = {});

// The line that the word side writes for a text that opened but held no byte.
void Ecrire_texte_vide();

// What the word menu writes under itself after reading the text: a missing or empty file.
void Ecrire_lecture_des_mots(const Lecture& lecture);

// The sum of the counts; printed too when `silencieux` is 0.
std::int64_t Nb_mot(const Liste_mots& liste, int silencieux);

// The records not yet printed, in the order of the ranking: decreasing count, and among
// equal counts the order of the list.
using Ordre = std::vector<Mot*, Allocateur_systeme<Mot*>>;
Ordre Ordre_frequence(const Liste_mots& liste);

void Ecrire_nombre_de_mots(std::int64_t total, Style style);
// Prints the first `limite` lines of the ranking, marking each record printed.
// A last column that a ranking in columns gives each word: its header, and what writes its
// field for a word into the buffer.
struct Colonne_en_plus {
    const char* titre;
    void (*ecrire)(Tampon& tampon, const Mot* mot, const void* contexte, Style style);
    const void* contexte;
};
void Ecrire_frequences(Liste_mots& liste, std::size_t limite, Style style, const Colonne_en_plus* plus = nullptr);
// The first `limite` entries of the ranking as a bar chart (graphique.hpp), marked printed.
void Dessiner_frequences(Liste_mots& liste, std::size_t limite);
// The same rankings of the segments (segments.hpp) that occur twice at least, relative to all
// the segments of the text.  In a page, `longueur` names their words' number.
void Ecrire_segments(Liste_mots& segments, std::size_t limite, Style style, std::size_t longueur = 0);
void Dessiner_segments(Liste_mots& segments, std::size_t limite);
// The summary: lines (`lignes`, counted from the text), words, distinct words, words used once,
// and the longest word, in the unit of the mean, the first in the text among equals.
// With `vides`, the stop words (MOT_VIDE) are left out of the hapaxes and the longest word,
// and a line says how many occurrences they make.
void Ecrire_resume(const Liste_mots& liste, std::uint64_t lignes, Style style, Regle regle, bool vides = false);
// The mean counts bytes under the byte rule, code points under the letter rule.
void Ecrire_moyenne(const Liste_mots& liste, Style style, Regle regle = {});

void Frequence_mot(Liste_mots& liste);
void Moyenne_char(const Liste_mots& liste);
