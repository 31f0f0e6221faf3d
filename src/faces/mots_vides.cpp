/*
 * Chooses the file of a list of words to leave out, has it read by the rule handed in, and hangs
 * the result on the options. With no list named it succeeds at once and leaves the options as they
 * were; when reading fails, the message is said here and the status is the reader's.
 */
#include "faces/mots_vides.hpp"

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
    // Only the exact name `fr` means the installed list; a file so called is reached as ./fr.
    const bool francaise = options.liste_vide == "fr";
    const std::string chemin = francaise ? Chemin_de_la_liste_francaise() : options.liste_vide;
    auto vides = std::make_shared<Mots_vides>();
    std::string erreur;
    if (!Lire_mots_vides(chemin, francaise ? chemin : options.liste_vide, regle, *vides, erreur, statut)) {
        Dire(erreur);
        return false;
    }
    // An empty list leaves nothing out.
    if (!vides->formes.empty())
        options.vides = std::move(vides);
    return true;
}
