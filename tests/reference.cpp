#include "reference.hpp"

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
