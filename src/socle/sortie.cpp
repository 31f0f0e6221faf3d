#include "socle/sortie.hpp"

#include "socle/utf8.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t BLOC_DE_SORTIE = std::size_t{64} * 1024;

void Ajouter_echappe(Tampon& tampon, const char* prefixe, std::uint32_t valeur)
{
    char texte[16];
    std::snprintf(texte, sizeof texte, "%s%02X", prefixe, static_cast<unsigned>(valeur));
    Ajouter(tampon, texte);
}

}  // namespace

// A character as -u shows it: whole when it is valid and harmless; escaped when it would
// act on the terminal (the C0 and C1 controls, DEL) or is a byte of a broken sequence, so
// that the ranking never sends a control sequence to the screen.  In a tab-separated field
// the backslash is escaped too, so that it cannot be read as the start of an escape.
void Ajouter_caractere_utf8(Tampon& tampon, std::uint32_t cle, Style style)
{
    if (cle >= INVALIDE)
        return Ajouter_echappe(tampon, "\\x", cle - INVALIDE);
    switch (cle) {
    case '\n': return Ajouter(tampon, "\\n");
    case '\t': return Ajouter(tampon, "\\t");
    case '\r': return Ajouter(tampon, "\\r");
    case '\\': return Ajouter(tampon, En_colonnes(style) ? "\\\\" : "\\");
    default: break;
    }
    if (cle < 0x20 || cle == 0x7F)
        return Ajouter_echappe(tampon, "\\x", cle);
    if (cle >= 0x80 && cle < 0xA0)
        return Ajouter_echappe(tampon, "\\u00", cle);
    if (u_hasBinaryProperty(static_cast<UChar32>(cle), UCHAR_BIDI_CONTROL) != 0)
        return Ajouter_echappe(tampon, "\\u", cle);
    Ajouter_utf8(tampon.texte, cle);
}

namespace {

// Each character of `texte` as utf8.hpp keys it, to `ajouter`: a code point, or INVALIDE + a
// byte for each byte of a broken sequence.
template <class Ajouter_cle> void Pour_chaque_caractere(std::string_view texte, Ajouter_cle ajouter)
{
    const auto* octets = reinterpret_cast<const std::uint8_t*>(texte.data());
    const auto n = static_cast<std::int64_t>(texte.size());
    for (std::int64_t i = 0; i < n;) {
        const std::int64_t debut = i;
        UChar32 c = 0;
        U8_NEXT(octets, i, n, c);
        if (c >= 0) {
            ajouter(static_cast<std::uint32_t>(c));
            continue;
        }
        for (std::int64_t j = debut; j < i; ++j)
            ajouter(INVALIDE + octets[j]);
    }
}

}  // namespace

void Ajouter_lisible(Tampon& tampon, std::string_view texte, Style style)
{
    Pour_chaque_caractere(texte, [&](std::uint32_t cle) { Ajouter_caractere_utf8(tampon, cle, style); });
}

std::string Lisible(std::string_view texte)
{
    Tampon tampon;
    Ajouter_lisible(tampon, texte);
    return std::move(tampon.texte);
}

void Ajouter_caractere_json(Tampon& tampon, std::uint32_t cle)
{
    // Printable ASCII, most of a word, as it stands.
    if (cle >= 0x20 && cle < 0x7F && cle != '"' && cle != '\\') {
        tampon.texte += static_cast<char>(cle);
        return;
    }
    if (cle >= INVALIDE)
        return Ajouter_echappe(tampon, "\\udc", cle - INVALIDE);
    switch (cle) {
    case '"': return Ajouter(tampon, "\\\"");
    case '\\': return Ajouter(tampon, "\\\\");
    case '\n': return Ajouter(tampon, "\\n");
    case '\t': return Ajouter(tampon, "\\t");
    case '\r': return Ajouter(tampon, "\\r");
    default: break;
    }
    // Escaped too, so that a document shown on a terminal acts on it no more than the report:
    // the C1 controls and the bidirectional ones.
    if (cle < 0x20 || (cle >= 0x7F && cle < 0xA0))
        return Ajouter_echappe(tampon, "\\u00", cle);
    if (cle == 0x2028 || cle == 0x2029 || u_hasBinaryProperty(static_cast<UChar32>(cle), UCHAR_BIDI_CONTROL) != 0)
        return Ajouter_echappe(tampon, "\\u", cle);
    Ajouter_utf8(tampon.texte, cle);
}

void Ajouter_chaine_json(Tampon& tampon, std::string_view texte)
{
    Ajouter(tampon, "\"");
    Pour_chaque_caractere(texte, [&](std::uint32_t cle) { Ajouter_caractere_json(tampon, cle); });
    Ajouter(tampon, "\"");
}

void Ajouter_caractere_html(Tampon& tampon, std::uint32_t cle)
{
    const auto entite = [&](std::uint32_t c) {
        switch (c) {
        case '&': Ajouter(tampon, "&amp;"); return true;
        case '<': Ajouter(tampon, "&lt;"); return true;
        case '>': Ajouter(tampon, "&gt;"); return true;
        case '"': Ajouter(tampon, "&quot;"); return true;
        case '\'': Ajouter(tampon, "&#39;"); return true;
        default: return false;
        }
    };
    if (cle >= 0x20 && cle < 0x7F) {
        if (!entite(cle))
            tampon.texte += static_cast<char>(cle);
        return;
    }
    // The escapes are ASCII without any of the five: they go in as they are.
    Ajouter_caractere_utf8(tampon, cle, Style::Texte);
}

void Ajouter_texte_html(Tampon& tampon, std::string_view texte)
{
    Pour_chaque_caractere(texte, [&](std::uint32_t cle) { Ajouter_caractere_html(tampon, cle); });
}

void Ajouter_membre_json(Tampon& tampon, std::string_view nom)
{
    Ajouter(tampon, ",\n\"");
    Ajouter(tampon, nom);
    Ajouter(tampon, "\": ");
}

void Ajouter_decimal_json(Tampon& tampon, double nombre, int decimales)
{
    if (!std::isfinite(nombre))
        Ajouter(tampon, "null");
    else
        Ajouter_decimal(tampon, nombre, decimales);
}

void Ajouter_mot(Tampon& tampon, std::string_view mot, Style style)
{
    if (style == Style::Json)
        Ajouter_chaine_json(tampon, mot);
    else if (style == Style::Html)
        Ajouter_texte_html(tampon, mot);
    else if (style == Style::Tsv)
        Ajouter_champ(tampon, mot);
    else if (style == Style::Tsv_lisible)
        Ajouter_lisible(tampon, mot, Style::Tsv);
    else if (style == Style::Terminal)
        Ajouter_lisible(tampon, mot);
    else
        Ajouter(tampon, mot);
}

void Ajouter(Tampon& tampon, std::string_view morceau)
{
    tampon.texte.append(morceau);
}

void Ajouter_entier(Tampon& tampon, std::int64_t nombre)
{
    char chiffres[24];
    tampon.texte.append(chiffres, std::to_chars(chiffres, chiffres + sizeof chiffres, nombre).ptr);
}

// to_chars with a precision rounds as printf does, to the nearest last decimal.
void Ajouter_decimal(Tampon& tampon, double nombre, int decimales)
{
    char chiffres[400];
    tampon.texte.append(
        chiffres, std::to_chars(chiffres, chiffres + sizeof chiffres, nombre, std::chars_format::fixed, decimales).ptr);
}

void Ajouter_champ(Tampon& tampon, std::string_view champ)
{
    for (char c : champ) {
        switch (c) {
        case '\\': tampon.texte.append("\\\\"); break;
        case '\t': tampon.texte.append("\\t"); break;
        case '\n': tampon.texte.append("\\n"); break;
        case '\r': tampon.texte.append("\\r"); break;
        default: tampon.texte.push_back(c);
        }
    }
}

bool Ecrire_si_plein(Tampon& tampon, std::FILE* flux)
{
    if (tampon.texte.size() >= BLOC_DE_SORTIE)
        return Ecrire(tampon, flux);
    return true;
}

bool Ecrire(Tampon& tampon, std::FILE* flux)
{
    std::fwrite(tampon.texte.data(), 1, tampon.texte.size(), flux);
    tampon.texte.clear();
    return std::ferror(flux) == 0;
}

int Fin_de_sortie()
{
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0)
        return 0;
    if (errno != EPIPE)
        std::fprintf(stderr, "stats-texte: erreur d'écriture : %s\n", std::strerror(errno));
    return 1;
}

std::FILE* Fichier_temporaire()
{
    const char* dossier = std::getenv("TMPDIR");
    std::string modele = std::string(dossier != nullptr && *dossier != '\0' ? dossier : "/tmp") + "/stats-texte-XXXXXX";
    const int descripteur = mkstemp(modele.data());
    if (descripteur < 0)
        return nullptr;
    unlink(modele.c_str());
    std::FILE* fichier = fdopen(descripteur, "w+");
    if (fichier == nullptr)
        close(descripteur);
    return fichier;
}

bool Recopier(std::FILE* source, std::FILE* destination)
{
    std::rewind(source);
    // The kernel copies the bytes itself, which a long concordance feels.  Where it cannot, or
    // fails (a reader gone, a full disk), the copy goes on through a buffer from where it
    // stopped, so that the stream keeps the failure for Fin_de_sortie as it does any other.
    struct stat etat { };
    off_t position = 0;
    if (std::fflush(destination) == 0 && fstat(fileno(source), &etat) == 0) {
        while (position < etat.st_size) {
            const ssize_t n = sendfile(fileno(destination), fileno(source), &position,
                                       static_cast<std::size_t>(etat.st_size - position));
            if (n <= 0)
                break;
        }
        if (std::fseek(source, position, SEEK_SET) != 0)
            return false;
    }
    char tampon[65536];
    for (std::size_t n; (n = std::fread(tampon, 1, sizeof tampon, source)) > 0;)
        if (std::fwrite(tampon, 1, n, destination) != n)
            return false;
    return std::ferror(source) == 0;
}

bool Sortie_reprenable(int texte, long long& debut)
{
    // A file open for appending may take the writes of others after ours, which no cut could
    // tell apart; the text itself would change under its reading.
    const int sortie = fileno(stdout);
    struct stat etat { };
    struct stat du_texte { };
    const int drapeaux = fcntl(sortie, F_GETFL);
    if (std::fflush(stdout) != 0 || drapeaux < 0 || (drapeaux & O_APPEND) != 0 || fstat(sortie, &etat) != 0
        || !S_ISREG(etat.st_mode))
        return false;
    if (fstat(texte, &du_texte) == 0 && du_texte.st_dev == etat.st_dev && du_texte.st_ino == etat.st_ino)
        return false;
    const off_t position = lseek(sortie, 0, SEEK_CUR);
    debut = position;
    return position >= 0;
}

void Reprendre_la_sortie(long long debut)
{
    // Neither fails on a regular file open for writing, but for a fault of the disk, which
    // the status of a text that changed already reports as a failure.
    std::fflush(stdout);
    if (ftruncate(fileno(stdout), static_cast<off_t>(debut)) == 0)
        std::fseek(stdout, static_cast<long>(debut), SEEK_SET);
}
