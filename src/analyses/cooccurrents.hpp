// The co-occurrents of a word (--cooccurrents): the words found near its occurrences more
// often than chance allows, with their scores.
//
// Over the text's words in order, by the rule in force: the pivot's positions are those whose
// counted word is one of its forms; each has a window of G words before it and D after it,
// within its sentence; the context C is the union of the windows less every pivot position,
// each position counted once.  A word w then has f occurrences in C (of t positions), F in the
// text, whose words, less the pivot's F0, are the T' that a context can draw from.  The
// splitter hands the words to the observer (Observer_cooccurrents), which decides each
// position once its window is known on both sides, and counts the words of C by their text.
#pragma once

#include "analyses/groupes.hpp"
#include "mots/index.hpp"
#include "mots/liste.hpp"
#include "socle/sortie.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr std::size_t FENETRE_PAR_DEFAUT = 5;
constexpr std::size_t FENETRE_LA_PLUS_LARGE = 50;
constexpr std::size_t PIVOTS_AU_PLUS = 64;

enum class Score { Lafon, Information_mutuelle, T, Vraisemblance, Log_dice };

// The score named as --score names it; false when no score has that name.
bool Score_nomme(std::string_view nom, Score& score);
// The name that --score gives it.
std::string_view Nom_du_score(Score score);

// Each pivot asked: as typed, and its counted forms (one, or every form of its group).
struct Pivot {
    std::string mot;
    std::string nom;  // as it is shown: its counted form
    std::vector<std::string> formes;
};

// A word of a pivot's context, in the order of the text, with what its key holds beside its
// text, so that it is counted in C without being hashed again.
struct Mot_recent {
    std::string texte;  // a long word's; a short one is whole in `tete` and `suite`
    std::size_t longueur = 0;
    std::uint64_t pivots = 0;  // the pivots that it is an occurrence of, one bit each
    std::uint64_t tete = 0;
    std::uint64_t suite = 0;
    std::uint32_t empreinte = 0;
};

// A word of a range's first D words, before its first sentence end: its window may hold
// occurrences of the range before, which only the ranges' seams tell.  It waits with what
// its range saw: its nearest occurrence on each side (LOIN for none).
struct Decision_de_tete {
    std::uint32_t mot;  // its rank in the range
    std::uint64_t gauche;
    std::uint64_t droite;
};

constexpr std::uint64_t LOIN = ~std::uint64_t{0};
// A range's last sentence goes on into the next range with no occurrence in it.
constexpr std::uint64_t SUIT = LOIN - 1;

// What one pivot has counted: its occurrences, its context's positions, and the words of C
// with their counts, in a list of their own (the reverse order of first occurrence in C),
// each record's `deja_affiche` the index in `distances` of the sum of its distances to the
// nearest pivot of its window.
struct Contexte_du_pivot {
    std::uint64_t occurrences = 0;  // F0
    std::uint64_t positions = 0;  // t
    std::uint64_t attente = 0;  // the first word not yet decided
    std::uint64_t dernier = 0;  // the last occurrence, when `vu` in this sentence
    bool vu = false;
    Compteur compteur;
    Liste_mots cofrequences;
    std::vector<std::int64_t> distances;
    // Filled by the observer alone: beside each sum of distances, the rank among the range's
    // words of the record's first occurrence in C.
    std::vector<std::uint64_t> premiers;
    // Counting a range: its first words that wait for the seams, and, for the next range's,
    // how far back past the range's end its last occurrence is (LOIN: none in the sentence
    // open there, SUIT: that sentence began before the range and holds none in it).
    std::vector<Decision_de_tete> tete;
    std::uint64_t sortie = SUIT;
    const Mot* avant = nullptr;  // the head of `cofrequences` when the range began
};

struct Cooccurrences {
    std::vector<Pivot> pivots;
    std::vector<std::vector<std::uint32_t>> empreintes;  // of each pivot's forms
    std::uint64_t filtre = 0;  // a bit for each form's hash modulo 64: most words are no form
    std::size_t gauche = FENETRE_PAR_DEFAUT;  // G: the words of a window before its pivot
    std::size_t droite = FENETRE_PAR_DEFAUT;  // D: those after it
    std::vector<Contexte_du_pivot> contextes;  // one per pivot
    std::array<Mot_recent, 64> recents;  // the last words, word j at j % 64
    std::uint64_t mots = 0;  // the words seen
    // What else sees the words, when the text is read once for more than the co-occurrents.
    Observateur suite;
    // Counting a range of a file (Commencer_la_plage): the words from `limite` on are the next
    // range's, which only complete the windows of this one's; `propres` is the number of this
    // one's, once the first past the limit is met.
    bool en_plage = false;
    std::uint64_t limite = LOIN;
    std::uint64_t propres = LOIN;
    std::uint64_t avant_la_premiere_fin = LOIN;  // the words before its first sentence end
    std::vector<std::string> tete;  // the texts of its first D words, of that sentence
};

void Commencer_cooccurrences(Cooccurrences& cooccurrences, std::vector<Pivot> pivots, std::size_t gauche,
                             std::size_t droite);

// A range of a file whose words end at `limite`, counted next by the same observer, into the
// same lists: its words' windows begin anew.
void Commencer_la_plage(Cooccurrences& cooccurrences, std::uint64_t limite);

// What a range left for the seams, each pivot's: its first words that wait, what the next
// range's see of it, its occurrences and positions, and the head of its lists before the
// range began (the records made in the range stand before it).
struct Plage_pres {
    std::size_t fil = 0;
    std::uint64_t mots = 0;  // the range's own words
    std::vector<std::string> tete;
    std::vector<std::vector<Decision_de_tete>> decisions;
    std::vector<std::uint64_t> sorties;
    std::vector<std::uint64_t> occurrences;
    std::vector<std::uint64_t> positions;
    std::vector<const Mot*> avant;
};
// The sum of the distances of a word of C, by its record.
std::int64_t Distances_de(const Contexte_du_pivot& contexte, const Mot* mot);

// Once the range's words are all seen (Finir_les_fenetres).
Plage_pres Bilan_de_la_plage(const Cooccurrences& cooccurrences, std::size_t fil);

// The ranges of a file, counted by the observers of `fils` (the k-th range by the observer
// plages[k].fil, each observer's ranges in order), brought together in `tout` as the single
// loop over the file counts them.
void Rassembler_les_plages(Cooccurrences& tout, const std::vector<Cooccurrences>& fils,
                           const std::vector<Plage_pres>& plages);
// The splitter's observer: each word and each end of a sentence, then to `suite`.
Observateur Observer_cooccurrents(Cooccurrences& cooccurrences);
// At the end of a text, as at the end of a sentence, no window goes on.
void Finir_les_fenetres(Cooccurrences& cooccurrences);

// One co-occurrent of a pivot: f, F, its score and its mean distance.
struct Cooccurrent {
    std::string_view mot;
    std::int64_t cofrequence;
    std::int64_t frequence;
    double score;
    double distance;
};

struct Criteres {
    Score score = Score::Lafon;
    std::int64_t cofrequence = 2;  // f at least
    bool seuil_donne = false;
    double seuil = 2.0;  // the score at least, for lafon always, for the others when given
};

// The co-occurrents of one pivot, the highest score first; ties by f, then by F, then in the
// reverse order of first occurrence in C.  `texte` gives each word's F (the words that it
// marks MOT_VIDE are left out) and T, its number of words.
std::vector<Cooccurrent> Classer_les_cooccurrents(const Contexte_du_pivot& contexte, const Liste_mots& texte,
                                                  std::uint64_t mots, const Criteres& criteres);

// What a partial count (-P) keeps of the co-occurrences of a range, so that the counts of
// ranges merge, in any grouping, into the text's: its own words, each pivot's seams as
// Plage_pres gives them, and the words of each pivot's context, each with its count, the sum
// of its distances and the rank among the range's words of its first occurrence in C.
struct Pres_releve {
    std::string mot;
    std::int64_t nombre = 0;
    std::int64_t distances = 0;
    std::uint64_t premier = 0;
};

struct Pivot_releve {
    std::string nom;
    std::uint64_t occurrences = 0;
    std::uint64_t positions = 0;
    std::uint64_t sortie = SUIT;
    std::vector<Decision_de_tete> decisions;  // in the order of their word
    std::vector<Pres_releve> pres;  // in the order of their first occurrence
};

struct Releve_des_cooccurrences {
    std::size_t gauche = FENETRE_PAR_DEFAUT;
    std::size_t droite = FENETRE_PAR_DEFAUT;
    std::uint64_t mots = 0;
    // The texts of the first words that a decision waits on, by their rank; "" for the others.
    std::vector<std::string> tete;
    std::vector<Pivot_releve> pivots;
};

// The co-occurrences of each range that the observers `fils` saw, as Bilan_de_la_plage left
// them (the k-th range by the observer plages[k].fil, each observer's ranges in order).
std::vector<Releve_des_cooccurrences> Releves_des_plages(const std::vector<Cooccurrences>& fils,
                                                         const std::vector<Plage_pres>& plages);
// Those of a whole text of `mots` words, its windows all decided: nothing waits.
Releve_des_cooccurrences Releve_du_texte(const Cooccurrences& texte, std::uint64_t mots);
// The ranges of a run, which follow one another in the text, as one range: the first words
// of each decided by the ranges before it in the run; those of a sentence open at the run's
// start wait still, unless the run begins the text (`du_debut`).
Releve_des_cooccurrences Coudre_les_releves(const std::vector<const Releve_des_cooccurrences*>& suite, bool du_debut);
// A whole text's co-occurrences, as its count left them, in `texte`, begun with its pivots.
void Prendre_le_releve(Cooccurrences& texte, const Releve_des_cooccurrences& releve);

// The co-occurrences of one more text of a corpus, its windows all decided, added to those of
// the texts before it: no window goes from one text to the next.
void Ajouter_le_texte(Cooccurrences& corpus, const Cooccurrences& texte);

// The words of C grouped as the text's are (--racines, --lemmes), named as `noms` names them.
void Grouper_les_cooccurrents(Contexte_du_pivot& contexte, const Groupement& groupement, const Noms_des_groupes& noms);

// The score of w for (f, t, F, F0, T'), as --score asks it.
double Score_de(Score score, std::uint64_t f, std::uint64_t t, std::uint64_t F, std::uint64_t F0, std::uint64_t T);

// Under the line `Cooccurrents de paquets :`, each as
// `Le mot gestion apparait 32 fois près de paquets (sur 45), score +18.07`, or under -t a row
// of pivot, mot, cofrequence, frequence, score, distance, after the header when `en_tete`.
void Ecrire_cooccurrents(const Pivot& pivot, const std::vector<Cooccurrent>& liste, std::size_t limite, Style style,
                         bool en_tete);
// The same as bars of their scores, under the line `Cooccurrents de paquets :`.
void Dessiner_cooccurrents(const Pivot& pivot, const std::vector<Cooccurrent>& liste, std::size_t limite, Style style);
