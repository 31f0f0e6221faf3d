#include "reference.hpp"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

bool Delimiteur(char c)
{
    return c != '\0' && std::strchr(" !\"(),.:;?", c) != nullptr;
}

bool Blanc(char c)
{
    return c != '\0' && std::strchr(" \t\n\v\f\r", c) != nullptr;
}

}  // namespace

Enregistrements Reference_mots(const std::string& contenu)
{
    Enregistrements ordre_d_apparition;
    std::string course;
    auto finir = [&] {
        const std::string mot = course.substr(0, course.find('\0'));
        course.clear();
        if (mot.empty())
            return;
        for (auto& [texte, nb] : ordre_d_apparition)
            if (texte == mot) {
                ++nb;
                return;
            }
        ordre_d_apparition.emplace_back(mot, 1);
    };
    for (char c : contenu) {
        if (Delimiteur(c))
            finir();
        else
            course.push_back(c);
    }
    finir();
    return {ordre_d_apparition.rbegin(), ordre_d_apparition.rend()};
}

std::vector<std::size_t> Selection_en_place(const Enregistrements& liste)
{
    std::vector<bool> affiche(liste.size(), false);
    std::vector<std::size_t> ordre;
    for (;;) {
        std::int64_t maximum = 0;
        std::size_t choisi = liste.size();
        for (std::size_t i = 0; i < liste.size(); ++i)
            if (!affiche[i] && liste[i].second > maximum) {
                maximum = liste[i].second;
                choisi = i;
            }
        if (choisi == liste.size())
            return ordre;
        affiche[choisi] = true;
        ordre.push_back(choisi);
    }
}

Saisie Reference_saisie(const std::string& entree)
{
    Saisie saisie;
    std::size_t i = 0;
    const std::size_t n = entree.size();
    while (i < n && Blanc(entree[i]))
        ++i;
    if (i == n)
        return saisie;
    const std::size_t debut = i;
    while (i < n && !Blanc(entree[i]))
        ++i;
    saisie.nom = entree.substr(debut, i - debut);
    for (;;) {
        while (i < n && Blanc(entree[i]))
            ++i;
        if (i == n)
            return saisie;
        bool negatif = false;
        if (entree[i] == '+' || entree[i] == '-')
            negatif = entree[i++] == '-';
        long double valeur = 0;
        bool chiffres = false;
        for (; i < n && entree[i] >= '0' && entree[i] <= '9'; ++i) {
            chiffres = true;
            valeur = valeur * 10 + (entree[i] - '0');
        }
        const std::size_t saut = entree.find('\n', i);
        i = saut == std::string::npos ? n : saut + 1;
        if (chiffres) {
            if (negatif)
                valeur = -valeur;
            constexpr auto bas = std::numeric_limits<std::int32_t>::min();
            constexpr auto haut = std::numeric_limits<std::int32_t>::max();
            saisie.choix.push_back(valeur < bas ? bas : valeur > haut ? haut : static_cast<std::int32_t>(valeur));
        }
    }
}

std::string Reference_occurrences(const std::array<std::int64_t, 256>& tableau)
{
    std::array<std::int64_t, 256> copie = tableau;
    std::int64_t somme = 0;
    for (std::int64_t n : copie)
        somme += n;
    const std::int64_t total = somme == 0 ? 0 : somme - 1;
    std::string lignes;
    for (;;) {
        std::int64_t plus_grand = 0;
        int choisi = 0;
        for (int b = 0; b < 256; ++b)
            if (copie[b] > plus_grand) {
                plus_grand = copie[b];
                choisi = b;
            }
        if (plus_grand == 0)
            return lignes;
        if (choisi != 0 && choisi != ' ') {
            char ligne[256];
            const std::int64_t pourcentage = total == 0 ? 100 : plus_grand * 100 / total;
            std::snprintf(ligne, sizeof ligne,
                          "Le caractère %c apparait %" PRId64 " fois dans le texte.\n"
                          "Le pourcentage dans le texte du caractère %c est de : %" PRId64 " %%.\n\n",
                          choisi, plus_grand, choisi, pourcentage);
            lignes += ligne;
        }
        copie[choisi] = 0;
    }
}
