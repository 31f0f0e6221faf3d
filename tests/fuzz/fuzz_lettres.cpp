// Arbitrary bytes in arbitrary blocks through the letter rule: the words and counts must be
// those of a plain reading of the rule, and of the whole text handed over at once.
#include "mots/mots.hpp"
#include "reference.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void Verifier(bool condition, const char* quoi)
{
    if (!condition) {
        std::fprintf(stderr, "échec : %s\n", quoi);
        std::abort();
    }
}

Enregistrements Lire(const std::uint8_t* texte, std::size_t n, bool ignorer_casse, std::uint32_t graine)
{
    Extraction extraction = Commencer_extraction({true, ignorer_casse});
    std::uint32_t etat = graine;
    for (std::size_t debut = 0; debut < n;) {
        std::size_t bloc = n - debut;
        if (graine != 0) {
            etat = etat * 1103515245u + 12345u;
            bloc = std::min<std::size_t>(1 + (etat >> 16) % 11, n - debut);
        }
        // A copy of its own, as the reader's block is, so that nothing reads past it.
        const std::vector<unsigned char> copie(texte + debut, texte + debut + bloc);
        Extraire_bloc(copie.data(), copie.size(), &extraction);
        debut += bloc;
    }
    Liste_mots liste = Finir_extraction(extraction);
    Enregistrements mots;
    for (const Mot* mot = liste.tete; mot != nullptr; mot = mot->suivant)
        mots.emplace_back(mot->texte, mot->nb);
    Liberer_liste(liste);
    return mots;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    if (taille == 0)
        return 0;
    // The first byte chooses -i and seeds the block sizes; the rest is the text.
    const bool ignorer_casse = (donnees[0] & 1) != 0;
    const std::uint32_t graine = donnees[0] * 2654435761u + 1;
    const std::string texte(reinterpret_cast<const char*>(donnees + 1), taille - 1);
    const Enregistrements attendu = Reference_lettres(texte, ignorer_casse);
    Verifier(Lire(donnees + 1, taille - 1, ignorer_casse, 0) == attendu, "le texte entier comme la règle");
    Verifier(Lire(donnees + 1, taille - 1, ignorer_casse, graine) == attendu, "les blocs changent les mots");
    return 0;
}
