/*
 * Builds a table of words by parts through a temporary file: each part adds one run of cells, and
 * the rows come out by merging these runs with a heap. With a corpus known beforehand, the calls
 * go from Commencer_tableau to one Ajouter_colonne per part, then Ecrire_tableau. Without one,
 * they start from Commencer_tableau_sans_corpus, each column is preceded by
 * Numeroter_les_nouveaux, and Ranger_le_tableau turns the numbers into rows before the writing.
 * `debuts` ties the steps together, since it alone says where one run ends and the next begins.
 */
#include "analyses/tableau.hpp"

#include "analyses/vides.hpp"
#include "mots/mots.hpp"
#include "socle/page.hpp"

#include <algorithm>
#include <cerrno>
#include <queue>
#include <utility>

namespace {

// Written to the file as raw bytes, so a cell's offset is its index times sizeof(Cellule). `ligne`
// holds a word's number until Ranger_le_tableau has replaced it with a row.
struct Cellule {
    std::uint32_t ligne;
    std::uint32_t partie;
    std::int64_t nombre;
};

// One part's run read back a piece at a time.
struct Curseur {
    std::uint64_t prochaine;  // the next cell to read, in cells from the file's start
    // One past the run's last cell; equal to `prochaine` from the start when the part has no
    // cells.
    std::uint64_t fin;
    std::vector<Cellule> lues;
    std::size_t place = 0;
};

// One piece per part is in memory during the merge: at 16 bytes a cell, 8 KiB each, so about 8 MiB
// for a thousand parts.
constexpr std::size_t CELLULES_PAR_LECTURE = 512;

// Cannot be a real row: Classer_les_lignes keeps at most 0xFFFFFFFF rows, so the last index is
// 0xFFFFFFFE.
constexpr std::uint32_t AUCUN_RANG = 0xFFFFFFFF;

// The cell under the cursor, read in when its piece is used up; false at the run's end or on
// a read error (errno in `erreur`).
bool Cellule_courante(std::FILE* fichier, Curseur& curseur, int& erreur)
{
    if (curseur.place < curseur.lues.size())
        return true;
    // The run's end leaves `erreur` untouched, which is how callers tell it from a failed read.
    if (curseur.prochaine >= curseur.fin)
        return false;
    // The last piece is cut at the run's end, so as not to read into the next part: 1300 cells
    // come as 512, 512 and 276.
    const auto n
        = static_cast<std::size_t>(std::min<std::uint64_t>(CELLULES_PAR_LECTURE, curseur.fin - curseur.prochaine));
    curseur.lues.resize(n);
    // All the cursors share one stream, so each read must first seek to its own place.
    if (std::fseek(fichier, static_cast<long>(curseur.prochaine * sizeof(Cellule)), SEEK_SET) != 0
        || std::fread(curseur.lues.data(), sizeof(Cellule), n, fichier) != n) {
        // A short read at the end of the file may leave errno at 0; EIO keeps the failure visible
        // to callers that test `erreur`.
        erreur = errno != 0 ? errno : EIO;
        return false;
    }
    curseur.prochaine += n;
    curseur.place = 0;
    return true;
}

}  // namespace

namespace {

// The rows: the corpus's ranking, as -f gives it whatever was written of it before, its stop
// words left out.
void Classer_les_lignes(Tableau_lexical& tableau, Liste_mots& corpus, std::size_t premiers)
{
    // The clearing has to come before the stop words are marked, as both use `deja_affiche`: the
    // other way round, it would wipe their marks and bring them back into the ranking.
    for (Mot* mot = corpus.tete; mot != nullptr; mot = mot->suivant)
        mot->deja_affiche = 0;
    if (tableau.vides != nullptr && tableau.de_segments)
        Taire_les_segments_vides(corpus, *tableau.vides);
    else if (tableau.vides != nullptr)
        Taire_les_mots_vides(corpus, *tableau.vides);
    const Ordre ordre = Ordre_frequence(corpus);
    const std::size_t lignes = std::min({ordre.size(), premiers, std::size_t{0xFFFFFFFF}});
    // The rows point into the corpus's list, which must therefore outlive the table's writing.
    tableau.lignes.assign(ordre.begin(), ordre.begin() + static_cast<std::ptrdiff_t>(lignes));
}

// The cells [debut, fin) of the file, each given its row by `rang_du_numero` (none: left
// out), sorted, written at the end of `vers`; false with errno on a read or write error.
bool Ranger_une_serie(std::FILE* de, std::uint64_t debut, std::uint64_t fin,
                      const std::vector<std::uint32_t>& rang_du_numero, std::FILE* vers, std::uint64_t& ecrites)
{
    std::vector<Cellule> cellules(static_cast<std::size_t>(fin - debut));
    if (!cellules.empty()
        && (std::fseek(de, static_cast<long>(debut * sizeof(Cellule)), SEEK_SET) != 0
            || std::fread(cellules.data(), sizeof(Cellule), cellules.size(), de) != cellules.size())) {
        errno = errno != 0 ? errno : EIO;
        return false;
    }
    // Compacts in place: `gardees` never passes the cell being read, so no unread cell is
    // overwritten. If numbers 7, 2 and 9 have rows 1, none and 0, the cells left have rows 1 and
    // 0, and the sort puts them as 0, 1.
    std::size_t gardees = 0;
    for (const Cellule& cellule : cellules)
        if (rang_du_numero[cellule.ligne] != AUCUN_RANG)
            cellules[gardees++] = {rang_du_numero[cellule.ligne], cellule.partie, cellule.nombre};
    cellules.resize(gardees);
    std::sort(cellules.begin(), cellules.end(), [](const Cellule& a, const Cellule& b) { return a.ligne < b.ligne; });
    // Runs are appended end to end, so that `ecrites`, the cells written so far, is also where the
    // next run starts.
    if (std::fseek(vers, 0, SEEK_END) != 0
        || (!cellules.empty()
            && std::fwrite(cellules.data(), sizeof(Cellule), cellules.size(), vers) != cellules.size()))
        return false;
    ecrites += cellules.size();
    return true;
}

}  // namespace

bool Commencer_tableau(Tableau_lexical& tableau, Liste_mots& corpus, std::size_t premiers)
{
    Classer_les_lignes(tableau, corpus, premiers);
    tableau.rang.reserve(tableau.lignes.size());
    // The keys are views of the words' own texts, not copies, so those texts must stay in place as
    // long as `rang` is used.
    for (std::size_t k = 0; k < tableau.lignes.size(); ++k)
        tableau.rang.emplace(std::string_view(tableau.lignes[k]->texte), static_cast<std::uint32_t>(k));
    tableau.cellules = Fichier_temporaire();
    // One entry more than there are columns: parts of 3, 0 and 5 cells give 0, 3, 3, 8.
    tableau.debuts.assign(1, 0);
    return tableau.cellules != nullptr;
}

bool Commencer_tableau_sans_corpus(Tableau_lexical& tableau)
{
    tableau.par_numeros = true;
    tableau.cellules = Fichier_temporaire();
    tableau.debuts.assign(1, 0);
    return tableau.cellules != nullptr;
}

// A new word's number is the size of `rang` before it goes in: after 5 words, three new ones get
// 5, 6 and 7. A word already there keeps its number and uses none up. With `ancienne_tete` null,
// the whole list is numbered.
void Numeroter_les_nouveaux(Tableau_lexical& tableau, const Liste_mots& corpus, const Mot* ancienne_tete)
{
    // The list runs from the last word come in to the first: the new ones are before the old
    // head, and their texts stay where the corpus keeps them.
    for (const Mot* mot = corpus.tete; mot != ancienne_tete && mot != nullptr; mot = mot->suivant)
        tableau.rang.emplace(std::string_view(mot->texte), static_cast<std::uint32_t>(tableau.rang.size()));
}

bool Ranger_le_tableau(Tableau_lexical& tableau, Liste_mots& corpus, std::size_t premiers)
{
    Classer_les_lignes(tableau, corpus, premiers);
    // Words that are not among the rows, whether stop words or beyond `premiers`, keep AUCUN_RANG,
    // and their cells are dropped.
    std::vector<std::uint32_t> rang_du_numero(tableau.rang.size(), AUCUN_RANG);
    // `at` throws for a word without a number, so each ranked word must have gone through
    // Numeroter_les_nouveaux.
    for (std::size_t k = 0; k < tableau.lignes.size(); ++k)
        rang_du_numero[tableau.rang.at(std::string_view(tableau.lignes[k]->texte))] = static_cast<std::uint32_t>(k);
    tableau.rang = {};
    std::FILE* ranges = Fichier_temporaire();
    // A stream that was being written must be flushed or repositioned before it is read.
    if (ranges == nullptr || std::fflush(tableau.cellules) != 0) {
        tableau.erreur = errno;
        if (ranges != nullptr)
            std::fclose(ranges);
        return false;
    }
    // The starts are counted afresh, because dropped cells make the runs shorter.
    std::vector<std::uint64_t> debuts(1, 0);
    std::uint64_t ecrites = 0;
    for (std::size_t p = 0; p + 1 < tableau.debuts.size(); ++p) {
        if (!Ranger_une_serie(tableau.cellules, tableau.debuts[p], tableau.debuts[p + 1], rang_du_numero, ranges,
                              ecrites)) {
            tableau.erreur = errno;
            std::fclose(ranges);
            return false;
        }
        debuts.push_back(ecrites);
    }
    // The old file is given up only once each run has been copied; on an earlier failure it stays
    // in `tableau.cellules` for Fermer_tableau to close.
    std::fclose(tableau.cellules);
    tableau.cellules = ranges;
    tableau.debuts = std::move(debuts);
    tableau.par_numeros = false;
    return true;
}

bool Ajouter_colonne(Tableau_lexical& tableau, const std::string& nom, const Liste_mots& partie)
{
    const auto numero = static_cast<std::uint32_t>(tableau.parties.size());
    tableau.parties.push_back(nom);
    std::vector<Cellule> cellules;
    // A word without an entry in `rang` is skipped silently, so a table fed by its parts needs
    // them numbered first. Absent words get no cell either: Ecrire_tableau supplies their zeros.
    for (const Mot* mot = partie.tete; mot != nullptr; mot = mot->suivant)
        if (const auto trouve = tableau.rang.find(std::string_view(mot->texte)); trouve != tableau.rang.end())
            cellules.push_back({trouve->second, numero, mot->nb});
    // The merge relies on this order when `rang` holds rows; when it holds numbers,
    // Ranger_le_tableau sorts again by row.
    std::sort(cellules.begin(), cellules.end(), [](const Cellule& a, const Cellule& b) { return a.ligne < b.ligne; });
    // A part without any of the rows' words has no cell to write.
    if (!cellules.empty()
        && std::fwrite(cellules.data(), sizeof(Cellule), cellules.size(), tableau.cellules) != cellules.size()) {
        tableau.erreur = errno;
        return false;
    }
    // An empty part repeats the previous end, which keeps `debuts` in step with `parties`.
    tableau.debuts.push_back(tableau.debuts.back() + cellules.size());
    return true;
}

namespace {

// The header: in a page, the section and its table, each part's name escaped.
void Ecrire_en_tete_du_tableau(Tampon& tampon, const Tableau_lexical& tableau, const char* premiere, Style style)
{
    if (style == Style::Json) {
        Ajouter_membre_json(tampon, std::string(premiere) == "mot" ? "tableau" : "tableau_segments");
        Ajouter(tampon, "{\"parties\": [");
        for (std::size_t k = 0; k < tableau.parties.size(); ++k) {
            Ajouter(tampon, k > 0 ? ", " : "");
            Ajouter_chaine_json(tampon, tableau.parties[k]);
        }
        // The array and its object stay open here; Ecrire_tableau closes them after the last row.
        Ajouter(tampon, "], \"lignes\": [");
        return;
    }
    if (style != Style::Html) {
        Ajouter(tampon, premiere);
        for (const std::string& partie : tableau.parties) {
            Ajouter(tampon, "\t");
            Ajouter_mot(tampon, partie, style);
        }
        Ajouter(tampon, "\ttotal\n");
        return;
    }
    const std::string quoi = std::string(premiere) == "mot" ? "mots" : "segments";
    Ouvrir_section(tampon, "tableau-" + quoi, "Le tableau lexical des " + quoi);
    Ajouter(tampon, "<table class=\"triable\" id=\"table-tableau-");
    Ajouter(tampon, quoi);
    Ajouter(tampon, "\"><thead><tr><th data-colonne=\"");
    Ajouter(tampon, premiere);
    Ajouter(tampon, "\">");
    Ajouter(tampon, premiere);
    Ajouter(tampon, "</th>");
    for (const std::string& partie : tableau.parties) {
        Ajouter(tampon, "<th>");
        Ajouter_texte_html(tampon, partie);
        Ajouter(tampon, "</th>");
    }
    Ajouter(tampon, "<th data-colonne=\"total\">total</th></tr></thead>\n<tbody>\n");
}

// A row in JSON: the word, its count in each part, its total.
void Ajouter_ligne_json(Tampon& tampon, const char* premiere, const Mot* mot, const std::vector<std::int64_t>& ligne,
                        bool premiere_ligne)
{
    Ajouter(tampon, premiere_ligne ? "\n{\"" : ",\n{\"");
    Ajouter(tampon, premiere);
    Ajouter(tampon, "\": ");
    Ajouter_chaine_json(tampon, mot->texte);
    Ajouter(tampon, ", \"nombres\": [");
    for (std::size_t k = 0; k < ligne.size(); ++k) {
        Ajouter(tampon, k > 0 ? ", " : "");
        Ajouter_entier(tampon, ligne[k]);
    }
    Ajouter(tampon, "], \"total\": ");
    // The total is the word's count in the corpus, not a sum of the cells before it.
    Ajouter_entier(tampon, mot->nb);
    Ajouter(tampon, "}");
}

}  // namespace

bool Ecrire_tableau(Tableau_lexical& tableau, const char* premiere, Style style)
{
    Tampon tampon;
    const bool page = style == Style::Html;
    Ecrire_en_tete_du_tableau(tampon, tableau, premiere, style);
    if (std::fflush(tableau.cellules) != 0) {
        tableau.erreur = errno;
        return false;
    }
    // The parts' runs merged by row: the smallest row under a cursor comes first.
    std::vector<Curseur> curseurs;
    for (std::size_t p = 0; p + 1 < tableau.debuts.size(); ++p)
        curseurs.push_back({tableau.debuts[p], tableau.debuts[p + 1], {}, 0});
    using Tete = std::pair<std::uint32_t, std::size_t>;  // a cursor's row, and the cursor
    // std::greater puts the smallest row on top; equal rows come out in the order of the parts.
    std::priority_queue<Tete, std::vector<Tete>, std::greater<>> tetes;
    for (std::size_t c = 0; c < curseurs.size(); ++c)
        if (Cellule_courante(tableau.cellules, curseurs[c], tableau.erreur))
            tetes.push({curseurs[c].lues[curseurs[c].place].ligne, c});
    // The loop above passes over empty runs and failed reads alike, and only `erreur` tells them
    // apart. It must be 0 on entry, or an earlier error would stop the writing here.
    if (tableau.erreur != 0)
        return false;
    std::vector<std::int64_t> ligne(tableau.parties.size(), 0);
    for (std::uint32_t r = 0; r < tableau.lignes.size(); ++r) {
        std::fill(ligne.begin(), ligne.end(), 0);
        // Takes each part that has row `r`: if parts 0 and 2 of three have it 4 times and once,
        // `ligne` becomes 4, 0, 1. Parts not on top of the heap keep the 0 of the fill.
        while (!tetes.empty() && tetes.top().first == r) {
            Curseur& curseur = curseurs[tetes.top().second];
            const std::size_t c = tetes.top().second;
            tetes.pop();
            // This refers into the cursor's piece, which Cellule_courante may refill, so the count
            // is copied out before that call.
            const Cellule& cellule = curseur.lues[curseur.place++];
            ligne[cellule.partie] = cellule.nombre;
            // The cursor goes back with its next row, which comes later since the run is sorted;
            // at the run's end it simply leaves the heap.
            if (Cellule_courante(tableau.cellules, curseur, tableau.erreur))
                tetes.push({curseur.lues[curseur.place].ligne, c});
            else if (tableau.erreur != 0)
                return false;
        }
        if (style == Style::Json) {
            Ajouter_ligne_json(tampon, premiere, tableau.lignes[r], ligne, r == 0);
            if (!Ecrire_si_plein(tampon))
                return false;
            continue;
        }
        Ajouter(tampon, page ? DEBUT_DE_RANGEE : "");
        Ajouter_mot(tampon, tableau.lignes[r]->texte, style);
        for (const std::int64_t nombre : ligne) {
            Ajouter(tampon, page ? ENTRE_CELLULES_NOMBRE : "\t");
            Ajouter_entier(tampon, nombre);
        }
        Ajouter(tampon, page ? ENTRE_CELLULES_NOMBRE : "\t");
        Ajouter_entier(tampon, tableau.lignes[r]->nb);
        Ajouter(tampon, page ? FIN_DE_RANGEE : "\n");
        if (!Ecrire_si_plein(tampon))
            return false;
    }
    if (page) {
        Fermer_table(tampon);
        Fermer_section(tampon);
    }
    // With no rows, the array closes at once as `[]`.
    if (style == Style::Json)
        Ajouter(tampon, tableau.lignes.empty() ? "]}" : "\n]}");
    return Ecrire(tampon);
}

void Fermer_tableau(Tableau_lexical& tableau)
{
    // The handle is null after a failed start or an earlier call, and setting it to null below
    // makes a second call harmless.
    if (tableau.cellules != nullptr)
        std::fclose(tableau.cellules);
    tableau.cellules = nullptr;
}
