// Partial counts and their merge, end to end: the format pinned on small texts, every kind of
// bad partial count refused, and the ranges of random texts, cut anywhere, merging into what
// the whole text gives.
#include "outils.hpp"
#include "transcrits.hpp"

#include <gtest/gtest.h>

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

std::string Modification(const std::string& chemin)
{
    struct stat etat { };
    stat(chemin.c_str(), &etat);
    return std::to_string(static_cast<long long>(etat.st_mtim.tv_sec) * 1'000'000'000 + etat.st_mtim.tv_nsec);
}

// The last two lines of a count of version 4: the FNV-1a hash (64 bits) of the lines above,
// as the format defines it, so that a reader of another tool can check it.
std::string Avec_controle(const std::string& lignes)
{
    std::uint64_t empreinte = 0xcbf29ce484222325;
    for (const char c : lignes) {
        empreinte ^= static_cast<unsigned char>(c);
        empreinte *= 0x100000001b3;
    }
    char fin[40];
    std::snprintf(fin, sizeof fin, "controle\t%016llx\nfin\n", static_cast<unsigned long long>(empreinte));
    return lignes + fin;
}

// The same count as version 3 wrote it, without the hash or the invalid bytes: a forged count
// that only the checks of its sums and words can refuse.
std::string En_version_3(std::string partiel)
{
    partiel.replace(partiel.find("partiel\t5"), 9, "partiel\t3");
    for (const char* ligne : {"\ninvalides\t", "\ncontrole\t"}) {
        const std::size_t debut = partiel.find(ligne) + 1;
        partiel.erase(debut, partiel.find('\n', debut) + 1 - debut);
    }
    return partiel;
}

// The text with the first `quoi` made `par`.
std::string Remplacer(std::string texte, const std::string& quoi, const std::string& par)
{
    return texte.replace(texte.find(quoi), quoi.size(), par);
}

// The line of a row: the lines before it, plus one.
std::string Ligne_de(const std::string& texte, const std::string& rangee)
{
    return std::to_string(std::count(texte.begin(), texte.begin() + static_cast<long>(texte.find(rangee)), '\n') + 1);
}

// Pieces of French drawn at random until the text holds `taille` bytes.
std::string Texte_au_hasard(const std::vector<std::string>& pieces, std::mt19937& hasard, std::size_t taille)
{
    std::string texte;
    while (texte.size() < taille)
        texte += pieces[hasard() % pieces.size()];
    return texte;
}

// Sentences, their ends of every kind, elisions, a case that folds, words beyond ASCII.
const std::vector<std::string> PHRASES
    = {"De la mer ", "de la ", "MER. ", "l'homme ", "\xc3\xa9t\xc3\xa9 ", "\n\n", "\xe2\x80\xa6 ", "a\n", "x; "};

// --plage=DEBUT:FIN; built by appending, which gcc 12 does not mistake for an overlap.
std::string Plage(std::size_t debut, std::size_t fin)
{
    std::string option = "--plage=";
    option += std::to_string(debut);
    option += ':';
    option += std::to_string(fin);
    return option;
}

std::string Nom(std::size_t k)
{
    std::string nom = "p";
    nom += std::to_string(k);
    return nom;
}

TEST(Partiel, LeFormat)
{
    Dossier dossier;
    const std::string chemin = dossier.ecrire("t\tx.txt", "L'\xc3\xa9t\xc3\xa9 a\\b\n\xc3\xa9t\xc3\xa9");
    const std::string en_tete = "texte\tt\\tx.txt\t17\t" + Modification(chemin) + "\nplage\t0\t17\n";
    const Execution octets = Lancer(dossier, {"-P", "t\tx.txt"});
    EXPECT_EQ(octets.sortie,
              Avec_controle("stats-texte-partiel\t5\nregle\tmots:octets\tcasse:gardee\tcaracteres:octets\nencodage\t-\n"
                            + en_tete
                            + "sommes\t17\t17\t2\t2\t16\t1\t169\nsegments\t0\t0\t0\ninvalides\t0\n"
                              "c\t10\t1\nc\t32\t1\nc\t39\t1\nc\t76\t1\nc\t92\t1\nc\t97\t1\nc\t98\t1\n"
                              "c\t116\t2\nc\t169\t4\nc\t195\t4\n"
                              "m\t0\t1\tL'\xc3\xa9t\xc3\xa9\nm\t1\t1\ta\\\\b\\n\xc3\xa9t\xc3\xa9\n"));
    EXPECT_EQ(octets.statut, 0);
    const Execution lettres = Lancer(dossier, {"-P", "-L", "-i", "-u", "t\tx.txt"});
    EXPECT_EQ(lettres.sortie,
              Avec_controle("stats-texte-partiel\t5\nregle\tmots:lettres\tcasse:ignoree\tcaracteres:utf8\nencodage\t-\n"
                            + en_tete
                            + "sommes\t17\t13\t5\t4\t10\t1\t169\nsegments\t0\t0\t0\ninvalides\t0\n"
                              "c\t10\t1\nc\t32\t1\nc\t39\t1\nc\t76\t1\nc\t92\t1\nc\t97\t1\nc\t98\t1\n"
                              "c\t116\t2\nc\t233\t4\n"
                              "m\t0\t1\tl'\nm\t1\t2\t\xc3\xa9t\xc3\xa9\nm\t2\t1\ta\nm\t3\t1\tb\n"));
    EXPECT_EQ(Lancer(dossier, {"-P", "-"}, "").sortie,
              Avec_controle(
                  "stats-texte-partiel\t5\nregle\tmots:octets\tcasse:gardee\tcaracteres:octets\nencodage\t-"
                  "\ntexte\t-\t0\t0\nplage\t0\t0\nsommes\t0\t0\t0\t0\t0\t0\t-1\nsegments\t0\t0\t0\ninvalides\t0\n"));
    const Execution absent = Lancer(dossier, {"-P", "absent"}, "", {"LC_ALL=C"});
    EXPECT_EQ(absent.sortie, "");
    EXPECT_EQ(absent.erreurs, "stats-texte: absent: No such file or directory\n");
    EXPECT_EQ(absent.statut, 1);
}

// The whole file as ranges counted apart, merged: what the whole file gives.
TEST(Partiel, UnMotSurToutesLesPlages)
{
    Dossier dossier;
    dossier.ecrire("t", "un " + std::string(1000, 'w') + " deux");
    std::vector<std::string> fusion = {"--fusionner", "-m", "-f", "-r"};
    for (int k = 0; k < 10; ++k) {
        const std::string nom = Nom(static_cast<std::size_t>(k));
        const auto debut = static_cast<std::size_t>(k) * 101;
        const Execution p = Lancer(dossier, {"-P", Plage(debut, debut + 101), "t"});
        ASSERT_EQ(p.statut, 0) << p.erreurs;
        dossier.ecrire(nom, p.sortie);
        fusion.push_back(nom);
    }
    const Execution p = Lancer(dossier, {"-P", "--plage=1010:2000", "t"});
    dossier.ecrire("p10", p.sortie);
    fusion.push_back("p10");
    EXPECT_EQ(Lancer(dossier, fusion).sortie, Lancer(dossier, {"-m", "-f", "-r", "t"}).sortie);
}

struct Mauvais {
    const char* nom;
    std::string contenu;  // of the file «mauvais»; the file «bon» is a partial count of «texte»
    std::string erreur;
};

TEST(Partiel, LesComptagesRefuses)
{
    Dossier dossier;
    dossier.ecrire("texte", "un deux trois deux");
    const std::string bon = Lancer(dossier, {"-P", "texte"}).sortie;
    const std::string debut = Lancer(dossier, {"-P", "--plage=0:9", "texte"}).sortie;
    const std::string fin = Lancer(dossier, {"-P", "--plage=9:18", "texte"}).sortie;
    dossier.ecrire("bon", bon);
    dossier.ecrire("debut", debut);
    dossier.ecrire("fin", fin);
    const std::string tronque = bon.substr(0, bon.size() - 4);
    const std::string altere = Remplacer(bon, "m\t1\t2\tdeux", "m\t1\t3\tdeux");
    const std::string illisible = Remplacer(bon, "m\t1\t2\tdeux", "m\tun\t2\tdeux");
    const auto lignes
        = [](const std::string& texte) { return std::to_string(std::count(texte.begin(), texte.end(), '\n')); };
    const Mauvais cas[] = {
        {"pas_un_partiel", "un deux trois\n", "mauvais:1: ce n'est pas un comptage partiel de stats-texte"},
        {"vide", "", "mauvais:0: fichier vide : ce n'est pas un comptage partiel"},
        {"version_inconnue", Remplacer(bon, "partiel\t5", "partiel\t8"),
         "mauvais:1: version 8 inconnue (celle-ci lit les versions 1 à 7)"},
        // Version 7 holds co-occurrences, which it says of after its invalid bytes.
        {"cooccurrents_absents", Remplacer(bon, "partiel\t5", "partiel\t7"),
         "mauvais:" + std::to_string(std::stoi(Ligne_de(bon, "invalides")) + 1) + ": ligne « cooccurrents » attendue"},
        // Version 6 is the count of a part's stretch, which says its part after its range.
        {"partie_absente", Remplacer(bon, "partiel\t5", "partiel\t6"),
         "mauvais:" + Ligne_de(bon, "sommes") + ": ligne « partie » attendue"},
        {"tronque", tronque,
         "mauvais:" + lignes(tronque) + ": fin du fichier avant la ligne « fin » : comptage tronqué"},
        {"somme_alteree", En_version_3(altere),
         "mauvais:" + lignes(En_version_3(altere)) + ": les sommes ne sont pas celles des lignes : comptage altéré"},
        {"ligne_alteree", altere,
         "mauvais:" + std::to_string(std::stoi(lignes(altere)) - 1) + ": empreinte fausse : comptage altéré"},
        {"ligne_illisible", illisible, "mauvais:" + Ligne_de(illisible, "m\tun") + ": ligne illisible"},
        // The byte rule reads no UTF-8: it cannot have found bytes that are not.
        {"invalides_impossibles", Remplacer(bon, "invalides\t0", "invalides\t1"),
         "mauvais:" + Ligne_de(bon, "invalides")
             + ": ligne « invalides » impossible pour ses octets : comptage altéré"},
        {"autre_regle", Lancer(dossier, {"-P", "-L", "texte"}).sortie,
         "mauvais:2: compté sous une autre règle que bon"},
    };
    for (const Mauvais& c : cas) {
        dossier.ecrire("mauvais", c.contenu);
        // Counts forged as version 3, which has no hash, are read on trust, so that what else
        // refuses them is seen.
        const std::vector<std::string> arguments = std::string(c.nom) == "autre_regle"
            ? std::vector<std::string>{"--fusionner", "--accepter-anciens", "-m", "bon", "mauvais"}
            : std::vector<std::string>{"--fusionner", "--accepter-anciens", "-m", "mauvais"};
        const Execution resultat = Lancer(dossier, arguments);
        EXPECT_EQ(resultat.sortie, "") << c.nom;
        EXPECT_EQ(resultat.erreurs, "stats-texte: " + c.erreur + "\n") << c.nom;
        EXPECT_EQ(resultat.statut, 1) << c.nom;
    }
    // Ranges of one text: overlapping, or leaving part of it out.
    const Execution chevauchent = Lancer(dossier, {"--fusionner", "-m", "debut", "bon"});
    EXPECT_EQ(chevauchent.erreurs,
              "stats-texte: bon:5: la plage 0:18 chevauche la précédente (le texte texte reprend à 9)\n");
    EXPECT_EQ(chevauchent.statut, 1);
    const Execution trou = Lancer(dossier, {"--fusionner", "-m", "fin"});
    EXPECT_EQ(trou.erreurs,
              "stats-texte: fin:5: la plage 9:18 laisse un trou avant elle (le texte texte reprend à 0)\n");
    const Execution manque = Lancer(dossier, {"--fusionner", "-m", "debut"});
    EXPECT_EQ(manque.erreurs, "stats-texte: debut:5: les plages du texte texte s'arrêtent à 9 sur 18 octets\n");
    EXPECT_EQ(manque.sortie, "");
    // And the good ones, in any order, from a file or standard input.
    EXPECT_EQ(Lancer(dossier, {"--fusionner", "-m", "-f", "fin", "-"}, debut).sortie,
              Lancer(dossier, {"-m", "-f", "texte"}).sortie);
}

// Counts that no text gives, forged with their sums made to agree (as version 3, which has
// no hash): each refused, naming the file and the line, where it would have been merged.
TEST(Partiel, LesFusionsImpossibles)
{
    Dossier dossier;
    dossier.ecrire("texte", "un deux trois deux");
    const std::string octets = En_version_3(Lancer(dossier, {"-P", "texte"}).sortie);
    const std::string casse = En_version_3(Lancer(dossier, {"-P", "-i", "texte"}).sortie);
    const std::string lettres = En_version_3(Lancer(dossier, {"-P", "-L", "texte"}).sortie);
    const std::string sauts = Remplacer(octets, "\t15\t0\t120", "\t15\t1\t120");
    const std::string deux_fois = Remplacer(octets, "m\t2\t1\ttrois", "m\t2\t1\tdeux");
    const std::string delimiteur = Remplacer(octets, "m\t0\t1\tun", "m\t0\t1\tu,");
    const std::string capitale = Remplacer(casse, "m\t0\t1\tun", "m\t0\t1\tUn");
    const std::string invalide = Remplacer(lettres, "m\t0\t1\tun", "m\t0\t1\tu\xff");
    const std::string elision = Remplacer(lettres, "m\t0\t1\tun", "m\t0\t1\tu'");
    const std::string fin_d_elision = Remplacer(lettres, "m\t0\t1\tun", "m\t0\t1\tun'");
    const std::string jamais = "la règle du comptage ne fait pas ce mot : comptage altéré";
    const Mauvais cas[] = {
        {"plage_hors_des_entiers", Remplacer(octets, "plage\t0\t18", "plage\t0\t18446744073709551615"),
         "mauvais:5: ligne « plage » illisible ou hors du texte"},
        {"octets_hors_de_la_plage", Remplacer(octets, "plage\t0\t18", "plage\t0\t8"),
         "mauvais:6: ligne « sommes » impossible pour la plage : comptage altéré"},
        {"plus_de_sauts_que_d_octets", Remplacer(octets, "\t15\t0\t120", "\t15\t5000000\t120"),
         "mauvais:6: ligne « sommes » impossible pour la plage : comptage altéré"},
        {"sauts_sans_leur_caractere", sauts,
         "mauvais:" + Ligne_de(sauts, "fin") + ": les sommes ne sont pas celles des lignes : comptage altéré"},
        {"mot_deux_fois", deux_fois,
         "mauvais:" + Ligne_de(deux_fois, "m\t2") + ": deuxième ligne du même mot : comptage altéré"},
        {"delimiteur_dans_un_mot", delimiteur, "mauvais:" + Ligne_de(delimiteur, "m\t0") + ": " + jamais},
        {"capitale_sous_casse_ignoree", capitale, "mauvais:" + Ligne_de(capitale, "m\t0") + ": " + jamais},
        {"utf8_invalide_sous_lettres", invalide, "mauvais:" + Ligne_de(invalide, "m\t0") + ": " + jamais},
        {"elision_sans_lettre", elision, "mauvais:" + Ligne_de(elision, "m\t0") + ": " + jamais},
        {"apostrophe_qui_n_elide_rien", fin_d_elision, "mauvais:" + Ligne_de(fin_d_elision, "m\t0") + ": " + jamais},
    };
    for (const Mauvais& c : cas) {
        dossier.ecrire("mauvais", c.contenu);
        const Execution resultat = Lancer(dossier, {"--fusionner", "--accepter-anciens", "-m", "mauvais"});
        EXPECT_EQ(resultat.sortie, "") << c.nom;
        EXPECT_EQ(resultat.erreurs, "stats-texte: " + c.erreur + "\n") << c.nom;
        EXPECT_EQ(resultat.statut, 1) << c.nom;
    }
    // A version 4 count without its hash line.
    dossier.ecrire("sans_controle", Remplacer(octets, "partiel\t3", "partiel\t4"));
    EXPECT_EQ(Lancer(dossier, {"--fusionner", "-m", "sans_controle"}).erreurs,
              "stats-texte: sans_controle:" + Ligne_de(octets, "fin")
                  + ": ligne « controle » attendue avant « fin » : comptage altéré\n");
    // Two texts of 2^63 - 1 bytes each: either is possible, not both together.
    const std::string immense
        = "stats-texte-partiel\t3\nregle\tmots:octets\tcasse:gardee\tcaracteres:octets\nencodage\t-\n"
          "texte\tT\t9223372036854775807\t0\nplage\t0\t9223372036854775807\n"
          "sommes\t9223372036854775807\t9223372036854775807\t4611686018427387903\t1\t4611686018427387903\t0\t97\n"
          "segments\t0\t0\t0\nc\t97\t9223372036854775807\nm\t0\t4611686018427387903\ta\nfin\n";
    dossier.ecrire("un", immense);
    dossier.ecrire("deux", Remplacer(immense, "texte\tT", "texte\tU"));
    const Execution seul = Lancer(dossier, {"--fusionner", "--accepter-anciens", "-m", "-o", "un"});
    EXPECT_EQ(seul.statut, 0) << seul.erreurs;
    EXPECT_NE(seul.sortie.find("4611686018427387903 mots"), std::string::npos) << seul.sortie;
    const Execution ensemble = Lancer(dossier, {"--fusionner", "--accepter-anciens", "-m", "un", "deux"});
    EXPECT_EQ(ensemble.sortie, "");
    EXPECT_EQ(ensemble.erreurs,
              "stats-texte: deux:6: plus de 2^63 unités avec les comptages précédents : fusion impossible\n");
    EXPECT_EQ(ensemble.statut, 1);
}

// Inputs as they come: a pipe read once, line ends of another system, names that mean one
// path, two texts on standard input; and what is no partial count refused at once.
TEST(Partiel, LesEntreesCommeEllesViennent)
{
    Dossier dossier;
    dossier.ecrire("texte", "un deux trois deux");
    dossier.ecrire("autre", "six sept huit six");
    const std::string attendu = Lancer(dossier, {"-m", "-f", "texte"}).sortie;
    std::string crlf;
    for (char c : Lancer(dossier, {"-P", "texte"}).sortie)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    dossier.ecrire("crlf", crlf);
    EXPECT_EQ(Lancer(dossier, {"--fusionner", "-m", "-f", "crlf"}).sortie, attendu);
    const Execution tube
        = Executer(dossier, {"bash", "-c", "\"$0\" --fusionner -m -f <(\"$0\" -P texte)", Programme()});
    EXPECT_EQ(tube.sortie, attendu);
    EXPECT_EQ(tube.erreurs, "");
    dossier.ecrire("debut", Lancer(dossier, {"-P", "--plage=0:9", "./texte"}).sortie);
    dossier.ecrire("fin", Lancer(dossier, {"-P", "--plage=9:18", "texte"}).sortie);
    EXPECT_EQ(Lancer(dossier, {"--fusionner", "-m", "-f", "debut", "fin"}).sortie, attendu);
    // An empty range overlaps nothing, wherever it stands; blank lines after a count are none.
    dossier.ecrire("vide0", Lancer(dossier, {"-P", "--plage=0:0", "texte"}).sortie);
    dossier.ecrire("vide5", Lancer(dossier, {"-P", "--plage=5:5", "texte"}).sortie);
    dossier.ecrire("vide18", Lancer(dossier, {"-P", "--plage=18:18", "texte"}).sortie);
    dossier.ecrire("blancs", Lancer(dossier, {"-P", "--plage=0:9", "texte"}).sortie + "\n\r\n");
    EXPECT_EQ(Lancer(dossier, {"--fusionner", "-m", "-f", "fin", "vide18", "blancs", "vide5", "vide0"}).sortie,
              attendu);
    EXPECT_EQ(Lancer(dossier, {"--fusionner", "-P", "blancs", "vide5", "fin"}).sortie,
              Lancer(dossier, {"-P", "texte"}).sortie);
    // Two texts of one size read on standard input are two texts, as the same two in files.
    dossier.ecrire("p1", Lancer(dossier, {"-P", "-"}, Lire_tout(dossier / "texte")).sortie);
    dossier.ecrire("p2", Lancer(dossier, {"-P", "-"}, Lire_tout(dossier / "autre")).sortie);
    dossier.ecrire("n1", Lancer(dossier, {"-P", "texte"}).sortie);
    dossier.ecrire("n2", Lancer(dossier, {"-P", "autre"}).sortie);
    const Execution deux = Lancer(dossier, {"--fusionner", "-m", "-f", "p1", "p2"});
    EXPECT_EQ(deux.sortie, Lancer(dossier, {"--fusionner", "-m", "-f", "n1", "n2"}).sortie);
    EXPECT_EQ(deux.statut, 0) << deux.erreurs;
    std::filesystem::create_directory(dossier / "rep");
    struct Refus {
        std::vector<std::string> arguments;
        std::string entree;
        std::string erreur;
    };
    const Refus refus[] = {
        {{"--fusionner", "-m", "/dev/zero"}, "", "/dev/zero:1: octet nul : ce n'est pas un comptage partiel"},
        {{"--fusionner", "-m", "-"},
         std::string("stats-texte-partiel\t3\n\0", 23),
         "entrée standard:2: octet nul : ce n'est pas un comptage partiel"},
        {{"--fusionner", "-m", "rep"}, "", "rep: Is a directory"},
        // Refused at its first line, not copied to its end: `yes` has none.
        {{"--fusionner", "-m", "-"},
         std::string(1 << 20, 'y'),
         "entrée standard:1: ce n'est pas un comptage partiel de stats-texte"},
    };
    // The system's own words in English, whatever the machine's language.
    for (const Refus& r : refus) {
        const Execution resultat = Lancer(dossier, r.arguments, r.entree, {"LC_ALL=C"});
        EXPECT_EQ(resultat.sortie, "") << r.erreur;
        EXPECT_EQ(resultat.erreurs, "stats-texte: " + r.erreur + "\n");
        EXPECT_EQ(resultat.statut, 1) << r.erreur;
    }
}

// Several texts: their words counted one after the other, as if a delimiter stood between
// them; their characters and lines, each text's own, added.
TEST(Partiel, PlusieursTextes)
{
    Dossier dossier;
    dossier.ecrire("a", "le chat\nle");
    dossier.ecrire("b", "chat le\n");
    dossier.ecrire("ab", "le chat\nle chat le\n");
    dossier.ecrire("pa", Lancer(dossier, {"-P", "a"}).sortie);
    dossier.ecrire("pb", Lancer(dossier, {"-P", "b"}).sortie);
    EXPECT_EQ(Lancer(dossier, {"--fusionner", "-m", "-f", "pa", "pb"}).sortie,
              Lancer(dossier, {"-m", "-f", "ab"}).sortie);
    EXPECT_EQ(Lancer(dossier, {"--fusionner", "-t", "-c", "-r", "pa", "pb"}).sortie,
              "caracteres\t17\nlignes\t3\nmots\t4\nmots_distincts\t4\nhapax\t4\nplus_long\tchat\\nle\t7\n");
}

// Random texts cut at random places, inside words, UTF-8 sequences and runs of zero bytes:
// the merge of the ranges' partial counts is the whole text's output, for every statistic
// and every rule.
TEST(Partiel, LesPlagesFusionneesSontLeTexte)
{
    const std::vector<std::string> pieces = {
        "Le chat, le chat. ",
        "l'homme ",
        "aujourd\xe2\x80\x99hui ",
        "\xc3\xa9t\xc3\xa9 ",
        "E\xcc\x81TE\xcc\x81 ",
        "\xe6\x9d\xb1\xe4\xba\xac ",
        "\n",
        "\xff",
        "\xc3",
        std::string(40, '\0'),
        "a--b ",
        std::string(70, 'x'),
    };
    const std::vector<std::vector<std::string>> regles = {{}, {"-u"}, {"-L", "-i"}, {"-L", "-u"}, {"-i"}};
    std::mt19937 hasard(31);
    Dossier dossier;
    for (int essai = 0; essai < 6; ++essai) {
        const std::string texte = Texte_au_hasard(pieces, hasard, 600 + 200 * static_cast<std::size_t>(essai));
        dossier.ecrire("texte", texte);
        std::vector<std::size_t> coupures = {0, texte.size()};
        for (int c = 0; c < 2 + essai; ++c)
            coupures.push_back(hasard() % texte.size());
        std::sort(coupures.begin(), coupures.end());
        for (const auto& regle : regles) {
            std::vector<std::string> fusion = {"--fusionner", "-c", "-o", "-m", "-f", "-l", "-r"};
            for (std::size_t k = 0; k + 1 < coupures.size(); ++k) {
                std::vector<std::string> partiel = regle;
                partiel.insert(partiel.end(), {"-P", Plage(coupures[k], coupures[k + 1]), "texte"});
                const std::string nom = Nom(k);
                dossier.ecrire(nom, Lancer(dossier, partiel).sortie);
                fusion.push_back(nom);
            }
            std::reverse(fusion.begin() + 7, fusion.end());
            std::vector<std::string> entier = regle;
            entier.insert(entier.end(), {"-c", "-o", "-m", "-f", "-l", "-r", "texte"});
            const Execution attendu = Lancer(dossier, entier);
            const Execution resultat = Lancer(dossier, fusion);
            EXPECT_EQ(resultat.sortie, attendu.sortie) << "essai " << essai << " " << resultat.erreurs;
            EXPECT_EQ(resultat.statut, 0);
        }
    }
}

}  // namespace

namespace {

// The segments of a range are those that begin in it, followed past its end: merged, the
// whole text's, whatever the cuts; a merge that asks for segments refuses counts without them.
TEST(Partiel, LesSegmentsFusionnes)
{
    Dossier dossier;
    dossier.ecrire("petit", "a b a b");
    const Execution format = Lancer(dossier, {"-P", "-s", "2", "petit"});
    EXPECT_NE(format.sortie.find("\nsegments\t2\t3\t2\n"), std::string::npos) << format.sortie;
    EXPECT_NE(format.sortie.find("\ns\t0\t2\ta b\ns\t1\t1\tb a\ncontrole\t"), std::string::npos) << format.sortie;
    std::mt19937 hasard(37);
    const std::string texte = Texte_au_hasard(PHRASES, hasard, 3000);
    dossier.ecrire("texte", texte);
    for (const std::vector<std::string>& regle : {std::vector<std::string>{}, {"-L", "-i"}}) {
        for (const char* longueur : {"2", "4"}) {
            std::vector<std::string> fusion = {"--fusionner", "-f", "-t", "-s", longueur};
            for (std::size_t debut = 0; debut < texte.size(); debut += 97) {
                std::vector<std::string> partiel = regle;
                partiel.insert(partiel.end(), {"-P", "-s", longueur, Plage(debut, debut + 97), "texte"});
                const std::string nom = Nom(debut);
                dossier.ecrire(nom, Lancer(dossier, partiel).sortie);
                fusion.push_back(nom);
            }
            std::vector<std::string> entier = regle;
            entier.insert(entier.end(), {"-f", "-t", "-s", longueur, "texte"});
            EXPECT_EQ(Lancer(dossier, fusion).sortie, Lancer(dossier, entier).sortie) << longueur;
        }
    }
    dossier.ecrire("sans", Lancer(dossier, {"-P", "petit"}).sortie);
    dossier.ecrire("deux", format.sortie);
    const Execution sans = Lancer(dossier, {"--fusionner", "-s", "2", "sans"});
    EXPECT_EQ(sans.erreurs,
              "stats-texte: sans:7: ce comptage ne compte pas les segments : -s 2 demande des comptages partiels "
              "faits avec -P -s 2\n");
    EXPECT_EQ(sans.statut, 1);
    EXPECT_EQ(Lancer(dossier, {"--fusionner", "-s", "3", "deux"}).erreurs,
              "stats-texte: deux:7: segments de 2 mots, et non 3 comme demandé par -s\n");
    // Without -s, the segments that a count holds are checked but not needed.
    EXPECT_EQ(Lancer(dossier, {"--fusionner", "-m", "deux"}).sortie, Mots(4));
}

// Merges that write a partial count merge again, in any grouping: all the ranges of a file
// give what -P gives for the file, halves merged apart give the whole text's report, and a
// merge that leaves a hole or holds several texts keeps each run and text as a count of its
// own, in one file.
TEST(Partiel, LesFusionsSeComposent)
{
    Dossier dossier;
    std::mt19937 hasard(41);
    const std::string texte = Texte_au_hasard(PHRASES, hasard, 2000);
    dossier.ecrire("texte", texte);
    dossier.ecrire("autre", "un deux\ntrois un");
    const std::size_t pas = texte.size() / 8 + 1;
    for (const std::vector<std::string>& regle : {std::vector<std::string>{}, {"-L", "-i", "-u"}}) {
        std::vector<std::string> plages;
        for (std::size_t debut = 0; debut < texte.size(); debut += pas) {
            std::vector<std::string> partiel = regle;
            partiel.insert(partiel.end(),
                           {"-P", "-s", "2", Plage(debut, std::min(debut + pas, texte.size())), "texte"});
            plages.push_back(Nom(debut));
            dossier.ecrire(plages.back(), Lancer(dossier, partiel).sortie);
        }
        const auto fusionner = [&](std::vector<std::string> arguments, std::vector<std::string> entrees) {
            arguments.insert(arguments.begin(), "--fusionner");
            arguments.insert(arguments.end(), entrees.begin(), entrees.end());
            const Execution e = Lancer(dossier, arguments);
            EXPECT_EQ(e.statut, 0) << e.erreurs;
            return e.sortie;
        };
        std::vector<std::string> direct = regle;
        direct.insert(direct.end(), {"-P", "-s", "2", "texte"});
        EXPECT_EQ(fusionner({"-P"}, plages), Lancer(dossier, direct).sortie);
        const std::vector<std::string> moitie(plages.begin(), plages.begin() + 4);
        dossier.ecrire("debut", fusionner({"-P"}, moitie));
        dossier.ecrire("fin", fusionner({"-P"}, std::vector<std::string>(plages.begin() + 4, plages.end())));
        std::vector<std::string> rapport = regle;
        rapport.insert(rapport.end(), {"-c", "-m", "-f", "-l", "-s", "2", "-t", "texte"});
        const std::string attendu = Lancer(dossier, rapport).sortie;
        EXPECT_EQ(fusionner({"-c", "-m", "-f", "-l", "-s", "2", "-t"}, {"fin", "debut"}), attendu);
        // The first and third ranges alone: two counts in one file, then the rest beside them.
        const std::string trous = fusionner({"-P"}, {plages[0], plages[2]});
        EXPECT_NE(trous.find("\nstats-texte-partiel\t5\n"), std::string::npos) << trous;
        dossier.ecrire("trous", trous);
        std::vector<std::string> reste = {"trous", plages[1]};
        reste.insert(reste.end(), plages.begin() + 3, plages.end());
        EXPECT_EQ(fusionner({"-c", "-m", "-f", "-l", "-s", "2", "-t"}, reste), attendu);
    }
    // Two texts in one count, read again from a pipe as from a file.
    dossier.ecrire("x1", Lancer(dossier, {"-P", "texte"}).sortie);
    dossier.ecrire("x2", Lancer(dossier, {"-P", "autre"}).sortie);
    const Execution deux = Lancer(dossier, {"--fusionner", "-P", "x1", "x2"});
    EXPECT_EQ(deux.statut, 0) << deux.erreurs;
    const std::string attendu = Lancer(dossier, {"--fusionner", "-m", "-f", "-l", "x1", "x2"}).sortie;
    EXPECT_EQ(Lancer(dossier, {"--fusionner", "-m", "-f", "-l", "-"}, deux.sortie).sortie, attendu);
    dossier.ecrire("deux", deux.sortie);
    EXPECT_EQ(Lancer(dossier, {"--fusionner", "-m", "-f", "-l", "deux"}).sortie, attendu);
    // What no union can be.
    const Execution chevauchent = Lancer(dossier, {"--fusionner", "-P", "x1", "deux"});
    EXPECT_EQ(chevauchent.sortie, "");
    EXPECT_EQ(chevauchent.erreurs,
              "stats-texte: deux:5: la plage 0:" + std::to_string(texte.size())
                  + " chevauche la précédente (le texte texte reprend à " + std::to_string(texte.size()) + ")\n");
    EXPECT_EQ(chevauchent.statut, 1);
    // A count after the first is named by its own lines in the file.
    const std::string x1 = Lire_tout(dossier / "x1");
    EXPECT_EQ(Lancer(dossier, {"--fusionner", "-P", "x2", "deux"}).erreurs,
              "stats-texte: deux:" + std::to_string(std::count(x1.begin(), x1.end(), '\n') + 5)
                  + ": la plage 0:16 chevauche la précédente (le texte autre reprend à 16)\n");
    EXPECT_EQ(Lancer(dossier, {"--fusionner", "-P", "-m", "x1"}).statut, 2);
}

// The co-occurrences of ranges cut anywhere, between the words of one window or inside a
// sentence that goes on over several ranges, merge into the whole text's: the ranges in any
// order, merged in any grouping, runs with a hole kept apart, the file whole or read from
// standard input; a merge takes the pivots that its counts hold, in their window.
TEST(Partiel, LesCooccurrentsFusionnes)
{
    Dossier dossier;
    std::mt19937 hasard(43);
    const std::vector<std::string> pieces = {"le chat ",           "de la ", "Chat. ",        "l'homme ", "De ",
                                             "\xc3\xa9t\xc3\xa9 ", "\n\n",   "\xe2\x80\xa6 ", "mer ",     "chat "};
    const std::string texte = Texte_au_hasard(pieces, hasard, 3000);
    dossier.ecrire("texte", texte);
    const std::vector<std::string> pivots = {"--cooccurrents=chat", "--cooccurrents=de"};
    const std::vector<std::string> rapport = Avec({"-t", "--score=ll", "--cofrequence=1"}, pivots);
    const auto fusionner = [&](std::vector<std::string> arguments, const std::vector<std::string>& entrees) {
        const Execution e = Lancer(dossier, Avec(Avec({"--fusionner"}, arguments), entrees));
        EXPECT_EQ(e.statut, 0) << e.erreurs;
        return e.sortie;
    };
    for (const std::vector<std::string>& regle : {std::vector<std::string>{}, {"-L", "-i"}}) {
        for (const char* fenetre : {"--fenetre=1", "--fenetre=3,1", "--fenetre=5", "--fenetre=50"}) {
            SCOPED_TRACE(std::string(fenetre) + (regle.empty() ? "" : " -L -i"));
            const std::vector<std::string> comptage = Avec(Avec(regle, pivots), {fenetre});
            const std::string attendu = Lancer(dossier, Avec(Avec(Avec(regle, rapport), {fenetre}), {"texte"})).sortie;
            ASSERT_NE(attendu.find("\nchat\t"), std::string::npos) << attendu;
            // Ranges of a byte or none, a few words, and hundreds.
            std::vector<std::size_t> coupures = {0, texte.size(), 100, 101, 101, 104};
            for (int c = 0; c < 10; ++c)
                coupures.push_back(hasard() % texte.size());
            std::sort(coupures.begin(), coupures.end());
            std::vector<std::string> plages;
            for (std::size_t k = 0; k + 1 < coupures.size(); ++k) {
                plages.push_back(Nom(k));
                dossier.ecrire(
                    plages.back(),
                    Lancer(dossier, Avec(comptage, {"-P", Plage(coupures[k], coupures[k + 1]), "texte"})).sortie);
            }
            std::vector<std::string> a_rebours(plages.rbegin(), plages.rend());
            EXPECT_EQ(fusionner(rapport, a_rebours), attendu);
            // Halves merged apart, then together; the first and third ranges kept apart in one
            // count, then merged with the rest.
            const std::size_t moitie = plages.size() / 2;
            dossier.ecrire(
                "debut",
                fusionner({"-P"},
                          std::vector<std::string>(plages.begin(), plages.begin() + static_cast<long>(moitie))));
            dossier.ecrire(
                "fin",
                fusionner({"-P"}, std::vector<std::string>(plages.begin() + static_cast<long>(moitie), plages.end())));
            EXPECT_EQ(fusionner(rapport, {"fin", "debut"}), attendu);
            dossier.ecrire("trous", fusionner({"-P"}, {plages[0], plages[2]}));
            std::vector<std::string> reste = {"trous", plages[1]};
            reste.insert(reste.end(), plages.begin() + 3, plages.end());
            EXPECT_EQ(fusionner(rapport, reste), attendu);
            dossier.ecrire("entier", Lancer(dossier, Avec(comptage, {"-P", "texte"})).sortie);
            dossier.ecrire("entree", Lancer(dossier, Avec(comptage, {"-P", "-"}), texte).sortie);
            EXPECT_EQ(fusionner(rapport, {"entier"}), attendu);
            EXPECT_EQ(fusionner(Avec(rapport, {fenetre}), {"entree"}), attendu);
            // One pivot of the two.
            EXPECT_EQ(
                fusionner({"-t", "--score=ll", "--cofrequence=1", "--cooccurrents=de"}, plages),
                Lancer(dossier,
                       Avec(regle, {"-t", "--score=ll", "--cofrequence=1", "--cooccurrents=de", fenetre, "texte"}))
                    .sortie);
        }
    }
    // Segments counted beside, which need more words past a range than its windows: words of
    // 1,500 bytes, of which the first reading past the end holds fewer than the segments need.
    std::string longs;
    for (int k = 0; k < 40; ++k)
        longs += std::string(1500, static_cast<char>('a' + k % 3)) + " ";
    dossier.ecrire("longs", longs);
    std::vector<std::string> plages;
    for (std::size_t debut = 0; debut < longs.size(); debut += 15000) {
        plages.push_back(Nom(debut));
        dossier.ecrire(
            plages.back(),
            Lancer(dossier, {"-P", "-s", "6", "--fenetre=1", "--cooccurrents=a", Plage(debut, debut + 15000), "longs"})
                .sortie);
    }
    EXPECT_EQ(fusionner({"-t", "-s", "6", "-f"}, plages), Lancer(dossier, {"-t", "-s", "6", "-f", "longs"}).sortie);
    // A text in ISO-8859-1, each range converted as it is counted: its words are placed in the
    // text converted, longer than the range's bytes.
    const std::string latin1
        = Texte_au_hasard({"\xe9t\xe9 ", "chat ", "de ", "la mer. ", "\xe0 ", "\xc9T\xc9 "}, hasard, 3000);
    dossier.ecrire("latin1", latin1);
    const std::vector<std::string> converti = {"-e", "latin1", "-L", "-i", "--cooccurrents=\xc3\xa9t\xc3\xa9"};
    const std::vector<std::string> classement
        = {"-t", "--score=ll", "--cofrequence=1", "--cooccurrents=\xc3\xa9t\xc3\xa9"};
    std::vector<std::string> convertis;
    for (std::size_t debut = 0; debut < latin1.size(); debut += 700) {
        convertis.push_back(Nom(debut));
        dossier.ecrire(convertis.back(),
                       Lancer(dossier, Avec(converti, {"-P", Plage(debut, debut + 700), "latin1"})).sortie);
    }
    EXPECT_EQ(fusionner(classement, convertis),
              Lancer(dossier, Avec(Avec({"-e", "latin1", "-L", "-i"}, classement), {"latin1"})).sortie);
}

// A merge refuses counts made for other co-occurrents, or altered; -P counts them only as
// forms, and a merge written as a count carries them.
TEST(Partiel, LesCooccurrentsRefuses)
{
    Dossier dossier;
    dossier.ecrire("texte", "le chat dort. le chat mange le pain");
    dossier.ecrire("sans", Lancer(dossier, {"-P", "texte"}).sortie);
    const std::string avec = Lancer(dossier, {"-P", "--cooccurrents=chat", "--fenetre=2", "texte"}).sortie;
    dossier.ecrire("avec", avec);
    dossier.ecrire("texte2", "le chat dort. le chat mange le pain");
    dossier.ecrire("autre", Lancer(dossier, {"-P", "--cooccurrents=chat", "texte2"}).sortie);
    EXPECT_NE(avec.find("\ncooccurrents\t2\t2\t1\t8\n"), std::string::npos) << avec;
    // Rows altered, the hash made to agree: a word that the rule does not make, counts that
    // are not the positions.
    const std::string lignes = avec.substr(0, avec.find("controle\t"));
    const std::string altere = Avec_controle(Remplacer(lignes, "x\t0\t0\t3\t4\tle", "x\t0\t0\t3\t4\tl e"));
    const std::string sommes = Avec_controle(Remplacer(lignes, "x\t0\t0\t3\t4", "x\t0\t0\t4\t4"));
    struct Cas {
        std::vector<std::string> arguments;
        std::string erreur;
    };
    const std::vector<Cas> cas = {
        {{"--cooccurrents=chat", "sans"},
         "sans:1: ce comptage ne compte pas les cooccurrents : --cooccurrents demande des comptages partiels faits "
         "avec -P --cooccurrents"},
        {{"--cooccurrents=pain", "avec"},
         "avec:" + Ligne_de(avec, "cooccurrents\t")
             + ": cooccurrents de « chat », et non de « pain » : à compter avec -P --cooccurrents=pain"},
        {{"--cooccurrents=chat", "--fenetre=3", "avec"},
         "avec:" + Ligne_de(avec, "cooccurrents\t")
             + ": cooccurrents dans une fenêtre de 2,2 mots, et non 3,3 comme demandé par --fenetre"},
        {{"--cooccurrents=chat", "avec", "autre"},
         "autre:" + Ligne_de(avec, "cooccurrents\t")
             + ": cooccurrents dans une fenêtre de 5,5 mots, et non 2,2 comme avec"},
        {{"--cooccurrents=chat", "-"},
         "entrée standard:" + std::to_string(std::count(sommes.begin(), sommes.end(), '\n'))
             + ": les sommes des cooccurrents ne sont pas celles des lignes : comptage altéré"},
        {{"--cooccurrents=chat", "altere"},
         "altere:" + Ligne_de(altere, "x\t0\t0") + ": la règle du comptage ne fait pas ce mot : comptage altéré"},
    };
    for (const Cas& c : cas) {
        dossier.ecrire("altere", altere);
        const Execution e = Lancer(dossier, Avec({"--fusionner", "-t"}, c.arguments), sommes);
        EXPECT_EQ(e.erreurs, "stats-texte: " + c.erreur + "\n") << c.arguments.back();
        EXPECT_EQ(e.sortie, "");
        EXPECT_EQ(e.statut, 1);
    }
    // A merge written as a count keeps what every count holds.
    EXPECT_EQ(Lancer(dossier, {"--fusionner", "-P", "avec", "autre"}).statut, 1);
    EXPECT_EQ(Lancer(dossier, {"--fusionner", "-P", "sans", "autre"}).sortie.find("cooccurrents"), std::string::npos);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-P", "--cooccurrents=chat", "--score=mi", "texte"},
          {"-P", "--cooccurrents=chat", "--seuil=3", "texte"},
          {"-P", "-L", "--racines", "--cooccurrents=chat", "texte"},
          {"-P", "--cooccurrents=chat", "--parties", "texte", "texte"},
          {"--fusionner", "-P", "--cooccurrents=chat", "avec"},
          {"--fusionner", "--racines", "--cooccurrents=chat", "avec"}}) {
        const Execution e = Lancer(dossier, arguments);
        EXPECT_EQ(e.statut, 2) << arguments[2];
        EXPECT_EQ(e.sortie, "");
    }
}

// Counts written by the versions before, without the encoding's line (1) or the segments'
// (1 and 2), merge with today's.
TEST(Partiel, LesVersionsAnciennes)
{
    Dossier dossier;
    dossier.ecrire("v1",
                   "stats-texte-partiel\t1\nregle\tmots:octets\tcasse:gardee\tcaracteres:octets\n"
                   "texte\ta\t7\t0\nplage\t0\t7\nsommes\t7\t7\t2\t2\t6\t0\t120\n"
                   "c\t32\t1\nc\t100\t1\nc\t101\t1\nc\t110\t1\nc\t117\t2\nc\t120\t1\n"
                   "m\t0\t1\tun\nm\t1\t1\tdeux\nfin\n");
    dossier.ecrire("v2",
                   "stats-texte-partiel\t2\nregle\tmots:octets\tcasse:gardee\tcaracteres:octets\n"
                   "encodage\t-\ntexte\tb\t4\t0\nplage\t0\t4\nsommes\t4\t4\t1\t1\t4\t0\t120\n"
                   "c\t100\t1\nc\t101\t1\nc\t117\t1\nc\t120\t1\nm\t0\t1\tdeux\nfin\n");
    dossier.ecrire("c", "trois deux");
    dossier.ecrire("v3", Lancer(dossier, {"-P", "c"}).sortie);
    dossier.ecrire("tout", "un deux deux trois deux");
    EXPECT_EQ(Lancer(dossier, {"--fusionner", "--accepter-anciens", "-m", "-f", "v1", "v2", "v3"}).sortie,
              Lancer(dossier, {"-m", "-f", "tout"}).sortie);
    // Without their hash, nothing tells them from an altered count: refused unless taken on trust.
    const Execution refus = Lancer(dossier, {"--fusionner", "-m", "v3", "v2"});
    EXPECT_EQ(refus.sortie, "");
    EXPECT_EQ(refus.erreurs,
              "stats-texte: v2:1: version 2 sans empreinte, qu'un comptage altéré ne trahit pas : "
              "--accepter-anciens pour la lire\n");
    EXPECT_EQ(refus.statut, 1);
}

}  // namespace

// Every letter, mark and digit of Unicode, alone, before an apostrophe as an elision would
// stand, after one, and inside a word: whatever the rule folds or composes it into, the
// partial count that the program writes is one that its merge takes, with the same figures.
TEST(Partiel, ChaqueLettreDUnicodeSeReunit)
{
    Dossier dossier;
    std::string texte;
    for (UChar32 c = 0x80; c <= 0x10FFFF; ++c) {
        if ((U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) == 0)
            continue;
        char octets[4];
        std::int32_t n = 0;
        U8_APPEND_UNSAFE(octets, n, c);
        const std::string lettre(octets, static_cast<std::size_t>(n));
        texte += lettre + "'il l'" + lettre + " a" + lettre + "b\n";
    }
    dossier.ecrire("t", texte);
    for (const std::vector<std::string>& regle : {std::vector<std::string>{"-L"}, {"-L", "-i"}}) {
        std::vector<std::string> partiel = regle;
        partiel.insert(partiel.end(), {"-P", "t"});
        const Execution compte = Lancer(dossier, partiel);
        ASSERT_EQ(compte.statut, 0) << compte.erreurs;
        dossier.ecrire("p", compte.sortie);
        std::vector<std::string> direct = regle;
        direct.insert(direct.end(), {"-m", "-r", "t"});
        const Execution fusion = Lancer(dossier, {"--fusionner", "-m", "-r", "p"});
        EXPECT_EQ(fusion.erreurs, "") << regle.size();
        EXPECT_EQ(fusion.sortie, Lancer(dossier, direct).sortie) << regle.size();
    }
}

// A short text where a range's last word runs on past its end (elisions, words joined two
// joiners at a time, a character that the cut splits): cut in two at every byte, under each
// rule and in UTF-16, each pair of counts that the program writes is taken by the merge and
// gives the whole text's figures.
TEST(Partiel, ChaqueCoupureDUnTexteHostile)
{
    Dossier dossier;
    const std::string texte = "l'a qu'\xc3\xa9t\xc3\xa9 a--a--a''b--c l\xe2\x80\x99homme aujourd'hui \xe2\x84\xaa.";
    std::string utf16;
    for (std::size_t i = 0; i < texte.size();) {
        UChar32 c = 0;
        U8_NEXT(texte.data(), i, texte.size(), c);
        UChar unites[2];
        std::int32_t n = 0;
        U16_APPEND_UNSAFE(unites, n, c);
        for (std::int32_t k = 0; k < n; ++k)
            utf16 += std::string{static_cast<char>(unites[k] & 0xFF), static_cast<char>(unites[k] >> 8)};
    }
    dossier.ecrire("utf8", texte);
    dossier.ecrire("utf16", utf16);
    struct Cas {
        std::string fichier;
        std::vector<std::string> regle;
    };
    for (const Cas& c : {Cas{"utf8", {}}, Cas{"utf8", {"-L"}}, Cas{"utf8", {"-L", "-i", "-u"}},
                         Cas{"utf16", {"-e", "UTF-16LE", "-L", "-i"}}}) {
        const std::string taille = std::to_string(Lire_tout(dossier / c.fichier).size());
        std::vector<std::string> entier = c.regle;
        entier.insert(entier.end(), {"-m", "-f", "-r", "-o", c.fichier});
        const std::string attendu = Lancer(dossier, entier).sortie;
        for (std::size_t coupure = 0; coupure <= std::stoul(taille); ++coupure) {
            const std::string milieu = std::to_string(coupure);
            for (const auto& [nom, plage] : {std::pair{"a", "0:" + milieu}, std::pair{"b", milieu + ":" + taille}}) {
                std::vector<std::string> partiel = c.regle;
                partiel.insert(partiel.end(), {"-P", "--plage=" + plage, c.fichier});
                dossier.ecrire(nom, Lancer(dossier, partiel).sortie);
            }
            const Execution fusion = Lancer(dossier, {"--fusionner", "-m", "-f", "-r", "-o", "b", "a"});
            EXPECT_EQ(fusion.erreurs, "") << c.fichier << " " << c.regle.size() << " coupé à " << coupure;
            EXPECT_EQ(fusion.sortie, attendu) << c.fichier << " " << c.regle.size() << " coupé à " << coupure;
        }
    }
}
