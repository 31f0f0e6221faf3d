// Words grouped after counting (--racines, --lemmes): each group counted as one word, shown as
// its most frequent form, its forms kept with their counts.  A stem or a lemma is found once
// per distinct word, never per occurrence: the cost follows the vocabulary, not the text.
#pragma once

#include "analyses/vides.hpp"
#include "entree/lignes.hpp"
#include "mots/liste.hpp"
#include "mots/regle.hpp"
#include "socle/equipe.hpp"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

// Views found by their hash: open addressing in one array, each place the hash's high half and
// a number plus one (0 for none), at most half of the places taken.
struct Places_par_hachage {
    std::vector<std::uint64_t> places;
    std::size_t masque = 0;
};

// What the words looked up in a table of lemmas are grouped as, found as they are asked for,
// a whole vocabulary in one walk of the table; once the table has been walked often (the parts
// of a corpus), every form of it, sorted.  Guarded: the copies of the options share it.
struct Lemmes_connus {
    std::mutex verrou;
    // The words looked up, their texts end to end in `textes`, each with its lemma, a view of
    // the table's bytes, empty when it is its own: one array and one string, where a map would
    // make a node for each word.
    struct Connu {
        std::uint64_t hachage;
        std::size_t debut;
        std::size_t longueur;
        std::string_view lemme;
    };
    std::string textes;
    std::vector<Connu> connus;
    Places_par_hachage places;
    int parcours = 0;
    bool indexee = false;
    std::string comptees;  // the forms that the rule counts otherwise than written
    std::vector<std::pair<std::string_view, std::string_view>> index;
    // A table read while the text is counted (Lire_lemmes_en_fond): the thread, joined at the
    // first look at the table, and what it found wrong.
    Fil_lance lecture;
    std::string erreur;
    std::exception_ptr echec;  // memory exhausted there, thrown again here
};

struct Groupement {
    bool racines = false;  // by the Snowball stemmer for French
    // By a table of lemmas: its bytes as read, its forms read by `regle`; `table` when it pairs
    // at least one form with a lemma.
    Texte_lu octets;
    Regle regle;
    bool table = false;
    int fils = 1;  // the threads that the groups' keys are found on
    std::unique_ptr<Lemmes_connus> connus = std::make_unique<Lemmes_connus>();
};

// Whether a form of a table is counted as it stands by every rule, folded or not, so that no
// splitter need read it: small letters of ASCII, and the small letters of Latin-1 (à to ÿ,
// but ÷) and œ, which folding keeps and NFC composes already.  Most forms of a table are.
bool Comptee_telle_quelle(std::string_view forme);

// Whether words are grouped.
bool Groupe(const Groupement& groupement);

// Reads the table of lemmas in the file `chemin`: form, tab, lemma (further columns ignored),
// a first line whose first field is `forme` or `ortho` a header; a form given twice keeps its
// first lemma; a form that the rule splits into several words is left out, since no counted
// word can be it.  False, with the message in `erreur`, for a table that cannot be read or is
// no text (a folder, not UTF-8, a zero byte, a line over 1 MiB).  Its forms are read by the
// rule only when words are looked up, on `fils` threads.
bool Lire_lemmes(const std::string& chemin, Regle regle, Groupement& groupement, std::string& erreur, int fils);

// The same on a thread of its own, so that the table is read while the text is counted: the
// first look at the table waits for it; Attendre_les_lemmes says whether it was read.
void Lire_lemmes_en_fond(const std::string& chemin, Regle regle, Groupement& groupement, int fils);
// Waits for the table that Lire_lemmes_en_fond reads; false, with the message in `erreur`, when
// it could not be read, and then groups nothing.
bool Attendre_les_lemmes(const Groupement& groupement, std::string& erreur);

// The key of the group of `mot`, a counted form: its stem, or its lemma (itself if the table
// lacks it).
std::string Cle_du_groupe(const Groupement& groupement, std::string_view mot);

// Each group's forms with their counts, most frequent first, by the group's shown form.
using Formes_des_groupes = std::unordered_map<std::string, std::vector<std::pair<std::string, std::int64_t>>>;

// The names that the groups of another list give them, by key: so that a part's groups, or a
// reference's, are named as those of the corpus or the text they are compared with.
using Noms_des_groupes = std::unordered_map<std::string, std::string>;

// `liste` grouped: one word per group, its count the sum of its forms', named by `noms` where
// they name its key, else by its most frequent form (ties: the first met), the groups in the
// order of their first occurrence.  Its forms go to `formes`, its names to `donnes`, when given.
Liste_mots Grouper(const Liste_mots& liste, const Groupement& groupement, const Noms_des_groupes* noms,
                   Formes_des_groupes* formes, Noms_des_groupes* donnes);
