#include "faces/fusion.hpp"

#include "faces/cooccurrents.hpp"
#include "faces/listes.hpp"
#include "faces/messages.hpp"
#include "faces/parties.hpp"
#include "faces/reference.hpp"
#include "faces/statistiques.hpp"
#include "partiel/fusion.hpp"
#include "socle/sortie.hpp"

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

namespace {

// The texts of a corpus, its parts, merged one at a time, in the order of the arguments.
// Under --parties each part's statistics come first, then those of the whole (`ensemble`,
// called then only).
int Ecrire_les_parties(const Options& selon, Fusion& corpus, const Noms_des_groupes& groupes,
                       const std::function<bool()>& ensemble)
{
    Parties_du_corpus parties;
    int statut = 0;
    if (!Commencer_les_parties(parties, selon, corpus.comptes, corpus.regle, statut, nullptr, &groupes))
        return statut;
    const auto chaque = [&](const std::string& nom, Fusion& texte) {
        Grouper_les_mots(selon, texte.comptes, &groupes);
        Ouvrir_la_partie_du_document(selon, nom, parties.premiere);
        if (selon.parties && !Ecrire_statistiques_de_la_partie(selon, texte.comptes, texte.octets, &nom)) {
            Dire_erreur("fichier temporaire", errno);
            return false;
        }
        const bool ajoutee = Ajouter_la_partie(parties, nom, texte.comptes, texte.octets);
        Fermer_la_partie_du_document(selon);
        return ajoutee;
    };
    std::string erreur;
    if (!Fusionner_chaque_texte(selon.partiels, chaque, erreur, selon.accepter_anciens,
                                selon.tableau || selon.parties ? selon.segments : 0)) {
        if (!erreur.empty())
            Dire(erreur);
        return 1;
    }
    Fermer_les_parties_du_document(selon, !parties.premiere);
    if (selon.parties && !ensemble())
        return 1;
    return Finir_les_parties(parties) ? 0 : 1;
}

// The union against the reference of -S, counted by the rule of the partial counts, its
// groups named as the union's.
bool Ecrire_contre_la_reference(const Options& options, const Fusion& fusion, const Noms_des_groupes& groupes)
{
    Options selon = options;
    selon.regle = fusion.regle;
    Comptes reference;
    Lecture lue;
    if (!Preparer_la_reference(selon, reference, lue))
        return false;
    Grouper_les_mots(selon, reference, &groupes);
    Autre_indexe autre = Indexer(Autre{&reference.liste, false});
    Ecrire_les_specificites(options, fusion.comptes.liste, autre);
    Dire_la_reference_invalide(selon, reference, lue);
    return true;
}

}  // namespace

int Ecrire_la_fusion(const Options& options)
{
    Fusion fusion;
    std::string erreur;
    if (options.partiel) {
        if (!Ecrire_fusion_partielle(options.partiels, erreur, options.accepter_anciens)) {
            Dire(erreur);
            return 1;
        }
        return Fin_de_sortie();
    }
    fusion.pivots = options.cooccurrents;
    fusion.fenetre_donnee = options.fenetre_donnee;
    fusion.gauche = options.fenetre_gauche;
    fusion.droite = options.fenetre_droite;
    if (!Fusionner_partiels(options.partiels, options.segments, fusion, erreur, options.accepter_anciens)) {
        Dire(erreur);
        return 1;
    }
    // The statistics as the rule of the partial counts gives them.
    Options selon = options;
    selon.utf8 = fusion.utf8;
    selon.regle = fusion.regle;
    // Stems are of folded words of letters.
    if (options.racines && (!fusion.regle.lettres || !fusion.regle.ignorer_casse)) {
        Dire("--racines groupe des mots de lettres pliés : des comptages partiels faits avec -L -i");
        return 2;
    }
    if (int statut = 0; !Charger_les_listes(selon, selon.regle, statut))
        return statut;
    Noms_des_groupes groupes;
    Formes_des_groupes formes;
    Grouper_les_mots(selon, fusion.comptes, nullptr, &groupes, &formes);
    // The statistics of the whole, under --parties after those of each part.
    const auto ensemble = [&] {
        if (selon.parties && !Ecrire_statistiques_de_la_partie(selon, fusion.comptes, fusion.octets, nullptr)) {
            Dire_erreur("fichier temporaire", errno);
            return false;
        }
        if (!selon.parties)
            Ecrire_statistiques(selon, fusion.comptes, fusion.octets, Groupes_de_mots(selon) ? &formes : nullptr);
        if (options.specificites && !Ecrire_contre_la_reference(selon, fusion, groupes))
            return false;
        if (!fusion.pivots.empty())
            Ecrire_les_cooccurrents(selon, fusion.cooccurrences, fusion.comptes);
        return true;
    };
    // With parts, the document opens before whichever of them, or the whole, comes first.
    if (Des_parties(options) && (selon.json || selon.html))
        Ouvrir_le_document(selon);
    if (!selon.parties && !ensemble()) {
        Fin_de_sortie();
        return 1;
    }
    if (Des_parties(options)) {
        if (const int statut = Ecrire_les_parties(selon, fusion, groupes, ensemble); statut != 0) {
            Fin_de_sortie();
            return statut;
        }
    }
    Fermer_le_document(selon);
    const int statut = Fin_de_sortie();
    // Counted as UTF-8, the texts that are not, as the count of each said it.
    std::vector<std::string> noms;
    std::vector<std::uint64_t> invalides;
    for (const Fusion::Invalides& texte : fusion.invalides) {
        noms.push_back(texte.nom);
        invalides.push_back(texte.octets);
    }
    Dire_les_textes_invalides(noms, invalides, [](std::size_t) { return std::string(); });
    return statut;
}
