// The progress line of a long reading, on standard error when it is a terminal.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

struct Progression {
    bool terminal = false;  // standard error is a terminal: the line may be shown
    std::uint64_t attendu = 0;  // the size of the text, 0 when unknown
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
