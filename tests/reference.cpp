/*
 * Recomputes word lists, rankings and menu input by direct scans, with no state kept between
 * calls. The two word readers split a text, count by searching a list linearly, and return that
 * list reversed, so the word discovered last comes first. Such a list can go to the in-place
 * selection, which answers with positions in it, not words. The linear searches make the cost grow
 * with the text's words times its distinct words, so inputs must stay small.
 */
#include "reference.hpp"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <limits>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace {

bool Delimiteur(char c)
{
    // strchr also finds the terminating zero of its string, so without the first test a NUL byte
    // would count as a delimiter. Newline and tab are not in the set and stay inside words.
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
        // A run is cut at its first NUL: "ab\0cd" counts as "ab", and a run that starts with NUL
        // counts for nothing.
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
    // The last run may have no delimiter after it.
    finir();
    // "a b a" is gathered as a 2, b 1 and returned as b 1, a 2.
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
    // With nothing but blanks the name stays unset, which differs from an empty name.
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
        // One sign at most is taken: in "+-5" the minus is then no digit, and the line gives no
        // choice.
        if (entree[i] == '+' || entree[i] == '-')
            negatif = entree[i++] == '-';
        // Floating point lets a very long run of digits grow past the integer range without
        // undefined overflow; the clamp below needs only its order of size.
        long double valeur = 0;
        bool chiffres = false;
        for (; i < n && entree[i] >= '0' && entree[i] <= '9'; ++i) {
            chiffres = true;
            valeur = valeur * 10 + (entree[i] - '0');
        }
        // Whatever follows the digits is dropped up to the newline: "12abc 3" then "4" gives 12
        // and 4.
        const std::size_t saut = entree.find('\n', i);
        i = saut == std::string::npos ? n : saut + 1;
        if (chiffres) {
            if (negatif)
                valeur = -valeur;
            constexpr auto bas = std::numeric_limits<std::int32_t>::min();
            constexpr auto haut = std::numeric_limits<std::int32_t>::max();
            // The bounds are tested before the cast, since converting an out-of-range floating
            // value is undefined.
            saisie.choix.push_back(valeur < bas ? bas : valeur > haut ? haut : static_cast<std::int32_t>(valeur));
        }
    }
}

std::string Reference_occurrences(const std::array<std::int64_t, 256>& tableau)
{
    std::array<std::int64_t, 256> copie = tableau;
    std::int64_t somme = 0;
    for (std::int64_t n : copie)
        somme += n;
    const std::int64_t total = somme == 0 ? 0 : somme - 1;
    std::string lignes;
    for (;;) {
        std::int64_t plus_grand = 0;
        int choisi = 0;
        for (int b = 0; b < 256; ++b)
            if (copie[b] > plus_grand) {
                plus_grand = copie[b];
                choisi = b;
            }
        if (plus_grand == 0)
            return lignes;
        if (choisi != 0 && choisi != ' ') {
            char ligne[256];
            // For "aab" the sum is 3 and the total 2, so a gets 2 * 100 / 2 = 100 and b gets 50;
            // the division truncates.
            const std::int64_t pourcentage = total == 0 ? 100 : plus_grand * 100 / total;
            std::snprintf(ligne, sizeof ligne,
                          "Le caractère %c apparait %" PRId64 " fois dans le texte.\n"
                          "Le pourcentage dans le texte du caractère %c est de : %" PRId64 " %%.\n\n",
                          choisi, plus_grand, choisi, pourcentage);
            lignes += ligne;
        }
        // Done for NUL and space too, or the same byte would be chosen forever.
        copie[choisi] = 0;
    }
}

namespace {

void Compter_en_ordre(Enregistrements& ordre, const std::string& mot)
{
    for (auto& [texte, nb] : ordre)
        if (texte == mot) {
            ++nb;
            return;
        }
    ordre.emplace_back(mot, 1);
}

std::string Forme(const icu::UnicodeString& mot, bool ignorer_casse)
{
    UErrorCode erreur = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(erreur);
    icu::UnicodeString forme = mot;
    // Both apostrophes must become one before counting, or the two spellings would make two
    // records.
    forme.findAndReplace(icu::UnicodeString(static_cast<UChar32>(0x2019)),
                         icu::UnicodeString(static_cast<UChar32>('\'')));
    forme = nfc->normalize(forme, erreur);
    // Folding can leave text that is no longer in NFC, hence the second pass.
    if (ignorer_casse)
        forme = nfc->normalize(forme.foldCase(U_FOLD_CASE_DEFAULT), erreur);
    std::string utf8;
    forme.toUTF8String(utf8);
    return utf8;
}

// Under -i, the folded form too: the ſ of the old spelling is an s.
bool Forme_elidee(const icu::UnicodeString& mot, bool ignorer_casse)
{
    std::string texte;
    (ignorer_casse ? icu::UnicodeString(mot).foldCase(U_FOLD_CASE_DEFAULT) : mot).toUTF8String(texte);
    // Lowercasing applies to this copy alone: "L'" is split off even when case counts, and keeps
    // its capital in the list.
    for (char& c : texte)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (const char* f : {"l", "d", "j", "m", "n", "s", "t", "c", "qu", "jusqu", "lorsqu", "puisqu", "quoiqu"})
        if (texte == f)
            return true;
    return false;
}

}  // namespace

Enregistrements Reference_lettres(const std::string& contenu, bool ignorer_casse)
{
    Enregistrements ordre;
    icu::UnicodeString mot;  // the word so far, its joiners included
    bool joint_seul = true;  // no joiner inside it yet
    UChar32 attente = -1;  // a joiner that ends it, not yet settled
    // A joiner still waiting is discarded, so "chat-" counts as "chat".
    auto finir = [&] {
        if (!mot.isEmpty())
            Compter_en_ordre(ordre, Forme(mot, ignorer_casse));
        mot.remove();
        joint_seul = true;
        attente = -1;
    };
    const auto* octets = reinterpret_cast<const uint8_t*>(contenu.data());
    const auto n = static_cast<int32_t>(contenu.size());
    for (int32_t i = 0; i < n;) {
        UChar32 c = 0;
        // Advances i past the character and sets c negative on ill-formed bytes, which then end
        // the word like any other non-letter.
        U8_NEXT(octets, i, n, c);
        const bool joint = c == '\'' || c == 0x2019 || c == '-' || c == 0x2010 || c == 0x2011;
        const bool lettre
            = c >= 0 && !joint && (U_MASK(u_charType(c)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
        if (lettre) {
            if (attente >= 0) {
                // A joiner is settled only once a letter follows: "l'homme" gives "l'" and
                // "homme", while "aujourd'hui" stays whole.
                if ((attente == '\'' || attente == 0x2019) && joint_seul && Forme_elidee(mot, ignorer_casse)) {
                    mot.append(attente);
                    finir();
                } else {
                    mot.append(attente);
                    joint_seul = false;
                }
                attente = -1;
            }
            mot.append(c);
        } else if (joint && !mot.isEmpty() && attente < 0) {
            attente = c;
        } else {
            finir();
        }
    }
    finir();
    return {ordre.rbegin(), ordre.rend()};
}
