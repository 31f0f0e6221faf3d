#include "faces/reference.hpp"

#include "entree/encodage.hpp"
#include "faces/messages.hpp"
#include "faces/travail.hpp"
#include "parallele/parallele.hpp"
#include "partiel/fusion.hpp"
#include "partiel/partiel.hpp"

#include <string>
#include <utility>

#include <unistd.h>

namespace {

// The reference is read in its own encoding, never in the text's: as asked, or, when the text
// is converted (-e), as UTF-8 when its first bytes are, else as the detector guesses.
// Standard input, which cannot be looked at first, is guessed.
std::optional<Demande_d_encodage> Encodage_de_la_reference(const Options& options)
{
    if (options.encodage_reference || !options.encodage)
        return options.encodage_reference;
    if (*options.reference != "-") {
        const std::string debut = Debut_du_fichier(*options.reference);
        if (Utf8_valide(reinterpret_cast<const unsigned char*>(debut.data()), debut.size()))
            return std::nullopt;
    }
    return Demande_d_encodage{"auto", true};
}

std::string Nom_de_regle(Regle regle)
{
    return std::string(regle.lettres ? "mots:lettres" : "mots:octets") + " "
        + (regle.ignorer_casse ? "casse:ignoree" : "casse:gardee");
}

// A reference given as a partial count is taken from its counts, a text of any size counted
// once for all; of another rule than the text's, it is refused.  False, said, when it cannot
// be read or merged.
bool Lire_la_reference_partielle(const Options& options, Comptes& comptes)
{
    Fusion fusion;
    std::string erreur;
    if (!Fusionner_partiels({*options.reference}, 0, fusion, erreur, options.accepter_anciens)) {
        Dire(erreur);
        return false;
    }
    if (fusion.regle.lettres != options.regle.lettres || fusion.regle.ignorer_casse != options.regle.ignorer_casse) {
        Dire(*options.reference + ": comptage partiel par " + Nom_de_regle(fusion.regle) + ", et non par "
             + Nom_de_regle(options.regle) + " comme le texte");
        return false;
    }
    comptes.liste = std::move(fusion.comptes.liste);
    return true;
}

// Counts the reference into `comptes`: a partial count of another rule, or one on standard
// input, is refused and said, the reading's erreur -1.
Lecture Compter_la_reference(const Options& options, Comptes& comptes)
{
    Lecture lecture;
    if (*options.reference != "-" && Commence_un_partiel(Debut_du_fichier(*options.reference))) {
        lecture.ouvert = true;
        lecture.erreur = Lire_la_reference_partielle(options, comptes) ? 0 : -1;
        return lecture;
    }
    Travail travail = Partage_du_travail(options);
    travail.mots = true;
    travail.encodage = Encodage_de_la_reference(options);
    lecture = *options.reference == "-" ? Compter_descripteur(STDIN_FILENO, travail, comptes)
                                        : Compter_fichier(*options.reference, travail, comptes);
    // Standard input cannot be looked at before it is read: a partial count found there is
    // refused, never taken for prose.
    if (*options.reference == "-" && lecture.erreur == 0 && Commence_un_partiel(lecture.debut)) {
        Dire("entrée standard: un comptage partiel pris comme référence se donne par son nom de fichier");
        lecture.erreur = -1;
    }
    return lecture;
}

// The reading of the reference, when it could not be used: said already when it was its own
// (erreur -1), else said here.
bool Reference_lue(const Options& options, const Lecture& lecture)
{
    if (lecture.erreur == -1)
        return false;
    return Lu_en_entier(*options.reference == "-" ? "entrée standard" : *options.reference, lecture);
}

}  // namespace

void Dire_la_reference_invalide(const Options& options, const Comptes& reference, const Lecture& reference_lue)
{
    if (!options.specificites || !options.regle.lettres || reference_lue.encodage)
        return;
    const bool de_l_entree = *options.reference == "-";
    const std::string nom = de_l_entree ? "entrée standard" : *options.reference;
    Dire_utf8_invalide(reference.invalides, de_l_entree ? reference_lue.debut : Debut_du_fichier(*options.reference),
                       &nom);
}

bool Preparer_la_reference(const Options& options, Comptes& reference, Lecture& lue)
{
    if (!options.specificites)
        return true;
    lue = Compter_la_reference(options, reference);
    return Reference_lue(options, lue);
}
