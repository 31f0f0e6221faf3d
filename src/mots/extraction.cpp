#include "mots/extraction.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

namespace {

// The byte rule's folding: A to Z become a to z, and nothing else changes.
void Plier_ascii(char* texte, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (texte[i] >= 'A' && texte[i] <= 'Z')
            texte[i] = static_cast<char>(texte[i] + ('a' - 'A'));
}

bool A_des_majuscules(const unsigned char* texte, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (texte[i] >= 'A' && texte[i] <= 'Z')
            return true;
    return false;
}

// A word of the block as the index gets it: its bytes, or under -i with a capital in it, a
// folded copy that stays until the pipeline is emptied.
Cle Cle_du_mot(Extraction& extraction, const unsigned char* octets, std::size_t debut, std::size_t fin, std::size_t n)
{
    if (extraction.regle.ignorer_casse && A_des_majuscules(octets + debut, fin - debut))
        return Garder_en_minuscules(extraction.compteur, reinterpret_cast<const char*>(octets) + debut, fin - debut);
    return Faire_cle_dans_bloc(octets, debut, fin, n);
}

// For the text carried in `report`, which is about to be reused: counted at once, after the
// words met before it; it began at `debut` in the text.
void Compter_report(Extraction& extraction, std::uint64_t debut)
{
    Vider_lot(extraction.compteur, extraction.liste);
    if (!extraction.report.empty()) {
        if (extraction.regle.ignorer_casse)
            Plier_ascii(extraction.report.data(), extraction.report.size());
        const Cle cle = Faire_cle(extraction.report);
        if (extraction.compteur.observateur.mot != nullptr)
            Remettre_mot(extraction.compteur, extraction.liste, cle, debut, debut + extraction.report.size());
        else
            Compter_mot(extraction.compteur, extraction.liste, cle);
    }
    extraction.report.clear();
}

// The delimiters that end a sentence, for the segments.
bool Fin_de_phrase(unsigned char octet)
{
    return octet == '.' || octet == '!' || octet == '?' || octet == ';' || octet == ':';
}

// The run octets[debut, fin) ends at the boundary byte octets[fin].  A run that began in an
// earlier block is carried in `report`; runs that lie wholly inside the block are counted
// straight from it, without a copy.
void Finir_course(Extraction& extraction, const unsigned char* octets, std::size_t debut, std::size_t fin,
                  std::size_t n)
{
    if (!extraction.ignorer) {
        if (extraction.report.empty()) {
            if (fin > debut)
                Remettre_mot(extraction.compteur, extraction.liste, Cle_du_mot(extraction, octets, debut, fin, n),
                             extraction.origine + debut, extraction.origine + fin);
        } else {
            const std::uint64_t depuis = extraction.origine - extraction.report.size();
            extraction.report.append(reinterpret_cast<const char*>(octets) + debut, fin - debut);
            Compter_report(extraction, depuis);
        }
    }
    extraction.ignorer = CLASSES[octets[fin]] == ZERO;
    const Observateur& observateur = extraction.compteur.observateur;
    if (observateur.fin_de_phrase != nullptr && Fin_de_phrase(octets[fin]))
        observateur.fin_de_phrase(observateur.contexte);
}

// While a zero byte has cut the run under way, further zero bytes change nothing: a window
// of them, as a sparse file holds by the gigabyte, is passed over whole.
bool Soixante_quatre_zeros(const unsigned char* octets, std::size_t debut, std::size_t n)
{
    if (debut + 64 > n)
        return false;
    std::uint64_t ou = 0;
    for (std::size_t i = 0; i < 64; i += 8) {
        std::uint64_t v;
        std::memcpy(&v, octets + debut + i, 8);
        ou |= v;
    }
    return ou == 0;
}

}  // namespace

void Liberer_liste(Liste_mots& liste)
{
    liste.tete = nullptr;
    liste.arene = Arene{};
}

namespace {

// The observer of the words in their places (index.hpp): each word is counted, or goes to
// the segments, or both, and to what else observes them.  Past the segments' limit, where
// only segments are completed, no word is counted.
void Voir_un_mot(void* contexte, const Cle& cle, std::uint64_t debut, std::uint64_t fin)
{
    Extraction& extraction = *static_cast<Extraction*>(contexte);
    Segmenteur* segmenteur = extraction.segmenteur.get();
    if (extraction.compter_mots && debut < extraction.fin_des_mots
        && (segmenteur == nullptr || debut < segmenteur->limite))
        Compter_mot(extraction.compteur, extraction.liste, cle);
    if (segmenteur != nullptr) {
        if (extraction.compter_mots)
            Segmenter_mot(*segmenteur, extraction.compteur_des_segments, extraction.segments, cle, debut);
        else
            Segmenter_mot(*segmenteur, extraction.compteur, extraction.liste, cle, debut);
    }
    if (extraction.suite.mot != nullptr)
        extraction.suite.mot(extraction.suite.contexte, cle, debut, fin);
}

void Voir_une_fin_de_phrase(void* contexte)
{
    Extraction& extraction = *static_cast<Extraction*>(contexte);
    if (extraction.segmenteur)
        Finir_la_phrase(*extraction.segmenteur);
    if (extraction.suite.fin_de_phrase != nullptr)
        extraction.suite.fin_de_phrase(extraction.suite.contexte);
}

// The observer's context is the extraction, wherever it now stands.  The ends of sentences
// are looked for only where something waits for them, which costs the splitter.
void Observer(Extraction& extraction)
{
    if (extraction.segmenteur || extraction.suite.fin_de_phrase != nullptr)
        extraction.compteur.observateur = {Voir_un_mot, Voir_une_fin_de_phrase, nullptr, &extraction};
    else if (extraction.suite.mot != nullptr)
        extraction.compteur.observateur = {Voir_un_mot, nullptr, nullptr, &extraction};
}

}  // namespace

Extraction Commencer_segments(Regle regle, std::size_t segments, bool mots_aussi)
{
    Extraction extraction = Commencer_extraction(regle);
    extraction.segmenteur = std::make_unique<Segmenteur>();
    extraction.segmenteur->longueur = segments;
    extraction.compter_mots = mots_aussi;
    return extraction;
}

Extraction Commencer_observation(Regle regle, Observateur suite)
{
    Extraction extraction = Commencer_extraction(regle);
    extraction.compter_mots = false;
    extraction.suite = suite;
    return extraction;
}

Extraction Commencer_extraction(Regle regle)
{
    Extraction extraction{regle, {}, Choisir_marqueur(), {}, {}, {}, false, 0, {}, true, {}, {}, {}, {}};
    extraction.lettres.ignorer_casse = regle.ignorer_casse;
    return extraction;
}

// Splits one block into words.  The vector scan marks every boundary byte of the block
// first; the runs between consecutive marks are the words.  A run that reaches the end of
// the block is carried in `report` and goes on with the next block, so that block
// boundaries never split a word.
void Extraire_bloc(const unsigned char* octets, std::size_t n, void* contexte)
{
    Extraction& extraction = *static_cast<Extraction*>(contexte);
    Observer(extraction);
    if (extraction.suite.bloc != nullptr)
        extraction.suite.bloc(extraction.suite.contexte, octets, n);
    if (extraction.regle.lettres) {
        Decouper_lettres(extraction.lettres, extraction.compteur, extraction.liste, octets, n, extraction.origine);
        extraction.origine += n;
        return;
    }
    const std::size_t fenetres = (n + 63) / 64;
    if (extraction.bornes.size() < fenetres)
        extraction.bornes.resize(fenetres);
    extraction.marqueur(octets, n, extraction.bornes.data());
    std::size_t debut = 0;
    for (std::size_t f = 0; f < fenetres; ++f) {
        if (extraction.ignorer && Soixante_quatre_zeros(octets, f * 64, n)) {
            debut = f * 64 + 64;
            continue;
        }
        for (std::uint64_t bits = extraction.bornes[f]; bits != 0; bits &= bits - 1) {
            const std::size_t fin = f * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            Finir_course(extraction, octets, debut, fin, n);
            debut = fin + 1;
        }
    }
    if (!extraction.ignorer)
        extraction.report.append(reinterpret_cast<const char*>(octets) + debut, n - debut);
    // The batch points into this block, which the reader is about to overwrite.
    Vider_lot(extraction.compteur, extraction.liste);
    extraction.origine += n;
}

void Finir_texte(Extraction& extraction)
{
    Observer(extraction);
    if (extraction.regle.lettres)
        Finir_lettres(extraction.lettres, extraction.compteur, extraction.liste, extraction.origine);
    else
        Compter_report(extraction, extraction.origine - extraction.report.size());
    extraction.ignorer = false;
}

namespace {

void Garder_la_forme(void* contexte, const Cle& cle, std::uint64_t /*debut*/, std::uint64_t /*fin*/)
{
    static_cast<std::vector<std::string>*>(contexte)->emplace_back(cle.texte, cle.longueur);
}

}  // namespace

void Preparer_formes(Formes_selon& decoupe, Regle regle)
{
    decoupe.extraction = Commencer_observation(regle, {Garder_la_forme, nullptr, nullptr, &decoupe.formes});
}

const std::vector<std::string>& Formes_de(Formes_selon& decoupe, std::string_view texte)
{
    decoupe.formes.clear();
    Extraire_bloc(reinterpret_cast<const unsigned char*>(texte.data()), texte.size(), &decoupe.extraction);
    Finir_texte(decoupe.extraction);
    return decoupe.formes;
}

Liste_mots Finir_extraction(Extraction& extraction)
{
    Finir_texte(extraction);
    extraction.compteur = Compteur{};
    extraction.compteur_des_segments = Compteur{};
    return std::move(extraction.liste);
}
