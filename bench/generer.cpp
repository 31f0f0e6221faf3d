// Makes the benchmark's French text: words drawn from a word list (one a line) with a
// Zipf-like law, shorter words ranked more frequent, with punctuation and line feeds.
// Deterministic: the same list and size always give the same bytes.
// With VARIANTES > 1, each word of the list also comes elided and in the plural («l'arbre»,
// «d'arbres»…), VARIANTES forms in all, for a text with far more distinct words.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One step of SplitMix64: the state advances by an odd constant, modulo 2^64, so it takes 2^64
// steps to come round again, and the shifts and multiplications mix a copy of it.
std::uint64_t Suivant(std::uint64_t& etat)
{
    std::uint64_t z = (etat += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Uniforme(std::uint64_t& etat)
{
    // The top 53 bits fill a double's precision exactly, so the result lies in [0, 1) and never
    // reaches 1, which keeps the index in Tirer in range.
    return static_cast<double>(Suivant(etat) >> 11) * 0x1.0p-53;
}

// Walker's alias tables: one draw costs one uniform number, whatever the vocabulary size.
struct Alias {
    // Column i yields i with probability seuil[i], otherwise autre[i].
    std::vector<double> seuil;
    std::vector<std::uint32_t> autre;
};

// Needs at least one weight and a positive sum. Weights {3, 1} scale to {1.5, 0.5}: column 1 keeps
// itself half the time and else gives 0, column 0 is left at 1, so 0 comes out 1/2 + 1/4 = 3/4 of
// the time.
Alias Construire(const std::vector<double>& poids)
{
    const std::size_t n = poids.size();
    double somme = 0;
    for (double p : poids)
        somme += p;
    Alias alias{std::vector<double>(n), std::vector<std::uint32_t>(n)};
    std::vector<double> echelle(n);
    std::vector<std::uint32_t> petits, grands;
    for (std::size_t i = 0; i < n; ++i) {
        echelle[i] = poids[i] * static_cast<double>(n) / somme;
        (echelle[i] < 1 ? petits : grands).push_back(static_cast<std::uint32_t>(i));
    }
    while (!petits.empty() && !grands.empty()) {
        const std::uint32_t p = petits.back(), g = grands.back();
        petits.pop_back();
        alias.seuil[p] = echelle[p];
        alias.autre[p] = g;
        // g fills the rest of p's column, and that share leaves its own weight.
        echelle[g] -= 1 - echelle[p];
        if (echelle[g] < 1) {
            grands.pop_back();
            petits.push_back(g);
        }
    }
    for (std::uint32_t i : grands)
        alias.seuil[i] = 1;
    // Rounding can strand a column here with a weight close to 1; it then keeps itself, and its
    // autre is not used.
    for (std::uint32_t i : petits)
        alias.seuil[i] = 1;
    return alias;
}

std::size_t Tirer(const Alias& alias, std::uint64_t& etat)
{
    // The whole part picks the column, the fraction decides within it: with 4 columns, 0.65 gives
    // 2.6, so column 2 and 0.6 against its threshold.
    const double u = Uniforme(etat) * static_cast<double>(alias.seuil.size());
    const auto i = static_cast<std::size_t>(u);
    return u - static_cast<double>(i) < alias.seuil[i] ? i : alias.autre[i];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: %s LISTE_DE_MOTS OCTETS SORTIE [VARIANTES]\n", argv[0]);
        return 2;
    }
    std::ifstream liste(argv[1]);
    std::vector<std::string> mots;
    for (std::string mot; std::getline(liste, mot);)
        if (!mot.empty())
            mots.push_back(mot);
    if (mots.empty()) {
        std::fprintf(stderr, "%s: liste de mots vide\n", argv[1]);
        return 1;
    }
    // Rank sets the weight, so ties must keep the list's order for the output to be reproducible.
    // Length is in bytes.
    std::stable_sort(mots.begin(), mots.end(),
                     [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    const std::size_t variantes = argc == 5 ? std::strtoull(argv[4], nullptr, 10) : 1;
    if (variantes > 1) {
        static const char* const FORMES[][2]
            = {{"l'", ""}, {"d'", ""}, {"", "s"}, {"l'", "s"}, {"d'", "s"}, {"qu'", ""}, {"s'", ""}, {"n'", ""}};
        // Taken before the list grows, so that forms are made from the listed words only; they
        // rank after all of these.
        const std::size_t base = mots.size();
        for (std::size_t v = 0; v + 1 < variantes && v < std::size(FORMES); ++v)
            for (std::size_t i = 0; i < base; ++i)
                mots.push_back(FORMES[v][0] + mots[i] + FORMES[v][1]);
    }
    std::vector<double> poids(mots.size());
    for (std::size_t rang = 0; rang < mots.size(); ++rang)
        poids[rang] = 1.0 / (static_cast<double>(rang) + 2.7);
    const Alias alias = Construire(poids);

    const unsigned long long taille = std::strtoull(argv[2], nullptr, 10);
    std::FILE* sortie = std::fopen(argv[3], "wb");
    if (sortie == nullptr) {
        std::perror(argv[3]);
        return 1;
    }
    std::uint64_t etat = 20261222;
    std::string tampon;
    unsigned long long ecrits = 0;
    int depuis_saut = 0;
    while (ecrits < taille) {
        tampon += mots[Tirer(alias, etat)];
        const std::uint64_t r = Suivant(etat) % 100;
        const char* ponctuation = r < 5 ? ", " : r < 9 ? ". " : r < 10 ? " ; " : r < 11 ? " ? " : " ";
        // The count rises at every word; from the thirteenth on, the next full stop ends the line.
        if (++depuis_saut > 12 && r < 9 && r >= 5) {
            ponctuation = ".\n";
            depuis_saut = 0;
        }
        tampon += ponctuation;
        if (tampon.size() >= (1u << 16)) {
            // The last block is clipped, so the text may stop inside a word.
            const std::size_t n = std::min<unsigned long long>(tampon.size(), taille - ecrits);
            std::fwrite(tampon.data(), 1, n, sortie);
            ecrits += n;
            tampon.clear();
        }
    }
    return std::fclose(sortie) == 0 ? 0 : 1;
}
