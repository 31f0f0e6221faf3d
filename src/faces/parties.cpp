/*
 * Takes the parts of a corpus through three steps that share one Parties_du_corpus: made ready,
 * fed one part at a time, then finished. Specificities go out as each part comes, while the points
 * of the courses and the columns of the tables wait for the end. The corpus is either counted
 * beforehand or built here from the parts, and the tables are opened, numbered and ranked
 * differently in the two cases.
 */
#include "faces/parties.hpp"

#include "analyses/concordance/demande.hpp"
#include "faces/messages.hpp"
#include "faces/statistiques.hpp"
#include "mots/mots.hpp"

#include <cerrno>
#include <string_view>

#include <unistd.h>

namespace {

// The lexical table is always tab-separated, but in a page or a document; on a terminal,
// escaped as -t is.
Style Style_du_tableau(const Options& options)
{
    if (options.html)
        return Style::Html;
    if (options.json)
        return Style::Json;
    return isatty(STDOUT_FILENO) == 1 ? Style::Tsv_lisible : Style::Tsv;
}

// Walks the linked list from its head, so the cost grows with the vocabulary; a word that is
// absent counts 0.
std::int64_t Compte_de(const Liste_mots& liste, const std::string& forme)
{
    for (const Mot* mot = liste.tete; mot != nullptr; mot = mot->suivant)
        if (std::string_view(mot->texte) == forme)
            return mot->nb;
    return 0;
}

}  // namespace

bool Des_parties(const Options& options)
{
    return options.parties || options.specificites_des_parties || options.tableau || !options.evolution.empty();
}

bool Parties_en_une_lecture(const Options& options)
{
    // Grouped, the parts are named as the corpus: it comes first.
    return options.cle.empty() && options.tranches == 0 && !options.specificites_des_parties && !options.groupement;
}

bool Commencer_les_parties(Parties_du_corpus& parties, const Options& options, Comptes& corpus, Regle regle,
                           int& statut, Corpus* a_faire, const Noms_des_groupes* noms)
{
    // Pointers, not copies: the options and the corpus must outlive `parties`.
    parties.options = &options;
    parties.corpus = a_faire != nullptr ? &a_faire->comptes : &corpus;
    parties.a_faire = a_faire;
    // Set ahead for a temporary file that cannot be made; it is still 1 on success, so it means
    // something only after false.
    statut = 1;
    for (const std::string& mot : options.evolution) {
        // The word goes through the rule of the counts, so that it can match their forms; one that
        // gives no form or several is refused with status 2.
        const Demande_de_concordance demande = Demander_concordance(regle, {mot});
        if (demande.formes.size() != 1) {
            Dire("--evolution suit un mot, et « " + mot + " » n'en est pas un");
            statut = 2;
            return false;
        }
        parties.formes.push_back(demande.formes.front());
        // Grouped counts are listed under the names of the groups, so the form gives way to its
        // group's name; when none is found it stays as cut.
        if (options.groupement && noms != nullptr) {
            const auto nom = noms->find(Cle_du_groupe(*options.groupement, parties.formes.back()));
            if (nom != noms->end())
                parties.formes.back() = nom->second;
        }
    }
    parties.evolutions.resize(parties.formes.size());
    // Indexed once for all the parts, from a corpus that must already be counted in full.
    if (options.specificites_des_parties)
        parties.autre = Indexer(Autre{&corpus.liste, true});
    if (options.tableau) {
        parties.mots.vides = parties.segments.vides = options.vides.get();
        parties.segments.de_segments = true;
        const bool ouvert = a_faire != nullptr ? Commencer_tableau_sans_corpus(parties.mots)
                && (options.segments == 0 || Commencer_tableau_sans_corpus(parties.segments))
                                               : Commencer_tableau(parties.mots, corpus.liste, options.premiers)
                && (options.segments == 0 || Commencer_tableau(parties.segments, corpus.segments, options.premiers));
        if (!ouvert) {
            Dire_erreur("fichier temporaire", errno);
            return false;
        }
    }
    return true;
}

bool Ajouter_la_partie(Parties_du_corpus& parties, const std::string& nom, const Comptes& partie, std::uint64_t octets)
{
    const Options& options = *parties.options;
    if (parties.a_faire != nullptr) {
        Comptes& corpus = parties.a_faire->comptes;
        // Taken before the part is merged: the old heads tell the numbering which words are new to
        // the corpus.
        const Mot* mots_avant = corpus.liste.tete;
        const Mot* segments_avant = corpus.segments.tete;
        Ajouter_au_corpus(*parties.a_faire, partie, octets);
        if (options.tableau) {
            Numeroter_les_nouveaux(parties.mots, corpus.liste, mots_avant);
            if (options.segments > 0)
                Numeroter_les_nouveaux(parties.segments, corpus.segments, segments_avant);
        }
    }
    if (options.specificites_des_parties)
        Ecrire_la_partie(options, nom, partie.liste, parties.autre, parties.premiere);
    parties.premiere = false;
    if (!parties.formes.empty()) {
        const std::int64_t mots = Nb_mot(partie.liste, 1);
        // A part without the word still gets its point, 0 out of its words, so that each course
        // has one point per part, in their order.
        for (std::size_t k = 0; k < parties.formes.size(); ++k)
            parties.evolutions[k].push_back({nom, Compte_de(partie.liste, parties.formes[k]), mots});
    }
    if (options.tableau
        && (!Ajouter_colonne(parties.mots, nom, partie.liste)
            || (options.segments > 0 && !Ajouter_colonne(parties.segments, nom, partie.segments)))) {
        Dire_erreur("fichier temporaire", errno);
        return false;
    }
    return true;
}

bool Finir_les_parties(Parties_du_corpus& parties)
{
    const Options& options = *parties.options;
    const Style style = Style_du_rapport(options);
    Comptes& corpus = *parties.corpus;
    if (!parties.formes.empty())
        Ecrire_en_tete_d_evolution(style);
    const std::int64_t mots_du_corpus = Nb_mot(corpus.liste, 1);
    for (std::size_t k = 0; k < parties.formes.size(); ++k)
        Ecrire_evolution(parties.formes[k], parties.evolutions[k], Compte_de(corpus.liste, parties.formes[k]),
                         mots_du_corpus, style, options.graphique, k == 0);
    if (!parties.formes.empty())
        Fermer_l_evolution(style);
    // Built as the parts came, the table could not know the order of its rows or which ones -n
    // keeps; the corpus is complete here.
    if (options.tableau && parties.a_faire != nullptr
        && (!Ranger_le_tableau(parties.mots, corpus.liste, options.premiers)
            || (options.segments > 0 && !Ranger_le_tableau(parties.segments, corpus.segments, options.premiers)))) {
        Dire_erreur("fichier temporaire", parties.mots.erreur != 0 ? parties.mots.erreur : parties.segments.erreur);
        Fermer_tableau(parties.mots);
        Fermer_tableau(parties.segments);
        return false;
    }
    if (options.tableau) {
        // A failed output stops the rows; Fin_de_sortie says it.
        if (Ecrire_tableau(parties.mots, "mot", Style_du_tableau(options)) && options.segments > 0)
            Ecrire_tableau(parties.segments, "segment", Style_du_tableau(options));
        // Read before the tables are closed; the error of the words' table goes before that of the
        // segments'.
        const int erreur = parties.mots.erreur != 0 ? parties.mots.erreur : parties.segments.erreur;
        Fermer_tableau(parties.mots);
        Fermer_tableau(parties.segments);
        if (erreur != 0) {
            Dire_erreur("fichier temporaire", erreur);
            return false;
        }
    }
    return true;
}
