#include "analyses/concordance/prefiltre.hpp"

#include "mots/decoupage.hpp"
#include "mots/extraction.hpp"
#include "socle/icu.hpp"
#include "socle/utf8.hpp"

#include <unicode/uniset.h>

#include <algorithm>

#include <emmintrin.h>

namespace {

struct Forme_trouvee {
    std::uint64_t debut;
    std::string forme;
};

void Garder_avec_sa_place(void* contexte, const Cle& cle, std::uint64_t debut, std::uint64_t /*fin*/)
{
    static_cast<std::vector<Forme_trouvee>*>(contexte)->push_back({debut, std::string(cle.texte, cle.longueur)});
}

bool Ascii(std::string_view texte)
{
    return std::all_of(texte.begin(), texte.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The characters beyond ASCII that the rule makes ASCII, alone: those that normalisation
// changes, and under -i those that folding changes, each counted as a word of its own.
void Ajouter_les_equivalents(const Demande_de_concordance& demande, Filtre& filtre)
{
    UErrorCode erreur = U_ZERO_ERROR;
    icu::UnicodeSet candidats(demande.regle.ignorer_casse
                                  ? icu::UnicodeString(u"[[:NFC_Quick_Check=No:][:Changes_When_Casefolded:]]")
                                  : icu::UnicodeString(u"[:NFC_Quick_Check=No:]"),
                              erreur);
    if (Echec(erreur))
        return;
    candidats.remove(0, 0x7F);
    std::string texte;
    std::vector<UChar32> points;
    std::vector<std::uint64_t> places;
    for (std::int32_t i = 0; i < candidats.getRangeCount(); ++i)
        for (UChar32 c = candidats.getRangeStart(i); c <= candidats.getRangeEnd(i); ++c) {
            places.push_back(texte.size());
            points.push_back(c);
            Ajouter_utf8(texte, static_cast<std::uint32_t>(c));
            texte += ' ';
        }
    std::vector<Forme_trouvee> formes;
    Extraction extraction = Commencer_observation(demande.regle, {Garder_avec_sa_place, nullptr, nullptr, &formes});
    Extraire_bloc(reinterpret_cast<const unsigned char*>(texte.data()), texte.size(), &extraction);
    Finir_extraction(extraction);
    for (const Forme_trouvee& trouvee : formes) {
        if (trouvee.forme.empty() || !Ascii(trouvee.forme))
            continue;
        const auto point = std::lower_bound(places.begin(), places.end(), trouvee.debut);
        if (point == places.end() || *point != trouvee.debut)
            continue;
        const bool dans_une_forme
            = std::any_of(demande.formes.begin(), demande.formes.end(),
                          [&](const std::string& f) { return f.find(trouvee.forme) != std::string::npos; });
        if (!dans_une_forme)
            continue;
        std::string aiguille;
        Ajouter_utf8(aiguille, static_cast<std::uint32_t>(points[static_cast<std::size_t>(point - places.begin())]));
        filtre.aiguilles.push_back(aiguille);
    }
}

bool Egal(const unsigned char* t, std::string_view aiguille, bool casse)
{
    for (std::size_t i = 0; i < aiguille.size(); ++i) {
        unsigned char a = t[i];
        unsigned char b = static_cast<unsigned char>(aiguille[i]);
        if (casse) {
            a = a >= 'A' && a <= 'Z' ? static_cast<unsigned char>(a + 32) : a;
            b = b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b + 32) : b;
        }
        if (a != b)
            return false;
    }
    return true;
}

// The byte, and under -i its other case.
std::pair<unsigned char, unsigned char> Les_deux_casses(unsigned char octet, bool casse)
{
    if (!casse)
        return {octet, octet};
    if (octet >= 'a' && octet <= 'z')
        return {octet, static_cast<unsigned char>(octet - 32)};
    if (octet >= 'A' && octet <= 'Z')
        return {octet, static_cast<unsigned char>(octet + 32)};
    return {octet, octet};
}

// Past this length, a needle is found by its borders rather than at every place where its two
// ends match, where comparing it whole would cost its length each time: in a text of its own
// repetitions, the square of the text.
constexpr std::size_t AIGUILLE_LONGUE = 32;

unsigned char Plie(unsigned char octet, bool casse)
{
    return casse && octet >= 'A' && octet <= 'Z' ? static_cast<unsigned char>(octet + 32) : octet;
}

// Knuth, Morris and Pratt: every place where the needle begins in t[0, n), in one pass over
// the text, each byte of it compared a bounded number of times.
void Trouver_par_les_bords(std::string_view aiguille, bool casse, const unsigned char* t, std::size_t n,
                           std::vector<std::size_t>& places)
{
    const std::size_t m = aiguille.size();
    const auto a = [&](std::size_t i) { return Plie(static_cast<unsigned char>(aiguille[i]), casse); };
    // bord[i]: the longest proper border of the needle's first i + 1 bytes.
    std::vector<std::size_t> bord(m, 0);
    for (std::size_t i = 1, k = 0; i < m; ++i) {
        while (k > 0 && a(i) != a(k))
            k = bord[k - 1];
        if (a(i) == a(k))
            ++k;
        bord[i] = k;
    }
    for (std::size_t i = 0, k = 0; i < n; ++i) {
        const unsigned char o = Plie(t[i], casse);
        while (k > 0 && o != a(k))
            k = bord[k - 1];
        if (o == a(k))
            ++k;
        if (k == m) {
            places.push_back(i + 1 - m);
            k = bord[m - 1];
        }
    }
}

void Ranger(std::vector<std::size_t>& places)
{
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
}

}  // namespace

namespace {

// The bytes that an occurrence of a pattern must hold: its longest piece, which the rule
// writes as it writes a form.  None for a pattern of jokers alone.
bool Morceaux_cherches(const Demande_de_concordance& demande, std::vector<std::string>& formes)
{
    formes = demande.formes;
    for (const Motif& motif : demande.motifs) {
        const auto plus_long
            = std::max_element(motif.morceaux.begin(), motif.morceaux.end(),
                               [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
        if (plus_long == motif.morceaux.end() || plus_long->empty())
            return false;
        formes.push_back(*plus_long);
    }
    return true;
}

Filtre Preparer_filtre_des_formes(const Demande_de_concordance& demande);

}  // namespace

// Patterns are searched by their longest pieces, as forms: a word that the rule makes an
// occurrence of holds each piece in its counted form.
Filtre Preparer_filtre(const Demande_de_concordance& demande)
{
    Demande_de_concordance des_morceaux;
    des_morceaux.regle = demande.regle;
    Filtre filtre;
    if (Morceaux_cherches(demande, des_morceaux.formes))
        filtre = Preparer_filtre_des_formes(des_morceaux);
    filtre.marge = Longueur_maximale(des_morceaux) + 8;
    filtre.au_dela = Longueur_maximale(demande) + 8;
    return filtre;
}

namespace {

Filtre Preparer_filtre_des_formes(const Demande_de_concordance& demande)
{
    Filtre filtre;
    filtre.casse = demande.regle.ignorer_casse;
    filtre.aiguilles = demande.formes;
    if (!demande.regle.lettres) {
        filtre.possible = true;
        return filtre;
    }
    if (!std::all_of(demande.formes.begin(), demande.formes.end(), [](const std::string& f) { return Ascii(f); }))
        return filtre;
    filtre.possible = true;
    Ajouter_les_equivalents(demande, filtre);
    // The typographic apostrophe is counted as the straight one.
    if (std::any_of(demande.formes.begin(), demande.formes.end(),
                    [](const std::string& f) { return f.find('\'') != std::string::npos; }))
        filtre.aiguilles.emplace_back("\u2019");
    return filtre;
}

}  // namespace

void Trouver_simplement(const Filtre& filtre, const unsigned char* t, std::size_t n, std::vector<std::size_t>& places)
{
    places.clear();
    for (const std::string& aiguille : filtre.aiguilles)
        for (std::size_t i = 0; aiguille.size() <= n && i <= n - aiguille.size(); ++i)
            if (Egal(t + i, aiguille, filtre.casse))
                places.push_back(i);
    Ranger(places);
}

// Each needle's first and last bytes compared with 16 places at once; the places where both
// are right compared whole.
void Trouver(const Filtre& filtre, const unsigned char* t, std::size_t n, std::vector<std::size_t>& places)
{
    places.clear();
    for (const std::string& aiguille : filtre.aiguilles) {
        const std::size_t m = aiguille.size();
        if (m == 0 || m > n)
            continue;
        if (m > AIGUILLE_LONGUE) {
            Trouver_par_les_bords(aiguille, filtre.casse, t, n, places);
            continue;
        }
        const auto [p1, p2] = Les_deux_casses(static_cast<unsigned char>(aiguille.front()), filtre.casse);
        const auto [d1, d2] = Les_deux_casses(static_cast<unsigned char>(aiguille.back()), filtre.casse);
        const __m128i premier1 = _mm_set1_epi8(static_cast<char>(p1));
        const __m128i premier2 = _mm_set1_epi8(static_cast<char>(p2));
        const __m128i dernier1 = _mm_set1_epi8(static_cast<char>(d1));
        const __m128i dernier2 = _mm_set1_epi8(static_cast<char>(d2));
        std::size_t i = 0;
        for (; i + 16 + m - 1 <= n; i += 16) {
            const __m128i debut = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
            const __m128i fin = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + m - 1));
            const __m128i a = _mm_or_si128(_mm_cmpeq_epi8(debut, premier1), _mm_cmpeq_epi8(debut, premier2));
            const __m128i b = _mm_or_si128(_mm_cmpeq_epi8(fin, dernier1), _mm_cmpeq_epi8(fin, dernier2));
            for (auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(a, b))); bits != 0;
                 bits &= bits - 1) {
                const std::size_t j = i + static_cast<std::size_t>(__builtin_ctz(bits));
                if (Egal(t + j, aiguille, filtre.casse))
                    places.push_back(j);
            }
        }
        for (; i + m <= n; ++i)
            if (Egal(t + i, aiguille, filtre.casse))
                places.push_back(i);
    }
    Ranger(places);
}

std::size_t Coupure(Regle regle, Decoupe_lettres& lettres, const unsigned char* t, std::size_t n)
{
    if (regle.lettres) {
        std::size_t lus = 0;
        return Apres_un_separateur(lettres, t, n, lus);
    }
    for (std::size_t i = 0; i < n; ++i)
        if (CLASSES[t[i]] == DELIMITEUR)
            return i + 1;
    return n + 1;
}
