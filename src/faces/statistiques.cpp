#include "faces/statistiques.hpp"

#include "caracteres/caracteres.hpp"
#include "faces/ligne_de_commande.hpp"
#include "faces/parties.hpp"
#include "mots/mots.hpp"
#include "socle/page.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string_view>

#include <unistd.h>

namespace {

// A chart shows the first twenty entries unless -n says otherwise.
constexpr std::size_t PREMIERS_DU_GRAPHIQUE = 20;

// A last line without its line feed is still a line, as an editor shows it.
std::uint64_t Lignes(const Comptes& comptes, std::uint64_t taille)
{
    return comptes.sauts_de_ligne + (taille > 0 && comptes.dernier != '\n' ? 1 : 0);
}

void Ecrire_caracteres(const Options& options, const Tableau_occ& tableau, const Tableau_utf8& utf8)
{
    const Style style = Style_du_rapport(options);
    if (options.caracteres)
        Ecrire_total_caracteres(options.utf8 ? Nb_char_utf8(utf8, 1) : Nb_char(tableau, 1), style);
    if (options.occurrences && options.graphique) {
        if (options.utf8)
            Dessiner_occurrences_utf8(utf8, Premiers(options));
        else
            Dessiner_occurrences(tableau, Premiers(options));
    } else if (options.occurrences) {
        if (options.utf8)
            Ecrire_occurrences_utf8(utf8, options.premiers, style);
        else
            Ecrire_occurrences(tableau, options.premiers, style);
    }
}

// The field `formes` of a group: its forms with their counts, most frequent first.
void Ecrire_les_formes(Tampon& tampon, const Mot* mot, const void* contexte, Style style)
{
    const auto& formes = *static_cast<const Formes_des_groupes*>(contexte);
    const auto groupe = formes.find(mot->texte);
    if (style == Style::Html) {
        for (std::size_t k = 0; groupe != formes.end() && k < groupe->second.size(); ++k) {
            Ajouter(tampon, k > 0 ? ", " : "");
            Ajouter_texte_html(tampon, groupe->second[k].first);
            Ajouter(tampon, " (");
            Ajouter_entier(tampon, groupe->second[k].second);
            Ajouter(tampon, ")");
        }
        return;
    }
    if (style == Style::Json) {
        // An array of the forms, each with its count.
        Ajouter(tampon, "[");
        for (std::size_t k = 0; groupe != formes.end() && k < groupe->second.size(); ++k) {
            Ajouter(tampon, k > 0 ? ", {\"forme\": " : "{\"forme\": ");
            Ajouter_chaine_json(tampon, groupe->second[k].first);
            Ajouter(tampon, ", \"nombre\": ");
            Ajouter_entier(tampon, groupe->second[k].second);
            Ajouter(tampon, "}");
        }
        Ajouter(tampon, "]");
        return;
    }
    if (groupe == formes.end())
        return;
    for (std::size_t k = 0; k < groupe->second.size(); ++k) {
        if (k > 0)
            Ajouter(tampon, ",");
        Ajouter_mot(tampon, groupe->second[k].first, style);
        Ajouter(tampon, ":");
        Ajouter_entier(tampon, groupe->second[k].second);
    }
}

void Ecrire_mots(const Options& options, Liste_mots& liste, bool vide, std::uint64_t lignes,
                 const Formes_des_groupes* formes)
{
    const Style style = Style_du_rapport(options);
    // The sentence that the word menu writes under itself for an empty file, before what
    // its choices write.
    if (vide && !En_colonnes(style) && style != Style::Json && style != Style::Html
        && (options.mots || options.frequences || options.longueur))
        Ecrire_texte_vide();
    if (options.mots)
        Ecrire_nombre_de_mots(Nb_mot(liste, 1), style);
    if (options.frequences && options.graphique)
        Dessiner_frequences(liste, Premiers(options));
    else if (options.frequences && formes != nullptr
             && (En_colonnes(style) || style == Style::Json || style == Style::Html)) {
        const Colonne_en_plus colonne{"formes", Ecrire_les_formes, formes};
        Ecrire_frequences(liste, options.premiers, style, &colonne);
    } else if (options.frequences)
        Ecrire_frequences(liste, options.premiers, style);
    if (options.longueur)
        Ecrire_moyenne(liste, style, options.regle);
    if (options.resume)
        Ecrire_resume(liste, lignes, style, options.regle, options.vides != nullptr);
}

}  // namespace

std::size_t Premiers(const Options& options)
{
    return options.graphique && !options.premiers_donne ? PREMIERS_DU_GRAPHIQUE : options.premiers;
}

Style Style_du_rapport(const Options& options)
{
    if (options.style)
        return *options.style;
    if (options.json)
        return Style::Json;
    if (options.html)
        return Style::Html;
    if (options.tsv)
        return isatty(STDOUT_FILENO) == 1 ? Style::Tsv_lisible : Style::Tsv;
    return isatty(STDOUT_FILENO) == 1 ? Style::Terminal : Style::Texte;
}

namespace {

// The page's title: the text, or the texts of a corpus, by their names.
std::string Titre_de_la_page(const Options& options)
{
    constexpr std::size_t NOMMES = 3;
    const auto nom
        = [](const std::string& fichier) { return fichier == "-" ? std::string("entrée standard") : fichier; };
    if (options.fusionner)
        return "Statistiques de la réunion de " + std::to_string(options.partiels.size()) + " comptages partiels";
    if (options.fichiers.size() > NOMMES)
        return "Statistiques d'un corpus de " + std::to_string(options.fichiers.size()) + " textes";
    std::string titre = "Statistiques de ";
    for (std::size_t k = 0; k < options.fichiers.size(); ++k)
        titre += (k > 0 ? ", " : "") + nom(options.fichiers[k]);
    return options.fichiers.empty() ? titre + nom("-") : titre;
}

// The rule of the counts, in words.
std::string Regle_de_la_page(const Options& options)
{
    std::string regle = options.regle.lettres ? "Mots : suites de lettres (-L)" : "Mots : suites d'octets entre blancs";
    regle += options.regle.ignorer_casse ? ", casse ignorée (-i)" : ", casse gardée";
    regle += options.utf8 ? " ; caractères lus en UTF-8 (-u)." : " ; caractères : les octets.";
    if (options.segments > 0)
        regle += " Segments de " + std::to_string(options.segments) + " mots.";
    return regle;
}

}  // namespace

void Ouvrir_le_document(const Options& options)
{
    Tampon tampon;
    if (options.html) {
        Ouvrir_la_page(tampon, Titre_de_la_page(options), Regle_de_la_page(options));
        Ecrire(tampon);
        return;
    }
    Ajouter(tampon, "{\"regle\": {\"mots\": ");
    Ajouter(tampon, options.regle.lettres ? "\"lettres\"" : "\"octets\"");
    Ajouter(tampon, ", \"casse\": ");
    Ajouter(tampon, options.regle.ignorer_casse ? "\"ignoree\"" : "\"gardee\"");
    Ajouter(tampon, ", \"caracteres\": ");
    Ajouter(tampon, options.utf8 ? "\"utf8\"" : "\"octets\"");
    if (options.segments > 0) {
        Ajouter(tampon, ", \"segments\": ");
        Ajouter_entier(tampon, static_cast<std::int64_t>(options.segments));
    }
    Ajouter(tampon, "}");
    Ecrire(tampon);
}

namespace {

void Ecrire_le_reste(const Options& options, Comptes& comptes, std::uint64_t taille, const Formes_des_groupes* formes)
{
    Ecrire_caracteres(options, comptes.octets, comptes.utf8);
    if (options.vides) {
        Taire_les_mots_vides(comptes.liste, *options.vides);
        Taire_les_segments_vides(comptes.segments, *options.vides);
    }
    if (Cote_mots(options))
        Ecrire_mots(options, comptes.liste, taille == 0, Lignes(comptes, taille), formes);
    if (options.segments > 0 && options.graphique)
        Dessiner_segments(comptes.segments, Premiers(options));
    else if (options.segments > 0)
        Ecrire_segments(comptes.segments, options.premiers, Style_du_rapport(options), options.segments);
}

}  // namespace

void Ecrire_statistiques(const Options& options, Comptes& comptes, std::uint64_t taille,
                         const Formes_des_groupes* formes)
{
    // With parts, the report opens the document before the first of them.
    const Style style = Style_du_rapport(options);
    if ((style == Style::Json || style == Style::Html) && !Des_parties(options))
        Ouvrir_le_document(options);
    Ecrire_le_reste(options, comptes, taille, formes);
}

void Fermer_le_document(const Options& options)
{
    // Not by Style_du_rapport, whose isatty would leave errno that of no terminal, where
    // Fin_de_sortie next says why the output failed.
    if (options.json)
        std::fputs("\n}\n", stdout);
    if (options.html) {
        Tampon tampon;
        Fermer_la_page(tampon);
        Ecrire(tampon);
    }
}

void Ecrire_les_specificites(const Options& options, const Liste_mots& texte, Autre_indexe& autre,
                             const std::string* nom, bool en_tete)
{
    // -n N keeps the N most over-used words and the N most under-used, stop words aside.
    std::vector<Specifique> toutes = Specificites_indexees(texte, autre, options.seuil, Fils(options));
    if (options.vides)
        std::erase_if(toutes, [&](const Specifique& s) { return Est_vide(*options.vides, s.mot->texte); });
    const std::vector<Specifique> liste = Premiers_de_chaque_signe(toutes, Premiers(options));
    const std::size_t tous = std::numeric_limits<std::size_t>::max();
    if (options.graphique)
        Dessiner_specificites(liste, tous);
    else
        Ecrire_specificites(liste, tous, Style_du_rapport(options), nom, en_tete);
}

void Ecrire_le_titre(std::string_view genre, const std::string& nom, Style style)
{
    Tampon tampon;
    Ajouter(tampon, genre);
    Ajouter_mot(tampon, nom, style);
    Ajouter(tampon, " :\n");
    Ecrire(tampon);
}

void Ecrire_la_partie(const Options& options, const std::string& nom, const Liste_mots& partie, Autre_indexe& corpus,
                      bool premiere)
{
    // Under --parties, the part's statistics stand under its name already; in a page, the
    // section of its specificities is named after it.
    if (!options.tsv && !options.parties && !options.html && !options.json)
        Ecrire_le_titre("Partie ", nom, Style_du_rapport(options));
    Ecrire_les_specificites(options, partie, corpus, &nom, premiere);
}

namespace {

// The headers of the rows that a report writes; every other row is one of data.
bool En_tete_de_colonnes(std::string_view ligne)
{
    return ligne == "caractere\tnombre\tpourcentage" || ligne == "mot\tnombre\tpourcentage"
        || ligne == "segment\tnombre\tpourcentage";
}

// The rows held in `tenu`, each given a first column: `partie` in a header, else the part.
bool Ajouter_la_colonne(std::FILE* tenu, const std::string& partie, Style style)
{
    std::rewind(tenu);
    Tampon tampon;
    char* ligne = nullptr;
    std::size_t taille = 0;
    bool ecrit = true;
    for (ssize_t lu; ecrit && (lu = getline(&ligne, &taille, tenu)) > 0;) {
        const std::string_view texte(ligne, static_cast<std::size_t>(lu));
        if (En_tete_de_colonnes(texte.substr(0, texte.size() - (texte.back() == '\n' ? 1 : 0))))
            Ajouter(tampon, "partie\t");
        else {
            Ajouter_mot(tampon, partie, style);
            Ajouter(tampon, "\t");
        }
        Ajouter(tampon, texte);
        ecrit = Ecrire_si_plein(tampon);
    }
    std::free(ligne);
    // A failure of standard output is Fin_de_sortie's to say.
    Ecrire(tampon);
    return std::ferror(tenu) == 0;
}

}  // namespace

namespace {

// Standard output given to `tenu` while `ecrire` writes; false, with errno, when it could not
// be, or when what failed then was the temporary file, not the output.
bool Ecrire_a_part(std::FILE* tenu, const std::function<void()>& ecrire)
{
    std::fflush(stdout);
    const int sortie = dup(STDOUT_FILENO);
    if (sortie < 0 || dup2(fileno(tenu), STDOUT_FILENO) < 0) {
        const int erreur = errno;
        if (sortie >= 0)
            close(sortie);
        errno = erreur;
        return false;
    }
    ecrire();
    std::fflush(stdout);
    dup2(sortie, STDOUT_FILENO);
    close(sortie);
    const bool a_part = std::ferror(stdout) == 0;
    std::clearerr(stdout);
    if (!a_part)
        errno = EIO;
    return a_part;
}

// The page held in `tenu`, its names of sections and tables left to the whole's statistics:
// each ` id="` becomes ` data-id="`, which only the page's own markup can hold (a text's
// quotes are escaped).
bool Recopier_sans_noms(std::FILE* tenu)
{
    constexpr std::string_view NOM = " id=\"";
    std::rewind(tenu);
    Tampon tampon;
    char* ligne = nullptr;
    std::size_t taille = 0;
    bool ecrit = true;
    for (ssize_t lu; ecrit && (lu = getline(&ligne, &taille, tenu)) > 0;) {
        std::string_view texte(ligne, static_cast<std::size_t>(lu));
        for (std::size_t k; (k = texte.find(NOM)) != std::string_view::npos;) {
            Ajouter(tampon, texte.substr(0, k));
            Ajouter(tampon, " data-id=\"");
            texte.remove_prefix(k + NOM.size());
        }
        Ajouter(tampon, texte);
        ecrit = Ecrire_si_plein(tampon);
    }
    std::free(ligne);
    Ecrire(tampon);
    return std::ferror(tenu) == 0;
}

// In a page, each part's statistics are a section of their own, after which come the whole's
// under their own names.
bool Ecrire_la_partie_en_page(const Options& options, Comptes& comptes, std::uint64_t taille, const std::string* nom)
{
    Tampon tampon;
    Ouvrir_section(tampon, "", nom != nullptr ? "Partie " + *nom : std::string("Ensemble du corpus"));
    Ecrire(tampon);
    bool ecrite = true;
    if (nom == nullptr) {
        Ecrire_le_reste(options, comptes, taille, nullptr);
    } else if (std::ferror(stdout) == 0) {
        std::FILE* tenu = Fichier_temporaire();
        ecrite = tenu != nullptr && Ecrire_a_part(tenu, [&] { Ecrire_le_reste(options, comptes, taille, nullptr); })
            && Recopier_sans_noms(tenu);
        if (!ecrite && errno == 0)
            errno = EIO;
        if (tenu != nullptr)
            std::fclose(tenu);
    }
    Fermer_section(tampon);
    Ecrire(tampon);
    return ecrite;
}

}  // namespace

namespace {

bool Parties_dans_le_document(const Options& options)
{
    return options.json && (options.parties || options.specificites_des_parties);
}

}  // namespace

void Ouvrir_la_partie_du_document(const Options& options, const std::string& nom, bool premiere)
{
    if (!Parties_dans_le_document(options))
        return;
    Tampon tampon;
    Ajouter(tampon, premiere ? ",\n\"parties\": [\n{\"partie\": " : ",\n{\"partie\": ");
    Ajouter_chaine_json(tampon, nom);
    Ecrire(tampon);
}

void Fermer_la_partie_du_document(const Options& options)
{
    if (Parties_dans_le_document(options))
        std::fputs("}", stdout);
}

void Fermer_les_parties_du_document(const Options& options, bool une_partie)
{
    if (Parties_dans_le_document(options))
        std::fputs(une_partie ? "\n]" : ",\n\"parties\": []", stdout);
}

bool Ecrire_statistiques_de_la_partie(const Options& options, Comptes& comptes, std::uint64_t taille,
                                      const std::string* nom)
{
    const Style style = Style_du_rapport(options);
    // In JSON, the part's members are those of its object, the whole's those of the document.
    if (style == Style::Json) {
        Ecrire_le_reste(options, comptes, taille, nullptr);
        return true;
    }
    if (style == Style::Html)
        return Ecrire_la_partie_en_page(options, comptes, taille, nom);
    if (!En_colonnes(style)) {
        if (nom != nullptr)
            Ecrire_le_titre("Partie ", *nom, style);
        else
            Ecrire_le_titre("Ensemble", "", style);
        Ecrire_statistiques(options, comptes, taille);
        return true;
    }
    // The rows are written aside, standard output given to a temporary file, and come back
    // with their first column: the writers of the rows need not know of parts.
    if (std::ferror(stdout) != 0)
        return true;  // the output has failed already: nothing more is written
    std::FILE* tenu = Fichier_temporaire();
    if (tenu == nullptr)
        return false;
    Options selon = options;
    selon.style = style;
    const bool repris = Ecrire_a_part(tenu, [&] { Ecrire_statistiques(selon, comptes, taille); })
        && Ajouter_la_colonne(tenu, nom != nullptr ? *nom : "*", style);
    const int erreur = errno;
    std::fclose(tenu);
    errno = repris ? erreur : (erreur != 0 ? erreur : EIO);
    return repris;
}
