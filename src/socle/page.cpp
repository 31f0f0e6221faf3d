/*
 * Builds a self-contained HTML page by appending markup to a Tampon: a head with its policy and
 * style, then sections holding single figures, sortable tables or SVG pictures, then the script.
 * The order of calls is the order of the markup, so each function that opens an element needs its
 * closing counterpart, innermost first. The pictures draw the same Barre, Ecart and Bande rows as
 * the terminal charts, in fixed units instead of columns. The Tampon is the one state the
 * functions share; Finir_la_section_de_table also hands it to Ecrire, the others leave that to
 * their caller.
 */
#include "socle/page.hpp"

#include <algorithm>
#include <cmath>

namespace {

// The page's own style and script, exactly as their hashes in the policy name them: a
// change to either must come with its new hash (the browser refuses it otherwise, and the
// tests say so).
constexpr std::string_view STYLE
    = R"(body{font-family:system-ui,sans-serif;margin:0 auto;max-width:60rem;padding:1rem;color:#1d1d1f;background:#fff}
h1{font-size:1.5rem}h2{font-size:1.2rem;border-bottom:1px solid #ccc;padding-bottom:.2rem}
section{margin:2rem 0}section section{margin:1.2rem 0 1.2rem 1rem}section section h2{font-size:1.05rem}
table{border-collapse:collapse;font-variant-numeric:tabular-nums}
th,td{padding:.15rem .5rem;text-align:left;vertical-align:top}
td{border-top:1px solid #eee}
td.n{text-align:right}
tbody tr:hover{background:#f4f6fb}
th button{font:inherit;font-weight:bold;border:0;background:none;cursor:pointer;padding:0}
th[aria-sort=ascending] button::after{content:" \25B2"}th[aria-sort=descending] button::after{content:" \25BC"}
table.concordance td.avant{text-align:right}
table.concordance td.occurrence{font-weight:bold}
.chiffre{font-size:1.4rem;margin:.2rem 0}
dl.resume{display:grid;grid-template-columns:max-content auto;gap:.2rem 1rem}
dl.resume dt{font-weight:bold}dl.resume dd{margin:0}
svg{max-width:100%;height:auto;display:block;margin:.5rem 0}
svg text{font-size:12px;fill:#1d1d1f}
svg rect.barre{fill:#3f6fb5}svg rect.moins{fill:#c0504d}svg rect.case{fill:#3f6fb5}
svg line{stroke:#888}
input.filtre{margin:.5rem 0;padding:.2rem;font:inherit}
.vide{color:#666}
@media print{input.filtre,th button::after{display:none}section{break-inside:avoid-page}}
)";
// Sorting and filtering, added to the tables once the page is loaded. A column sorts as numbers
// when every cell of it reads as one, else word by word; a single other cell, even an empty one,
// switches the whole column to words. The first click sorts ascending, the next descending, and
// equal rows keep their present order both ways. The filter hides rows whose first cell lacks the
// typed text, whatever its case; its field stays hidden until the script shows it, so a page
// without script offers no dead field.
constexpr std::string_view SCRIPT = R"('use strict';
(function () {
  var ordre = new Intl.Collator('fr');
  function nombre(texte) {
    var t = texte.trim();
    return t !== '' && isFinite(t) ? Number(t) : null;
  }
  // A context is compared word after word, as the program's own sort compares it: the left
  // one from the word nearest the occurrence, a missing word first.
  function mots(texte, a_rebours) {
    var liste = texte.trim() === '' ? [] : texte.trim().split(/\s+/);
    return a_rebours ? liste.reverse() : liste;
  }
  function comparer_mots(a, b) {
    for (var i = 0; i < a.length && i < b.length; ++i) {
      var d = ordre.compare(a[i], b[i]);
      if (d !== 0) return d;
    }
    return a.length - b.length;
  }
  function trier(table, colonne, tete) {
    var montant = tete.getAttribute('aria-sort') !== 'ascending';
    Array.prototype.forEach.call(table.tHead.rows[0].cells, function (t) { t.removeAttribute('aria-sort'); });
    tete.setAttribute('aria-sort', montant ? 'ascending' : 'descending');
    var a_rebours = tete.dataset.colonne === 'avant';
    var corps = table.tBodies[0];
    var rangees = Array.prototype.map.call(corps.rows, function (r, k) {
      var texte = r.cells[colonne] ? r.cells[colonne].textContent : '';
      return { r: r, k: k, t: mots(texte, a_rebours), n: nombre(texte) };
    });
    var chiffres = rangees.every(function (x) { return x.n !== null; });
    rangees.sort(function (a, b) {
      var d = chiffres ? a.n - b.n : comparer_mots(a.t, b.t);
      return d !== 0 ? (montant ? d : -d) : a.k - b.k;
    });
    rangees.forEach(function (x) { corps.appendChild(x.r); });
  }
  document.querySelectorAll('table.triable').forEach(function (table) {
    Array.prototype.forEach.call(table.tHead.rows[0].cells, function (tete, colonne) {
      var bouton = document.createElement('button');
      bouton.type = 'button';
      bouton.textContent = tete.textContent;
      tete.textContent = '';
      tete.appendChild(bouton);
      bouton.addEventListener('click', function () { trier(table, colonne, tete); });
    });
  });
  document.querySelectorAll('input.filtre').forEach(function (champ) {
    var table = champ.nextElementSibling;
    champ.hidden = false;
    champ.addEventListener('input', function () {
      var cherche = champ.value.toLocaleLowerCase('fr');
      Array.prototype.forEach.call(table.tBodies[0].rows, function (r) {
        r.hidden = cherche !== '' && r.cells[0].textContent.toLocaleLowerCase('fr').indexOf(cherche) < 0;
      });
    });
  });
})();
)";
constexpr std::string_view EMPREINTE_DU_STYLE = "sha256-Gdr1P/NzcwftDw+vSLajzLRqyQJLoiD7s33osfpJFWc=";
constexpr std::string_view EMPREINTE_DU_SCRIPT = "sha256-YUO1nKZnu6S/1QMdwHLaRkRD37C9c+5RGcO5Urf9Xq8=";

// A label in a picture is cut, whole in its table.
constexpr std::size_t CARACTERES_D_ETIQUETTE = 40;
constexpr int HAUTEUR_DE_BARRE = 18;
constexpr int LARGEUR_D_ETIQUETTE = 220;
constexpr int LARGEUR_DES_BARRES = 420;
// From left to right: 220 for the labels, 420 for the bars, 120 for the figures written past them,
// 760 in all.
constexpr int LARGEUR_DU_DESSIN = LARGEUR_D_ETIQUETTE + LARGEUR_DES_BARRES + 120;

// Counts characters, not columns: 45 of them give the first 40 and an ellipsis. Each goes through
// Ajouter_caractere_html, so the result can stand in a tooltip as well as in a text element.
void Ajouter_etiquette(Tampon& tampon, const std::vector<std::uint32_t>& etiquette)
{
    const std::size_t n = std::min(etiquette.size(), CARACTERES_D_ETIQUETTE);
    for (std::size_t k = 0; k < n; ++k)
        Ajouter_caractere_html(tampon, etiquette[k]);
    if (etiquette.size() > n)
        Ajouter(tampon, "\u2026");
}

// The size is given twice, as width and height and as the viewBox, so one unit is one pixel until
// the style shrinks the picture to a narrow window. `titre` is appended as it is, so it must
// already be valid markup; the callers here pass fixed titles. The caller draws the content and
// writes the closing svg tag.
void Ouvrir_dessin(Tampon& tampon, int largeur, int hauteur, std::string_view titre)
{
    Ajouter(tampon, "<svg xmlns=\"http://www.w3.org/2000/svg\" role=\"img\" width=\"");
    Ajouter_entier(tampon, largeur);
    Ajouter(tampon, "\" height=\"");
    Ajouter_entier(tampon, hauteur);
    Ajouter(tampon, "\" viewBox=\"0 0 ");
    Ajouter_entier(tampon, largeur);
    Ajouter(tampon, " ");
    Ajouter_entier(tampon, hauteur);
    Ajouter(tampon, "\"><title>");
    Ajouter(tampon, titre);
    Ajouter(tampon, "</title>\n");
}

// A rectangle, left open for what goes in it (a tooltip); `Ajouter_rectangle` closes it.
void Ouvrir_rectangle(Tampon& tampon, const char* classe, double x, int y, double largeur, int hauteur)
{
    Ajouter(tampon, "<rect class=\"");
    Ajouter(tampon, classe);
    Ajouter(tampon, "\" x=\"");
    Ajouter_decimal(tampon, x, 1);
    Ajouter(tampon, "\" y=\"");
    Ajouter_entier(tampon, y);
    Ajouter(tampon, "\" width=\"");
    Ajouter_decimal(tampon, largeur, 1);
    Ajouter(tampon, "\" height=\"");
    Ajouter_entier(tampon, hauteur);
    // The tag itself is still unfinished here, so that Dessiner_bandes can add an attribute before
    // it writes the closing bracket.
    Ajouter(tampon, "\"");
}

void Ajouter_rectangle(Tampon& tampon, const char* classe, double x, int y, double largeur, int hauteur)
{
    Ouvrir_rectangle(tampon, classe, x, y, largeur, hauteur);
    Ajouter(tampon, "/>");
}

void Ajouter_ligne(Tampon& tampon, double x1, double y1, double x2, double y2)
{
    Ajouter(tampon, "<line x1=\"");
    Ajouter_decimal(tampon, x1, 1);
    Ajouter(tampon, "\" y1=\"");
    Ajouter_decimal(tampon, y1, 1);
    Ajouter(tampon, "\" x2=\"");
    Ajouter_decimal(tampon, x2, 1);
    Ajouter(tampon, "\" y2=\"");
    Ajouter_decimal(tampon, y2, 1);
    Ajouter(tampon, "\"/>");
}

// Leaves the element open: the caller appends the content, escaped, then the closing tag. `y` is
// the baseline of the text, and `ancre` says which point of it lies at `x`: "end" makes it finish
// there, "start" begin there, "middle" centre on it.
void Ajouter_texte_svg(Tampon& tampon, int x, int y, const char* ancre)
{
    Ajouter(tampon, "<text x=\"");
    Ajouter_entier(tampon, x);
    Ajouter(tampon, "\" y=\"");
    Ajouter_entier(tampon, y);
    Ajouter(tampon, "\" text-anchor=\"");
    Ajouter(tampon, ancre);
    Ajouter(tampon, "\">");
}

// A row of a picture at height `y`: its group, its tooltip (the label, then `bulle`, escaped
// already) and its label, left of the bars; the caller draws the rest and closes the group.
void Commencer_rangee(Tampon& tampon, const std::vector<std::uint32_t>& etiquette, std::string_view bulle, int y)
{
    // As the title of the whole group, the tooltip shows over the label, the bar and the figure
    // alike. For the first row, y = 2, the label ends at x = 214 with its baseline at 15, within
    // the row's 18 units.
    Ajouter(tampon, "<g><title>");
    Ajouter_etiquette(tampon, etiquette);
    Ajouter(tampon, " : ");
    Ajouter(tampon, bulle);
    Ajouter(tampon, "</title>");
    Ajouter_texte_svg(tampon, LARGEUR_D_ETIQUETTE - 6, y + HAUTEUR_DE_BARRE - 5, "end");
    Ajouter_etiquette(tampon, etiquette);
    Ajouter(tampon, "</text>");
}

}  // namespace

// Leaves body and main open for the sections; Fermer_la_page closes them. The title and the rule
// are plain text, escaped here.
void Ouvrir_la_page(Tampon& tampon, std::string_view titre, std::string_view regle)
{
    // A policy in a meta element governs only what follows it, so it has to come before the style
    // element.
    Ajouter(tampon,
            "<!DOCTYPE html>\n<html lang=\"fr\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta http-equiv=\"Content-Security-Policy\" content=\"");
    // Everything is refused by default; the one style and the one script are let in by their
    // hashes, which the policy's syntax wants between single quotes.
    Ajouter(tampon, "default-src 'none'; style-src '");
    Ajouter(tampon, EMPREINTE_DU_STYLE);
    Ajouter(tampon, "'; script-src '");
    Ajouter(tampon, EMPREINTE_DU_SCRIPT);
    Ajouter(tampon, "'; img-src 'none'; form-action 'none'; base-uri 'none'");
    Ajouter(tampon,
            "\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<meta name=\"generator\" content=\"stats-texte\">\n<title>");
    Ajouter_texte_html(tampon, titre);
    Ajouter(tampon, "</title>\n<style>");
    // The browser hashes the exact text between the tags: even a line break added around STYLE
    // would make it refuse the style.
    Ajouter(tampon, STYLE);
    Ajouter(tampon, "</style>\n</head>\n<body>\n<header><h1>");
    Ajouter_texte_html(tampon, titre);
    Ajouter(tampon, "</h1>\n<p id=\"regle\">");
    Ajouter_texte_html(tampon, regle);
    Ajouter(tampon, "</p></header>\n<main>\n");
}

void Fermer_la_page(Tampon& tampon)
{
    // The script comes after all the content because it looks for its tables and filter fields as
    // soon as it runs. As with the style, nothing may be added between the tags and SCRIPT, or the
    // hash no longer matches.
    Ajouter(tampon, "</main>\n<script>");
    Ajouter(tampon, SCRIPT);
    Ajouter(tampon, "</script>\n</body>\n</html>\n");
}

// An empty `id` gives a section without the attribute. `id` is written as it is while `titre` is
// escaped, so the caller must pass an identifier that needs no escaping. Sections may nest, and
// the style indents the inner ones.
void Ouvrir_section(Tampon& tampon, std::string_view id, std::string_view titre)
{
    Ajouter(tampon, "<section");
    if (!id.empty()) {
        Ajouter(tampon, " id=\"");
        Ajouter(tampon, id);
        Ajouter(tampon, "\"");
    }
    Ajouter(tampon, ">\n<h2>");
    Ajouter_texte_html(tampon, titre);
    Ajouter(tampon, "</h2>\n");
}

void Fermer_section(Tampon& tampon)
{
    Ajouter(tampon, "</section>\n");
}

// A complete section, opened and closed here. `nom` serves both as the section's id and as
// data-nom on the figure; `valeur` is appended unescaped, so it must come ready as markup.
void Ecrire_chiffre(Tampon& tampon, std::string_view nom, std::string_view titre, std::string_view valeur)
{
    Ouvrir_section(tampon, nom, titre);
    Ajouter(tampon, "<p class=\"chiffre\" data-nom=\"");
    Ajouter(tampon, nom);
    Ajouter(tampon, "\">");
    Ajouter(tampon, valeur);
    Ajouter(tampon, "</p>\n");
    Fermer_section(tampon);
}

// `en_tete` is one line of column names separated by tabs, with or without its final newline:
// "mot\tnombre\n" gives two header cells. The table body is left open for the caller's rows, until
// Fermer_table.
void Ouvrir_table(Tampon& tampon, std::string_view id, std::string_view en_tete, bool filtre)
{
    if (filtre) {
        // The script takes the element right after this field as the table to filter, so nothing
        // may come between the two.
        Ajouter(tampon,
                "<input type=\"search\" class=\"filtre\" hidden placeholder=\"Filtrer\" aria-label=\"Filtrer\" "
                "data-table=\"");
        Ajouter(tampon, id);
        Ajouter(tampon, "\">\n");
    }
    Ajouter(tampon, "<table class=\"triable\"");
    if (!id.empty()) {
        Ajouter(tampon, " id=\"");
        Ajouter(tampon, id);
        Ajouter(tampon, "\"");
    }
    Ajouter(tampon, "><thead><tr>");
    // Only one final newline is dropped. An empty header still goes once through the loop and
    // gives one empty cell.
    std::string_view reste = en_tete.substr(0, en_tete.size() - (en_tete.ends_with('\n') ? 1 : 0));
    while (true) {
        const std::size_t fin = reste.find('\t');
        // For the last name no tab is found: `fin` is npos, and substr then takes all that
        // remains.
        const std::string_view nom = reste.substr(0, fin);
        // The name is repeated as an attribute because the script reads it there: a column named
        // "avant" is compared from its last word backwards.
        Ajouter(tampon, "<th data-colonne=\"");
        Ajouter(tampon, nom);
        Ajouter(tampon, "\">");
        Ajouter(tampon, nom);
        Ajouter(tampon, "</th>");
        if (fin == std::string_view::npos)
            break;
        reste.remove_prefix(fin + 1);
    }
    Ajouter(tampon, "</tr></thead>\n<tbody>\n");
}

void Fermer_table(Tampon& tampon)
{
    Ajouter(tampon, "</tbody></table>\n");
}

// Closes in the reverse order of opening, then passes the buffer to Ecrire, so that a section is
// handed over once its markup is complete.
void Finir_la_section_de_table(Tampon& tampon)
{
    Fermer_table(tampon);
    Fermer_section(tampon);
    Ecrire(tampon);
}

// Each bar's length is its count against the first's, the largest.
void Dessiner_barres(Tampon& tampon, const std::vector<Barre>& barres)
{
    if (barres.empty())
        return;
    // Starting from 1 keeps the division below defined when every count is 0. The largest is
    // searched for, so the scale does not depend on the order of the rows.
    std::int64_t plus_grand = 1;
    for (const Barre& barre : barres)
        plus_grand = std::max(plus_grand, barre.nombre);
    // 18 units a row, with a margin of 2 above and below: ten rows make 184.
    const int hauteur = static_cast<int>(barres.size()) * HAUTEUR_DE_BARRE + 4;
    Ouvrir_dessin(tampon, LARGEUR_DU_DESSIN, hauteur, "Classement en barres");
    int y = 2;
    for (const Barre& barre : barres) {
        // Against a largest count of 200, a count of 50 gives 50 * 420 / 200 = 105 units. The
        // minimum of 1 keeps a mark visible for tiny counts, and for 0 too.
        const double longueur
            = std::max(1.0, static_cast<double>(barre.nombre) * LARGEUR_DES_BARRES / static_cast<double>(plus_grand));
        // Commencer_rangee appends this text without escaping it; here it holds only figures and
        // fixed punctuation.
        Tampon bulle;
        Ajouter_entier(bulle, barre.nombre);
        Ajouter(bulle, " (");
        Ajouter_decimal(bulle, barre.pourcentage, 2);
        Ajouter(bulle, " %)");
        Commencer_rangee(tampon, barre.etiquette, bulle.texte, y);
        Ajouter_rectangle(tampon, "barre", LARGEUR_D_ETIQUETTE, y + 2, longueur, HAUTEUR_DE_BARRE - 4);
        // The figure follows the end of its own bar, 4 units further: for the longest bar at x =
        // 644, which leaves it 116 units before the edge.
        Ajouter_texte_svg(tampon, LARGEUR_D_ETIQUETTE + static_cast<int>(longueur) + 4, y + HAUTEUR_DE_BARRE - 5,
                          "start");
        Ajouter_entier(tampon, barre.nombre);
        Ajouter(tampon, "</text></g>\n");
        y += HAUTEUR_DE_BARRE;
    }
    Ajouter(tampon, "</svg>\n");
}

// One scale for both sides; the axis in the middle of the bars' room.
void Dessiner_ecarts(Tampon& tampon, const std::vector<Ecart>& ecarts)
{
    if (ecarts.empty())
        return;
    double plus_grand = 0;
    for (const Ecart& ecart : ecarts)
        plus_grand = std::max(plus_grand, std::fabs(ecart.valeur));
    if (!(plus_grand > 0) || !std::isfinite(plus_grand))
        plus_grand = 1;
    const int hauteur = static_cast<int>(ecarts.size()) * HAUTEUR_DE_BARRE + 4;
    // The axis stands at 430, with 210 units on each side whatever the signs, whereas
    // Ecrire_ecarts shares the room out by the values.
    const double axe = LARGEUR_D_ETIQUETTE + LARGEUR_DES_BARRES / 2.0;
    Ouvrir_dessin(tampon, LARGEUR_DU_DESSIN, hauteur, "Spécificités de part et d'autre de l'axe");
    int y = 2;
    for (const Ecart& ecart : ecarts) {
        const double valeur = std::isfinite(ecart.valeur) ? ecart.valeur : std::copysign(plus_grand, ecart.valeur);
        // With 8 as the largest, a value of -2 gives 2 * 210 / 8 = 52.5 units. A value of 0 still
        // gets a mark 1 unit wide, to the right of the axis.
        const double longueur = std::max(1.0, std::fabs(valeur) * (LARGEUR_DES_BARRES / 2.0) / plus_grand);
        Tampon bulle;
        Ajouter_texte_html(bulle, ecart.texte);
        Commencer_rangee(tampon, ecart.etiquette, bulle.texte, y);
        // A rectangle's width cannot be negative, so a bar to the left starts at its far end and
        // runs up to the axis: at 377.5 for a length of 52.5.
        Ajouter_rectangle(tampon, valeur < 0 ? "barre moins" : "barre", valeur < 0 ? axe - longueur : axe, y + 2,
                          longueur, HAUTEUR_DE_BARRE - 4);
        // The values stand in one column at x = 646, past the room of the bars, since bars end on
        // either side of the axis.
        Ajouter_texte_svg(tampon, LARGEUR_D_ETIQUETTE + LARGEUR_DES_BARRES + 6, y + HAUTEUR_DE_BARRE - 5, "start");
        Ajouter_texte_html(tampon, ecart.texte);
        Ajouter(tampon, "</text></g>\n");
        y += HAUTEUR_DE_BARRE;
    }
    // Drawn after the bars: SVG paints in document order, so the axis stays visible over their
    // edges.
    Ajouter_ligne(tampon, axe, 0, axe, hauteur);
    Ajouter(tampon, "\n</svg>\n");
}

// A cell is as dark as its occurrences against its row's fullest cell.
void Dessiner_bandes(Tampon& tampon, const std::vector<Bande>& bandes, std::string_view debut, std::string_view fin)
{
    if (bandes.empty())
        return;
    // The 22 units are the margin of 2 above the rows and 20 below them for the line and its two
    // marks.
    const int hauteur = static_cast<int>(bandes.size()) * HAUTEUR_DE_BARRE + 22;
    Ouvrir_dessin(tampon, LARGEUR_DU_DESSIN, hauteur, "Où chaque mot se trouve dans le texte");
    int y = 2;
    for (const Bande& bande : bandes) {
        // Taken anew for each row, so shades compare within a row and not between rows. Starting
        // from 1 avoids a division by 0 in a row whose cells are all empty.
        std::int64_t plus_plein = 1;
        for (std::int64_t n : bande.cases)
            plus_plein = std::max(plus_plein, n);
        Tampon bulle;
        Ajouter_entier(bulle, bande.nombre);
        Ajouter(bulle, " occurrences");
        Commencer_rangee(tampon, bande.etiquette, bulle.texte, y);
        // The cells share the 420 units equally, 60 of them taking 7 each. A row without cells
        // gets no step, and the loop below draws nothing for it.
        const double pas = bande.cases.empty() ? 0 : LARGEUR_DES_BARRES / static_cast<double>(bande.cases.size());
        for (std::size_t k = 0; k < bande.cases.size(); ++k) {
            if (bande.cases[k] == 0)
                continue;
            Ouvrir_rectangle(tampon, "case", LARGEUR_D_ETIQUETTE + pas * static_cast<double>(k), y + 2, pas,
                             HAUTEUR_DE_BARRE - 4);
            // The opacity, as an attribute: the page's policy allows no style in the markup.
            Ajouter(tampon, " fill-opacity=\"");
            // Runs from just above 0.25 to 1, so that the sparsest cell still shows against the
            // background: 1 occurrence where the fullest cell has 4 gives 0.25 + 0.75 / 4 =
            // 0.4375.
            Ajouter_decimal(tampon, 0.25 + 0.75 * static_cast<double>(bande.cases[k]) / static_cast<double>(plus_plein),
                            2);
            // This first bracket ends the tag that Ouvrir_rectangle left unfinished. The title
            // inside the cell gives its own count, in place of the row's tooltip.
            Ajouter(tampon, "\"><title>");
            Ajouter_entier(tampon, bande.cases[k]);
            Ajouter(tampon, "</title></rect>");
        }
        Ajouter_texte_svg(tampon, LARGEUR_D_ETIQUETTE + LARGEUR_DES_BARRES + 6, y + HAUTEUR_DE_BARRE - 5, "start");
        Ajouter_entier(tampon, bande.nombre);
        Ajouter(tampon, "</text></g>\n");
        y += HAUTEUR_DE_BARRE;
    }
    // After the loop `y` is the bottom of the last row: with three rows it is 56, the line lies at
    // 58 and the baseline of the marks at 72, in a height of 76.
    Ajouter_ligne(tampon, LARGEUR_D_ETIQUETTE, y + 2, LARGEUR_D_ETIQUETTE + LARGEUR_DES_BARRES, y + 2);
    Ajouter_texte_svg(tampon, LARGEUR_D_ETIQUETTE, y + 16, "start");
    Ajouter(tampon, "ligne ");
    Ajouter_texte_html(tampon, debut);
    Ajouter(tampon, "</text>");
    // Anchored by its end, so that the mark of the last line grows leftwards and stops where the
    // cells stop.
    Ajouter_texte_svg(tampon, LARGEUR_D_ETIQUETTE + LARGEUR_DES_BARRES, y + 16, "end");
    Ajouter(tampon, "ligne ");
    Ajouter_texte_html(tampon, fin);
    Ajouter(tampon, "</text>\n</svg>\n");
}

// The parts along the width, their labels under the axis when there is room for them.
void Dessiner_parcours(Tampon& tampon, const std::vector<Ecart>& etapes)
{
    // The plot runs from x = 60 to 700 and from y = 16 to 166; the figures of the scale go to its
    // left, the labels of the parts below it.
    constexpr int GAUCHE = 60;
    constexpr int LARGEUR = 640;
    constexpr int HAUT = 16;
    constexpr int HAUTEUR = 150;
    constexpr std::size_t ETIQUETTES = 24;
    if (etapes.empty())
        return;
    double plus_grand = 0;
    // Negative and non-finite values count as 0 here, as they do in `y` below, so the scale and
    // the points agree.
    for (const Ecart& etape : etapes)
        plus_grand = std::max(plus_grand, std::isfinite(etape.valeur) ? etape.valeur : 0.0);
    // When no value is above 0 the scale is set to 1, and every point lies on the axis.
    if (!(plus_grand > 0))
        plus_grand = 1;
    Ouvrir_dessin(tampon, LARGEUR_DU_DESSIN, HAUT + HAUTEUR + 40, "Parcours dans les parties");
    // The first part lies on the left edge and the last on the right: five parts fall at 60, 220,
    // 380, 540 and 700. A single part goes to the middle, 380, where the general formula would
    // divide by 0.
    const auto x = [&](std::size_t k) {
        return etapes.size() == 1 ? GAUCHE + LARGEUR / 2.0
                                  : GAUCHE + LARGEUR * static_cast<double>(k) / static_cast<double>(etapes.size() - 1);
    };
    // SVG's y grows downwards, so heights are taken off the axis at 166: with a largest of 4, a
    // value of 1 lies at 166 - 150 / 4 = 128.5, and the largest itself at 16.
    const auto y = [&](double valeur) {
        return HAUT + HAUTEUR - HAUTEUR * (std::isfinite(valeur) ? std::max(0.0, valeur) : 0.0) / plus_grand;
    };
    Ajouter_ligne(tampon, GAUCHE, HAUT + HAUTEUR, GAUCHE + LARGEUR, HAUT + HAUTEUR);
    Ajouter_texte_svg(tampon, GAUCHE - 6, HAUT + 4, "end");
    Ajouter_decimal(tampon, plus_grand, 2);
    Ajouter(tampon, "</text>");
    Ajouter_texte_svg(tampon, GAUCHE - 6, HAUT + HAUTEUR, "end");
    // Without fill="none" the area enclosed by the line would be painted. With a single part the
    // line has no length, and only the circle below shows it.
    Ajouter(tampon, "0</text>\n<polyline class=\"parcours\" fill=\"none\" stroke=\"#3f6fb5\" points=\"");
    for (std::size_t k = 0; k < etapes.size(); ++k) {
        Ajouter(tampon, k > 0 ? " " : "");
        Ajouter_decimal(tampon, x(k), 1);
        Ajouter(tampon, ",");
        Ajouter_decimal(tampon, y(etapes[k].valeur), 1);
    }
    Ajouter(tampon, "\"/>\n");
    // A second pass, so that the circles are painted over the line. Each tooltip gives the value
    // as its `texte` writes it, even where the point was brought back to the axis.
    for (std::size_t k = 0; k < etapes.size(); ++k) {
        Ajouter(tampon, "<circle class=\"point\" r=\"3\" fill=\"#3f6fb5\" cx=\"");
        Ajouter_decimal(tampon, x(k), 1);
        Ajouter(tampon, "\" cy=\"");
        Ajouter_decimal(tampon, y(etapes[k].valeur), 1);
        Ajouter(tampon, "\"><title>");
        Ajouter_etiquette(tampon, etapes[k].etiquette);
        Ajouter(tampon, " : ");
        Ajouter_texte_html(tampon, etapes[k].texte);
        Ajouter(tampon, "</title></circle>");
        // Up to 24 parts all get their label; beyond that only the two ends do, so of 30 parts the
        // first and the thirtieth. The others can still be read in their tooltips.
        if (etapes.size() <= ETIQUETTES || k == 0 || k + 1 == etapes.size()) {
            Ajouter_texte_svg(tampon, static_cast<int>(x(k)), HAUT + HAUTEUR + 16, "middle");
            Ajouter_etiquette(tampon, etapes[k].etiquette);
            Ajouter(tampon, "</text>");
        }
        Ajouter(tampon, "\n");
    }
    Ajouter(tampon, "</svg>\n");
}
