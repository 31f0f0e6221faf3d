#include "faces/partiel.hpp"

#include "faces/messages.hpp"
#include "faces/travail.hpp"
#include "parallele/parallele.hpp"
#include "partiel/partiel.hpp"
#include "socle/sortie.hpp"

#include <algorithm>

#include <unistd.h>

int Ecrire_le_partiel(const Options& options)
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
        return 1;
    if (lecture.encodage)
        en_tete.encodage = lecture.encodage->encodage.canonique;
    Ecrire_partiel(en_tete, comptes, lecture.taille);
    const int statut = Fin_de_sortie();
    if (!options.encodage && (options.utf8 || options.regle.lettres))
        Dire_utf8_invalide(Octets_invalides(comptes, options.utf8),
                           entree_standard ? lecture.debut : Debut_du_fichier(*options.fichier));
    return statut;
}
