// Bad inputs, end to end: odd files, files that change or fail under the program, extreme
// lines at the menus, a reader that goes away, and long sessions.
#include "outils.hpp"
#include "transcrits.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(Robustesse, UnDossierSeLitCommeUnFichierVide)
{
    Dossier dossier;
    dossier.ajouter_clear();
    fs::create_directory(dossier / "rep");
    const Dialogue resultat = Dialoguer(dossier, "rep\n" + CHOIX_SANS_TEXTE);
    EXPECT_EQ(resultat.sortie, Transcrit_sans_texte(VIDE_MOTS));
    EXPECT_EQ(resultat.statut, 0);
}

// Its size reads as 0; it must be read to its end all the same.
TEST(Robustesse, UnFichierDeProcCommeSaCopie)
{
    if (!fs::exists("/proc/version"))
        GTEST_SKIP() << "pas de /proc/version";
    Dossier dossier;
    dossier.ajouter_clear();
    dossier.ecrire("copie", Lire_tout("/proc/version"));
    const std::string choix = "1\n2\n3\n2\n1\n2\n3\n0\n";
    const Dialogue original = Dialoguer(dossier, "/proc/version\n" + choix);
    const Dialogue copie = Dialoguer(dossier, "copie\n" + choix);
    EXPECT_NE(original.sortie.find("Le caractère L apparait"), std::string::npos);
    EXPECT_EQ(original.sortie, copie.sortie);
}

// A zero byte typed inside the name: no file has that name, and the part before the zero
// byte, which does exist, must not be read in its place.
TEST(Robustesse, NomAvecUnOctetNul)
{
    Dossier dossier;
    dossier.ajouter_clear();
    dossier.ecrire("tex", "un autre fichier");
    const Dialogue resultat = Dialoguer(dossier, std::string("tex") + '\0' + "te.txt\n1\n1\n3\n2\n0\n");
    EXPECT_EQ(resultat.sortie,
              DEBUT + C + C + MENU_CARACTERES + C + C + VIDE_CARACTERES + MENU_CARACTERES + C + C + MENU + C + C
                  + MENU_MOTS + ABSENT + C);
    EXPECT_EQ(resultat.statut, 0);
}

TEST(Robustesse, FichierSupprimePuisRecreePendantLAttente)
{
    Dossier dossier;
    dossier.ajouter_clear();
    const std::string fichier = dossier.ecrire("texte.txt", "un deux");
    Session session(dossier.chemin(), {Path_avec(dossier)});
    session.envoyer("texte.txt\n2\n");
    std::size_t vu = session.attendre(MENU_MOTS);
    ASSERT_NE(vu, std::string::npos);
    fs::remove(fichier);
    // The list was built before the removal; the next showing finds no file.
    session.envoyer("1\n");
    vu = session.attendre(Mots(2) + MENU_MOTS + ABSENT, vu);
    ASSERT_NE(vu, std::string::npos) << session.sortie;
    dossier.ecrire("texte.txt", "trois mots ici");
    session.envoyer("1\n");
    vu = session.attendre(Mots(0) + MENU_MOTS, vu);
    ASSERT_NE(vu, std::string::npos) << session.sortie;
    session.envoyer("1\n4\n1\n");
    vu = session.attendre(Mots(3) + MENU_MOTS + C + C + MENU + C + C + MENU_CARACTERES, vu);
    ASSERT_NE(vu, std::string::npos) << session.sortie;
    fs::remove(fichier);
    session.envoyer("1\n1\n");
    vu = session.attendre(Total(13) + MENU_CARACTERES + C + C + VIDE_CARACTERES + MENU_CARACTERES, vu);
    ASSERT_NE(vu, std::string::npos) << session.sortie;
    dossier.ecrire("texte.txt", "abc");
    session.envoyer("1\n1\n0\n");
    session.fermer_entree();
    EXPECT_EQ(session.terminer(), 0);
    EXPECT_EQ(session.sortie.substr(vu),
              C + C + VIDE_CARACTERES + MENU_CARACTERES + C + C + Total(2) + MENU_CARACTERES + C);
}

// A file the user may not read is, for the program, a file that does not exist.
TEST(Robustesse, FichierIlisible)
{
    Dossier dossier;
    dossier.ajouter_clear();
    const std::string fichier = dossier.ecrire("secret", "des mots");
    fs::permissions(fichier, fs::perms::none);
    const Sans_privilege sans_privilege = Preparer_sans_privilege(dossier);
    if (!sans_privilege.possible)
        GTEST_SKIP() << "le programme ne peut pas tourner ici sous un utilisateur sans privilège";
    Session session(dossier.chemin(), {Path_avec(dossier)}, false, sans_privilege.prefixe);
    session.envoyer("secret\n" + CHOIX_SANS_TEXTE);
    session.fermer_entree();
    EXPECT_EQ(session.terminer(), 0);
    EXPECT_EQ(session.sortie, Transcrit_sans_texte(ABSENT));
}

// The second read of the file fails: what the first brought (one block) counts, nothing is
// said, and the program goes on.
TEST(Robustesse, ErreurDeLectureEnCoursDeFichier)
{
    Dossier dossier;
    dossier.ajouter_clear();
    const std::string contenu = Lire_tout(Ecrire_gros_fichier(dossier, "gros"));
    const std::vector<std::string> strace = Sous_strace("gros", "read:error=EIO:when=2");
    if (strace.empty())
        GTEST_SKIP() << "strace ne peut pas suivre un processus ici";
    // LeakSanitizer cannot run under a tracer.
    const std::vector<std::string> variables = {Path_avec(dossier), "ASAN_OPTIONS=detect_leaks=0"};
    struct Cote {
        std::string entree;
        std::string attendu;
    };
    const Cote cotes[] = {
        {"gros\n1\n1\n1\n0\n",
         DEBUT + C + C + MENU_CARACTERES + C + C + Total(256 * 1024 - 1) + MENU_CARACTERES + C + C
             + Total(static_cast<long long>(contenu.size()) - 1) + MENU_CARACTERES + C},
        {"gros\n2\n1\n1\n0\n",
         DEBUT + C + C + MENU_MOTS + C + C + Mots(256 * 1024 / 4) + MENU_MOTS + C + C + Mots(153'600) + MENU_MOTS + C},
    };
    for (const Cote& cote : cotes) {
        Session session(dossier.chemin(), variables, false, strace);
        session.envoyer(cote.entree);
        session.fermer_entree();
        EXPECT_EQ(session.terminer(), 0);
        EXPECT_EQ(session.sortie, cote.attendu);
    }
}

TEST(Robustesse, FichierCreuxDeCinqGio)
{
    Dossier dossier;
    dossier.ajouter_clear();
    Ecrire_fichier_creux(dossier, "creux", 5ull << 30);
    const Dialogue resultat = Dialoguer(dossier, "creux\n1\n1\n0\n");
    EXPECT_EQ(resultat.sortie, DEBUT + C + C + MENU_CARACTERES + C + C + Total(5'368'709'119) + MENU_CARACTERES + C);
    EXPECT_EQ(resultat.statut, 0);
    Verifier_memoire_bornee(resultat.memoire_max_kio);
}

// A hostile text: two million combining marks in a row, out of their canonical order, after
// one letter.  Their normalisation takes linear time: the run ends well within the time
// after which Executer calls the program hung.
TEST(Robustesse, DeuxMillionsDeMarquesALaSuite)
{
    Dossier dossier;
    std::string texte = "mot e";
    for (int i = 0; i < 1'000'000; ++i)
        texte += "\u0301\u0323";
    dossier.ecrire("marques", texte + " mot");
    for (const char* casse : {"-L", "-Li"}) {
        const Execution resultat = Lancer(dossier, {casse, "-m", "-f", "-n", "1", "marques"});
        EXPECT_EQ(resultat.sortie,
                  "Le texte contient 3 mots au total.\n"
                  "Le mot mot apparait 2 fois et a comme pourcentage relatif 66.666667 %\n")
            << casse;
        EXPECT_EQ(resultat.statut, 0) << casse;
    }
}

TEST(Robustesse, LignesExtremesAuxMenus)
{
    Dossier dossier;
    dossier.ajouter_clear();
    dossier.ecrire("texte.txt", "ab");
    std::string binaire;
    for (int octet = 0; octet < 256; ++octet)
        if (octet != '\n')
            binaire.push_back(static_cast<char>(octet));
    const std::string entree = "texte.txt\n" + std::string(1 << 20, 'x') + "\n" + binaire + "\n" + std::string(100, '7')
        + "\n" + "-" + std::string(100, '7') + "\n1\n" + std::string(1 << 20, '1') + "\n" + binaire + "\n1\n0\n";
    const Dialogue resultat = Dialoguer(dossier, entree);
    EXPECT_EQ(resultat.sortie,
              DEBUT + C + MENU + C + MENU + C + C + MENU_CARACTERES + C + MENU_CARACTERES + C + C + Total(1)
                  + MENU_CARACTERES + C);
    EXPECT_EQ(resultat.statut, 0);
}

// Output into a pipe whose reader has gone: the program must stop, whether SIGPIPE kills it
// or, ignored, leaves it to notice the failed writes and end with status 1; and say nothing,
// since the reader's going is no error of its own.
TEST(Robustesse, LecteurQuiPartTot)
{
    Dossier dossier;
    dossier.ajouter_clear();
    dossier.ecrire("texte.txt", "abc");
    const int statuts[] = {128 + SIGPIPE, 1};
    for (std::size_t mode = 0; mode < MODES_SIGPIPE.size(); ++mode) {
        const std::string commande = MODES_SIGPIPE[mode]
            + "(echo texte.txt; yes 1 2>/dev/null) | \"$0\" 2>erreurs | head -n 1 >/dev/null; "
              "echo \"${PIPESTATUS[1]}\"";
        const Execution resultat
            = Executer(dossier, {"bash", "-c", commande, Programme()}, "", {Path_avec(dossier)}, 60);
        EXPECT_EQ(resultat.sortie, std::to_string(statuts[mode]) + "\n") << "mode " << mode;
        EXPECT_EQ(Lire_tout(dossier / "erreurs"), "") << "mode " << mode;
    }
}

// The program's own peak memory after `fois` round trips through both statistics menus,
// read while it waits at the last menu.  The kernel sums resident memory per processor and
// reads it approximately, off by up to 128 KiB per processor the program ran on: held to
// one processor, the figure is exact enough to compare.
long Pointe_apres(const Dossier& dossier, int fois)
{
    Session session(dossier.chemin(), {Path_avec(dossier)}, false,
                    {"taskset", "-c", std::to_string(Premier_processeur())});
    std::string entree = "texte.txt\n";
    for (int i = 0; i < fois; ++i)
        entree += "1\n3\n2\n4\n";
    session.envoyer(entree);
    std::size_t vu = 0;
    for (int i = 0; i < fois && vu != std::string::npos; ++i)
        vu = session.attendre(MENU_MOTS, vu);
    vu = session.attendre(MENU, vu);
    EXPECT_NE(vu, std::string::npos);
    const long pointe = session.memoire_de_pointe_kio();
    session.envoyer("0\n");
    session.fermer_entree();
    EXPECT_EQ(session.terminer(), 0);
    return pointe;
}

// Where the kernel hands out transparent huge pages, a table offered them (see memoire.cpp)
// may come as one 2 MiB page at one showing and as small pages at another: the peak may move
// by one huge page whatever leaks.
long Marge_des_grandes_pages_kio()
{
    const std::string reglage = Lire_tout("/sys/kernel/mm/transparent_hugepage/enabled");
    if (reglage.empty() || reglage.find("[never]") != std::string::npos)
        return 0;
    const std::string taille = Lire_tout("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size");
    return taille.empty() ? 2048 : std::stol(taille) / 1024;
}

TEST(Robustesse, LaMemoireNeCroitPasAvecLesMenus)
{
    if (Avec_sanitizers())
        GTEST_SKIP() << "la quarantaine d'AddressSanitizer fausse la mémoire résidente";
    if (!Commande_disponible("taskset -c " + std::to_string(Premier_processeur()) + " true"))
        GTEST_SKIP() << "taskset manque (paquet util-linux)";
    Dossier dossier;
    dossier.ajouter_clear();
    dossier.ecrire("texte.txt", "Le chat, le chat. Un deux deux trois trois trois.\n");
    const long cent = Pointe_apres(dossier, 50);
    const long mille = Pointe_apres(dossier, 500);
    EXPECT_GT(cent, 0);
    EXPECT_LE(mille, cent + 1024 + Marge_des_grandes_pages_kio());
}

// Ten million distinct words, more than any arena of a fixed number of pieces holds: counted
// exactly on one thread and on several, from a file and a pipe, and through a partial count.
TEST(Robustesse, DixMillionsDeMotsDistincts)
{
    if (Avec_sanitizers())
        GTEST_SKIP() << "trop long sous AddressSanitizer";
    Dossier dossier;
    std::string texte;
    texte.reserve(90'000'000);
    for (int i = 0; i < 10'000'000; ++i) {
        texte += 'm';
        texte += std::to_string(i);
        texte += ' ';
    }
    dossier.ecrire("texte.txt", texte);
    texte.clear();
    texte.shrink_to_fit();
    const std::string attendu = "Le texte contient 10000000 mots au total.\nmots_distincts\t10000000\n";
    const auto compter = [&](const std::string& commande) {
        const Execution resultat = Executer(dossier, {"sh", "-c", commande, Programme()}, "", {}, 120);
        EXPECT_EQ(resultat.statut, 0) << commande << ": " << resultat.erreurs;
        return resultat.sortie;
    };
    for (const char* commande :
         {"\"$0\" -j 1 -m texte.txt", "\"$0\" -j 0 -m texte.txt", "cat texte.txt | \"$0\" -j 0 -m -",
          "\"$0\" -j 1 -P texte.txt > p && \"$0\" --fusionner -m p"})
        EXPECT_EQ(compter(std::string(commande) + " && \"$0\" -t -r texte.txt | grep distincts"), attendu) << commande;
}

}  // namespace
