#include "mots/lettres/icu.hpp"

#include "mots/lettres/sortes.hpp"
#include "socle/icu.hpp"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

void Fermer_casemap::operator()(UCaseMap* carte) const
{
    ucasemap_close(carte);
}

namespace {

// The most combining marks in a row that the Stream-Safe Text Format allows (UAX #15): no
// script needs more.
constexpr int MARQUES_DE_SUITE = 30;

// ICU puts a run of combining marks in order by insertion, and checks it so too, in a time
// that grows with the square of the run: a text of a million marks in a row would take
// hours.  Past the bound, each piece of the run is normalised on its own, in linear time;
// below it, as in every real text, this is NFC itself.
bool Longue_suite_de_marques(const icu::Normalizer2& nfc, const std::string& texte)
{
    // Shorter, it cannot hold such a run: every mark takes two bytes at least.
    if (texte.size() <= std::size_t{2} * MARQUES_DE_SUITE)
        return false;
    const auto n = static_cast<int32_t>(texte.size());
    int suite = 0;
    for (int32_t i = 0; i < n;) {
        UChar32 c = 0;
        U8_NEXT(texte.data(), i, n, c);
        suite = c >= 0 && nfc.getCombiningClass(c) != 0 ? suite + 1 : 0;
        if (suite > MARQUES_DE_SUITE)
            return true;
    }
    return false;
}

void Normaliser_par_morceaux(const icu::Normalizer2& nfc, const std::string& texte, std::string& sortie,
                             UErrorCode& erreur)
{
    sortie.clear();
    icu::StringByteSink<std::string> puits(&sortie);
    const auto n = static_cast<int32_t>(texte.size());
    int32_t debut = 0;
    int suite = 0;
    for (int32_t i = 0; i < n && !Echec(erreur);) {
        const int32_t ici = i;
        UChar32 c = 0;
        U8_NEXT(texte.data(), i, n, c);
        suite = c >= 0 && nfc.getCombiningClass(c) != 0 ? suite + 1 : 0;
        if (suite > MARQUES_DE_SUITE) {
            nfc.normalizeUTF8(0, icu::StringPiece(texte.data() + debut, ici - debut), puits, nullptr, erreur);
            debut = ici;
            suite = 1;
        }
    }
    if (!Echec(erreur))
        nfc.normalizeUTF8(0, icu::StringPiece(texte.data() + debut, n - debut), puits, nullptr, erreur);
}

}  // namespace

// A text whose characters all pass the NFC quick check and have the combining class 0 is in
// NFC (UAX #15: no mark to reorder), so that a word of them is counted as it stands.
unsigned char Proprietes_icu(std::uint32_t point)
{
    const auto c = static_cast<UChar32>(point);
    unsigned proprietes = 0;
    constexpr std::uint32_t DE_MOT = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
    if (point == 0x2019)
        proprietes = APOSTROPHE | TYPOGRAPHIQUE << 3;
    else if (point == 0x2010 || point == 0x2011)
        proprietes = TIRET;
    else if ((U_MASK(u_charType(c)) & DE_MOT) != 0)
        proprietes = LETTRE;
    // A combining mark may stand out of canonical order, which the quick check also catches.
    if (u_getIntPropertyValue(c, UCHAR_NFC_QUICK_CHECK) != UNORM_YES || u_getCombiningClass(c) != 0)
        proprietes |= A_COMPOSER << 3;
    if (u_hasBinaryProperty(c, UCHAR_CHANGES_WHEN_CASEFOLDED) != 0)
        proprietes |= A_PLIER << 3;
    if (u_isUWhiteSpace(c) != 0)
        proprietes |= ESPACE << 3;
    return static_cast<unsigned char>(proprietes);
}

void Composer(std::string& texte, std::string& travail)
{
    UErrorCode erreur = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(erreur);
    if (Echec(erreur))
        return;
    if (Longue_suite_de_marques(*nfc, texte)) {
        Normaliser_par_morceaux(*nfc, texte, travail, erreur);
    } else {
        if (nfc->isNormalizedUTF8(texte, erreur) != 0 || Echec(erreur))
            return;
        travail.clear();
        icu::StringByteSink<std::string> puits(&travail);
        nfc->normalizeUTF8(0, texte, puits, nullptr, erreur);
    }
    if (!Echec(erreur))
        texte.swap(travail);
}

void Plier(Decoupe_lettres& d, std::string& texte, std::string& travail)
{
    UErrorCode erreur = U_ZERO_ERROR;
    if (!d.casse)
        d.casse.reset(ucasemap_open("", U_FOLD_CASE_DEFAULT, &erreur));
    if (!d.casse)
        return;
    travail.resize(texte.size() * 3 + 16);
    for (;;) {
        erreur = U_ZERO_ERROR;
        const int32_t n = ucasemap_utf8FoldCase(d.casse.get(), travail.data(), static_cast<int32_t>(travail.size()),
                                                texte.data(), static_cast<int32_t>(texte.size()), &erreur);
        if (erreur == U_BUFFER_OVERFLOW_ERROR) {
            travail.resize(static_cast<std::size_t>(n));
            continue;
        }
        if (Echec(erreur))
            return;
        travail.resize(static_cast<std::size_t>(n));
        texte.swap(travail);
        return;
    }
}

std::string_view Forme_comptee(Decoupe_lettres& d, std::string_view mot, unsigned drapeaux)
{
    std::string& texte = d.travail;
    texte.clear();
    if ((drapeaux & TYPOGRAPHIQUE) != 0) {
        for (std::size_t i = 0; i < mot.size(); ++i) {
            if (mot.compare(i, 3, "\u2019") == 0) {
                texte.push_back('\'');
                i += 2;
            } else {
                texte.push_back(mot[i]);
            }
        }
    } else {
        texte.assign(mot);
    }
    if ((drapeaux & (A_COMPOSER | A_PLIER)) == 0) {
        if (d.ignorer_casse)
            for (char& c : texte)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c + ('a' - 'A'));
        return texte;
    }
    if ((drapeaux & A_COMPOSER) != 0)
        Composer(texte, d.travail2);
    if (d.ignorer_casse) {
        Plier(d, texte, d.travail2);
        Composer(texte, d.travail2);
    }
    return texte;
}
