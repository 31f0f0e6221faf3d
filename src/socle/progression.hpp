// The progress line of a long reading, on standard error when it is a terminal.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

struct Progression {
    bool terminal = false;  // standard error is a terminal: the line may be shown
    std::uint64_t attendu = 0;  // the size of the text, 0 when unknown
    std::chrono::steady_clock::time_point debut;  // of the reading, for the rate
    std::chrono::steady_clock::time_point prochain;  // when the line may next be written
    std::size_t largeur = 0;  // of the line on the screen, 0 while none is shown
};

Progression Commencer_progression(std::uint64_t attendu);

// `lus` bytes have been read so far.
void Avancer(Progression& progression, std::uint64_t lus);

// Waits until `descripteur` has something to read, renewing the line meanwhile, so that a
// slow pipe shows its progress while it makes the reading wait.
void Attendre_lecture(Progression& progression, int descripteur, std::uint64_t lus);

// Erases the line, if one was shown, so that the screen is as if it had never been there.
void Finir_progression(Progression& progression);

// What the line says, `lus` bytes read in `secondes`: for a text of known size (`attendu`)
// «lecture : 17 % — 174,2 Mio sur 1,0 Gio — 1,9 Gio/s — reste 0,4 s», else the bytes read and
// the rate.  Sizes in binary units with a decimal comma, as French writes them for a person.
std::string Texte_de_progression(std::uint64_t attendu, std::uint64_t lus, double secondes);

// What to write to put `texte` in place of the line shown: back to its start, the text, and
// blanks over what a longer line before it left; the width shown is updated.
std::string Remplacer_ligne(Progression& progression, const std::string& texte);
