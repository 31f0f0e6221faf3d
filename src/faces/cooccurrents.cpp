/*
 * Carries the pivot words of the options through to the written list of their cooccurrents, with a
 * Cooccurrences as the state passed from step to step. Its pivots and window are set first; a
 * reading then fills it, either word by word through an observer chained on the Travail, or by
 * ranges gathered once the file is read. The windows still open must be finished before the
 * contexts are ranked and written. For a corpus, each text is counted in a Cooccurrences of its
 * own, then added to the total.
 */
#include "faces/cooccurrents.hpp"

#include "analyses/concordance/demande.hpp"
#include "faces/listes.hpp"
#include "faces/messages.hpp"
#include "faces/statistiques.hpp"
#include "faces/travail.hpp"
#include "mots/mots.hpp"
#include "parallele/cooccurrents.hpp"
#include "parallele/parallele.hpp"
#include "socle/page.hpp"

#include <utility>

namespace {

Criteres Criteres_du_rapport(const Options& options)
{
    Criteres criteres;
    criteres.score = options.score;
    criteres.cofrequence = options.cofrequence;
    criteres.seuil_donne = options.seuil_donne;
    criteres.seuil = options.seuil;
    return criteres;
}

}  // namespace

// One pivot for each word asked for, its forms found by the same rule as a concordance's. Grouping
// needs both `noms` and `formes`, and options.groupement set; with either pointer null, the pivot
// keeps its own forms and is named by the first, so there must be at least one.
void Commencer_les_cooccurrents(const Options& options, Cooccurrences& cooccurrences, const Noms_des_groupes* noms,
                                const Formes_des_groupes* formes)
{
    std::vector<Pivot> pivots;
    for (const std::string& mot : options.cooccurrents) {
        Pivot pivot;
        pivot.mot = mot;
        pivot.formes = Demander_concordance(options.regle, {mot}).formes;
        pivot.nom = pivot.formes.front();
        if (noms != nullptr && formes != nullptr) {
            // Looked up by the first form before the forms are replaced below; a group without a
            // name leaves that form as the pivot's name.
            const auto nom = noms->find(Cle_du_groupe(*options.groupement, pivot.nom));
            if (nom != noms->end())
                pivot.nom = nom->second;
            pivot.formes = Formes_des_groupes_de(options, pivot.formes, *noms, *formes);
        }
        pivots.push_back(std::move(pivot));
    }
    Commencer_cooccurrences(cooccurrences, std::move(pivots), options.fenetre_gauche, options.fenetre_droite);
}

// Chooses how the words reach `pres`. By ranges, `travail` keeps a pointer into `des_plages`,
// which must therefore outlive the reading, and its suite is left alone.
void Observer_les_cooccurrents(const std::string* nom, Travail& travail, Cooccurrences& pres,
                               Cooccurrences_des_plages& des_plages)
{
    if (nom != nullptr && En_plages(*nom, travail)) {
        Observer_les_plages(des_plages, pres);
        travail.plages_observees = &des_plages.observation;
        return;
    }
    // Saved before it is replaced on the next line: the other way round, `pres` would be its own
    // successor and the earlier observer lost.
    pres.suite = travail.suite;
    travail.suite = Observer_cooccurrents(pres);
}

// Reads the file again for its cooccurrents alone, the word counts of this pass being dropped.
// `attendue` is the state that an earlier reading saw: another size or time marks the lecture as
// changed, even if the file held still during this pass.
Lecture Lire_les_cooccurrents(const Options& options, const std::string& nom, Cooccurrences& cooccurrences,
                              const Version& attendue)
{
    Travail travail = Partage_du_travail(options);
    travail.mots = true;
    travail.compter_mots = false;
    Cooccurrences_des_plages des_plages;
    Observer_les_cooccurrents(&nom, travail, cooccurrences, des_plages);
    const auto lire = [&] {
        Comptes comptes;
        Lecture lecture = Compter_fichier(nom, travail, comptes);
        lecture.change = lecture.change || !Meme_version(attendue, lecture.version);
        return lecture;
    };
    Lecture lecture = lire();
    // Ranges that no thread counted after all: the file once more, in one loop.
    if (lecture.erreur == 0 && !lecture.change && travail.plages_observees != nullptr
        && !Rassembler_les_cooccurrences(des_plages)) {
        // The lambda holds `travail` by reference, so the second reading sees both changes: no
        // ranges, and the observer in their place.
        travail.plages_observees = nullptr;
        travail.suite = Observer_cooccurrents(cooccurrences);
        lecture = lire();
    }
    return lecture;
}

// versions[k] must belong to options.fichiers[k], and `corpus` must already have its pivots and
// window. A text that fails stops the loop at once, with the texts before it already added.
bool Lire_les_cooccurrents_du_corpus(const Options& options, const std::vector<Version>& versions,
                                     Cooccurrences& corpus)
{
    for (std::size_t k = 0; k < options.fichiers.size(); ++k) {
        Cooccurrences texte;
        Commencer_cooccurrences(texte, corpus.pivots, corpus.gauche, corpus.droite);
        if (!Lu_en_entier(options.fichiers[k], Lire_les_cooccurrents(options, options.fichiers[k], texte, versions[k])))
            return false;
        // Finished text by text, so that no window runs from the end of one file into the next.
        Finir_les_fenetres(texte);
        Ajouter_le_texte(corpus, texte);
    }
    return true;
}

// Writes each pivot in the order of the options, contextes[k] going with pivots[k]. With `noms`
// given, options.groupement must be set, and the contexts are regrouped in place.
void Ecrire_les_cooccurrents(const Options& options, Cooccurrences& cooccurrences, const Comptes& comptes,
                             const Noms_des_groupes* noms)
{
    Finir_les_fenetres(cooccurrences);
    const Style style = Style_du_rapport(options);
    const Criteres criteres = Criteres_du_rapport(options);
    const auto mots = static_cast<std::uint64_t>(Nb_mot(comptes.liste, 1));
    // In JSON one member: the window and the score, then each pivot's words.
    if (style == Style::Json) {
        Tampon tampon;
        Ajouter_membre_json(tampon, "cooccurrents");
        Ajouter(tampon, "{\"fenetre\": {\"gauche\": ");
        Ajouter_entier(tampon, static_cast<std::int64_t>(cooccurrences.gauche));
        Ajouter(tampon, ", \"droite\": ");
        Ajouter_entier(tampon, static_cast<std::int64_t>(cooccurrences.droite));
        Ajouter(tampon, "}, \"score\": \"");
        Ajouter(tampon, Nom_du_score(criteres.score));
        Ajouter(tampon, "\", \"pivots\": [");
        Ecrire(tampon);
    }
    if (style == Style::Html) {
        Tampon tampon;
        Ouvrir_section(tampon, "cooccurrents", "Les cooccurrents");
        Ajouter(tampon, "<p>Fenêtre : ");
        Ajouter_entier(tampon, static_cast<std::int64_t>(cooccurrences.gauche));
        Ajouter(tampon, " mots avant, ");
        Ajouter_entier(tampon, static_cast<std::int64_t>(cooccurrences.droite));
        Ajouter(tampon, " après ; score ");
        Ajouter(tampon, Nom_du_score(criteres.score));
        Ajouter(tampon, ".</p>\n");
        Ecrire(tampon);
    }
    for (std::size_t k = 0; k < cooccurrences.pivots.size(); ++k) {
        const Pivot& pivot = cooccurrences.pivots[k];
        Contexte_du_pivot& contexte = cooccurrences.contextes[k];
        if (contexte.occurrences == 0)
            Dire("aucune occurrence de « " + pivot.mot + " »");
        if (noms != nullptr)
            Grouper_les_cooccurrents(contexte, *options.groupement, *noms);
        // Ranked after the grouping, so that a group is scored as one cooccurrent. A pivot that
        // never occurs comes through here too, after its message.
        const std::vector<Cooccurrent> liste = Classer_les_cooccurrents(contexte, comptes.liste, mots, criteres);
        if (options.graphique)
            Dessiner_cooccurrents(pivot, liste, Premiers(options), style);
        else
            Ecrire_cooccurrents(pivot, liste, options.premiers, style, k == 0);
    }
    // Closes the array of pivots and the member's object, both opened before the loop.
    if (style == Style::Json)
        std::fputs("\n]}", stdout);
    if (style == Style::Html)
        std::fputs("</section>\n", stdout);
}
