#include "entree/lignes.hpp"

#include <unicode/utf8.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/stat.h>

namespace {

constexpr std::size_t LIGNE_LA_PLUS_LONGUE = std::size_t{1} << 20;

// Whether eight bytes hold one that is zero or above 0x7F.
bool Zero_ou_haut(std::uint64_t huit)
{
    constexpr std::uint64_t UNS = 0x0101010101010101;
    constexpr std::uint64_t HAUTS = 0x8080808080808080;
    return (((huit - UNS) | huit) & HAUTS) != 0;
}

// A list's lines are mostly ASCII: eight bytes at a time until one may be a zero or begin a
// sequence, which the plain checks below then look at.
bool Ascii_sans_zero(std::string_view texte)
{
    std::size_t i = 0;
    for (; i + 8 <= texte.size(); i += 8) {
        std::uint64_t huit = 0;
        std::memcpy(&huit, texte.data() + i, 8);
        if (Zero_ou_haut(huit))
            return false;
    }
    for (; i < texte.size(); ++i)
        if (texte[i] == '\0' || static_cast<unsigned char>(texte[i]) >= 0x80)
            return false;
    return true;
}

bool Utf8_valide(std::string_view texte)
{
    const auto* octets = reinterpret_cast<const std::uint8_t*>(texte.data());
    const auto n = static_cast<std::int32_t>(texte.size());
    for (std::int32_t i = 0; i < n;) {
        UChar32 c = 0;
        U8_NEXT(octets, i, n, c);
        if (c < 0)
            return false;
    }
    return true;
}

struct Fermer {
    void operator()(std::FILE* flux) const { std::fclose(flux); }
};

// Why the line is no line of such a text; empty when it is one.
std::string Defaut(std::string_view ligne, const char* quoi)
{
    if (ligne.size() > LIGNE_LA_PLUS_LONGUE)
        return std::string("ligne de plus de 1 Mio : ce n'est pas ") + quoi;
    if (Ascii_sans_zero(ligne))
        return {};
    if (ligne.find('\0') != std::string_view::npos)
        return std::string("octet nul : ce n'est pas ") + quoi;
    if (!Utf8_valide(ligne))
        return "ce n'est pas de l'UTF-8";
    return {};
}

}  // namespace

namespace {

// A line of `texte` from `debut` (its line feed and a carriage return before it dropped), and
// where the next one begins.
std::string_view Ligne_a(std::string_view texte, std::size_t debut, std::size_t& suivante)
{
    const std::size_t saut = texte.find('\n', debut);
    const std::size_t fin = saut == std::string_view::npos ? texte.size() : saut;
    suivante = saut == std::string_view::npos ? texte.size() : saut + 1;
    std::string_view ligne = texte.substr(debut, fin - debut);
    if (!ligne.empty() && ligne.back() == '\r')
        ligne.remove_suffix(1);
    return ligne;
}

void Dire_la_ligne(std::string& erreur, const std::string& nom, std::size_t numero, const std::string& defaut)
{
    erreur = nom;
    erreur += ':';
    erreur += std::to_string(numero);
    erreur += ": ";
    erreur += defaut;
}

}  // namespace

namespace {

// The bytes of `huit` that equal `octet`, each as its high bit: exact, where the shorter test
// of Zero_ou_haut may also mark a byte above one that matches.
std::uint64_t Octets_egaux(std::uint64_t huit, unsigned char octet)
{
    constexpr std::uint64_t BAS = 0x7F7F7F7F7F7F7F7F;
    const std::uint64_t x = huit ^ (0x0101010101010101 * octet);
    return ~(((x & BAS) + BAS) | x) & ~BAS;
}

// Whether texte[de, a) surely holds no faulty line, its lines counted in `lignes`, in one pass
// eight bytes at a time, the run of ASCII before a sequence taken at once.  A line found long
// is only suspected: false then, and the lines are looked at one by one.  A text whole in UTF-8
// without a zero byte is so in every line, since a line feed cuts no sequence.
bool Sans_defaut(std::string_view texte, std::size_t de, std::size_t a, std::size_t& lignes)
{
    constexpr std::uint64_t HAUTS = 0x8080808080808080;
    const auto* octets = reinterpret_cast<const std::uint8_t*>(texte.data());
    std::size_t sauts = 0;
    std::size_t ligne = de;  // where the line under way began, or earlier
    for (std::size_t i = de; i < a;) {
        std::uint64_t huit = 0;
        std::memcpy(&huit, octets + i, std::min<std::size_t>(8, a - i));
        const std::uint64_t autres = (huit & HAUTS) | Octets_egaux(huit, 0);
        // The bytes past the text's end, read as zeros, are none of it.
        std::size_t ascii = 8;
        if (autres != 0)
            ascii = static_cast<std::size_t>(__builtin_ctzll(autres)) / 8;
        ascii = std::min(ascii, a - i);
        if (const std::uint64_t fins = Octets_egaux(huit, '\n') & (ascii == 8 ? ~0ull : (1ull << (8 * ascii)) - 1);
            fins != 0) {
            // The line under way ends at the first of them.
            if (i + static_cast<std::size_t>(__builtin_ctzll(fins)) / 8 - ligne > LIGNE_LA_PLUS_LONGUE)
                return false;
            // One bit in each byte that holds one: their sum gathered in the top byte, where a
            // call to count bits would cost more, on processors without an instruction for it.
            sauts += static_cast<std::size_t>(((fins >> 7) * 0x0101010101010101) >> 56);
            ligne = i + static_cast<std::size_t>(63 - __builtin_clzll(fins)) / 8 + 1;
        }
        i += ascii;
        if (i < a && ascii < 8) {
            if (octets[i] == 0)
                return false;
            // From the sequence's first byte, so that a text past 2 GiB is read as any other.
            UChar32 c = 0;
            std::int32_t j = 0;
            U8_NEXT(octets + i, j, static_cast<std::int32_t>(std::min<std::size_t>(a - i, 4)), c);
            if (c < 0)
                return false;
            i += static_cast<std::size_t>(j);
        }
        if (i - ligne > LIGNE_LA_PLUS_LONGUE)
            return false;
    }
    lignes = sauts + (a > de && octets[a - 1] != '\n' ? 1 : 0);
    return true;
}

}  // namespace

bool Verifier_les_lignes(std::string_view texte, std::size_t de, std::size_t a, const char* quoi, std::size_t& numero,
                         std::string& defaut)
{
    if (std::size_t lignes = 0; Sans_defaut(texte, de, a, lignes)) {
        numero += lignes;
        return true;
    }
    for (std::size_t suivante = de; de < a; de = suivante, ++numero)
        if (defaut = Defaut(Ligne_a(texte.substr(0, a), de, suivante), quoi); !defaut.empty())
            return false;
    return true;
}

std::string Message_de_ligne(const std::string& nom, std::size_t numero, const std::string& defaut)
{
    std::string message;
    Dire_la_ligne(message, nom, numero, defaut);
    return message;
}

bool Lire_le_texte(const std::string& chemin, const std::string& nom, const char* quoi, Texte_lu& texte,
                   std::string& erreur, bool verifier)
{
    texte.clear();
    const std::unique_ptr<std::FILE, Fermer> flux(std::fopen(chemin.c_str(), "r"));
    struct stat etat { };
    const int echec = !flux                     ? errno
        : fstat(fileno(flux.get()), &etat) != 0 ? errno
        : S_ISDIR(etat.st_mode)                 ? EISDIR
                                                : 0;
    if (echec != 0) {
        erreur = nom + ": " + std::strerror(echec);
        return false;
    }
    // Read a large block at a time, each line checked once whole: an endless line, or a zero
    // byte, is refused as soon as it shows, never read to its end.
    constexpr std::size_t BLOC = std::size_t{1} << 20;
    if (S_ISREG(etat.st_mode))
        texte.reserve(static_cast<std::size_t>(etat.st_size) + BLOC);
    std::size_t verifie = 0;  // the lines before are checked
    std::size_t numero = 1;  // of the line that begins there
    for (bool fin = false; !fin;) {
        const std::size_t avant = texte.size();
        texte.resize(avant + BLOC);
        const std::size_t lus = std::fread(texte.data() + avant, 1, BLOC, flux.get());
        texte.resize(avant + lus);
        fin = lus < BLOC;
        const std::string_view vue(texte.data(), texte.size());
        const std::size_t dernier_saut = vue.rfind('\n');
        const std::size_t jusqua = fin ? vue.size() : dernier_saut == std::string_view::npos ? 0 : dernier_saut + 1;
        if (std::string defaut; verifier && !Verifier_les_lignes(vue, verifie, jusqua, quoi, numero, defaut)) {
            Dire_la_ligne(erreur, nom, numero, defaut);
            return false;
        }
        verifie = jusqua;
        if (vue.size() - verifie > LIGNE_LA_PLUS_LONGUE + 2) {
            // Unchecked, the lines before are counted only now.
            if (!verifier)
                numero = 1
                    + static_cast<std::size_t>(
                             std::count(vue.begin(), vue.begin() + static_cast<std::ptrdiff_t>(verifie), '\n'));
            Dire_la_ligne(erreur, nom, numero, std::string("ligne de plus de 1 Mio : ce n'est pas ") + quoi);
            return false;
        }
    }
    if (std::ferror(flux.get()) != 0) {
        erreur = nom + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool Lire_les_lignes(const std::string& chemin, const std::string& nom, const char* quoi,
                     const std::function<bool(std::string_view ligne, std::size_t numero)>& chaque, std::string& erreur)
{
    Texte_lu lu;
    if (!Lire_le_texte(chemin, nom, quoi, lu, erreur))
        return false;
    const std::string_view texte(lu.data(), lu.size());
    std::size_t numero = 1;
    for (std::size_t debut = 0, suivante = 0; debut < texte.size(); debut = suivante, ++numero)
        if (!chaque(Ligne_a(texte, debut, suivante), numero))
            return false;
    return true;
}
