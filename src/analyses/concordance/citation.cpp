#include "analyses/concordance/citation.hpp"

#include "socle/graphique.hpp"
#include "socle/utf8.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <optional>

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

void Ajouter_piece(Pieces& morceaux, std::string_view texte, int colonnes, bool blanc = false)
{
    morceaux.octets.append(texte);
    morceaux.longueurs.push_back(static_cast<std::uint8_t>(texte.size()));
    morceaux.colonnes.push_back(static_cast<std::uint8_t>(colonnes));
    morceaux.blancs.push_back(blanc ? 1 : 0);
}

using Connues = std::vector<Piece_connue>;

// The piece of `cle` among those made already, which a context's accented letters meet again
// and again, each of whose pieces the character properties would make anew; nullptr for a
// character past them.
const Piece_connue* Piece_en_memoire(Connues& connues, std::uint32_t cle)
{
    constexpr std::uint32_t GARDEES = 0x800;
    if (cle >= GARDEES)
        return nullptr;
    if (connues.empty())
        connues.resize(GARDEES);
    Piece_connue& connue = connues[cle];
    if (connue.longueur == 0) {
        const Piece piece = Piece_de(cle);
        if (piece.texte.empty() || piece.texte.size() > sizeof connue.texte)
            return nullptr;
        std::memcpy(connue.texte, piece.texte.data(), piece.texte.size());
        connue.longueur = static_cast<std::uint8_t>(piece.texte.size());
        connue.colonnes = static_cast<std::uint8_t>(piece.colonnes);
    }
    return &connue;
}

// Printable ASCII is itself, one column; the rest as a chart shows its labels.
void Ajouter_caractere(Pieces& morceaux, std::uint32_t cle, Connues& connues)
{
    if (cle == ' ') {
        Ajouter_piece(morceaux, " ", 1, true);
        return;
    }
    if (cle > 0x20 && cle < 0x7F && cle != '\\') {
        const char c = static_cast<char>(cle);
        Ajouter_piece(morceaux, {&c, 1}, 1);
        return;
    }
    if (const Piece_connue* connue = Piece_en_memoire(connues, cle)) {
        Ajouter_piece(morceaux, {connue->texte, connue->longueur}, connue->colonnes);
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

int Colonnes_de(std::uint32_t cle, Connues& connues)
{
    const Piece_connue* connue = cle < 0x80 ? nullptr : Piece_en_memoire(connues, cle);
    return connue != nullptr ? connue->colonnes : Colonnes_de(cle);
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
    Connues& connues;
    int colonnes = 0;
    bool blanc = false;  // the last one is the space of a run of white space
    // Counting words rather than columns: so many at most, those begun so far.
    std::size_t mots = 0;
    std::size_t vus = 0;
};

// A character met: false once it no longer fits in `place`.  Counting columns, printable
// ASCII and spaces are taken by Prendre_ascii before they come here.
bool Prendre(Collecte& collecte, std::uint32_t cle, int place)
{
    const bool blanc = Blanc(cle);
    if (collecte.mots > 0 && !blanc && (collecte.blanc || collecte.cles.empty()) && ++collecte.vus > collecte.mots)
        return false;
    if (blanc) {
        if (collecte.blanc)
            return true;
        if (collecte.colonnes + 1 > place)
            return false;
        collecte.cles.push_back(' ');
        collecte.colonnes += 1;
        collecte.blanc = true;
        return true;
    }
    const int colonnes = Colonnes_de(cle, collecte.connues);
    if (collecte.colonnes + colonnes > place)
        return false;
    collecte.cles.push_back(cle);
    collecte.colonnes += colonnes;
    collecte.blanc = false;
    return true;
}

// Printable ASCII or the space of a run: one byte, one column.
bool Ascii_simple(std::uint32_t cle)
{
    return cle >= 0x20 && cle < 0x7F && cle != '\\';
}

void Remplir(Pieces& morceaux, const std::vector<std::uint32_t>& cles, Connues& connues)
{
    morceaux.octets.clear();
    morceaux.longueurs.clear();
    morceaux.colonnes.clear();
    morceaux.blancs.clear();
    // Printable ASCII and the spaces between, most of a context, are laid down a run at a time
    // through pointers of their own, which the stores of bytes cannot make the compiler load
    // again; the rest piece by piece.
    const std::uint32_t* c = cles.data();
    const std::size_t n = cles.size();
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i;
        while (j < n && Ascii_simple(c[j]))
            ++j;
        if (j == i) {
            Ajouter_caractere(morceaux, c[i++], connues);
            continue;
        }
        const std::size_t octets = morceaux.octets.size();
        const std::size_t pieces = morceaux.blancs.size();
        morceaux.octets.resize(octets + (j - i));
        morceaux.blancs.resize(pieces + (j - i));
        char* o = morceaux.octets.data() + octets;
        std::uint8_t* b = morceaux.blancs.data() + pieces;
        for (std::size_t k = i; k < j; ++k) {
            *o++ = static_cast<char>(c[k]);
            *b++ = c[k] == ' ' ? 1 : 0;
        }
        morceaux.longueurs.insert(morceaux.longueurs.end(), j - i, 1);
        morceaux.colonnes.insert(morceaux.colonnes.end(), j - i, 1);
        i = j;
    }
}

// Printable ASCII or a space, counting columns: taken as Prendre takes it, without its call,
// for the most of a context.  False, with `coupe`, when it does not fit.
bool Prendre_ascii(Collecte& collecte, unsigned char octet, int place, bool& coupe)
{
    if (octet == ' ' && collecte.blanc)
        return true;
    if (collecte.colonnes + 1 > place) {
        coupe = octet != ' ';
        return false;
    }
    collecte.cles.push_back(octet);
    collecte.colonnes += 1;
    collecte.blanc = octet == ' ';
    return true;
}

// The characters of the context before an occurrence into `cles`, from `octets`, the text's
// bytes just before it, which reach back to where a context may look (`tout`), or not yet:
// then false, when it needs more of them.
bool Avant(std::string_view octets, bool tout, int place, std::size_t mots, std::vector<std::uint32_t>& cles,
           Connues& connues, bool& coupe)
{
    cles.clear();
    coupe = false;
    Collecte collecte{cles, connues};
    collecte.mots = mots;
    for (std::size_t i = octets.size(); i > 0;) {
        // A character's first byte may lie up to three bytes further back.
        if (!tout && i <= 4)
            return false;
        if (const auto o = static_cast<unsigned char>(octets[i - 1]); mots == 0 && Ascii_simple(o)) {
            if (!Prendre_ascii(collecte, o, place, coupe))
                break;
            --i;
            continue;
        }
        const Caractere c = Precedent(octets, i);
        if (!Prendre(collecte, c.cle, place)) {
            coupe = !Blanc(c.cle);
            break;
        }
        i -= c.octets;
    }
    // A mark without the character it goes on is left out at the edge.
    while (!cles.empty() && Colonnes_de(cles.back(), connues) == 0 && !Blanc(cles.back()))
        cles.pop_back();
    std::reverse(cles.begin(), cles.end());
    return true;
}

// The context after it, from the bytes that follow it, up to where a context may look or to
// the text's end (`tout`).
bool Apres(std::string_view octets, bool tout, int place, std::size_t mots, std::vector<std::uint32_t>& cles,
           Connues& connues, bool& coupe)
{
    cles.clear();
    coupe = false;
    Collecte collecte{cles, connues};
    collecte.mots = mots;
    std::size_t i = 0;
    while (i < octets.size()) {
        if (const auto o = static_cast<unsigned char>(octets[i]); mots == 0 && Ascii_simple(o)) {
            if (!Prendre_ascii(collecte, o, place, coupe))
                break;
            ++i;
            continue;
        }
        const std::optional<Caractere> c = Suivant(octets, i, !tout);
        if (!c)
            return false;
        if (!Prendre(collecte, c->cle, place)) {
            coupe = !Blanc(c->cle);
            break;
        }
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

// Counting words, the space before the first word left out stands at the outer edge, and
// nothing is cut there.
void Finir_en_mots(std::vector<std::uint32_t>& cles, bool& coupe)
{
    if (!cles.empty() && cles.back() == ' ')
        cles.pop_back();
    coupe = false;
}

bool Contexte_avant(Lecteur_de_texte lecteur, std::uint64_t debut, int place, std::size_t mots, Citation& citation)
{
    for (std::uint64_t portee = PREMIERE_PORTEE;; portee *= 4) {
        portee = std::min(portee, PORTEE_DU_CONTEXTE);
        const std::uint64_t de = debut >= portee ? debut - portee : 0;
        bool fin = false;
        if (!Lire(lecteur, de, debut, citation.lu, fin))
            return false;
        bool coupe = false;
        if (Avant(citation.lu, de == 0 || portee == PORTEE_DU_CONTEXTE, place, mots, citation.cles, citation.connues,
                  coupe)) {
            if (mots > 0) {
                std::reverse(citation.cles.begin(), citation.cles.end());
                Finir_en_mots(citation.cles, coupe);
                std::reverse(citation.cles.begin(), citation.cles.end());
            }
            Remplir(citation.avant, citation.cles, citation.connues);
            citation.avant.coupe = coupe ? 1 : 0;
            return true;
        }
    }
}

bool Contexte_apres(Lecteur_de_texte lecteur, std::uint64_t fin_du_mot, int place, std::size_t mots, Citation& citation)
{
    for (std::uint64_t portee = PREMIERE_PORTEE;; portee *= 4) {
        portee = std::min(portee, PORTEE_DU_CONTEXTE);
        bool fin = false;
        if (!Lire(lecteur, fin_du_mot, fin_du_mot + portee, citation.lu, fin))
            return false;
        bool coupe = false;
        if (Apres(citation.lu, fin || portee == PORTEE_DU_CONTEXTE, place, mots, citation.cles, citation.connues,
                  coupe)) {
            if (mots > 0)
                Finir_en_mots(citation.cles, coupe);
            Remplir(citation.apres, citation.cles, citation.connues);
            citation.apres.coupe = coupe ? 1 : 0;
            return true;
        }
    }
}

int Colonnes_des(const Pieces& morceaux)
{
    int colonnes = 0;
    for (std::uint8_t c : morceaux.colonnes)
        colonnes += c;
    return colonnes;
}

// The pieces of a context that `place` columns hold: the last ones before an occurrence,
// the first ones after it, as a context that narrow would have been found.
void Ajouter_morceaux(Tampon& tampon, const Pieces& morceaux, std::size_t de, std::size_t a)
{
    std::size_t octet = 0;
    for (std::size_t i = 0; i < de; ++i)
        octet += morceaux.longueurs[i];
    std::size_t fin = octet;
    for (std::size_t i = de; i < a; ++i)
        fin += morceaux.longueurs[i];
    Ajouter(tampon, std::string_view(morceaux.octets).substr(octet, fin - octet));
}

constexpr std::string_view POINTS = "\xe2\x80\xa6";

// The first of the last pieces that `place` columns hold, and their columns.
std::size_t Premier_qui_tient(const Pieces& morceaux, int place, int& colonnes)
{
    std::size_t premier = morceaux.colonnes.size();
    colonnes = 0;
    while (premier > 0 && colonnes + morceaux.colonnes[premier - 1] <= place)
        colonnes += morceaux.colonnes[--premier];
    return premier;
}

// Whether the pieces [premier, ...) begin inside a word that the edge cuts.
bool Debut_coupe(const Pieces& morceaux, std::size_t premier)
{
    if (premier >= morceaux.blancs.size() || morceaux.blancs[premier] != 0)
        return false;
    return premier > 0 ? morceaux.blancs[premier - 1] == 0 : morceaux.coupe != 0;
}

// Whether pieces [de, a) hold anything but white space.
bool Un_mot_entre(const Pieces& morceaux, std::size_t de, std::size_t a)
{
    for (std::size_t i = de; i < a; ++i)
        if (morceaux.blancs[i] == 0)
            return true;
    return false;
}

void Ecrire_avant(Tampon& tampon, const Pieces& morceaux, int place)
{
    const std::size_t n = morceaux.colonnes.size();
    int colonnes = 0;
    std::size_t premier = Premier_qui_tient(morceaux, place, colonnes);
    bool points = false;
    if (Debut_coupe(morceaux, premier)) {
        std::size_t blanc = premier;
        while (blanc < n && morceaux.blancs[blanc] == 0)
            ++blanc;
        if (Un_mot_entre(morceaux, blanc + 1, n)) {
            for (; premier <= blanc; ++premier)
                colonnes -= morceaux.colonnes[premier];
        } else {
            // One word wider than the context: its end, after the mark of the cut.
            premier = Premier_qui_tient(morceaux, place - 1, colonnes);
            points = true;
        }
    }
    // As Avant leaves a mark without its character out.
    while (premier < n && morceaux.colonnes[premier] == 0)
        ++premier;
    tampon.texte.append(static_cast<std::size_t>(place - colonnes - (points ? 1 : 0)), ' ');
    if (points)
        Ajouter(tampon, POINTS);
    Ajouter_morceaux(tampon, morceaux, premier, n);
}

// The end of the first pieces that `place` columns hold.
std::size_t Dernier_qui_tient(const Pieces& morceaux, int place)
{
    std::size_t dernier = 0;
    int colonnes = 0;
    while (dernier < morceaux.colonnes.size() && colonnes + morceaux.colonnes[dernier] <= place)
        colonnes += morceaux.colonnes[dernier++];
    return dernier;
}

// Whether the pieces [..., dernier) end inside a word that the edge cuts.
bool Fin_coupee(const Pieces& morceaux, std::size_t dernier)
{
    if (dernier == 0 || morceaux.blancs[dernier - 1] != 0)
        return false;
    return dernier < morceaux.blancs.size() ? morceaux.blancs[dernier] == 0 : morceaux.coupe != 0;
}

void Ecrire_apres(Tampon& tampon, const Pieces& morceaux, int place)
{
    std::size_t dernier = Dernier_qui_tient(morceaux, place);
    if (!Fin_coupee(morceaux, dernier)) {
        Ajouter_morceaux(tampon, morceaux, 0, dernier);
        return;
    }
    std::size_t blanc = dernier;
    while (blanc > 0 && morceaux.blancs[blanc - 1] == 0)
        --blanc;
    if (blanc > 0 && Un_mot_entre(morceaux, 0, blanc - 1)) {
        Ajouter_morceaux(tampon, morceaux, 0, blanc - 1);
        return;
    }
    // One word wider than the context: its start, then the mark of the cut.
    Ajouter_morceaux(tampon, morceaux, 0, Dernier_qui_tient(morceaux, place - 1));
    Ajouter(tampon, POINTS);
}

int Colonnes_du_texte(const std::string& texte)
{
    int colonnes = 0;
    for (std::uint32_t cle : Caracteres_du_mot(texte))
        colonnes += Colonnes_de(cle);
    return colonnes;
}

// The widest form asked, in columns; a pattern as wide as its pieces, the least that it
// matches; a phrase as its words and a space between each two.
int Colonnes_des_formes(const Demande_de_concordance& demande)
{
    int plus_large = 0;
    for (const std::string& forme : demande.formes)
        plus_large = std::max(plus_large, Colonnes_du_texte(forme));
    for (const Motif& motif : demande.motifs) {
        int colonnes = static_cast<int>(std::count(motif.jokers.begin(), motif.jokers.end(), '?'));
        for (const std::string& morceau : motif.morceaux)
            colonnes += Colonnes_du_texte(morceau);
        plus_large = std::max(plus_large, colonnes);
    }
    for (const Phrase& phrase : demande.phrases) {
        auto colonnes = static_cast<int>(phrase.mots.size()) - 1;
        for (const std::string& mot : phrase.mots)
            colonnes += Colonnes_du_texte(mot);
        plus_large = std::max(plus_large, colonnes);
    }
    return plus_large;
}

// ---- -t: the characters each side, raw ----

constexpr std::size_t CARACTERES_DU_TSV = 40;

// 40 characters are 160 bytes at most, and a character's first byte three before its last.
constexpr std::uint64_t OCTETS_DU_TSV = 4 * CARACTERES_DU_TSV + 3;

std::string_view Fin_brute(std::string_view octets, bool caracteres)
{
    if (!caracteres)
        return octets.substr(octets.size() - std::min(octets.size(), CARACTERES_DU_TSV));
    std::size_t i = octets.size();
    for (std::size_t n = 0; n < CARACTERES_DU_TSV && i > 0; ++n)
        i -= Precedent(octets, i).octets;
    return octets.substr(i);
}

std::string_view Debut_brut(std::string_view octets, bool caracteres)
{
    if (!caracteres)
        return octets.substr(0, std::min(octets.size(), CARACTERES_DU_TSV));
    std::size_t i = 0;
    for (std::size_t n = 0; n < CARACTERES_DU_TSV && i < octets.size(); ++n)
        i += Suivant(octets, i, false)->octets;
    return octets.substr(0, i);
}

// The raw bytes of the last `mots` words before an occurrence, white space at its edge left
// out: from the start of the first of them, each word a run of what is no white space.
std::string_view Fin_en_mots(std::string_view octets, std::size_t mots)
{
    std::size_t i = octets.size();
    std::size_t debut = i;
    bool dans_un_mot = false;
    for (std::size_t vus = 0; i > 0;) {
        const Caractere c = Precedent(octets, i);
        const bool blanc = Blanc(c.cle);
        if (!blanc && !dans_un_mot && ++vus > mots)
            break;
        dans_un_mot = !blanc;
        i -= c.octets;
        if (!blanc)
            debut = i;
    }
    return octets.substr(debut);
}

std::string_view Debut_en_mots(std::string_view octets, std::size_t mots)
{
    std::size_t i = 0;
    std::size_t fin = 0;
    bool dans_un_mot = false;
    for (std::size_t vus = 0; i < octets.size();) {
        const Caractere c = *Suivant(octets, i, false);
        const bool blanc = Blanc(c.cle);
        if (!blanc && !dans_un_mot && ++vus > mots)
            break;
        dans_un_mot = !blanc;
        i += c.octets;
        if (!blanc)
            fin = i;
    }
    return octets.substr(0, fin);
}

// ---- Held aside ----

template <class T> void Garder_valeur(std::string& octets, T valeur)
{
    octets.append(reinterpret_cast<const char*>(&valeur), sizeof valeur);
}

template <class T> bool Reprendre_valeur(std::string_view& octets, T& valeur)
{
    if (octets.size() < sizeof valeur)
        return false;
    std::memcpy(&valeur, octets.data(), sizeof valeur);
    octets.remove_prefix(sizeof valeur);
    return true;
}

bool Reprendre_octets(std::string_view& octets, std::size_t n, std::string_view& pris)
{
    if (octets.size() < n)
        return false;
    pris = octets.substr(0, n);
    octets.remove_prefix(n);
    return true;
}

void Garder_morceaux(std::string& octets, const Pieces& morceaux)
{
    Garder_valeur(octets, static_cast<std::uint32_t>(morceaux.longueurs.size()));
    Garder_valeur(octets, static_cast<std::uint32_t>(morceaux.octets.size()));
    octets.append(morceaux.longueurs.begin(), morceaux.longueurs.end());
    octets.append(morceaux.colonnes.begin(), morceaux.colonnes.end());
    octets.append(morceaux.blancs.begin(), morceaux.blancs.end());
    octets += static_cast<char>(morceaux.coupe);
    octets += morceaux.octets;
}

bool Reprendre_morceaux(std::string_view& octets, Pieces& morceaux)
{
    std::uint32_t n = 0;
    std::uint32_t taille = 0;
    std::string_view longueurs;
    std::string_view colonnes;
    std::string_view blancs;
    std::string_view coupe;
    std::string_view texte;
    if (!Reprendre_valeur(octets, n) || !Reprendre_valeur(octets, taille) || !Reprendre_octets(octets, n, longueurs)
        || !Reprendre_octets(octets, n, colonnes) || !Reprendre_octets(octets, n, blancs)
        || !Reprendre_octets(octets, 1, coupe) || !Reprendre_octets(octets, taille, texte))
        return false;
    morceaux.longueurs.assign(longueurs.begin(), longueurs.end());
    morceaux.colonnes.assign(colonnes.begin(), colonnes.end());
    morceaux.blancs.assign(blancs.begin(), blancs.end());
    morceaux.coupe = static_cast<std::uint8_t>(coupe[0]);
    morceaux.octets.assign(texte);
    return true;
}

}  // namespace

void Garder_citation(const Citation& citation, std::string& octets)
{
    octets.clear();
    Garder_valeur(octets, citation.ligne);
    Garder_morceaux(octets, citation.avant);
    Garder_morceaux(octets, citation.occurrence);
    Garder_morceaux(octets, citation.apres);
}

bool Reprendre_citation(std::string_view octets, Citation& citation)
{
    return Reprendre_valeur(octets, citation.ligne) && Reprendre_morceaux(octets, citation.avant)
        && Reprendre_morceaux(octets, citation.occurrence) && Reprendre_morceaux(octets, citation.apres);
}

bool Ecrire_ligne_gardee(const Demande_de_concordance& demande, const Mise_en_page& page, std::string_view ligne,
                         Citation& citation, Tampon& tampon)
{
    if (En_rangees(demande)) {
        Ajouter(tampon, ligne);
        return true;
    }
    if (!Reprendre_citation(ligne, citation))
        return false;
    Ecrire_citation(demande, page, citation, tampon);
    return true;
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

bool Citer(const Occurrence& occurrence, Lecteur_de_texte lecteur, int colonnes, Citation& citation, std::size_t mots,
           bool phrase)
{
    // Counting words, a context is as wide as its words make it.
    if (mots > 0)
        colonnes = std::numeric_limits<int>::max() / 2;
    citation.ligne = occurrence.ligne;
    if (!Contexte_avant(lecteur, occurrence.debut, colonnes, mots, citation))
        return false;
    bool fin = false;
    if (!Lire(lecteur, occurrence.debut, occurrence.debut + occurrence.longueur, citation.lu, fin))
        return false;
    // A phrase's white space shows as its contexts' does, one space a run.
    citation.cles.clear();
    for (std::size_t i = 0; i < citation.lu.size();) {
        const auto octet = static_cast<unsigned char>(citation.lu[i]);
        const Caractere c = octet < 0x80 ? Caractere{octet, 1} : *Suivant(citation.lu, i, false);
        if (!phrase || !Blanc(c.cle))
            citation.cles.push_back(c.cle);
        else if (citation.cles.empty() || citation.cles.back() != ' ')
            citation.cles.push_back(' ');
        i += c.octets;
    }
    Remplir(citation.occurrence, citation.cles, citation.connues);
    return Contexte_apres(lecteur, occurrence.debut + occurrence.longueur, colonnes, mots, citation);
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
    // Counting words, a context wider than the layout's is written whole.
    const bool en_mots = demande.contexte > 0;
    Ecrire_avant(tampon, citation.avant,
                 en_mots ? std::max(page.colonnes, Colonnes_des(citation.avant)) : page.colonnes);
    Ajouter(tampon, demande.gras ? "  \x1b[1m" : "  ");
    Ajouter(tampon, citation.occurrence.octets);
    if (demande.gras)
        Ajouter(tampon, "\x1b[22m");
    // The context after takes what the line leaves when the occurrence is wider than its form;
    // none at the text's end leaves no blanks at the end of the line.
    if (!citation.apres.octets.empty()) {
        const int reste = demande.largeur - page.chiffres - 6 - page.colonnes - Colonnes_des(citation.occurrence);
        Ajouter(tampon, "  ");
        Ecrire_apres(tampon, citation.apres,
                     en_mots ? Colonnes_des(citation.apres) : std::max(10, std::min(page.colonnes, reste)));
    }
    Ajouter(tampon, "\n");
}

bool En_rangees(const Demande_de_concordance& demande)
{
    return En_colonnes(demande.style) || demande.style == Style::Json || demande.style == Style::Html;
}

void Separer_en_json(const Demande_de_concordance& demande, Tampon& tampon)
{
    Ajouter(tampon, demande.une_ligne_ecrite->exchange(true) ? ",\n" : "\n");
}

void Ajouter_en_tete(const Demande_de_concordance& demande, Tampon& tampon)
{
    // In JSON the array's opening and closing are the report's, around every text's lines; in
    // a page, the table's.
    if (!demande.en_tete || demande.style == Style::Json || demande.style == Style::Html)
        return;
    if (!demande.texte.empty())
        Ajouter(tampon, "texte\t");
    Ajouter(tampon, EN_TETE_DE_CONCORDANCE);
}

bool Ligne_tsv(const Demande_de_concordance& demande, const Occurrence& occurrence, Lecteur_de_texte lecteur,
               Tampon& tampon)
{
    const std::uint64_t fin_du_mot = occurrence.debut + occurrence.longueur;
    const std::uint64_t portee = demande.contexte > 0 ? PORTEE_DU_CONTEXTE : OCTETS_DU_TSV;
    const std::uint64_t de = occurrence.debut >= portee ? occurrence.debut - portee : 0;
    std::string avant;
    std::string mot;
    std::string apres;
    bool fin = false;
    if (!Lire(lecteur, de, occurrence.debut, avant, fin) || !Lire(lecteur, occurrence.debut, fin_du_mot, mot, fin)
        || !Lire(lecteur, fin_du_mot, fin_du_mot + portee, apres, fin))
        return false;
    const bool caracteres = demande.regle.lettres || demande.utf8;
    const std::string_view gauche
        = demande.contexte > 0 ? Fin_en_mots(avant, demande.contexte) : Fin_brute(avant, caracteres);
    const std::string_view droite
        = demande.contexte > 0 ? Debut_en_mots(apres, demande.contexte) : Debut_brut(apres, caracteres);
    if (demande.style == Style::Json) {
        Ajouter(tampon, "{");
        if (!demande.texte.empty()) {
            Ajouter(tampon, "\"texte\": ");
            Ajouter_chaine_json(tampon, demande.texte);
            Ajouter(tampon, ", ");
        }
        Ajouter(tampon, "\"ligne\": ");
        Ajouter_entier(tampon, static_cast<std::int64_t>(occurrence.ligne));
        Ajouter(tampon, ", \"octet\": ");
        Ajouter_entier(tampon, static_cast<std::int64_t>(occurrence.debut));
        Ajouter(tampon, ", \"avant\": ");
        Ajouter_chaine_json(tampon, gauche);
        Ajouter(tampon, ", \"occurrence\": ");
        Ajouter_chaine_json(tampon, mot);
        Ajouter(tampon, ", \"apres\": ");
        Ajouter_chaine_json(tampon, droite);
        Ajouter(tampon, "}");
        return true;
    }
    if (demande.style == Style::Html) {
        Ajouter(tampon, "<tr>");
        if (!demande.texte.empty()) {
            Ajouter(tampon, "<td>");
            Ajouter_texte_html(tampon, demande.texte);
            Ajouter(tampon, "</td>");
        }
        Ajouter(tampon, "<td class=\"n\">");
        Ajouter_entier(tampon, static_cast<std::int64_t>(occurrence.ligne));
        Ajouter(tampon, "</td><td class=\"n\">");
        Ajouter_entier(tampon, static_cast<std::int64_t>(occurrence.debut));
        Ajouter(tampon, "</td><td class=\"avant\">");
        Ajouter_texte_html(tampon, gauche);
        Ajouter(tampon, "</td><td class=\"occurrence\">");
        Ajouter_texte_html(tampon, mot);
        Ajouter(tampon, "</td><td>");
        Ajouter_texte_html(tampon, droite);
        Ajouter(tampon, "</td></tr>\n");
        return true;
    }
    if (!demande.texte.empty()) {
        Ajouter_mot(tampon, demande.texte, demande.style);
        Ajouter(tampon, "\t");
    }
    Ajouter_entier(tampon, static_cast<std::int64_t>(occurrence.ligne));
    Ajouter(tampon, "\t");
    Ajouter_entier(tampon, static_cast<std::int64_t>(occurrence.debut));
    Ajouter(tampon, "\t");
    Ajouter_mot(tampon, gauche, demande.style);
    Ajouter(tampon, "\t");
    Ajouter_mot(tampon, mot, demande.style);
    Ajouter(tampon, "\t");
    Ajouter_mot(tampon, droite, demande.style);
    Ajouter(tampon, "\n");
    return true;
}
