// Several files counted as one corpus on every core: the ranges of each file, and the files
// one after the other, numbered in their order and taken by the threads as they come, so that
// a corpus of many small files keeps every core as busy as one large file does.  Each file's
// words end where it ends; the list is the one that the texts counted one after the other
// give (partiel/corpus.hpp).
#pragma once

#include "comptage/passe.hpp"
#include "entree/lecture.hpp"

#include <cstdint>
#include <string>
#include <vector>

// What the counting says of each file: of one state, read whole, or why not.
struct Texte_du_corpus {
    Version version;
    int erreur = 0;
    bool change = false;
    std::uint64_t lus = 0;
    std::uint64_t invalides = 0;  // its bytes that are not UTF-8, under -L or -u
};

// A stretch of one of the files, its bytes [debut, fin): a text of its own, as a part that
// key lines mark off or a slice of the corpus is.
struct Troncon {
    std::uint32_t fichier = 0;
    std::uint64_t debut = 0;
    std::uint64_t fin = 0;
};

// How a stretch was read: its bytes, those that are not UTF-8, a failed read, or a file that
// ended short of it.
struct Troncon_lu {
    std::uint64_t lus = 0;
    std::uint64_t invalides = 0;
    int erreur = 0;
    bool court = false;
    int dernier = -1;  // its last byte, -1 for none
};

// Whether stretches can be counted on every core: threads, and nothing that one loop alone
// counts (an encoding to convert, an observer, segments).
bool Troncons_en_plages(const Travail& travail);

// Counts the stretches, of the files `noms` in the states `versions` measured before, as the
// texts that they are, counted one after the other, leave them: their line feeds, each
// stretch's last line left to the caller to count; `lus` says how each was read.  False when
// memory could not hold every thread's share.
bool Compter_les_troncons(const std::vector<std::string>& noms, const std::vector<Version>& versions,
                          const std::vector<Troncon>& troncons, const Travail& travail, Comptes& comptes,
                          std::vector<Troncon_lu>& lus);

// Whether the corpus can be counted so: regular files, on several threads, no encoding to
// convert, no observer, no segments (which each file's single loop counts).
bool Corpus_en_plages(const std::vector<std::string>& noms, const Travail& travail);

// Counts the files into `comptes` as the texts counted one after the other and added to a
// corpus leave it: each text's last line a line, a line feed its last byte; `textes` says how
// each was read.  False when memory could not hold every thread's share: nothing is counted.
bool Compter_le_corpus(const std::vector<std::string>& noms, const Travail& travail, Comptes& comptes,
                       std::vector<Texte_du_corpus>& textes);

// Counts one stretch of the file `nom`, in the state `version` measured before, in one loop,
// as the single loop counts a text.
void Compter_le_troncon(const std::string& nom, const Version& version, const Troncon& troncon, const Travail& travail,
                        Comptes& comptes, Troncon_lu& lu);

// Counts the range [debut, fin) of the text that the stretch of the file open on
// `descripteur` from `origine` to `bout` is, by the rule of the ranges (plages.hpp): its words
// those that begin in it, the last one followed past `fin`, never past `bout`; its line feeds
// and last byte as they are.
void Compter_dans_le_troncon(int descripteur, const Travail& travail, std::uint64_t origine, std::uint64_t debut,
                             std::uint64_t fin, std::uint64_t bout, Comptes& comptes, Troncon_lu& lu);

// The same for the range [debut, fin) of the stretch from `origine` to `bout` (plages.hpp),
// the file `nom` opened for it.
void Compter_dans_le_fichier(const std::string& nom, const Version& version, std::uint64_t origine, std::uint64_t debut,
                             std::uint64_t fin, std::uint64_t bout, const Travail& travail, Comptes& comptes,
                             Troncon_lu& lu);
