// Texts in other encodings, end to end: each counted as its UTF-8 form is, on one thread and on
// several, from a file and a pipe, held to iconv where it is installed; the names refused, the
// sequences undefined, the guess of auto, and the warning for a text read as UTF-8 that is not.
#include "outils.hpp"
#include "transcrits.hpp"

#include <gtest/gtest.h>

#include <unicode/ucnv.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// The French text of the tests, as code points, and the bytes that single-byte encodings give
// its few characters beyond ASCII.  ISO-8859-1 holds neither ’, œ nor €: its text uses ', oe
// and EUR in their place.
const std::u32string TEXTE = U"« L’œuvre coûte 5 € », dit Élise.\nÉTÉ comme été : l’été, déjà.\n";
const std::u32string TEXTE_LATIN1 = U"« L'oeuvre coûte 5 EUR », dit Élise.\nÉTÉ comme été : l'été, déjà.\n";
// ISO-8859-15 holds œ and €, but not ’.
const std::u32string TEXTE_LATIN9 = U"« L'œuvre coûte 5 € », dit Élise.\nÉTÉ comme été : l'été, déjà.\n";

const std::map<char32_t, unsigned char> ISO_8859_15
    = {{U'«', 0xAB}, {U'»', 0xBB}, {U'œ', 0xBD}, {U'€', 0xA4}, {U'É', 0xC9}, {U'é', 0xE9}, {U'û', 0xFB}, {U'à', 0xE0}};
const std::map<char32_t, unsigned char> WINDOWS_1252
    = {{U'«', 0xAB}, {U'»', 0xBB}, {U'œ', 0x9C}, {U'€', 0x80}, {U'É', 0xC9},
       {U'é', 0xE9}, {U'û', 0xFB}, {U'à', 0xE0}, {U'’', 0x92}};

std::string Utf8(const std::u32string& texte)
{
    std::string octets;
    for (const char32_t c : texte) {
        if (c < 0x80) {
            octets += static_cast<char>(c);
        } else if (c < 0x800) {
            octets += static_cast<char>(0xC0 | c >> 6);
            octets += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            octets += static_cast<char>(0xE0 | c >> 12);
            octets += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            octets += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            octets += static_cast<char>(0xF0 | c >> 18);
            octets += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            octets += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            octets += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return octets;
}

std::string Un_octet(const std::u32string& texte, const std::map<char32_t, unsigned char>& table)
{
    std::string octets;
    for (const char32_t c : texte)
        octets += static_cast<char>(c < 0x80 ? c : table.at(c));
    return octets;
}

void Unite(std::string& octets, std::uint32_t valeur, int taille, bool gros_boutiste)
{
    for (int k = 0; k < taille; ++k) {
        const int decalage = 8 * (gros_boutiste ? taille - 1 - k : k);
        octets += static_cast<char>(valeur >> decalage & 0xFF);
    }
}

std::string Utf16(const std::u32string& texte, bool gros_boutiste)
{
    std::string octets;
    for (const char32_t c : texte) {
        if (c < 0x10000) {
            Unite(octets, c, 2, gros_boutiste);
        } else {
            Unite(octets, 0xD800 + ((c - 0x10000) >> 10), 2, gros_boutiste);
            Unite(octets, 0xDC00 + ((c - 0x10000) & 0x3FF), 2, gros_boutiste);
        }
    }
    return octets;
}

std::string Utf32(const std::u32string& texte, bool gros_boutiste)
{
    std::string octets;
    for (const char32_t c : texte)
        Unite(octets, c, 4, gros_boutiste);
    return octets;
}

// The text many times over, so that ranges and chunks made small cut it everywhere; for
// UTF-16 and UTF-32, with a character beyond the Basic Multilingual Plane, a surrogate pair in
// UTF-16.
std::u32string Long(const std::u32string& texte, bool au_dela = false)
{
    std::u32string long_texte;
    for (int k = 0; k < 60; ++k)
        long_texte += texte;
    return long_texte + (au_dela ? U"😀 fin\n" : U" fin\n");
}

struct Forme {
    const char* nom;  // the file's, and its name for iconv
    const char* encodage;  // as -e takes it
    std::string octets;
    std::string utf8;  // what iconv makes of it
};

std::vector<Forme> Formes()
{
    const std::u32string latin1 = Long(TEXTE_LATIN1);
    const std::u32string un_octet = Long(TEXTE);
    const std::u32string texte = Long(TEXTE, true);
    const std::u32string bom = U"\uFEFF" + texte;
    // With UTF-16 or UTF-32 named without a byte order, the mark tells it and is no character;
    // with it named, a mark is the character U+FEFF.  ISO-8859-1's characters are
    // windows-1252's.
    return {
        {"ISO-8859-1", "latin1", Un_octet(latin1, WINDOWS_1252), Utf8(latin1)},
        {"ISO-8859-15", "ISO-8859-15", Un_octet(Long(TEXTE_LATIN9), ISO_8859_15), Utf8(Long(TEXTE_LATIN9))},
        {"WINDOWS-1252", "windows-1252", Un_octet(un_octet, WINDOWS_1252), Utf8(un_octet)},
        {"UTF-16LE", "UTF-16LE", Utf16(texte, false), Utf8(texte)},
        {"UTF-16BE", "UTF-16BE", Utf16(texte, true), Utf8(texte)},
        {"UTF-16LE", "UTF-16LE", Utf16(bom, false), Utf8(bom)},
        {"UTF-16BE", "UTF-16BE", Utf16(bom, true), Utf8(bom)},
        {"UTF-16", "UTF-16", Utf16(bom, false), Utf8(texte)},
        {"UTF-16", "UTF-16", Utf16(bom, true), Utf8(texte)},
        // Without a mark, iconv reads UTF-16 and UTF-32 little-endian.
        {"UTF-16", "UTF-16", Utf16(texte, false), Utf8(texte)},
        {"UTF-32", "UTF-32", Utf32(texte, false), Utf8(texte)},
        {"UTF-32", "UTF-32", Utf32(bom, false), Utf8(texte)},
        {"UTF-32BE", "UTF-32BE", Utf32(texte, true), Utf8(texte)},
    };
}

const std::vector<std::string> STATISTIQUES = {"-L", "-i", "-f", "-r", "-u", "-o", "-c"};

TEST(Encodage, ChaqueFormeCommeSonUtf8)
{
    Dossier dossier;
    const bool avec_iconv = Commande_disponible("iconv --version");
    int numero = 0;
    for (const Forme& forme : Formes()) {
        const std::string nom = "texte" + std::to_string(numero++);
        dossier.ecrire(nom, forme.octets);
        dossier.ecrire(nom + ".utf8", forme.utf8);
        const std::string quoi = nom + " (" + forme.encodage + ")";
        if (avec_iconv) {
            const Execution iconv = Executer(dossier, {"iconv", "-f", forme.nom, "-t", "UTF-8", nom});
            EXPECT_EQ(iconv.sortie, forme.utf8) << quoi;
        }
        const Execution attendu = Lancer(dossier, Avec(STATISTIQUES, {"-j", "1", nom + ".utf8"}));
        ASSERT_EQ(attendu.statut, 0);
        const std::vector<std::string> e = {"-e", forme.encodage};
        EXPECT_EQ(Lancer(dossier, Avec(STATISTIQUES, Avec(e, {"-j", "1", nom}))).sortie, attendu.sortie) << quoi;
        // Cut into ranges and chunks everywhere, on every core.
        for (const char* fils : {"3", "7"}) {
            for (const char* plage : {"5", "64", "1000"}) {
                const std::vector<std::string> plusieurs
                    = Avec(STATISTIQUES, Avec(e, {"-j", fils, std::string("--taille-de-plage=") + plage}));
                const Execution fichier = Lancer(dossier, Avec(plusieurs, {nom}));
                EXPECT_EQ(fichier.sortie, attendu.sortie) << quoi << " -j " << fils << " plage " << plage;
                EXPECT_EQ(fichier.erreurs, "") << quoi;
                const Execution tube = Lancer(dossier, Avec(plusieurs, {"-"}), forme.octets);
                EXPECT_EQ(tube.sortie, attendu.sortie) << quoi << " par un tube, -j " << fils << " plage " << plage;
            }
        }
    }
}

// The text in `encodage`, by ICU's converter (substituting nothing: the text is one that the
// encoding holds).
std::string En(const char* encodage, const std::string& utf8)
{
    UErrorCode erreur = U_ZERO_ERROR;
    std::string octets(utf8.size() * 4 + 64, '\0');
    const std::int32_t n = ucnv_convert(encodage, "UTF-8", octets.data(), static_cast<std::int32_t>(octets.size()),
                                        utf8.data(), static_cast<std::int32_t>(utf8.size()), &erreur);
    EXPECT_LE(erreur, U_ZERO_ERROR) << encodage;
    octets.resize(static_cast<std::size_t>(std::max(n, 0)));
    return octets;
}

// Encodings that carry a state from one byte to the next (UTF-7's base64 runs, ISO-2022's
// shifts) or whose bytes do not tell where a character begins (Shift_JIS, GB18030): a text of
// several MiB, read whole, from a pipe, and from a pipe that hands it over 4,097 bytes at a
// time, gives what its UTF-8 gives, across every block.
TEST(Encodage, EncodagesAEtatsSurPlusieursBlocs)
{
    Dossier dossier;
    const std::string japonais
        = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\x96\x87\xe7\xab\xa0";  // 日本語の文章
    const std::string coreen = "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4";  // 한국어
    struct Cas {
        const char* encodage;
        std::string mot;
    };
    for (const Cas& c :
         {Cas{"UTF-7", "\xc3\xa9t\xc3\xa9" + japonais}, Cas{"ISO-2022-JP", japonais}, Cas{"Shift_JIS", japonais},
          Cas{"GB18030", "\xc3\xa9t\xc3\xa9" + japonais}, Cas{"ISO-2022-KR", coreen}}) {
        std::string utf8;
        std::mt19937 hasard(7);
        while (utf8.size() < (std::size_t{3} << 20)) {
            for (unsigned k = hasard() % 6; k > 0; --k)
                utf8 += c.mot.substr(0, c.mot.size() - 3 * (hasard() % 2));
            utf8 += hasard() % 5 == 0 ? ".\n" : " mot" + std::to_string(hasard() % 300) + " ";
        }
        dossier.ecrire("utf8", utf8);
        dossier.ecrire("texte", En(c.encodage, utf8));
        const std::vector<std::string> statistiques = {"-L", "-u", "-c", "-m", "-f", "-n", "30"};
        const std::string attendu = Lancer(dossier, Avec(statistiques, {"utf8"})).sortie;
        const std::vector<std::string> e = Avec(statistiques, {"-e", c.encodage});
        EXPECT_EQ(Lancer(dossier, Avec(e, {"texte"})).sortie, attendu) << c.encodage;
        EXPECT_EQ(Lancer(dossier, Avec(e, {"-"}), Lire_tout(dossier / "texte")).sortie, attendu) << c.encodage;
        std::vector<std::string> par_blocs
            = {"sh", "-c", "dd if=texte bs=4097 status=none | \"$0\" \"$@\"", Programme()};
        par_blocs = Avec(par_blocs, Avec(e, {"-"}));
        EXPECT_EQ(Executer(dossier, par_blocs).sortie, attendu) << c.encodage << " par blocs de 4 097 octets";
    }
}

// A byte order mark decides by itself, and is no character; without one, the detector.
TEST(Encodage, AutoDevine)
{
    Dossier dossier;
    int numero = 0;
    for (const Forme& forme : Formes()) {
        const std::string nom = "texte" + std::to_string(numero++);
        dossier.ecrire(nom, forme.octets);
        dossier.ecrire(nom + ".utf8", forme.utf8);
        const Execution devine = Lancer(dossier, {"-e", "auto", "-L", "-i", "-f", "-r", nom});
        EXPECT_EQ(devine.statut, 0) << nom;
        EXPECT_TRUE(devine.erreurs.starts_with("stats-texte: encodage détecté : ")) << nom << ": " << devine.erreurs;
        const bool marque = forme.octets.starts_with("\xFF\xFE") || forme.octets.starts_with("\xFE\xFF");
        if (marque) {
            const std::string sans_marque = forme.utf8.starts_with("\xEF\xBB\xBF") ? forme.utf8.substr(3) : forme.utf8;
            dossier.ecrire(nom + ".sans", sans_marque);
            EXPECT_EQ(devine.sortie, Lancer(dossier, {"-L", "-i", "-f", "-r", nom + ".sans"}).sortie) << nom;
            EXPECT_TRUE(devine.erreurs.ends_with("(marque d'ordre des octets)\n")) << devine.erreurs;
        } else {
            EXPECT_TRUE(devine.erreurs.ends_with(" %)\n")) << devine.erreurs;
        }
    }
    // A text with a UTF-8 mark, counted without it.
    dossier.ecrire("marque", "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9");
    const Execution marque = Lancer(dossier, {"-e", "auto", "-u", "-c", "marque"});
    EXPECT_EQ(marque.sortie, Total(2));
    EXPECT_EQ(marque.erreurs, "stats-texte: encodage détecté : UTF-8 (marque d'ordre des octets)\n");
    // A guess no better than chance is not followed: said, and the text read as UTF-8.
    dossier.ecrire("incertain", "\x82\xa0\x82\xa2\x82\xa4");
    const Execution incertain = Lancer(dossier, {"-e", "auto", "-u", "-c", "incertain"});
    EXPECT_EQ(incertain.sortie, Total(5));
    EXPECT_TRUE(incertain.erreurs.starts_with("stats-texte: encodage incertain (")) << incertain.erreurs;
    EXPECT_NE(incertain.erreurs.find(" %) : lu en UTF-8\n"), std::string::npos) << incertain.erreurs;
}

struct Refus {
    const char* nom;
    std::vector<std::string> arguments;
    std::string entree;
    std::string sortie;
    std::string erreurs;
    int statut;
};

TEST(Encodage, NomsSequencesEtAvertissements)
{
    Dossier dossier;
    dossier.ecrire("ascii", "caf\xE9 ok");
    std::string latin1;
    for (int k = 0; k < 40; ++k)
        latin1 += "Un caf\xE9 \xE0 l'\xE9"
                  "cole, cet \xE9t\xE9, d\xE9j\xE0.\n";
    dossier.ecrire("latin1", latin1);
    dossier.ecrire("seul", std::string("a\0\x00\xD8 \0b\0", 8));
    dossier.ecrire("utf8", "caf\xC3\xA9");
    const Refus cas[] = {
        {"nom_inconnu", {"-e", "klingon", "-m", "ascii"}, "", "", "stats-texte: encodage inconnu : klingon\n", 2},
        {"nom_vide", {"--encodage=", "-m", "ascii"}, "", "", "stats-texte: argument manquant pour --encodage\n", 2},
        // What the encoding does not define is one U+FFFD, which separates words.
        {"octet_hors_de_l_ascii",
         {"-e", "US-ASCII", "-L", "-f", "ascii"},
         "",
         "Le mot ok apparait 1 fois et a comme pourcentage relatif 50.000000 %\n"
         "Le mot caf apparait 1 fois et a comme pourcentage relatif 50.000000 %\n",
         "stats-texte: ascii: 1 séquence que US-ASCII ne définit pas, comptée comme U+FFFD\n",
         0},
        {"demi_paire_utf16",
         {"-e", "UTF-16LE", "-u", "-o", "-"},
         std::string("a\0\x00\xD8 \0b\0", 8),
         Caractere("a", 1, 33) + Caractere("b", 1, 33) + Caractere("\xEF\xBF\xBD", 1, 33),
         "stats-texte: entrée standard: 1 séquence que UTF-16LE ne définit pas, comptée comme U+FFFD\n",
         0},
        // The holes of a code page that prints in the C1 range are undefined, as iconv has
        // them; the C1 controls of ISO-8859-1 are its own.
        {"trous_de_windows_1252",
         {"-e", "windows-1252", "-u", "-o", "-"},
         "\x80\x81\x8D\x8F\x90\x9D",
         Caractere("\xEF\xBF\xBD", 5, 100) + Caractere("\xE2\x82\xAC", 1, 20),
         "stats-texte: entrée standard: 5 séquences que windows-1252 ne définit pas, comptées comme U+FFFD\n",
         0},
        {"controles_de_latin1", {"-e", "latin1", "-u", "-c", "-"}, "\x81\x9D", Total(1), "", 0},
        // Read as UTF-8, a text that is not is said after its statistics, with a guess.
        {"latin1_lu_en_utf8",
         {"-L", "-m", "latin1"},
         "",
         Mots(320),
         "stats-texte: 280 octets ne sont pas de l'UTF-8 valide ; essayer --encodage=ISO-8859-1\n",
         0},
        {"latin1_sur_l_entree",
         {"-u", "-c", "-"},
         latin1,
         Total(latin1.size() - 1),
         "stats-texte: 280 octets ne sont pas de l'UTF-8 valide ; essayer --encodage=ISO-8859-1\n",
         0},
        // Nothing said of valid UTF-8, nor under the byte rule, which knows no UTF-8.
        {"utf8_valide", {"-L", "-u", "-m", "-c", "utf8"}, "", Total(3) + Mots(1), "", 0},
        {"regle_des_octets", {"-m", "-c", "ascii"}, "", Total(6) + Mots(2), "", 0},
    };
    for (const Refus& c : cas) {
        const Execution resultat = Lancer(dossier, c.arguments, c.entree, {"LC_ALL=C"});
        EXPECT_EQ(resultat.sortie, c.sortie) << c.nom;
        EXPECT_TRUE(resultat.erreurs.starts_with(c.erreurs)) << c.nom << ": " << resultat.erreurs;
        if (c.statut != 2) {
            EXPECT_EQ(resultat.erreurs, c.erreurs) << c.nom;
        }
        EXPECT_EQ(resultat.statut, c.statut) << c.nom;
    }
}

// The partial count and the reference of -S, read as UTF-8 under -L, say so too, the reference
// by its name.
TEST(Encodage, LUtf8InvalideDitAussiDuPartielEtDeLaReference)
{
    Dossier dossier;
    std::string latin1;
    for (int k = 0; k < 40; ++k)
        latin1 += "Un caf\xE9 \xE0 l'\xE9"
                  "cole, cet \xE9t\xE9, d\xE9j\xE0.\n";
    dossier.ecrire("latin1", latin1);
    dossier.ecrire("utf8", "caf\xC3\xA9 ok");
    const std::string dit = "280 octets ne sont pas de l'UTF-8 valide ; essayer --encodage=ISO-8859-1\n";
    const Execution partiel = Lancer(dossier, {"-L", "-P", "latin1"});
    EXPECT_EQ(partiel.statut, 0);
    EXPECT_EQ(partiel.erreurs, "stats-texte: " + dit);
    EXPECT_EQ(Lancer(dossier, {"-L", "-S", "latin1", "utf8"}).erreurs, "stats-texte: latin1: " + dit);
    EXPECT_EQ(Lancer(dossier, {"-L", "-S", "-", "utf8"}, latin1).erreurs, "stats-texte: entrée standard: " + dit);
    EXPECT_EQ(Lancer(dossier, {"-L", "-P", "utf8"}).erreurs, "");
    // The concordance alone, on one loop and on threads, reads the text as UTF-8 too.
    for (const char* fils : {"1", "3"})
        EXPECT_EQ(Lancer(dossier, {"-L", "-k", "cole", "-j", fils, "--taille-de-plage=5", "latin1"}).erreurs,
                  "stats-texte: " + dit)
            << fils;
    // The partial counts carry what they found, and the merge of a text's ranges says it by
    // the text's name, which the file itself may no longer be beside.
    dossier.ecrire("a.partiel", Lancer(dossier, {"-L", "-P", "--plage=0:333", "latin1"}).sortie);
    dossier.ecrire("b.partiel", Lancer(dossier, {"-L", "-P", "--plage=333:10000", "latin1"}).sortie);
    dossier.ecrire("c.partiel", Lancer(dossier, {"-L", "-P", "utf8"}).sortie);
    const Execution fusion = Lancer(dossier, {"--fusionner", "-m", "b.partiel", "c.partiel", "a.partiel"});
    EXPECT_EQ(fusion.statut, 0);
    EXPECT_EQ(fusion.erreurs, "stats-texte: latin1: 280 octets ne sont pas de l'UTF-8 valide\n");
    const Execution recomposee = Lancer(dossier, {"--fusionner", "-P", "a.partiel", "b.partiel"});
    EXPECT_NE(recomposee.sortie.find("\ninvalides\t280\n"), std::string::npos) << recomposee.sortie;
}

// The dialogue reads the text converted too.
TEST(Encodage, LeDialogueLitLeTexteConverti)
{
    Dossier dossier;
    dossier.ajouter_clear();
    dossier.ecrire("latin1", "\xE9t\xE9 \xE9t\xE9");
    dossier.ecrire("utf8", "\xC3\xA9t\xC3\xA9 \xC3\xA9t\xC3\xA9");
    const std::string touches = "2\n2\n3\n0\n";
    const Execution converti
        = Executer(dossier, {Programme(), "-e", "latin1", "latin1"}, touches, {Path_avec(dossier)});
    const Execution utf8 = Executer(dossier, {Programme(), "utf8"}, touches, {Path_avec(dossier)});
    EXPECT_EQ(converti.sortie, utf8.sortie);
    EXPECT_NE(converti.sortie.find("Le mot \xC3\xA9t\xC3\xA9 apparait 2 fois"), std::string::npos);
}

// A partial count says its encoding: ranges of one converted text merge into it, and texts
// read in two encodings do not merge.
TEST(Encodage, ComptagesPartiels)
{
    Dossier dossier;
    const Forme forme = Formes()[3];  // UTF-16LE
    dossier.ecrire("texte", forme.octets);
    dossier.ecrire("texte.utf8", forme.utf8);
    const std::string taille = std::to_string(forme.octets.size());
    const std::string moitie = std::to_string(forme.octets.size() / 2 + 1);
    const Execution debut = Lancer(dossier, {"-e", "UTF-16LE", "-L", "-P", "--plage=0:" + moitie, "texte"});
    const Execution fin = Lancer(dossier, {"-e", "UTF-16LE", "-L", "-P", "--plage=" + moitie + ":" + taille, "texte"});
    EXPECT_NE(debut.sortie.find("\nencodage\tUTF-16LE\n"), std::string::npos) << debut.sortie.substr(0, 200);
    dossier.ecrire("debut", debut.sortie);
    dossier.ecrire("fin", fin.sortie);
    EXPECT_EQ(Lancer(dossier, {"--fusionner", "-f", "-r", "-c", "debut", "fin"}).sortie,
              Lancer(dossier, {"-L", "-f", "-r", "-c", "texte.utf8"}).sortie);
    // The whole text's count is named by the file's own size, as its ranges are, and is their
    // union byte for byte; it merges with neither of them.
    const Execution entier = Lancer(dossier, {"-e", "UTF-16LE", "-L", "-P", "texte"});
    EXPECT_NE(entier.sortie.find("\nplage\t0\t" + taille + "\n"), std::string::npos) << entier.sortie.substr(0, 200);
    EXPECT_EQ(Lancer(dossier, {"--fusionner", "-P", "fin", "debut"}).sortie, entier.sortie);
    dossier.ecrire("entier", entier.sortie);
    EXPECT_EQ(Lancer(dossier, {"--fusionner", "-m", "entier", "debut"}).statut, 1);
    dossier.ecrire("autre", Lancer(dossier, {"-L", "-P", "texte.utf8"}).sortie);
    const Execution melange = Lancer(dossier, {"--fusionner", "-m", "debut", "autre"});
    EXPECT_EQ(melange.statut, 1);
    EXPECT_EQ(melange.erreurs, "stats-texte: autre:3: texte lu dans l'encodage -, et non UTF-16LE comme debut\n");
}

}  // namespace
