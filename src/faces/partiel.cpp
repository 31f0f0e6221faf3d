#include "faces/partiel.hpp"

#include "faces/messages.hpp"
#include "faces/travail.hpp"
#include "parallele/parallele.hpp"
#include "partiel/partiel.hpp"
#include "socle/sortie.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// What is said of a text once its count is written: the bytes that are not UTF-8, and, of
// standard input, which cannot be read again, the first bytes for the detector's guess.
struct Compte_ecrit {
    std::uint64_t invalides = 0;
    std::string debut;
};

// Reads the text, or its range, once and writes its partial count on `flux`; false, said,
// when it was not read whole.
bool Ecrire_un_partiel(const Options& options, std::FILE* flux, Compte_ecrit& ecrit)
{
    const Travail travail = Travail_du_partiel(options);
    const bool entree_standard = !options.fichier || *options.fichier == "-";
    En_tete en_tete;
    en_tete.regle = options.regle;
    en_tete.utf8 = options.utf8;
    en_tete.segments = options.segments;
    en_tete.nom = entree_standard ? "-" : *options.fichier;
    Comptes comptes;
    Lecture lecture;
    if (options.plage_donnee) {
        lecture = Compter_une_plage(*options.fichier, travail, options.debut, options.fin, comptes, en_tete.taille,
                                    en_tete.modification);
        en_tete.debut = std::min(options.debut, en_tete.taille);
        en_tete.fin = std::min(std::max(options.fin, options.debut), en_tete.taille);
    } else {
        lecture = entree_standard ? Compter_descripteur(STDIN_FILENO, travail, comptes)
                                  : Compter_fichier(*options.fichier, travail, comptes);
        if (!entree_standard)
            en_tete.modification = lecture.version.modification;
        // A text converted (-e) is named by its own size, as its ranges are: what was counted
        // is its UTF-8, of another size.
        en_tete.taille = lecture.encodage && !entree_standard ? lecture.version.taille : lecture.taille;
        en_tete.fin = en_tete.taille;
    }
    if (!Lu_en_entier(entree_standard ? "entrée standard" : *options.fichier, lecture))
        return false;
    if (lecture.encodage)
        en_tete.encodage = lecture.encodage->encodage.canonique;
    Ecrire_partiel(en_tete, comptes, lecture.taille, flux);
    if (!options.encodage && (options.utf8 || options.regle.lettres)) {
        ecrit.invalides = Octets_invalides(comptes, options.utf8);
        if (ecrit.invalides > 0 && entree_standard)
            ecrit.debut = lecture.debut;
    }
    return true;
}

// Several texts: one count each, one after the other, as a merge of several writes them;
// they wait in a temporary file, so that a text that cannot be read leaves nothing written.
int Ecrire_les_partiels(const Options& options)
{
    std::FILE* tenu = Fichier_temporaire();
    if (tenu == nullptr) {
        Dire_erreur("fichier temporaire", errno);
        return 1;
    }
    std::vector<Compte_ecrit> ecrits(options.fichiers.size());
    for (std::size_t k = 0; k < options.fichiers.size(); ++k) {
        Options seul = options;
        seul.fichier = options.fichiers[k];
        if (!Ecrire_un_partiel(seul, tenu, ecrits[k])) {
            std::fclose(tenu);
            return 1;
        }
    }
    if (std::fflush(tenu) != 0 || std::ferror(tenu) != 0) {
        Dire_erreur("fichier temporaire", errno);
        std::fclose(tenu);
        return 1;
    }
    // A failure of standard output is Fin_de_sortie's to say; one of the temporary file is a
    // read error.
    Recopier(tenu, stdout);
    const bool lu = std::ferror(tenu) == 0;
    std::fclose(tenu);
    if (!lu) {
        Dire_erreur("fichier temporaire", EIO);
        return 1;
    }
    const int statut = Fin_de_sortie();
    std::vector<std::uint64_t> invalides;
    invalides.reserve(ecrits.size());
    for (const Compte_ecrit& ecrit : ecrits)
        invalides.push_back(ecrit.invalides);
    Dire_les_textes_invalides(options.fichiers, invalides, [&](std::size_t k) {
        return options.fichiers[k] == "-" ? ecrits[k].debut : Debut_du_fichier(options.fichiers[k]);
    });
    return statut;
}

}  // namespace

int Ecrire_le_partiel(const Options& options)
{
    if (options.fichiers.size() > 1)
        return Ecrire_les_partiels(options);
    Compte_ecrit ecrit;
    if (!Ecrire_un_partiel(options, stdout, ecrit))
        return 1;
    const int statut = Fin_de_sortie();
    Dire_utf8_invalide(ecrit.invalides,
                       options.fichier && *options.fichier != "-" && ecrit.invalides > 0
                           ? Debut_du_fichier(*options.fichier)
                           : ecrit.debut);
    return statut;
}
