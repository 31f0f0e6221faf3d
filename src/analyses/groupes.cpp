#include "analyses/groupes.hpp"

#include "analyses/concordance/demande.hpp"
#include "entree/lignes.hpp"
#include "mots/index.hpp"

#include <libstemmer.h>

#include <algorithm>
#include <memory>

namespace {

struct Fermer_racineur {
    void operator()(sb_stemmer* racineur) const { sb_stemmer_delete(racineur); }
};
using Racineur = std::unique_ptr<sb_stemmer, Fermer_racineur>;

Racineur Nouveau_racineur(const Groupement& groupement)
{
    return Racineur(groupement.racines ? sb_stemmer_new("french", "UTF_8") : nullptr);
}

std::string Cle_par(const Groupement& groupement, sb_stemmer* racineur, std::string_view mot)
{
    if (racineur != nullptr) {
        const sb_symbol* racine
            = sb_stemmer_stem(racineur, reinterpret_cast<const sb_symbol*>(mot.data()), static_cast<int>(mot.size()));
        // Out of memory, the stemmer gives nothing: the word is its own group.
        if (racine == nullptr)
            return std::string(mot);
        return std::string(reinterpret_cast<const char*>(racine),
                           static_cast<std::size_t>(sb_stemmer_length(racineur)));
    }
    const auto trouve = groupement.lemmes.find(mot);
    return trouve != groupement.lemmes.end() ? trouve->second : std::string(mot);
}

struct En_cours {
    std::string cle;
    std::int64_t total = 0;
    const Mot* plus_frequent = nullptr;
    std::vector<const Mot*> formes;
};

}  // namespace

bool Groupe(const Groupement& groupement)
{
    return groupement.racines || !groupement.lemmes.empty();
}

bool Lire_lemmes(const std::string& chemin, Regle regle, Groupement& groupement, std::string& erreur)
{
    const auto chaque = [&](std::string_view ligne, std::size_t numero) {
        const std::size_t tab = ligne.find('\t');
        if (tab == std::string_view::npos || tab == 0)
            return true;
        const std::string_view forme = ligne.substr(0, tab);
        std::string_view lemme = ligne.substr(tab + 1);
        lemme = lemme.substr(0, lemme.find('\t'));
        if (lemme.empty() || (numero == 1 && (forme == "forme" || forme == "ortho")))
            return true;
        const std::vector<std::string> comptees = Formes_du_mot(regle, std::string(forme));
        const std::vector<std::string> lemmes = Formes_du_mot(regle, std::string(lemme));
        if (comptees.size() == 1)
            groupement.lemmes.try_emplace(comptees.front(), lemmes.size() == 1 ? lemmes.front() : std::string(lemme));
        return true;
    };
    return Lire_les_lignes(chemin, chemin, "une table de lemmes", chaque, erreur);
}

std::string Cle_du_groupe(const Groupement& groupement, std::string_view mot)
{
    const Racineur racineur = Nouveau_racineur(groupement);
    return Cle_par(groupement, racineur.get(), mot);
}

Liste_mots Grouper(const Liste_mots& liste, const Groupement& groupement, const Noms_des_groupes* noms,
                   Formes_des_groupes* formes, Noms_des_groupes* donnes)
{
    // The list runs from the last word met to the first: the groups come in the order of
    // their first occurrence once it is read backwards.
    std::vector<const Mot*> mots;
    for (const Mot* mot = liste.tete; mot != nullptr; mot = mot->suivant)
        mots.push_back(mot);
    std::reverse(mots.begin(), mots.end());
    const Racineur racineur = Nouveau_racineur(groupement);
    std::vector<En_cours> groupes;
    std::unordered_map<std::string, std::size_t> index;
    for (const Mot* mot : mots) {
        std::string cle = Cle_par(groupement, racineur.get(), mot->texte);
        const auto [place, nouveau] = index.try_emplace(cle, groupes.size());
        if (nouveau)
            groupes.push_back({std::move(cle), 0, nullptr, {}});
        En_cours& groupe = groupes[place->second];
        groupe.total += mot->nb;
        // Ties: the first met stays.
        if (groupe.plus_frequent == nullptr || mot->nb > groupe.plus_frequent->nb)
            groupe.plus_frequent = mot;
        if (formes != nullptr)
            groupe.formes.push_back(mot);
    }
    Liste_mots groupee;
    Compteur compteur;
    for (En_cours& groupe : groupes) {
        const auto nomme = noms != nullptr ? noms->find(groupe.cle) : Noms_des_groupes::const_iterator{};
        const std::string nom
            = noms != nullptr && nomme != noms->end() ? nomme->second : std::string(groupe.plus_frequent->texte);
        Compter_mot_fois(compteur, groupee, Faire_cle(nom), groupe.total);
        if (donnes != nullptr)
            donnes->emplace(groupe.cle, nom);
        if (formes != nullptr) {
            std::stable_sort(groupe.formes.begin(), groupe.formes.end(),
                             [](const Mot* a, const Mot* b) { return a->nb > b->nb; });
            auto& liste_des_formes = (*formes)[nom];
            for (const Mot* forme : groupe.formes)
                liste_des_formes.emplace_back(forme->texte, forme->nb);
        }
    }
    return groupee;
}
