/*
 * Counts where each word asked occurs along the text, then draws one strip per word. The cells in
 * a row depend on how many digits the counts take, which is known only at the end, so every
 * occurrence is counted in twenty layouts at once and the writing picks one. Commencer_dispersion
 * must come first, as it sizes the tables that Disperser fills and Ajouter_dispersion sums.
 */
#include "analyses/concordance/dispersion.hpp"

#include "socle/graphique.hpp"
#include "socle/page.hpp"

#include <algorithm>
#include <string>

// The cells of each possible width of the counts, so that the text is read once.
Dispersion Commencer_dispersion(const Demande_de_concordance& demande, std::uint64_t taille)
{
    Dispersion dispersion;
    dispersion.taille = taille;
    std::vector<std::vector<std::uint32_t>> etiquettes;
    for (std::size_t mot = 0; mot < Mots_demandes(demande); ++mot)
        etiquettes.push_back(Caracteres_du_mot(Nom_du_mot_demande(demande, mot)));
    // Index 0 stays unused, so that a number of digits is itself the index; 20 digits hold any
    // 64-bit count.
    dispersion.cases.assign(21, 0);
    dispersion.comptes.resize(21);
    for (int chiffres = 1; chiffres <= 20; ++chiffres) {
        dispersion.cases[static_cast<std::size_t>(chiffres)] = Cases_de_bandes(etiquettes, chiffres, demande.largeur);
        dispersion.comptes[static_cast<std::size_t>(chiffres)].assign(
            Mots_demandes(demande),
            std::vector<std::int64_t>(static_cast<std::size_t>(dispersion.cases[static_cast<std::size_t>(chiffres)])));
    }
    dispersion.nombres.assign(Mots_demandes(demande), 0);
    return dispersion;
}

void Disperser(Dispersion& dispersion, std::uint64_t debut, std::uint32_t mot)
{
    ++dispersion.nombres[mot];
    for (std::size_t chiffres = 1; chiffres <= 20; ++chiffres) {
        // In 128 bits, since an offset times the cells could overflow 64. With 1000 bytes and 50
        // cells, offset 500 falls in cell 25 and offset 999 in cell 49.
        const auto cases = static_cast<unsigned __int128>(dispersion.cases[chiffres]);
        const auto cellule = static_cast<std::size_t>(static_cast<unsigned __int128>(debut) * cases
                                                      / std::max<std::uint64_t>(1, dispersion.taille));
        // An offset at or past `taille` is counted in the last cell.
        ++dispersion.comptes[chiffres][mot][std::min(cellule, static_cast<std::size_t>(cases - 1))];
    }
}

// Both must come from the same demand and size: the bounds are those of `dispersion`, and `autre`
// is indexed by them unchecked. `sauts` and `dernier` are not merged.
void Ajouter_dispersion(Dispersion& dispersion, const Dispersion& autre)
{
    for (std::size_t chiffres = 1; chiffres <= 20; ++chiffres)
        for (std::size_t mot = 0; mot < dispersion.nombres.size(); ++mot)
            for (std::size_t k = 0; k < dispersion.comptes[chiffres][mot].size(); ++k)
                dispersion.comptes[chiffres][mot][k] += autre.comptes[chiffres][mot][k];
    for (std::size_t mot = 0; mot < dispersion.nombres.size(); ++mot)
        dispersion.nombres[mot] += autre.nombres[mot];
}

void Ecrire_dispersion(const Demande_de_concordance& demande, const Dispersion& dispersion)
{
    std::int64_t plus_grand = 0;
    for (std::int64_t nombre : dispersion.nombres)
        plus_grand = std::max(plus_grand, nombre);
    // The largest total, not the largest cell, chooses the layout, the same for all strips so that
    // their cells line up.
    const auto chiffres = static_cast<std::size_t>(Chiffres(static_cast<std::uint64_t>(plus_grand)));
    std::vector<Bande> bandes;
    for (std::size_t mot = 0; mot < Mots_demandes(demande); ++mot)
        bandes.push_back({Caracteres_du_mot(Nom_du_mot_demande(demande, mot)), dispersion.comptes[chiffres][mot],
                          dispersion.nombres[mot]});
    // The last line is that of the last byte: a final line feed ends it.
    const std::uint64_t derniere = dispersion.taille == 0
        ? 1
        : 1 + dispersion.sauts - (dispersion.dernier == '\n' && dispersion.sauts > 0 ? 1 : 0);
    if (demande.style == Style::Html) {
        Tampon tampon;
        Dessiner_bandes(tampon, bandes, "1", std::to_string(derniere));
        Ecrire(tampon);
        return;
    }
    Ecrire_bandes(bandes, demande.largeur, "1", std::to_string(derniere));
}
