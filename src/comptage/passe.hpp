// The counts of one part of the text by one loop over it, whatever the part is (the whole
// text, a range of a file, a chunk of a pipe): what every way of reading the text hands its
// blocks to.  Nothing here knows of threads.
//
// The counting (comptage/): a Travail says what to count; a Passe is one loop over a part of
// the text, which fills the character table and hands the bytes to the word splitter, and
// leaves its Comptes at its end.  plages.hpp finds where a range of a file may begin and
// counts it alone; partitions.hpp holds the small table that a thread fills and the
// partitions it empties into, from which the list of the whole text is linked.
#pragma once

#include "caracteres/table.hpp"
#include "comptage/reglages.hpp"
#include "entree/cles.hpp"
#include "entree/encodage.hpp"
#include "mots/extraction.hpp"
#include "socle/utf8.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// What sees the words of each range of a file counted on every core, beside the counting
// (the co-occurrents): an observer for each thread, begun anew at each range whose words end
// at `limite`, and told when the range's words are all seen.
struct Observation_des_plages {
    void* contexte = nullptr;
    void (*preparer)(void* contexte, std::size_t fils, std::size_t plages) = nullptr;
    Observateur (*commencer)(void* contexte, std::size_t fil, std::size_t plage, std::uint64_t limite) = nullptr;
    void (*finir)(void* contexte, std::size_t fil, std::size_t plage) = nullptr;
};

// What to count, and on how many threads.
struct Travail {
    bool octets = false;  // the table of bytes
    bool utf8 = false;  // the table of UTF-8 characters
    bool mots = false;  // the list of words, by `regle`
    Regle regle;
    bool lignes = false;  // the line feeds and the last byte, for the summary
    int fils = 1;
    Reglages_d_essai essai;
    // The text's encoding (-e), when it is to be converted to UTF-8 before it is counted.
    std::optional<Demande_d_encodage> encodage;
    // The segments of so many words (-s), beside the words, or in their place in `liste`.
    std::size_t segments = 0;
    bool segments_seuls = false;
    // What else sees each word in its place (the concordance), and whether the words are
    // counted too.  An observer sees the text in its order: one loop reads it.
    Observateur suite;
    bool compter_mots = true;
    // The key lines of the text, which one loop reads as if they held their line feeds alone.
    const std::vector<Ligne_de_cles>* muettes = nullptr;
    // What observes the words of the ranges, when the file is cut into ranges.
    const Observation_des_plages* plages_observees = nullptr;
};

// The counts of a text, as one loop over it would leave them.
struct Comptes {
    Tableau_occ octets{};
    Tableau_utf8 utf8;
    Liste_mots liste;
    std::uint64_t sauts_de_ligne = 0;
    unsigned char dernier = 0;  // the last byte, when the text has one
    std::uint64_t invalides = 0;  // bytes that the letter rule met and that are not valid UTF-8
    Liste_mots segments;  // with -s, beside the words
};

struct Passe {
    const Travail* travail;
    Tableau_occ* octets;
    Comptage_octets comptage;
    Tableau_utf8* utf8;
    Decodeur decodeur;
    Extraction extraction;
    std::uint64_t sauts_de_ligne = 0;
    unsigned char dernier = 0;
};

// The part counts its characters into `octets` or `utf8`, which outlive it.
Passe Commencer_passe(const Travail& travail, Tableau_occ& octets, Tableau_utf8& utf8);

void Compter_caracteres(Passe& passe, const unsigned char* octets, std::size_t n);
// A Traiter_bloc (lecture.hpp): characters and words; `contexte` is the Passe.
void Compter_bloc(const unsigned char* octets, std::size_t n, void* contexte);

// The end of a stretch of text that the part counted: a UTF-8 sequence or a word under way
// ends there.  The counts go on with the part's next stretch.
void Finir_troncon(Passe& passe);

// The last stretch: the counts go to `comptes`, whose tables the part was begun with.
void Finir_passe(Passe& passe, Comptes& comptes);

// The bytes of no UTF-8 character that the counts met: under -u each is a character of its
// own in the table, under -L the word side counts them.
std::uint64_t Octets_invalides(const Comptes& comptes, bool utf8);

// Adds the character tables of one part to those of the whole.
void Ajouter_caracteres(Comptes& total, const Tableau_occ& octets, const Tableau_utf8& utf8);
