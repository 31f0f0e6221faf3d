#include "analyses/concordance.hpp"

#include "mots/decoupage.hpp"
#include "socle/utf8.hpp"

#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <emmintrin.h>

#include <unistd.h>

namespace {

// ---- Characters as the contexts show them ----

// A character of a context: a code point, or INVALIDE + a byte of a broken sequence.
struct Caractere {
    std::uint32_t cle;
    std::size_t octets;
};

// White space and control characters, which a context shows as one space a run.
bool Blanc(std::uint32_t cle)
{
    if (cle < 0x80)
        return cle <= 0x20 || cle == 0x7F;
    if (cle >= INVALIDE)
        return false;
    const auto c = static_cast<UChar32>(cle);
    return u_isUWhiteSpace(c) != 0 || u_charType(c) == U_CONTROL_CHAR;
}

void Ajouter_piece(Morceaux& morceaux, std::string_view texte, int colonnes)
{
    morceaux.octets.append(texte);
    morceaux.longueurs.push_back(static_cast<std::uint8_t>(texte.size()));
    morceaux.colonnes.push_back(static_cast<std::uint8_t>(colonnes));
}

// Printable ASCII is itself, one column; the rest as a chart shows its labels.
void Ajouter_caractere(Morceaux& morceaux, std::uint32_t cle)
{
    if (cle > 0x20 && cle < 0x7F && cle != '\\') {
        const char c = static_cast<char>(cle);
        Ajouter_piece(morceaux, {&c, 1}, 1);
        return;
    }
    const Piece piece = Piece_de(cle);
    Ajouter_piece(morceaux, piece.texte, piece.colonnes);
}

int Colonnes_de(std::uint32_t cle)
{
    if (cle > 0x20 && cle < 0x7F && cle != '\\')
        return 1;
    return Piece_de(cle).colonnes;
}

// The character at octets[i]; a sequence that the end cuts is, when more may follow
// (`suite`), nothing yet.
std::optional<Caractere> Suivant(std::string_view octets, std::size_t i, bool suite)
{
    const auto* o = reinterpret_cast<const std::uint8_t*>(octets.data());
    if (o[i] < 0x80)
        return Caractere{o[i], 1};
    const auto n = static_cast<std::int32_t>(octets.size());
    auto j = static_cast<std::int32_t>(i);
    UChar32 c = 0;
    U8_NEXT(o, j, n, c);
    if (c < 0 && j == n && suite)
        return std::nullopt;
    if (c < 0)
        return Caractere{INVALIDE + o[i], 1};
    return Caractere{static_cast<std::uint32_t>(c), static_cast<std::size_t>(j) - i};
}

// The character that ends at octets[i - 1].
Caractere Precedent(std::string_view octets, std::size_t i)
{
    const auto* o = reinterpret_cast<const std::uint8_t*>(octets.data());
    if (o[i - 1] < 0x80)
        return Caractere{o[i - 1], 1};
    auto j = static_cast<std::int32_t>(i);
    UChar32 c = 0;
    U8_PREV(o, 0, j, c);
    if (c < 0)
        return Caractere{INVALIDE + o[i - 1], 1};
    return Caractere{static_cast<std::uint32_t>(c), i - static_cast<std::size_t>(j)};
}

// The characters of a context in the order that they were found, and the columns they take.
struct Collecte {
    std::vector<std::uint32_t>& cles;
    int colonnes = 0;
    bool blanc = false;  // the last one is the space of a run of white space
};

// A character met: false once it no longer fits in `place`.
bool Prendre(Collecte& collecte, std::uint32_t cle, int place)
{
    if (Blanc(cle)) {
        if (collecte.blanc)
            return true;
        if (collecte.colonnes + 1 > place)
            return false;
        collecte.cles.push_back(' ');
        collecte.colonnes += 1;
        collecte.blanc = true;
        return true;
    }
    const int colonnes = Colonnes_de(cle);
    if (collecte.colonnes + colonnes > place)
        return false;
    collecte.cles.push_back(cle);
    collecte.colonnes += colonnes;
    collecte.blanc = false;
    return true;
}

void Remplir(Morceaux& morceaux, const std::vector<std::uint32_t>& cles)
{
    morceaux.octets.clear();
    morceaux.longueurs.clear();
    morceaux.colonnes.clear();
    for (std::uint32_t cle : cles)
        Ajouter_caractere(morceaux, cle);
}

// The characters of the context before an occurrence into `cles`, from `octets`, the text's
// bytes just before it, which reach back to where a context may look (`tout`), or not yet:
// then false, when it needs more of them.
bool Avant(std::string_view octets, bool tout, int place, std::vector<std::uint32_t>& cles)
{
    cles.clear();
    Collecte collecte{cles};
    for (std::size_t i = octets.size(); i > 0;) {
        // A character's first byte may lie up to three bytes further back.
        if (!tout && i <= 4)
            return false;
        const Caractere c = Precedent(octets, i);
        if (!Prendre(collecte, c.cle, place))
            break;
        i -= c.octets;
    }
    // A mark without the character it goes on is left out at the edge.
    while (!cles.empty() && Colonnes_de(cles.back()) == 0 && !Blanc(cles.back()))
        cles.pop_back();
    std::reverse(cles.begin(), cles.end());
    return true;
}

// The context after it, from the bytes that follow it, up to where a context may look or to
// the text's end (`tout`).
bool Apres(std::string_view octets, bool tout, int place, std::vector<std::uint32_t>& cles)
{
    cles.clear();
    Collecte collecte{cles};
    std::size_t i = 0;
    while (i < octets.size()) {
        const std::optional<Caractere> c = Suivant(octets, i, !tout);
        if (!c)
            return false;
        if (!Prendre(collecte, c->cle, place))
            break;
        i += c->octets;
    }
    return i < octets.size() || tout;
}

// The bytes of the text [de, a), clipped to its end; `fin` when they stop short of `a`.
bool Lire(Lecteur_de_texte lecteur, std::uint64_t de, std::uint64_t a, std::string& octets, bool& fin)
{
    if (!lecteur.lire(lecteur.contexte, de, a, octets))
        return false;
    fin = octets.size() < a - de;
    return true;
}

// A context is looked for in a few bytes first, in more when they do not fill it.
constexpr std::uint64_t PREMIERE_PORTEE = 256;

bool Contexte_avant(Lecteur_de_texte lecteur, std::uint64_t debut, int place, Citation& citation)
{
    for (std::uint64_t portee = PREMIERE_PORTEE;; portee *= 4) {
        portee = std::min(portee, PORTEE_DU_CONTEXTE);
        const std::uint64_t de = debut >= portee ? debut - portee : 0;
        bool fin = false;
        if (!Lire(lecteur, de, debut, citation.lu, fin))
            return false;
        if (Avant(citation.lu, de == 0 || portee == PORTEE_DU_CONTEXTE, place, citation.cles)) {
            Remplir(citation.avant, citation.cles);
            return true;
        }
    }
}

bool Contexte_apres(Lecteur_de_texte lecteur, std::uint64_t fin_du_mot, int place, Citation& citation)
{
    for (std::uint64_t portee = PREMIERE_PORTEE;; portee *= 4) {
        portee = std::min(portee, PORTEE_DU_CONTEXTE);
        bool fin = false;
        if (!Lire(lecteur, fin_du_mot, fin_du_mot + portee, citation.lu, fin))
            return false;
        if (Apres(citation.lu, fin || portee == PORTEE_DU_CONTEXTE, place, citation.cles)) {
            Remplir(citation.apres, citation.cles);
            return true;
        }
    }
}

int Colonnes_des(const Morceaux& morceaux)
{
    int colonnes = 0;
    for (std::uint8_t c : morceaux.colonnes)
        colonnes += c;
    return colonnes;
}

// The pieces of a context that `place` columns hold: the last ones before an occurrence,
// the first ones after it, as a context that narrow would have been found.
void Ajouter_morceaux(Tampon& tampon, const Morceaux& morceaux, std::size_t de, std::size_t a)
{
    std::size_t octet = 0;
    for (std::size_t i = 0; i < de; ++i)
        octet += morceaux.longueurs[i];
    std::size_t fin = octet;
    for (std::size_t i = de; i < a; ++i)
        fin += morceaux.longueurs[i];
    Ajouter(tampon, std::string_view(morceaux.octets).substr(octet, fin - octet));
}

void Ecrire_avant(Tampon& tampon, const Morceaux& morceaux, int place)
{
    std::size_t premier = morceaux.colonnes.size();
    int colonnes = 0;
    while (premier > 0 && colonnes + morceaux.colonnes[premier - 1] <= place)
        colonnes += morceaux.colonnes[--premier];
    // As Avant leaves a mark without its character out.
    while (premier < morceaux.colonnes.size() && morceaux.colonnes[premier] == 0)
        ++premier;
    tampon.texte.append(static_cast<std::size_t>(place - colonnes), ' ');
    Ajouter_morceaux(tampon, morceaux, premier, morceaux.colonnes.size());
}

void Ecrire_apres(Tampon& tampon, const Morceaux& morceaux, int place)
{
    std::size_t dernier = 0;
    int colonnes = 0;
    while (dernier < morceaux.colonnes.size() && colonnes + morceaux.colonnes[dernier] <= place)
        colonnes += morceaux.colonnes[dernier++];
    Ajouter_morceaux(tampon, morceaux, 0, dernier);
}

int Chiffres(std::uint64_t nombre)
{
    int chiffres = 1;
    while (nombre >= 10) {
        nombre /= 10;
        ++chiffres;
    }
    return chiffres;
}

// The widest form asked, in columns.
int Colonnes_des_formes(const Demande_de_concordance& demande)
{
    int plus_large = 0;
    for (const std::string& forme : demande.formes) {
        int colonnes = 0;
        for (std::uint32_t cle : Caracteres_du_mot(forme))
            colonnes += Colonnes_de(cle);
        plus_large = std::max(plus_large, colonnes);
    }
    return plus_large;
}

// ---- -t: the characters each side, raw ----

constexpr std::size_t CARACTERES_DU_TSV = 40;

// 40 characters are 160 bytes at most, and a character's first byte three before its last.
constexpr std::uint64_t OCTETS_DU_TSV = 4 * CARACTERES_DU_TSV + 3;

std::string_view Fin_brute(std::string_view octets, bool lettres)
{
    if (!lettres)
        return octets.substr(octets.size() - std::min(octets.size(), CARACTERES_DU_TSV));
    std::size_t i = octets.size();
    for (std::size_t n = 0; n < CARACTERES_DU_TSV && i > 0; ++n)
        i -= Precedent(octets, i).octets;
    return octets.substr(i);
}

std::string_view Debut_brut(std::string_view octets, bool lettres)
{
    if (!lettres)
        return octets.substr(0, std::min(octets.size(), CARACTERES_DU_TSV));
    std::size_t i = 0;
    for (std::size_t n = 0; n < CARACTERES_DU_TSV && i < octets.size(); ++n)
        i += Suivant(octets, i, false)->octets;
    return octets.substr(0, i);
}

// ---- The single loop ----

constexpr std::size_t TAILLE_DE_LECTURE = 1 << 16;

// An empty vector's data() may be null, which fwrite and fread must never be given.
bool Ecrire_octets(std::FILE* fichier, const void* octets, std::size_t n)
{
    return n == 0 || std::fwrite(octets, 1, n, fichier) == n;
}

bool Lire_octets(std::FILE* fichier, void* octets, std::size_t n)
{
    return n == 0 || std::fread(octets, 1, n, fichier) == n;
}

template <class T> bool Ecrire_valeur(std::FILE* fichier, T valeur)
{
    return Ecrire_octets(fichier, &valeur, sizeof valeur);
}

template <class T> bool Lire_valeur(std::FILE* fichier, T& valeur)
{
    return std::fread(&valeur, sizeof valeur, 1, fichier) == 1;
}

bool Ecrire_morceaux(std::FILE* fichier, const Morceaux& morceaux)
{
    const auto n = static_cast<std::uint32_t>(morceaux.longueurs.size());
    const auto octets = static_cast<std::uint32_t>(morceaux.octets.size());
    return Ecrire_valeur(fichier, n) && Ecrire_valeur(fichier, octets)
        && Ecrire_octets(fichier, morceaux.longueurs.data(), n) && Ecrire_octets(fichier, morceaux.colonnes.data(), n)
        && Ecrire_octets(fichier, morceaux.octets.data(), octets);
}

bool Lire_morceaux(std::FILE* fichier, Morceaux& morceaux)
{
    std::uint32_t n = 0;
    std::uint32_t octets = 0;
    if (!Lire_valeur(fichier, n) || !Lire_valeur(fichier, octets))
        return false;
    morceaux.longueurs.resize(n);
    morceaux.colonnes.resize(n);
    morceaux.octets.resize(octets);
    return Lire_octets(fichier, morceaux.longueurs.data(), n) && Lire_octets(fichier, morceaux.colonnes.data(), n)
        && Lire_octets(fichier, morceaux.octets.data(), octets);
}

// The history holds what the texts around occurrences still to come may need.
bool Lire_l_histoire(void* contexte, std::uint64_t de, std::uint64_t a, std::string& octets)
{
    const Concordance& c = *static_cast<const Concordance*>(contexte);
    const std::uint64_t fin = std::min(a, c.lu);
    octets.assign(c.histoire, static_cast<std::size_t>(de - c.base), static_cast<std::size_t>(fin - de));
    return true;
}

// Line feeds counted up to `position`, which the history still holds.
void Compter_les_sauts(Concordance& c, std::uint64_t position)
{
    if (position <= c.compte)
        return;
    const char* debut = c.histoire.data() + (c.compte - c.base);
    c.sauts += static_cast<std::uint64_t>(std::count(debut, debut + (position - c.compte), '\n'));
    c.compte = position;
}

// An occurrence whose text after it has been read as far as a context may look.
bool Mettre_de_cote(Concordance& c, const Occurrence& o)
{
    const Demande_de_concordance& demande = *c.demande;
    const Lecteur_de_texte lecteur{Lire_l_histoire, &c};
    if (demande.forme == Forme::Tsv) {
        Tampon tampon;
        if (!Ligne_tsv(demande, o, lecteur, tampon))
            return false;
        return Ecrire_octets(c.de_cote, tampon.texte.data(), tampon.texte.size());
    }
    Citation citation;
    Citer(o, lecteur, Colonnes_au_plus(demande), citation);
    c.derniere_ligne = o.ligne;
    return Ecrire_valeur(c.de_cote, citation.ligne) && Ecrire_morceaux(c.de_cote, citation.avant)
        && Ecrire_morceaux(c.de_cote, citation.occurrence) && Ecrire_morceaux(c.de_cote, citation.apres);
}

void Noter_erreur(Concordance& c)
{
    if (c.erreur == 0)
        c.erreur = errno != 0 ? errno : EIO;
}

// The occurrences whose text after them is all read (or the text has ended, `fin`).
void Liberer_l_attente(Concordance& c, bool fin)
{
    while (!c.attente.empty()) {
        const Occurrence& o = c.attente.front();
        if (!fin && o.debut + o.longueur + PORTEE_DU_CONTEXTE > c.lu)
            return;
        if (!Mettre_de_cote(c, o))
            Noter_erreur(c);
        c.attente.pop_front();
    }
}

// The blocks that a reader hands over are no larger than this.
constexpr std::uint64_t PLUS_GRAND_BLOC = std::uint64_t{1} << 20;

// What the history must keep: the contexts of the occurrences waiting and of any to come,
// which the splitter may hand over a block late (and a word under way is no longer than the
// longest that may be one).
void Raccourcir_l_histoire(Concordance& c)
{
    const std::uint64_t marge = PORTEE_DU_CONTEXTE + c.longueur_maximale + PLUS_GRAND_BLOC;
    std::uint64_t garder = c.lu > marge ? c.lu - marge : 0;
    if (!c.attente.empty())
        garder = std::min(
            garder, c.attente.front().debut > PORTEE_DU_CONTEXTE ? c.attente.front().debut - PORTEE_DU_CONTEXTE : 0);
    // Dropped a large piece at a time, so that the bytes kept move seldom.
    if (garder < c.base + 4 * TAILLE_DE_LECTURE)
        return;
    Compter_les_sauts(c, garder);
    c.histoire.erase(0, static_cast<std::size_t>(garder - c.base));
    c.base = garder;
}

void Voir_un_bloc(void* contexte, const unsigned char* octets, std::size_t n)
{
    Concordance& c = *static_cast<Concordance*>(contexte);
    if (c.demande->graphique) {
        c.lu += n;
        return;
    }
    Raccourcir_l_histoire(c);
    c.histoire.append(reinterpret_cast<const char*>(octets), n);
    c.lu += n;
    Liberer_l_attente(c, false);
}

void Voir_un_mot(void* contexte, const Cle& cle, std::uint64_t debut, std::uint64_t fin)
{
    Concordance& c = *static_cast<Concordance*>(contexte);
    const int mot = Mot_cherche(*c.demande, cle);
    if (mot < 0)
        return;
    if (c.demande->graphique) {
        if (!Ecrire_valeur(c.de_cote, debut) || !Ecrire_valeur(c.de_cote, static_cast<std::uint32_t>(mot)))
            Noter_erreur(c);
        return;
    }
    if (c.trouvees >= c.demande->premiers)
        return;
    ++c.trouvees;
    Compter_les_sauts(c, debut);
    c.attente.push_back({debut, static_cast<std::uint32_t>(fin - debut), static_cast<std::uint32_t>(mot), c.sauts + 1});
}

bool Ecrire_les_lignes(Concordance& c)
{
    const Demande_de_concordance& demande = *c.demande;
    Tampon tampon;
    if (demande.forme == Forme::Tsv) {
        Ajouter(tampon, EN_TETE_DE_CONCORDANCE);
        char bloc[TAILLE_DE_LECTURE];
        for (std::size_t n; (n = std::fread(bloc, 1, sizeof bloc, c.de_cote)) > 0;) {
            Ajouter(tampon, {bloc, n});
            if (!Ecrire_si_plein(tampon))
                return true;
        }
        Ecrire(tampon);
        return std::ferror(c.de_cote) == 0;
    }
    const Mise_en_page page = Mettre_en_page(demande, c.derniere_ligne);
    Citation citation;
    while (Lire_valeur(c.de_cote, citation.ligne)) {
        if (!Lire_morceaux(c.de_cote, citation.avant) || !Lire_morceaux(c.de_cote, citation.occurrence)
            || !Lire_morceaux(c.de_cote, citation.apres))
            return false;
        Ecrire_citation(demande, page, citation, tampon);
        if (!Ecrire_si_plein(tampon))
            return true;
    }
    Ecrire(tampon);
    return std::ferror(c.de_cote) == 0;
}

bool Ecrire_les_bandes(Concordance& c)
{
    Dispersion dispersion = Commencer_dispersion(*c.demande, c.lu);
    std::uint64_t debut = 0;
    std::uint32_t mot = 0;
    while (Lire_valeur(c.de_cote, debut) && Lire_valeur(c.de_cote, mot))
        Disperser(dispersion, debut, mot);
    if (std::ferror(c.de_cote) != 0)
        return false;
    Ecrire_dispersion(*c.demande, dispersion);
    return true;
}

// Made and unlinked at once: it goes with the process, however it ends.
std::FILE* Fichier_de_cote()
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

// ---- The search before the splitting ----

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

void Ajouter_utf8(std::string& texte, UChar32 c)
{
    char octets[4];
    std::int32_t n = 0;
    U8_APPEND_UNSAFE(octets, n, c);
    texte.append(octets, static_cast<std::size_t>(n));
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
    if (erreur > U_ZERO_ERROR)  // ICU's own failure test, without its UBool
        return;
    candidats.remove(0, 0x7F);
    std::string texte;
    std::vector<UChar32> points;
    std::vector<std::uint64_t> places;
    for (std::int32_t i = 0; i < candidats.getRangeCount(); ++i)
        for (UChar32 c = candidats.getRangeStart(i); c <= candidats.getRangeEnd(i); ++c) {
            places.push_back(texte.size());
            points.push_back(c);
            Ajouter_utf8(texte, c);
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
        Ajouter_utf8(aiguille, points[static_cast<std::size_t>(point - places.begin())]);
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

void Ranger(std::vector<std::size_t>& places)
{
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
}

}  // namespace

Filtre Preparer_filtre(const Demande_de_concordance& demande)
{
    Filtre filtre;
    filtre.casse = demande.regle.ignorer_casse;
    filtre.marge = Longueur_maximale(demande) + 8;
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

std::vector<std::string> Mots_selon_la_regle(Regle regle, std::string_view texte)
{
    Formes_selon decoupe;
    Preparer_formes(decoupe, regle);
    return Formes_de(decoupe, texte);
}

Demande_de_concordance Demander_concordance(Regle regle, const std::vector<std::string>& mots)
{
    Demande_de_concordance demande;
    demande.regle = regle;
    for (const std::string& mot : mots) {
        const std::vector<std::string> formes = Mots_selon_la_regle(regle, mot);
        if (formes.size() == 1
            && std::find(demande.formes.begin(), demande.formes.end(), formes.front()) == demande.formes.end())
            demande.formes.push_back(formes.front());
    }
    return demande;
}

int Mot_cherche(const Demande_de_concordance& demande, const Cle& cle)
{
    for (std::size_t i = 0; i < demande.formes.size(); ++i) {
        const std::string& forme = demande.formes[i];
        if (forme.size() == cle.longueur && std::memcmp(forme.data(), cle.texte, cle.longueur) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Normalisation composes three characters into one at most, and folding never makes fewer
// of them: an occurrence holds four bytes for each byte of its form, at most, and a little.
std::uint64_t Longueur_maximale(const Demande_de_concordance& demande)
{
    std::uint64_t plus_longue = 0;
    for (const std::string& forme : demande.formes)
        plus_longue = std::max<std::uint64_t>(plus_longue, forme.size());
    return 16 * plus_longue + 64;
}

int Colonnes_au_plus(const Demande_de_concordance& demande)
{
    return Mettre_en_page(demande, 1).colonnes;
}

// The contexts share equally what the line leaves: its number, the widest form and the two
// spaces between the four.
Mise_en_page Mettre_en_page(const Demande_de_concordance& demande, std::uint64_t derniere_ligne)
{
    Mise_en_page page;
    page.chiffres = Chiffres(derniere_ligne);
    page.colonnes = std::max(10, (demande.largeur - page.chiffres - 6 - Colonnes_des_formes(demande)) / 2);
    return page;
}

bool Citer(const Occurrence& occurrence, Lecteur_de_texte lecteur, int colonnes, Citation& citation)
{
    citation.ligne = occurrence.ligne;
    if (!Contexte_avant(lecteur, occurrence.debut, colonnes, citation))
        return false;
    bool fin = false;
    if (!Lire(lecteur, occurrence.debut, occurrence.debut + occurrence.longueur, citation.lu, fin))
        return false;
    citation.cles.clear();
    for (std::size_t i = 0; i < citation.lu.size();) {
        const Caractere c = *Suivant(citation.lu, i, false);
        citation.cles.push_back(c.cle);
        i += c.octets;
    }
    Remplir(citation.occurrence, citation.cles);
    return Contexte_apres(lecteur, occurrence.debut + occurrence.longueur, colonnes, citation);
}

void Ecrire_citation(const Demande_de_concordance& demande, const Mise_en_page& page, const Citation& citation,
                     Tampon& tampon)
{
    char chiffres[24];
    const char* fin = std::to_chars(chiffres, chiffres + sizeof chiffres, citation.ligne).ptr;
    const auto longueur = static_cast<std::size_t>(fin - chiffres);
    tampon.texte.append(static_cast<std::size_t>(page.chiffres)
                            - std::min<std::size_t>(longueur, static_cast<std::size_t>(page.chiffres)),
                        ' ');
    tampon.texte.append(chiffres, longueur);
    Ajouter(tampon, "  ");
    Ecrire_avant(tampon, citation.avant, page.colonnes);
    Ajouter(tampon, demande.gras ? "  \x1b[1m" : "  ");
    Ajouter(tampon, citation.occurrence.octets);
    if (demande.gras)
        Ajouter(tampon, "\x1b[22m");
    // The context after takes what the line leaves when the occurrence is wider than its form;
    // none at the text's end leaves no blanks at the end of the line.
    if (!citation.apres.octets.empty()) {
        const int reste = demande.largeur - page.chiffres - 6 - page.colonnes - Colonnes_des(citation.occurrence);
        Ajouter(tampon, "  ");
        Ecrire_apres(tampon, citation.apres, std::max(10, std::min(page.colonnes, reste)));
    }
    Ajouter(tampon, "\n");
}

bool Ligne_tsv(const Demande_de_concordance& demande, const Occurrence& occurrence, Lecteur_de_texte lecteur,
               Tampon& tampon)
{
    const std::uint64_t fin_du_mot = occurrence.debut + occurrence.longueur;
    const std::uint64_t de = occurrence.debut >= OCTETS_DU_TSV ? occurrence.debut - OCTETS_DU_TSV : 0;
    std::string avant;
    std::string mot;
    std::string apres;
    bool fin = false;
    if (!Lire(lecteur, de, occurrence.debut, avant, fin) || !Lire(lecteur, occurrence.debut, fin_du_mot, mot, fin)
        || !Lire(lecteur, fin_du_mot, fin_du_mot + OCTETS_DU_TSV, apres, fin))
        return false;
    Ajouter_entier(tampon, static_cast<std::int64_t>(occurrence.ligne));
    Ajouter(tampon, "\t");
    Ajouter_entier(tampon, static_cast<std::int64_t>(occurrence.debut));
    Ajouter(tampon, "\t");
    Ajouter_champ(tampon, Fin_brute(avant, demande.regle.lettres));
    Ajouter(tampon, "\t");
    Ajouter_champ(tampon, mot);
    Ajouter(tampon, "\t");
    Ajouter_champ(tampon, Debut_brut(apres, demande.regle.lettres));
    Ajouter(tampon, "\n");
    return true;
}

// The cells of each possible width of the counts, so that the text is read once.
Dispersion Commencer_dispersion(const Demande_de_concordance& demande, std::uint64_t taille)
{
    Dispersion dispersion;
    dispersion.taille = taille;
    std::vector<std::vector<std::uint32_t>> etiquettes;
    for (const std::string& forme : demande.formes)
        etiquettes.push_back(Caracteres_du_mot(forme));
    dispersion.cases.assign(21, 0);
    dispersion.comptes.resize(21);
    for (int chiffres = 1; chiffres <= 20; ++chiffres) {
        dispersion.cases[static_cast<std::size_t>(chiffres)] = Cases_de_bandes(etiquettes, chiffres, demande.largeur);
        dispersion.comptes[static_cast<std::size_t>(chiffres)].assign(
            demande.formes.size(),
            std::vector<std::int64_t>(static_cast<std::size_t>(dispersion.cases[static_cast<std::size_t>(chiffres)])));
    }
    dispersion.nombres.assign(demande.formes.size(), 0);
    return dispersion;
}

void Disperser(Dispersion& dispersion, std::uint64_t debut, std::uint32_t mot)
{
    ++dispersion.nombres[mot];
    for (std::size_t chiffres = 1; chiffres <= 20; ++chiffres) {
        const auto cases = static_cast<unsigned __int128>(dispersion.cases[chiffres]);
        const auto cellule = static_cast<std::size_t>(static_cast<unsigned __int128>(debut) * cases
                                                      / std::max<std::uint64_t>(1, dispersion.taille));
        ++dispersion.comptes[chiffres][mot][std::min(cellule, static_cast<std::size_t>(cases - 1))];
    }
}

void Ajouter_dispersion(Dispersion& dispersion, const Dispersion& autre)
{
    for (std::size_t chiffres = 1; chiffres <= 20; ++chiffres)
        for (std::size_t mot = 0; mot < dispersion.nombres.size(); ++mot)
            for (std::size_t k = 0; k < dispersion.comptes[chiffres][mot].size(); ++k)
                dispersion.comptes[chiffres][mot][k] += autre.comptes[chiffres][mot][k];
    for (std::size_t mot = 0; mot < dispersion.nombres.size(); ++mot)
        dispersion.nombres[mot] += autre.nombres[mot];
}

void Ecrire_dispersion(const Demande_de_concordance& demande, const Dispersion& dispersion)
{
    std::int64_t plus_grand = 0;
    for (std::int64_t nombre : dispersion.nombres)
        plus_grand = std::max(plus_grand, nombre);
    const auto chiffres = static_cast<std::size_t>(Chiffres(static_cast<std::uint64_t>(plus_grand)));
    std::vector<Bande> bandes;
    for (std::size_t mot = 0; mot < demande.formes.size(); ++mot)
        bandes.push_back(
            {Caracteres_du_mot(demande.formes[mot]), dispersion.comptes[chiffres][mot], dispersion.nombres[mot]});
    Ecrire_bandes(bandes, demande.largeur);
}

bool Commencer_concordance(Concordance& concordance, const Demande_de_concordance& demande)
{
    concordance = Concordance{};
    concordance.demande = &demande;
    concordance.longueur_maximale = Longueur_maximale(demande);
    concordance.de_cote = Fichier_de_cote();
    if (concordance.de_cote == nullptr) {
        concordance.erreur = errno;
        return false;
    }
    return true;
}

Observateur Observer_concordance(Concordance& concordance)
{
    return {Voir_un_mot, nullptr, Voir_un_bloc, &concordance};
}

bool Finir_concordance(Concordance& concordance)
{
    Liberer_l_attente(concordance, true);
    if (concordance.erreur != 0 || std::fflush(concordance.de_cote) != 0
        || std::fseek(concordance.de_cote, 0, SEEK_SET) != 0) {
        Noter_erreur(concordance);
        return false;
    }
    const bool bon = concordance.demande->graphique ? Ecrire_les_bandes(concordance) : Ecrire_les_lignes(concordance);
    if (!bon)
        Noter_erreur(concordance);
    return bon;
}

void Fermer_concordance(Concordance& concordance)
{
    if (concordance.de_cote != nullptr)
        std::fclose(concordance.de_cote);
    concordance.de_cote = nullptr;
}
