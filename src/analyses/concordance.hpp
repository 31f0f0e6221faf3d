// The concordance (-k): every occurrence of the words asked, in the order of the text, each
// on a line between the text before it and the text after it; or (-g) where in the text each
// word lives.  The occurrences are the words that the splitter hands to its observer
// (index.hpp) whose counted form is one asked; the text around them is read again where it
// stands (a file) or kept as it passes (a pipe).
//
//   text form:  LIGNE  ........avant  OCCURRENCE  après........
//   -t:         ligne⇥octet⇥avant⇥occurrence⇥après, 40 characters each side, raw
//
// A context is the text's characters on its side of the occurrence, across line breaks, each
// run of white space and control characters shown as one space, the rest escaped and measured
// as a chart measures its labels; it looks no further than PORTEE_DU_CONTEXTE bytes away.
//
// The folder concordance/ holds its stages: demande.hpp (the forms asked, the occurrence),
// prefiltre.hpp (the bytes searched before any word is split), citation.hpp (a line and its
// contexts), dispersion.hpp (the strips), tri.hpp (the keys that --tri sorts the lines by).
// This header adds the one-pass loop that a pipe is read by, its lines kept aside in a
// temporary file until the text's end, or in the sort.
#pragma once

#include "analyses/concordance/citation.hpp"
#include "analyses/concordance/demande.hpp"
#include "analyses/concordance/dispersion.hpp"
#include "analyses/concordance/prefiltre.hpp"
#include "analyses/concordance/tri.hpp"
#include "mots/index.hpp"
#include "socle/tri.hpp"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// The concordance of a text read once from its start, block by block, as a pipe gives it
// (its observer in the splitter, Observer_concordance): the text kept as far back as the
// contexts need, the lines kept aside in a temporary file until the text's end tells their
// layout.
struct Concordance {
    const Demande_de_concordance* demande = nullptr;
    std::string histoire;  // the text's bytes [base, lu)
    std::uint64_t base = 0;
    std::uint64_t lu = 0;
    std::uint64_t compte = 0;  // line feeds are counted up to here...
    std::uint64_t sauts = 0;  // ...and are these; under -g, all of them so far
    unsigned char dernier = 0;  // under -g, the last byte so far
    std::deque<Occurrence> attente;  // found, their text after them not all read yet
    // With phrases: the sentence's last words (their counted forms, where they begin and end)
    // and their number so far, and the occurrences found among them, held in the order of the
    // text until no phrase that begins before them can still be found.
    struct Mot_vu {
        std::string forme;
        std::uint64_t debut;
        std::uint64_t fin;
        std::uint64_t rang;
    };
    std::deque<Mot_vu> derniers;
    std::uint64_t rang = 0;
    struct En_suspens {
        Occurrence occurrence;
        std::uint64_t rang;  // of its first word
    };
    std::vector<En_suspens> en_suspens;
    std::uint64_t trouvees = 0;
    std::uint64_t derniere_ligne = 0;
    std::uint64_t longueur_maximale = 0;
    std::FILE* de_cote = nullptr;  // the lines, or under -g the occurrences
    // Sorted: the lines with their keys, instead of de_cote.
    std::unique_ptr<Trieur> trieur;
    Tri tri;
    Citation citation;
    int erreur = 0;  // errno of the temporary file
};

// False, with errno in `erreur`, when no temporary file can be made.
bool Commencer_concordance(Concordance& concordance, const Demande_de_concordance& demande);
Observateur Observer_concordance(Concordance& concordance);
// At the end of the text: writes the concordance.  False, with errno in `erreur`, when the
// temporary file failed.
bool Finir_concordance(Concordance& concordance);
void Fermer_concordance(Concordance& concordance);
