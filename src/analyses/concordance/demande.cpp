#include "analyses/concordance/demande.hpp"

#include "mots/extraction.hpp"

#include <algorithm>
#include <cstring>

std::vector<std::string> Mots_selon_la_regle(Regle regle, std::string_view texte)
{
    Formes_selon decoupe;
    Preparer_formes(decoupe, regle);
    return Formes_de(decoupe, texte);
}

// An elision (l', qu') is one only before a letter: typed alone, its apostrophe would end it
// as a separator, so it is read as it stands before one.
std::vector<std::string> Formes_du_mot(Regle regle, const std::string& mot)
{
    Formes_selon decoupe;
    Preparer_formes(decoupe, regle);
    return Formes_du_mot(decoupe, regle, mot);
}

std::vector<std::string> Formes_du_mot(Formes_selon& decoupe, Regle regle, const std::string& mot)
{
    const bool apostrophe = mot.ends_with('\'') || mot.ends_with("\u2019");
    if (regle.lettres && apostrophe) {
        std::vector<std::string> formes = Formes_de(decoupe, mot + "a");
        if (formes.size() == 2 && formes.back() == "a") {
            formes.pop_back();
            return formes;
        }
    }
    return Formes_de(decoupe, mot);
}

Demande_de_concordance Demander_concordance(Regle regle, const std::vector<std::string>& mots)
{
    Demande_de_concordance demande;
    demande.regle = regle;
    for (const std::string& mot : mots) {
        const std::vector<std::string> formes = Formes_du_mot(regle, mot);
        if (formes.size() == 1
            && std::find(demande.formes.begin(), demande.formes.end(), formes.front()) == demande.formes.end())
            demande.formes.push_back(formes.front());
    }
    return demande;
}

int Mot_cherche(const Demande_de_concordance& demande, const Cle& cle)
{
    for (std::size_t i = 0; i < demande.formes.size(); ++i) {
        const std::string& forme = demande.formes[i];
        if (forme.size() != cle.longueur || std::memcmp(forme.data(), cle.texte, cle.longueur) != 0)
            continue;
        // Read first: the flag is written once, and no thread then takes its cache line away
        // from the others that keep finding the word.
        if (demande.trouvees && !(*demande.trouvees)[i].load(std::memory_order_relaxed))
            (*demande.trouvees)[i].store(true, std::memory_order_relaxed);
        return static_cast<int>(i);
    }
    return -1;
}

void Noter_les_formes_trouvees(Demande_de_concordance& demande)
{
    demande.trouvees = std::make_shared<std::vector<std::atomic<bool>>>(demande.formes.size());
}

bool Forme_trouvee(const Demande_de_concordance& demande, const std::string& forme)
{
    const auto place = std::find(demande.formes.begin(), demande.formes.end(), forme);
    return place != demande.formes.end() && demande.trouvees
        && (*demande.trouvees)[static_cast<std::size_t>(place - demande.formes.begin())].load(
            std::memory_order_relaxed);
}

// Normalisation composes three characters into one at most, and folding never makes fewer
// of them: an occurrence holds four bytes for each byte of its form, at most, and a little.
std::uint64_t Longueur_maximale(const Demande_de_concordance& demande)
{
    std::uint64_t plus_longue = 0;
    for (const std::string& forme : demande.formes)
        plus_longue = std::max<std::uint64_t>(plus_longue, forme.size());
    return 16 * plus_longue + 64;
}
