#include "mots/mots.hpp"

#include "entree/lecture.hpp"
#include "socle/graphique.hpp"

#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cstdio>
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
void Fin_de_ligne(Tampon& fin, std::int64_t nb, std::int64_t total, Forme forme)
{
    fin.texte.clear();
    const double pourcentage = static_cast<double>(nb) * 100.0 / static_cast<double>(total);
    Ajouter(fin, forme == Forme::Tsv ? "\t" : " apparait ");
    Ajouter_entier(fin, nb);
    Ajouter(fin, forme == Forme::Tsv ? "\t" : " fois et a comme pourcentage relatif ");
    Ajouter_decimal(fin, pourcentage);
    Ajouter(fin, forme == Forme::Tsv ? "\n" : " %\n");
}

void Ligne_de_frequence(Tampon& tampon, const Mot* mot, const Tampon& fin, Forme forme, const char* debut)
{
    if (forme != Forme::Tsv)
        Ajouter(tampon, debut);
    Ajouter_mot(tampon, mot->texte, forme);
    Ajouter(tampon, fin.texte);
}

// The ranking of the words, or of the segments, those that occur `minimum` times at least.
void Ecrire_un_classement(Liste_mots& liste, std::size_t limite, Forme forme, const char* debut, const char* en_tete,
                          std::int64_t minimum)
{
    const std::int64_t total = Nb_mot(liste, 1);
    Tampon tampon;
    if (forme == Forme::Tsv)
        Ajouter(tampon, en_tete);
    const Ordre ordre = Ordre_frequence(liste);
    Tampon fin;
    for (std::size_t i = 0; i < ordre.size() && i < limite && ordre[i]->nb >= minimum; ++i) {
        Mot* mot = ordre[i];
        mot->deja_affiche = 1;
        if (i == 0 || mot->nb != ordre[i - 1]->nb)
            Fin_de_ligne(fin, mot->nb, total, forme);
        Ligne_de_frequence(tampon, mot, fin, forme, debut);
        if (!Ecrire_si_plein(tampon))
            return;
    }
    Ecrire(tampon);
}

void Dessiner_un_classement(Liste_mots& liste, std::size_t limite, std::int64_t minimum)
{
    const std::int64_t total = Nb_mot(liste, 1);
    const Ordre ordre = Ordre_frequence(liste);
    std::vector<Barre> barres;
    for (std::size_t i = 0; i < ordre.size() && i < limite && ordre[i]->nb >= minimum; ++i) {
        ordre[i]->deja_affiche = 1;
        const double pourcentage = static_cast<double>(ordre[i]->nb) * 100.0 / static_cast<double>(total);
        barres.push_back({Caracteres_du_mot(ordre[i]->texte), ordre[i]->nb, pourcentage});
    }
    Ecrire_graphique(barres, Largeur_de_sortie());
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
    if (extraction.compter_mots && (segmenteur == nullptr || debut < segmenteur->limite))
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
    Finir_la_phrase(*static_cast<Extraction*>(contexte)->segmenteur);
}

// The observer's context is the extraction, wherever it now stands.
void Observer(Extraction& extraction)
{
    if (extraction.segmenteur)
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
        Ecrire_nombre_de_mots(total, Forme::Texte);
    return total;
}

void Ecrire_nombre_de_mots(std::int64_t total, Forme forme)
{
    if (forme == Forme::Tsv)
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

void Ecrire_frequences(Liste_mots& liste, std::size_t limite, Forme forme)
{
    Ecrire_un_classement(liste, limite, forme, "Le mot ", "mot\tnombre\tpourcentage\n", 1);
}

void Dessiner_frequences(Liste_mots& liste, std::size_t limite)
{
    Dessiner_un_classement(liste, limite, 1);
}

// A segment that occurs once is no repeated segment.
void Ecrire_segments(Liste_mots& segments, std::size_t limite, Forme forme)
{
    Ecrire_un_classement(segments, limite, forme, "Le segment ", "segment\tnombre\tpourcentage\n", 2);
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

void Ecrire_resume(const Liste_mots& liste, std::uint64_t lignes, Forme forme, Regle regle)
{
    std::int64_t distincts = 0;
    std::int64_t hapax = 0;
    const Mot* plus_long = nullptr;
    std::size_t longueur = 0;
    // From the head, the latest first occurrence: among equals the last one met, that is the
    // first in the text, is kept.
    for (const Mot* mot = liste.tete; mot != nullptr; mot = mot->suivant) {
        ++distincts;
        hapax += mot->nb == 1 ? 1 : 0;
        const std::size_t l = Longueur(mot, regle);
        if (plus_long == nullptr || l >= longueur) {
            plus_long = mot;
            longueur = l;
        }
    }
    const std::int64_t mots = Nb_mot(liste, 1);
    Tampon tampon;
    const bool tsv = forme == Forme::Tsv;
    Ajouter(tampon, tsv ? "lignes\t" : "Lignes : ");
    Ajouter_entier(tampon, static_cast<std::int64_t>(lignes));
    Ajouter(tampon, tsv ? "\nmots\t" : "\nMots : ");
    Ajouter_entier(tampon, mots);
    Ajouter(tampon, tsv ? "\nmots_distincts\t" : "\nMots distincts : ");
    Ajouter_entier(tampon, distincts);
    Ajouter(tampon, tsv ? "\nhapax\t" : "\nMots employés une seule fois : ");
    Ajouter_entier(tampon, hapax);
    if (tsv) {
        Ajouter(tampon, "\nplus_long\t");
        if (plus_long != nullptr)
            Ajouter_champ(tampon, plus_long->texte);
        Ajouter(tampon, "\t");
        Ajouter_entier(tampon, static_cast<std::int64_t>(longueur));
        Ajouter(tampon, "\n");
    } else if (plus_long == nullptr) {
        Ajouter(tampon, "\nMot le plus long : aucun\n");
    } else {
        Ajouter(tampon, "\nMot le plus long : ");
        Ajouter_mot(tampon, plus_long->texte, forme);
        Ajouter(tampon, " (");
        Ajouter_entier(tampon, static_cast<std::int64_t>(longueur));
        Ajouter(tampon, longueur == 1 ? " caractère)\n" : " caractères)\n");
    }
    Ecrire(tampon);
}

void Ecrire_moyenne(const Liste_mots& liste, Forme forme, Regle regle)
{
    const std::int64_t total = Nb_mot(liste, 1);
    std::int64_t somme = 0;
    for (const Mot* mot = liste.tete; mot != nullptr; mot = mot->suivant)
        somme += static_cast<std::int64_t>(Longueur(mot, regle)) * mot->nb;
    // A script reads the mean of no word as 0 rather than as a NaN.
    if (forme == Forme::Tsv)
        std::printf("longueur\t%f\n", total == 0 ? 0.0 : Diviser(somme, total));
    else
        std::printf("La moyenne de caractères par mot est %f\n", Diviser(somme, total));
}

void Frequence_mot(Liste_mots& liste)
{
    Ecrire_frequences(liste, std::numeric_limits<std::size_t>::max(), Forme::Texte);
}

void Moyenne_char(const Liste_mots& liste)
{
    Ecrire_moyenne(liste, Forme::Texte);
}
