/*
 * Builds the work in three layers, each function starting from the result of the one before: how
 * the counting is shared, what the report asks, then a fuller set for a partial count.
 */
#include "faces/travail.hpp"

#include "faces/ligne_de_commande.hpp"
#include "faces/parties.hpp"

Travail Partage_du_travail(const Options& options)
{
    Travail travail;
    travail.regle = options.regle;
    travail.fils = Fils(options);
    travail.essai = options.essai;
    travail.encodage = options.encodage;
    return travail;
}

Travail Travail_du_rapport(const Options& options)
{
    Travail travail = Partage_du_travail(options);
    travail.octets = Cote_caracteres(options) && !options.utf8;
    travail.utf8 = Cote_caracteres(options) && options.utf8;
    // The co-occurrents are scored against the text's words.
    const bool les_mots
        = Cote_mots(options) || options.specificites || Des_parties(options) || !options.cooccurrents.empty();
    // Segments and groups need the words counted even when no words are asked; with segments
    // alone, `segments_seuls` below is then true.
    travail.mots = les_mots || options.segments > 0 || options.groupement != nullptr;
    travail.segments = options.segments;
    travail.segments_seuls = !les_mots;
    travail.lignes = options.resume;
    return travail;
}

Travail Travail_du_partiel(const Options& options)
{
    Travail travail = Travail_du_rapport(options);
    // These overwrite the report's choices, while `segments` stays as the options ask.
    travail.octets = !options.utf8;
    travail.utf8 = options.utf8;
    travail.mots = true;
    travail.lignes = true;
    travail.segments_seuls = false;
    return travail;
}
