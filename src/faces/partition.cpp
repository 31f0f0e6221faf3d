#include "faces/partition.hpp"

#include "faces/messages.hpp"
#include "mots/index.hpp"
#include "parallele/parallele.hpp"
#include "socle/sortie.hpp"

#include <new>
#include <string_view>
#include <unordered_map>

namespace {

// Names each value met, in the order in which it first appears.
struct Noms_des_parties {
    std::vector<std::string>* noms = nullptr;
    std::unordered_map<std::string, std::uint32_t> numeros;
};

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
        if (sans_cle)
            partie = Numero(parties, PARTIE_SANS_CLE);
        partition.troncons.push_back({t, debut, fin});
        partition.parties.push_back(partie);
    };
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
    Noms_des_parties parties{&partition.noms, {}};
    for (std::size_t t = 0; t < noms.size(); ++t) {
        const Lecture lecture = Trouver_les_lignes_de_cles(noms[t], cle, partition.lignes[t]);
        if (!Lu_en_entier(noms[t], lecture))
            return false;
        if (!lecture.version.ordinaire) {
            Dire(Lisible(noms[t]) + ": les parties relisent chaque texte : un fichier ordinaire, non un tube");
            return false;
        }
        partition.versions[t] = lecture.version;
        partition.versions[t].taille = lecture.taille;
        bool nomme = false;
        for (const Ligne_de_cles& ligne : partition.lignes[t])
            nomme = nomme || ligne.nomme;
        if (!nomme)
            Dire_sans_cle(noms[t], cle);
        Couper_aux_lignes(partition, parties, static_cast<std::uint32_t>(t));
    }
    return true;
}

bool Partager_en_tranches(const std::vector<std::string>& noms, Regle regle, std::uint64_t mots, std::size_t tranches,
                          const std::vector<Version>& versions, Partition& partition)
{
    partition = Partition{};
    partition.versions = versions;
    partition.lignes.resize(noms.size());
    for (std::size_t k = 1; k <= tranches; ++k)
        partition.noms.push_back(std::to_string(k));
    std::vector<std::uint64_t> coupures;
    tranches = std::max<std::size_t>(tranches, 1);
    const std::uint64_t pas = mots / tranches;
    const std::uint64_t reste = mots % tranches;
    for (std::uint64_t k = 1; k < tranches; ++k)
        coupures.push_back(k * pas + std::min<std::uint64_t>(k, reste));
    Coupe coupe;
    coupe.coupures = &coupures;
    Travail travail;
    travail.mots = true;
    travail.regle = regle;
    travail.compter_mots = false;
    travail.suite = {Voir_pour_couper, nullptr, nullptr, &coupe};
    std::uint32_t partie = 0;
    for (std::size_t t = 0; t < noms.size(); ++t) {
        if (!versions[t].ordinaire) {
            Dire(Lisible(noms[t]) + ": les parties relisent chaque texte : un fichier ordinaire, non un tube");
            return false;
        }
        coupe.positions.clear();
        coupe.premier = true;
        // Past the last cut, the texts are all in the last slice.
        if (coupe.suivante < coupures.size()) {
            Comptes comptes;
            Lecture lecture = Compter_fichier(noms[t], travail, comptes);
            lecture.change = lecture.change || (lecture.erreur == 0 && !Meme_version(lecture.version, versions[t]));
            if (!Lu_en_entier(noms[t], lecture))
                return false;
        }
        std::uint64_t debut = 0;
        const auto ajouter = [&](std::uint64_t fin) {
            if (fin > debut) {
                partition.troncons.push_back({static_cast<std::uint32_t>(t), debut, fin});
                partition.parties.push_back(partie);
            }
            debut = std::max(debut, fin);
        };
        for (const std::uint64_t position : coupe.positions) {
            ajouter(position);
            ++partie;
        }
        ajouter(versions[t].taille);
    }
    return true;
}

std::vector<std::vector<std::uint32_t>> Troncons_des_parties(const Partition& partition)
{
    std::vector<std::vector<std::uint32_t>> des_parties(partition.noms.size());
    for (std::size_t k = 0; k < partition.troncons.size(); ++k)
        des_parties[partition.parties[k]].push_back(static_cast<std::uint32_t>(k));
    return des_parties;
}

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
