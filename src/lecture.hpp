// Reading the text, shared by the character and word statistics: the file named by the user,
// or a descriptor already open (standard input), handed over in blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The name of the text file; written once, at start-up, by the dialogue.
extern std::string NomduFichier;

// Receives each block of the text in turn; `contexte` is the caller's own state.
using Traiter_bloc = void (*)(const unsigned char* octets, std::size_t n, void* contexte);

// How one reading went.  A text that could not be opened has been read not at all; one whose
// read failed has been handed over up to the failure.
struct Lecture {
    bool ouvert = false;
    int erreur = 0;  // errno of the failed open or read, 0 when the text was read to its end
    std::uint64_t taille = 0;  // bytes handed over
};

// Reads the file `nom` once, from its first byte to its end.
Lecture Lire_fichier(const std::string& nom, Traiter_bloc traiter, void* contexte);

// The same for a descriptor that is already open, read from where it stands to its end.
Lecture Lire_descripteur(int descripteur, Traiter_bloc traiter, void* contexte);

// A pipe's buffer made as large as the system allows an unprivileged process (1 MiB on
// Linux), so that the writer and this reader each move that much at each wake-up rather
// than 64 KiB; anything else is left as it is.
void Agrandir_le_tube(int descripteur);

struct Progression;

// Reads up to `taille` bytes into `octets`, as many as the text gives before its end (`fin`
// set then, and lecture.erreur on a failure), retrying a read that a signal interrupts and
// renewing the progress line; counts them in lecture.taille.
std::size_t Remplir_tampon(int descripteur, unsigned char* octets, std::size_t taille, Lecture& lecture,
                           Progression& progression, bool& fin);
