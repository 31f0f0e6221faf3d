// The letter rule: a table of what a reader counts as words, the fast splitting held to a
// plain reading of the rule on random texts cut into random blocks, and the vector scan held
// to its plain loop; the forms of a table that need no splitting.
#include "analyses/concordance/demande.hpp"
#include "analyses/groupes.hpp"
#include "listes.hpp"
#include "mots/lettres.hpp"
#include "mots/mots.hpp"
#include "reference.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// The words of `texte` under the letter rule, handed over in blocks cut at `coupures`.
Enregistrements Mots_lettres(const std::string& texte, bool ignorer_casse,
                             const std::vector<std::size_t>& coupures = {})
{
    Extraction extraction = Commencer_extraction({true, ignorer_casse});
    const auto* octets = reinterpret_cast<const unsigned char*>(texte.data());
    std::size_t debut = 0;
    for (std::size_t coupure : coupures) {
        // A copy of its own, as the reader's block is, so that nothing reads past it.
        const std::vector<unsigned char> bloc(octets + debut, octets + coupure);
        Extraire_bloc(bloc.data(), bloc.size(), &extraction);
        debut = coupure;
    }
    const std::vector<unsigned char> bloc(octets + debut, octets + texte.size());
    Extraire_bloc(bloc.data(), bloc.size(), &extraction);
    Liste_mots liste = Finir_extraction(extraction);
    const Enregistrements resultat = Contenu(liste);
    Liberer_liste(liste);
    return resultat;
}

// The list that words met in this order make: counts, head the last new word.
Enregistrements Liste(const std::vector<std::string>& mots)
{
    Enregistrements ordre;
    for (const std::string& mot : mots) {
        bool vu = false;
        for (auto& [texte, nb] : ordre)
            if (texte == mot) {
                ++nb;
                vu = true;
            }
        if (!vu)
            ordre.emplace_back(mot, 1);
    }
    return {ordre.rbegin(), ordre.rend()};
}

std::string Repeter(const std::string& morceau, int fois)
{
    std::string texte;
    for (int i = 0; i < fois; ++i)
        texte += morceau;
    return texte;
}

struct Cas {
    const char* nom;
    std::string texte;
    std::vector<std::string> mots;  // in the order of the text
    std::vector<std::string> plies;  // the same under -i
};

const Cas CAS[] = {
    {"saut_de_ligne", "obsolètes\nobsolètes", {"obsolètes", "obsolètes"}, {"obsolètes", "obsolètes"}},
    {"espaces_de_toute_sorte",
     "a b\tc\u00a0d\u202fe\u2009f",
     {"a", "b", "c", "d", "e", "f"},
     {"a", "b", "c", "d", "e", "f"}},
    {"guillemets_et_ponctuation",
     "«Bonjour» — “oui”… (non) [x]",
     {"Bonjour", "oui", "non", "x"},
     {"bonjour", "oui", "non", "x"}},
    {"joints_dedans",
     "aujourd'hui porte-monnaie peut-être dit-il a\u2010b a\u2011b",
     {"aujourd'hui", "porte-monnaie", "peut-être", "dit-il", "a\u2010b", "a\u2011b"},
     {"aujourd'hui", "porte-monnaie", "peut-être", "dit-il", "a\u2010b", "a\u2011b"}},
    {"joints_aux_bouts_et_doubles",
     "-anti- 'a' a--b a'-b a''b",
     {"anti", "a", "a", "b", "a", "b", "a", "b"},
     {"anti", "a", "a", "b", "a", "b", "a", "b"}},
    {"elisions",
     "l'homme d'un j'ai m'a n'est s'il t'en c'est qu'il jusqu'à lorsqu'on puisqu'elle quoiqu'il",
     {"l'", "homme", "d'",  "un",  "j'", "ai",     "m'", "a",       "n'", "est",     "s'",   "il",      "t'",
      "en", "c'",    "est", "qu'", "il", "jusqu'", "à",  "lorsqu'", "on", "puisqu'", "elle", "quoiqu'", "il"},
     {"l'", "homme", "d'",  "un",  "j'", "ai",     "m'", "a",       "n'", "est",     "s'",   "il",      "t'",
      "en", "c'",    "est", "qu'", "il", "jusqu'", "à",  "lorsqu'", "on", "puisqu'", "elle", "quoiqu'", "il"}},
    {"elisions_en_toute_casse",
     "D'ABORD L'Homme Qu'il QU'IL",
     {"D'", "ABORD", "L'", "Homme", "Qu'", "il", "QU'", "IL"},
     {"d'", "abord", "l'", "homme", "qu'", "il", "qu'", "il"}},
    {"mots_entiers",
     "d'aujourd'hui presqu'île prud'homme entr'acte",
     {"d'", "aujourd'hui", "presqu'île", "prud'homme", "entr'acte"},
     {"d'", "aujourd'hui", "presqu'île", "prud'homme", "entr'acte"}},
    {"apostrophe_typographique",
     "aujourd’hui aujourd'hui l’homme",
     {"aujourd'hui", "aujourd'hui", "l'", "homme"},
     {"aujourd'hui", "aujourd'hui", "l'", "homme"}},
    {"accents_composes_et_decomposes", "été e\u0301te\u0301", {"été", "été"}, {"été", "été"}},
    // Marks out of canonical order are reordered, though each passes the quick check alone.
    {"marques_hors_d_ordre",
     "a\u0617\u0619 a\u0619\u0617",
     {"a\u0619\u0617", "a\u0619\u0617"},
     {"a\u0619\u0617", "a\u0619\u0617"}},
    // Thirty marks in a row, the most that the Stream-Safe Text Format allows, are still
    // put in their canonical order as one run.
    {"trente_marques_hors_d_ordre",
     "e" + Repeter("\u0301\u0323", 15),
     {"\u1eb9" + Repeter("\u0323", 14) + Repeter("\u0301", 15)},
     {"\u1eb9" + Repeter("\u0323", 14) + Repeter("\u0301", 15)}},
    {"casse_unicode",
     "ÉTÉ Été Straße STRASSE Œuvre œuvre",
     {"ÉTÉ", "Été", "Straße", "STRASSE", "Œuvre", "œuvre"},
     {"été", "été", "strasse", "strasse", "œuvre", "œuvre"}},
    {"octets_invalides",
     "ab\xff"
     "cd\xc3(e\xe2\x82"
     "f\xed\xa0\x80g",
     {"ab", "cd", "e", "f", "g"},
     {"ab", "cd", "e", "f", "g"}},
    {"chiffres",
     "1999 l'an 2000 3,14",
     {"1999", "l'", "an", "2000", "3", "14"},
     {"1999", "l'", "an", "2000", "3", "14"}},
    {"emoji_et_symboles", "a😀b €5 x+y", {"a", "b", "5", "x", "y"}, {"a", "b", "5", "x", "y"}},
    {"lettres_d_ailleurs", "Ελλάδα 東京 ﬁn", {"Ελλάδα", "東京", "ﬁn"}, {"ελλάδα", "東京", "fin"}},
    {"vide_et_sans_mot", " .,;— \n", {}, {}},
    // Under -i the elision is found on the folded form: the ſ of the old spelling is an s.
    {"s_long", "ſ'il juſqu’ici", {"ſ'il", "juſqu'ici"}, {"s'", "il", "jusqu'", "ici"}},
};

TEST(RegleDesLettres, CeQuUnLecteurCompte)
{
    for (const Cas& c : CAS) {
        EXPECT_EQ(Mots_lettres(c.texte, false), Liste(c.mots)) << c.nom;
        EXPECT_EQ(Mots_lettres(c.texte, true), Liste(c.plies)) << c.nom << " (-i)";
        // The plain reading used below agrees with the table.
        EXPECT_EQ(Reference_lettres(c.texte, false), Liste(c.mots)) << c.nom << " (référence)";
        EXPECT_EQ(Reference_lettres(c.texte, true), Liste(c.plies)) << c.nom << " (référence, -i)";
    }
}

// Random texts from pieces that exercise every branch of the rule, cut into random blocks
// down to one byte: the list is the plain reading's, and the whole text's at once.
TEST(RegleDesLettres, LesBlocsNeChangentRien)
{
    const std::vector<std::string> morceaux = {
        "a",        "Z",      "é", "É",      "e\u0301",     "ß",    "'",        "\u2019",
        "-",        "\u2010", " ", "\n",     "\u00a0",      "«",    ".",        "l'",
        "qu'",      "D'",     "9", "😀",      "\xff",        "\xc3", "\xe2\x82", "\xed\xa0\x80",
        "\xf0\x9f", "ﬁ",      "Ω", "\u0301", "aujourd'hui", "ſ'",   "juſqu'",
    };
    std::mt19937 hasard(13);
    for (int essai = 0; essai < 300; ++essai) {
        std::string texte;
        const std::size_t pieces = 1 + hasard() % 60;
        for (std::size_t i = 0; i < pieces; ++i)
            texte += morceaux[hasard() % morceaux.size()];
        std::vector<std::size_t> coupures;
        for (std::size_t position = 1 + hasard() % 5; position < texte.size(); position += 1 + hasard() % 9)
            coupures.push_back(position);
        for (const bool ignorer_casse : {false, true}) {
            const Enregistrements attendu = Reference_lettres(texte, ignorer_casse);
            EXPECT_EQ(Mots_lettres(texte, ignorer_casse), attendu) << "essai " << essai;
            EXPECT_EQ(Mots_lettres(texte, ignorer_casse, coupures), attendu) << "essai " << essai << " en blocs";
        }
    }
}

// A word far longer than a block, and texts of more than one window, as the reader gives them.
TEST(RegleDesLettres, MotsPlusLongsQuUnBloc)
{
    const std::string long_mot(300'000, 'a');
    const std::string texte = "x " + long_mot + "-" + long_mot + "\u2019s l'" + long_mot;
    EXPECT_EQ(Mots_lettres(texte, false, {100'000, 300'001, 400'000, 700'000}),
              Liste({"x", long_mot + "-" + long_mot + "'s", "l'", long_mot}));
}

TEST(RegleDesLettres, LeVecteurSuitLaBoucleSimple)
{
    std::mt19937 hasard(21);
    unsigned char fenetre[64];
    for (int valeur = 0; valeur < 256; ++valeur) {
        for (std::size_t position = 0; position < 64; ++position) {
            for (unsigned char& o : fenetre)
                o = static_cast<unsigned char>(hasard() % 2 == 0 ? 'a' + hasard() % 26 : hasard());
            fenetre[position] = static_cast<unsigned char>(valeur);
            EXPECT_EQ(Fenetre_lettres_sse2(fenetre), Fenetre_lettres_simple(fenetre)) << valeur << " " << position;
            EXPECT_EQ(Fenetre_speciaux_sse2(fenetre), Fenetre_speciaux_simple(fenetre)) << valeur << " " << position;
            EXPECT_EQ(Fenetre_phrases_sse2(fenetre), Fenetre_phrases_simple(fenetre)) << valeur << " " << position;
            EXPECT_EQ(Fenetre_blancs_sse2(fenetre), Fenetre_blancs_simple(fenetre)) << valeur << " " << position;
        }
    }
}

TEST(RegleDesLettres, LongueurEnPointsDeCode)
{
    EXPECT_EQ(Points_de_code(""), 0u);
    EXPECT_EQ(Points_de_code("été"), 3u);
    EXPECT_EQ(Points_de_code("aujourd'hui"), 11u);
    EXPECT_EQ(Points_de_code("😀東"), 2u);
}

}  // namespace

namespace {

// What a table's forms are taken as without a splitter is what every rule counts them as:
// every pair of the letters it takes, in a word, by both rules, folded or not.
TEST(Lettres, LesFormesCompteesTellesQuelles)
{
    std::vector<std::string> lettres;
    for (char c = 'a'; c <= 'z'; ++c)
        lettres.emplace_back(1, c);
    for (int b = 0xA0; b <= 0xBF; ++b)
        if (b != 0xB7)
            lettres.push_back(std::string("\xc3") + static_cast<char>(b));
    lettres.emplace_back("\xc5\x93");
    for (const bool selon_les_lettres : {false, true})
        for (const bool casse : {false, true})
            for (const std::string& a : lettres)
                for (const std::string& b : lettres) {
                    const std::string mot = a + b + "x" + a;
                    ASSERT_TRUE(Comptee_telle_quelle(mot)) << mot;
                    EXPECT_EQ(Formes_du_mot(Regle{selon_les_lettres, casse}, mot), std::vector<std::string>{mot})
                        << mot << " " << selon_les_lettres << casse;
                }
    // Capitals, ß (folded to ss), ÷, µ, an apostrophe, a hyphen, a broken sequence: read by the rule.
    for (const std::string mot : {"A", "\xc3\x9f", "\xc3\xb7", "\xc2\xb5", "l'a", "a-b", "\xc3", "\xc3\x89t\xc3\xa9"})
        EXPECT_FALSE(Comptee_telle_quelle(mot)) << mot;
}

}  // namespace
