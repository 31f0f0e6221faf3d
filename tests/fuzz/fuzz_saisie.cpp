// Arbitrary bytes as standard input: the name and then the choices must be exactly what the
// reading rules take, and the reading must end.
#include "menu/saisie.hpp"
#include "reference.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    std::string entree(reinterpret_cast<const char*>(donnees), taille);
    const Saisie attendu = Reference_saisie(entree);
    // fmemopen reads nothing from an empty buffer; one more byte, never offered, keeps it valid.
    entree.push_back('\0');
    std::FILE* flux = fmemopen(entree.data(), taille, "r");
    if (flux == nullptr)
        return 0;
    Saisie lu;
    lu.nom = Lire_nom(flux);
    if (lu.nom) {
        // Each choice uses up at least one byte, so more calls than bytes means a hang.
        for (std::size_t appels = 0; appels <= taille + 1; ++appels) {
            const auto choix = Lire_choix(flux);
            if (!choix)
                break;
            lu.choix.push_back(*choix);
        }
    }
    std::fclose(flux);
    if (lu.nom != attendu.nom || lu.choix != attendu.choix) {
        std::fprintf(stderr, "lecture différente des règles\n");
        std::abort();
    }
    return 0;
}
