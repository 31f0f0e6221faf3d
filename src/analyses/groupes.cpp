#include "analyses/groupes.hpp"

#include "analyses/concordance/demande.hpp"
#include "entree/lignes.hpp"
#include "mots/index.hpp"
#include "mots/lettres.hpp"
#include "socle/equipe.hpp"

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
    const auto trouve = std::lower_bound(groupement.lemmes.begin(), groupement.lemmes.end(), mot,
                                         [](const auto& entree, std::string_view cle) { return entree.first < cle; });
    return trouve != groupement.lemmes.end() && trouve->first == mot ? std::string(trouve->second) : std::string(mot);
}

// A form of small letters of ASCII is counted as it stands by either rule, folded or not: no
// splitting needed, as for most of the forms of a table.
bool Deja_comptee(std::string_view forme)
{
    return std::all_of(forme.begin(), forme.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The first eight bytes of a text as one number, in the order of the bytes.
std::uint64_t Prefixe(std::string_view texte)
{
    std::uint64_t prefixe = 0;
    for (std::size_t k = 0; k < 8; ++k)
        prefixe = (prefixe << 8) | (k < texte.size() ? static_cast<unsigned char>(texte[k]) : 0u);
    return prefixe;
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

bool Lire_lemmes(const std::string& chemin, Regle regle, Groupement& groupement, std::string& erreur, int fils)
{
    // Each line's form and lemma, their bytes one after the other in `octets`.
    struct Ligne {
        std::size_t forme;
        std::size_t longueur_de_forme;
        std::size_t lemme;
        std::size_t longueur_de_lemme;
    };
    std::vector<Ligne> lignes;
    // The table's own bytes hold its forms and lemmas, each line found in them where it is.
    std::string& octets = groupement.octets;
    if (!Lire_le_texte(chemin, chemin, "une table de lemmes", octets, erreur))
        return false;
    const std::string_view texte(octets);
    for (std::size_t debut = 0, numero = 1; debut < texte.size(); ++numero) {
        const std::size_t saut = std::min(texte.find('\n', debut), texte.size());
        std::string_view ligne = texte.substr(debut, saut - debut);
        const std::size_t ici = debut;
        debut = saut + 1;
        const std::size_t tab = ligne.find('\t');
        if (tab == std::string_view::npos || tab == 0)
            continue;
        const std::string_view forme = ligne.substr(0, tab);
        std::string_view lemme = ligne.substr(tab + 1);
        lemme = lemme.substr(0, std::min(lemme.find('\t'), lemme.size()));
        if (!lemme.empty() && lemme.back() == '\r')
            lemme.remove_suffix(1);
        if (lemme.empty() || (numero == 1 && (forme == "forme" || forme == "ortho")))
            continue;
        lignes.push_back({ici, forme.size(), ici + tab + 1, lemme.size()});
    }
    // Each form as the rule counts it, found on every core: a lexical database holds hundreds
    // of thousands; most are counted as they stand.
    constexpr std::size_t PAR_MORCEAU = 16384;
    std::vector<std::string> comptees(lignes.size());
    std::vector<char> gardees(lignes.size(), 1);
    if (regle.lettres)
        Preparer_unicode();
    Distribuer((lignes.size() + PAR_MORCEAU - 1) / PAR_MORCEAU, static_cast<std::size_t>(std::max(1, fils)),
               [&](std::size_t, std::size_t morceau) {
                   Formes_selon decoupe;
                   Preparer_formes(decoupe, regle);
                   const std::size_t fin = std::min(lignes.size(), (morceau + 1) * PAR_MORCEAU);
                   for (std::size_t k = morceau * PAR_MORCEAU; k < fin; ++k) {
                       const std::string_view forme(octets.data() + lignes[k].forme, lignes[k].longueur_de_forme);
                       if (Deja_comptee(forme))
                           continue;
                       // A form that the rule splits can be no counted word.
                       std::vector<std::string> formes = Formes_du_mot(decoupe, regle, std::string(forme));
                       gardees[k] = formes.size() == 1 ? 1 : 0;
                       if (formes.size() == 1 && formes.front() != forme)
                           comptees[k] = std::move(formes.front());
                   }
               });
    // The forms counted otherwise than written join the bytes; then the pairs, sorted by form,
    // the first lemma of a form kept (a lemma names its group, never shown: as written).
    std::vector<std::pair<std::size_t, std::size_t>> formes(lignes.size());
    for (std::size_t k = 0; k < lignes.size(); ++k) {
        formes[k] = {lignes[k].forme, lignes[k].longueur_de_forme};
        if (!comptees[k].empty()) {
            formes[k] = {octets.size(), comptees[k].size()};
            octets.append(comptees[k]);
        }
    }
    const auto vue
        = [&](std::size_t debut, std::size_t longueur) { return std::string_view(octets.data() + debut, longueur); };
    // Sorted by the first eight bytes of the form as one number, which settles most
    // comparisons; equal forms by their line, the first kept.
    struct Rang {
        std::uint64_t prefixe;
        std::uint32_t ligne;
    };
    std::vector<Rang> rangs;
    rangs.reserve(lignes.size());
    for (std::size_t k = 0; k < lignes.size(); ++k)
        if (gardees[k] != 0)
            rangs.push_back({Prefixe(vue(formes[k].first, formes[k].second)), static_cast<std::uint32_t>(k)});
    const auto avant = [&](const Rang& a, const Rang& b) {
        if (a.prefixe != b.prefixe)
            return a.prefixe < b.prefixe;
        const int ordre = vue(formes[a.ligne].first, formes[a.ligne].second)
                              .compare(vue(formes[b.ligne].first, formes[b.ligne].second));
        return ordre != 0 ? ordre < 0 : a.ligne < b.ligne;
    };
    // Sorted a piece a thread, the pieces then merged two by two, each round on every core.
    const std::size_t pieces
        = std::clamp<std::size_t>(rangs.size() / PAR_MORCEAU, 1, static_cast<std::size_t>(std::max(1, fils)));
    std::vector<std::size_t> bornes(pieces + 1);
    for (std::size_t k = 0; k <= pieces; ++k)
        bornes[k] = rangs.size() * k / pieces;
    const auto debut = [&](std::size_t k) { return rangs.begin() + static_cast<std::ptrdiff_t>(bornes[k]); };
    Distribuer(pieces, pieces, [&](std::size_t, std::size_t k) { std::sort(debut(k), debut(k + 1), avant); });
    for (std::size_t pas = 1; pas < pieces; pas *= 2) {
        const std::size_t paires = (pieces + 2 * pas - 1) / (2 * pas);
        Distribuer(paires, std::min(paires, pieces), [&](std::size_t, std::size_t p) {
            const std::size_t de = 2 * pas * p;
            const std::size_t milieu = std::min(pieces, de + pas);
            const std::size_t a = std::min(pieces, de + 2 * pas);
            std::inplace_merge(debut(de), debut(milieu), debut(a), avant);
        });
    }
    groupement.lemmes.clear();
    groupement.lemmes.reserve(rangs.size());
    for (const Rang& rang : rangs) {
        const std::string_view forme = vue(formes[rang.ligne].first, formes[rang.ligne].second);
        if (!groupement.lemmes.empty() && groupement.lemmes.back().first == forme)
            continue;
        groupement.lemmes.emplace_back(forme, vue(lignes[rang.ligne].lemme, lignes[rang.ligne].longueur_de_lemme));
    }
    return true;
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
    // Each word's key, a piece of the vocabulary a thread, each with a stemmer of its own.
    constexpr std::size_t MOTS_PAR_MORCEAU = 2048;
    std::vector<std::string> cles(mots.size());
    Distribuer((mots.size() + MOTS_PAR_MORCEAU - 1) / MOTS_PAR_MORCEAU,
               static_cast<std::size_t>(std::max(1, groupement.fils)), [&](std::size_t, std::size_t morceau) {
                   const Racineur racineur = Nouveau_racineur(groupement);
                   const std::size_t fin = std::min(mots.size(), (morceau + 1) * MOTS_PAR_MORCEAU);
                   for (std::size_t k = morceau * MOTS_PAR_MORCEAU; k < fin; ++k)
                       cles[k] = Cle_par(groupement, racineur.get(), mots[k]->texte);
               });
    std::vector<En_cours> groupes;
    std::unordered_map<std::string, std::size_t> index;
    for (std::size_t k = 0; k < mots.size(); ++k) {
        const Mot* mot = mots[k];
        std::string cle = std::move(cles[k]);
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
