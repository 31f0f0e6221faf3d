// What the concordance looks for: the counted forms asked, how the lines are to be written,
// and each occurrence found.
#pragma once

#include "mots/extraction.hpp"
#include "mots/index.hpp"
#include "mots/regle.hpp"
#include "socle/sortie.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

constexpr std::uint64_t PORTEE_DU_CONTEXTE = std::uint64_t{64} << 10;

// The words that the rule makes of `texte`, in their counted forms.
std::vector<std::string> Mots_selon_la_regle(Regle regle, std::string_view texte);

// The counted forms of a word typed alone (one, unless the rule splits it), an elision
// typed alone (l', qu') read as it stands in a text.
std::vector<std::string> Formes_du_mot(Regle regle, const std::string& mot);
// The same by a splitter made once for many words, by `regle`.
std::vector<std::string> Formes_du_mot(Formes_selon& decoupe, Regle regle, const std::string& mot);

// A pattern typed after -k: the counted forms that it matches, `*` standing for any run of
// characters (none included) and `?` for exactly one, `\*` and `\?` for themselves.  Its
// pieces between the jokers are read by the rule as parts of a word are (folded under -i).
struct Motif {
    std::string texte;  // as typed
    std::vector<std::string> morceaux;  // one more than the jokers, any of them empty
    std::string jokers;  // '*' or '?', the one between morceaux[i] and morceaux[i + 1]
};

// A counted form longer than this matches no pattern: the text kept around an occurrence stays
// bounded.
constexpr std::size_t MOTIF_AU_PLUS = 4096;

// Whether `mot` holds a joker that no backslash makes itself.
bool Est_un_motif(std::string_view mot);
// A word typed without jokers: `\*` and `\?` made `*` and `?`.
std::string Sans_echappement(std::string_view mot);
// The pattern `mot` by the rule; false when a piece of it can be no part of one word.
bool Lire_motif(Regle regle, const std::string& mot, Motif& motif);
// Whether the counted form `forme` matches `motif`, its jokers standing for whole characters.
bool Correspond(const Motif& motif, std::string_view forme);

// A phrase typed after -k: words separated by white space, each a counted form, found one
// after the other in one sentence; its occurrence runs from its first word to its last, and
// is no longer than PORTEE_DU_CONTEXTE.
struct Phrase {
    std::string texte;  // as typed
    std::vector<std::string> mots;
};

// Whether `mot` is typed as a phrase: white space between words.
bool Est_une_phrase(std::string_view mot);

struct Demande_de_concordance {
    Regle regle;
    std::vector<std::string> formes;  // the counted forms asked, each once, in the order given
    std::vector<Motif> motifs;  // the patterns asked, each once, after the forms
    std::vector<Phrase> phrases;  // the phrases asked, each once, after the patterns
    std::size_t premiers = std::numeric_limits<std::size_t>::max();  // the first occurrences written
    Style style = Style::Texte;
    bool graphique = false;  // the dispersion strips instead of the lines
    bool gras = false;  // the occurrence in bold (a terminal, no NO_COLOR)
    bool utf8 = false;  // -u: the 40 of a -t context are characters, as under -L
    int largeur = 80;
    // --contexte: so many words each side, cut where white space separates them, instead of
    // the width shared out (0).
    std::size_t contexte = 0;
    // --tri: the places of the words that the lines are sorted by (tri.hpp), none for the
    // order of the text.
    std::vector<int> tri;
    // A text among several: its name, the first column of each -t line, under a header
    // that only the first text's concordance writes.
    std::string texte;
    bool en_tete = true;
    // Whether each form has been found, shared by the copies of the demand (each text of a
    // corpus, each thread): so that a word found nowhere is said (Trouver_les_formes).
    std::shared_ptr<std::vector<std::atomic<bool>>> trouvees;
    // In JSON, whether a line has been written already, by any copy of the demand: each line
    // after the first is preceded by a comma.
    std::shared_ptr<std::atomic<bool>> une_ligne_ecrite = std::make_shared<std::atomic<bool>>(false);
};

// The occurrences that are looked for: the first ones to be written, or all of them when the
// lines are sorted (the first ones in the order of the sort are written).
std::size_t Occurrences_cherchees(const Demande_de_concordance& demande);

// The words asked: the forms, the patterns, then the phrases; each one's name, as a strip is
// labelled.
std::size_t Mots_demandes(const Demande_de_concordance& demande);
std::string Nom_du_mot_demande(const Demande_de_concordance& demande, std::size_t mot);

// The forms found from now on are noted, each once, whatever copies of the demand find them.
void Noter_les_formes_trouvees(Demande_de_concordance& demande);
// Whether the form `forme`, or the pattern typed `forme`, is one of the demand's, and found.
bool Forme_vue(const Demande_de_concordance& demande, const std::string& forme);

// The demand for the words typed after -k, each made a counted form by the rule.
Demande_de_concordance Demander_concordance(Regle regle, const std::vector<std::string>& mots);

// The word asked (Mots_demandes) that a word's key is, or -1; noted found.  Phrases are found
// by what follows the words one after the other (Phrases_finies).
int Mot_cherche(const Demande_de_concordance& demande, const Cle& cle);

// An occurrence: where it is in the text, its length in bytes, the form it is (its index in
// `formes`) and its line (1 + the line feeds before it).
struct Occurrence {
    std::uint64_t debut = 0;
    std::uint32_t longueur = 0;
    std::uint32_t mot = 0;
    std::uint64_t ligne = 0;
};

// The phrases that the last words of a sentence, `derniers` (the counted forms, the last one
// just met), end: the index of each among the words asked (Mots_demandes), noted found.
void Phrases_finies(const Demande_de_concordance& demande, const std::vector<std::string_view>& derniers,
                    std::vector<std::size_t>& finies);
// Whether the word asked `mot` (Mots_demandes) is a phrase.
bool Est_une_phrase_demandee(const Demande_de_concordance& demande, std::uint32_t mot);
// The words of the longest phrase asked, 1 when there is none.
std::size_t Mots_de_la_plus_longue(const Demande_de_concordance& demande);

// A word longer than this is no occurrence: the rule never makes one of the forms asked
// from so many bytes.
std::uint64_t Longueur_maximale(const Demande_de_concordance& demande);
