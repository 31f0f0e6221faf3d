/*
 * Writes one word's counts, its frequency per 10,000 words and its specificity for each part of a
 * corpus, in the style asked. The caller writes the opening once, then calls Ecrire_evolution for
 * each word, then writes the closing: in JSON and in a page, the opening leaves an array or a
 * section open that only the closing ends. Ecrire_evolution sends each word to the page, JSON, bar
 * or row writer, and all of them take their figures from the same two calculations. Nothing is
 * kept between calls, so the caller must say which word is the first.
 */
#include "analyses/evolution.hpp"

#include "analyses/hypergeometrique.hpp"
#include "analyses/specificites.hpp"
#include "socle/graphique.hpp"
#include "socle/page.hpp"

namespace {

// The part's two counts come first, then the whole's, as Specificite takes them. The casts to
// unsigned need counts of zero or more: a negative one would wrap to a huge number.
double Score(const Dans_la_partie& partie, std::int64_t total, std::int64_t mots)
{
    return Specificite(static_cast<std::uint64_t>(partie.nombre), static_cast<std::uint64_t>(partie.mots),
                       static_cast<std::uint64_t>(total), static_cast<std::uint64_t>(mots));
}

// 3 occurrences among 12,000 words give 3 * 10000 / 12000 = 2.5. A part without words gives 0
// rather than a division by zero. The count becomes a double before it is multiplied, so the
// product cannot overflow an integer.
double Pour_10000(const Dans_la_partie& partie)
{
    return partie.mots > 0 ? static_cast<double>(partie.nombre) * 10000.0 / static_cast<double>(partie.mots) : 0.0;
}

void Ajouter_frequence(Tampon& tampon, const Dans_la_partie& partie)
{
    Ajouter_decimal(tampon, Pour_10000(partie), 2);
}

// In JSON one object a word, after a comma but for the first: the word and its parts'.
void Ecrire_evolution_json(const std::string& mot, const std::vector<Dans_la_partie>& parties, std::int64_t total,
                           std::int64_t mots, bool premier)
{
    Tampon tampon;
    Ajouter(tampon, premier ? "\n{\"mot\": " : ",\n{\"mot\": ");
    Ajouter_chaine_json(tampon, mot);
    Ajouter(tampon, ", \"parties\": [");
    for (std::size_t k = 0; k < parties.size(); ++k) {
        const Dans_la_partie& partie = parties[k];
        Ajouter(tampon, k == 0 ? "\n{\"partie\": " : ",\n{\"partie\": ");
        Ajouter_chaine_json(tampon, partie.partie);
        Ajouter(tampon, ", \"nombre\": ");
        Ajouter_entier(tampon, partie.nombre);
        Ajouter(tampon, ", \"mots\": ");
        Ajouter_entier(tampon, partie.mots);
        Ajouter(tampon, ", \"frequence\": ");
        Ajouter_frequence(tampon, partie);
        Ajouter(tampon, ", \"specificite\": ");
        Ajouter_decimal_json(tampon, Score(partie, total, mots), 2);
        Ajouter(tampon, "}");
        // Tested after a whole object; on false the word is abandoned, its closing brackets
        // included.
        if (!Ecrire_si_plein(tampon))
            return;
    }
    // With no parts the array closes on the same line, as `[]}`.
    Ajouter(tampon, parties.empty() ? "]}" : "\n]}");
    Ecrire(tampon);
}

// In a page: the word's frequency per 10,000 words along the parts, then its rows of -t.
void Ecrire_evolution_html(const std::string& mot, const std::vector<Dans_la_partie>& parties, std::int64_t total,
                           std::int64_t mots)
{
    Tampon tampon;
    Ajouter(tampon, "<h3>");
    Ajouter_texte_html(tampon, mot);
    Ajouter(tampon, "</h3>\n");
    std::vector<Ecart> etapes;
    for (const Dans_la_partie& partie : parties) {
        Tampon texte;
        Ajouter_entier(texte, partie.nombre);
        Ajouter(texte, " sur ");
        Ajouter_entier(texte, partie.mots);
        Ajouter(texte, " mots, ");
        Ajouter_frequence(texte, partie);
        Ajouter(texte, " pour 10 000, spécificité ");
        Ajouter_score(texte, Score(partie, total, mots));
        // The curve follows the frequency, unlike the bars of Ecrire_evolution, which measure the
        // specificity; here the score appears only in the step's text.
        etapes.push_back({Caracteres_du_mot(partie.partie), Pour_10000(partie), texte.texte});
    }
    Dessiner_parcours(tampon, etapes);
    // The same columns, in the same order, as the header in Ecrire_en_tete_d_evolution and the
    // rows of Ecrire_evolution: a column added to one must be added to all three.
    Ouvrir_table(tampon, "", "mot\tpartie\tnombre\tmots\tfrequence\tspecificite\n", false);
    for (const Dans_la_partie& partie : parties) {
        Ajouter(tampon, DEBUT_DE_RANGEE);
        Ajouter_texte_html(tampon, mot);
        Ajouter(tampon, ENTRE_CELLULES);
        Ajouter_texte_html(tampon, partie.partie);
        Ajouter(tampon, ENTRE_CELLULES_NOMBRE);
        Ajouter_entier(tampon, partie.nombre);
        Ajouter(tampon, ENTRE_CELLULES_NOMBRE);
        Ajouter_entier(tampon, partie.mots);
        Ajouter(tampon, ENTRE_CELLULES_NOMBRE);
        Ajouter_frequence(tampon, partie);
        Ajouter(tampon, ENTRE_CELLULES_NOMBRE);
        Ajouter_score(tampon, Score(partie, total, mots));
        Ajouter(tampon, FIN_DE_RANGEE);
        if (!Ecrire_si_plein(tampon))
            return;
    }
    Fermer_table(tampon);
    Ecrire(tampon);
}

}  // namespace

void Fermer_l_evolution(Style style)
{
    if (style == Style::Html)
        std::fputs("</section>\n", stdout);
    // Ends the array alone; the object around it is left for the caller to close.
    if (style == Style::Json)
        std::fputs("\n]", stdout);
}

void Ecrire_en_tete_d_evolution(Style style)
{
    // The leading comma makes this a further member of an object already begun, so another member
    // must come before it.
    if (style == Style::Json) {
        std::fputs(",\n\"evolution\": [", stdout);
        return;
    }
    if (style == Style::Html) {
        Tampon tampon;
        Ouvrir_section(tampon, "evolution", "L'évolution des mots dans les parties");
        Ecrire(tampon);
        return;
    }
    // Sentences name their own figures and need no header.
    if (!En_colonnes(style))
        return;
    Tampon tampon;
    Ajouter(tampon, "mot\tpartie\tnombre\tmots\tfrequence\tspecificite\n");
    Ecrire(tampon);
}

void Ecrire_evolution(const std::string& mot, const std::vector<Dans_la_partie>& parties, std::int64_t total,
                      std::int64_t mots, Style style, bool graphique, bool premier)
{
    // Page and JSON are settled first, so `graphique` changes nothing for them.
    if (style == Style::Html)
        return Ecrire_evolution_html(mot, parties, total, mots);
    if (style == Style::Json)
        return Ecrire_evolution_json(mot, parties, total, mots, premier);
    if (graphique) {
        Tampon titre;
        Ajouter_mot(titre, mot, style);
        Ajouter(titre, " :\n");
        // The title goes out before the bars, which Ecrire_ecarts writes without this buffer.
        Ecrire(titre);
        std::vector<Ecart> ecarts;
        for (const Dans_la_partie& partie : parties) {
            const double score = Score(partie, total, mots);
            ecarts.push_back({Caracteres_du_mot(partie.partie), score, Texte_du_score(score)});
        }
        Ecrire_ecarts(ecarts, Largeur_de_sortie());
        return;
    }
    Tampon tampon;
    for (const Dans_la_partie& partie : parties) {
        const double score = Score(partie, total, mots);
        if (En_colonnes(style)) {
            Ajouter_mot(tampon, mot, style);
            Ajouter(tampon, "\t");
            Ajouter_mot(tampon, partie.partie, style);
            Ajouter(tampon, "\t");
            Ajouter_entier(tampon, partie.nombre);
            Ajouter(tampon, "\t");
            Ajouter_entier(tampon, partie.mots);
            Ajouter(tampon, "\t");
            Ajouter_frequence(tampon, partie);
            Ajouter(tampon, "\t");
            Ajouter_score(tampon, score);
        } else {
            Ajouter(tampon, "Partie ");
            Ajouter_mot(tampon, partie.partie, style);
            Ajouter(tampon, " : ");
            Ajouter_mot(tampon, mot, style);
            Ajouter(tampon, " apparait ");
            Ajouter_entier(tampon, partie.nombre);
            Ajouter(tampon, " fois sur ");
            Ajouter_entier(tampon, partie.mots);
            Ajouter(tampon, " mots (");
            Ajouter_frequence(tampon, partie);
            Ajouter(tampon, " pour 10 000), spécificité ");
            Ajouter_score(tampon, score);
        }
        Ajouter(tampon, "\n");
        if (!Ecrire_si_plein(tampon))
            return;
    }
    // Writes what remains since the buffer was last emptied.
    Ecrire(tampon);
}
