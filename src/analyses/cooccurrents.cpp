/*
 * Counts, for several pivots in one reading of a text, the words standing within a window of words
 * around their occurrences, then scores and prints them. The reader calls the observer's
 * functions: a word waits until its nearest occurrence on both sides is known, then goes into its
 * pivot's list with its distance. A text may be read as ranges by several threads; what a range
 * can't decide about its first words is kept and settled when the ranges' records are sewn
 * together in order. Windows stop at sentence ends. The finished context is compared with the
 * whole text's word list to give scores, sorted and written.
 */
#include "analyses/cooccurrents.hpp"

#include "analyses/hypergeometrique.hpp"
#include "analyses/specificites.hpp"
#include "socle/graphique.hpp"
#include "socle/page.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <utility>

namespace {

// Bit k of the result says that the word is a form of pivot k, so one word may serve several
// pivots, and the mask has room for 64 of them.
std::uint64_t Pivots_du_mot(const Cooccurrences& c, const Cle& cle)
{
    std::uint64_t pivots = 0;
    // One bit per fingerprint modulo 64 turns away most words that are no pivot's form without a
    // look at the lists. A set bit proves nothing, hence the comparison of fingerprint, length and
    // bytes below.
    if ((c.filtre >> (cle.empreinte % 64) & 1U) == 0)
        return pivots;
    for (std::size_t k = 0; k < c.pivots.size(); ++k) {
        const std::vector<std::string>& formes = c.pivots[k].formes;
        for (std::size_t f = 0; f < formes.size(); ++f)
            if (c.empreintes[k][f] == cle.empreinte && formes[f].size() == cle.longueur
                && std::memcmp(formes[f].data(), cle.texte, cle.longueur) == 0)
                pivots |= std::uint64_t{1} << k;
    }
    return pivots;
}

// The distance of a word to the nearest occurrence of its window, from the nearest on each
// side, LOIN when it lies in no window.
std::uint64_t Distance(std::size_t fenetre_gauche, std::size_t fenetre_droite, std::uint64_t gauche,
                       std::uint64_t droite)
{
    // An occurrence on the word's left holds it in its right window, so the sides cross. With
    // windows of 5 to the left and 2 to the right, an occurrence 3 words before the word is out of
    // reach, one 4 words after it is not, and the distance is 4. LOIN has to exceed any real
    // distance for the minimum to work.
    const std::uint64_t a_gauche = gauche <= fenetre_droite ? gauche : LOIN;
    const std::uint64_t a_droite = droite <= fenetre_gauche ? droite : LOIN;
    return std::min(a_gauche, a_droite);
}

std::uint64_t Distance(const Cooccurrences& c, std::uint64_t gauche, std::uint64_t droite)
{
    return Distance(c.gauche, c.droite, gauche, droite);
}

// A record just made for `fois` occurrences gets the next sum of distances; one already
// there adds to its own.
void Ajouter_distances(Contexte_du_pivot& p, Mot* mot, std::int64_t fois, std::int64_t distances)
{
    // The count was raised by `fois` just before this call, so it equals `fois` only if it was
    // zero. The record's `deja_affiche` then holds the index of its sum in `distances`; nothing
    // else may write that field while the context is being counted.
    if (mot->nb == fois) {
        mot->deja_affiche = static_cast<std::int32_t>(p.distances.size());
        p.distances.push_back(distances);
    } else {
        p.distances[static_cast<std::size_t>(mot->deja_affiche)] += distances;
    }
}

// Counts word q once in the pivot's context. `positions` grows with each such word and becomes the
// size of the context in the scores.
void Compter_pres(Contexte_du_pivot& p, const Mot_recent& mot, std::uint64_t distance, std::uint64_t q)
{
    // Most words of a context are short, and kept as their two numbers only: their bytes are
    // those numbers', for the record that a new word makes.
    char court[2 * sizeof(std::uint64_t)];
    const char* texte = mot.texte.data();
    if (mot.longueur < COURT) {
        std::memcpy(court, &mot.tete, sizeof mot.tete);
        std::memcpy(court + sizeof mot.tete, &mot.suite, sizeof mot.suite);
        texte = court;
    }
    // The bytes and the numbers must describe the same word: for a short one, `mot.texte` may
    // still hold an earlier word of the same slot.
    const Cle cle{texte, mot.longueur, mot.tete, mot.suite, mot.empreinte};
    ++p.positions;
    Mot* m = Compter_mot_fois(p.compteur, p.cofrequences, cle, 1);
    // Pushed on the same condition as the new sum of distances, so that the record's index serves
    // both `premiers` and `distances`. The place is counted from the start of the range.
    if (m->nb == 1)
        p.premiers.push_back(q);
    Ajouter_distances(p, m, 1, static_cast<std::int64_t>(distance));
}

// Word q of a range's first sentence, among its first D words: occurrences before the range
// may hold it in their windows.
bool En_tete(const Cooccurrences& c, std::uint64_t q)
{
    return c.en_plage && q < c.droite && q < c.avant_la_premiere_fin;
}

// Word q of pivot k's context is known on both sides: its nearest occurrence on the right is
// `droite` words away (LOIN: none in its window).  A pivot's own occurrences never wait; the
// words past a range are the next range's.
void Decider(Cooccurrences& c, std::size_t k, std::uint64_t q, std::uint64_t droite)
{
    // `propres` is LOIN until the limit is met, so no word is refused before then.
    if (q >= c.propres)
        return;
    Contexte_du_pivot& p = c.contextes[k];
    // Without an occurrence earlier in the sentence, `dernier` is stale and must not be read; `vu`
    // guards it.
    const std::uint64_t gauche = p.vu ? q - p.dernier : LOIN;
    // The raw distances are kept, not their minimum within the windows: an occurrence of an
    // earlier range may still turn out to be the nearest one.
    if (En_tete(c, q)) {
        p.tete.push_back({static_cast<std::uint32_t>(q), gauche, droite});
        return;
    }
    const std::uint64_t distance = Distance(c, gauche, droite);
    // The word is fetched from the ring of recent words. It may be as many as `gauche` words
    // behind the latest, which is already stored, so the ring needs at least `gauche` + 1 slots.
    if (distance != LOIN)
        Compter_pres(p, c.recents[q % c.recents.size()], distance, q);
}

// The first word past a range's limit: what the next range's first words see of this one.
void Passer_la_limite(Cooccurrences& c, std::uint64_t j)
{
    // The number of the first word past the limit is also the count of the range's own words. For
    // each pivot, `sortie` becomes the distance from its last occurrence to that word, LOIN when a
    // sentence ended in the range and none was seen since, or SUIT when the sentence open at the
    // start is still open without one.
    c.propres = j;
    for (Contexte_du_pivot& p : c.contextes)
        p.sortie = p.vu ? j - p.dernier : c.avant_la_premiere_fin != LOIN ? LOIN : SUIT;
}

// Takes the words in text order, numbered from 0. For each pivot, `attente` is the first word
// still undecided: an occurrence settles those waiting, and a word that is no occurrence settles
// the one `gauche` places back. The word is then handed on to the next observer, if there is one.
void Voir_un_mot(void* contexte, const Cle& cle, std::uint64_t debut, std::uint64_t fin)
{
    Cooccurrences& c = *static_cast<Cooccurrences*>(contexte);
    const std::uint64_t j = c.mots++;
    // Done once, and before the pivots are looked at: the word past the limit must change neither
    // the count of occurrences nor `dernier` before `sortie` is worked out from it.
    if (c.en_plage && debut >= c.limite && c.propres == LOIN)
        Passer_la_limite(c, j);
    Mot_recent& recent = c.recents[j % c.recents.size()];
    // Short words skip the copy, their two numbers being enough to rebuild them, so the slot's
    // text is valid only from COURT bytes on.
    if (cle.longueur >= COURT)
        recent.texte.assign(cle.texte, cle.longueur);
    recent.longueur = cle.longueur;
    recent.tete = cle.tete;
    recent.suite = cle.suite;
    recent.empreinte = cle.empreinte;
    recent.pivots = Pivots_du_mot(c, cle);
    // Kept for pivots' forms too, without a gap from word 0, so that a word's number is its index
    // in `tete`. The text is needed because the deferred decisions hold numbers only.
    if (En_tete(c, j) && j < c.propres)
        c.tete.emplace_back(cle.texte, cle.longueur);
    for (std::size_t k = 0; k < c.contextes.size(); ++k) {
        Contexte_du_pivot& p = c.contextes[k];
        if ((recent.pivots >> k & 1U) != 0) {
            // The words waiting now have this occurrence as the nearest on their right. With
            // `gauche` at 5 and an occurrence at word 12, words 7 to 11 get 5 down to 1. `dernier`
            // still names the occurrence before, as Decider needs for their left side, so it
            // changes after the loop.
            for (std::uint64_t q = std::max(p.attente, j >= c.gauche ? j - c.gauche : 0); q < j; ++q)
                Decider(c, k, q, j - q);
            // An occurrence past the limit still reaches back into this range's words, but it is
            // counted by the next range.
            if (j < c.propres)
                ++p.occurrences;
            // Skips the occurrence itself, which is thus no word of its own pivot's context.
            p.attente = j + 1;
            p.dernier = j;
            p.vu = true;
        } else if (j >= c.gauche && j - c.gauche >= p.attente) {
            // No occurrence to the right can reach this word any more. With `gauche` at 5, word 12
            // not being an occurrence settles word 7 with nothing on its right.
            Decider(c, k, j - c.gauche, LOIN);
            p.attente = j - c.gauche + 1;
        }
    }
    if (c.suite.mot != nullptr)
        c.suite.mot(c.suite.contexte, cle, debut, fin);
}

// The words still waiting are settled before the next sentence begins. The first end met is noted
// as a word number, which bounds the words that an earlier range can reach.
void Voir_une_fin_de_phrase(void* contexte)
{
    Cooccurrences& c = *static_cast<Cooccurrences*>(contexte);
    Finir_les_fenetres(c);
    if (c.avant_la_premiere_fin == LOIN)
        c.avant_la_premiere_fin = c.mots;
    if (c.suite.fin_de_phrase != nullptr)
        c.suite.fin_de_phrase(c.suite.contexte);
}

void Voir_un_bloc(void* contexte, const unsigned char* octets, std::size_t n)
{
    const Cooccurrences& c = *static_cast<Cooccurrences*>(contexte);
    if (c.suite.bloc != nullptr)
        c.suite.bloc(c.suite.contexte, octets, n);
}

// Past the range's end, until the windows of its own words are known and the next range's
// first word is met, when a sentence open at the end may go on into that range.
bool Encore(void* contexte)
{
    const Cooccurrences& c = *static_cast<Cooccurrences*>(contexte);
    if (c.propres == LOIN)
        return true;
    // Words read past the limit serve only to settle the range's own: reading may stop once each
    // pivot's first undecided word is at or past `propres`.
    return std::any_of(c.contextes.begin(), c.contextes.end(),
                       [&](const Contexte_du_pivot& p) { return p.attente < c.propres; });
}

// A range read converted from another encoding places its words in the text converted, whose
// size is known only once they are read.
void Borner(void* contexte, std::uint64_t limite)
{
    static_cast<Cooccurrences*>(contexte)->limite = limite;
}

double Log2(double x)
{
    return std::log2(x);
}

// O·ln(O/E), 0 for an empty cell.
double Terme(double observe, double attendu)
{
    // The test is needed: 0 times the logarithm of 0 would give a NaN and spoil the whole sum.
    return observe > 0 ? observe * std::log(observe / attendu) : 0.0;
}

// Twice the sum of O·ln(O/E) over the four cells: the word or another, in the context or outside
// it. With f = 10, t = 100, F = 50 and T = 10000 the cells are 10, 90, 40 and 9860, against 0.5,
// 99.5, 49.5 and 9850.5 expected. T must not be zero.
double Vraisemblance(std::uint64_t f, std::uint64_t t, std::uint64_t F, std::uint64_t T)
{
    const double tt = static_cast<double>(t);
    const double ff = static_cast<double>(F);
    const double total = static_cast<double>(T);
    const double cellules[4] = {static_cast<double>(f), tt - static_cast<double>(f), ff - static_cast<double>(f),
                                total - tt - ff + static_cast<double>(f)};
    const double attendus[4]
        = {tt * ff / total, tt * (total - ff) / total, (total - tt) * ff / total, (total - tt) * (total - ff) / total};
    double somme = 0;
    for (int i = 0; i < 4; ++i)
        somme += Terme(cellules[i], attendus[i]);
    return 2 * somme;
}

// Whether a score is listed at all: lafon and ll are of the words that C holds more often
// than expected.
bool Au_dessus_de_l_attendu(Score score, std::uint64_t f, std::uint64_t t, std::uint64_t F, std::uint64_t T)
{
    // The likelihood measures a gap without its direction, so a word rarer than expected would
    // score as high as a frequent one without this test. At exactly the expected count it is 0,
    // hence the strict comparison for it.
    const double attendu = Attendu(t, F, T);
    if (score == Score::Lafon)
        return static_cast<double>(f) >= attendu;
    if (score == Score::Vraisemblance)
        return static_cast<double>(f) > attendu;
    return true;
}

void Ajouter_titre(Tampon& tampon, const Pivot& pivot, Style style)
{
    Ajouter(tampon, "Cooccurrents de ");
    Ajouter_mot(tampon, pivot.nom, style);
    Ajouter(tampon, " :\n");
}

}  // namespace

namespace {

// One table for both directions, so that a name read and a name written can't differ.
constexpr std::pair<std::string_view, Score> NOMS_DES_SCORES[] = {{"lafon", Score::Lafon},
                                                                  {"mi", Score::Information_mutuelle},
                                                                  {"t", Score::T},
                                                                  {"ll", Score::Vraisemblance},
                                                                  {"logdice", Score::Log_dice}};

}  // namespace

// An unknown name gives false and leaves `score` as it was.
bool Score_nomme(std::string_view nom, Score& score)
{
    for (const auto& [n, s] : NOMS_DES_SCORES)
        if (n == nom) {
            score = s;
            return true;
        }
    return false;
}

std::string_view Nom_du_score(Score score)
{
    for (const auto& [n, s] : NOMS_DES_SCORES)
        if (s == score)
            return n;
    return {};
}

// Sets the pivots and windows and starts with empty contexts. `empreintes` runs parallel to the
// pivots' forms, `empreintes[k][f]` being that of form f of pivot k, and the filter gathers a bit
// from each; a change to the forms must go through here.
void Commencer_cooccurrences(Cooccurrences& cooccurrences, std::vector<Pivot> pivots, std::size_t gauche,
                             std::size_t droite)
{
    cooccurrences.pivots = std::move(pivots);
    cooccurrences.empreintes.clear();
    cooccurrences.filtre = 0;
    for (const Pivot& pivot : cooccurrences.pivots) {
        cooccurrences.empreintes.emplace_back();
        for (const std::string& forme : pivot.formes) {
            cooccurrences.empreintes.back().push_back(Faire_cle(forme).empreinte);
            cooccurrences.filtre |= std::uint64_t{1} << (cooccurrences.empreintes.back().back() % 64);
        }
    }
    cooccurrences.gauche = gauche;
    cooccurrences.droite = droite;
    cooccurrences.contextes = std::vector<Contexte_du_pivot>(cooccurrences.pivots.size());
}

// The observer holds the address of `cooccurrences`, which must stay in place during the reading.
// The last two functions are given only if `en_plage` is already set, so Commencer_la_plage comes
// first.
Observateur Observer_cooccurrents(Cooccurrences& cooccurrences)
{
    return {Voir_un_mot,
            Voir_une_fin_de_phrase,
            Voir_un_bloc,
            &cooccurrences,
            cooccurrences.en_plage ? Encore : nullptr,
            cooccurrences.en_plage ? Borner : nullptr};
}

// Resets what belongs to one range and numbers its words from 0 again. The records, their sums and
// their first places stay, as a thread goes on counting into the same lists from range to range.
void Commencer_la_plage(Cooccurrences& c, std::uint64_t limite)
{
    c.en_plage = true;
    c.limite = limite;
    c.propres = LOIN;
    c.avant_la_premiere_fin = LOIN;
    c.mots = 0;
    c.tete.clear();
    for (Contexte_du_pivot& p : c.contextes) {
        p.occurrences = 0;
        p.positions = 0;
        p.attente = 0;
        p.vu = false;
        p.tete.clear();
        // Stays so if no word past the limit is met.
        p.sortie = SUIT;
        // The head of the list marks the border: records put before it are made by this range.
        p.avant = p.cofrequences.tete;
    }
}

std::int64_t Distances_de(const Contexte_du_pivot& contexte, const Mot* mot)
{
    return contexte.distances[static_cast<std::size_t>(mot->deja_affiche)];
}

// Copies what the next Commencer_la_plage would wipe, so it is taken between the two. The words'
// records are not copied; `fil` and `avant` are what finds them in the thread's list later.
Plage_pres Bilan_de_la_plage(const Cooccurrences& c, std::size_t fil)
{
    Plage_pres bilan;
    bilan.fil = fil;
    // Words read beyond the limit are left out; when the limit was not met, `propres` is LOIN and
    // the words read are the count.
    bilan.mots = std::min(c.propres, c.mots);
    bilan.tete = c.tete;
    for (const Contexte_du_pivot& p : c.contextes) {
        bilan.decisions.push_back(p.tete);
        bilan.sorties.push_back(p.sortie);
        bilan.occurrences.push_back(p.occurrences);
        bilan.positions.push_back(p.positions);
        bilan.avant.push_back(p.avant);
    }
    return bilan;
}

namespace {

// The records of one thread's list for pivot k, each in what the range that made it keeps:
// the thread's ranges in order (`siennes`), each range's records standing before the head of
// the list when it began.
void Repartir_les_pres(const Contexte_du_pivot& p, std::size_t k, const std::vector<std::size_t>& siennes,
                       const std::vector<Plage_pres>& plages, std::vector<Releve_des_cooccurrences>& releves)
{
    if (siennes.empty())
        return;
    // The list begins with its newest record, so the walk starts from the thread's last range and
    // goes back.
    std::size_t i = siennes.size() - 1;
    for (const Mot* m = p.cofrequences.tete; m != nullptr; m = m->suivant) {
        // Reaching the head noted by a range means that the record is older than it. This is a
        // loop because ranges that made no record share the same head: if ranges 1 and 2 both
        // began at record X, X takes i from 2 to 0 at once.
        while (i > 0 && m == plages[siennes[i]].avant[k])
            --i;
        // A record carries the counts of all the thread's ranges, though it is given to the one
        // that made it. A word met in two ranges of a thread is thus found once, with its full
        // count, in the first: the totals are right once all ranges are added up.
        releves[siennes[i]].pivots[k].pres.push_back(
            {m->texte, m->nb, Distances_de(p, m), p.premiers[static_cast<std::size_t>(m->deja_affiche)]});
    }
    // Back to the order in which the records were made.
    for (const std::size_t n : siennes)
        std::reverse(releves[n].pivots[k].pres.begin(), releves[n].pivots[k].pres.end());
}

}  // namespace

// Turns the threads' lists and the ranges' summaries into one record per range. `plages` must be
// in text order, each thread having read its own in that order, and there must be at least one
// thread; windows and pivots are taken from the first, so all must share them.
std::vector<Releve_des_cooccurrences> Releves_des_plages(const std::vector<Cooccurrences>& fils,
                                                         const std::vector<Plage_pres>& plages)
{
    const Cooccurrences& premier = fils.front();
    std::vector<Releve_des_cooccurrences> releves(plages.size());
    std::vector<std::vector<std::size_t>> siennes(fils.size());
    for (std::size_t n = 0; n < plages.size(); ++n) {
        const Plage_pres& plage = plages[n];
        siennes[plage.fil].push_back(n);
        Releve_des_cooccurrences& releve = releves[n];
        releve.gauche = premier.gauche;
        releve.droite = premier.droite;
        releve.mots = plage.mots;
        releve.tete = plage.tete;
        for (std::size_t k = 0; k < premier.pivots.size(); ++k)
            releve.pivots.push_back({premier.pivots[k].nom,
                                     plage.occurrences[k],
                                     plage.positions[k],
                                     plage.sorties[k],
                                     plage.decisions[k],
                                     {}});
    }
    for (std::size_t f = 0; f < fils.size(); ++f)
        for (std::size_t k = 0; k < premier.pivots.size(); ++k)
            Repartir_les_pres(fils[f].contextes[k], k, siennes[f], plages, releves);
    return releves;
}

// The same form of record for a text read whole: no first word waits, and no occurrence is carried
// past the end. The word count comes from the caller.
Releve_des_cooccurrences Releve_du_texte(const Cooccurrences& texte, std::uint64_t mots)
{
    Releve_des_cooccurrences releve;
    releve.gauche = texte.gauche;
    releve.droite = texte.droite;
    releve.mots = mots;
    for (std::size_t k = 0; k < texte.contextes.size(); ++k) {
        const Contexte_du_pivot& p = texte.contextes[k];
        Pivot_releve pivot{texte.pivots[k].nom, p.occurrences, p.positions, LOIN, {}, {}};
        for (const Mot* m = p.cofrequences.tete; m != nullptr; m = m->suivant)
            pivot.pres.push_back({m->texte, m->nb, Distances_de(p, m), 0});
        std::reverse(pivot.pres.begin(), pivot.pres.end());
        // Its rank stands for its place: nothing else is placed among them.
        for (std::size_t i = 0; i < pivot.pres.size(); ++i)
            pivot.pres[i].premier = i;
        releve.pivots.push_back(std::move(pivot));
    }
    return releve;
}

namespace {

// The words of one pivot's context over a run, each once, with its earliest place.
struct Pres_cousus {
    // From a word to its index in `pres`, which keeps the order of arrival.
    std::unordered_map<std::string, std::size_t> index;
    std::vector<Pres_releve> pres;
};

// Adds a word's counts to what the run already has of it, and keeps the smallest of its places.
void Coudre_pres(Pres_cousus& cousus, const std::string& mot, std::int64_t nombre, std::int64_t distances,
                 std::uint64_t place)
{
    const auto [i, nouveau] = cousus.index.try_emplace(mot, cousus.pres.size());
    if (nouveau) {
        cousus.pres.push_back({mot, nombre, distances, place});
        return;
    }
    Pres_releve& p = cousus.pres[i->second];
    p.nombre += nombre;
    p.distances += distances;
    p.premier = std::min(p.premier, place);
}

// Pivot k over the run: each range's first words decided by what the ranges before it in the
// run show, as Coudre decides them, until a range shows its sentence ended or an occurrence;
// before that, those that an occurrence before the run may still reach wait.
Pivot_releve Coudre_le_pivot(const std::vector<const Releve_des_cooccurrences*>& suite, std::size_t k, bool du_debut,
                             std::vector<std::string>& tete)
{
    const Releve_des_cooccurrences& premiere = *suite.front();
    Pivot_releve pivot{premiere.pivots[k].nom, 0, 0, SUIT, {}, {}};
    Pres_cousus cousus;
    bool inconnu = !du_debut;  // nothing said yet of the sentence open at the run's start
    // The distance from the last occurrence to the first word of the range at hand, LOIN if its
    // sentence has none so far. `decalage` is the number of words of the run before that range.
    std::uint64_t depuis = LOIN;
    std::uint64_t decalage = 0;
    for (const Releve_des_cooccurrences* plage : suite) {
        const Pivot_releve& sien = plage->pivots[k];
        for (const Decision_de_tete& d : sien.decisions) {
            const std::uint64_t rang = decalage + d.mot;
            // Beyond the right window, counted from the run's start, an occurrence before the run
            // can't reach the word, so it is decided here even though the sentence's beginning is
            // unknown.
            if (inconnu && rang < premiere.droite) {
                pivot.decisions.push_back({static_cast<std::uint32_t>(rang), d.gauche, d.droite});
                if (tete.size() <= rang)
                    tete.resize(rang + 1);
                // Words that no pivot waits for leave empty strings between the others, so that
                // indices remain word numbers. The pivots share this list.
                tete[rang] = plage->tete[d.mot];
                continue;
            }
            // An occurrence of the range itself is nearer than one before it, and the minimum
            // below picks it. The test on LOIN keeps the addition from overflowing.
            const std::uint64_t avant = inconnu || depuis == LOIN ? LOIN : depuis + d.mot;
            const std::uint64_t distance
                = Distance(premiere.gauche, premiere.droite, std::min(d.gauche, avant), d.droite);
            if (distance == LOIN)
                continue;
            ++pivot.positions;
            Coudre_pres(cousus, plage->tete[d.mot], 1, static_cast<std::int64_t>(distance), rang);
        }
        // Their own range has decided these already; only their places move.
        for (const Pres_releve& p : sien.pres)
            Coudre_pres(cousus, p.mot, p.nombre, p.distances, decalage + p.premier);
        pivot.occurrences += sien.occurrences;
        pivot.positions += sien.positions;
        if (sien.sortie != SUIT) {
            inconnu = false;
            depuis = sien.sortie;
        } else if (!inconnu && depuis != LOIN) {
            // The range showed neither an occurrence nor a sentence end, so the last occurrence
            // recedes by its length. If it was 3 words before a range of 4 words, it is 3 + 4 + 1
            // = 8 words from word 1 of the following one.
            depuis += plage->mots;
        }
        decalage += plage->mots;
    }
    pivot.sortie = inconnu ? SUIT : depuis;
    pivot.pres = std::move(cousus.pres);
    // Sorted by first place, because Prendre_le_releve counts them again in this order and so
    // rebuilds the list as one reading of the text would.
    std::sort(pivot.pres.begin(), pivot.pres.end(),
              [](const Pres_releve& a, const Pres_releve& b) { return a.premier < b.premier; });
    return pivot;
}

}  // namespace

// Sews consecutive ranges, in text order, into a record of the same form, which can be sewn in
// turn. `suite` must not be empty. `du_debut` says that nothing comes before the run, so that no
// first word is left waiting.
Releve_des_cooccurrences Coudre_les_releves(const std::vector<const Releve_des_cooccurrences*>& suite, bool du_debut)
{
    const Releve_des_cooccurrences& premiere = *suite.front();
    Releve_des_cooccurrences cousu;
    cousu.gauche = premiere.gauche;
    cousu.droite = premiere.droite;
    for (const Releve_des_cooccurrences* plage : suite)
        cousu.mots += plage->mots;
    for (std::size_t k = 0; k < premiere.pivots.size(); ++k)
        cousu.pivots.push_back(Coudre_le_pivot(suite, k, du_debut, cousu.tete));
    return cousu;
}

// Fills contexts that must be empty: occurrences and positions are replaced while the words'
// counts are added. Decisions still waiting are not read, so the record should come from a run
// sewn from the text's start.
void Prendre_le_releve(Cooccurrences& texte, const Releve_des_cooccurrences& releve)
{
    for (std::size_t k = 0; k < texte.contextes.size(); ++k) {
        Contexte_du_pivot& p = texte.contextes[k];
        const Pivot_releve& pivot = releve.pivots[k];
        p.occurrences = pivot.occurrences;
        p.positions = pivot.positions;
        for (const Pres_releve& pres : pivot.pres)
            Ajouter_distances(p, Compter_mot_fois(p.compteur, p.cofrequences, Faire_cle(pres.mot), pres.nombre),
                              pres.nombre, pres.distances);
    }
}

// Adds a text's contexts to the corpus's, pivot by pivot; both must have the same pivots in the
// same order.
void Ajouter_le_texte(Cooccurrences& corpus, const Cooccurrences& texte)
{
    for (std::size_t k = 0; k < corpus.contextes.size(); ++k) {
        Contexte_du_pivot& tout = corpus.contextes[k];
        const Contexte_du_pivot& sien = texte.contextes[k];
        tout.occurrences += sien.occurrences;
        tout.positions += sien.positions;
        // Its words in the order of their first occurrence: those new to the corpus come after
        // the corpus's, as they do in the text that they come after.
        std::vector<const Mot*> mots;
        for (const Mot* m = sien.cofrequences.tete; m != nullptr; m = m->suivant)
            mots.push_back(m);
        // Backwards, since the list begins with its newest record.
        for (auto m = mots.rbegin(); m != mots.rend(); ++m)
            Ajouter_distances(tout,
                              Compter_mot_fois(tout.compteur, tout.cofrequences, Faire_cle((*m)->texte), (*m)->nb),
                              (*m)->nb, Distances_de(sien, *m));
    }
}

// Merges the words of a context into groups, counts and distances alike. It comes after the
// counting: the records are replaced, and `premiers` is left as it was.
void Grouper_les_cooccurrents(Contexte_du_pivot& contexte, const Groupement& groupement, const Noms_des_groupes& noms)
{
    // The sums of distances grouped as the counts are, in a list of their own made in the same
    // order, which grouping keeps.
    Compteur compteur;
    Liste_mots distances;
    std::vector<const Mot*> mots;
    for (const Mot* m = contexte.cofrequences.tete; m != nullptr; m = m->suivant)
        mots.push_back(m);
    // Here a record's count is its sum of distances, so that the grouping adds up distances as it
    // does occurrences.
    for (auto m = mots.rbegin(); m != mots.rend(); ++m)
        Compter_mot_fois(compteur, distances, Faire_cle((*m)->texte), Distances_de(contexte, *m));
    Liste_mots groupes = Grouper(contexte.cofrequences, groupement, &noms, nullptr, nullptr);
    const Liste_mots sommes = Grouper(distances, groupement, &noms, nullptr, nullptr);
    contexte.distances.clear();
    const Mot* somme = sommes.tete;
    // Both lists hold the same groups in the same order, so they are walked in step, and each
    // group gets a new index into the rebuilt sums.
    for (Mot* g = groupes.tete; g != nullptr; g = g->suivant, somme = somme->suivant) {
        g->deja_affiche = static_cast<std::int32_t>(contexte.distances.size());
        contexte.distances.push_back(somme->nb);
    }
    contexte.cofrequences = std::move(groupes);
    contexte.compteur = Compteur{};
}

// Makes the threads' work into one context per pivot, as if the text had been read in one go. It
// needs at least one range, and the ranges must cover the text from its start.
void Rassembler_les_plages(Cooccurrences& tout, const std::vector<Cooccurrences>& fils,
                           const std::vector<Plage_pres>& plages)
{
    const std::vector<Releve_des_cooccurrences> releves = Releves_des_plages(fils, plages);
    std::vector<const Releve_des_cooccurrences*> suite;
    suite.reserve(releves.size());
    for (const Releve_des_cooccurrences& releve : releves)
        suite.push_back(&releve);
    // Emptied first because Prendre_le_releve adds to the words' counts.
    for (Contexte_du_pivot& p : tout.contextes)
        p = Contexte_du_pivot{};
    Prendre_le_releve(tout, Coudre_les_releves(suite, true));
}

// Settles the words still waiting, with nothing on their right, then forgets the last occurrence
// so that no window crosses into the next sentence. Words after the last sentence end wait until
// this is called; a second call in a row changes nothing.
void Finir_les_fenetres(Cooccurrences& c)
{
    for (std::size_t k = 0; k < c.contextes.size(); ++k) {
        Contexte_du_pivot& p = c.contextes[k];
        for (std::uint64_t q = p.attente; q < c.mots; ++q)
            Decider(c, k, q, LOIN);
        p.attente = c.mots;
        p.vu = false;
    }
}

// f is the word's count in the context, t the context's size, F the word's count in the text, F0
// the pivot's and T the text's size. With f = 8, t = 100, F = 100, F0 = 28 and T = 10000, mi is
// log2(0.08 / 0.01) = 3, t is (8 - 1) / √8, about 2.47, and logdice is 14 + log2(16 / 128) = 11.
// The counts that divide must not be zero.
double Score_de(Score score, std::uint64_t f, std::uint64_t t, std::uint64_t F, std::uint64_t F0, std::uint64_t T)
{
    const double ff = static_cast<double>(f);
    switch (score) {
    case Score::Lafon: return Specificite(f, t, F, T);
    case Score::Information_mutuelle:
        return Log2((ff / static_cast<double>(t)) / (static_cast<double>(F) / static_cast<double>(T)));
    case Score::T: return (ff - Attendu(t, F, T)) / std::sqrt(ff);
    case Score::Vraisemblance: return Vraisemblance(f, t, F, T);
    case Score::Log_dice: return 14 + Log2(2 * ff / static_cast<double>(F0 + F));
    }
    return 0;
}

// Lists the words of a context with their counts in the text, drops those that fail the criteria,
// and sorts the rest. The result points at the context's own strings, so it must not outlive them.
std::vector<Cooccurrent> Classer_les_cooccurrents(const Contexte_du_pivot& contexte, const Liste_mots& texte,
                                                  std::uint64_t mots, const Criteres& criteres)
{
    std::vector<Cooccurrent> liste;
    std::unordered_map<std::string_view, std::size_t> places;
    for (const Mot* m = contexte.cofrequences.tete; m != nullptr; m = m->suivant) {
        const std::string_view mot = m->texte;
        places.emplace(mot, liste.size());
        // The last value is the mean distance: 1, 3 and 5 give 9 / 3 = 3. The frequency stays 0
        // until the text's list supplies it.
        liste.push_back(
            {mot, m->nb, 0, 0, static_cast<double>(Distances_de(contexte, m)) / static_cast<double>(m->nb)});
    }
    // Each word's count in the text, found in one walk of its list; a stop word keeps none.
    for (const Mot* m = texte.tete; m != nullptr && !places.empty(); m = m->suivant) {
        const auto place = places.find(std::string_view(m->texte));
        if (place == places.end())
            continue;
        liste[place->second].frequence = m->deja_affiche == MOT_VIDE ? 0 : m->nb;
        // Removing what is found lets the walk stop as soon as no word is left to look up.
        places.erase(place);
    }
    const std::uint64_t t = contexte.positions;
    // The pivot's own occurrences are taken out of the text's size, as they are out of the
    // context's.
    const std::uint64_t T = mots - contexte.occurrences;
    std::erase_if(liste, [&](Cooccurrent& c) {
        const auto f = static_cast<std::uint64_t>(c.cofrequence);
        const auto F = static_cast<std::uint64_t>(c.frequence);
        // A frequency of 0, for a stop word or one absent from the text's list, is dropped first,
        // before it can reach a division.
        if (F == 0 || c.cofrequence < criteres.cofrequence || !Au_dessus_de_l_attendu(criteres.score, f, t, F, T))
            return true;
        c.score = Score_de(criteres.score, f, t, F, contexte.occurrences, T);
        // The threshold holds for lafon even when none was given; the other scores are cut only on
        // request. The score is set before this test, so the words kept have theirs.
        return (criteres.seuil_donne || criteres.score == Score::Lafon) && c.score < criteres.seuil;
    });
    // By score, then by the two counts, all descending; words equal in all three keep the order of
    // the context's list.
    std::stable_sort(liste.begin(), liste.end(), [](const Cooccurrent& a, const Cooccurrent& b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.cofrequence != b.cofrequence)
            return a.cofrequence > b.cofrequence;
        return a.frequence > b.frequence;
    });
    return liste;
}

namespace {

std::vector<Ecart> Ecarts_des_cooccurrents(const std::vector<Cooccurrent>& liste, std::size_t limite)
{
    std::vector<Ecart> ecarts;
    for (std::size_t i = 0; i < liste.size() && i < limite; ++i)
        ecarts.push_back({Caracteres_du_mot(liste[i].mot), liste[i].score, Texte_du_score(liste[i].score)});
    return ecarts;
}

// In a page: the pivot's heading, its words' scores as bars, then the table of the rows of -t.
void Ecrire_cooccurrents_html(const Pivot& pivot, const std::vector<Cooccurrent>& liste, std::size_t limite)
{
    // Bars and table stop at the same `limite`, so they show the same words.
    Tampon tampon;
    Ajouter(tampon, "<h3>Cooccurrents de <span class=\"pivot\">");
    Ajouter_texte_html(tampon, pivot.nom);
    Ajouter(tampon, "</span></h3>\n");
    Dessiner_ecarts(tampon, Ecarts_des_cooccurrents(liste, limite));
    Ouvrir_table(tampon, "", "mot\tcofrequence\tfrequence\tscore\tdistance\n", false);
    for (std::size_t i = 0; i < liste.size() && i < limite; ++i) {
        const Cooccurrent& c = liste[i];
        Ajouter(tampon, DEBUT_DE_RANGEE);
        Ajouter_texte_html(tampon, c.mot);
        Ajouter(tampon, ENTRE_CELLULES_NOMBRE);
        Ajouter_entier(tampon, c.cofrequence);
        Ajouter(tampon, ENTRE_CELLULES_NOMBRE);
        Ajouter_entier(tampon, c.frequence);
        Ajouter(tampon, ENTRE_CELLULES_NOMBRE);
        Ajouter_score(tampon, c.score);
        Ajouter(tampon, ENTRE_CELLULES_NOMBRE);
        Ajouter_decimal(tampon, c.distance, 2);
        Ajouter(tampon, FIN_DE_RANGEE);
        if (!Ecrire_si_plein(tampon))
            return;
    }
    Fermer_table(tampon);
    Ecrire(tampon);
}

}  // namespace

// `en_tete` marks the first pivot written: it brings the heading line in columns, and in JSON it
// leaves out the comma that separates a pivot's object from the one before.
void Ecrire_cooccurrents(const Pivot& pivot, const std::vector<Cooccurrent>& liste, std::size_t limite, Style style,
                         bool en_tete)
{
    if (style == Style::Html)
        return Ecrire_cooccurrents_html(pivot, liste, limite);
    Tampon tampon;
    if (En_colonnes(style) && en_tete)
        Ajouter(tampon, "pivot\tmot\tcofrequence\tfrequence\tscore\tdistance\n");
    if (style == Style::Json) {
        Ajouter(tampon, en_tete ? "\n{\"pivot\": " : ",\n{\"pivot\": ");
        Ajouter_chaine_json(tampon, pivot.nom);
        Ajouter(tampon, ", \"mots\": [");
    } else if (!En_colonnes(style)) {
        Ajouter_titre(tampon, pivot, style);
    }
    // Outlives the loop, as the JSON ending depends on whether a word was written.
    std::size_t i = 0;
    for (; i < liste.size() && i < limite; ++i) {
        const Cooccurrent& c = liste[i];
        if (style == Style::Json) {
            Ajouter(tampon, i == 0 ? "\n{\"mot\": " : ",\n{\"mot\": ");
            Ajouter_chaine_json(tampon, c.mot);
            Ajouter(tampon, ", \"cofrequence\": ");
            Ajouter_entier(tampon, c.cofrequence);
            Ajouter(tampon, ", \"frequence\": ");
            Ajouter_entier(tampon, c.frequence);
            Ajouter(tampon, ", \"score\": ");
            Ajouter_decimal_json(tampon, c.score, 2);
            Ajouter(tampon, ", \"distance\": ");
            Ajouter_decimal_json(tampon, c.distance, 2);
            Ajouter(tampon, "}");
        } else if (En_colonnes(style)) {
            Ajouter_mot(tampon, pivot.nom, style);
            Ajouter(tampon, "\t");
            Ajouter_mot(tampon, c.mot, style);
            Ajouter(tampon, "\t");
            Ajouter_entier(tampon, c.cofrequence);
            Ajouter(tampon, "\t");
            Ajouter_entier(tampon, c.frequence);
            Ajouter(tampon, "\t");
            Ajouter_score(tampon, c.score);
            Ajouter(tampon, "\t");
            Ajouter_decimal(tampon, c.distance, 2);
            Ajouter(tampon, "\n");
        } else {
            Ajouter(tampon, "Le mot ");
            Ajouter_mot(tampon, c.mot, style);
            Ajouter(tampon, " apparait ");
            Ajouter_entier(tampon, c.cofrequence);
            Ajouter(tampon, " fois près de ");
            Ajouter_mot(tampon, pivot.nom, style);
            Ajouter(tampon, " (sur ");
            Ajouter_entier(tampon, c.frequence);
            Ajouter(tampon, "), score ");
            Ajouter_score(tampon, c.score);
            Ajouter(tampon, "\n");
        }
        // A false result gives up the rest of the list, closing brackets included.
        if (!Ecrire_si_plein(tampon))
            return;
    }
    // An empty list closes on the same line, as "mots": []}.
    if (style == Style::Json)
        Ajouter(tampon, i > 0 ? "\n]}" : "]}");
    Ecrire(tampon);
}

void Dessiner_cooccurrents(const Pivot& pivot, const std::vector<Cooccurrent>& liste, std::size_t limite, Style style)
{
    Tampon titre;
    Ajouter_titre(titre, pivot, style);
    // Sent out before the bars, which Ecrire_ecarts doesn't put in this buffer, so that the title
    // stands above them.
    Ecrire(titre);
    Ecrire_ecarts(Ecarts_des_cooccurrents(liste, limite), Largeur_de_sortie());
}
