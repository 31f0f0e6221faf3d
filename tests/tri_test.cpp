// Records sorted in bounded memory: whether they fit in memory, spill into a few runs or into
// more runs than are merged at once, they come out as a stable sort in memory gives them.
#include "socle/tri.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

std::vector<std::string> Trie(const std::vector<std::pair<std::string, std::string>>& entrees, std::size_t memoire,
                              std::size_t premiers = SIZE_MAX)
{
    Tri tri;
    tri.memoire = memoire;
    tri.fusionnees = 16;
    for (const auto& [cle, charge] : entrees)
        EXPECT_TRUE(Trier(tri, cle, charge));
    std::vector<std::string> sorties;
    EXPECT_TRUE(Finir_le_tri(tri, [&](std::string_view charge) {
        if (sorties.size() == premiers)
            return false;
        sorties.emplace_back(charge);
        return true;
    }));
    Fermer_le_tri(tri);
    return sorties;
}

TEST(Tri, CommeUnTriStableEnMemoire)
{
    std::mt19937 hasard(11);
    std::vector<std::pair<std::string, std::string>> entrees;
    for (int i = 0; i < 20000; ++i) {
        // Few distinct keys, some empty, some bytes above 0x7F: many ties, unsigned order.
        std::string cle;
        for (std::size_t k = 0, n = hasard() % 4; k < n; ++k)
            cle += static_cast<char>("a\x01\xff\x80z"[hasard() % 5]);
        entrees.emplace_back(cle, std::to_string(i) + std::string(hasard() % 50, '.'));
    }
    std::vector<std::pair<std::string, std::string>> attendu = entrees;
    std::stable_sort(attendu.begin(), attendu.end(), [](const auto& a, const auto& b) {
        return std::lexicographical_compare(
            a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
            [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
    });
    std::vector<std::string> charges;
    for (const auto& e : attendu)
        charges.push_back(e.second);
    // In memory; in runs of some 600 records; in runs of some 10, more than are merged at once
    // (16 here).
    for (const std::size_t memoire : {std::size_t{64} << 20, std::size_t{32} << 10, std::size_t{512}}) {
        EXPECT_EQ(Trie(entrees, memoire), charges) << memoire;
        const std::vector<std::string> premiers(charges.begin(), charges.begin() + 7);
        EXPECT_EQ(Trie(entrees, memoire, 7), premiers) << memoire;
    }
    EXPECT_TRUE(Trie({}, 512).empty());
    // Several sorts, one a thread, each given a third in turn: merged as one.
    for (const std::size_t memoire : {std::size_t{64} << 20, std::size_t{4} << 10}) {
        std::vector<Tri> tris(3);
        for (std::size_t i = 0; i < entrees.size(); ++i) {
            Tri& tri = tris[i * 3 / entrees.size()];
            tri.memoire = memoire;
            EXPECT_TRUE(Trier(tri, entrees[i].first, entrees[i].second));
        }
        Trier_la_memoire(tris[1]);
        std::vector<std::string> sorties;
        EXPECT_TRUE(Finir_les_tris(tris.data(), tris.size(), [&](std::string_view charge) {
            sorties.emplace_back(charge);
            return true;
        }));
        for (Tri& tri : tris)
            Fermer_le_tri(tri);
        EXPECT_EQ(sorties, charges) << memoire;
    }
}

}  // namespace
