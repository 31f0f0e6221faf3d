#include "socle/graphique.hpp"

#include "socle/sortie.hpp"
#include "socle/utf8.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr int LARGEUR_MINIMALE = 40;
constexpr int LARGEUR_PAR_DEFAUT = 80;

// The columns that a character takes on a terminal, by Unicode's East Asian Width (UAX #11)
// as ICU gives it: wide and fullwidth characters take two, combining and format characters
// none, every other one.
int Colonnes(std::uint32_t point)
{
    const auto c = static_cast<UChar32>(point);
    const auto largeur = static_cast<UEastAsianWidth>(u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH));
    if (largeur == U_EA_WIDE || largeur == U_EA_FULLWIDTH)
        return 2;
    const std::uint32_t sans_largeur = U_GC_MN_MASK | U_GC_ME_MASK | U_GC_CF_MASK;
    return (U_MASK(u_charType(c)) & sans_largeur) != 0 ? 0 : 1;
}

std::vector<Piece> Pieces(const std::vector<std::uint32_t>& etiquette)
{
    std::vector<Piece> pieces;
    pieces.reserve(etiquette.size());
    for (std::uint32_t cle : etiquette)
        pieces.push_back(Piece_de(cle));
    return pieces;
}

// The label cut to `place` columns, its end marked by «…», with its width.
Piece Couper(const std::vector<Piece>& pieces, int place)
{
    int total = 0;
    for (const Piece& p : pieces)
        total += p.colonnes;
    Piece resultat{"", 0};
    const int garder = total <= place ? place : place - 1;
    for (const Piece& p : pieces) {
        if (resultat.colonnes + p.colonnes > garder)
            break;
        resultat.texte += p.texte;
        resultat.colonnes += p.colonnes;
    }
    if (total > place) {
        resultat.texte += "\u2026";
        resultat.colonnes += 1;
    }
    return resultat;
}

std::string Nombre(std::int64_t nombre)
{
    Tampon tampon;
    Ajouter_entier(tampon, nombre);
    return tampon.texte;
}

std::string Pourcentage(double pourcentage)
{
    char texte[64];
    std::snprintf(texte, sizeof texte, "%.1f %%", pourcentage);
    return texte;
}

// A bar of `huitiemes` eighths of a column: whole blocks, then the block of the eighths left.
std::string Barre_de(std::int64_t huitiemes)
{
    static constexpr const char* PARTIELS[]
        = {"", "\u258F", "\u258E", "\u258D", "\u258C", "\u258B", "\u258A", "\u2589"};
    std::string barre;
    for (std::int64_t i = 0; i < huitiemes / 8; ++i)
        barre += "\u2588";
    barre += PARTIELS[huitiemes % 8];
    return barre;
}

void Aligner_a_droite(std::string& ligne, const std::string& texte, std::size_t largeur)
{
    ligne.append(largeur - std::min(largeur, texte.size()), ' ');
    ligne += texte;
}

}  // namespace

int Chiffres(std::uint64_t nombre)
{
    int chiffres = 1;
    while (nombre >= 10) {
        nombre /= 10;
        ++chiffres;
    }
    return chiffres;
}

Piece Piece_de(std::uint32_t cle)
{
    Tampon tampon;
    Ajouter_caractere_utf8(tampon, cle, Style::Tsv);
    // An escape is ASCII, one column a byte; a character written whole takes its own.
    const bool entier
        = cle < INVALIDE && tampon.texte.size() > 1 && static_cast<unsigned char>(tampon.texte[0]) >= 0x80;
    const int colonnes = entier ? Colonnes(cle) : static_cast<int>(tampon.texte.size());
    return {std::move(tampon.texte), colonnes};
}

int Colonnes_d_etiquette(const std::vector<std::uint32_t>& etiquette, int place)
{
    return Couper(Pieces(etiquette), place).colonnes;
}

std::vector<std::uint32_t> Caracteres_du_mot(std::string_view texte)
{
    std::vector<std::uint32_t> caracteres;
    const auto* octets = reinterpret_cast<const std::uint8_t*>(texte.data());
    const auto n = static_cast<std::int32_t>(texte.size());
    for (std::int32_t i = 0; i < n;) {
        const std::int32_t debut = i;
        UChar32 c = 0;
        U8_NEXT(octets, i, n, c);
        if (c >= 0) {
            caracteres.push_back(static_cast<std::uint32_t>(c));
            continue;
        }
        for (std::int32_t j = debut; j < i; ++j)
            caracteres.push_back(INVALIDE + octets[j]);
    }
    return caracteres;
}

int Largeur_de_sortie()
{
    int largeur = 0;
    winsize taille{};
    if (isatty(STDOUT_FILENO) == 1 && ioctl(STDOUT_FILENO, TIOCGWINSZ, &taille) == 0 && taille.ws_col > 0) {
        largeur = taille.ws_col;
    } else if (const char* colonnes = std::getenv("COLUMNS")) {
        char* fin = nullptr;
        const long valeur = std::strtol(colonnes, &fin, 10);
        if (fin != colonnes && *fin == '\0' && valeur > 0 && valeur < 100'000)
            largeur = static_cast<int>(valeur);
    }
    if (largeur == 0)
        largeur = LARGEUR_PAR_DEFAUT;
    return std::max(largeur, LARGEUR_MINIMALE);
}

void Ecrire_graphique(const std::vector<Barre>& barres, int largeur)
{
    if (barres.empty())
        return;
    // Every label within a third of the line, and every column of the rows aligned.
    const int place_etiquette = largeur / 3;
    std::vector<Piece> etiquettes;
    int colonne_etiquette = 0;
    std::size_t colonne_nombre = 0;
    std::size_t colonne_pourcentage = 0;
    for (const Barre& b : barres) {
        etiquettes.push_back(Couper(Pieces(b.etiquette), place_etiquette));
        colonne_etiquette = std::max(colonne_etiquette, etiquettes.back().colonnes);
        colonne_nombre = std::max(colonne_nombre, Nombre(b.nombre).size());
        colonne_pourcentage = std::max(colonne_pourcentage, Pourcentage(b.pourcentage).size());
    }
    const int place_barre
        = std::max<int>(1, largeur - colonne_etiquette - 3 - static_cast<int>(colonne_nombre + colonne_pourcentage));
    const std::int64_t premier = barres.front().nombre;
    Tampon tampon;
    for (std::size_t i = 0; i < barres.size(); ++i) {
        std::string ligne = etiquettes[i].texte;
        ligne.append(static_cast<std::size_t>(colonne_etiquette - etiquettes[i].colonnes) + 1, ' ');
        std::int64_t huitiemes = premier == 0
            ? 0
            : std::llround(static_cast<double>(barres[i].nombre) / static_cast<double>(premier) * place_barre * 8);
        if (barres[i].nombre > 0)
            huitiemes = std::max<std::int64_t>(huitiemes, 1);
        ligne += Barre_de(huitiemes);
        ligne.append(static_cast<std::size_t>(place_barre - (huitiemes + 7) / 8), ' ');
        Aligner_a_droite(ligne, Nombre(barres[i].nombre), colonne_nombre + 1);
        Aligner_a_droite(ligne, Pourcentage(barres[i].pourcentage), colonne_pourcentage + 1);
        Ajouter(tampon, ligne);
        Ajouter(tampon, "\n");
    }
    Ecrire(tampon);
}

namespace {

// The room of the labels: the widest, cut to a third of the line, and a space after it.
int Colonne_d_etiquettes(const std::vector<std::vector<std::uint32_t>>& etiquettes, int largeur)
{
    int colonne = 0;
    for (const auto& etiquette : etiquettes)
        colonne = std::max(colonne, Colonnes_d_etiquette(etiquette, largeur / 3));
    return colonne;
}

// A cell of a strip: none, a space; else from one eighth (U+2581) to a whole block (U+2588),
// in proportion to the fullest.
std::string Cellule(std::int64_t nombre, std::int64_t plus_grand)
{
    if (nombre == 0)
        return " ";
    const auto huitiemes = std::clamp<std::int64_t>(
        std::llround(static_cast<double>(nombre) * 8.0 / static_cast<double>(plus_grand)), 1, 8);
    std::string cellule = "\u2580";
    cellule.back() = static_cast<char>(cellule.back() + huitiemes);
    return cellule;
}

}  // namespace

int Cases_de_bandes(const std::vector<std::vector<std::uint32_t>>& etiquettes, int chiffres, int largeur)
{
    return std::max(1, largeur - Colonne_d_etiquettes(etiquettes, largeur) - 2 - chiffres);
}

void Ecrire_bandes(const std::vector<Bande>& bandes, int largeur, const std::string& debut, const std::string& fin)
{
    std::vector<std::vector<std::uint32_t>> etiquettes;
    std::int64_t plus_grand_nombre = 0;
    for (const Bande& b : bandes) {
        etiquettes.push_back(b.etiquette);
        plus_grand_nombre = std::max(plus_grand_nombre, b.nombre);
    }
    const int colonne = Colonne_d_etiquettes(etiquettes, largeur);
    const int chiffres = Chiffres(static_cast<std::uint64_t>(plus_grand_nombre));
    Tampon tampon;
    for (const Bande& b : bandes) {
        const Piece etiquette = Couper(Pieces(b.etiquette), largeur / 3);
        std::string ligne = etiquette.texte;
        ligne.append(static_cast<std::size_t>(colonne - etiquette.colonnes) + 1, ' ');
        const std::int64_t plus_grand = b.cases.empty() ? 0 : *std::max_element(b.cases.begin(), b.cases.end());
        for (std::int64_t nombre : b.cases)
            ligne += Cellule(nombre, plus_grand);
        Aligner_a_droite(ligne, Nombre(b.nombre), static_cast<std::size_t>(chiffres) + 1);
        Ajouter(tampon, ligne);
        Ajouter(tampon, "\n");
    }
    if (!bandes.empty() && !(debut.empty() && fin.empty())) {
        // The marks are ASCII: a byte is a column.
        const std::size_t cases = bandes.front().cases.size();
        std::string axe(static_cast<std::size_t>(colonne) + 1, ' ');
        axe += debut;
        axe.append(std::max<std::size_t>(1, cases > debut.size() + fin.size() ? cases - debut.size() - fin.size() : 1),
                   ' ');
        axe += fin;
        Ajouter(tampon, axe);
        Ajouter(tampon, "\n");
    }
    Ecrire(tampon);
}

namespace {

// A bar that grows to the left from the axis, in halves of a column: there are no left
// eighths to end it with, only the right half block.
std::string Barre_a_gauche(std::int64_t moities, int place)
{
    std::string barre(static_cast<std::size_t>(place - (moities + 1) / 2), ' ');
    if (moities % 2 == 1)
        barre += "\u2590";
    for (std::int64_t i = 0; i < moities / 2; ++i)
        barre += "\u2588";
    return barre;
}

// The room of one side: its share of `place`, as its largest value is of both sides'.
int Place_d_un_cote(double cote, double autre_cote, int place)
{
    if (cote <= 0.0)
        return 0;
    if (autre_cote <= 0.0)
        return place;
    return std::clamp(static_cast<int>(std::lround(place * cote / (cote + autre_cote))), 1, place - 1);
}

}  // namespace

void Ecrire_ecarts(const std::vector<Ecart>& ecarts, int largeur)
{
    if (ecarts.empty())
        return;
    std::vector<std::vector<std::uint32_t>> etiquettes;
    std::size_t colonne_valeur = 0;
    double plus_haut = 0.0;
    double plus_bas = 0.0;  // the largest of the negative values, as a positive number
    for (const Ecart& e : ecarts) {
        etiquettes.push_back(e.etiquette);
        colonne_valeur = std::max(colonne_valeur, e.texte.size());
        plus_haut = std::max(plus_haut, e.valeur);
        plus_bas = std::max(plus_bas, -e.valeur);
    }
    const int colonne = Colonne_d_etiquettes(etiquettes, largeur);
    const int place = std::max(2, largeur - colonne - 3 - static_cast<int>(colonne_valeur));
    const int gauche = Place_d_un_cote(plus_bas, plus_haut, place);
    const int droite = plus_haut > 0.0 ? place - gauche : 0;
    // One scale for both sides: the room over the largest value of each side together.
    const double colonnes_par_unite = plus_haut + plus_bas > 0.0 ? place / (plus_haut + plus_bas) : 0.0;
    Tampon tampon;
    for (const Ecart& e : ecarts) {
        const Piece etiquette = Couper(Pieces(e.etiquette), largeur / 3);
        std::string ligne = etiquette.texte;
        ligne.append(static_cast<std::size_t>(colonne - etiquette.colonnes) + 1, ' ');
        const double colonnes = std::fabs(e.valeur) * colonnes_par_unite;
        if (gauche > 0) {
            const std::int64_t moities = e.valeur < 0.0
                ? std::clamp<std::int64_t>(std::llround(colonnes * 2), 1, std::int64_t{gauche} * 2)
                : 0;
            ligne += Barre_a_gauche(moities, gauche);
        }
        ligne += "\u2502";
        if (droite > 0) {
            const std::int64_t huitiemes = e.valeur > 0.0
                ? std::clamp<std::int64_t>(std::llround(colonnes * 8), 1, std::int64_t{droite} * 8)
                : 0;
            ligne += Barre_de(huitiemes);
            ligne.append(static_cast<std::size_t>(droite - (huitiemes + 7) / 8), ' ');
        }
        Aligner_a_droite(ligne, e.texte, colonne_valeur + 1);
        Ajouter(tampon, ligne);
        Ajouter(tampon, "\n");
    }
    Ecrire(tampon);
}
