#include "entree/encodage.hpp"

#include "socle/icu.hpp"
#include "socle/utf8.hpp"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucsdet.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

void Fermer_convertisseur::operator()(UConverter* convertisseur) const
{
    ucnv_close(convertisseur);
}

namespace {

using Convertisseur = std::unique_ptr<UConverter, Fermer_convertisseur>;

Convertisseur Ouvrir(const std::string& nom)
{
    UErrorCode erreur = U_ZERO_ERROR;
    // An empty name would open the platform's default converter.
    if (nom.empty())
        return nullptr;
    Convertisseur convertisseur(ucnv_open(nom.c_str(), &erreur));
    if (Echec(erreur))
        return nullptr;
    return convertisseur;
}

// The byte order marks, UTF-32 first, whose first bytes are those of UTF-16's.
struct Marque {
    std::string_view octets;
    const char* nom;
};

// Sized, since two of them hold zero bytes.
constexpr std::array<Marque, 5> MARQUES = {{
    {{"\xFF\xFE\x00\x00", 4}, "UTF-32LE"},
    {{"\x00\x00\xFE\xFF", 4}, "UTF-32BE"},
    {{"\xEF\xBB\xBF", 3}, "UTF-8"},
    {{"\xFF\xFE", 2}, "UTF-16LE"},
    {{"\xFE\xFF", 2}, "UTF-16BE"},
}};

const Marque* Marque_de(const unsigned char* debut, std::size_t n)
{
    const std::string_view texte(reinterpret_cast<const char*>(debut), n);
    for (const Marque& marque : MARQUES)
        if (texte.starts_with(marque.octets))
            return &marque;
    return nullptr;
}

// The unit of an encoding whose byte order is fixed (see Encodage::unite).
Encodage Decrire(const std::string& nom, std::uint64_t marque)
{
    Encodage encodage;
    encodage.nom = nom;
    encodage.marque = marque;
    const Convertisseur convertisseur = Ouvrir(nom);
    if (!convertisseur)
        return encodage;
    UErrorCode erreur = U_ZERO_ERROR;
    encodage.canonique = ucnv_getName(convertisseur.get(), &erreur);
    switch (ucnv_getType(convertisseur.get())) {
    case UCNV_UTF16_BigEndian:
        encodage.unite = 2;
        encodage.gros_boutiste = true;
        break;
    case UCNV_UTF16_LittleEndian: encodage.unite = 2; break;
    case UCNV_UTF32_BigEndian:
        encodage.unite = 4;
        encodage.gros_boutiste = true;
        break;
    case UCNV_UTF32_LittleEndian: encodage.unite = 4; break;
    default: encodage.unite = ucnv_getMaxCharSize(convertisseur.get()) == 1 ? 1 : 0; break;
    }
    return encodage;
}

// UTF-16 and UTF-32 named without their byte order: the mark gives it; without one, the
// order that iconv takes, so that the counts are those of its output: glibc's, little-endian.
Encodage Fixer_l_ordre(UConverterType type, const unsigned char* debut, std::size_t n)
{
    const Marque* marque = Marque_de(debut, n);
    const bool seize = type == UCNV_UTF16;
    const std::string_view prefixe = seize ? "UTF-16" : "UTF-32";
    if (marque != nullptr && std::string_view(marque->nom).starts_with(prefixe))
        return Decrire(marque->nom, marque->octets.size());
    return Decrire(seize ? "UTF-16LE" : "UTF-32LE", 0);
}

Choix_d_encodage Detecter(const unsigned char* debut, std::size_t n)
{
    Choix_d_encodage choix;
    choix.detecte = true;
    if (const Marque* marque = Marque_de(debut, n)) {
        choix.encodage = Decrire(marque->nom, marque->octets.size());
        choix.par_marque = true;
        choix.confiance = 100;
        return choix;
    }
    UErrorCode erreur = U_ZERO_ERROR;
    UCharsetDetector* detecteur = ucsdet_open(&erreur);
    const UCharsetMatch* trouve = nullptr;
    if (!Echec(erreur)) {
        ucsdet_setText(detecteur, reinterpret_cast<const char*>(debut),
                       static_cast<std::int32_t>(std::min(n, DEBUT_POUR_DETECTER)), &erreur);
        trouve = Echec(erreur) ? nullptr : ucsdet_detect(detecteur, &erreur);
    }
    const char* nom = trouve != nullptr && !Echec(erreur) ? ucsdet_getName(trouve, &erreur) : nullptr;
    choix.confiance = trouve != nullptr && !Echec(erreur) ? ucsdet_getConfidence(trouve, &erreur) : 0;
    // Nothing to go on (an empty text), or a guess too unsure: UTF-8, the program's own.
    const bool trouve_un_nom = nom != nullptr && !Echec(erreur);
    if (trouve_un_nom && choix.confiance < CONFIANCE_MINIMALE)
        choix.incertain = nom;
    choix.encodage = Decrire(trouve_un_nom && choix.incertain.empty() ? nom : "UTF-8", 0);
    if (detecteur != nullptr)
        ucsdet_close(detecteur);
    return choix;
}

std::uint16_t Unite_16(const unsigned char* p, bool gros_boutiste)
{
    return static_cast<std::uint16_t>(gros_boutiste ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
}

// The substitution of a sequence that the encoding does not define: U+FFFD, as ICU's own
// callback writes, counted.
void Remplacer(const void* contexte, UConverterToUnicodeArgs* arguments, const char* /*unites*/,
               std::int32_t /*longueur*/, UConverterCallbackReason raison, UErrorCode* erreur)
{
    if (raison > UCNV_IRREGULAR)
        return;
    ++*static_cast<std::uint64_t*>(const_cast<void*>(contexte));
    *erreur = U_ZERO_ERROR;
    const UChar remplacement = 0xFFFD;
    ucnv_cbToUWriteUChars(arguments, &remplacement, 1, 0, erreur);
}

}  // namespace

bool Utf8_valide(const unsigned char* octets, std::size_t n)
{
    const auto longueur = static_cast<std::int32_t>(std::min<std::size_t>(n, INT32_MAX));
    for (std::int32_t i = 0; i < longueur;) {
        const std::int32_t debut = i;
        UChar32 c = 0;
        U8_NEXT(octets, i, longueur, c);
        if (c < 0)
            return i == longueur && longueur - debut < 4 && U8_COUNT_TRAIL_BYTES(octets[debut]) >= longueur - debut;
    }
    return true;
}

bool Encodage_connu(const std::string& nom)
{
    return Ouvrir(nom) != nullptr;
}

Choix_d_encodage Choisir_encodage(const Demande_d_encodage& demande, const unsigned char* debut, std::size_t n)
{
    if (demande.automatique)
        return Detecter(debut, n);
    Choix_d_encodage choix;
    const Convertisseur convertisseur = Ouvrir(demande.nom);
    const UConverterType type = convertisseur ? ucnv_getType(convertisseur.get()) : UCNV_UNSUPPORTED_CONVERTER;
    if (type == UCNV_UTF16 || type == UCNV_UTF32)
        choix.encodage = Fixer_l_ordre(type, debut, n);
    else
        choix.encodage = Decrire(demande.nom, 0);
    return choix;
}

std::uint64_t Debut_d_unite(const Encodage& encodage, const unsigned char* octets, std::size_t n, std::uint64_t coupure)
{
    if (coupure <= encodage.marque)
        return encodage.marque;
    if (encodage.unite <= 1)
        return coupure;
    const std::uint64_t ecart = (encodage.unite - coupure % encodage.unite) % encodage.unite;
    std::uint64_t debut = coupure + ecart;
    // A low surrogate (DC00 to DFFF) is the second half of a character.
    if (encodage.unite == 2 && ecart + 2 <= n) {
        const std::uint16_t unite = Unite_16(octets + ecart, encodage.gros_boutiste);
        if (unite >= 0xDC00 && unite <= 0xDFFF)
            debut += 2;
    }
    return debut;
}

std::uint64_t Caractere_contenant(const Encodage& encodage, const unsigned char* octets, std::size_t n,
                                  std::uint64_t depuis, std::uint64_t coupure)
{
    if (coupure <= encodage.marque || encodage.unite <= 1)
        return std::max(coupure, encodage.marque);
    std::uint64_t debut = coupure - coupure % encodage.unite;
    // The second unit of a surrogate pair belongs to the character begun before it.
    if (encodage.unite == 2 && debut >= encodage.marque + 2 && debut >= depuis && debut - depuis + 2 <= n) {
        const std::uint16_t unite = Unite_16(octets + (debut - depuis), encodage.gros_boutiste);
        if (unite >= 0xDC00 && unite <= 0xDFFF)
            debut -= 2;
    }
    return std::max(debut, encodage.marque);
}

std::size_t Fin_d_unite(const Encodage& encodage, const unsigned char* octets, std::size_t n)
{
    if (encodage.unite <= 1)
        return n;
    n -= n % encodage.unite;
    // A high surrogate (D800 to DBFF) begins a character that the next unit completes.
    if (encodage.unite == 2 && n >= 2) {
        const std::uint16_t unite = Unite_16(octets + n - 2, encodage.gros_boutiste);
        if (unite >= 0xD800 && unite <= 0xDBFF)
            n -= 2;
    }
    return n;
}

namespace {

void Armer(Conversion& conversion);
void Ajouter_en_utf8(std::string& sortie, const UChar* unites, std::size_t n);

// A code page that puts printable characters in the C1 range (windows-1252's € at 0x80) leaves
// the bytes it does not define there (0x81, 0x8D, 0x8F, 0x90, 0x9D) at their C1 control in
// ICU's table; the code page itself, and glibc's iconv, have no character for them.  They are
// undefined, as any other: U+FFFD, counted.  ISO-8859's C1 controls, defined as such, stay.
void Marquer_les_trous(Conversion& conversion)
{
    const auto controle = [](const std::string& utf8) {
        return utf8.size() == 2 && static_cast<unsigned char>(utf8[0]) == 0xC2
            && static_cast<unsigned char>(utf8[1]) < 0xA0;
    };
    bool imprimables = false;
    for (std::size_t octet = 0x80; octet < 0xA0; ++octet)
        imprimables = imprimables || (!conversion.indefini[octet] && !controle(conversion.utf8_de[octet]));
    if (!imprimables)
        return;
    for (std::size_t octet = 0x80; octet < 0xA0; ++octet)
        if (controle(conversion.utf8_de[octet])) {
            conversion.utf8_de[octet] = "\xEF\xBF\xBD";
            conversion.indefini[octet] = true;
        }
}

// What ICU's converter gives each byte of a single-byte encoding, alone.
void Apprendre_les_octets(Conversion& conversion)
{
    UConverter* convertisseur = conversion.convertisseur.get();
    conversion.utf8_de.assign(256, {});
    conversion.indefini.assign(256, false);
    conversion.ascii = true;
    for (int valeur = 0; valeur < 256; ++valeur) {
        const char octet = static_cast<char>(valeur);
        const char* source = &octet;
        UChar unites[8];
        UChar* cible = unites;
        UErrorCode erreur = U_ZERO_ERROR;
        const std::uint64_t avant = conversion.indefinies;
        ucnv_resetToUnicode(convertisseur);
        Armer(conversion);
        ucnv_toUnicode(convertisseur, &cible, unites + 8, &source, source + 1, nullptr, static_cast<UBool>(1), &erreur);
        Ajouter_en_utf8(conversion.utf8_de[static_cast<std::size_t>(valeur)], unites,
                        static_cast<std::size_t>(cible - unites));
        conversion.indefini[static_cast<std::size_t>(valeur)] = conversion.indefinies != avant;
        conversion.indefinies = avant;
        if (valeur < 0x80 && conversion.utf8_de[static_cast<std::size_t>(valeur)] != std::string(1, octet))
            conversion.ascii = false;
    }
    ucnv_resetToUnicode(convertisseur);
    Marquer_les_trous(conversion);
}

// The bytes of a single-byte encoding, eight at a time while they are ASCII.
void Convertir_par_octet(Conversion& conversion, const unsigned char* octets, std::size_t n)
{
    constexpr std::uint64_t HAUTS = 0x8080808080808080ull;
    std::string& sortie = conversion.sortie;
    sortie.reserve(n + n / 4);
    const auto ascii_en_huit = [&](std::size_t j) {
        std::uint64_t huit;
        std::memcpy(&huit, octets + j, 8);
        return (huit & HAUTS) == 0;
    };
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i;
        if (conversion.ascii) {
            while (j + 8 <= n && ascii_en_huit(j))
                j += 8;
            while (j < n && octets[j] < 0x80)
                ++j;
        }
        sortie.append(reinterpret_cast<const char*>(octets) + i, j - i);
        if (j < n) {
            sortie += conversion.utf8_de[octets[j]];
            conversion.indefinies += conversion.indefini[octets[j]] ? 1 : 0;
            ++j;
        }
        i = j;
    }
}

}  // namespace

Conversion Commencer_conversion(const Encodage& encodage)
{
    Conversion conversion;
    conversion.convertisseur = Ouvrir(encodage.nom);
    if (conversion.convertisseur && encodage.unite == 1) {
        conversion.par_octet = true;
        Apprendre_les_octets(conversion);
    }
    return conversion;
}

namespace {

// The callback holds the count's address, which moves with the record: set again before use.
void Armer(Conversion& conversion)
{
    UErrorCode erreur = U_ZERO_ERROR;
    UConverterToUCallback ancien = nullptr;
    const void* ancien_contexte = nullptr;
    ucnv_setToUCallBack(conversion.convertisseur.get(), Remplacer, &conversion.indefinies, &ancien, &ancien_contexte,
                        &erreur);
}

void Ajouter_en_utf8(std::string& sortie, const UChar* unites, std::size_t n)
{
    const std::size_t avant = sortie.size();
    sortie.resize(avant + 3 * n);
    std::int32_t longueur = 0;
    UErrorCode erreur = U_ZERO_ERROR;
    u_strToUTF8(sortie.data() + avant, static_cast<std::int32_t>(3 * n), &longueur, unites,
                static_cast<std::int32_t>(n), &erreur);
    sortie.resize(avant + (Echec(erreur) ? 0 : static_cast<std::size_t>(longueur)));
}

}  // namespace

void Convertir(Conversion& conversion, const unsigned char* octets, std::size_t n, bool fin)
{
    conversion.sortie.clear();
    if (!conversion.convertisseur)
        return;
    if (conversion.par_octet)
        return Convertir_par_octet(conversion, octets, n);
    Armer(conversion);
    const auto* source = reinterpret_cast<const char*>(octets);
    const char* limite = source + n;
    conversion.unites.resize(std::max<std::size_t>(n + 16, 4096));
    for (;;) {
        UErrorCode erreur = U_ZERO_ERROR;
        UChar* debut = reinterpret_cast<UChar*>(conversion.unites.data());
        UChar* cible = debut;
        ucnv_toUnicode(conversion.convertisseur.get(), &cible, debut + conversion.unites.size(), &source, limite,
                       nullptr, static_cast<UBool>(fin ? 1 : 0), &erreur);
        Ajouter_en_utf8(conversion.sortie, debut, static_cast<std::size_t>(cible - debut));
        if (erreur != U_BUFFER_OVERFLOW_ERROR)
            return;
    }
}

std::size_t Convertir_un_caractere(Conversion& conversion, const unsigned char* octets, std::size_t n,
                                   std::string& utf8)
{
    utf8.clear();
    if (!conversion.convertisseur || n == 0)
        return 0;
    Armer(conversion);
    const auto* source = reinterpret_cast<const char*>(octets);
    UErrorCode erreur = U_ZERO_ERROR;
    const UChar32 point = ucnv_getNextUChar(conversion.convertisseur.get(), &source, source + n, &erreur);
    // The bytes of a character cut short are kept by the converter: let go of, since the
    // caller hands them again with the rest.
    if (erreur == U_INDEX_OUTOFBOUNDS_ERROR || erreur == U_TRUNCATED_CHAR_FOUND) {
        ucnv_resetToUnicode(conversion.convertisseur.get());
        return 0;
    }
    const auto longueur = static_cast<std::size_t>(source - reinterpret_cast<const char*>(octets));
    if (Echec(erreur))
        return std::max<std::size_t>(longueur, 1);
    utf8.clear();
    Ajouter_utf8(utf8, static_cast<std::uint32_t>(point));
    return longueur;
}

std::optional<std::string> Encodage_probable(const unsigned char* debut, std::size_t n)
{
    const Choix_d_encodage choix = Detecter(debut, n);
    if (choix.confiance == 0 || choix.encodage.canonique == "UTF-8")
        return std::nullopt;
    return choix.encodage.nom;
}
