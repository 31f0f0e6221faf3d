#include "partiel/corpus.hpp"

#include <string_view>
#include <vector>

namespace {

// A text's list holds its words from the last met to the first: they join the corpus's in
// the order in which the text met them, as its partial count ranks them.
void Ajouter_les_mots(Compteur& compteur, Liste_mots& corpus, const Liste_mots& texte)
{
    std::vector<const Mot*> ordre;
    for (const Mot* mot = texte.tete; mot != nullptr; mot = mot->suivant)
        ordre.push_back(mot);
    for (auto mot = ordre.rbegin(); mot != ordre.rend(); ++mot)
        Compter_mot_fois(compteur, corpus, Faire_cle(std::string_view((*mot)->texte)), (*mot)->nb);
}

}  // namespace

void Ajouter_au_corpus(Corpus& corpus, const Comptes& texte, std::uint64_t octets)
{
    Ajouter_caracteres(corpus.comptes, texte.octets, texte.utf8);
    Ajouter_les_mots(corpus.compteur, corpus.comptes.liste, texte.liste);
    Ajouter_les_mots(corpus.compteur_des_segments, corpus.comptes.segments, texte.segments);
    // The last line of each text counts, ended by a line feed or not.
    corpus.comptes.sauts_de_ligne += texte.sauts_de_ligne + (octets > 0 && texte.dernier != '\n' ? 1 : 0);
    corpus.comptes.dernier = '\n';
    corpus.comptes.invalides += texte.invalides;
    corpus.octets += octets;
}
