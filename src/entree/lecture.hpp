// Reading the text, shared by the character and word statistics: the file named by the user,
// or a descriptor already open (standard input), handed over in blocks.
//
// The input (entree/): a reader (Lire_fichier, Lire_descripteur) hands each block of the
// text to a Traiter_bloc, and says in a Lecture how the reading went; a text in another
// encoding passes through a Decodage first, which converts each block to UTF-8 with ICU
// (encodage.hpp), so that everything above is handed UTF-8 or raw bytes, never an encoding.
#pragma once

#include "entree/encodage.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <sys/types.h>

// The name of the text file; written once, at start-up, by the dialogue.
extern std::string NomduFichier;

// Receives each block of the text in turn; `contexte` is the caller's own state.
using Traiter_bloc = void (*)(const unsigned char* octets, std::size_t n, void* contexte);

// Which state of a file was read: a regular file's size and last modification.  A pipe or a
// terminal has none, and is read as a stream, whatever it gives.
struct Version {
    std::uint64_t taille = 0;
    std::int64_t modification = 0;  // nanoseconds since the epoch
    std::int64_t blocs = 0;  // 0 for the files that the kernel makes up as they are read (/proc, /sys)
    bool ordinaire = false;
};

Version Version_du_descripteur(int descripteur);

// Whether two readings were of one state of a file: its size and its time.
bool Meme_version(const Version& a, const Version& b);

// Whether a regular file that was `avant` when its reading began is so still: a file that
// changed while it was read has a count of neither of its states.
bool Inchange(const Version& avant, int descripteur);

// How one reading went.  A text that could not be opened has been read not at all; one whose
// read failed has been handed over up to the failure.
struct Lecture {
    bool ouvert = false;
    int erreur = 0;  // errno of the failed open or read, 0 when the text was read to its end
    std::uint64_t taille = 0;  // bytes handed over
    Version version;  // the file's state when its reading began
    bool change = false;  // it changed while it was read (its size, its time, or a read that stopped short)
    // For a text read in another encoding (-e): how it was settled, and the sequences that it
    // does not define, each counted as U+FFFD.
    std::optional<Choix_d_encodage> encodage;
    std::uint64_t indefinies = 0;
    // The first bytes of a text read from a descriptor, which cannot be read again: what the
    // detector looks at to name a likely encoding.
    std::string debut;
};

// Reads the file `nom` once, from its first byte to its end.
Lecture Lire_fichier(const std::string& nom, Traiter_bloc traiter, void* contexte);

// The same for a descriptor that is already open, read from where it stands to its end.
Lecture Lire_descripteur(int descripteur, Traiter_bloc traiter, void* contexte);

// A text in another encoding, read by Lire_fichier or Lire_descripteur: each block converted
// to UTF-8 before `traiter` gets it.  The encoding is settled on the first block, which the
// reader gives whole (DEBUT_POUR_DETECTER bytes at least) unless the text is shorter.
struct Decodage {
    Demande_d_encodage demande;
    Traiter_bloc traiter = nullptr;
    void* contexte = nullptr;
    std::optional<Choix_d_encodage> choix;
    Conversion conversion;
    std::uint64_t converti = 0;  // bytes of UTF-8 handed over
};

// On the first block, the encoding settled and the converter made; the byte order mark, if
// any, is then skipped in `octets`.
void Regler_decodage(Decodage& decodage, const unsigned char*& octets, std::size_t& n);

// A Traiter_bloc: `contexte` is the Decodage.
void Convertir_bloc(const unsigned char* octets, std::size_t n, void* contexte);
// The end of the text: what a character left under way is handed over, and `lecture` tells
// the encoding, the sequences it does not define, and the bytes of UTF-8 handed over.
void Finir_decodage(Decodage& decodage, Lecture& lecture);

// A pipe's buffer made as large as the system allows an unprivileged process (1 MiB on
// Linux), so that the writer and this reader each move that much at each wake-up rather
// than 64 KiB; anything else is left as it is.
void Agrandir_le_tube(int descripteur);

// Reads up to `n` bytes of the file at `position` into `tampon`, retrying a read that a
// signal interrupts: the bytes read, 0 at the end of the file, -1 with errno on failure.
ssize_t Lire_a(int descripteur, void* tampon, std::size_t n, std::uint64_t position);

struct Progression;

// Reads up to `taille` bytes into `octets`, as many as the text gives before its end (`fin`
// set then, and lecture.erreur on a failure), retrying a read that a signal interrupts and
// renewing the progress line; counts them in lecture.taille.
std::size_t Remplir_tampon(int descripteur, unsigned char* octets, std::size_t taille, Lecture& lecture,
                           Progression& progression, bool& fin);
