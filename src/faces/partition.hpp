// The parts of a corpus that are not its texts: the stretches that its key lines mark off
// (--parties=CLE), or slices of equal numbers of words (--tranches=N).  Each part is the
// stretches that hold it, in any text, counted one after the other as texts of their own.
#pragma once

#include "entree/cles.hpp"
#include "entree/lecture.hpp"
#include "mots/regle.hpp"
#include "parallele/corpus.hpp"
#include "partiel/corpus.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Partition {
    std::vector<std::string> noms;  // of the parts, in the order in which they first appear
    std::vector<Troncon> troncons;  // the stretches of the texts, in the texts' order
    std::vector<std::uint32_t> parties;  // the part that each stretch belongs to
    std::vector<Version> versions;  // each text's state, as the cutting found it
    std::vector<std::vector<Ligne_de_cles>> lignes;  // each text's key lines
};

// The name of the part that holds what comes before a text's first key line.
inline const std::string PARTIE_SANS_CLE = "-";

// « stats-texte: a.txt: no key line gives CLE a value… », of a text all in the part `-`.
void Dire_sans_cle(const std::string& nom, const std::string& cle);

// Cuts the texts at their key lines for `cle`, and says of each that has none for it; false,
// said, when one cannot be read whole.
bool Partager_par_cles(const std::vector<std::string>& noms, const std::string& cle, Partition& partition);

// Cuts the texts, which hold `mots` words by the rule of `selon` in the states `versions`,
// read on its threads, into `tranches` slices of as equal numbers of words as can be, the
// first ones a word longer when the number does not divide; a cut never falls between words
// that nothing separates (l'homme): it goes back to the first of them.  False, said, when a
// text cannot be read whole as it was.
bool Partager_en_tranches(const std::vector<std::string>& noms, const Travail& selon, std::uint64_t mots,
                          std::size_t tranches, const std::vector<Version>& versions, Partition& partition);

// The stretches of each part, in the texts' order.
std::vector<std::vector<std::uint32_t>> Troncons_des_parties(const Partition& partition);

// The stretches `lesquels` counted into `corpus`, on every core where `travail` allows, their
// bytes that are not UTF-8 added to each text's in `invalides` when given.  False, said, when
// one could not be read whole in the state the cutting found it.
bool Compter_des_troncons(const std::vector<std::string>& noms, const Partition& partition,
                          const std::vector<std::uint32_t>& lesquels, const Travail& travail, Corpus& corpus,
                          std::vector<std::uint64_t>* invalides);

// The same, left to the caller to say: the text that could not be read (its index in
// `fautif`) and how its reading went.
bool Compter_des_troncons(const std::vector<std::string>& noms, const Partition& partition,
                          const std::vector<std::uint32_t>& lesquels, const Travail& travail, Corpus& corpus,
                          std::vector<std::uint64_t>* invalides, std::size_t& fautif, Lecture& lecture);
