#include "analyses/vides.hpp"

#include "analyses/concordance/demande.hpp"

#include <unicode/utf8.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>

namespace {

constexpr std::size_t LIGNE_LA_PLUS_LONGUE = std::size_t{1} << 20;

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

// The line without its comment and the white space around it.
std::string_view Sans_commentaire(std::string_view ligne)
{
    ligne = ligne.substr(0, ligne.find('#'));
    const std::size_t debut = ligne.find_first_not_of(" \t\r");
    if (debut == std::string_view::npos)
        return {};
    return ligne.substr(debut, ligne.find_last_not_of(" \t\r") + 1 - debut);
}

struct Fermer {
    void operator()(std::FILE* flux) const { std::fclose(flux); }
};

}  // namespace

bool Lire_mots_vides(const std::string& chemin, const std::string& nom, Regle regle, Mots_vides& vides,
                     std::string& erreur, int& statut)
{
    vides.formes.clear();
    statut = 1;
    const std::unique_ptr<std::FILE, Fermer> flux(std::fopen(chemin.c_str(), "r"));
    struct stat etat { };
    const int echec = !flux                     ? errno
        : fstat(fileno(flux.get()), &etat) != 0 ? errno
        : S_ISDIR(etat.st_mode)                 ? EISDIR
                                                : 0;
    if (echec != 0) {
        erreur = nom + ": " + std::strerror(echec);
        return false;
    }
    char* lue = nullptr;
    std::size_t capacite = 0;
    std::size_t numero = 0;
    bool bon = true;
    for (ssize_t n; bon && (n = getline(&lue, &capacite, flux.get())) >= 0;) {
        ++numero;
        std::string_view ligne(lue, static_cast<std::size_t>(n));
        if (!ligne.empty() && ligne.back() == '\n')
            ligne.remove_suffix(1);
        const std::string ou = nom + ":" + std::to_string(numero) + ": ";
        if (ligne.size() > LIGNE_LA_PLUS_LONGUE) {
            erreur = ou + "ligne de plus de 1 Mio : ce n'est pas une liste de mots";
            bon = false;
        } else if (ligne.find('\0') != std::string_view::npos) {
            erreur = ou + "octet nul : ce n'est pas une liste de mots";
            bon = false;
        } else if (!Utf8_valide(ligne)) {
            erreur = ou + "ce n'est pas de l'UTF-8";
            bon = false;
        } else if (const std::string_view mot = Sans_commentaire(ligne); !mot.empty()) {
            const std::vector<std::string> formes = Formes_du_mot(regle, std::string(mot));
            if (formes.size() > 1) {
                erreur = ou + "« " + std::string(mot) + " » fait " + std::to_string(formes.size())
                    + " mots selon la règle : un mot par ligne";
                statut = 2;
                bon = false;
            } else if (formes.size() == 1) {
                vides.formes.insert(formes.front());
            }
        }
    }
    const int lecture = std::ferror(flux.get()) != 0 ? errno : 0;
    std::free(lue);
    if (bon && lecture != 0) {
        erreur = nom + ": " + std::strerror(lecture);
        bon = false;
    }
    return bon;
}

bool Est_vide(const Mots_vides& vides, std::string_view mot)
{
    return !vides.formes.empty() && vides.formes.find(mot) != vides.formes.end();
}

void Taire_les_mots_vides(Liste_mots& liste, const Mots_vides& vides)
{
    if (vides.formes.empty())
        return;
    for (Mot* mot = liste.tete; mot != nullptr; mot = mot->suivant)
        if (Est_vide(vides, mot->texte))
            mot->deja_affiche = MOT_VIDE;
}

void Taire_les_segments_vides(Liste_mots& segments, const Mots_vides& vides)
{
    if (vides.formes.empty())
        return;
    for (Mot* segment = segments.tete; segment != nullptr; segment = segment->suivant) {
        const std::string_view texte = segment->texte;
        const std::size_t premier = texte.find(' ');
        const std::size_t dernier = texte.rfind(' ');
        if (Est_vide(vides, texte.substr(0, premier))
            || (dernier != std::string_view::npos && Est_vide(vides, texte.substr(dernier + 1))))
            segment->deja_affiche = MOT_VIDE;
    }
}
