#include "faces/partiel.hpp"

#include "entree/cles.hpp"
#include "faces/cooccurrents.hpp"
#include "faces/messages.hpp"
#include "faces/partition.hpp"
#include "faces/travail.hpp"
#include "mots/mots.hpp"
#include "parallele/cooccurrents.hpp"
#include "parallele/parallele.hpp"
#include "partiel/partiel.hpp"
#include "socle/sortie.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// What is said of a text once its count is written: the bytes that are not UTF-8, and, of
// standard input, which cannot be read again, the first bytes for the detector's guess.
struct Compte_ecrit {
    std::uint64_t invalides = 0;
    std::string debut;
};

// A stretch, or the range of one, between the key lines of a text: [debut, fin) of the
// stretch that begins at `origine` and ends at `bout`, in the part `partie`.
struct Morceau {
    std::uint64_t origine;
    std::uint64_t debut;
    std::uint64_t fin;
    std::uint64_t bout;
    std::string partie;
};

// The pieces of the range [debut, fin) of a text of `taille` bytes, cut at its key lines
// `lignes`; the first takes its part and its stretch's start from `avant`, what stands before
// the range.  A line that names the key begins a piece, empty if another line follows it, so
// that its part is met where the report meets it.  An empty range, or one all of key lines,
// is one empty piece, so that its count says what it holds.
std::vector<Morceau> Morceaux(const std::vector<Ligne_de_cles>& lignes, const Avant_la_plage& avant,
                              std::uint64_t debut, std::uint64_t fin, std::uint64_t taille)
{
    std::vector<Morceau> morceaux;
    std::uint64_t ici = debut;
    std::uint64_t origine = avant.fin_de_la_derniere;
    std::string partie = avant.nomme ? avant.valeur : PARTIE_SANS_CLE;
    bool nommee = false;  // the piece to come follows a line that names the key
    std::uint64_t bout = taille;  // where the last stretch ends
    for (const Ligne_de_cles& ligne : lignes) {
        if (ligne.debut > fin) {
            bout = ligne.debut;
            break;
        }
        if (ligne.debut > ici || (nommee && ici <= fin))
            morceaux.push_back({origine, ici, std::max(ici, std::min(ligne.debut, fin)), ligne.debut, partie});
        ici = std::max(ici, ligne.fin);
        origine = ligne.fin;
        nommee = ligne.nomme;
        if (ligne.nomme)
            partie = ligne.valeur;
    }
    if (ici < fin || (nommee && ici <= fin))
        morceaux.push_back({origine, ici, std::max(ici, fin), bout, partie});
    if (morceaux.empty())
        morceaux.push_back({std::min(origine, debut), debut, debut, debut, partie});
    return morceaux;
}

// Under --parties=CLE: the count of each stretch of the text between its key lines, or of
// each range of one that --plage holds, named by its part, on `flux`; false, said, when the
// text was not read whole.
bool Ecrire_les_troncons(const Options& options, std::FILE* flux, Compte_ecrit& ecrit)
{
    const std::string& nom = *options.fichier;
    Lecture lecture;
    const int descripteur = nom.find('\0') == std::string::npos ? open(nom.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (descripteur < 0) {
        Dire_erreur(nom, nom.find('\0') == std::string::npos ? errno : ENOENT);
        return false;
    }
    struct Fermer {
        int descripteur;
        ~Fermer() { close(descripteur); }
    } fermer{descripteur};
    const Version version = Version_du_descripteur(descripteur);
    if (!version.ordinaire) {
        Dire(Lisible(nom) + ": --parties=CLE relit le texte autour de ses lignes de clés : un fichier ordinaire");
        return false;
    }
    const std::uint64_t debut = options.plage_donnee ? std::min(options.debut, version.taille) : 0;
    const std::uint64_t fin
        = options.plage_donnee ? std::min(std::max(options.fin, options.debut), version.taille) : version.taille;
    std::vector<Ligne_de_cles> lignes;
    Avant_la_plage avant;
    lecture.erreur = Lignes_de_cles_autour(descripteur, version.taille, options.cle, debut, fin, lignes);
    if (lecture.erreur == 0 && debut > 0)
        lecture.erreur = Cles_avant(descripteur, options.cle, debut, avant);
    if (!Lu_en_entier(nom, lecture))
        return false;
    const Travail travail = Travail_du_partiel(options);
    En_tete en_tete;
    en_tete.regle = options.regle;
    en_tete.utf8 = options.utf8;
    en_tete.segments = options.segments;
    en_tete.nom = nom;
    en_tete.taille = version.taille;
    en_tete.modification = version.modification;
    en_tete.de_partie = true;
    bool nomme = avant.nomme;
    for (const Ligne_de_cles& ligne : lignes)
        nomme = nomme || ligne.nomme;
    for (const Morceau& morceau : Morceaux(lignes, avant, debut, fin, version.taille)) {
        Comptes comptes;
        Troncon_lu lu;
        Compter_dans_le_troncon(descripteur, travail, morceau.origine, morceau.debut, morceau.fin, morceau.bout,
                                comptes, lu);
        lecture.erreur = lu.erreur;
        lecture.change = lu.court;
        if (!Lu_en_entier(nom, lecture))
            return false;
        en_tete.debut = morceau.debut;
        en_tete.fin = morceau.fin;
        en_tete.partie = morceau.partie;
        en_tete.debut_de_partie = morceau.origine;
        Ecrire_partiel(en_tete, comptes, lu.lus, flux);
        ecrit.invalides += !options.encodage && (options.utf8 || options.regle.lettres) ? lu.invalides : 0;
    }
    lecture.change = !Inchange(version, descripteur);
    if (!Lu_en_entier(nom, lecture))
        return false;
    if (!nomme && !options.plage_donnee)
        Dire_sans_cle(nom, options.cle);
    return true;
}

// The co-occurrences that the reading of the text, or of its range, is to count beside its
// words: the range's as the one range of one thread, the whole text's as the report counts
// them.
void Observer_pour_le_partiel(const Options& options, Travail& travail, Cooccurrences& pres,
                              Cooccurrences_des_plages& des_plages)
{
    if (options.cooccurrents.empty())
        return;
    Commencer_les_cooccurrents(options, pres);
    if (options.plage_donnee) {
        Observer_les_plages(des_plages, pres);
        travail.plages_observees = &des_plages.observation;
        return;
    }
    const bool entree_standard = !options.fichier || *options.fichier == "-";
    Observer_les_cooccurrents(entree_standard ? nullptr : &*options.fichier, travail, pres, des_plages);
}

// What the reading counted of them, once it has ended well; false, said, when the file, read
// again for them (its ranges were not all counted after all), could not be read whole.
bool Releve_du_partiel(const Options& options, const Travail& travail, const Comptes& comptes, const Lecture& lecture,
                       Cooccurrences& pres, Cooccurrences_des_plages& des_plages, Releve_des_cooccurrences& releve)
{
    if (options.plage_donnee) {
        releve = std::move(Releves_des_plages(des_plages.observateurs, des_plages.plages).front());
        return true;
    }
    if (travail.plages_observees != nullptr && !Rassembler_les_cooccurrences(des_plages)) {
        pres = Cooccurrences{};
        Commencer_les_cooccurrents(options, pres);
        if (!Lu_en_entier(*options.fichier, Lire_les_cooccurrents(options, *options.fichier, pres, lecture.version)))
            return false;
    }
    Finir_les_fenetres(pres);
    releve = Releve_du_texte(pres, static_cast<std::uint64_t>(Nb_mot(comptes.liste, 1)));
    return true;
}

// Reads the text, or its range, once and writes its partial count on `flux`; false, said,
// when it was not read whole.
bool Ecrire_un_partiel(const Options& options, std::FILE* flux, Compte_ecrit& ecrit)
{
    if (!options.cle.empty())
        return Ecrire_les_troncons(options, flux, ecrit);
    Travail travail = Travail_du_partiel(options);
    Cooccurrences pres;
    Cooccurrences_des_plages des_plages;
    Observer_pour_le_partiel(options, travail, pres, des_plages);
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
    Releve_des_cooccurrences releve;
    if (!options.cooccurrents.empty()
        && !Releve_du_partiel(options, travail, comptes, lecture, pres, des_plages, releve))
        return false;
    Ecrire_partiel(en_tete, comptes, lecture.taille, flux, options.cooccurrents.empty() ? nullptr : &releve);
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
    if (options.fichiers.size() > 1 || !options.cle.empty())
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
