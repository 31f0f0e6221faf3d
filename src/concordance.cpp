/*
 * Lists the words of a text under a rule, by running the extraction with an observer that copies
 * each word into a vector.
 */
#include "concordance.hpp"

namespace {

void Garder_la_forme(void* contexte, const Cle& cle, std::uint64_t /*debut*/, std::uint64_t /*fin*/)
{
    static_cast<std::vector<std::string>*>(contexte)->emplace_back(cle.texte, cle.longueur);
}

}  // namespace

std::vector<std::string> Mots_selon_la_regle(Regle regle, std::string_view texte)
{
    std::vector<std::string> formes;
    Extraction extraction = Commencer_observation(regle, {Garder_la_forme, nullptr, &formes});
    Extraire_bloc(reinterpret_cast<const unsigned char*>(texte.data()), texte.size(), &extraction);
    // Ends a word still under way at the text's end.
    Finir_extraction(extraction);
    return formes;
}
