// The counting's own pieces, below the program: the index of distinct words, the partitions
// and the exchange between threads, the partial count read back and the merge.  A fault in
// any of them is found here on a few words, before the program shows it on a large text.
#include "comptage/partitions.hpp"
#include "listes.hpp"
#include "outils.hpp"
#include "parallele/parallele.hpp"
#include "partiel/fusion.hpp"
#include "partiel/partiel.hpp"
#include "socle/equipe.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Words that the index must tell apart: empty, either side of its eight- and sixteen-byte
// loads, long, and sharing their first 4, 8, 12 or 16 bytes.
std::vector<std::string> Mots_difficiles()
{
    const std::string a16(16, 'a');
    return {"",
            "a",
            "ab",
            "abcdefg",
            "abcdefgh",
            "abcdefghi",
            "abcdefghijk",
            "abcdefghijkl",
            "abcdefghijklm",
            "abcdefghijklmno",
            "abcdefghijklmnop",
            "abcdefghijklmnopq",
            std::string(1000, 'x'),
            std::string(999, 'x') + "y",
            a16 + "b",
            a16 + "c",
            "abcdZ",
            "abcdefghZ",
            "abcdefghijklZ"};
}

// The model: counts, and the order of first occurrence.
struct Modele {
    std::map<std::string, std::int64_t> nombres;
    std::vector<std::string> ordre;
};

void Noter(Modele& modele, const std::string& mot, std::int64_t fois = 1)
{
    if (modele.nombres.emplace(mot, 0).second)
        modele.ordre.push_back(mot);
    modele.nombres[mot] += fois;
}

// The list as the single loop leaves it: the reverse of the order of first occurrence.
Enregistrements Attendu(const Modele& modele)
{
    Enregistrements attendu;
    for (auto mot = modele.ordre.rbegin(); mot != modele.ordre.rend(); ++mot)
        attendu.emplace_back(*mot, modele.nombres.at(*mot));
    return attendu;
}

std::vector<std::string> Suite_au_hasard(unsigned graine, std::size_t n)
{
    const std::vector<std::string> mots = Mots_difficiles();
    std::mt19937 hasard(graine);
    std::vector<std::string> suite;
    for (std::size_t i = 0; i < n; ++i)
        suite.push_back(hasard() % 3 == 0 ? "m" + std::to_string(hasard() % 5000) : mots[hasard() % mots.size()]);
    return suite;
}

TEST(Index, CompteChaqueMotDifficileEtGardeLOrdreDesPremieresOccurrences)
{
    const std::vector<std::string> suite = Suite_au_hasard(3, 20000);
    for (const bool par_lot : {false, true}) {
        Compteur compteur;
        Liste_mots liste;
        Modele modele;
        for (const std::string& mot : suite) {
            Noter(modele, mot);
            const Cle cle = Faire_cle(mot);
            if (par_lot)
                Ajouter_au_lot(compteur, liste, cle);
            else
                Compter_mot(compteur, liste, cle);
        }
        Vider_lot(compteur, liste);
        EXPECT_EQ(Contenu(liste), Attendu(modele)) << (par_lot ? "par lot" : "un à un");
    }
}

TEST(Index, LaCleDUnMotDansUnBlocEstCelleDeSonTexte)
{
    for (const std::string& mot : Mots_difficiles()) {
        // The block reads sixteen bytes past the word, as the splitter's blocks allow.
        const std::string bloc = "<" + mot + ">" + std::string(16, '\0');
        const Cle seule = Faire_cle(mot);
        const Cle dans_bloc
            = Faire_cle_dans_bloc(reinterpret_cast<const unsigned char*>(bloc.data()), 1, 1 + mot.size(), bloc.size());
        EXPECT_EQ(seule.empreinte, dans_bloc.empreinte) << mot;
        EXPECT_EQ(seule.tete, dans_bloc.tete) << mot;
        EXPECT_EQ(seule.suite, dans_bloc.suite) << mot;
    }
}

// The words of `suite` counted apart in `pieces` pieces, each small table emptied into
// `partitions` partitions through packets, then the list linked from them.
Liste_mots Par_partitions(const std::vector<std::string>& suite, std::size_t pieces, std::uint32_t partitions,
                          std::size_t decoupes)
{
    std::vector<Partition> parts(partitions);
    for (Partition& partition : parts)
        Compter_a_part(partition.compteur, 0);
    const std::size_t par_piece = (suite.size() + pieces - 1) / pieces;
    for (std::size_t piece = 0; piece < pieces; ++piece) {
        Compteur compteur;
        Liste_mots liste;
        Compter_a_part(compteur, 0);
        compteur.position = Position(static_cast<std::uint32_t>(piece));
        for (std::size_t i = piece * par_piece; i < std::min(suite.size(), (piece + 1) * par_piece); ++i)
            Compter_mot(compteur, liste, Faire_cle(suite[i]));
        // Every record goes on, a packet per partition.
        struct Envoi {
            std::vector<Partition>* parts;
            std::vector<Paquet> paquets;
        } envoi{&parts, {}};
        for (std::uint32_t p = 0; p < partitions; ++p)
            envoi.paquets.push_back(Nouveau_paquet(0));
        const auto envoyer = [](void* contexte, const Mot* mot, std::uint32_t empreinte) {
            auto& e = *static_cast<Envoi*>(contexte);
            const std::uint32_t p = Partition_de(empreinte, static_cast<std::uint32_t>(e.parts->size()));
            const std::string texte(mot->texte);
            if (!Mettre_au_paquet(e.paquets[p], texte.data(), texte.size(), empreinte, mot->nb, Premier(mot))) {
                Verser_paquet((*e.parts)[p], e.paquets[p]);
                ASSERT_TRUE(
                    Mettre_au_paquet(e.paquets[p], texte.data(), texte.size(), empreinte, mot->nb, Premier(mot)));
            }
        };
        Envoyer_les_rares(compteur, liste, std::numeric_limits<std::int64_t>::max(), envoyer, &envoi);
        for (std::uint32_t p = 0; p < partitions; ++p)
            Verser_paquet(parts[p], envoi.paquets[p]);
    }
    std::vector<Ordre_de_partition> ordres;
    for (Partition& partition : parts)
        ordres.push_back(Ordonner(partition));
    const Debuts debuts = Decouper(ordres, Bornes_de_liaison(ordres, decoupes));
    std::vector<Troncon_de_liste> troncons;
    for (std::size_t k = 0; k + 1 < debuts.size(); ++k)
        troncons.push_back(Lier(ordres, debuts, k));
    return Joindre(parts, troncons);
}

TEST(Partitions, LaListeLieeEstCelleDUneSeuleBoucle)
{
    const std::vector<std::string> suite = Suite_au_hasard(5, 30000);
    Modele modele;
    for (const std::string& mot : suite)
        Noter(modele, mot);
    const Enregistrements attendu = Attendu(modele);
    struct Cas {
        std::size_t pieces;
        std::uint32_t partitions;
        std::size_t decoupes;
    };
    for (const Cas cas : {Cas{1, 1, 1}, Cas{3, 4, 2}, Cas{7, 16, 5}, Cas{30, 3, 8}}) {
        const Liste_mots liste = Par_partitions(suite, cas.pieces, cas.partitions, cas.decoupes);
        EXPECT_EQ(Contenu(liste), attendu) << cas.pieces << " morceaux, " << cas.partitions << " partitions";
    }
}

// A text of many words, some long, some repeated far apart, written to a file.
std::string Texte_au_hasard(unsigned graine, std::size_t mots)
{
    std::string texte;
    for (const std::string& mot : Suite_au_hasard(graine, mots)) {
        texte += mot.empty() ? "," : mot;
        texte += graine % 2 == 0 ? " " : ".\n";
    }
    return texte;
}

Comptes Compter(const std::string& nom, int fils, std::uint64_t morceau, std::size_t capacite)
{
    Travail travail;
    travail.octets = true;
    travail.mots = true;
    travail.lignes = true;
    travail.fils = fils;
    travail.essai.plage_minimale = morceau;
    travail.essai.morceau = morceau;
    travail.essai.capacite = capacite;
    Comptes comptes;
    const Lecture lecture = Compter_fichier(nom, travail, comptes);
    EXPECT_EQ(lecture.erreur, 0);
    return comptes;
}

// The ranges, the small tables that empty into the partitions and the packets between the
// threads, made small so that a small text crosses them all, against the single loop.
TEST(Echange, LesFilsComptentCommeLaBoucleSimple)
{
    Dossier dossier;
    const std::string nom = dossier.ecrire("texte", Texte_au_hasard(8, 40000));
    const Comptes une = Compter(nom, 1, PLAGE_MINIMALE, 0);
    for (const int fils : {2, 4, 7})
        for (const std::size_t capacite : {std::size_t{2}, std::size_t{64}}) {
            const Comptes plusieurs = Compter(nom, fils, 4096, capacite);
            EXPECT_EQ(Contenu(plusieurs.liste), Contenu(une.liste)) << fils << " fils, capacité " << capacite;
            EXPECT_EQ(plusieurs.octets, une.octets);
            EXPECT_EQ(plusieurs.sauts_de_ligne, une.sauts_de_ligne);
        }
}

// The partial count of `comptes` written to a file of the folder.
std::string Ecrire_le_partiel(const Dossier& dossier, const std::string& nom, const En_tete& en_tete,
                              const Comptes& comptes, std::uint64_t octets)
{
    const std::string chemin = dossier / nom;
    std::FILE* flux = std::fopen(chemin.c_str(), "w");
    EXPECT_NE(flux, nullptr);
    EXPECT_TRUE(Ecrire_partiel(en_tete, comptes, octets, flux));
    std::fclose(flux);
    return chemin;
}

En_tete En_tete_de(const std::string& nom, std::uint64_t taille)
{
    En_tete en_tete;
    en_tete.nom = nom;
    en_tete.taille = taille;
    en_tete.fin = taille;
    return en_tete;
}

TEST(Partiel, SesRangeesSeRelisentTellesQuEllesOntEteEcrites)
{
    Dossier dossier;
    // The line feed is no delimiter: the last word is «le\n».
    const std::string texte = "le chat, le chien\tnoir; le\n";
    const std::string nom = dossier.ecrire("t", texte);
    const Comptes comptes = Compter(nom, 1, PLAGE_MINIMALE, 0);
    const std::string partiel = Ecrire_le_partiel(dossier, "p", En_tete_de("t", texte.size()), comptes, texte.size());
    std::FILE* flux = std::fopen(partiel.c_str(), "r");
    ASSERT_NE(flux, nullptr);
    Lecteur_partiel lecteur;
    lecteur.flux = flux;
    lecteur.nom = "p";
    En_tete en_tete;
    Sommes sommes;
    ASSERT_TRUE(Lire_en_tete(lecteur, en_tete, sommes)) << lecteur.erreur;
    EXPECT_EQ(en_tete.nom, "t");
    EXPECT_EQ(sommes.octets, texte.size());
    EXPECT_EQ(sommes.mots, 5u);
    EXPECT_EQ(sommes.distincts, 4u);
    std::map<std::string, std::uint64_t> mots;
    std::uint64_t caracteres = 0;
    Rangee rangee;
    while (Lire_rangee(lecteur, rangee, 0) && rangee.sorte != Rangee::Fin) {
        if (rangee.sorte == Rangee::Mot)
            mots[rangee.mot] = rangee.nombre;
        else if (rangee.sorte == Rangee::Caractere)
            caracteres += rangee.nombre;
    }
    std::fclose(flux);
    EXPECT_EQ(lecteur.erreur, "");
    EXPECT_EQ(caracteres, texte.size());
    EXPECT_EQ(mots, (std::map<std::string, std::uint64_t>{{"le", 2}, {"chat", 1}, {"chien\tnoir", 1}, {"le\n", 1}}));
}

// Each alteration of one line of a count, and the reason the reader must give.
TEST(Partiel, UnComptageAltereEstRefuseEnNommantSaLigne)
{
    Dossier dossier;
    const std::string texte = "un deux deux trois trois trois\n";
    const std::string nom = dossier.ecrire("t", texte);
    const std::string partiel = Lire_tout(Ecrire_le_partiel(dossier, "p", En_tete_de("t", texte.size()),
                                                            Compter(nom, 1, PLAGE_MINIMALE, 0), texte.size()));
    struct Cas {
        std::string avant;
        std::string apres;
    };
    for (const Cas& cas :
         {Cas{"\tdeux\n", "\tdeuz\n"}, Cas{"stats-texte-partiel\t5", "stats-texte-partiel\t9"}, Cas{"\nfin\n", "\n"}}) {
        std::string altere = partiel;
        const std::size_t ou = altere.find(cas.avant);
        ASSERT_NE(ou, std::string::npos) << cas.avant;
        altere.replace(ou, cas.avant.size(), cas.apres);
        const std::string chemin = dossier.ecrire("altere", altere);
        Fusion fusion;
        std::string erreur;
        EXPECT_FALSE(Fusionner_partiels({chemin}, 0, fusion, erreur)) << cas.apres;
        EXPECT_EQ(erreur.rfind(chemin + ":", 0), 0u) << erreur;
    }
}

// Ranges of one file counted apart and merged, in any order, are the file.
TEST(Fusion, LesPlagesReuniesSontLeFichier)
{
    Dossier dossier;
    const std::string texte = Texte_au_hasard(4, 3000);
    const std::string nom = dossier.ecrire("t", texte);
    const Comptes entier = Compter(nom, 1, PLAGE_MINIMALE, 0);
    Travail travail;
    travail.octets = true;
    travail.mots = true;
    travail.lignes = true;
    std::vector<std::string> partiels;
    const std::uint64_t bornes[] = {0, 1, 97, 98, 4000, texte.size() / 2, texte.size()};
    for (std::size_t k = 0; k + 1 < std::size(bornes); ++k) {
        Comptes comptes;
        std::uint64_t taille = 0;
        std::int64_t modification = 0;
        ASSERT_EQ(Compter_une_plage(nom, travail, bornes[k], bornes[k + 1], comptes, taille, modification).erreur, 0);
        En_tete en_tete = En_tete_de(nom, taille);
        en_tete.modification = modification;
        en_tete.debut = bornes[k];
        en_tete.fin = bornes[k + 1];
        partiels.push_back(
            Ecrire_le_partiel(dossier, "p" + std::to_string(k), en_tete, comptes, bornes[k + 1] - bornes[k]));
    }
    std::swap(partiels.front(), partiels.back());
    Fusion fusion;
    std::string erreur;
    ASSERT_TRUE(Fusionner_partiels(partiels, 0, fusion, erreur)) << erreur;
    EXPECT_EQ(fusion.octets, texte.size());
    EXPECT_EQ(Contenu(fusion.comptes.liste), Contenu(entier.liste));
    EXPECT_EQ(fusion.comptes.octets, entier.octets);
    // A hole is no text.
    partiels.pop_back();
    EXPECT_FALSE(Fusionner_partiels(partiels, 0, fusion, erreur));
}

}  // namespace

// Products made on several threads, of uneven cost, are used in their order, a few held at
// most; a use that fails, or a product that throws, stops the uses.
TEST(Equipe, EnOrdreCommeUneBoucle)
{
    for (const std::size_t fils : {1, 2, 7}) {
        std::vector<std::size_t> vus;
        std::atomic<int> tenus{0};
        std::atomic<int> plus_tenus{0};
        const auto produire = [&](std::size_t k) {
            std::this_thread::sleep_for(std::chrono::microseconds((k * 7919) % 500));
            plus_tenus = std::max(plus_tenus.load(), ++tenus);
            return k * k;
        };
        const auto consommer = [&](std::size_t k, std::size_t& carre) {
            --tenus;
            EXPECT_EQ(carre, k * k);
            vus.push_back(k);
            return true;
        };
        EXPECT_TRUE(En_ordre<std::size_t>(200, fils, produire, consommer));
        std::vector<std::size_t> attendus(200);
        for (std::size_t k = 0; k < attendus.size(); ++k)
            attendus[k] = k;
        EXPECT_EQ(vus, attendus) << fils;
        EXPECT_LE(plus_tenus.load(), static_cast<int>(2 * fils)) << fils;
        vus.clear();
        const auto jusqua_dix = [&](std::size_t k, std::size_t&) {
            vus.push_back(k);
            return k < 10;
        };
        EXPECT_FALSE(En_ordre<std::size_t>(
            200, fils, [](std::size_t k) { return k; }, jusqua_dix));
        EXPECT_EQ(vus.size(), 11U) << fils;
        const auto lancer = [](std::size_t k) {
            if (k == 50)
                throw std::bad_alloc();
            return k;
        };
        EXPECT_THROW(En_ordre<std::size_t>(200, fils, lancer, [](std::size_t, std::size_t&) { return true; }),
                     std::bad_alloc);
    }
}
