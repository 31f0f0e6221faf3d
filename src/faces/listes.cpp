/*
 * Loads the stop words and the word grouping that the options name, then applies the grouping to
 * the counts. Charger_les_listes runs both loaders and clears the options that asked for them, so
 * a second call reads nothing and keeps what the first one loaded. A null options.vides or
 * options.groupement means that there is nothing to leave out or to group. When the lemmas are
 * read in the background, a failure comes out in Attendre_les_listes rather than in the loader.
 */
#include "faces/listes.hpp"

#include "faces/ligne_de_commande.hpp"
#include "faces/messages.hpp"

#include <filesystem>
#include <system_error>

namespace {

constexpr const char* LISTE_FRANCAISE = "mots-vides-fr.txt";

// Installed beside the program (PREFIX/bin and PREFIX/share/stats-texte), else in the sources
// that it was built from.
std::string Chemin_de_la_liste_francaise()
{
    std::error_code erreur;
    // On Linux this link leads to the running executable: from /usr/bin/stats-texte, the two
    // parent_path() calls below climb to /usr. If the link cannot be read, or no regular file is
    // found there, the compiled-in directory serves.
    const std::filesystem::path programme = std::filesystem::read_symlink("/proc/self/exe", erreur);
    if (!erreur) {
        const std::filesystem::path installee
            = programme.parent_path().parent_path() / "share" / "stats-texte" / LISTE_FRANCAISE;
        if (std::filesystem::is_regular_file(installee, erreur))
            return installee.string();
    }
    return (std::filesystem::path(STATS_TEXTE_PARTAGE) / LISTE_FRANCAISE).string();
}

}  // namespace

bool Charger_les_mots_vides(Options& options, Regle regle, int& statut)
{
    statut = 0;
    if (options.liste_vide.empty())
        return true;
    const bool francaise = options.liste_vide == "fr";
    const std::string chemin = francaise ? Chemin_de_la_liste_francaise() : options.liste_vide;
    auto vides = std::make_shared<Mots_vides>();
    std::string erreur;
    // On failure the status comes from Lire_mots_vides itself, whereas Charger_le_groupement sets
    // 1.
    if (!Lire_mots_vides(chemin, francaise ? chemin : options.liste_vide, regle, *vides, erreur, statut)) {
        Dire(erreur);
        return false;
    }
    // An empty list leaves nothing out.
    if (!vides->formes.empty())
        options.vides = std::move(vides);
    return true;
}

bool Charger_le_groupement(Options& options, Regle regle, int& statut, bool en_fond)
{
    statut = 0;
    if (!options.racines && options.table_des_lemmes.empty())
        return true;
    auto groupement = std::make_shared<Groupement>();
    groupement->racines = options.racines;
    groupement->fils = Fils(options);
    // Returning true here does not mean that the table was read. The grouping is stored without
    // the emptiness test made below, so a non-null options.groupement may still group nothing;
    // Groupes_de_mots tells the two apart.
    if (en_fond && !options.table_des_lemmes.empty()) {
        Lire_lemmes_en_fond(options.table_des_lemmes, regle, *groupement, Fils(options));
        options.groupement = std::move(groupement);
        return true;
    }
    std::string erreur;
    if (!options.table_des_lemmes.empty()
        && !Lire_lemmes(options.table_des_lemmes, regle, *groupement, erreur, Fils(options))) {
        Dire(erreur);
        statut = 1;
        return false;
    }
    // An empty table groups nothing.
    if (Groupe(*groupement))
        options.groupement = std::move(groupement);
    return true;
}

void Grouper_les_mots(const Options& options, Comptes& comptes, const Noms_des_groupes* noms, Noms_des_groupes* donnes,
                      Formes_des_groupes* formes)
{
    if (!options.groupement)
        return;
    comptes.liste = Grouper(comptes.liste, *options.groupement, noms, formes, donnes);
}

// Goes from form to key, from key to group name, and from name to members. A form that fails
// either lookup is kept as it is. Two forms of one group add its members twice. Unless `formes` is
// empty, options.groupement must be set, since it is dereferenced untested.
std::vector<std::string> Formes_des_groupes_de(const Options& options, const std::vector<std::string>& formes,
                                               const Noms_des_groupes& noms, const Formes_des_groupes& groupes)
{
    std::vector<std::string> toutes;
    for (const std::string& forme : formes) {
        const auto nom = noms.find(Cle_du_groupe(*options.groupement, forme));
        const auto groupe = nom != noms.end() ? groupes.find(nom->second) : groupes.end();
        if (groupe == groupes.end()) {
            toutes.push_back(forme);
            continue;
        }
        for (const auto& [membre, nombre] : groupe->second)
            toutes.push_back(membre);
    }
    return toutes;
}

bool Attendre_les_listes(const Options& options, int& statut)
{
    statut = 0;
    std::string erreur;
    if (!options.groupement || Attendre_les_lemmes(*options.groupement, erreur))
        return true;
    Dire(erreur);
    statut = 1;
    return false;
}

bool Groupes_de_mots(const Options& options)
{
    return options.groupement && Groupe(*options.groupement);
}

bool Charger_les_listes(Options& options, Regle regle, int& statut, bool en_fond)
{
    if (!Charger_les_mots_vides(options, regle, statut) || !Charger_le_groupement(options, regle, statut, en_fond))
        return false;
    // Reached only when both loads succeeded; after a failure the options still name their lists.
    options.liste_vide.clear();
    options.table_des_lemmes.clear();
    options.racines = false;
    return true;
}
