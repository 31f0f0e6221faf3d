/*
 * Slides a window of `longueur` words over each sentence, held in a ring of reused strings, and
 * counts the window's text each time it fills. The caller sets `longueur` first, from 2 to 10,
 * since places are taken modulo it. Once `fini` is set, words are ignored until
 * Recommencer_les_segments.
 */
#include "mots/segments.hpp"

namespace {

void Oublier_le_premier(Segmenteur& segmenteur)
{
    segmenteur.premier = (segmenteur.premier + 1) % segmenteur.longueur;
    --segmenteur.nombre;
}

void Compter_le_segment(Segmenteur& segmenteur, Compteur& compteur, Liste_mots& liste)
{
    std::string& texte = segmenteur.texte;
    texte.clear();
    for (std::size_t i = 0; i < segmenteur.nombre; ++i) {
        if (i > 0)
            texte += ' ';
        texte += segmenteur.mots[(segmenteur.premier + i) % segmenteur.longueur];
    }
    Compter_mot(compteur, liste, Faire_cle(texte));
}

}  // namespace

void Segmenter_mot(Segmenteur& segmenteur, Compteur& compteur, Liste_mots& liste, const Cle& cle, std::uint64_t debut)
{
    if (segmenteur.fini)
        return;
    if (debut >= segmenteur.limite) {
        segmenteur.au_dela = true;
        if (segmenteur.nombre == 0) {
            segmenteur.fini = true;
            return;
        }
    }
    // The free place after the newest word: with `longueur` 3, `premier` 1 and `nombre` 2, it is
    // 0, which the word just dropped has left.
    const std::size_t place = (segmenteur.premier + segmenteur.nombre) % segmenteur.longueur;
    segmenteur.mots[place].assign(cle.texte, cle.longueur);
    segmenteur.debuts[place] = debut;
    if (++segmenteur.nombre < segmenteur.longueur)
        return;
    if (segmenteur.debuts[segmenteur.premier] < segmenteur.limite)
        Compter_le_segment(segmenteur, compteur, liste);
    Oublier_le_premier(segmenteur);
    // Starts rise along the text, so when the oldest word left is past the limit, the others are
    // too.
    if (segmenteur.debuts[segmenteur.premier] >= segmenteur.limite)
        segmenteur.fini = true;
}

void Recommencer_les_segments(Segmenteur& segmenteur)
{
    segmenteur.premier = 0;
    segmenteur.nombre = 0;
    segmenteur.limite = std::numeric_limits<std::uint64_t>::max();
    segmenteur.au_dela = false;
    segmenteur.fini = false;
}

// The splitter may still hand words begun before the limit (one that waited for the byte
// after it): only a word past the limit says that no segment waits.
void Borner_les_segments(Segmenteur& segmenteur, std::uint64_t limite)
{
    segmenteur.limite = limite;
}

void Finir_la_phrase(Segmenteur& segmenteur)
{
    // `premier` may stay where it is, as places are counted from it.
    segmenteur.nombre = 0;
    if (segmenteur.au_dela)
        segmenteur.fini = true;
}
