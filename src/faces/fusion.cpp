#include "faces/fusion.hpp"

#include "faces/messages.hpp"
#include "faces/reference.hpp"
#include "faces/statistiques.hpp"
#include "partiel/fusion.hpp"
#include "socle/sortie.hpp"

#include <string>
#include <vector>

namespace {

// Each text of a corpus, a part, against the corpus, under its name, in the order of the
// arguments.
bool Ecrire_les_parties(const Options& options, Fusion& corpus, std::string& erreur)
{
    // The corpus is indexed once for all its parts.
    Autre_indexe autre = Indexer(Autre{&corpus.comptes.liste, true});
    bool premier = true;
    const auto chaque = [&](const std::string& nom, Fusion& texte) {
        Ecrire_la_partie(options, nom, texte.comptes.liste, autre, premier);
        premier = false;
        return true;
    };
    return Fusionner_chaque_texte(options.partiels, chaque, erreur, options.accepter_anciens);
}

// The union against the reference of -S, counted by the rule of the partial counts.
bool Ecrire_contre_la_reference(const Options& options, const Fusion& fusion)
{
    Options selon = options;
    selon.regle = fusion.regle;
    Comptes reference;
    const Lecture lue = Compter_la_reference(selon, reference);
    if (!Reference_lue(selon, lue))
        return false;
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
    if (!Fusionner_partiels(options.partiels, options.segments, fusion, erreur, options.accepter_anciens)) {
        Dire(erreur);
        return 1;
    }
    // The statistics as the rule of the partial counts gives them.
    Options selon = options;
    selon.utf8 = fusion.utf8;
    selon.regle = fusion.regle;
    Ecrire_statistiques(selon, fusion.comptes, fusion.octets);
    if (options.specificites && !Ecrire_contre_la_reference(options, fusion)) {
        Fin_de_sortie();
        return 1;
    }
    if (options.specificites_des_parties && !Ecrire_les_parties(options, fusion, erreur)) {
        Fin_de_sortie();
        Dire(erreur);
        return 1;
    }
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
