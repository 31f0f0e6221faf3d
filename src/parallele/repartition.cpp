#include "parallele/repartition.hpp"

#include <chrono>
#include <utility>

namespace {

// Packets that a thread may have made: one open for each partition, and as many again on
// their way, so that a thread waits only when the others fall behind in emptying them.
std::size_t Paquets_par_expediteur(const Echange& echange)
{
    return 2 * echange.partitions.size() + 2;
}

// A small table made fixed stays so for this many words; then it takes new ones again, until
// it is full once more, so that it follows a text whose frequent words change.
constexpr std::uint64_t MOTS_DU_GEL = std::uint64_t{1} << 21;

// How long a thread that waits sleeps between two looks at its box.
constexpr auto PATIENCE = std::chrono::microseconds(200);

void Abandonner_si_echec(const Echange& echange)
{
    if (echange.abandon.load(std::memory_order_relaxed))
        throw Abandon{};
}

// A free packet of this thread's: one come back, or a new one while it has made fewer than
// its share, or else one that it waits for, emptying its own box meanwhile.
Paquet Prendre_paquet(Fil_compteur& part)
{
    Echange& echange = *part.echange;
    Reserve& reserve = echange.reserves[part.expediteur];
    for (;;) {
        {
            std::unique_lock verrou(reserve.verrou);
            if (!reserve.libres.empty()) {
                Paquet paquet = std::move(reserve.libres.back());
                reserve.libres.pop_back();
                return paquet;
            }
            if (reserve.faits < Paquets_par_expediteur(echange)) {
                ++reserve.faits;
                verrou.unlock();
                return Nouveau_paquet(part.expediteur);
            }
        }
        Relever(part);
        Abandonner_si_echec(echange);
        if (echange.reveiller != nullptr)
            echange.reveiller(echange.contexte);
        std::unique_lock verrou(reserve.verrou);
        reserve.rendu.wait_for(verrou, PATIENCE, [&] { return !reserve.libres.empty(); });
    }
}

void Poster(Echange& echange, std::size_t p, Paquet paquet)
{
    Boite& boite = echange.boites[p];
    const std::lock_guard verrou(boite.verrou);
    boite.paquets.push_back(std::move(paquet));
    boite.nombre.store(boite.paquets.size(), std::memory_order_release);
}

void Envoyer(Fil_compteur& part, const char* texte, std::size_t longueur, std::uint32_t empreinte, std::int64_t nombre,
             std::uint64_t premier)
{
    const std::size_t p = Partition_de(empreinte, static_cast<std::uint32_t>(part.ouverts.size()));
    if (part.ouverts[p].octets.empty())
        part.ouverts[p] = Prendre_paquet(part);
    if (Mettre_au_paquet(part.ouverts[p], texte, longueur, empreinte, nombre, premier))
        return;
    Paquet plein = std::exchange(part.ouverts[p], Prendre_paquet(part));
    Poster(*part.echange, p, std::move(plein));
    Mettre_au_paquet(part.ouverts[p], texte, longueur, empreinte, nombre, premier);
    // Packets go round fast when each thread that sends one looks at its own box.
    Relever(part);
}

void Envoyer_record(void* contexte, const Mot* mot, std::uint32_t empreinte)
{
    const Cle cle = Cle_de_record(mot, empreinte);
    Envoyer(*static_cast<Fil_compteur*>(contexte), cle.texte, cle.longueur, empreinte, mot->nb, Premier(mot));
}

// A word that a fixed small table does not hold.
void Envoyer_mot(void* contexte, const Cle& cle, std::uint64_t position)
{
    Envoyer(*static_cast<Fil_compteur*>(contexte), cle.texte, cle.longueur, cle.empreinte, 1, position);
}

// A small table full: its words met often stay, the others are sent, and it is made fixed.
void Quand_pleine(void* contexte)
{
    Fil_compteur& part = *static_cast<Fil_compteur*>(contexte);
    Extraction& extraction = part.passe->extraction;
    const std::int64_t seuil = Seuil_des_frequents(extraction.compteur, extraction.liste);
    Envoyer_les_rares(extraction.compteur, extraction.liste, seuil, Envoyer_record, &part);
    Garder_les_frequents(extraction.compteur, extraction.liste, part.rechange, seuil);
    extraction.compteur.figee = true;
    part.mots_depuis_le_gel = 0;
}

}  // namespace

namespace {

// Partitions for `proprietaires` threads, which `expediteurs` threads send to.
void Preparer_echange(Echange& echange, std::size_t proprietaires, std::size_t expediteurs)
{
    echange.partitions.resize(proprietaires);
    for (Partition& partition : echange.partitions)
        Compter_a_part(partition.compteur, std::numeric_limits<std::size_t>::max());
    echange.boites = std::make_unique<Boite[]>(proprietaires);
    echange.reserves = std::make_unique<Reserve[]>(expediteurs);
    echange.expediteurs = expediteurs;
}

// Ties the thread's part to the exchange: it sends as `expediteur`, and fills `proprietaire`.
void Rejoindre(Fil_compteur& part, Echange& echange, std::size_t expediteur, std::size_t proprietaire)
{
    part.echange = &echange;
    part.expediteur = expediteur;
    part.proprietaire = proprietaire;
}

}  // namespace

void Former_l_equipe(Echange& echange, std::vector<Fil_compteur>& parts, std::vector<Comptes>& sommes, std::size_t fils)
{
    Preparer_echange(echange, fils, fils);
    parts.resize(fils);
    sommes.resize(fils);
    for (std::size_t fil = 0; fil < fils; ++fil)
        Rejoindre(parts[fil], echange, fil, fil);
}

Passe& Commencer_troncon(Fil_compteur& part, const Travail& travail, std::uint32_t numero)
{
    if (!part.passe) {
        // One packet for each partition, each taken with the first word sent there: a count of
        // the characters alone, or of a text of few words, never makes them.
        part.ouverts.resize(part.echange->partitions.size());
        part.passe = std::make_unique<Passe>(Commencer_passe(travail, part.octets, part.utf8));
        Compteur& compteur = part.passe->extraction.compteur;
        Compter_a_part(compteur, travail.essai.capacite == 0 ? CAPACITE_LOCALE : travail.essai.capacite);
        compteur.pleine = Quand_pleine;
        compteur.a_cote = Envoyer_mot;
        compteur.contexte = &part;
    }
    Compteur& compteur = part.passe->extraction.compteur;
    part.mots_depuis_le_gel += static_cast<std::uint32_t>(compteur.position);
    if (part.mots_depuis_le_gel >= MOTS_DU_GEL)
        compteur.figee = false;
    compteur.position = Position(numero);
    return *part.passe;
}

void Relever(Fil_compteur& part)
{
    if (part.proprietaire == AUCUNE_PARTITION)
        return;
    Echange& echange = *part.echange;
    Boite& boite = echange.boites[part.proprietaire];
    if (boite.nombre.load(std::memory_order_acquire) == 0)
        return;
    {
        const std::lock_guard verrou(boite.verrou);
        part.arrives.swap(boite.paquets);
        boite.nombre.store(0, std::memory_order_relaxed);
    }
    for (Paquet& paquet : part.arrives) {
        Verser_paquet(echange.partitions[part.proprietaire], paquet);
        Reserve& reserve = echange.reserves[paquet.expediteur];
        {
            const std::lock_guard verrou(reserve.verrou);
            reserve.libres.push_back(std::move(paquet));
        }
        reserve.rendu.notify_one();
    }
    part.arrives.clear();
}

void Terminer(Fil_compteur& part, Comptes& total)
{
    Echange& echange = *part.echange;
    if (part.passe) {
        Passe& passe = *part.passe;
        Finir_octets(passe.comptage);
        Finir_troncon(passe);
        Envoyer_les_rares(passe.extraction.compteur, passe.extraction.liste, std::numeric_limits<std::int64_t>::max(),
                          Envoyer_record, &part);
        for (std::size_t p = 0; p < part.ouverts.size(); ++p)
            if (part.ouverts[p].utilise > 0)
                Poster(echange, p, std::move(part.ouverts[p]));
        part.ouverts.clear();
        Ajouter_caracteres(total, part.octets, part.utf8);
        total.sauts_de_ligne += passe.sauts_de_ligne;
        total.invalides += passe.extraction.lettres.invalides;
        part.passe.reset();
    }
    echange.finis.fetch_add(1, std::memory_order_acq_rel);
    if (part.proprietaire == AUCUNE_PARTITION)
        return;
    // Once every thread has sent all, what its box holds is the last of it.
    for (;;) {
        const bool tous = echange.finis.load(std::memory_order_acquire) == echange.expediteurs;
        Relever(part);
        if (tous)
            return;
        Abandonner_si_echec(echange);
        std::this_thread::sleep_for(PATIENCE);
    }
}

namespace {

// The records put in order take memory of their own: what the counting no longer needs goes
// back first, so that the two are not held at once.
void Rendre_les_paquets(Echange& echange, std::vector<Fil_compteur>& parts)
{
    for (std::size_t e = 0; e < echange.expediteurs; ++e)
        echange.reserves[e].libres = {};
    for (Fil_compteur& part : parts) {
        part.ouverts = {};
        part.arrives = {};
        part.rechange = Liste_mots{};
    }
}

}  // namespace

Liste_mots Assembler(Echange& echange, std::vector<Fil_compteur>& parts)
{
    Rendre_les_paquets(echange, parts);
    const std::size_t fils = parts.size();
    std::vector<Ordre_de_partition> ordres(echange.partitions.size());
    Distribuer(echange.partitions.size(), fils,
               [&](std::size_t /*fil*/, std::size_t p) { ordres[p] = Ordonner(echange.partitions[p]); });
    const Debuts debuts = Decouper(ordres, Bornes_de_liaison(ordres, 4 * fils));
    std::vector<Troncon_de_liste> troncons(debuts.size() - 1);
    Distribuer(troncons.size(), fils,
               [&](std::size_t /*fil*/, std::size_t k) { troncons[k] = Lier(ordres, debuts, k); });
    return Joindre(echange.partitions, troncons);
}

void Ajouter_les_sommes(Comptes& comptes, const std::vector<Comptes>& sommes)
{
    for (const Comptes& somme : sommes) {
        Ajouter_caracteres(comptes, somme.octets, somme.utf8);
        comptes.sauts_de_ligne += somme.sauts_de_ligne;
        comptes.invalides += somme.invalides;
    }
}
