// A word list as the tests compare it.
#pragma once

#include "mots/mots.hpp"
#include "reference.hpp"

#include <gtest/gtest.h>

// The list, head first, as (texte, nb); with `drapeaux_baisses`, checks on the way that no
// record has been marked as printed.
inline Enregistrements Contenu(const Liste_mots& liste, bool drapeaux_baisses = false)
{
    Enregistrements resultat;
    for (const Mot* mot = liste.tete; mot != nullptr; mot = mot->suivant) {
        if (drapeaux_baisses) {
            EXPECT_EQ(mot->deja_affiche, 0);
        }
        resultat.emplace_back(mot->texte, mot->nb);
    }
    return resultat;
}
