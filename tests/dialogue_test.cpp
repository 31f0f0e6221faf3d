// The whole dialogue, end to end: the built program in a scratch folder, a `clear` of the
// test's own first on PATH, standard input typed by the test, standard output compared byte
// for byte.
#include "outils.hpp"
#include "transcrits.hpp"

#include <gtest/gtest.h>

namespace {

struct Cas {
    const char* nom;
    const char* contenu;  // nullptr: no file at all
    std::string entree;
    std::string attendu;
};

void PrintTo(const Cas& cas, std::ostream* flux)
{
    *flux << cas.nom;
}

class Dialogues : public testing::TestWithParam<Cas> { };

TEST_P(Dialogues, TranscriptExact)
{
    const Cas& cas = GetParam();
    Dossier dossier;
    dossier.ajouter_clear();
    if (cas.contenu != nullptr)
        dossier.ecrire("texte.txt", cas.contenu);
    const Dialogue resultat = Dialoguer(dossier, cas.entree);
    EXPECT_EQ(resultat.sortie, cas.attendu);
    EXPECT_EQ(resultat.statut, 0);
}

const Cas CAS[] = {
    {"zero_au_menu_principal", "abc", "texte.txt\n0\n", DEBUT + C},
    // The rest of the name's line is the main menu's first input.
    {"choix_sur_la_ligne_du_nom", "abc", "texte.txt 2\n0\n", DEBUT + C + C + MENU_MOTS + C},
    {"mot_sur_la_ligne_du_nom", "abc", "texte.txt suite\n0\n", DEBUT + C},
    {"lignes_vides_avant_le_nom", "abc", "\n\n  \ttexte.txt\n0\n", DEBUT + C},
    {"ligne_vide_et_lettres_au_menu", "abc", "texte.txt\n\n   \nabc\n0\n", DEBUT + C},
    {"signe_plus_et_blancs", "abc", "texte.txt\n  +1\n0\n", DEBUT + C + C + MENU_CARACTERES + C},
    // Only the number at the start of a line counts; the rest of the line is dropped.
    {"deux_nombres_sur_une_ligne", "abc", "texte.txt\n2 3\n0\n", DEBUT + C + C + MENU_MOTS + C},
    {"nombre_decimal", "abc", "texte.txt\n2.5\n0\n", DEBUT + C + C + MENU_MOTS + C},
    {"nombre_suivi_de_lettres", "abc", "texte.txt\n2abc\n0\n", DEBUT + C + C + MENU_MOTS + C},
    {"signe_seul", "abc", "texte.txt\n-\n+ 1\n0\n", DEBUT + C},
    {"hors_bornes_principal", "abc", "texte.txt\n3\n-1\n0\n", DEBUT + C + MENU + C + MENU + C},
    {"hors_bornes_caracteres", "abc", "texte.txt\n1\n4\n-1\n0\n",
     DEBUT + C + C + MENU_CARACTERES + C + MENU_CARACTERES + C + MENU_CARACTERES + C},
    {"hors_bornes_mots", "abc", "texte.txt\n2\n5\n-1\n0\n",
     DEBUT + C + C + MENU_MOTS + C + MENU_MOTS + C + MENU_MOTS + C},
    // Beyond 32 bits, in either direction, and far beyond: out of range, never wrapped into 1.
    {"au_dela_de_32_bits", "abc", "texte.txt\n4294967297\n-4294967295\n" + std::string(100, '9') + "\n0\n",
     DEBUT + C + MENU + C + MENU + C + MENU + C},
    {"zero_depuis_les_caracteres", "abc", "texte.txt\n1\n0\n", DEBUT + C + C + MENU_CARACTERES + C},
    {"zero_depuis_les_mots", "abc", "texte.txt\n2\n0\n", DEBUT + C + C + MENU_MOTS + C},
    {"retours_au_menu_principal", "abc", "texte.txt\n1\n3\n2\n4\n0\n",
     DEBUT + C + C + MENU_CARACTERES + C + C + MENU + C + C + MENU_MOTS + C + C + MENU + C},
    {"total_deux_fois", "aab\n", "texte.txt\n1\n1\n1\n0\n",
     DEBUT + C + C + MENU_CARACTERES + C + C + Total(3) + MENU_CARACTERES + C + C + Total(3) + MENU_CARACTERES + C},
    {"classement_des_caracteres", "ba", "texte.txt\n1\n2\n0\n",
     DEBUT + C + C + MENU_CARACTERES + C + C
         + "Le caractère a apparait 1 fois dans le texte.\n"
           "Le pourcentage dans le texte du caractère a est de : 100 %.\n\n"
           "Le caractère b apparait 1 fois dans le texte.\n"
           "Le pourcentage dans le texte du caractère b est de : 100 %.\n\n"
         + MENU_CARACTERES + C},
    {"fichier_absent_caracteres", nullptr, "texte.txt\n1\n1\n2\n0\n",
     DEBUT + C + C + MENU_CARACTERES + C + C + VIDE_CARACTERES + MENU_CARACTERES + C + C + MENU_CARACTERES + C},
    {"fichier_vide_caracteres", "", "texte.txt\n1\n1\n0\n",
     DEBUT + C + C + MENU_CARACTERES + C + C + VIDE_CARACTERES + MENU_CARACTERES + C},
    {"fichier_absent_mots", nullptr, "texte.txt\n2\n1\n3\n0\n",
     DEBUT + C + C + MENU_MOTS + ABSENT + C + C + "Le texte contient 0 mots au total.\n" + MENU_MOTS + ABSENT + C + C
         + "La moyenne de caractères par mot est -nan\n" + MENU_MOTS + ABSENT + C},
    {"fichier_vide_mots", "", "texte.txt\n2\n2\n1\n0\n",
     DEBUT + C + C + MENU_MOTS + VIDE_MOTS + C + C + MENU_MOTS + VIDE_MOTS + C + C
         + "Le texte contient 0 mots au total.\n" + MENU_MOTS + VIDE_MOTS + C},
    {"que_des_delimiteurs", " ,.;:!?\"()", "texte.txt\n2\n1\n2\n0\n",
     DEBUT + C + C + MENU_MOTS + C + C + "Le texte contient 0 mots au total.\n" + MENU_MOTS + C + C + MENU_MOTS + C},
    // Each showing builds its own list, so the second ranking is as full as the first.
    {"classement_des_mots_deux_fois", "Le chat, le chat.", "texte.txt\n2\n2\n2\n3\n0\n",
     DEBUT + C + C + MENU_MOTS + C + C
         + "Le mot chat apparait 2 fois et a comme pourcentage relatif 50.000000 %\n"
           "Le mot le apparait 1 fois et a comme pourcentage relatif 25.000000 %\n"
           "Le mot Le apparait 1 fois et a comme pourcentage relatif 25.000000 %\n"
         + MENU_MOTS + C + C
         + "Le mot chat apparait 2 fois et a comme pourcentage relatif 50.000000 %\n"
           "Le mot le apparait 1 fois et a comme pourcentage relatif 25.000000 %\n"
           "Le mot Le apparait 1 fois et a comme pourcentage relatif 25.000000 %\n"
         + MENU_MOTS + C + C + "La moyenne de caractères par mot est 3.000000\n" + MENU_MOTS + C},
    // The last line has no line feed: its number is still acted on.
    {"derniere_ligne_sans_saut", "abcd", "texte.txt\n1\n1",
     DEBUT + C + C + MENU_CARACTERES + C + C + Total(3) + MENU_CARACTERES},
    // End of input, wherever it comes, ends the program at once with status 0.
    {"fin_avant_le_nom", "abc", "", C + QUESTION},
    {"fin_apres_blancs_avant_le_nom", "abc", "\n \n", C + QUESTION},
    {"fin_au_menu_principal", "abc", "texte.txt\n", DEBUT},
    {"fin_apres_le_nom_sans_saut", "abc", "texte.txt", DEBUT},
    {"fin_au_menu_caracteres", "abc", "texte.txt\n1\n", DEBUT + C + C + MENU_CARACTERES},
    {"fin_au_menu_mots", "abc", "texte.txt\n2\n", DEBUT + C + C + MENU_MOTS},
    {"fin_au_milieu_d_une_ligne", "abc", "texte.txt\n2\nabc", DEBUT + C + C + MENU_MOTS},
    {"fin_apres_un_signe", "abc", "texte.txt\n-", DEBUT},
};

INSTANTIATE_TEST_SUITE_P(Table, Dialogues, testing::ValuesIn(CAS),
                         [](const testing::TestParamInfo<Cas>& info) { return std::string(info.param.nom); });

// The word menu under the letter rule and -i: the file named on the command line, each of its
// three choices on a text whose words only a reader's rule brings together.
TEST(Dialogue, MenuDesMotsSelonLesLettres)
{
    Dossier dossier;
    dossier.ajouter_clear();
    dossier.ecrire("texte.txt", "Le chat,\nle CHAT. L\xe2\x80\x99\xc3\xa9t\xc3\xa9 !");
    const Execution resultat
        = Executer(dossier, {Programme(), "-L", "-i", "texte.txt"}, "2\n1\n2\n3\n0\n", {Path_avec(dossier)});
    EXPECT_EQ(resultat.sortie,
              C + MENU + C + C + MENU_MOTS + C + C + Mots(6) + MENU_MOTS + C + C + Frequence("chat", 2, "33.333333")
                  + Frequence("le", 2, "33.333333") + Frequence("\xc3\xa9t\xc3\xa9", 1, "16.666667")
                  + Frequence("l'", 1, "16.666667") + MENU_MOTS + C + C + Moyenne("2.833333") + MENU_MOTS + C);
    EXPECT_EQ(resultat.statut, 0);
}

// A file changed while a menu waits: the figures are those of the file when the menu was shown.
TEST(Dialogue, FichierModifiePendantLAttente)
{
    Dossier dossier;
    dossier.ajouter_clear();
    dossier.ecrire("texte.txt", "abcd");
    Session session(dossier.chemin(), {Path_avec(dossier)});
    session.envoyer("texte.txt\n2\n");
    std::size_t vu = session.attendre(MENU_MOTS);
    ASSERT_NE(vu, std::string::npos);
    dossier.ecrire("texte.txt", "un deux deux");
    session.envoyer("1\n");
    vu = session.attendre("Le texte contient 1 mots au total.\n" + MENU_MOTS, vu);
    ASSERT_NE(vu, std::string::npos) << session.sortie;
    session.envoyer("1\n");
    vu = session.attendre("Le texte contient 3 mots au total.\n" + MENU_MOTS, vu);
    ASSERT_NE(vu, std::string::npos) << session.sortie;
    session.envoyer("4\n1\n");
    vu = session.attendre(MENU_CARACTERES, vu);
    ASSERT_NE(vu, std::string::npos);
    dossier.ecrire("texte.txt", "ab");
    session.envoyer("1\n1\n0\n");
    session.fermer_entree();
    EXPECT_EQ(session.terminer(), 0);
    EXPECT_EQ(session.sortie.substr(vu), C + C + Total(11) + MENU_CARACTERES + C + C + Total(1) + MENU_CARACTERES + C);
}

}  // namespace
