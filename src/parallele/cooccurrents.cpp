#include "parallele/cooccurrents.hpp"

#include "comptage/plages.hpp"
#include "mots/lettres.hpp"
#include "parallele/en_plages.hpp"
#include "socle/equipe.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Plage_lue {
    Plage plage;
    Bilan bilan;
};

// One range's windows, by the observer of the thread `fil`, its own counts left in it.
Plage_pres Compter_la_plage(int descripteur, const Travail& travail, Plage_lue& lue, Cooccurrences& observateur,
                            std::size_t fil, Bloc_de_plage& tampon)
{
    Commencer_la_plage(observateur, lue.plage.fin_des_mots);
    Travail fenetres = travail;
    fenetres.octets = fenetres.utf8 = fenetres.lignes = false;
    fenetres.mots = true;
    fenetres.compter_mots = false;
    fenetres.segments = 0;
    fenetres.suite = Observer_cooccurrents(observateur);
    Tableau_occ octets{};
    Tableau_utf8 utf8;
    Passe passe = Commencer_passe(fenetres, octets, utf8);
    Compter_plage(descripteur, nullptr, lue.plage, passe, tampon, lue.bilan);
    Finir_troncon(passe);
    Finir_les_fenetres(observateur);
    return Bilan_de_la_plage(observateur, fil);
}

void Preparer(void* contexte, std::size_t fils, std::size_t nombre)
{
    auto& c = *static_cast<Cooccurrences_des_plages*>(contexte);
    c.observateurs = std::vector<Cooccurrences>(fils);
    for (Cooccurrences& o : c.observateurs)
        Commencer_cooccurrences(o, c.tout->pivots, c.tout->gauche, c.tout->droite);
    c.plages = std::vector<Plage_pres>(nombre);
    c.observees = true;
}

Observateur Commencer(void* contexte, std::size_t fil, std::size_t, std::uint64_t limite)
{
    Cooccurrences& o = static_cast<Cooccurrences_des_plages*>(contexte)->observateurs[fil];
    Commencer_la_plage(o, limite);
    return Observer_cooccurrents(o);
}

void Finir(void* contexte, std::size_t fil, std::size_t plage)
{
    auto& c = *static_cast<Cooccurrences_des_plages*>(contexte);
    Finir_les_fenetres(c.observateurs[fil]);
    c.plages[plage] = Bilan_de_la_plage(c.observateurs[fil], fil);
}

}  // namespace

void Observer_les_plages(Cooccurrences_des_plages& plages, Cooccurrences& tout)
{
    plages.tout = &tout;
    plages.observation = {&plages, Preparer, Commencer, Finir};
}

bool Rassembler_les_cooccurrences(Cooccurrences_des_plages& plages)
{
    if (!plages.observees)
        return false;
    Rassembler_les_plages(*plages.tout, plages.observateurs, plages.plages);
    return true;
}

Lecture Cooccurrents_en_plages(const std::string& nom, const Travail& travail, Cooccurrences& cooccurrences,
                               const Version& attendue)
{
    Lecture lecture;
    std::FILE* fichier = Rouvrir(nom, &attendue, lecture);
    if (fichier == nullptr)
        return lecture;
    const int descripteur = fileno(fichier);
    const std::uint64_t taille = lecture.version.taille;
    if (travail.regle.lettres)
        Preparer_unicode();
    Travail decoupe = travail;
    decoupe.mots = true;
    const std::uint64_t pas = Taille_des_plages(taille, decoupe);
    std::vector<Plage_lue> lues(static_cast<std::size_t>((taille + pas - 1) / pas));
    std::vector<Plage_pres> plages(lues.size());
    const auto fils = static_cast<std::size_t>(std::max(1, travail.fils));
    // One observer per thread, whose lists its ranges all count into.
    std::vector<Cooccurrences> observateurs(fils);
    for (Cooccurrences& o : observateurs)
        Commencer_cooccurrences(o, cooccurrences.pivots, cooccurrences.gauche, cooccurrences.droite);
    Distribuer(lues.size(), fils, [&](std::size_t fil, std::size_t k) {
        const Tampon_de_plage tampon = Nouveau_tampon_de_plage();
        Plage_lue& lue = lues[k];
        lue.plage = Placer(descripteur, decoupe, nullptr, std::min(taille, k * pas), std::min(taille, (k + 1) * pas),
                           taille, *tampon, lue.bilan);
        if (lue.bilan.erreur == 0)
            plages[k] = Compter_la_plage(descripteur, decoupe, lue, observateurs[fil], fil, *tampon);
        else
            plages[k] = Bilan_de_la_plage(observateurs[fil], fil);
    });
    for (const Plage_lue& lue : lues) {
        lecture.taille += lue.bilan.lus;
        lecture.change = lecture.change || lue.bilan.court;
        if (lecture.erreur == 0)
            lecture.erreur = lue.bilan.erreur;
    }
    lecture.change = lecture.erreur == 0 && (lecture.change || !Inchange(lecture.version, descripteur));
    std::fclose(fichier);
    if (lecture.erreur == 0 && !lecture.change)
        Rassembler_les_plages(cooccurrences, observateurs, plages);
    return lecture;
}
