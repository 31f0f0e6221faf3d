/*
 * Cuts the texts of a corpus into stretches of bytes that belong to numbered parts, then counts
 * the stretches asked for into one corpus. The cuts come from the key lines, or from an even share
 * of the words, which takes a first reading to count the words of each piece and a second, of the
 * pieces that hold a cut, to place it. Either way a Partition is filled, where parties[k] is the
 * part of troncons[k]; the versions kept there are those that later readings are held to.
 */
#include "faces/partition.hpp"

#include "faces/messages.hpp"
#include "mots/index.hpp"
#include "mots/lettres.hpp"
#include "parallele/en_plages.hpp"
#include "parallele/parallele.hpp"
#include "socle/equipe.hpp"
#include "socle/sortie.hpp"

#include <algorithm>
#include <cerrno>
#include <new>
#include <string_view>
#include <unordered_map>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Names each value met, in the order in which it first appears.
struct Noms_des_parties {
    std::vector<std::string>* noms = nullptr;
    std::unordered_map<std::string, std::uint32_t> numeros;
};

// A new name takes the length of the list as its number just before it is added, so that a number
// is the name's place: a, b, a give 0, 1, 0.
std::uint32_t Numero(Noms_des_parties& parties, const std::string& nom)
{
    const auto [place, nouveau] = parties.numeros.try_emplace(nom, static_cast<std::uint32_t>(parties.noms->size()));
    if (nouveau)
        parties.noms->push_back(nom);
    return place->second;
}

// The stretches of text `t` between its key lines, each in the part that the last line naming
// the key gave, the part `-` before the first; an empty one is left out, a part named by a
// line is not.
void Couper_aux_lignes(Partition& partition, Noms_des_parties& parties, std::uint32_t t)
{
    const std::vector<Ligne_de_cles>& lignes = partition.lignes[t];
    std::uint64_t debut = 0;
    bool sans_cle = true;
    std::uint32_t partie = 0;
    const auto ajouter = [&](std::uint64_t fin) {
        if (fin <= debut)
            return;
        // The part without a key is named when a stretch first needs it, so that a text opening on
        // a line that names the key does not add an empty one.
        if (sans_cle)
            partie = Numero(parties, PARTIE_SANS_CLE);
        partition.troncons.push_back({t, debut, fin});
        partition.parties.push_back(partie);
    };
    // With 100 bytes and lines at [0, 10) naming a and [40, 50) naming b, nothing comes before the
    // first, then [10, 40) goes to a and [50, 100) to b. A line that does not name the key still
    // cuts, but the part goes on.
    for (const Ligne_de_cles& ligne : lignes) {
        ajouter(ligne.debut);
        debut = ligne.fin;
        if (ligne.nomme) {
            partie = Numero(parties, ligne.valeur);
            sans_cle = false;
        }
    }
    ajouter(partition.versions[t].taille);
}

// Where the slices begin, met word by word: the position of each cut once its word comes.
struct Coupe {
    const std::vector<std::uint64_t>* coupures = nullptr;  // the running number of each slice's first word
    std::size_t suivante = 0;
    std::uint64_t mot = 0;
    std::uint64_t fin_precedente = 0;
    bool premier = true;  // of the text
    std::uint64_t debut_du_groupe = 0;
    std::vector<std::uint64_t> positions;  // of the cuts in the text
};

// Follows the words of one piece in order. Words that touch, the next starting where the last
// ended, form a group, and a cut due inside a group is moved back to its start: with words at [10,
// 12) and [12, 17), a cut due at the second stands at 10.
void Voir_pour_couper(void* contexte, const Cle& /*cle*/, std::uint64_t debut, std::uint64_t fin)
{
    Coupe& coupe = *static_cast<Coupe*>(contexte);
    if (coupe.premier || debut != coupe.fin_precedente)
        coupe.debut_du_groupe = debut;
    coupe.premier = false;
    coupe.fin_precedente = fin;
    const std::vector<std::uint64_t>& coupures = *coupe.coupures;
    for (; coupe.suivante < coupures.size() && coupures[coupe.suivante] == coupe.mot; ++coupe.suivante)
        coupe.positions.push_back(coupe.debut_du_groupe);
    ++coupe.mot;
}

// A piece of a text, as the threads cut it: the words that begin in it, the running number
// of the first, and where the cuts that fall in it stand.
struct Piece_a_couper {
    std::uint32_t texte;
    std::uint64_t debut;
    std::uint64_t fin;
    std::uint64_t mots = 0;
    std::uint64_t premier_mot = 0;
    std::vector<std::uint64_t> positions;
};

// The pieces come by text, then by position, which the running sums and the last walk over the
// pieces rely on. A text of 250 bytes with a step of 100 gives [0, 100), [100, 200) and [200,
// 250); an empty one gives none.
std::vector<Piece_a_couper> Pieces_a_couper(const std::vector<Version>& versions, const Travail& selon)
{
    std::vector<Piece_a_couper> pieces;
    for (std::size_t t = 0; t < versions.size(); ++t) {
        const std::uint64_t taille = versions[t].taille;
        const std::uint64_t pas = Taille_des_pieces(taille, selon);
        for (std::uint64_t debut = 0; debut < taille; debut += pas)
            pieces.push_back({static_cast<std::uint32_t>(t), debut, std::min(taille, debut + pas), 0, 0, {}});
    }
    return pieces;
}

void Voir_pour_compter(void* contexte, const Cle& /*cle*/, std::uint64_t /*debut*/, std::uint64_t /*fin*/)
{
    ++*static_cast<std::uint64_t*>(contexte);
}

// Runs `voir` over the words that begin in each of the pieces `lesquelles`, on every core
// that `selon` gives, its context made by contexte(k) for the k-th; false, said, when a text
// cannot be read in the state that `versions` measured.
template <class Contexte>
bool Voir_les_pieces(const std::vector<std::string>& noms, const std::vector<Version>& versions, const Travail& selon,
                     const std::vector<Piece_a_couper>& pieces, const std::vector<std::size_t>& lesquelles,
                     void (*voir)(void*, const Cle&, std::uint64_t, std::uint64_t), Contexte&& contexte)
{
    std::vector<Troncon_lu> lus(lesquelles.size());
    Distribuer(lesquelles.size(), static_cast<std::size_t>(std::max(1, selon.fils)), [&](std::size_t, std::size_t k) {
        const Piece_a_couper& piece = pieces[lesquelles[k]];
        Travail travail;
        travail.mots = true;
        travail.regle = selon.regle;
        travail.compter_mots = false;
        travail.suite = {voir, nullptr, nullptr, contexte(k)};
        Comptes comptes;
        const Version& version = versions[piece.texte];
        Compter_dans_le_fichier(noms[piece.texte], version, 0, piece.debut, piece.fin, version.taille, travail, comptes,
                                lus[k]);
    });
    // Looked at once all the threads are done, in the order of the pieces, so that one failure is
    // said, the first.
    for (std::size_t k = 0; k < lus.size(); ++k) {
        Lecture lecture;
        lecture.erreur = lus[k].erreur;
        lecture.change = lus[k].court;
        if (!Lu_en_entier(noms[pieces[lesquelles[k]].texte], lecture))
            return false;
    }
    return true;
}

bool Compter_les_mots_des_pieces(const std::vector<std::string>& noms, const std::vector<Version>& versions,
                                 const Travail& selon, std::vector<Piece_a_couper>& pieces)
{
    std::vector<std::size_t> toutes(pieces.size());
    for (std::size_t k = 0; k < toutes.size(); ++k)
        toutes[k] = k;
    // Before the threads start, and once: the second reading does not repeat it, so it must come
    // after this one.
    if (selon.regle.lettres)
        Preparer_unicode();
    return Voir_les_pieces(noms, versions, selon, pieces, toutes, Voir_pour_compter,
                           [&](std::size_t k) { return static_cast<void*>(&pieces[k].mots); });
}

bool Trouver_les_coupures(const std::vector<std::string>& noms, const std::vector<Version>& versions,
                          const Travail& selon, const std::vector<std::uint64_t>& coupures,
                          const std::vector<std::size_t>& a_relire, std::vector<Piece_a_couper>& pieces)
{
    // Sized once and not grown after, since the threads are handed addresses in it.
    std::vector<Coupe> coupes(a_relire.size());
    for (std::size_t k = 0; k < a_relire.size(); ++k) {
        const Piece_a_couper& piece = pieces[a_relire[k]];
        coupes[k].coupures = &coupures;
        coupes[k].mot = piece.premier_mot;
        // The first cut at or after the piece's first word; those before it belong to earlier
        // pieces. With cuts at 4 and 7 and a piece that starts at word 5, this is the one at 7.
        coupes[k].suivante = static_cast<std::size_t>(
            std::lower_bound(coupures.begin(), coupures.end(), piece.premier_mot) - coupures.begin());
    }
    if (!Voir_les_pieces(noms, versions, selon, pieces, a_relire, Voir_pour_couper,
                         [&](std::size_t k) { return static_cast<void*>(&coupes[k]); }))
        return false;
    for (std::size_t k = 0; k < a_relire.size(); ++k)
        pieces[a_relire[k]].positions = std::move(coupes[k].positions);
    return true;
}

// Reading the stretches went wrong for the text `t`: `lecture` says how.
bool Echec(std::size_t t, const Troncon_lu& lu, std::size_t& fautif, Lecture& lecture)
{
    fautif = t;
    lecture.erreur = lu.erreur;
    lecture.change = lu.court;
    return false;
}

}  // namespace

void Dire_sans_cle(const std::string& nom, const std::string& cle)
{
    Dire(Lisible(nom) + ": aucune ligne de clés ne donne de valeur à " + cle + " : tout le texte est dans la partie "
         + PARTIE_SANS_CLE);
}

bool Partager_par_cles(const std::vector<std::string>& noms, const std::string& cle, Partition& partition)
{
    partition = Partition{};
    partition.versions.resize(noms.size());
    partition.lignes.resize(noms.size());
    // Shared by all the texts, so that a value met in two of them is one part.
    Noms_des_parties parties{&partition.noms, {}};
    for (std::size_t t = 0; t < noms.size(); ++t) {
        // The whole text is the range that the search of a cluster's range runs over.
        Lecture lecture;
        // The system would stop at a zero byte and open another name, so such a name is taken as a
        // file that does not exist.
        const int descripteur
            = noms[t].find('\0') == std::string::npos ? open(noms[t].c_str(), O_RDONLY | O_CLOEXEC) : -1;
        if (descripteur < 0) {
            lecture.erreur = noms[t].find('\0') == std::string::npos ? errno : ENOENT;
        } else {
            lecture.version = Version_du_descripteur(descripteur);
            if (lecture.version.ordinaire) {
                const std::uint64_t taille = lecture.version.taille;
                lecture.erreur = Lignes_de_cles_autour(descripteur, taille, cle, 0, taille, partition.lignes[t]);
                lecture.change = lecture.erreur == 0 && !Inchange(lecture.version, descripteur);
            }
            close(descripteur);
        }
        if (!Lu_en_entier(noms[t], lecture))
            return false;
        if (!lecture.version.ordinaire) {
            Dire(Lisible(noms[t]) + ": les parties relisent chaque texte : un fichier ordinaire, non un tube");
            return false;
        }
        partition.versions[t] = lecture.version;
        bool nomme = false;
        for (const Ligne_de_cles& ligne : partition.lignes[t])
            nomme = nomme || ligne.nomme;
        if (!nomme)
            Dire_sans_cle(noms[t], cle);
        Couper_aux_lignes(partition, parties, static_cast<std::uint32_t>(t));
    }
    return true;
}

bool Partager_en_tranches(const std::vector<std::string>& noms, const Travail& selon, std::uint64_t mots,
                          std::size_t tranches, const std::vector<Version>& versions, Partition& partition)
{
    partition = Partition{};
    partition.versions = versions;
    partition.lignes.resize(noms.size());
    for (std::size_t k = 1; k <= tranches; ++k)
        partition.noms.push_back(std::to_string(k));
    for (std::size_t t = 0; t < noms.size(); ++t) {
        if (!versions[t].ordinaire) {
            Dire(Lisible(noms[t]) + ": les parties relisent chaque texte : un fichier ordinaire, non un tube");
            return false;
        }
    }
    std::vector<std::uint64_t> coupures;
    tranches = std::max<std::size_t>(tranches, 1);
    const std::uint64_t pas = mots / tranches;
    const std::uint64_t reste = mots % tranches;
    // The first `reste` slices get one word more: 10 words in 3 slices give cuts at words 4 and 7,
    // counted from 0, so slices of 4, 3 and 3. With fewer words than slices the last cuts equal
    // `mots`, a number that no word has, and the last slices stay empty.
    for (std::uint64_t k = 1; k < tranches; ++k)
        coupures.push_back(k * pas + std::min<std::uint64_t>(k, reste));
    // The words of each piece first, on every core; then the pieces that hold a cut read
    // again, each with the running number of its first word.
    std::vector<Piece_a_couper> pieces = Pieces_a_couper(versions, selon);
    if (!Compter_les_mots_des_pieces(noms, versions, selon, pieces))
        return false;
    std::vector<std::size_t> a_relire;
    std::uint64_t avant = 0;
    // `c` is the first cut not yet placed in a piece. A cut equal to `avant` is the first word of
    // the next piece, hence the strict comparison, and a piece with several cuts is listed once.
    for (std::size_t k = 0, c = 0; k < pieces.size(); ++k) {
        pieces[k].premier_mot = avant;
        avant += pieces[k].mots;
        if (c < coupures.size() && coupures[c] < avant)
            a_relire.push_back(k);
        while (c < coupures.size() && coupures[c] < avant)
            ++c;
    }
    if (!Trouver_les_coupures(noms, versions, selon, coupures, a_relire, pieces))
        return false;
    // Neither the part nor the piece starts again with a text: a slice may run over several texts,
    // as one stretch in each.
    std::uint32_t partie = 0;
    std::size_t k = 0;
    for (std::size_t t = 0; t < noms.size(); ++t) {
        std::uint64_t debut = 0;
        const auto ajouter = [&](std::uint64_t fin) {
            if (fin > debut) {
                partition.troncons.push_back({static_cast<std::uint32_t>(t), debut, fin});
                partition.parties.push_back(partie);
            }
            debut = std::max(debut, fin);
        };
        for (; k < pieces.size() && pieces[k].texte == t; ++k) {
            // With one cut at 40 in a first text of 100 bytes, [0, 40) is in part 0 and [40, 100)
            // in part 1, where the next text begins. Two cuts at the same place leave an empty
            // slice, which adds no stretch but keeps its number.
            for (const std::uint64_t position : pieces[k].positions) {
                ajouter(position);
                ++partie;
            }
        }
        ajouter(versions[t].taille);
    }
    return true;
}

// Turns the partition round, from the part of each stretch to the stretches of each part, in their
// order: parts 0, 1, 0 give {0, 2} and {1}. A part without a stretch has an empty list.
std::vector<std::vector<std::uint32_t>> Troncons_des_parties(const Partition& partition)
{
    std::vector<std::vector<std::uint32_t>> des_parties(partition.noms.size());
    for (std::size_t k = 0; k < partition.troncons.size(); ++k)
        des_parties[partition.parties[k]].push_back(static_cast<std::uint32_t>(k));
    return des_parties;
}

// Counts the stretches together on several threads when the work allows it, else one after the
// other. On false, `fautif` and `lecture` tell which text failed and how, for the caller to say.
// `invalides`, when given, must have a place for each text; it is added to, not reset.
bool Compter_des_troncons(const std::vector<std::string>& noms, const Partition& partition,
                          const std::vector<std::uint32_t>& lesquels, const Travail& travail, Corpus& corpus,
                          std::vector<std::uint64_t>* invalides, std::size_t& fautif, Lecture& lecture)
{
    corpus = Corpus{};
    std::vector<Troncon> troncons;
    troncons.reserve(lesquels.size());
    for (const std::uint32_t k : lesquels)
        troncons.push_back(partition.troncons[k]);
    std::vector<Troncon_lu> lus;
    // False from Compter_les_troncons is not a failure here: it leads to the second way below.
    if (Troncons_en_plages(travail)
        && Compter_les_troncons(noms, partition.versions, troncons, travail, corpus.comptes, lus)) {
        for (std::size_t k = 0; k < troncons.size(); ++k) {
            if (lus[k].erreur != 0 || lus[k].court)
                return Echec(troncons[k].fichier, lus[k], fautif, lecture);
            // Each stretch's last line counts, ended by a line feed or not.
            corpus.comptes.sauts_de_ligne += lus[k].dernier >= 0 && lus[k].dernier != '\n' ? 1 : 0;
            corpus.octets += lus[k].lus;
            if (invalides != nullptr)
                (*invalides)[troncons[k].fichier] += lus[k].invalides;
        }
        corpus.comptes.dernier = '\n';
        return true;
    }
    // The first way may have left counts behind; it adds to `invalides` only where it also
    // returns, so nothing is added twice.
    corpus = Corpus{};
    for (const Troncon& troncon : troncons) {
        Comptes comptes;
        Troncon_lu lu;
        Compter_le_troncon(noms[troncon.fichier], partition.versions[troncon.fichier], troncon, travail, comptes, lu);
        if (lu.erreur != 0 || lu.court)
            return Echec(troncon.fichier, lu, fautif, lecture);
        if (invalides != nullptr)
            (*invalides)[troncon.fichier] += lu.invalides;
        Ajouter_au_corpus(corpus, comptes, lu.lus);
    }
    return true;
}

bool Compter_des_troncons(const std::vector<std::string>& noms, const Partition& partition,
                          const std::vector<std::uint32_t>& lesquels, const Travail& travail, Corpus& corpus,
                          std::vector<std::uint64_t>* invalides)
{
    std::size_t fautif = 0;
    Lecture lecture;
    if (Compter_des_troncons(noms, partition, lesquels, travail, corpus, invalides, fautif, lecture))
        return true;
    Lu_en_entier(noms[fautif], lecture);
    return false;
}
