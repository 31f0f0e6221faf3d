#include "faces/rapport.hpp"

#include "analyses/concordance.hpp"
#include "entree/lecture.hpp"
#include "faces/cooccurrents.hpp"
#include "faces/ligne_de_commande.hpp"
#include "faces/listes.hpp"
#include "faces/messages.hpp"
#include "faces/parties.hpp"
#include "faces/partition.hpp"
#include "faces/reference.hpp"
#include "faces/statistiques.hpp"
#include "faces/travail.hpp"
#include "mots/lettres.hpp"
#include "mots/mots.hpp"
#include "parallele/concordance.hpp"
#include "parallele/corpus.hpp"
#include "parallele/parallele.hpp"
#include "partiel/corpus.hpp"
#include "socle/equipe.hpp"
#include "socle/graphique.hpp"
#include "socle/page.hpp"
#include "socle/sortie.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the report reads the text for, the concordance aside.
bool Des_statistiques(const Options& options)
{
    return Cote_caracteres(options) || Cote_mots(options) || options.segments > 0 || options.specificites
        || Des_parties(options) || options.groupement || !options.cooccurrents.empty();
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
    // The text form has its own escapes, everywhere; the rows, on a terminal.
    demande.style = options.tsv || options.json || options.html ? Style_du_rapport(options) : Style::Texte;
    demande.graphique = options.graphique;
    demande.gras = En_gras(options);
    demande.utf8 = options.utf8;
    demande.largeur = Largeur_de_sortie();
    demande.contexte = options.contexte;
    demande.tri = options.tri;
    Noter_les_formes_trouvees(demande);
    return demande;
}

// In JSON the concordance is one member, the lines of every text in its array; a report that
// wrote no statistics before it (`document_ouvert` false) opens the document for it.
// In a page, one table of them all, its lines sorted by a click on a heading.
void Ouvrir_la_concordance(const Options& options, bool document_ouvert)
{
    if (!options.json && !options.html)
        return;
    if (!document_ouvert)
        Ouvrir_le_document(options);
    if (options.json) {
        std::fputs(",\n\"concordance\": [", stdout);
        return;
    }
    Tampon tampon;
    Ouvrir_section(tampon, "concordance", "La concordance");
    Ouvrir_table(tampon, "table-concordance",
                 std::string(options.fichiers.size() > 1 ? "texte\t" : "") + std::string(EN_TETE_DE_CONCORDANCE),
                 false);
    Ecrire(tampon);
}

// In a page, under the table: where each word lives in a text read alone (`dessiner`).
void Fermer_la_concordance(const Options& options, const std::function<void()>& dessiner = {})
{
    if (options.json)
        std::fputs("\n]", stdout);
    if (!options.html)
        return;
    Tampon tampon;
    Fermer_table(tampon);
    Ecrire(tampon);
    if (dessiner)
        dessiner();
    std::fputs("</section>\n", stdout);
}

// In a page, the dispersion strips of -g under the lines of the concordance, the file read once
// more for them, in the state of what was written before.
constexpr int LARGEUR_DE_LA_DISPERSION = 160;

// The segments of a second length that a page shows, the files read again for them alone,
// each in the state that the first reading found (`versions`).
bool Ecrire_les_segments_en_plus(const Options& options, const std::vector<std::string>& fichiers,
                                 const std::vector<Version>& versions)
{
    Options seuls = options;
    seuls.segments = options.segments_en_plus;
    seuls.caracteres = seuls.occurrences = seuls.mots = seuls.frequences = seuls.longueur = seuls.resume = false;
    const Travail travail = Travail_du_rapport(seuls);
    Corpus corpus;
    for (std::size_t k = 0; k < fichiers.size(); ++k) {
        Comptes comptes;
        Lecture lecture = Compter_fichier(fichiers[k], travail, comptes);
        lecture.change = lecture.change || !Meme_version(versions[k], lecture.version);
        if (!Lu_en_entier(fichiers[k], lecture))
            return false;
        Ajouter_au_corpus(corpus, comptes, lecture.taille);
    }
    if (options.vides)
        Taire_les_segments_vides(corpus.comptes.segments, *options.vides);
    Ecrire_segments(corpus.comptes.segments, options.premiers, Style::Html, seuls.segments);
    return true;
}

// Each word of -k that the text, or the corpus, never uses is said; grouped, a word is found
// in any form of its group.
void Dire_les_mots_absents(const Options& options, const Demande_de_concordance& demande, const Noms_des_groupes& noms,
                           const Formes_des_groupes& formes)
{
    for (const std::string& mot : options.concordance) {
        const bool tel_quel = Est_un_motif(mot) || Est_une_phrase(mot);
        std::vector<std::string> siennes
            = tel_quel ? std::vector<std::string>{mot} : Demander_concordance(options.regle, {mot}).formes;
        if (options.groupement && !tel_quel)
            siennes = Formes_des_groupes_de(options, siennes, noms, formes);
        if (std::none_of(siennes.begin(), siennes.end(),
                         [&](const std::string& forme) { return Forme_vue(demande, forme); }))
            Dire("aucune occurrence de « " + mot + " »");
    }
}

// The concordance of a file, read for it alone: on every core when it is cut into ranges,
// else in one loop.
// Nothing of it is written when the file changed while it was read, or is no longer in the
// state `attendue` of the statistics written before it.  Under -L, `invalides` is the number
// of its bytes that are not UTF-8.
Lecture Citer_le_fichier(const Options& options, const Demande_de_concordance& demande, const Version* attendue,
                         std::uint64_t& invalides, const std::vector<Ligne_de_cles>* muettes = nullptr)
{
    Travail travail = Partage_du_travail(options);
    travail.mots = true;
    travail.compter_mots = false;
    travail.muettes = muettes;
    // A phrase is followed word after word through its sentence: in one loop.
    if (!options.encodage && muettes == nullptr && demande.phrases.empty() && En_plages(*options.fichier, travail))
        return Citer_en_plages(*options.fichier, travail, demande, attendue, invalides);
    Concordance concordance;
    Lecture lecture;
    if (!Commencer_concordance(concordance, demande)) {
        lecture.erreur = concordance.erreur;
        return lecture;
    }
    travail.suite = Observer_concordance(concordance);
    Comptes comptes;
    lecture = Compter_fichier(*options.fichier, travail, comptes);
    invalides = comptes.invalides;
    lecture.change = lecture.change || (attendue != nullptr && !Meme_version(*attendue, lecture.version));
    if (lecture.erreur == 0 && !lecture.change && !Finir_concordance(concordance))
        lecture.erreur = concordance.erreur;
    Fermer_concordance(concordance);
    return lecture;
}

bool Dessiner_la_dispersion(const Options& options, const Demande_de_concordance& demande, const std::string& quoi,
                            const Version& version)
{
    Demande_de_concordance dessin = demande;
    dessin.graphique = true;
    dessin.tri.clear();
    dessin.largeur = LARGEUR_DE_LA_DISPERSION;
    std::uint64_t cites = 0;
    return Lu_en_entier(quoi, Citer_le_fichier(options, dessin, &version, cites));
}

// The encoding that the detector chose, before the statistics; `nom` names a text among
// several.
void Dire_encodage_detecte(const Lecture& lecture, const std::string* nom = nullptr)
{
    if (!lecture.encodage || !lecture.encodage->detecte)
        return;
    const std::string qui = nom != nullptr ? Lisible(*nom) + ": " : std::string();
    if (!lecture.encodage->incertain.empty())
        std::fprintf(stderr, "stats-texte: %sencodage incertain (%s, confiance %d %%) : lu en UTF-8\n", qui.c_str(),
                     lecture.encodage->incertain.c_str(), lecture.encodage->confiance);
    else if (lecture.encodage->par_marque)
        std::fprintf(stderr, "stats-texte: %sencodage détecté : %s (marque d'ordre des octets)\n", qui.c_str(),
                     lecture.encodage->encodage.nom.c_str());
    else
        std::fprintf(stderr, "stats-texte: %sencodage détecté : %s (confiance %d %%)\n", qui.c_str(),
                     lecture.encodage->encodage.nom.c_str(), lecture.encodage->confiance);
}

// After the statistics: sequences that the encoding `encodage` does not define.
void Dire_sequences_indefinies(const std::string& quoi, std::uint64_t indefinies, const std::string& encodage)
{
    if (indefinies == 0 || encodage.empty())
        return;
    std::fprintf(stderr, "stats-texte: %s: %llu %s que %s ne définit pas, comptée%s comme U+FFFD\n",
                 Lisible(quoi).c_str(), static_cast<unsigned long long>(indefinies),
                 indefinies == 1 ? "séquence" : "séquences", encodage.c_str(), indefinies == 1 ? "" : "s");
}

void Dire_sequences_indefinies(const std::string& quoi, const Lecture& lecture)
{
    Dire_sequences_indefinies(quoi, lecture.indefinies, lecture.encodage ? lecture.encodage->encodage.nom : "");
}

// A text read from standard input, which cannot be read again, has its concordance found in
// the same reading as its counts; false, said, when no temporary file holds its lines.
bool Observer_l_entree(const Options& options, const Demande_de_concordance& demande, Concordance& concordance,
                       Travail& travail)
{
    if (!Commencer_concordance(concordance, demande)) {
        Dire_erreur("fichier temporaire", concordance.erreur);
        return false;
    }
    travail.mots = true;
    travail.compter_mots = Cote_mots(options) || options.segments > 0;
    travail.suite = Observer_concordance(concordance);
    return true;
}

// The co-occurrents counted in the reading that counts the words, where the pivots' forms are
// known before it: a pipe, read once, always; a file when it is counted in one loop, or in
// ranges that are each counted as the words are (not converted from another encoding, nor read
// twice for its segments).  False: the file is to be read again for them.
bool Cooccurrents_dans_la_lecture(const Options& options, Travail& travail, Cooccurrences& pres,
                                  Cooccurrences_des_plages& des_plages)
{
    const bool entree_standard = !options.fichier || *options.fichier == "-";
    if (!entree_standard && options.groupement)
        return false;
    if (!entree_standard && En_plages(*options.fichier, travail) && options.segments > 0)
        return false;
    Commencer_les_cooccurrents(options, pres);
    Observer_les_cooccurrents(entree_standard ? nullptr : &*options.fichier, travail, pres, des_plages);
    // What observes a pipe's words may have left them uncounted: here they are needed.
    travail.compter_mots = true;
    return true;
}

// One text of a corpus, as its reading left it: the state that its concordance must find,
// and what is said of it after the statistics.  Kept small: a corpus may hold a million.
struct Texte_lu {
    Version version;
    std::uint64_t invalides = 0;
    std::uint64_t indefinies = 0;
    std::string encodage;  // the name of the encoding it was converted from, under -e
};

Texte_lu Texte_de(const Lecture& lecture, std::uint64_t invalides)
{
    return {lecture.version, invalides, lecture.indefinies, lecture.encodage ? lecture.encodage->encodage.nom : ""};
}

// Before a concordance's first line, every text of the corpus opens, and none is a folder: a
// name mistyped leaves nothing written.
bool Tous_lisibles(const std::vector<std::string>& noms)
{
    for (const std::string& nom : noms) {
        if (nom == "-")
            continue;
        const int descripteur = open(nom.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat etat { };
        const int erreur = descripteur < 0   ? errno
            : fstat(descripteur, &etat) != 0 ? errno
            : S_ISDIR(etat.st_mode)          ? EISDIR
                                             : 0;
        if (descripteur >= 0)
            close(descripteur);
        if (erreur != 0) {
            Dire_erreur(nom, erreur);
            return false;
        }
    }
    return true;
}

// The corpus counted at once on every core, where it can be: true then, with each text's
// reading in `textes`, or none when one was not read whole, which is said.
bool Compter_sur_tous_les_coeurs(const Options& options, Corpus& corpus, std::vector<Texte_lu>& textes)
{
    const Travail travail = Travail_du_rapport(options);
    std::vector<Texte_du_corpus> lus;
    if (!Corpus_en_plages(options.fichiers, travail)
        || !Compter_le_corpus(options.fichiers, travail, corpus.comptes, lus))
        return false;
    for (std::size_t k = 0; k < lus.size(); ++k) {
        Lecture lecture;
        lecture.ouvert = true;
        lecture.erreur = lus[k].erreur;
        lecture.change = lus[k].change;
        lecture.version = lus[k].version;
        lecture.taille = lus[k].lus;
        if (!Lu_en_entier(options.fichiers[k], lecture)) {
            textes.clear();
            return true;
        }
        corpus.octets += lus[k].lus;
        textes.push_back(Texte_de(lecture, lus[k].invalides));
    }
    return true;
}

// The corpus of texts cut at their key lines: its stretches counted, on every core where they
// can be; each text's reading in `textes`.  False, said, when one cannot be read whole.
bool Compter_sans_les_lignes_de_cles(const Options& options, Partition& partition, Corpus& corpus,
                                     std::vector<Texte_lu>& textes)
{
    if (!Partager_par_cles(options.fichiers, options.cle, partition))
        return false;
    std::vector<std::uint32_t> tous(partition.troncons.size());
    for (std::size_t k = 0; k < tous.size(); ++k)
        tous[k] = static_cast<std::uint32_t>(k);
    std::vector<std::uint64_t> invalides(options.fichiers.size(), 0);
    if (!Compter_des_troncons(options.fichiers, partition, tous, Travail_du_rapport(options), corpus, &invalides))
        return false;
    for (std::size_t t = 0; t < options.fichiers.size(); ++t) {
        Texte_lu texte;
        texte.version = partition.versions[t];
        texte.invalides = invalides[t];
        textes.push_back(texte);
    }
    return true;
}

// The corpus, counted whole, cut into the slices that --tranches asks.
bool Couper_en_tranches(const Options& options, const Corpus& corpus, const std::vector<Texte_lu>& textes,
                        Partition& partition)
{
    std::vector<Version> versions;
    versions.reserve(textes.size());
    for (const Texte_lu& texte : textes)
        versions.push_back(texte.version);
    return Partager_en_tranches(options.fichiers, Travail_du_rapport(options), Nb_mot(corpus.comptes.liste, 1),
                                options.tranches, versions, partition);
}

// The parts, one at a time, so that the memory holds the corpus and a few parts: the texts,
// or the stretches of each part of `partition`.  Read again, each must be as its first reading
// found it; read once (`une_lecture`), they make the corpus as they come.  Grouped, each
// part's words are named by `groupes`.  Under --parties each part's statistics come first,
// then those of the whole (`ensemble`, called then only).  The status to end with when one
// cannot be used, said; 0 when all were.
int Ecrire_les_parties(const Options& options, Corpus& corpus, std::vector<Texte_lu>& textes,
                       const Partition* partition, bool une_lecture, const Noms_des_groupes* groupes,
                       const std::function<bool()>& ensemble)
{
    Parties_du_corpus parties;
    int statut = 0;
    if (!Commencer_les_parties(parties, options, corpus.comptes, options.regle, statut, une_lecture ? &corpus : nullptr,
                               groupes))
        return statut;
    // Read once, the parts count all that the whole needs.
    Travail travail = options.parties || une_lecture ? Travail_du_rapport(options) : Partage_du_travail(options);
    travail.mots = true;
    travail.segments_seuls = false;
    travail.segments = options.tableau || options.parties || une_lecture ? options.segments : 0;
    // As many parts as threads or more: each thread counts a part in one loop, the next as it
    // finishes, and the parts are used in their order; fewer: each part on every thread.
    const std::vector<std::string>& noms = partition != nullptr ? partition->noms : options.fichiers;
    const std::vector<std::vector<std::uint32_t>> troncons
        = partition != nullptr ? Troncons_des_parties(*partition) : std::vector<std::vector<std::uint32_t>>{};
    const std::size_t fils = static_cast<std::size_t>(travail.fils);
    const bool un_par_fil = noms.size() >= fils;
    if (un_par_fil)
        travail.fils = 1;
    if (travail.regle.lettres)
        Preparer_unicode();
    struct Partie_lue {
        Corpus corpus;
        Lecture lecture;
        std::size_t fautif = 0;  // the text whose reading `lecture` tells
    };
    const auto compter = [&](std::size_t k) {
        Partie_lue lue;
        if (partition != nullptr) {
            // A stretch that could not be read leaves its text and its reading in `lue`.
            Compter_des_troncons(options.fichiers, *partition, troncons[k], travail, lue.corpus, nullptr, lue.fautif,
                                 lue.lecture);
            return lue;
        }
        lue.fautif = k;
        lue.lecture = Compter_fichier(options.fichiers[k], travail, lue.corpus.comptes);
        lue.corpus.octets = lue.lecture.taille;
        // Read before, the text must be as it was then.
        lue.lecture.change = lue.lecture.change
            || (!une_lecture && lue.lecture.erreur == 0 && !Meme_version(lue.lecture.version, textes[k].version));
        return lue;
    };
    const auto employer = [&](std::size_t k, Partie_lue& lue) {
        const std::string& nom = noms[k];
        if (!Lu_en_entier(options.fichiers[lue.fautif], lue.lecture))
            return false;
        if (une_lecture) {
            Dire_encodage_detecte(lue.lecture, &nom);
            textes[k] = Texte_de(lue.lecture, Octets_invalides(lue.corpus.comptes, travail.utf8));
        }
        Grouper_les_mots(options, lue.corpus.comptes, groupes);
        Ouvrir_la_partie_du_document(options, nom, parties.premiere);
        if (options.parties
            && !Ecrire_statistiques_de_la_partie(options, lue.corpus.comptes, lue.corpus.octets, &nom)) {
            Dire_erreur("fichier temporaire", errno);
            return false;
        }
        const bool ajoutee = Ajouter_la_partie(parties, nom, lue.corpus.comptes, lue.corpus.octets);
        Fermer_la_partie_du_document(options);
        return ajoutee;
    };
    if (!En_ordre<Partie_lue>(noms.size(), un_par_fil ? fils : 1, compter, employer))
        return 1;
    Fermer_les_parties_du_document(options, !noms.empty());
    // The whole, counted by its parts, once the last is in.
    if ((options.parties || une_lecture) && !ensemble())
        return 1;
    return Finir_les_parties(parties) ? 0 : 1;
}

// Several texts: counted one after the other into one corpus, whose statistics are those that
// the merge of their partial counts writes; then the concordance of each, in their order, the
// lines of each text under its name.
int Ecrire_rapport_du_corpus(const Options& options)
{
    const bool concordance = !options.concordance.empty();
    Demande_de_concordance demande = concordance ? Demande_du_rapport(options) : Demande_de_concordance{};
    const auto demande_du_texte = [&](const std::string& nom, bool premier) {
        Demande_de_concordance d = demande;
        d.texte = nom;
        d.en_tete = premier;
        return d;
    };
    if (concordance && !Tous_lisibles(options.fichiers))
        return 1;
    Comptes reference;
    Lecture reference_lue;
    if (!Preparer_la_reference(options, reference, reference_lue))
        return 1;
    // Standard input, read once, has its concordance found in the same reading as its counts;
    // its lines, held aside, go with the report whichever way it ends.
    Demande_de_concordance demande_de_l_entree;
    Concordance de_l_entree;
    struct Fermer_a_la_fin {
        Concordance& concordance;
        ~Fermer_a_la_fin() { Fermer_concordance(concordance); }
    } fermer{de_l_entree};
    Corpus corpus;
    std::vector<Texte_lu> textes;
    std::string debut_de_l_entree;  // for the detector's guess: it cannot be read again
    // Parts marked by key lines: the corpus is their stretches, without the lines.
    Partition partition;
    const bool par_cles = !options.cle.empty();
    // Parts that are the texts make the whole as they come: the corpus is read once.
    const bool une_lecture = Des_parties(options) && Parties_en_une_lecture(options);
    if (une_lecture)
        textes.resize(options.fichiers.size());
    if (par_cles && !Compter_sans_les_lignes_de_cles(options, partition, corpus, textes))
        return 1;
    if (!par_cles && !une_lecture && Des_statistiques(options) && Compter_sur_tous_les_coeurs(options, corpus, textes)
        && textes.empty())
        return 1;
    for (std::size_t k = textes.size(); k < options.fichiers.size(); ++k) {
        const std::string& nom = options.fichiers[k];
        const bool entree = nom == "-";
        textes.emplace_back();
        if (!Des_statistiques(options) && !entree)
            continue;
        Travail travail = Travail_du_rapport(options);
        if (concordance && entree) {
            demande_de_l_entree = demande_du_texte(nom, k == 0);
            if (!Observer_l_entree(options, demande_de_l_entree, de_l_entree, travail))
                return 1;
        }
        Comptes comptes;
        Lecture lecture
            = entree ? Compter_descripteur(STDIN_FILENO, travail, comptes) : Compter_fichier(nom, travail, comptes);
        if (!Lu_en_entier(entree ? "entrée standard" : nom, lecture))
            return 1;
        Dire_encodage_detecte(lecture, &nom);
        textes.back() = Texte_de(lecture, Octets_invalides(comptes, travail.utf8));
        if (entree)
            debut_de_l_entree = std::move(lecture.debut);
        Ajouter_au_corpus(corpus, comptes, lecture.taille);
    }
    // The statistics of the whole, under --parties after those of each part.
    // Grouped, the parts' words and the reference's are named as the corpus's, and each word
    // sought is every form of its group.
    Noms_des_groupes noms;
    Formes_des_groupes formes;
    if (options.groupement) {
        Grouper_les_mots(options, corpus.comptes, nullptr, &noms, &formes);
        if (concordance) {
            demande.formes = Formes_des_groupes_de(options, demande.formes, noms, formes);
            Noter_les_formes_trouvees(demande);
        }
    }
    const auto ensemble = [&] {
        if (!Des_statistiques(options))
            return true;
        if (options.parties && !Ecrire_statistiques_de_la_partie(options, corpus.comptes, corpus.octets, nullptr)) {
            Dire_erreur("fichier temporaire", errno);
            return false;
        }
        if (!options.parties)
            Ecrire_statistiques(options, corpus.comptes, corpus.octets, Groupes_de_mots(options) ? &formes : nullptr);
        // Standard input, read once, leaves the page with the segments of one length.
        if (options.segments_en_plus > 0 && !Lit_l_entree_standard(options)) {
            std::vector<Version> versions;
            versions.reserve(textes.size());
            for (const Texte_lu& texte : textes)
                versions.push_back(texte.version);
            if (!Ecrire_les_segments_en_plus(options, options.fichiers, versions))
                return false;
        }
        if (options.specificites) {
            Grouper_les_mots(options, reference, &noms);
            Autre_indexe autre = Indexer(Autre{&reference.liste, false});
            Ecrire_les_specificites(options, corpus.comptes.liste, autre);
        }
        return true;
    };
    // With parts, the document opens before whichever of them, or the whole, comes first.
    if (Des_parties(options) && (options.json || options.html))
        Ouvrir_le_document(options);
    if (!options.parties && !une_lecture && !ensemble())
        return 1;
    if (!options.cooccurrents.empty()) {
        // Each text read again, once the corpus's words, and their groups, are known.
        Cooccurrences pres;
        Commencer_les_cooccurrents(options, pres, options.groupement ? &noms : nullptr, &formes);
        std::vector<Version> versions;
        versions.reserve(textes.size());
        for (const Texte_lu& texte : textes)
            versions.push_back(texte.version);
        if (!Lire_les_cooccurrents_du_corpus(options, versions, pres)) {
            Fin_de_sortie();
            return 1;
        }
        Ecrire_les_cooccurrents(options, pres, corpus.comptes, options.groupement ? &noms : nullptr);
    }
    if (options.tranches > 0 && !Couper_en_tranches(options, corpus, textes, partition))
        return 1;
    const bool decoupe = par_cles || options.tranches > 0;
    if (Des_parties(options)) {
        if (const int statut
            = Ecrire_les_parties(options, corpus, textes, decoupe ? &partition : nullptr, une_lecture, &noms, ensemble);
            statut != 0) {
            Fin_de_sortie();
            return statut;
        }
    }
    if (concordance)
        Ouvrir_la_concordance(options, Des_statistiques(options));
    for (std::size_t k = 0; concordance && k < textes.size(); ++k) {
        Texte_lu& texte = textes[k];
        const std::string& nom = options.fichiers[k];
        if (!options.tsv && !options.json && !options.html)
            Ecrire_le_titre("Texte ", nom, Style_du_rapport(options));
        if (nom == "-") {
            const bool ecrite = Finir_concordance(de_l_entree);
            Fermer_concordance(de_l_entree);
            if (!ecrite) {
                Dire_erreur("fichier temporaire", de_l_entree.erreur);
                return 1;
            }
            continue;
        }
        Options seul = options;
        seul.fichier = nom;
        std::uint64_t cites = 0;
        Lecture citee = Citer_le_fichier(seul, demande_du_texte(nom, k == 0),
                                         Des_statistiques(options) ? &texte.version : nullptr, cites,
                                         par_cles ? &partition.lignes[k] : nullptr);
        if (!Lu_en_entier(nom, citee)) {
            Fin_de_sortie();
            return 1;
        }
        if (!Des_statistiques(options)) {
            Dire_encodage_detecte(citee, &nom);
            texte = Texte_de(citee, cites);
        }
    }
    // In a page, each text's strips under its name, for the first texts of a large corpus.
    constexpr std::size_t TEXTES_DESSINES = 50;
    bool dessines = true;
    const auto dessiner = [&] {
        for (std::size_t k = 0; dessines && k < textes.size() && k < TEXTES_DESSINES; ++k) {
            const std::string& nom = options.fichiers[k];
            if (nom == "-")
                continue;
            Tampon titre;
            Ajouter(titre, "<h3>");
            Ajouter_texte_html(titre, nom);
            Ajouter(titre, "</h3>\n");
            Ecrire(titre);
            Options seul = options;
            seul.fichier = nom;
            dessines = Dessiner_la_dispersion(seul, demande_du_texte(nom, k == 0), nom, textes[k].version);
        }
        if (textes.size() > TEXTES_DESSINES)
            std::printf("<p>Les %zu autres textes ne sont pas dessinés.</p>\n", textes.size() - TEXTES_DESSINES);
    };
    if (concordance)
        Fermer_la_concordance(options, dessiner);
    if (!dessines) {
        Fin_de_sortie();
        return 1;
    }
    Fermer_le_document(options);
    const int statut = Fin_de_sortie();
    Dire_les_mots_absents(options, demande, noms, formes);
    std::vector<std::uint64_t> invalides;
    invalides.reserve(textes.size());
    for (std::size_t k = 0; k < textes.size(); ++k) {
        const std::string& nom = options.fichiers[k];
        Dire_sequences_indefinies(nom == "-" ? "entrée standard" : nom, textes[k].indefinies, textes[k].encodage);
        invalides.push_back(!options.encodage && (options.utf8 || options.regle.lettres) ? textes[k].invalides : 0);
    }
    Dire_les_textes_invalides(options.fichiers, invalides, [&](std::size_t k) {
        return options.fichiers[k] == "-" ? debut_de_l_entree : Debut_du_fichier(options.fichiers[k]);
    });
    Dire_la_reference_invalide(options, reference, reference_lue);
    return statut;
}

}  // namespace

int Ecrire_rapport(const Options& options)
{
    // A list of stop words or a table of lemmas that cannot be read leaves nothing written.
    if (!options.liste_vide.empty() || Groupement_demande(options)) {
        Options avec_les_listes = options;
        int statut = 0;
        // A text of its own has its table of lemmas read while it is counted.
        const bool en_fond = options.fichiers.size() <= 1 && !Des_parties(options);
        if (!Charger_les_listes(avec_les_listes, options.regle, statut, en_fond))
            return statut;
        return Ecrire_rapport(avec_les_listes);
    }
    if (options.fichiers.size() > 1 || Des_parties(options))
        return Ecrire_rapport_du_corpus(options);
    const bool entree_standard = !options.fichier || *options.fichier == "-";
    const std::string quoi = entree_standard ? "entrée standard" : *options.fichier;
    const bool concordance = !options.concordance.empty();
    Demande_de_concordance demande = concordance ? Demande_du_rapport(options) : Demande_de_concordance{};
    // The reference is counted first: a reference that cannot be read leaves nothing written.
    Comptes reference;
    Lecture reference_lue;
    if (!Preparer_la_reference(options, reference, reference_lue))
        return 1;
    // A pipe is read once: its concordance is found in the same reading as its statistics.
    Concordance de_l_entree;
    Travail travail = Travail_du_rapport(options);
    if (concordance && entree_standard && !Observer_l_entree(options, demande, de_l_entree, travail))
        return 1;
    const bool cooccurrents = !options.cooccurrents.empty();
    Cooccurrences pres;
    Cooccurrences_des_plages des_plages;
    const bool pres_dans_la_lecture = cooccurrents && Cooccurrents_dans_la_lecture(options, travail, pres, des_plages);
    Comptes comptes;
    Lecture lecture;
    Noms_des_groupes noms;
    Formes_des_groupes formes;
    if (Des_statistiques(options) || entree_standard) {
        lecture = entree_standard ? Compter_descripteur(STDIN_FILENO, travail, comptes)
                                  : Compter_fichier(*options.fichier, travail, comptes);
        // Nothing is written of a text that was not read to its end, or changed meanwhile, nor
        // with a table of lemmas that could not be read.
        if (int statut = 0; !Lu_en_entier(quoi, lecture) || !Attendre_les_listes(options, statut)) {
            Fermer_concordance(de_l_entree);
            return 1;
        }
        Dire_encodage_detecte(lecture);
        // Grouped, the words of the reference are named as the text's, and each word sought
        // is every form of its group.
        // The groups' names and forms are kept only for what reads them.
        const bool noms_lus = options.specificites || concordance || cooccurrents;
        const bool formes_lues
            = concordance || cooccurrents || ((options.tsv || options.json || options.html) && options.frequences);
        Grouper_les_mots(options, comptes, nullptr, noms_lus ? &noms : nullptr, formes_lues ? &formes : nullptr);
        if (options.groupement && concordance) {
            demande.formes = Formes_des_groupes_de(options, demande.formes, noms, formes);
            Noter_les_formes_trouvees(demande);
        }
        Ecrire_statistiques(options, comptes, lecture.taille, Groupes_de_mots(options) ? &formes : nullptr);
        if (options.segments_en_plus > 0 && !entree_standard
            && !Ecrire_les_segments_en_plus(options, {*options.fichier}, {lecture.version})) {
            Fin_de_sortie();
            return 1;
        }
        if (options.specificites) {
            Grouper_les_mots(options, reference, &noms);
            Autre_indexe autre = Indexer(Autre{&reference.liste, false});
            Ecrire_les_specificites(options, comptes.liste, autre);
        }
        if (cooccurrents) {
            // Grouped, the forms of each pivot are known once the words are counted: the file is
            // read again for them, as it is when its ranges did not count them.
            if (!pres_dans_la_lecture
                || (travail.plages_observees != nullptr && !Rassembler_les_cooccurrences(des_plages))) {
                pres = Cooccurrences{};
                Commencer_les_cooccurrents(options, pres, options.groupement ? &noms : nullptr, &formes);
                if (!Lu_en_entier(quoi, Lire_les_cooccurrents(options, *options.fichier, pres, lecture.version))) {
                    Fin_de_sortie();
                    return 1;
                }
            }
            Ecrire_les_cooccurrents(options, pres, comptes, options.groupement ? &noms : nullptr);
        }
    }
    if (concordance)
        Ouvrir_la_concordance(options, Des_statistiques(options) || entree_standard);
    if (concordance && entree_standard) {
        const bool ecrite = Finir_concordance(de_l_entree);
        Fermer_concordance(de_l_entree);
        if (!ecrite) {
            Dire_erreur("fichier temporaire", de_l_entree.erreur);
            return 1;
        }
    }
    std::uint64_t invalides = Octets_invalides(comptes, travail.utf8);
    if (concordance && !entree_standard) {
        // The statistics and the concordance must be of one state of the file.
        std::uint64_t cites = 0;
        Lecture citee
            = Citer_le_fichier(options, demande, Des_statistiques(options) ? &lecture.version : nullptr, cites);
        if (!Lu_en_entier(quoi, citee)) {
            Fin_de_sortie();
            return 1;
        }
        if (!Des_statistiques(options)) {
            Dire_encodage_detecte(citee);
            lecture = citee;
            invalides = cites;
        }
    }
    // Standard input, read once, has no strips: they would need a second reading.
    bool dessinee = true;
    if (concordance && !entree_standard)
        Fermer_la_concordance(options,
                              [&] { dessinee = Dessiner_la_dispersion(options, demande, quoi, lecture.version); });
    else if (concordance)
        Fermer_la_concordance(options);
    if (!dessinee) {
        Fin_de_sortie();
        return 1;
    }
    Fermer_le_document(options);
    const int statut = Fin_de_sortie();
    Dire_les_mots_absents(options, demande, noms, formes);
    Dire_sequences_indefinies(quoi, lecture);
    if (!options.encodage && (options.utf8 || options.regle.lettres))
        Dire_utf8_invalide(invalides, entree_standard ? lecture.debut : Debut_du_fichier(*options.fichier));
    Dire_la_reference_invalide(options, reference, reference_lue);
    return statut;
}
