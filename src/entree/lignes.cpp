#include "entree/lignes.hpp"

#include <unicode/utf8.h>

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

bool Lire_les_lignes(const std::string& chemin, const std::string& nom, const char* quoi,
                     const std::function<bool(std::string_view ligne, std::size_t numero)>& chaque, std::string& erreur)
{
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
    char* lue = nullptr;
    std::size_t capacite = 0;
    bool bon = true;
    for (std::size_t numero = 1; bon; ++numero) {
        const ssize_t n = getline(&lue, &capacite, flux.get());
        if (n < 0)
            break;
        std::string_view ligne(lue, static_cast<std::size_t>(n));
        if (!ligne.empty() && ligne.back() == '\n')
            ligne.remove_suffix(1);
        if (!ligne.empty() && ligne.back() == '\r')
            ligne.remove_suffix(1);
        if (const std::string defaut = Defaut(ligne, quoi); !defaut.empty()) {
            erreur = nom;
            erreur += ':';
            erreur += std::to_string(numero);
            erreur += ": ";
            erreur += defaut;
            bon = false;
        } else {
            bon = chaque(ligne, numero);
        }
    }
    const int lecture = std::ferror(flux.get()) != 0 ? errno : 0;
    std::free(lue);
    if (bon && lecture != 0) {
        erreur = nom + ": " + std::strerror(lecture);
        bon = false;
    }
    return bon;
}
