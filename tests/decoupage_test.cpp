// The vector scans of word boundaries against the plain loop, and the splitting of a text
// handed over in blocks of any size against the plain definition of a word.
#include "listes.hpp"
#include "mots/decoupage.hpp"
#include "mots/mots.hpp"
#include "reference.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

std::vector<std::uint64_t> Bornes(Marqueur marqueur, const unsigned char* octets, std::size_t n)
{
    std::vector<std::uint64_t> bornes((n + 63) / 64, 0xDEADBEEFDEADBEEFull);
    marqueur(octets, n, bornes.data());
    return bornes;
}

std::vector<Marqueur> Marqueurs_vectoriels()
{
    std::vector<Marqueur> marqueurs = {Marquer_bornes_sse2};
    if (Avx2_disponible())
        marqueurs.push_back(Marquer_bornes_avx2);
    return marqueurs;
}

// Every byte value at every offset within a vector, at every alignment of the start, with
// lengths that end inside, at and past a window.
TEST(Decoupage, LesVecteursSuiventLaBoucleSimple)
{
    std::mt19937 hasard(11);
    std::vector<unsigned char> texte(64 * 5 + 64);
    for (int valeur = 0; valeur < 256; ++valeur) {
        for (auto& o : texte)
            o = static_cast<unsigned char>('a' + hasard() % 26);
        for (std::size_t position = valeur % 64; position < texte.size(); position += 67)
            texte[position] = static_cast<unsigned char>(valeur);
        for (std::size_t decalage = 0; decalage < 32; decalage += 7) {
            for (std::size_t n : {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 128, 191, 320}) {
                const auto attendu = Bornes(Marquer_bornes_simple, texte.data() + decalage, n);
                for (Marqueur marqueur : Marqueurs_vectoriels())
                    EXPECT_EQ(Bornes(marqueur, texte.data() + decalage, n), attendu)
                        << "valeur " << valeur << ", décalage " << decalage << ", longueur " << n;
            }
        }
    }
    // And random bytes of every kind.
    for (int essai = 0; essai < 100; ++essai) {
        std::vector<unsigned char> octets(1 + hasard() % 2000);
        for (auto& o : octets)
            o = static_cast<unsigned char>(hasard());
        const auto attendu = Bornes(Marquer_bornes_simple, octets.data(), octets.size());
        for (Marqueur marqueur : Marqueurs_vectoriels())
            EXPECT_EQ(Bornes(marqueur, octets.data(), octets.size()), attendu);
    }
}

// Words across block boundaries, words longer than a block, zero bytes, bytes from 0x80, in
// blocks of random sizes down to one byte, with each scan: always the plain definition's list.
TEST(Decoupage, DesBlocsDeToutesTailles)
{
    std::mt19937 hasard(5);
    const char separateurs[] = " !\"(),.:;?\n\t'-";
    std::vector<Marqueur> marqueurs = Marqueurs_vectoriels();
    marqueurs.push_back(Marquer_bornes_simple);
    for (int essai = 0; essai < 60; ++essai) {
        std::string texte;
        while (texte.size() < 3000) {
            const std::size_t longueur = hasard() % 8 == 0 ? 100 + hasard() % 400 : 1 + hasard() % 9;
            for (std::size_t i = 0; i < longueur; ++i)
                texte += static_cast<char>(hasard() % 20 == 0 ? hasard() % 256 : 'a' + hasard() % 3);
            texte += separateurs[hasard() % (sizeof separateurs - 1)];
        }
        const Enregistrements attendu = Reference_mots(texte);
        for (Marqueur marqueur : marqueurs) {
            Extraction extraction = Commencer_extraction();
            extraction.marqueur = marqueur;
            const std::size_t plus_grand = essai % 3 == 0 ? 2 : 700;
            for (std::size_t debut = 0; debut < texte.size();) {
                const std::size_t n = std::min<std::size_t>(1 + hasard() % plus_grand, texte.size() - debut);
                // A copy of its own, as the reader's block is, so that nothing reads past it.
                const std::vector<unsigned char> bloc(texte.begin() + static_cast<long>(debut),
                                                      texte.begin() + static_cast<long>(debut + n));
                Extraire_bloc(bloc.data(), n, &extraction);
                debut += n;
            }
            Liste_mots liste = Finir_extraction(extraction);
            EXPECT_EQ(Contenu(liste), attendu) << "essai " << essai;
            Liberer_liste(liste);
        }
    }
}

// Enough distinct words that the index leaves the caches and the counting goes through its
// pipeline: the list must still be the one that one word at a time builds.
TEST(Decoupage, UnGrandIndex)
{
    std::mt19937 hasard(9);
    std::string texte;
    std::vector<std::string> ordre;  // first occurrences
    std::unordered_map<std::string, std::int64_t> comptes;
    for (int i = 0; i < 600'000; ++i) {
        std::string mot = "m";
        mot += std::to_string(hasard() % (i % 2 == 0 ? 200'000 : 50));
        if (i % 7 == 0)
            mot += "-suffixe-long";
        texte += mot;
        texte += i % 13 == 0 ? ", " : " ";
        if (comptes[mot]++ == 0)
            ordre.push_back(mot);
    }
    Enregistrements attendu;
    for (auto mot = ordre.rbegin(); mot != ordre.rend(); ++mot)
        attendu.emplace_back(*mot, comptes[*mot]);
    Extraction extraction = Commencer_extraction();
    for (std::size_t debut = 0; debut < texte.size(); debut += 256 * 1024)
        Extraire_bloc(reinterpret_cast<const unsigned char*>(texte.data()) + debut,
                      std::min<std::size_t>(256 * 1024, texte.size() - debut), &extraction);
    Liste_mots liste = Finir_extraction(extraction);
    EXPECT_EQ(Contenu(liste), attendu);
    Liberer_liste(liste);
}

}  // namespace
