#include "menu/saisie.hpp"

#include <algorithm>
#include <limits>

namespace {

// The six bytes of the C locale's isspace(), without depending on the locale.
bool Est_blanc(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool Est_chiffre(int c)
{
    return c >= '0' && c <= '9';
}

// Returns the first byte that is not white space, or EOF.
int Sauter_blancs(std::FILE* entree)
{
    int c = std::getc(entree);
    while (Est_blanc(c))
        c = std::getc(entree);
    return c;
}

// `c` is the byte that stopped the number; the line goes up to and including the next line
// feed.  Returns false when the end of input came first.
bool Abandonner_ligne(std::FILE* entree, int c)
{
    while (c != '\n' && c != EOF)
        c = std::getc(entree);
    return c == '\n';
}

}  // namespace

std::optional<std::string> Lire_nom(std::FILE* entree)
{
    // Output written before the question must be on the screen before the user is waited for.
    std::fflush(stdout);
    int c = Sauter_blancs(entree);
    if (c == EOF)
        return std::nullopt;
    std::string nom;
    while (c != EOF && !Est_blanc(c)) {
        nom.push_back(static_cast<char>(c));
        c = std::getc(entree);
    }
    if (c != EOF)
        std::ungetc(c, entree);
    return nom;
}

std::optional<std::int32_t> Lire_choix(std::FILE* entree)
{
    std::fflush(stdout);
    // Past this bound every number is out of range anyway; stopping there keeps the
    // arithmetic defined however many digits are typed.
    constexpr std::int64_t BORNE = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    for (;;) {
        int c = Sauter_blancs(entree);
        bool negatif = false;
        if (c == '+' || c == '-') {
            negatif = c == '-';
            c = std::getc(entree);
        }
        bool converti = false;
        std::int64_t valeur = 0;
        for (; Est_chiffre(c); c = std::getc(entree)) {
            converti = true;
            valeur = std::min(valeur * 10 + (c - '0'), BORNE);
        }
        const bool fin = !Abandonner_ligne(entree, c);
        if (converti) {
            if (negatif)
                valeur = -valeur;
            return static_cast<std::int32_t>(std::clamp<std::int64_t>(valeur, std::numeric_limits<std::int32_t>::min(),
                                                                      std::numeric_limits<std::int32_t>::max()));
        }
        if (fin)
            return std::nullopt;
    }
}
