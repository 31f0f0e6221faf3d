#include "analyses/groupes.hpp"

#include "analyses/concordance/demande.hpp"
#include "entree/lignes.hpp"
#include "mots/index.hpp"
#include "mots/lettres.hpp"
#include "socle/equipe.hpp"

#include <libstemmer.h>

#include <algorithm>
#include <memory>
#include <new>
#include <system_error>
#include <utility>

namespace {

struct Fermer_racineur {
    void operator()(sb_stemmer* racineur) const { sb_stemmer_delete(racineur); }
};
using Racineur = std::unique_ptr<sb_stemmer, Fermer_racineur>;

Racineur Nouveau_racineur(const Groupement& groupement)
{
    return Racineur(groupement.racines ? sb_stemmer_new("french", "UTF_8") : nullptr);
}

std::string Racine(sb_stemmer* racineur, std::string_view mot)
{
    const sb_symbol* racine
        = sb_stemmer_stem(racineur, reinterpret_cast<const sb_symbol*>(mot.data()), static_cast<int>(mot.size()));
    // Out of memory, the stemmer gives nothing: the word is its own group.
    if (racine == nullptr)
        return std::string(mot);
    return std::string(reinterpret_cast<const char*>(racine), static_cast<std::size_t>(sb_stemmer_length(racineur)));
}

std::uint64_t Hachage(std::string_view mot)
{
    return std::hash<std::string_view>{}(mot);
}

constexpr std::size_t AUCUN = static_cast<std::size_t>(-1);

// Room for `nombre` numbers, every place empty.
void Preparer_places(Places_par_hachage& places, std::size_t nombre)
{
    std::size_t taille = 16;
    while (taille < 2 * nombre)
        taille *= 2;
    places.places.assign(taille, 0);
    places.masque = taille - 1;
}

void Placer(Places_par_hachage& places, std::uint64_t h, std::size_t numero)
{
    std::size_t i = h & places.masque;
    while (places.places[i] != 0)
        i = (i + 1) & places.masque;
    // Numbered in 32 bits: 2^32 distinct words would hold far more memory than any machine has.
    places.places[i] = (h & 0xFFFFFFFF00000000) | static_cast<std::uint32_t>(numero + 1);
}

// The number placed for `cle`, whose hash is `h`, or AUCUN: vue(numero) is the text of each.
template <class Vue>
std::size_t Trouver(const Places_par_hachage& places, std::uint64_t h, std::string_view cle, Vue vue)
{
    for (std::size_t i = h & places.masque;; i = (i + 1) & places.masque) {
        const std::uint64_t place = places.places[i];
        if (place == 0)
            return AUCUN;
        const std::size_t numero = static_cast<std::uint32_t>(place) - std::size_t{1};
        if ((place ^ h) >> 32 == 0 && vue(numero) == cle)
            return numero;
    }
}

std::string_view Texte_connu(const Lemmes_connus& connus, std::size_t numero)
{
    const Lemmes_connus::Connu& connu = connus.connus[numero];
    return std::string_view(connus.textes).substr(connu.debut, connu.longueur);
}

// What is known of `mot`, or nullptr.
const Lemmes_connus::Connu* Trouver_connu(const Lemmes_connus& connus, std::string_view mot)
{
    if (connus.connus.empty())
        return nullptr;
    const std::size_t numero
        = Trouver(connus.places, Hachage(mot), mot, [&](std::size_t k) { return Texte_connu(connus, k); });
    return numero == AUCUN ? nullptr : &connus.connus[numero];
}

// Room in `connus` for `nombre` more words, their places made again when there is too little.
void Faire_place(Lemmes_connus& connus, std::size_t nombre)
{
    const std::size_t apres = connus.connus.size() + nombre;
    const std::size_t place_voulue = std::max(apres, 2 * connus.connus.size());
    if (connus.connus.capacity() < apres)
        connus.connus.reserve(place_voulue);
    if (2 * apres <= connus.places.places.size())
        return;
    Preparer_places(connus.places, place_voulue);
    for (std::size_t k = 0; k < connus.connus.size(); ++k)
        Placer(connus.places, connus.connus[k].hachage, k);
}

void Connaitre_le_lemme(Lemmes_connus& connus, std::string_view mot, std::string_view lemme)
{
    Faire_place(connus, 1);
    const std::uint64_t h = Hachage(mot);
    Placer(connus.places, h, connus.connus.size());
    connus.connus.push_back({h, connus.textes.size(), mot.size(), lemme});
    connus.textes += mot;
}

// The lemma of `mot`, looked up beforehand (Connaitre) under the lock of `connus`: a view of
// the table's bytes, or `mot` itself when it has none.
std::string_view Lemme_de(const Groupement& groupement, std::string_view mot)
{
    const Lemmes_connus& connus = *groupement.connus;
    if (!connus.indexee) {
        const Lemmes_connus::Connu* connu = Trouver_connu(connus, mot);
        return connu != nullptr && !connu->lemme.empty() ? connu->lemme : mot;
    }
    const auto trouve = std::lower_bound(connus.index.begin(), connus.index.end(), mot,
                                         [](const auto& entree, std::string_view cle) { return entree.first < cle; });
    return trouve != connus.index.end() && trouve->first == mot ? trouve->second : mot;
}

}  // namespace

bool Comptee_telle_quelle(std::string_view forme)
{
    for (std::size_t i = 0; i < forme.size(); ++i) {
        const auto c = static_cast<unsigned char>(forme[i]);
        if (c >= 'a' && c <= 'z')
            continue;
        if (i + 1 == forme.size())
            return false;
        const auto d = static_cast<unsigned char>(forme[++i]);
        if (!((c == 0xC3 && d >= 0xA0 && d <= 0xBF && d != 0xB7) || (c == 0xC5 && d == 0x93)))
            return false;
    }
    return true;
}

namespace {

// The first eight bytes of a text as one number, in the order of the bytes.
std::uint64_t Prefixe(std::string_view texte)
{
    std::uint64_t prefixe = 0;
    for (std::size_t k = 0; k < 8; ++k)
        prefixe = (prefixe << 8) | (k < texte.size() ? static_cast<unsigned char>(texte[k]) : 0u);
    return prefixe;
}

struct En_cours {
    std::string_view cle;
    std::int64_t total = 0;
    const Mot* plus_frequent = nullptr;
    std::vector<const Mot*> formes;
};

}  // namespace

namespace {

// Before the table is looked at, with the lock of `connus` held: the thread that reads it done.
void Attendre(const Groupement& groupement)
{
    Lemmes_connus& connus = *groupement.connus;
    connus.lecture.reset();
    if (connus.echec)
        std::rethrow_exception(std::exchange(connus.echec, nullptr));
}

}  // namespace

bool Groupe(const Groupement& groupement)
{
    {
        const std::lock_guard garde(groupement.connus->verrou);
        Attendre(groupement);
    }
    return groupement.racines || groupement.table;
}

namespace {

// A line of the table: where it begins, its form and its lemma; false for a line that pairs
// none (no tab, nothing before or after it, the header).
bool Ligne_de_la_table(std::string_view texte, std::size_t debut, std::size_t& suivante, std::string_view& forme,
                       std::string_view& lemme)
{
    const std::size_t saut = std::min(texte.find('\n', debut), texte.size());
    suivante = saut + 1;
    const std::string_view ligne = texte.substr(debut, saut - debut);
    const std::size_t tab = ligne.find('\t');
    if (tab == std::string_view::npos || tab == 0)
        return false;
    forme = ligne.substr(0, tab);
    lemme = ligne.substr(tab + 1);
    lemme = lemme.substr(0, std::min(lemme.find('\t'), lemme.size()));
    if (!lemme.empty() && lemme.back() == '\r')
        lemme.remove_suffix(1);
    return !lemme.empty() && !(debut == 0 && (forme == "forme" || forme == "ortho"));
}

// The table cut into so many pieces of whole lines, one a thread: where each begins.
std::vector<std::size_t> Morceaux_de_la_table(std::string_view texte, std::size_t morceaux)
{
    std::vector<std::size_t> bornes{0};
    for (std::size_t k = 1; k < morceaux; ++k) {
        const std::size_t saut = texte.find('\n', std::max(bornes.back(), texte.size() * k / morceaux));
        if (saut == std::string_view::npos)
            break;
        bornes.push_back(saut + 1);
    }
    bornes.push_back(texte.size());
    return bornes;
}

// A form as the rule counts it, in `comptee` when it is not as written; false when the rule
// splits it, so that no counted word can be it.
bool Forme_comptee(Formes_selon& decoupe, bool& prete, Regle regle, std::string_view forme, std::string& comptee)
{
    comptee.clear();
    if (Comptee_telle_quelle(forme))
        return true;
    if (!prete)
        Preparer_formes(decoupe, regle);
    prete = true;
    std::vector<std::string> formes = Formes_du_mot(decoupe, regle, std::string(forme));
    if (formes.size() != 1)
        return false;
    if (formes.front() != forme)
        comptee = std::move(formes.front());
    return true;
}

// Each line of the table in [de, a) that pairs a form with a lemma, handed to
// chaque(debut, forme, lemme, ecrite): where the line begins, the form as the rule counts it
// (`ecrite` when that is as the table writes it), its lemma.
template <class Chaque>
void Pour_chaque_forme(const Groupement& groupement, std::size_t de, std::size_t a, Chaque chaque)
{
    const std::string_view texte(groupement.octets.data(), groupement.octets.size());
    Formes_selon decoupe;
    bool prete = false;
    std::string comptee;
    std::string_view forme;
    std::string_view lemme;
    for (std::size_t debut = de, suivante = 0; debut < a; debut = suivante) {
        if (!Ligne_de_la_table(texte, debut, suivante, forme, lemme)
            || !Forme_comptee(decoupe, prete, groupement.regle, forme, comptee))
            continue;
        chaque(debut, comptee.empty() ? forme : std::string_view(comptee), lemme, comptee.empty());
    }
}

// The lemmas of `mots`, in one walk of the table on every core: of each word, the lemma of its
// first line; itself when none names it.
void Chercher_dans_la_table(const Groupement& groupement, const std::vector<std::string_view>& mots)
{
    // Most forms of a table are no word of the text, and are turned away at their first
    // place, in an array that stays in the cache.
    Places_par_hachage voulus;
    Preparer_places(voulus, mots.size());
    for (std::size_t k = 0; k < mots.size(); ++k)
        Placer(voulus, Hachage(mots[k]), k);
    const std::string_view texte(groupement.octets.data(), groupement.octets.size());
    const std::vector<std::size_t> bornes
        = Morceaux_de_la_table(texte, static_cast<std::size_t>(std::max(1, groupement.fils)) * 4);
    struct Trouve {
        std::size_t mot;
        std::size_t ligne;
        std::string_view lemme;
    };
    std::vector<std::vector<Trouve>> trouves(bornes.size() - 1);
    if (groupement.regle.lettres)
        Preparer_unicode();
    Distribuer(trouves.size(), static_cast<std::size_t>(std::max(1, groupement.fils)), [&](std::size_t, std::size_t m) {
        Pour_chaque_forme(groupement, bornes[m], bornes[m + 1],
                          [&](std::size_t debut, std::string_view cle, std::string_view lemme, bool) {
                              const std::size_t voulu
                                  = Trouver(voulus, Hachage(cle), cle, [&](std::size_t k) { return mots[k]; });
                              if (voulu != AUCUN)
                                  trouves[m].push_back({voulu, debut, lemme});
                          });
    });
    std::vector<const Trouve*> premier(mots.size(), nullptr);
    for (const std::vector<Trouve>& morceau : trouves)
        for (const Trouve& t : morceau)
            if (premier[t.mot] == nullptr || t.ligne < premier[t.mot]->ligne)
                premier[t.mot] = &t;
    Lemmes_connus& connus = *groupement.connus;
    Faire_place(connus, mots.size());
    for (std::size_t k = 0; k < mots.size(); ++k)
        Connaitre_le_lemme(connus, mots[k], premier[k] != nullptr ? premier[k]->lemme : std::string_view());
}

// Every form of the table as the rule counts it, with the lemma of its first line, sorted by
// form: found on every core, sorted a piece a thread, the pieces merged two by two.
void Indexer_la_table(const Groupement& groupement)
{
    struct Ligne {
        std::size_t forme;
        std::size_t longueur_de_forme;
        std::size_t lemme;
        std::size_t longueur_de_lemme;
    };
    const std::string_view texte(groupement.octets.data(), groupement.octets.size());
    const auto fils = static_cast<std::size_t>(std::max(1, groupement.fils));
    const std::vector<std::size_t> bornes = Morceaux_de_la_table(texte, fils * 4);
    std::vector<std::vector<Ligne>> lignes(bornes.size() - 1);
    std::vector<std::string> comptees(bornes.size() - 1);
    if (groupement.regle.lettres)
        Preparer_unicode();
    Distribuer(lignes.size(), fils, [&](std::size_t, std::size_t m) {
        Pour_chaque_forme(
            groupement, bornes[m], bornes[m + 1],
            [&](std::size_t debut, std::string_view forme, std::string_view lemme, bool ecrite) {
                const auto lemme_a = static_cast<std::size_t>(lemme.data() - texte.data());
                if (ecrite) {
                    lignes[m].push_back({debut, forme.size(), lemme_a, lemme.size()});
                    return;
                }
                // Counted otherwise than written: its form among the piece's, past
                // the table's bytes.
                lignes[m].push_back({texte.size() + comptees[m].size(), forme.size(), lemme_a, lemme.size()});
                comptees[m] += forme;
            });
    });
    Lemmes_connus& connus = *groupement.connus;
    std::vector<std::size_t> decalages(lignes.size(), 0);
    for (std::size_t m = 0; m < lignes.size(); ++m) {
        decalages[m] = connus.comptees.size();
        connus.comptees += comptees[m];
    }
    std::vector<Ligne> toutes;
    for (std::size_t m = 0; m < lignes.size(); ++m)
        for (Ligne l : lignes[m]) {
            if (l.forme >= texte.size())
                l.forme = texte.size() + decalages[m] + (l.forme - texte.size());
            toutes.push_back(l);
        }
    const auto vue = [&](std::size_t debut, std::size_t longueur) {
        return debut < texte.size() ? texte.substr(debut, longueur)
                                    : std::string_view(connus.comptees).substr(debut - texte.size(), longueur);
    };
    // Sorted by the first eight bytes of the form as one number, which settles most
    // comparisons; equal forms by their line, the first kept.
    struct Rang {
        std::uint64_t prefixe;
        std::uint32_t ligne;
    };
    std::vector<Rang> rangs;
    rangs.reserve(toutes.size());
    for (std::size_t k = 0; k < toutes.size(); ++k)
        rangs.push_back({Prefixe(vue(toutes[k].forme, toutes[k].longueur_de_forme)), static_cast<std::uint32_t>(k)});
    const auto avant = [&](const Rang& a, const Rang& b) {
        if (a.prefixe != b.prefixe)
            return a.prefixe < b.prefixe;
        const int ordre = vue(toutes[a.ligne].forme, toutes[a.ligne].longueur_de_forme)
                              .compare(vue(toutes[b.ligne].forme, toutes[b.ligne].longueur_de_forme));
        return ordre != 0 ? ordre < 0 : a.ligne < b.ligne;
    };
    const std::size_t pieces = std::clamp<std::size_t>(rangs.size() / 16384, 1, fils);
    std::vector<std::size_t> limites(pieces + 1);
    for (std::size_t k = 0; k <= pieces; ++k)
        limites[k] = rangs.size() * k / pieces;
    const auto debut = [&](std::size_t k) { return rangs.begin() + static_cast<std::ptrdiff_t>(limites[k]); };
    Distribuer(pieces, pieces, [&](std::size_t, std::size_t k) { std::sort(debut(k), debut(k + 1), avant); });
    for (std::size_t pas = 1; pas < pieces; pas *= 2) {
        const std::size_t paires = (pieces + 2 * pas - 1) / (2 * pas);
        Distribuer(paires, std::min(paires, pieces), [&](std::size_t, std::size_t p) {
            const std::size_t de = 2 * pas * p;
            std::inplace_merge(debut(de), debut(std::min(pieces, de + pas)), debut(std::min(pieces, de + 2 * pas)),
                               avant);
        });
    }
    connus.index.clear();
    connus.index.reserve(rangs.size());
    for (const Rang& rang : rangs) {
        const Ligne& l = toutes[rang.ligne];
        const std::string_view forme = vue(l.forme, l.longueur_de_forme);
        if (!connus.index.empty() && connus.index.back().first == forme)
            continue;
        connus.index.emplace_back(forme, texte.substr(l.lemme, l.longueur_de_lemme));
    }
    connus.indexee = true;
    connus.connus.clear();
    connus.textes.clear();
    connus.places = {};
}

// A table walked once for the text and once more (the reference, a part) is walked no more:
// the parts of a corpus look their words up in its index.
constexpr int PARCOURS_AVANT_L_INDEX = 2;

// Before `mots` are looked up, with the lock of `connus` held: those not yet known found.
void Connaitre(const Groupement& groupement, const std::vector<std::string_view>& mots)
{
    Lemmes_connus& connus = *groupement.connus;
    if (!groupement.table || connus.indexee)
        return;
    std::vector<std::string_view> nouveaux;
    for (const std::string_view mot : mots)
        if (Trouver_connu(connus, mot) == nullptr)
            nouveaux.push_back(mot);
    if (nouveaux.empty())
        return;
    if (++connus.parcours > PARCOURS_AVANT_L_INDEX)
        Indexer_la_table(groupement);
    else
        Chercher_dans_la_table(groupement, nouveaux);
}

}  // namespace

namespace {

// Lire_lemmes, its lines checked on `verificateurs` threads.
bool Lire_la_table(const std::string& chemin, Regle regle, Groupement& groupement, std::string& erreur, int fils,
                   int verificateurs)
{
    groupement.regle = regle;
    groupement.fils = fils;
    constexpr const char* QUOI = "une table de lemmes";
    if (!Lire_le_texte(chemin, chemin, QUOI, groupement.octets, erreur, false))
        return false;
    // Its lines checked a piece a thread, each counting its own; the first fault is said.
    const std::string_view texte(groupement.octets.data(), groupement.octets.size());
    const auto morceaux = static_cast<std::size_t>(std::max(1, verificateurs));
    const std::vector<std::size_t> bornes = Morceaux_de_la_table(texte, morceaux == 1 ? 1 : morceaux * 4);
    struct Verifie {
        std::size_t lignes = 0;
        std::size_t faute = 0;  // the number of its first faulty line, 0 for none
        std::string defaut;
    };
    std::vector<Verifie> verifies(bornes.size() - 1);
    Distribuer(verifies.size(), morceaux, [&](std::size_t, std::size_t m) {
        Verifie& v = verifies[m];
        std::size_t numero = 1;
        if (!Verifier_les_lignes(texte, bornes[m], bornes[m + 1], QUOI, numero, v.defaut))
            v.faute = numero;
        v.lignes = numero - 1;
    });
    for (std::size_t m = 0, avant = 0; m < verifies.size(); avant += verifies[m++].lignes)
        if (verifies[m].faute != 0) {
            erreur = Message_de_ligne(chemin, avant + verifies[m].faute, verifies[m].defaut);
            return false;
        }
    // An empty table, or one that pairs no form with a lemma, groups nothing.
    std::string_view forme;
    std::string_view lemme;
    groupement.table = false;
    for (std::size_t debut = 0, suivante = 0; debut < texte.size() && !groupement.table; debut = suivante)
        groupement.table = Ligne_de_la_table(texte, debut, suivante, forme, lemme);
    return true;
}

}  // namespace

bool Lire_lemmes(const std::string& chemin, Regle regle, Groupement& groupement, std::string& erreur, int fils)
{
    return Lire_la_table(chemin, regle, groupement, erreur, fils, fils);
}

void Lire_lemmes_en_fond(const std::string& chemin, Regle regle, Groupement& groupement, int fils)
{
    Lemmes_connus& connus = *groupement.connus;
    const auto lire = [chemin, regle, &groupement, fils] {
        try {
            // Beside the count, which has every core, the lines are checked on this thread
            // alone: threads of its own would take their turns on the count's cores.
            if (!Lire_la_table(chemin, regle, groupement, groupement.connus->erreur, fils, 1))
                groupement.table = false;
        } catch (const std::bad_alloc&) {
            groupement.table = false;
            groupement.connus->echec = std::current_exception();
        }
    };
    try {
        connus.lecture = Lancer_fil(lire);
    } catch (const std::system_error&) {
        // No thread to be had: read now.
        lire();
    }
}

bool Attendre_les_lemmes(const Groupement& groupement, std::string& erreur)
{
    const std::lock_guard garde(groupement.connus->verrou);
    Attendre(groupement);
    erreur = groupement.connus->erreur;
    return erreur.empty();
}

std::string Cle_du_groupe(const Groupement& groupement, std::string_view mot)
{
    const std::lock_guard garde(groupement.connus->verrou);
    Attendre(groupement);
    Connaitre(groupement, {mot});
    if (const Racineur racineur = Nouveau_racineur(groupement))
        return Racine(racineur.get(), mot);
    return std::string(Lemme_de(groupement, mot));
}

namespace {

// The stems of `textes`, a piece of the vocabulary a thread, each with a stemmer of its own;
// none unless words are grouped by their stems.
std::vector<std::string> Racines(const Groupement& groupement, const std::vector<std::string_view>& textes)
{
    std::vector<std::string> racines;
    if (!groupement.racines)
        return racines;
    racines.resize(textes.size());
    constexpr std::size_t MOTS_PAR_MORCEAU = 2048;
    Distribuer((textes.size() + MOTS_PAR_MORCEAU - 1) / MOTS_PAR_MORCEAU,
               static_cast<std::size_t>(std::max(1, groupement.fils)), [&](std::size_t, std::size_t morceau) {
                   const Racineur racineur = Nouveau_racineur(groupement);
                   const std::size_t fin = std::min(textes.size(), (morceau + 1) * MOTS_PAR_MORCEAU);
                   for (std::size_t k = morceau * MOTS_PAR_MORCEAU; k < fin; ++k)
                       racines[k] = racineur ? Racine(racineur.get(), textes[k]) : std::string(textes[k]);
               });
    return racines;
}

}  // namespace

Liste_mots Grouper(const Liste_mots& liste, const Groupement& groupement, const Noms_des_groupes* noms,
                   Formes_des_groupes* formes, Noms_des_groupes* donnes)
{
    // The list runs from the last word met to the first: the groups come in the order of
    // their first occurrence once it is read backwards.
    std::vector<const Mot*> mots;
    for (const Mot* mot = liste.tete; mot != nullptr; mot = mot->suivant)
        mots.push_back(mot);
    std::reverse(mots.begin(), mots.end());
    std::vector<std::string_view> textes;
    textes.reserve(mots.size());
    for (const Mot* mot : mots)
        textes.emplace_back(mot->texte);
    const std::lock_guard garde(groupement.connus->verrou);
    Attendre(groupement);
    if (groupement.table)
        Connaitre(groupement, textes);
    // Each word's key: its stem, or its lemma, a view of the table's bytes or of the word.  A
    // lemma already found is only looked up, in less time than threads would take to start.
    const std::vector<std::string> racines = Racines(groupement, textes);
    std::vector<std::string_view> cles(mots.size());
    for (std::size_t k = 0; k < mots.size(); ++k)
        cles[k] = groupement.racines ? std::string_view(racines[k]) : Lemme_de(groupement, textes[k]);
    std::vector<En_cours> groupes;
    groupes.reserve(mots.size());
    Places_par_hachage index;
    Preparer_places(index, mots.size());
    for (std::size_t k = 0; k < mots.size(); ++k) {
        const Mot* mot = mots[k];
        const std::uint64_t h = Hachage(cles[k]);
        std::size_t numero = Trouver(index, h, cles[k], [&](std::size_t g) { return groupes[g].cle; });
        if (numero == AUCUN) {
            numero = groupes.size();
            Placer(index, h, numero);
            groupes.push_back({cles[k], 0, nullptr, {}});
        }
        En_cours& groupe = groupes[numero];
        groupe.total += mot->nb;
        // Ties: the first met stays.
        if (groupe.plus_frequent == nullptr || mot->nb > groupe.plus_frequent->nb)
            groupe.plus_frequent = mot;
        if (formes != nullptr)
            groupe.formes.push_back(mot);
    }
    Liste_mots groupee;
    Compteur compteur;
    for (En_cours& groupe : groupes) {
        std::string_view nom = groupe.plus_frequent->texte;
        if (noms != nullptr)
            if (const auto nomme = noms->find(std::string(groupe.cle)); nomme != noms->end())
                nom = nomme->second;
        // Named by their own forms, the groups are named by words of the list, each in one
        // group: no two names are the same, and none need be looked for among the others.
        if (noms == nullptr) {
            std::uint32_t poignee = 0;
            ajoutTete(groupee, Faire_cle(nom), &poignee)->nb = groupe.total;
        } else {
            Compter_mot_fois(compteur, groupee, Faire_cle(nom), groupe.total);
        }
        if (donnes != nullptr)
            donnes->emplace(groupe.cle, nom);
        if (formes != nullptr) {
            std::stable_sort(groupe.formes.begin(), groupe.formes.end(),
                             [](const Mot* a, const Mot* b) { return a->nb > b->nb; });
            auto& liste_des_formes = (*formes)[std::string(nom)];
            for (const Mot* forme : groupe.formes)
                liste_des_formes.emplace_back(forme->texte, forme->nb);
        }
    }
    return groupee;
}
