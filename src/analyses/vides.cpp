/*
 * Reads a list of stop words into a set, then marks the words or segments of a list that match it,
 * through the `deja_affiche` field that the rankings consult. Marks are only set here, not
 * cleared, so a caller that resets them must do so before marking.
 */
#include "analyses/vides.hpp"

#include "analyses/concordance/demande.hpp"
#include "entree/lignes.hpp"

#include <vector>

namespace {

// The line without its comment and the white space around it.
std::string_view Sans_commentaire(std::string_view ligne)
{
    // Without a `#`, find gives npos and substr keeps the whole line.
    ligne = ligne.substr(0, ligne.find('#'));
    const std::size_t debut = ligne.find_first_not_of(" \t\r");
    if (debut == std::string_view::npos)
        return {};
    // For two spaces, `le` and a space, `debut` is 2 and the last letter is at 3, so the length is
    // 3 + 1 - 2 = 2.
    return ligne.substr(debut, ligne.find_last_not_of(" \t\r") + 1 - debut);
}

}  // namespace

bool Lire_mots_vides(const std::string& chemin, const std::string& nom, Regle regle, Mots_vides& vides,
                     std::string& erreur, int& statut)
{
    vides.formes.clear();
    // Set ahead for the reading failures; it stays 1 on success too, so only the returned value
    // tells whether the list was read.
    statut = 1;
    Formes_selon decoupe;
    Preparer_formes(decoupe, regle);
    const auto chaque = [&](std::string_view ligne, std::size_t numero) {
        const std::string_view mot = Sans_commentaire(ligne);
        if (mot.empty())
            return true;
        const std::vector<std::string> formes = Formes_du_mot(decoupe, regle, std::string(mot));
        if (formes.size() > 1) {
            erreur = nom + ":" + std::to_string(numero) + ": « " + std::string(mot) + " » fait "
                + std::to_string(formes.size()) + " mots selon la règle : un mot par ligne";
            statut = 2;
            return false;
        }
        // A line in which the rule finds no word is passed over, and the set absorbs duplicates.
        if (formes.size() == 1)
            vides.formes.insert(formes.front());
        return true;
    };
    return Lire_les_lignes(chemin, nom, "une liste de mots", chaque, erreur);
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
        // In `de la maison`, `de` and `maison` are tested, but not `la`. Without a space,
        // `premier` is npos, so the first test takes the whole text and the second is skipped.
        if (Est_vide(vides, texte.substr(0, premier))
            || (dernier != std::string_view::npos && Est_vide(vides, texte.substr(dernier + 1))))
            segment->deja_affiche = MOT_VIDE;
    }
}
