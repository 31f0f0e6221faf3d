#include "mots/mots.hpp"

#include "entree/lecture.hpp"
#include "socle/graphique.hpp"
#include "socle/page.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// 0.0 / 0.0 must be computed when the program runs, as the platform computes it (a NaN with
// its sign bit set on x86-64), not folded by the compiler into a NaN of its own.
double Diviser(std::int64_t dividende, std::int64_t diviseur)
{
    volatile double haut = static_cast<double>(dividende);
    volatile double bas = static_cast<double>(diviseur);
    return haut / bas;
}

// What follows the word in its line, which depends on its count alone: the ranking gives
// the words of one count one after the other, so it is built once for each count.
void Fin_de_ligne(Tampon& fin, std::int64_t nb, std::int64_t total, Style style)
{
    fin.texte.clear();
    const double pourcentage = static_cast<double>(nb) * 100.0 / static_cast<double>(total);
    Ajouter(fin, En_colonnes(style) ? "\t" : " apparait ");
    Ajouter_entier(fin, nb);
    Ajouter(fin, En_colonnes(style) ? "\t" : " fois et a comme pourcentage relatif ");
    Ajouter_decimal(fin, pourcentage);
    Ajouter(fin, En_colonnes(style) ? "\n" : " %\n");
}

void Ligne_de_frequence(Tampon& tampon, const Mot* mot, const Tampon& fin, Style style, const char* debut)
{
    if (!En_colonnes(style))
        Ajouter(tampon, debut);
    Ajouter_mot(tampon, mot->texte, style);
    Ajouter(tampon, fin.texte);
}

// The ranking as a member of a JSON document: `nom`, an array of objects, each entry's
// `champ`, nombre and pourcentage (and the extra column's), one a line.
void Ecrire_un_classement_json(Liste_mots& liste, std::size_t limite, const char* nom, const char* champ,
                               std::int64_t minimum, const Colonne_en_plus* plus)
{
    const std::int64_t total = Nb_mot(liste, 1);
    Tampon tampon;
    Ajouter_membre_json(tampon, nom);
    Ajouter(tampon, "[");
    const Ordre ordre = Ordre_frequence(liste);
    std::size_t i = 0;
    for (; i < ordre.size() && i < limite && ordre[i]->nb >= minimum; ++i) {
        Mot* mot = ordre[i];
        mot->deja_affiche = 1;
        Ajouter(tampon, i == 0 ? "\n{\"" : ",\n{\"");
        Ajouter(tampon, champ);
        Ajouter(tampon, "\": ");
        Ajouter_chaine_json(tampon, mot->texte);
        Ajouter(tampon, ", \"nombre\": ");
        Ajouter_entier(tampon, mot->nb);
        Ajouter(tampon, ", \"pourcentage\": ");
        Ajouter_decimal_json(tampon, static_cast<double>(mot->nb) * 100.0 / static_cast<double>(total));
        if (plus != nullptr) {
            Ajouter(tampon, ", \"");
            Ajouter(tampon, plus->titre);
            Ajouter(tampon, "\": ");
            plus->ecrire(tampon, mot, plus->contexte, Style::Json);
        }
        Ajouter(tampon, "}");
        if (!Ecrire_si_plein(tampon))
            return;
    }
    Ajouter(tampon, i > 0 ? "\n]" : "]");
    Ecrire(tampon);
}

// A page's picture draws the head of a ranking; its table holds every row shown.
constexpr std::size_t BARRES_DE_LA_PAGE = 30;

// The entries of a ranking that are shown: the first `limite`, of `minimum` occurrences at least.
std::size_t Montres(const Ordre& ordre, std::size_t limite, std::int64_t minimum)
{
    std::size_t n = 0;
    while (n < ordre.size() && n < limite && ordre[n]->nb >= minimum)
        ++n;
    return n;
}

// The bars of its first `n` entries, of `total` words in all: those of -g and of a page.
std::vector<Barre> Barres_du_classement(const Ordre& ordre, std::size_t n, std::int64_t total)
{
    std::vector<Barre> barres;
    barres.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        barres.push_back({Caracteres_du_mot(ordre[i]->texte), ordre[i]->nb,
                          static_cast<double>(ordre[i]->nb) * 100.0 / static_cast<double>(total)});
    return barres;
}

// The ranking as a section of the page: its head as bars, then the table of its rows, with
// the figures of -t and a field that filters it.
void Ecrire_un_classement_html(Liste_mots& liste, std::size_t limite, const char* en_tete, std::int64_t minimum,
                               const Colonne_en_plus* plus, std::size_t longueur)
{
    const bool mots = std::string_view(en_tete).starts_with("mot\t");
    const std::int64_t total = Nb_mot(liste, 1);
    const Ordre ordre = Ordre_frequence(liste);
    const std::size_t n = Montres(ordre, limite, minimum);
    Tampon tampon;
    const std::string mots_par_segment = std::to_string(longueur);
    if (mots)
        Ouvrir_section(tampon, "frequences", "Les mots du texte");
    else
        Ouvrir_section(tampon, "segments-" + mots_par_segment, "Les segments répétés de " + mots_par_segment + " mots");
    Dessiner_barres(tampon, Barres_du_classement(ordre, std::min(n, BARRES_DE_LA_PAGE), total));
    std::string colonnes(en_tete);
    if (plus != nullptr)
        colonnes.insert(colonnes.size() - 1, std::string("\t") + plus->titre);
    Ouvrir_table(tampon, mots ? "table-frequences" : "table-segments-" + mots_par_segment, colonnes, true);
    for (std::size_t i = 0; i < n; ++i) {
        Mot* mot = ordre[i];
        mot->deja_affiche = 1;
        Ajouter(tampon, DEBUT_DE_RANGEE);
        Ajouter_texte_html(tampon, mot->texte);
        Ajouter(tampon, ENTRE_CELLULES_NOMBRE);
        Ajouter_entier(tampon, mot->nb);
        Ajouter(tampon, ENTRE_CELLULES_NOMBRE);
        Ajouter_decimal(tampon, static_cast<double>(mot->nb) * 100.0 / static_cast<double>(total));
        if (plus != nullptr) {
            Ajouter(tampon, ENTRE_CELLULES);
            plus->ecrire(tampon, mot, plus->contexte, Style::Html);
        }
        Ajouter(tampon, FIN_DE_RANGEE);
        if (!Ecrire_si_plein(tampon))
            return;
    }
    Finir_la_section_de_table(tampon);
}

// The ranking of the words, or of the segments, those that occur `minimum` times at least.
void Ecrire_un_classement(Liste_mots& liste, std::size_t limite, Style style, const char* debut, const char* en_tete,
                          std::int64_t minimum, const Colonne_en_plus* plus = nullptr, std::size_t longueur = 0)
{
    if (style == Style::Json) {
        const std::string_view champ(en_tete, std::string_view(en_tete).find('\t'));
        Ecrire_un_classement_json(liste, limite, champ == "mot" ? "frequences" : "segments", std::string(champ).c_str(),
                                  minimum, plus);
        return;
    }
    if (style == Style::Html)
        return Ecrire_un_classement_html(liste, limite, en_tete, minimum, plus, longueur);
    const std::int64_t total = Nb_mot(liste, 1);
    Tampon tampon;
    if (En_colonnes(style) && plus == nullptr)
        Ajouter(tampon, en_tete);
    if (En_colonnes(style) && plus != nullptr) {
        const std::string_view sans_fin(en_tete);
        Ajouter(tampon, sans_fin.substr(0, sans_fin.size() - 1));
        Ajouter(tampon, "\t");
        Ajouter(tampon, plus->titre);
        Ajouter(tampon, "\n");
    }
    const Ordre ordre = Ordre_frequence(liste);
    Tampon fin;
    for (std::size_t i = 0; i < ordre.size() && i < limite && ordre[i]->nb >= minimum; ++i) {
        Mot* mot = ordre[i];
        mot->deja_affiche = 1;
        if (i == 0 || mot->nb != ordre[i - 1]->nb)
            Fin_de_ligne(fin, mot->nb, total, style);
        if (plus != nullptr && En_colonnes(style)) {
            // The line's end, its last field before it.
            Ajouter_mot(tampon, mot->texte, style);
            Ajouter(tampon, std::string_view(fin.texte).substr(0, fin.texte.size() - 1));
            Ajouter(tampon, "\t");
            plus->ecrire(tampon, mot, plus->contexte, style);
            Ajouter(tampon, "\n");
            if (!Ecrire_si_plein(tampon))
                return;
            continue;
        }
        Ligne_de_frequence(tampon, mot, fin, style, debut);
        if (!Ecrire_si_plein(tampon))
            return;
    }
    Ecrire(tampon);
}

void Dessiner_un_classement(Liste_mots& liste, std::size_t limite, std::int64_t minimum)
{
    const Ordre ordre = Ordre_frequence(liste);
    const std::size_t n = Montres(ordre, limite, minimum);
    for (std::size_t i = 0; i < n; ++i)
        ordre[i]->deja_affiche = 1;
    Ecrire_graphique(Barres_du_classement(ordre, n, Nb_mot(liste, 1)), Largeur_de_sortie());
}

}  // namespace

Liste_mots Extraire_mot(Liste_mots liste, Regle regle)
{
    Liberer_liste(liste);
    Extraction extraction = Commencer_extraction(regle);
    const Lecture lecture = Lire_fichier(NomduFichier, Extraire_bloc, &extraction);
    Ecrire_lecture_des_mots(lecture);
    return Finir_extraction(extraction);
}

void Ecrire_lecture_des_mots(const Lecture& lecture)
{
    if (!lecture.ouvert)
        std::printf("Le fichier n'existe pas !!!\n");
    else if (lecture.taille == 0)
        Ecrire_texte_vide();
}

void Ecrire_texte_vide()
{
    std::printf("Le fichier texte est vide !!!\n");
}

std::int64_t Nb_mot(const Liste_mots& liste, int silencieux)
{
    std::int64_t total = 0;
    for (const Mot* mot = liste.tete; mot != nullptr; mot = mot->suivant)
        total += mot->nb;
    if (silencieux == 0)
        Ecrire_nombre_de_mots(total, Style::Texte);
    return total;
}

void Ecrire_nombre_de_mots(std::int64_t total, Style style)
{
    if (style == Style::Json)
        std::printf(",\n\"mots\": %" PRId64, total);
    else if (style == Style::Html) {
        Tampon tampon;
        Ecrire_chiffre(tampon, "mots", "Mots", std::to_string(total));
        Ecrire(tampon);
    } else if (En_colonnes(style))
        std::printf("mots\t%" PRId64 "\n", total);
    else
        std::printf("Le texte contient %" PRId64 " mots au total.\n", total);
}

// The in-place selection takes, pass after pass, the first record of the list with the
// largest count not yet printed: the records by decreasing count, equal counts in list
// order.  A counting sort gives that order in two walks of the list: almost every count is
// small, so the records are placed by count into slots laid out from a histogram, in list
// order within each count; the few large counts are sorted apart, stably, and come first.
Ordre Ordre_frequence(const Liste_mots& liste)
{
    constexpr std::int64_t GRAND = 1 << 16;
    std::vector<std::size_t> par_nombre;  // records of each small count, then their first slot
    Ordre ordre;
    for (Mot* mot = liste.tete; mot != nullptr; mot = mot->suivant) {
        if (mot->deja_affiche != 0 || mot->nb <= 0)
            continue;
        if (mot->nb >= GRAND) {
            ordre.push_back(mot);
            continue;
        }
        const auto nb = static_cast<std::size_t>(mot->nb);
        if (par_nombre.size() <= nb)
            par_nombre.resize(nb + 1);
        ++par_nombre[nb];
    }
    std::stable_sort(ordre.begin(), ordre.end(), [](const Mot* a, const Mot* b) { return a->nb > b->nb; });
    std::size_t place = ordre.size();
    for (std::size_t nb = par_nombre.size(); nb-- > 1;)
        place += std::exchange(par_nombre[nb], place);
    ordre.resize(place);
    for (Mot* mot = liste.tete; mot != nullptr; mot = mot->suivant)
        if (mot->deja_affiche == 0 && mot->nb > 0 && mot->nb < GRAND)
            ordre[par_nombre[static_cast<std::size_t>(mot->nb)]++] = mot;
    return ordre;
}

void Ecrire_frequences(Liste_mots& liste, std::size_t limite, Style style, const Colonne_en_plus* plus)
{
    Ecrire_un_classement(liste, limite, style, "Le mot ", "mot\tnombre\tpourcentage\n", 1, plus);
}

void Dessiner_frequences(Liste_mots& liste, std::size_t limite)
{
    Dessiner_un_classement(liste, limite, 1);
}

// A segment that occurs once is no repeated segment.
void Ecrire_segments(Liste_mots& segments, std::size_t limite, Style style, std::size_t longueur)
{
    Ecrire_un_classement(segments, limite, style, "Le segment ", "segment\tnombre\tpourcentage\n", 2, nullptr,
                         longueur);
}

void Dessiner_segments(Liste_mots& segments, std::size_t limite)
{
    Dessiner_un_classement(segments, limite, 2);
}

namespace {

// A word's length in the unit of the mean.
std::size_t Longueur(const Mot* mot, Regle regle)
{
    return regle.lettres ? Points_de_code(mot->texte) : std::strlen(mot->texte);
}

}  // namespace

void Ecrire_resume(const Liste_mots& liste, std::uint64_t lignes, Style style, Regle regle, bool vides)
{
    std::int64_t distincts = 0;
    std::int64_t hapax = 0;
    std::int64_t laisses = 0;
    const Mot* plus_long = nullptr;
    std::size_t longueur = 0;
    // From the head, the latest first occurrence: among equals the last one met, that is the
    // first in the text, is kept.
    for (const Mot* mot = liste.tete; mot != nullptr; mot = mot->suivant) {
        ++distincts;
        if (vides && mot->deja_affiche == MOT_VIDE) {
            laisses += mot->nb;
            continue;
        }
        hapax += mot->nb == 1 ? 1 : 0;
        const std::size_t l = Longueur(mot, regle);
        if (plus_long == nullptr || l >= longueur) {
            plus_long = mot;
            longueur = l;
        }
    }
    const std::int64_t mots = Nb_mot(liste, 1);
    Tampon tampon;
    if (style == Style::Json) {
        Ajouter_membre_json(tampon, "resume");
        Ajouter(tampon, "{\"lignes\": ");
        Ajouter_entier(tampon, static_cast<std::int64_t>(lignes));
        Ajouter(tampon, ", \"mots\": ");
        Ajouter_entier(tampon, mots);
        Ajouter(tampon, ", \"mots_distincts\": ");
        Ajouter_entier(tampon, distincts);
        Ajouter(tampon, ", \"hapax\": ");
        Ajouter_entier(tampon, hapax);
        if (vides) {
            Ajouter(tampon, ", \"mots_vides\": ");
            Ajouter_entier(tampon, laisses);
        }
        Ajouter(tampon, ", \"plus_long\": ");
        if (plus_long == nullptr) {
            Ajouter(tampon, "null");
        } else {
            Ajouter(tampon, "{\"mot\": ");
            Ajouter_chaine_json(tampon, plus_long->texte);
            Ajouter(tampon, ", \"longueur\": ");
            Ajouter_entier(tampon, static_cast<std::int64_t>(longueur));
            Ajouter(tampon, "}");
        }
        Ajouter(tampon, "}");
        Ecrire(tampon);
        return;
    }
    if (style == Style::Html) {
        Ouvrir_section(tampon, "resume", "Résumé");
        Ajouter(tampon, "<dl class=\"resume\">\n<dt>Lignes</dt><dd data-nom=\"lignes\">");
        Ajouter_entier(tampon, static_cast<std::int64_t>(lignes));
        Ajouter(tampon, "</dd>\n<dt>Mots</dt><dd data-nom=\"mots\">");
        Ajouter_entier(tampon, mots);
        Ajouter(tampon, "</dd>\n<dt>Mots distincts</dt><dd data-nom=\"mots_distincts\">");
        Ajouter_entier(tampon, distincts);
        Ajouter(tampon, "</dd>\n<dt>Mots employés une seule fois</dt><dd data-nom=\"hapax\">");
        Ajouter_entier(tampon, hapax);
        if (vides) {
            Ajouter(tampon, "</dd>\n<dt>Occurrences de mots vides laissées de côté</dt><dd data-nom=\"mots_vides\">");
            Ajouter_entier(tampon, laisses);
        }
        Ajouter(tampon, "</dd>\n<dt>Mot le plus long</dt><dd data-nom=\"plus_long\">");
        if (plus_long == nullptr)
            Ajouter(tampon, "aucun");
        else {
            Ajouter(tampon, "<span class=\"mot\">");
            Ajouter_texte_html(tampon, plus_long->texte);
            Ajouter(tampon, "</span> (<span class=\"longueur\">");
            Ajouter_entier(tampon, static_cast<std::int64_t>(longueur));
            Ajouter(tampon, longueur == 1 ? "</span> caractère)" : "</span> caractères)");
        }
        Ajouter(tampon, "</dd>\n</dl>\n");
        Fermer_section(tampon);
        Ecrire(tampon);
        return;
    }
    const bool tsv = En_colonnes(style);
    Ajouter(tampon, tsv ? "lignes\t" : "Lignes : ");
    Ajouter_entier(tampon, static_cast<std::int64_t>(lignes));
    Ajouter(tampon, tsv ? "\nmots\t" : "\nMots : ");
    Ajouter_entier(tampon, mots);
    Ajouter(tampon, tsv ? "\nmots_distincts\t" : "\nMots distincts : ");
    Ajouter_entier(tampon, distincts);
    Ajouter(tampon, tsv ? "\nhapax\t" : "\nMots employés une seule fois : ");
    Ajouter_entier(tampon, hapax);
    if (vides) {
        Ajouter(tampon, tsv ? "\nmots_vides\t" : "\nOccurrences de mots vides laissées de côté : ");
        Ajouter_entier(tampon, laisses);
    }
    if (tsv) {
        Ajouter(tampon, "\nplus_long\t");
        if (plus_long != nullptr)
            Ajouter_mot(tampon, plus_long->texte, style);
        Ajouter(tampon, "\t");
        Ajouter_entier(tampon, static_cast<std::int64_t>(longueur));
        Ajouter(tampon, "\n");
    } else if (plus_long == nullptr) {
        Ajouter(tampon, "\nMot le plus long : aucun\n");
    } else {
        Ajouter(tampon, "\nMot le plus long : ");
        Ajouter_mot(tampon, plus_long->texte, style);
        Ajouter(tampon, " (");
        Ajouter_entier(tampon, static_cast<std::int64_t>(longueur));
        Ajouter(tampon, longueur == 1 ? " caractère)\n" : " caractères)\n");
    }
    Ecrire(tampon);
}

void Ecrire_moyenne(const Liste_mots& liste, Style style, Regle regle)
{
    const std::int64_t total = Nb_mot(liste, 1);
    std::int64_t somme = 0;
    for (const Mot* mot = liste.tete; mot != nullptr; mot = mot->suivant)
        somme += static_cast<std::int64_t>(Longueur(mot, regle)) * mot->nb;
    // A script reads the mean of no word as 0 rather than as a NaN.
    if (style == Style::Json) {
        Tampon tampon;
        Ajouter_membre_json(tampon, "longueur");
        Ajouter_decimal_json(tampon, total == 0 ? 0.0 : Diviser(somme, total));
        Ecrire(tampon);
    } else if (style == Style::Html) {
        Tampon tampon;
        Tampon valeur;
        Ajouter_decimal(valeur, total == 0 ? 0.0 : Diviser(somme, total));
        Ecrire_chiffre(tampon, "longueur", "Longueur moyenne des mots", valeur.texte);
        Ecrire(tampon);
    } else if (En_colonnes(style))
        std::printf("longueur\t%f\n", total == 0 ? 0.0 : Diviser(somme, total));
    else
        std::printf("La moyenne de caractères par mot est %f\n", Diviser(somme, total));
}

void Frequence_mot(Liste_mots& liste)
{
    Ecrire_frequences(liste, std::numeric_limits<std::size_t>::max(), Style::Texte);
}

void Moyenne_char(const Liste_mots& liste)
{
    Ecrire_moyenne(liste, Style::Texte);
}
