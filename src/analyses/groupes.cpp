#include "analyses/groupes.hpp"

#include "analyses/concordance/demande.hpp"
#include "mots/index.hpp"

#include <libstemmer.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/stat.h>

namespace {

constexpr std::size_t LIGNE_LA_PLUS_LONGUE = std::size_t{1} << 20;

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

bool Utf8_valide(std::string_view texte)
{
    const auto* octets = reinterpret_cast<const std::uint8_t*>(texte.data());
    const auto n = static_cast<std::int32_t>(texte.size());
    for (std::int32_t i = 0; i < n;) {
        UChar32 c = 0;
        U8_NEXT(octets, i, n, c);
        if (c < 0)
            return false;
    }
    return true;
}

struct Fermer {
    void operator()(std::FILE* flux) const { std::fclose(flux); }
};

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
    const std::unique_ptr<std::FILE, Fermer> flux(std::fopen(chemin.c_str(), "r"));
    struct stat etat { };
    const int echec = !flux                     ? errno
        : fstat(fileno(flux.get()), &etat) != 0 ? errno
        : S_ISDIR(etat.st_mode)                 ? EISDIR
                                                : 0;
    if (echec != 0) {
        erreur = chemin + ": " + std::strerror(echec);
        return false;
    }
    char* lue = nullptr;
    std::size_t capacite = 0;
    std::size_t numero = 0;
    bool bon = true;
    for (ssize_t n; bon && (n = getline(&lue, &capacite, flux.get())) >= 0;) {
        ++numero;
        std::string_view ligne(lue, static_cast<std::size_t>(n));
        while (!ligne.empty() && (ligne.back() == '\n' || ligne.back() == '\r'))
            ligne.remove_suffix(1);
        const std::string ou = chemin + ":" + std::to_string(numero) + ": ";
        if (ligne.size() > LIGNE_LA_PLUS_LONGUE) {
            erreur = ou + "ligne de plus de 1 Mio : ce n'est pas une table de lemmes";
            bon = false;
            continue;
        }
        if (ligne.find('\0') != std::string_view::npos) {
            erreur = ou + "octet nul : ce n'est pas une table de lemmes";
            bon = false;
            continue;
        }
        if (!Utf8_valide(ligne)) {
            erreur = ou + "ce n'est pas de l'UTF-8";
            bon = false;
            continue;
        }
        const std::size_t tab = ligne.find('\t');
        if (tab == std::string_view::npos || tab == 0)
            continue;
        const std::string_view forme = ligne.substr(0, tab);
        std::string_view lemme = ligne.substr(tab + 1);
        lemme = lemme.substr(0, lemme.find('\t'));
        if (lemme.empty() || (numero == 1 && (forme == "forme" || forme == "ortho")))
            continue;
        const std::vector<std::string> comptees = Formes_du_mot(regle, std::string(forme));
        const std::vector<std::string> lemmes = Formes_du_mot(regle, std::string(lemme));
        if (comptees.size() == 1)
            groupement.lemmes.try_emplace(comptees.front(), lemmes.size() == 1 ? lemmes.front() : std::string(lemme));
    }
    const int lecture = std::ferror(flux.get()) != 0 ? errno : 0;
    std::free(lue);
    if (bon && lecture != 0) {
        erreur = chemin + ": " + std::strerror(lecture);
        bon = false;
    }
    return bon;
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
