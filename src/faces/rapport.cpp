#include "faces/rapport.hpp"

#include "analyses/concordance.hpp"
#include "analyses/specificites.hpp"
#include "caracteres/caracteres.hpp"
#include "entree/encodage.hpp"
#include "entree/lecture.hpp"
#include "faces/ligne_de_commande.hpp"
#include "mots/mots.hpp"
#include "parallele/parallele.hpp"
#include "partiel/fusion.hpp"
#include "partiel/partiel.hpp"
#include "socle/graphique.hpp"
#include "socle/sortie.hpp"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

// A chart shows the first twenty entries unless -n says otherwise.
constexpr std::size_t PREMIERS_DU_GRAPHIQUE = 20;

std::size_t Premiers(const Options& options)
{
    return options.graphique && !options.premiers_donne ? PREMIERS_DU_GRAPHIQUE : options.premiers;
}

// On a terminal, the sentences with their words made readable: a word of the text may hold
// what would act on the terminal.  A file or a pipe gets the text's bytes.
Forme Forme_du_rapport(const Options& options)
{
    if (options.tsv)
        return Forme::Tsv;
    return isatty(STDOUT_FILENO) == 1 ? Forme::Terminal : Forme::Texte;
}

// What the report counts, all in one reading of the text.
Travail Travail_du_rapport(const Options& options)
{
    Travail travail;
    travail.octets = Cote_caracteres(options) && !options.utf8;
    travail.utf8 = Cote_caracteres(options) && options.utf8;
    travail.mots = Cote_mots(options) || options.segments > 0 || options.specificites;
    travail.segments = options.segments;
    travail.segments_seuls = !Cote_mots(options) && !options.specificites;
    travail.regle = options.regle;
    travail.lignes = options.resume;
    travail.fils = Fils(options);
    travail.plage_minimale = options.plage_minimale;
    travail.morceau = options.morceau;
    travail.capacite = options.capacite;
    travail.encodage = options.encodage;
    return travail;
}

// What the report reads the text for, the concordance aside.
bool Des_statistiques(const Options& options)
{
    return Cote_caracteres(options) || Cote_mots(options) || options.segments > 0 || options.specificites;
}

// The occurrence in bold on a terminal, as a person reads it, unless NO_COLOR says not to.
bool En_gras(const Options& options)
{
    const char* sans_couleur = std::getenv("NO_COLOR");
    return !options.tsv && isatty(STDOUT_FILENO) == 1 && (sans_couleur == nullptr || *sans_couleur == '\0');
}

Demande_de_concordance Demande_du_rapport(const Options& options)
{
    Demande_de_concordance demande = Demander_concordance(options.regle, options.concordance);
    demande.premiers = options.premiers;
    demande.forme = options.tsv ? Forme::Tsv : Forme::Texte;  // its own escapes, everywhere
    demande.graphique = options.graphique;
    demande.gras = En_gras(options);
    demande.largeur = Largeur_de_sortie();
    return demande;
}

// The concordance of a file, read for it alone: on every core when it is cut into ranges,
// else in one loop.
Lecture Citer_le_fichier(const Options& options, const Demande_de_concordance& demande)
{
    Travail travail;
    travail.mots = true;
    travail.compter_mots = false;
    travail.regle = options.regle;
    travail.fils = Fils(options);
    travail.plage_minimale = options.plage_minimale;
    travail.morceau = options.morceau;
    travail.encodage = options.encodage;
    if (!options.encodage && En_plages(*options.fichier, travail))
        return Citer_en_plages(*options.fichier, travail, demande);
    Concordance concordance;
    Lecture lecture;
    if (!Commencer_concordance(concordance, demande)) {
        lecture.erreur = concordance.erreur;
        return lecture;
    }
    travail.suite = Observer_concordance(concordance);
    Comptes comptes;
    lecture = Compter_fichier(*options.fichier, travail, comptes);
    if (lecture.erreur == 0 && !Finir_concordance(concordance))
        lecture.erreur = concordance.erreur;
    Fermer_concordance(concordance);
    return lecture;
}

// A last line without its line feed is still a line, as an editor shows it.
std::uint64_t Lignes(const Comptes& comptes, std::uint64_t taille)
{
    return comptes.sauts_de_ligne + (taille > 0 && comptes.dernier != '\n' ? 1 : 0);
}

void Ecrire_caracteres(const Options& options, const Tableau_occ& tableau, const Tableau_utf8& utf8)
{
    const Forme forme = Forme_du_rapport(options);
    if (options.caracteres)
        Ecrire_total_caracteres(options.utf8 ? Nb_char_utf8(utf8, 1) : Nb_char(tableau, 1), forme);
    if (options.occurrences && options.graphique) {
        if (options.utf8)
            Dessiner_occurrences_utf8(utf8, Premiers(options));
        else
            Dessiner_occurrences(tableau, Premiers(options));
    } else if (options.occurrences) {
        if (options.utf8)
            Ecrire_occurrences_utf8(utf8, options.premiers, forme);
        else
            Ecrire_occurrences(tableau, options.premiers, forme);
    }
}

void Ecrire_mots(const Options& options, Liste_mots& liste, bool vide, std::uint64_t lignes)
{
    const Forme forme = Forme_du_rapport(options);
    // The sentence that the word menu writes under itself for an empty file, before what
    // its choices write.
    if (vide && forme != Forme::Tsv && (options.mots || options.frequences || options.longueur))
        Ecrire_texte_vide();
    if (options.mots)
        Ecrire_nombre_de_mots(Nb_mot(liste, 1), forme);
    if (options.frequences && options.graphique)
        Dessiner_frequences(liste, Premiers(options));
    else if (options.frequences)
        Ecrire_frequences(liste, options.premiers, forme);
    if (options.longueur)
        Ecrire_moyenne(liste, forme, options.regle);
    if (options.resume)
        Ecrire_resume(liste, lignes, forme, options.regle);
}

void Dire_erreur(const std::string& quoi, int erreur)
{
    std::fprintf(stderr, "stats-texte: %s: %s\n", Lisible(quoi).c_str(), std::strerror(erreur));
}

// A text read to its end and in one state; else why not, said once.
bool Lu_en_entier(const std::string& quoi, const Lecture& lecture)
{
    if (lecture.erreur != 0) {
        Dire_erreur(quoi, lecture.erreur);
        return false;
    }
    if (lecture.change) {
        std::fprintf(stderr, "stats-texte: %s: le fichier a changé pendant sa lecture\n", Lisible(quoi).c_str());
        return false;
    }
    return true;
}

// The encoding that the detector chose, before the statistics.
void Dire_encodage_detecte(const Lecture& lecture)
{
    if (!lecture.encodage || !lecture.encodage->detecte)
        return;
    if (lecture.encodage->par_marque)
        std::fprintf(stderr, "stats-texte: encodage détecté : %s (marque d'ordre des octets)\n",
                     lecture.encodage->encodage.nom.c_str());
    else
        std::fprintf(stderr, "stats-texte: encodage détecté : %s (confiance %d %%)\n",
                     lecture.encodage->encodage.nom.c_str(), lecture.encodage->confiance);
}

// After the statistics: sequences that the encoding does not define.
void Dire_sequences_indefinies(const std::string& quoi, const Lecture& lecture)
{
    if (lecture.indefinies == 0 || !lecture.encodage)
        return;
    std::fprintf(stderr, "stats-texte: %s: %llu %s que %s ne définit pas, comptée%s comme U+FFFD\n",
                 Lisible(quoi).c_str(), static_cast<unsigned long long>(lecture.indefinies),
                 lecture.indefinies == 1 ? "séquence" : "séquences", lecture.encodage->encodage.nom.c_str(),
                 lecture.indefinies == 1 ? "" : "s");
}

// The first bytes of a file, read again for the detector.
std::string Debut_du_fichier(const std::string& nom)
{
    std::string debut;
    std::FILE* fichier = std::fopen(nom.c_str(), "r");
    if (fichier == nullptr)
        return debut;
    debut.resize(DEBUT_POUR_DETECTER);
    debut.resize(std::fread(debut.data(), 1, debut.size(), fichier));
    std::fclose(fichier);
    return debut;
}

// Read as UTF-8 (-L, -u), a text that is not: after the statistics, how many of its bytes are
// not, and the encoding that the detector finds likely, to try.
void Dire_utf8_invalide(const Options& options, const Comptes& comptes, const Lecture& lecture)
{
    std::uint64_t invalides = comptes.invalides;
    if (options.utf8) {
        invalides = 0;
        for (std::uint32_t octet = 0; octet < 256; ++octet)
            invalides += static_cast<std::uint64_t>(Compte(comptes.utf8, INVALIDE + octet));
    }
    if (invalides == 0)
        return;
    const bool entree_standard = !options.fichier || *options.fichier == "-";
    const std::string debut = entree_standard ? lecture.debut : Debut_du_fichier(*options.fichier);
    const std::optional<std::string> probable
        = Encodage_probable(reinterpret_cast<const unsigned char*>(debut.data()), debut.size());
    std::fprintf(stderr, "stats-texte: %llu %s pas de l'UTF-8 valide%s%s\n", static_cast<unsigned long long>(invalides),
                 invalides == 1 ? "octet n'est" : "octets ne sont", probable ? " ; essayer --encodage=" : "",
                 probable ? probable->c_str() : "");
}

void Ecrire_statistiques(const Options& options, Comptes& comptes, std::uint64_t taille)
{
    Ecrire_caracteres(options, comptes.octets, comptes.utf8);
    if (Cote_mots(options))
        Ecrire_mots(options, comptes.liste, taille == 0, Lignes(comptes, taille));
    if (options.segments > 0 && options.graphique)
        Dessiner_segments(comptes.segments, Premiers(options));
    else if (options.segments > 0)
        Ecrire_segments(comptes.segments, options.premiers, Forme_du_rapport(options));
}

// The words of the reference of -S, by the rule of the text.
Lecture Compter_la_reference(const Options& options, Comptes& comptes)
{
    Travail travail;
    travail.mots = true;
    travail.regle = options.regle;
    travail.fils = Fils(options);
    travail.plage_minimale = options.plage_minimale;
    travail.morceau = options.morceau;
    travail.capacite = options.capacite;
    travail.encodage = options.encodage;
    return *options.reference == "-" ? Compter_descripteur(STDIN_FILENO, travail, comptes)
                                     : Compter_fichier(*options.reference, travail, comptes);
}

void Ecrire_les_specificites(const Options& options, const Liste_mots& texte, const Autre& autre,
                             const std::string* nom = nullptr, bool en_tete = true)
{
    const std::vector<Specifique> liste = Specificites(texte, autre, options.seuil, Fils(options));
    if (options.graphique)
        Dessiner_specificites(liste, Premiers(options));
    else
        Ecrire_specificites(liste, options.premiers, Forme_du_rapport(options), nom, en_tete);
}

// Everything counted, as a partial count needs it.
Travail Travail_du_partiel(const Options& options)
{
    Travail travail = Travail_du_rapport(options);
    travail.octets = !options.utf8;
    travail.utf8 = options.utf8;
    travail.mots = true;
    travail.lignes = true;
    travail.segments_seuls = false;
    return travail;
}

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
        en_tete.taille = lecture.taille;
        en_tete.fin = lecture.taille;
    }
    if (!Lu_en_entier(entree_standard ? "entrée standard" : *options.fichier, lecture))
        return 1;
    if (lecture.encodage)
        en_tete.encodage = lecture.encodage->encodage.canonique;
    Ecrire_partiel(en_tete, comptes, lecture.taille);
    return Fin_de_sortie();
}

// Each text of a corpus against the corpus, under its name, in the order of the arguments.
bool Ecrire_les_textes(const Options& options, Fusion& corpus, std::string& erreur)
{
    bool premier = true;
    const auto chaque = [&](const std::string& nom, Fusion& texte) {
        if (!options.tsv) {
            Tampon tampon;
            Ajouter(tampon, "Texte ");
            Ajouter_mot(tampon, nom, Forme_du_rapport(options));
            Ajouter(tampon, " :\n");
            Ecrire(tampon);
        }
        Ecrire_les_specificites(options, texte.comptes.liste, Autre{&corpus.comptes.liste, true}, &nom, premier);
        premier = false;
        return true;
    };
    return Fusionner_chaque_texte(options.partiels, chaque, erreur);
}

int Ecrire_la_fusion(const Options& options)
{
    Fusion fusion;
    std::string erreur;
    if (options.partiel) {
        if (!Ecrire_fusion_partielle(options.partiels, erreur)) {
            std::fprintf(stderr, "stats-texte: %s\n", Lisible(erreur).c_str());
            return 1;
        }
        return Fin_de_sortie();
    }
    if (!Fusionner_partiels(options.partiels, options.segments, fusion, erreur)) {
        std::fprintf(stderr, "stats-texte: %s\n", Lisible(erreur).c_str());
        return 1;
    }
    // The statistics as the rule of the partial counts gives them.
    Options selon = options;
    selon.utf8 = fusion.utf8;
    selon.regle = fusion.regle;
    Ecrire_statistiques(selon, fusion.comptes, fusion.octets);
    if (options.specificites && !Ecrire_les_textes(options, fusion, erreur)) {
        Fin_de_sortie();
        std::fprintf(stderr, "stats-texte: %s\n", Lisible(erreur).c_str());
        return 1;
    }
    return Fin_de_sortie();
}

}  // namespace

int Ecrire_rapport(const Options& options)
{
    // The system's messages in the user's language and charset; never the numeric category,
    // so that every figure keeps its decimal point.
    std::setlocale(LC_MESSAGES, "");
    std::setlocale(LC_CTYPE, "");
    if (options.fusionner)
        return Ecrire_la_fusion(options);
    if (options.partiel)
        return Ecrire_le_partiel(options);
    const bool entree_standard = !options.fichier || *options.fichier == "-";
    const std::string quoi = entree_standard ? "entrée standard" : *options.fichier;
    const bool concordance = !options.concordance.empty();
    const Demande_de_concordance demande = concordance ? Demande_du_rapport(options) : Demande_de_concordance{};
    // The reference is counted first: a reference that cannot be read leaves nothing written.
    Comptes reference;
    if (options.specificites) {
        const Lecture lue = Compter_la_reference(options, reference);
        if (!Lu_en_entier(*options.reference == "-" ? "entrée standard" : *options.reference, lue))
            return 1;
    }
    // A pipe is read once: its concordance is found in the same reading as its statistics.
    Concordance de_l_entree;
    Travail travail = Travail_du_rapport(options);
    if (concordance && entree_standard) {
        if (!Commencer_concordance(de_l_entree, demande)) {
            Dire_erreur("fichier temporaire", de_l_entree.erreur);
            return 1;
        }
        travail.mots = true;
        travail.compter_mots = Cote_mots(options) || options.segments > 0;
        travail.suite = Observer_concordance(de_l_entree);
    }
    Comptes comptes;
    Lecture lecture;
    if (Des_statistiques(options) || entree_standard) {
        lecture = entree_standard ? Compter_descripteur(STDIN_FILENO, travail, comptes)
                                  : Compter_fichier(*options.fichier, travail, comptes);
        // Nothing is written of a text that was not read to its end, or changed meanwhile.
        if (!Lu_en_entier(quoi, lecture)) {
            Fermer_concordance(de_l_entree);
            return 1;
        }
        Dire_encodage_detecte(lecture);
        Ecrire_statistiques(options, comptes, lecture.taille);
        if (options.specificites)
            Ecrire_les_specificites(options, comptes.liste, Autre{&reference.liste, false});
    }
    if (concordance && entree_standard) {
        const bool ecrite = Finir_concordance(de_l_entree);
        Fermer_concordance(de_l_entree);
        if (!ecrite) {
            Dire_erreur("fichier temporaire", de_l_entree.erreur);
            return 1;
        }
    } else if (concordance) {
        Lecture citee = Citer_le_fichier(options, demande);
        // The statistics and the concordance must be of one state of the file.
        citee.change = citee.change
            || (Des_statistiques(options)
                && (citee.version.taille != lecture.version.taille
                    || citee.version.modification != lecture.version.modification));
        if (!Lu_en_entier(quoi, citee)) {
            Fin_de_sortie();
            return 1;
        }
        if (!Des_statistiques(options)) {
            Dire_encodage_detecte(citee);
            lecture = citee;
        }
    }
    const int statut = Fin_de_sortie();
    Dire_sequences_indefinies(quoi, lecture);
    if (Des_statistiques(options) && !options.encodage && (options.utf8 || options.regle.lettres))
        Dire_utf8_invalide(options, comptes, lecture);
    return statut;
}
