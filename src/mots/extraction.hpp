// Cutting a text into words, by either rule, as it is handed over in blocks: the splitter's
// state between blocks (Extraction), the words counted in the index or shown to an observer
// in their places (index.hpp), the segments beside them (segments.hpp).
#pragma once

#include "mots/decoupage.hpp"
#include "mots/index.hpp"
#include "mots/lettres.hpp"
#include "mots/liste.hpp"
#include "mots/regle.hpp"
#include "mots/segments.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Counting the words of a text handed over in blocks (see Lire_fichier), for callers that
// read the text themselves: its state between blocks.
struct Extraction {
    Regle regle;
    Liste_mots liste;
    Marqueur marqueur;
    Compteur compteur;
    std::vector<std::uint64_t> bornes;  // of the block under way
    std::string report;  // the text of a run that goes on past the end of a block
    bool ignorer = false;  // a zero byte has ended the text of the run under way
    std::uint64_t origine = 0;  // where the next block begins in the text, for the observer
    Decoupe_lettres lettres;
    // Whether the words are counted; without them, only what observes them sees them.
    bool compter_mots = true;
    // With -s: the segments of the words, counted beside them in an index of their own, or in
    // their place in `compteur` and `liste` when the words are not counted.
    std::unique_ptr<Segmenteur> segmenteur;
    Compteur compteur_des_segments;
    Liste_mots segments;
    // What else sees each word in its place (the concordance).
    Observateur suite;
    // Past a range's end, the words from here on are read for what observes them alone.
    std::uint64_t fin_des_mots = std::numeric_limits<std::uint64_t>::max();
};

Extraction Commencer_extraction(Regle regle = {});
// Counting the segments of `segments` words, and with `mots_aussi` the words too.
Extraction Commencer_segments(Regle regle, std::size_t segments, bool mots_aussi);
// Handing each word to `suite` in its place, none counted.
Extraction Commencer_observation(Regle regle, Observateur suite);
// Short texts split one after another as the rule splits a text, each into the words that
// it would count, in their counted forms (folded, normalised).  It hands its own `formes` to
// the extraction, so it stays where it was made.
struct Formes_selon {
    Formes_selon() = default;
    Formes_selon(const Formes_selon&) = delete;
    Formes_selon& operator=(const Formes_selon&) = delete;
    std::vector<std::string> formes;
    Extraction extraction;
};
void Preparer_formes(Formes_selon& decoupe, Regle regle);
// The words of `texte`, alone: a text of its own, whatever came before it.
const std::vector<std::string>& Formes_de(Formes_selon& decoupe, std::string_view texte);

// A Traiter_bloc: `contexte` is the Extraction.
void Extraire_bloc(const unsigned char* octets, std::size_t n, void* contexte);
// The end of a stretch of text ends the run under way; the counts go on with whatever
// stretch comes next, as a text of its own.
void Finir_texte(Extraction& extraction);
// The end of the text ends the run under way; returns the list.
Liste_mots Finir_extraction(Extraction& extraction);

// Gives back the records of the list, which is left empty.
void Liberer_liste(Liste_mots& liste);
