// The concordance (-k), end to end: its lines at every width, at both ends of the text and
// across lines, with wide characters and escapes, in bold only on a terminal; its TSV rows to
// the byte; several words, the first N, the dispersion strips; a word refused.
#include "outils.hpp"
#include "transcrits.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// `debut`, then so many spaces, then `fin`; built by appending, which gcc 12 does not mistake
// for an overlap.
std::string L(std::string debut, std::size_t blancs, std::string_view fin)
{
    debut.append(blancs, ' ');
    debut.append(fin);
    return debut;
}

const std::string TROIS_LIGNES = "paquet un deux\ntrois paquet\n\tquatre  cinq paquet";

struct Largeur {
    const char* colonnes;
    std::string sortie;
};

// The contexts share what the number, the word and the spaces leave, 13 columns each at 40;
// each ends at the last word that fits.
TEST(Concordance, LignesATouteLargeur)
{
    Dossier dossier;
    dossier.ecrire("t", TROIS_LIGNES);
    const Largeur largeurs[] = {
        {"40",
         "1                 paquet   un deux\n"
         "2    deux trois   paquet   quatre cinq \n"
         "3   quatre cinq   paquet\n"},
        {"80",
         L("1", 37,
           "paquet   un deux trois paquet quatre cinq\n"
           "2              paquet un deux trois   paquet   quatre cinq paquet\n"
           "3  un deux trois paquet quatre cinq   paquet\n")},
        {"200",
         L("1", 97, "paquet   un deux trois paquet quatre cinq paquet\n")
             + L("2", 74, "paquet un deux trois   paquet   quatre cinq paquet\n")
             + L("3", 55, "paquet un deux trois paquet quatre cinq   paquet\n")},
    };
    for (const Largeur& l : largeurs) {
        const Execution resultat
            = Lancer(dossier, {"-L", "-k", "paquet", "t"}, "", {std::string("COLUMNS=") + l.colonnes});
        EXPECT_EQ(resultat.sortie, l.sortie) << l.colonnes;
        EXPECT_EQ(resultat.statut, 0);
    }
}

// A word wider than a whole context is the only one shown cut, at the outer edge, marked.
TEST(Concordance, UnMotPlusLargeQueLeContexte)
{
    Dossier dossier;
    const std::string long_mot = "anticonstitutionnellementanticonstitutionnellement";
    dossier.ecrire("t", "x " + long_mot + " chat " + long_mot + " y");
    EXPECT_EQ(Lancer(dossier, {"-k", "chat", "t"}, "", {"COLUMNS=40"}).sortie,
              "1  \xe2\x80\xa6ionnellement   chat   anticonstitu\xe2\x80\xa6\n");
}

// A wide character is never cut; an escape is as wide as it is long; a control character
// is white space; the line numbers take the width of the largest.
TEST(Concordance, CaracteresLargesEtEchappes)
{
    Dossier dossier;
    std::string texte
        = "\xe6\x9d\xb1\xe4\xba\xac\xe6\x9d\xb1\xe4\xba\xac \xe6\x9d\xb1\xe4\xba\xac\xe6\x9d\xb1 \xe4\xba\xac ab "
          "paquet a\\b\x01"
          "c\xff d paquet";
    texte.append(9, '\n');
    dossier.ecrire("t", texte + "paquet");
    EXPECT_EQ(Lancer(dossier, {"-L", "-k", "paquet", "t"}, "", {"COLUMNS=40"}).sortie,
              " 1  \xe6\x9d\xb1\xe4\xba\xac\xe6\x9d\xb1 \xe4\xba\xac ab   paquet   a\\\\b c\\xFF d\n"
              " 1  a\\\\b c\\xFF d   paquet   paquet\n"
              "10      d paquet   paquet\n");
}

// -t: the line, the byte where the occurrence begins, then 40 characters each side as they
// stand, code points under -L and bytes under the byte rule, escaped as TSV escapes.
TEST(Concordance, TsvAuxOctetsPres)
{
    Dossier dossier;
    dossier.ecrire("t", "\xc3\xa9t\xc3\xa9 paquet\nl'\xc3\xa9t\xc3\xa9 du paquet");
    const std::string en_tete = "ligne\toctet\tavant\toccurrence\tapr\xc3\xa8s\n";
    EXPECT_EQ(Lancer(dossier, {"-L", "-t", "-k", "paquet", "t"}).sortie,
              en_tete
                  + "1\t6\t\xc3\xa9t\xc3\xa9 \tpaquet\t\\nl'\xc3\xa9t\xc3\xa9 du paquet\n"
                    "2\t24\t\xc3\xa9t\xc3\xa9 paquet\\nl'\xc3\xa9t\xc3\xa9 du \tpaquet\t\n");
    std::string long_texte(50, 'a');
    long_texte += " paquet ";
    long_texte.append(30, '\xc3');
    long_texte.append(30, '\xa9');
    dossier.ecrire("long", long_texte);
    std::string attendu = en_tete + "1\t51\t";
    attendu.append(39, 'a');
    attendu += " \tpaquet\t ";
    attendu.append(30, '\xc3');
    attendu.append(9, '\xa9');
    EXPECT_EQ(Lancer(dossier, {"-t", "-k", "paquet", "long"}).sortie, attendu + "\n");
    EXPECT_EQ(Lancer(dossier, {"-t", "-k", "paquet", "-"}, "").sortie, en_tete);
    // Under -u the 40 are characters, never a character cut in two.
    std::string e_aigus;
    for (int k = 0; k < 50; ++k)
        e_aigus += "\xc3\xa9";
    dossier.ecrire("accents", e_aigus + " paquet " + e_aigus);
    std::string quarante;
    for (int k = 0; k < 39; ++k)
        quarante += "\xc3\xa9";
    EXPECT_EQ(Lancer(dossier, {"-u", "-t", "-k", "paquet", "accents"}).sortie,
              en_tete + "1\t101\t" + quarante + " \tpaquet\t " + quarante + "\n");
    EXPECT_EQ(Lancer(dossier, {"-t", "-k", "paquet", "accents"}).sortie,
              en_tete + "1\t101\t\xa9" + quarante.substr(0, 38) + " \tpaquet\t " + quarante.substr(0, 38) + "\xc3\n");
}

// Several words, in any case under -i, in their order in the text; -n the first ones; after
// the other statistics.
TEST(Concordance, PlusieursMotsEtPremiers)
{
    Dossier dossier;
    dossier.ecrire("t", "Le chat, le CHAT.");
    const std::vector<std::string> arguments = {"-i", "-k", "chat", "-k", "LE", "-k", "le", "t"};
    EXPECT_EQ(Lancer(dossier, arguments, "", {"COLUMNS=40"}).sortie,
              L("1", 18, "Le   chat, le\n") + L("1", 13, "Le   chat  , le CHAT.\n")
                  + L("1", 7, "Le chat,   le   CHAT.\n") + L("1", 4, "Le chat, le   CHAT  .\n"));
    const std::string apres_les_mots = Mots(4) + L("1", 13, "Le   chat  , le CHAT.\n");
    EXPECT_EQ(Lancer(dossier, {"-i", "-n", "1", "-k", "chat", "-m", "t"}, "", {"COLUMNS=40"}).sortie, apres_les_mots);
    // A pipe is read once, for both.
    EXPECT_EQ(Lancer(dossier, {"-i", "-n", "1", "-k", "chat", "-m", "-"}, "Le chat, le CHAT.", {"COLUMNS=40"}).sortie,
              apres_les_mots);
}

// A word found nowhere is said, each once, the rest written and the status 0: from a file on
// one loop and on every core, a pipe, the strips of -g, and a corpus, where a word is absent
// only from every text.
TEST(Concordance, UnMotQuiNApparaitNullePart)
{
    Dossier dossier;
    const std::string t = dossier.ecrire("t", "Le chat dort.");
    const std::string u = dossier.ecrire("u", "Un chien dort.");
    const std::string absent = "stats-texte: aucune occurrence de « chien »\n";
    const std::vector<std::vector<std::string>> cas = {
        {"-j", "1", "-k", "chien", "-k", "chat", t},
        {"-j", "4", "--taille-de-plage=4", "-k", "chien", "-k", "chat", t},
        {"-k", "chien", "-k", "chat", "-m", "-"},
        {"-g", "-k", "chien", "-k", "chat", t},
    };
    for (const std::vector<std::string>& arguments : cas) {
        const Execution e = Lancer(dossier, arguments, "Le chat dort.");
        EXPECT_EQ(e.erreurs, absent) << arguments[1];
        EXPECT_NE(e.sortie.find("chat"), std::string::npos) << arguments[1];
        EXPECT_EQ(e.statut, 0);
    }
    const Execution corpus = Lancer(dossier, {"-t", "-k", "chien", "-k", "chat", "-k", "loup", t, u});
    EXPECT_EQ(corpus.erreurs, "stats-texte: aucune occurrence de « loup »\n");
    EXPECT_EQ(Lignes(corpus.sortie).size(), 3U);
}

// A pattern matches whole counted forms, `*` any run of characters and `?` exactly one, a
// character beyond ASCII included; each occurrence shown as written; on every core as in one
// loop.  A backslash makes a joker itself, where the rule lets a word hold it.
TEST(Concordance, Motifs)
{
    Dossier dossier;
    const std::string t = dossier.ecrire("t", "Le paquet, les Paquets et le paquetage. Un pa\xc3\xa9 ; paq. a*b axb");
    const struct {
        std::vector<std::string> regle_et_motif;
        std::string occurrences;  // the fourth field of each row
    } cas[] = {
        {{"-L", "-i", "-k", "paquet*"}, "paquet Paquets paquetage "},
        {{"-L", "-i", "-k", "paq"}, "paq "},
        {{"-L", "-i", "-k", "pa?"}, "pa\xc3\xa9 paq "},
        {{"-L", "-i", "-k", "*e*e"}, "paquetage "},
        {{"-L", "-i", "-k", "?"}, "a b "},
        {{"-L", "-i", "-k", "x*"}, ""},
        {{"-L", "-k", "P*"}, "Paquets "},
        {{"-k", "a\\*b"}, "a*b "},
        {{"-k", "a?b"}, "a*b axb "},
    };
    for (const auto& c : cas) {
        for (const std::vector<std::string>& fils :
             {std::vector<std::string>{"-j", "1"}, std::vector<std::string>{"-j", "4", "--taille-de-plage=8"}}) {
            const Execution e = Lancer(dossier, Avec(Avec(Avec({"-t"}, fils), c.regle_et_motif), {t}));
            std::string occurrences;
            for (std::size_t i = 1; i < Lignes(e.sortie).size(); ++i)
                occurrences += Champs(Lignes(e.sortie)[i])[3] + " ";
            EXPECT_EQ(occurrences, c.occurrences) << c.regle_et_motif.back() << " " << fils[1];
            EXPECT_EQ(e.erreurs.empty(), !c.occurrences.empty()) << e.erreurs;
        }
    }
    // Everything: every word, in text order.
    const Execution tout = Lancer(dossier, {"-t", "-L", "-k", "*", t});
    EXPECT_EQ(Lignes(tout.sortie).size(), 14U);
}

// --contexte=N: N words each side, runs of white space shown as one space, none at the outer
// edges; fewer at the text's start and end; wider than the layout, written whole; -t raw.
TEST(Concordance, ContexteEnMots)
{
    Dossier dossier;
    const std::string texte = "chat un deux,\n\ttrois chat quatre cinq six sept huit neuf dix onze chat";
    const std::string t = dossier.ecrire("t", texte);
    const std::string lignes = L("1", 18, "chat   un deux, trois\n")
        + L("2", 2, "un deux, trois   chat   quatre cinq six\n") + L("2", 2, "neuf dix onze   chat\n");
    for (const std::vector<std::string>& fils :
         {std::vector<std::string>{"-j", "1", t}, std::vector<std::string>{"-j", "4", "--taille-de-plage=8", t},
          std::vector<std::string>{"-"}})
        EXPECT_EQ(Lancer(dossier, Avec({"-k", "chat", "--contexte=3"}, fils), texte, {"COLUMNS=40"}).sortie, lignes)
            << fils.back();
    EXPECT_EQ(Lancer(dossier, {"-t", "-k", "chat", "--contexte=1", t}).sortie,
              "ligne\toctet\tavant\toccurrence\tapr\xc3\xa8s\n1\t0\t\tchat\t un\n2\t21\ttrois \tchat\t quatre\n"
              "2\t66\tonze \tchat\t\n");
    for (const std::vector<std::string>& refus :
         {std::vector<std::string>{"-k", "chat", "--contexte=0", t},
          std::vector<std::string>{"-k", "chat", "--contexte=51", t}, std::vector<std::string>{"-m", "--contexte=3", t},
          std::vector<std::string>{"-g", "-k", "chat", "--contexte=3", t}})
        EXPECT_EQ(Lancer(dossier, refus).statut, 2) << refus[1];
}

// A phrase: its words one after the other in one sentence, across a line feed and any white
// space, never across a sentence's end; shown whole, its white space as one space, in text
// order among the other words asked (after a word that begins where it does); in one loop from a file and from a pipe,
// under -g.
TEST(Concordance, Phrases)
{
    Dossier dossier;
    const std::string texte
        = "La gestion des paquets. La gestion. Des paquets ; Gestion des\npaquets, gestion  des\tpaquets";
    const std::string t = dossier.ecrire("t", texte);
    const std::string lignes = "ligne\toctet\tavant\toccurrence\tapr\xc3\xa8s\n"
                               "1\t3\tLa \tgestion\t des paquets. La gestion. Des paquets ; \n"
                               "1\t3\tLa \tgestion des paquets\t. La gestion. Des paquets ; Gestion des\\n\n";
    const std::vector<std::string> demande
        = {"-t", "-L", "-i", "-n", "2", "-k", "gestion des paquets", "-k", "gestion"};
    for (const std::vector<std::string>& fils :
         {std::vector<std::string>{"-j", "1", t}, std::vector<std::string>{"-j", "4", "--taille-de-plage=8", t},
          std::vector<std::string>{"-"}})
        EXPECT_EQ(Lancer(dossier, Avec(demande, fils), texte).sortie, lignes) << fils.back();
    const Execution toutes
        = Lancer(dossier, {"-L", "-i", "-k", "gestion des paquets", "-k", "chien noir", t}, "", {"COLUMNS=60"});
    EXPECT_EQ(toutes.sortie,
              L("1", 16, "La   gestion des paquets  . La gestion. Des\n")
                  + L("1", 5, "Des paquets ;   Gestion des paquets  , gestion des\n")
                  + L("2", 6, "des paquets,   gestion des paquets\n"));
    EXPECT_EQ(toutes.erreurs, "stats-texte: aucune occurrence de « chien noir »\n");
    EXPECT_EQ(Lignes(Lancer(dossier, {"-g", "-L", "-i", "-k", "gestion des paquets", t}).sortie).size(), 2U);
}

// An elision typed alone finds the elisions that -f counts, never the lone letter; in any
// case under -i, with either apostrophe, from a file and from a pipe.
TEST(Concordance, UneElisionTrouveLesElisions)
{
    Dossier dossier;
    const std::string texte = "L'homme, l\u2019enfant ; qu'il l dit.";
    dossier.ecrire("t", texte);
    const std::string tsv = "ligne\toctet\tavant\toccurrence\tapr\xc3\xa8s\n";
    struct Cas {
        std::vector<std::string> arguments;
        std::string attendu;
    };
    const Cas cas[] = {
        {{"-L", "-t", "-k", "l'"}, tsv + "1\t9\tL'homme, \tl\u2019\tenfant ; qu'il l dit.\n"},
        {{"-L", "-i", "-t", "-k", "L\u2019"},
         tsv + "1\t0\t\tL'\thomme, l\u2019enfant ; qu'il l dit.\n1\t9\tL'homme, \tl\u2019\tenfant ; qu'il l dit.\n"},
        {{"-L", "-t", "-k", "qu'"}, tsv + "1\t22\tL'homme, l\u2019enfant ; \tqu'\til l dit.\n"},
        {{"-L", "-t", "-k", "l"}, tsv + "1\t28\tL'homme, l\u2019enfant ; qu'il \tl\t dit.\n"},
    };
    for (const Cas& c : cas)
        for (const std::string& source : {std::string("t"), std::string("-")}) {
            std::vector<std::string> arguments = c.arguments;
            arguments.push_back(source);
            EXPECT_EQ(Lancer(dossier, arguments, source == "-" ? texte : "").sortie, c.attendu) << c.arguments[3];
        }
}

// The occurrence in bold for a person at a terminal, unless NO_COLOR is set; never in a pipe.
TEST(Concordance, GrasSurUnTerminal)
{
    Dossier dossier;
    dossier.ecrire("t", "un paquet");
    const std::string gras = "\x1b[1mpaquet\x1b[22m";
    // The session runs its prefix with the program's path after it.
    const std::vector<std::string> commande = {"sh", "-c", "exec \"$0\" -k paquet t"};
    {
        Session session(dossier.chemin(), {"NO_COLOR", "COLUMNS"}, true, commande);
        EXPECT_EQ(session.terminer(), 0);
        EXPECT_NE(session.sortie.find(gras), std::string::npos) << session.sortie;
    }
    {
        Session session(dossier.chemin(), {"NO_COLOR=1"}, true, commande);
        EXPECT_EQ(session.terminer(), 0);
        EXPECT_EQ(session.sortie.find('\x1b'), std::string::npos) << session.sortie;
        EXPECT_NE(session.sortie.find("paquet"), std::string::npos);
    }
    EXPECT_EQ(Lancer(dossier, {"-k", "paquet", "t"}, "", {"NO_COLOR"}).sortie.find('\x1b'), std::string::npos);
}

// -g -k: where each word lives, one cell per slice of the text, eighths of a block by its
// occurrences against the fullest cell.
TEST(Concordance, Dispersion)
{
    Dossier dossier;
    // 31 cells at 40 columns, of 10 bytes each: paquet in cells 0 (twice) and 30, chat in 15.
    std::string texte = "paquet paquet ";
    texte.append(136, 'x');
    texte += " chat ";
    texte.append(147, 'x');
    texte += " paquet";
    dossier.ecrire("t", texte);
    const Execution resultat = Lancer(dossier, {"-g", "-k", "paquet", "-k", "chat", "t"}, "", {"COLUMNS=40"});
    // Under the strips, the text's first and last lines where it starts and ends.
    EXPECT_EQ(resultat.sortie,
              L("paquet \xe2\x96\x88", 29, "\xe2\x96\x84 3\n") + L(L("chat   ", 15, "\xe2\x96\x88"), 15, " 1\n")
                  + L(L("", 7, "1"), 29, "1\n"));
    EXPECT_EQ(resultat.statut, 0);
    // A last line feed ends the last line; on every core and from a pipe as in one loop.
    dossier.ecrire("u", "a paquet\nb\n\nc paquet\n");
    // 31 cells of 22 bytes: paquet at bytes 2 and 14.
    const std::string lignes
        = L(L("paquet ", 2, "\xe2\x96\x88"), 17, "\xe2\x96\x88           2\n") + L(L("", 7, "1"), 29, "4\n");
    for (const std::vector<std::string>& fils :
         {std::vector<std::string>{"-j", "1", "u"}, std::vector<std::string>{"-j", "3", "--taille-de-plage=4", "u"},
          std::vector<std::string>{"-"}})
        EXPECT_EQ(Lancer(dossier, Avec({"-L", "-g", "-k", "paquet"}, fils), "a paquet\nb\n\nc paquet\n", {"COLUMNS=40"})
                      .sortie,
                  lignes)
            << fils[0];
}

// --tri: the lines ordered by the words at the places asked, in their counted forms (folded
// under -i), by French collation (cote, coté, côte, côté), a missing word (the text's start or
// end) first, a sentence's end no stop, equal words in text order; the first N of that order;
// on every core and from a pipe alike.
TEST(Concordance, Tri)
{
    Dossier dossier;
    const std::string texte = "le côte. Le cote le Côté\nle coté, le COTE le zèbre le";
    const std::string t = dossier.ecrire("t", texte);
    const struct {
        std::vector<std::string> demande;
        std::string octets;  // the second field of each row
    } cas[] = {
        {{"-L", "-i", "-k", "le", "--tri=1D"}, "56 10 38 28 0 18 46 "},
        {{"-L", "-k", "le", "--tri=1D"}, "56 38 28 0 18 46 "},
        {{"-L", "-i", "-k", "le", "--tri=1G"}, "0 18 46 38 10 28 56 "},
        {{"-L", "-i", "-k", "le", "--tri=1D,1G"}, "56 38 10 28 0 18 46 "},
        {{"-L", "-i", "-k", "c*", "--tri=0"}, "13 41 31 3 21 "},
        {{"-L", "-i", "-k", "le", "--tri=1D", "-n", "3"}, "56 10 38 "},
    };
    for (const auto& c : cas)
        for (const std::vector<std::string>& fils :
             {std::vector<std::string>{"-j", "1", t}, std::vector<std::string>{"-j", "4", "--taille-de-plage=8", t},
              std::vector<std::string>{"-"}}) {
            const Execution e = Lancer(dossier, Avec(Avec({"-t"}, c.demande), fils), texte);
            std::string octets;
            for (std::size_t i = 1; i < Lignes(e.sortie).size(); ++i)
                octets += Champs(Lignes(e.sortie)[i])[1] + " ";
            EXPECT_EQ(octets, c.octets) << c.demande[3] << c.demande.back() << " " << fils.back();
        }
    // Under the byte rule too, words are compared as French collation has them, never as bytes:
    // small letters before capitals, œ as oe, é beside e, Zoo after ovale.
    const std::string b = dossier.ecrire("b",
                                         "le ovale le \xc5\x93uvre le oeuvre le Chat le chat le ch\xc3\xa2teau le Zoo "
                                         "le \xc3\xa9t\xc3\xa9 le ete le f");
    std::string octets;
    const Execution octet = Lancer(dossier, {"-t", "-k", "le", "--tri=1D", b});
    for (std::size_t i = 1; i < Lignes(octet.sortie).size(); ++i)
        octets += Champs(Lignes(octet.sortie)[i])[1] + " ";
    EXPECT_EQ(octets, "37 29 45 73 64 80 19 9 0 57 ");
    // The text form, laid out as in the text's order, the same on every core.
    for (const std::vector<std::string>& fils :
         {std::vector<std::string>{"-j", "1", t}, std::vector<std::string>{"-j", "4", "--taille-de-plage=8", t},
          std::vector<std::string>{"-"}})
        EXPECT_EQ(
            Lancer(dossier, Avec({"-L", "-i", "-k", "le", "--tri=1D", "-n", "2"}, fils), texte, {"COLUMNS=40"}).sortie,
            "2   COTE le z\xc3\xa8"
            "bre   le\n1        le c\xc3\xb4te.   Le   cote le C\xc3\xb4t\xc3\xa9\n")
            << fils.back();
    for (const char* refus : {"--tri=6D", "--tri=", "--tri=1D,", "--tri=1X", "--tri=-1"})
        EXPECT_EQ(Lancer(dossier, {"-k", "le", refus, t}).statut, 2) << refus;
    EXPECT_EQ(Lancer(dossier, {"-m", "--tri=1D", t}).statut, 2);
    EXPECT_EQ(Lancer(dossier, {"-g", "-k", "le", "--tri=1D", t}).statut, 2);
}

TEST(Concordance, MotsRefuses)
{
    Dossier dossier;
    dossier.ecrire("t", "l'homme");
    const auto erreur = [&](const std::vector<std::string>& arguments) {
        const Execution resultat = Lancer(dossier, arguments);
        EXPECT_EQ(resultat.statut, 2);
        EXPECT_EQ(resultat.sortie, "");
        return resultat.erreurs.substr(0, resultat.erreurs.find('\n'));
    };
    EXPECT_EQ(erreur({"-L", "-k", "l'homme", "t"}),
              "stats-texte: -k cherche un mot, et « l'homme » en fait 2 selon la règle des mots");
    EXPECT_EQ(erreur({"-L", "-k", "...", "t"}), "stats-texte: -k cherche un mot, et « ... » n'en contient aucun");
    // Under the byte rule, l'homme is one word.
    EXPECT_EQ(Lancer(dossier, {"-t", "-k", "l'homme", "t"}).statut, 0);
}

}  // namespace
