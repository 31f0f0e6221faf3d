// Arbitrary bytes as one or two partial counts (the second after a byte 1 on a line of its
// own), merged: no crash, no hang, and a merge accepted only when its union is possible.
// The hash line of a count, which almost every mutation breaks, is made right again when the
// input's first byte is even, so that the checks behind it are reached too.
#include "partiel/fusion.hpp"
#include "partiel/partiel.hpp"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

void Verifier(bool condition, const char* quoi)
{
    if (!condition) {
        std::fprintf(stderr, "échec : %s\n", quoi);
        std::abort();
    }
}

std::string Dossier()
{
    static const std::string dossier = [] {
        const char* base = std::getenv("TMPDIR");
        std::string modele = std::string(base != nullptr ? base : "/tmp") + "/fuzz-partiel-XXXXXX";
        Verifier(mkdtemp(modele.data()) != nullptr, "mkdtemp");
        return modele;
    }();
    return dossier;
}

// Every «controle» line given the hash of the lines before it in its count.
std::string Recalculer_controles(std::string_view partiel)
{
    std::string sortie;
    std::uint64_t empreinte = EMPREINTE_VIDE;
    for (std::size_t debut = 0; debut < partiel.size();) {
        const std::size_t fin = std::min(partiel.find('\n', debut), partiel.size());
        std::string_view ligne = partiel.substr(debut, fin - debut);
        if (ligne.substr(0, 9) == "controle\t") {
            char controle[32];
            std::snprintf(controle, sizeof controle, "controle\t%016" PRIx64, empreinte);
            ligne = controle;
            sortie += ligne;
        } else {
            sortie += ligne;
            empreinte = Hacher(Hacher(empreinte, ligne), "\n");
        }
        if (fin < partiel.size())
            sortie += '\n';
        debut = fin + 1;
    }
    return sortie;
}

std::string Ecrire_entree(std::size_t numero, std::string_view contenu, bool recalculer)
{
    const std::string nom = Dossier() + "/p" + std::to_string(numero);
    std::FILE* fichier = std::fopen(nom.c_str(), "w");
    Verifier(fichier != nullptr, "entrée écrite");
    const std::string texte = recalculer ? Recalculer_controles(contenu) : std::string(contenu);
    std::fwrite(texte.data(), 1, texte.size(), fichier);
    std::fclose(fichier);
    return nom;
}

// What an accepted union must be: counts that a text could give.
void Verifier_union(const Fusion& fusion)
{
    std::uint64_t mots = 0;
    for (const Mot* mot = fusion.comptes.liste.tete; mot != nullptr; mot = mot->suivant) {
        Verifier(mot->nb > 0, "un mot compté au moins une fois");
        Verifier(!__builtin_add_overflow(mots, static_cast<std::uint64_t>(mot->nb), &mots), "mots sans débordement");
        Verifier(mot->deja_affiche == 0, "marques effacées");
    }
    Verifier(mots <= fusion.octets, "pas plus de mots que d'octets");
    Verifier(fusion.octets <= static_cast<std::uint64_t>(INT64_MAX), "octets bornés");
    Verifier(fusion.comptes.sauts_de_ligne <= fusion.octets, "pas plus de lignes que d'octets");
    if (!fusion.utf8) {
        std::uint64_t caracteres = 0;
        for (const std::int64_t n : fusion.comptes.octets) {
            Verifier(n >= 0, "caractère compté");
            caracteres += static_cast<std::uint64_t>(n);
        }
        Verifier(caracteres == fusion.octets, "un caractère par octet");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    if (taille == 0)
        return 0;
    const bool recalculer = donnees[0] % 2 == 0;
    const std::string_view tout(reinterpret_cast<const char*>(donnees) + 1, taille - 1);
    const std::size_t coupure = tout.find("\n\x01\n");
    std::vector<std::string> noms = {Ecrire_entree(0, tout.substr(0, coupure), recalculer)};
    if (coupure != std::string_view::npos)
        noms.push_back(Ecrire_entree(1, tout.substr(coupure + 3), recalculer));
    for (const std::size_t segments : {std::size_t{0}, std::size_t{2}}) {
        Fusion fusion;
        std::string erreur;
        // Old versions too, which have no hash: the rows' own checks are what is fuzzed.
        if (Fusionner_partiels(noms, segments, fusion, erreur, true))
            Verifier_union(fusion);
        else
            Verifier(!erreur.empty(), "un refus dit pourquoi");
    }
    // The co-occurrences too, their ranges sewn together.
    Fusion fusion;
    fusion.pivots = {"chat", "le"};
    std::string erreur;
    if (Fusionner_partiels(noms, 0, fusion, erreur, true))
        Verifier_union(fusion);
    else
        Verifier(!erreur.empty(), "un refus dit pourquoi");
    return 0;
}
