// A file that changes while it is read, end to end: the report and the partial count refuse
// it, the dialogue counts it again, the merge names its two versions.  strace holds a read
// back while a shell changes the file under the program.
#include "outils.hpp"
#include "transcrits.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shell that, in the background, runs `changer` as soon as `condition` holds (for some 20 s at
// most, then gives up), and goes on at once.
std::string Des_que(const std::string& condition, const std::string& changer)
{
    return "((i=0; until " + condition + "; do i=$((i + 1)); [ $i -gt 4000 ] && exit; sleep 0.005; done; " + changer
        + ") &); ";
}

// The command that runs `arguments` of the program with `injection` on the system calls
// that touch `fichier` (traced on every thread), while `changer` (a shell command) changes
// it: as soon as the program has the file open, so during its reading, which the injection
// holds back.  The shell that changes it is no child of strace's, which would speak of it.
// Empty when strace cannot trace here.
std::vector<std::string> Pendant_la_lecture(const Dossier& dossier, const std::string& fichier,
                                            const std::string& changer, const std::string& injection,
                                            const std::vector<std::string>& arguments)
{
    if (!Commande_disponible("strace -o /dev/null true"))
        return {};
    const std::string chemin = dossier / fichier;
    std::vector<std::string> commande
        = {"sh",
           "-c",
           "f=$1; changer=$2; shift 2; "
               + Des_que("find /proc/[0-9]*/fd -lname \"$f\" 2>/dev/null | grep -q .", "eval \"$changer\"")
               + "exec \"$@\"",
           "sh",
           chemin,
           changer,
           "strace",
           "-f",
           "-o",
           "/dev/null",
           "-P",
           chemin,
           "-e",
           "inject=" + injection,
           Programme()};
    commande.insert(commande.end(), arguments.begin(), arguments.end());
    return commande;
}

// LeakSanitizer cannot run under a tracer.
const std::vector<std::string> SOUS_TRACEUR = {"LC_ALL=C", "ASAN_OPTIONS=detect_leaks=0", "TZ=UTC"};

const std::string CHANGE = "stats-texte: gros: le fichier a changé pendant sa lecture\n";

struct Cas {
    const char* nom;
    std::vector<std::string> arguments;
    std::string changer;
    std::string injection;
};

void PrintTo(const Cas& cas, std::ostream* flux)
{
    *flux << cas.nom;
}

class Changement : public testing::TestWithParam<Cas> { };

// Nothing is written of a count of neither state, and the status says so.
TEST_P(Changement, RienNEstEcrit)
{
    const Cas& cas = GetParam();
    Dossier dossier;
    Ecrire_gros_fichier(dossier, "gros");
    dossier.ecrire("autre", "mot");
    const std::vector<std::string> commande
        = Pendant_la_lecture(dossier, "gros", cas.changer, cas.injection, cas.arguments);
    if (commande.empty())
        GTEST_SKIP() << "strace ne peut pas suivre un processus ici";
    const Execution resultat = Executer(dossier, commande, "", SOUS_TRACEUR);
    EXPECT_EQ(resultat.sortie, "");
    EXPECT_EQ(resultat.erreurs, CHANGE);
    EXPECT_EQ(resultat.statut, 1);
}

const std::string AJOUTER = "printf x >> gros";
const std::string TRONQUER = "truncate -s 100000 gros";
const std::string RETENIR_READ = "read:delay_enter=400000:when=2";
const std::string RETENIR_PREAD = "pread64:delay_enter=400000:when=1";
// The reference is first opened to see whether it is a partial count, and closed at once: a
// shell that saw that opening changes the text only once its counting is held back.
const std::string AJOUTER_APRES_L_ENTETE = "sleep 0.2; printf x >> gros";
const std::string RETENIR_READ_LONGTEMPS = "read:delay_enter=1000000:when=2";
const std::vector<std::string> EN_PLAGES = {"-j", "4", "--taille-de-plage=65536"};

INSTANTIATE_TEST_SUITE_P(
    Table, Changement,
    testing::Values(
        Cas{"une_boucle_tronque", {"-j", "1", "-c", "-m", "gros"}, TRONQUER, RETENIR_READ},
        Cas{"une_boucle_grandit", {"-j", "1", "-m", "-f", "gros"}, AJOUTER, RETENIR_READ},
        Cas{"en_plages_tronque", Avec(EN_PLAGES, {"-m", "gros"}), TRONQUER, RETENIR_PREAD},
        Cas{"en_plages_grandit", Avec(EN_PLAGES, {"-L", "-i", "-f", "gros"}), AJOUTER, RETENIR_PREAD},
        Cas{"segments_en_plages", Avec(EN_PLAGES, {"-m", "-s", "2", "gros"}), AJOUTER, RETENIR_PREAD},
        Cas{"concordance_en_plages", Avec(EN_PLAGES, {"-k", "mot", "gros"}), AJOUTER, RETENIR_PREAD},
        Cas{"corpus_en_plages", Avec(EN_PLAGES, {"-m", "autre", "gros"}), AJOUTER, RETENIR_PREAD},
        Cas{"corpus_une_boucle", {"-j", "1", "-m", "autre", "gros"}, AJOUTER, RETENIR_READ},
        // As many texts as threads: each read in one loop; fewer: each on every thread.
        Cas{"parties", {"-j", "1", "--parties", "-m", "gros", "autre"}, AJOUTER, RETENIR_READ},
        Cas{"parties_en_plages", Avec(EN_PLAGES, {"--parties", "-m", "gros"}), AJOUTER, RETENIR_PREAD},
        Cas{"concordance_une_boucle", {"-j", "1", "-k", "mot", "gros"}, AJOUTER, RETENIR_READ},
        Cas{"concordance_et_mots", {"-j", "1", "-t", "-k", "mot", "-m", "gros"}, AJOUTER, RETENIR_READ},
        Cas{"cooccurrents_en_plages", Avec(EN_PLAGES, {"--cooccurrents=mot", "gros"}), AJOUTER, RETENIR_PREAD},
        Cas{"cooccurrents_une_boucle", {"-j", "1", "--cooccurrents=mot", "gros"}, AJOUTER, RETENIR_READ},
        Cas{"encodage_en_plages", Avec(EN_PLAGES, {"-e", "latin1", "-m", "gros"}), AJOUTER, RETENIR_PREAD},
        Cas{"partiel_entier", {"-j", "1", "-P", "gros"}, TRONQUER, RETENIR_READ},
        Cas{"partiel_d_une_plage", {"-P", "--plage=0:400000", "gros"}, TRONQUER, RETENIR_PREAD},
        Cas{"reference", {"-j", "1", "-S", "gros", "autre"}, AJOUTER_APRES_L_ENTETE, RETENIR_READ_LONGTEMPS}),
    [](const testing::TestParamInfo<Cas>& info) { return std::string(info.param.nom); });

// The dialogue counts again a file that changed during a showing, and shows the state it
// found whole: here the file with its word added.
TEST(Changement, LeDialogueCompteDeNouveau)
{
    Dossier dossier;
    dossier.ajouter_clear();
    Ecrire_gros_fichier(dossier, "gros");
    const std::vector<std::string> commande = Pendant_la_lecture(dossier, "gros", AJOUTER, RETENIR_PREAD, EN_PLAGES);
    if (commande.empty())
        GTEST_SKIP() << "strace ne peut pas suivre un processus ici";
    std::vector<std::string> variables = SOUS_TRACEUR;
    variables.push_back(Path_avec(dossier));
    const Execution resultat = Executer(dossier, commande, "gros\n2\n1\n0\n", variables);
    EXPECT_EQ(resultat.sortie, DEBUT + C + C + MENU_MOTS + C + C + Mots(153'601) + MENU_MOTS + C);
    EXPECT_EQ(resultat.statut, 0);
}

// On every core, the lines are written after the search, from the text read again where each
// stands: a change found only then leaves nothing on standard output either.  Into a pipe,
// the lines are held in a temporary file, made once the search is done: its unlinking is
// held back while a shell that saw it appear changes the text.
TEST(Changement, LaConcordanceSurDesFilsChangeEnSEcrivant)
{
    Dossier dossier;
    Ecrire_gros_fichier(dossier, "gros");
    if (!Commande_disponible("strace -o /dev/null true"))
        GTEST_SKIP() << "strace ne peut pas suivre un processus ici";
    ASSERT_EQ(Executer(dossier, {"mkdir", "tenus"}).statut, 0);
    const std::vector<std::string> commande = Avec(
        {"bash", "-c",
         "set -o pipefail; t=$1; shift; " + Des_que("ls \"$t\" | grep -q stats-texte-", AJOUTER) + "\"$@\" | cat",
         "bash", dossier / "tenus", "strace", "-f", "-o", "/dev/null", "-e", "trace=unlink,unlinkat", "-e",
         "inject=unlink,unlinkat:delay_enter=400000", Programme()},
        Avec(EN_PLAGES, {"-k", "mot", "gros"}));
    std::vector<std::string> variables = SOUS_TRACEUR;
    variables.push_back("TMPDIR=" + dossier / "tenus");
    const Execution resultat = Executer(dossier, commande, "", variables);
    EXPECT_EQ(resultat.sortie, "");
    EXPECT_EQ(resultat.erreurs, CHANGE);
    EXPECT_EQ(resultat.statut, 1);
}

// Into a regular file the lines go straight, and the file is cut back to where they began
// when the text is found changed: what stood before them stays.  The change comes while a
// write of the lines is held back, once the first has reached the file.
TEST(Changement, LaConcordanceDansUnFichierEstReprise)
{
    Dossier dossier;
    Ecrire_gros_fichier(dossier, "gros");
    if (!Commande_disponible("strace -o /dev/null true"))
        GTEST_SKIP() << "strace ne peut pas suivre un processus ici";
    const std::string sortie = dossier / "sortie";
    const std::vector<std::string> commande
        = Avec({"sh", "-c",
                "s=$1; shift; exec >\"$s\"; printf 'avant\\n'; "
                    + Des_que("[ \"$(stat -c %s \"$s\")\" -gt 6 ]", AJOUTER) + "exec \"$@\"",
                "sh", sortie, "strace", "-f", "-o", "/dev/null", "-P", sortie, "-e",
                "inject=write:delay_enter=400000:when=2", Programme()},
               Avec(EN_PLAGES, {"-k", "mot", "gros"}));
    const Execution resultat = Executer(dossier, commande, "", SOUS_TRACEUR);
    EXPECT_EQ(resultat.erreurs, CHANGE);
    EXPECT_EQ(resultat.statut, 1);
    EXPECT_EQ(Lire_tout(sortie), "avant\n");
}

// Ranges of one file counted before and after it changed: not a text whose ranges stop
// short, but two versions of it, both named.
TEST(Changement, LaFusionNommeLesDeuxVersions)
{
    Dossier dossier;
    dossier.ecrire("texte", "un deux trois quatre");
    const std::vector<std::string> variables = {"TZ=UTC"};
    const auto date = [&](const char* quand) {
        EXPECT_EQ(Executer(dossier, {"touch", "-d", quand, "texte"}).statut, 0);
    };
    date("2026-03-01 10:00:00.25");
    const Execution a = Lancer(dossier, {"-P", "--plage=0:8", "texte"});
    dossier.ecrire("texte", "un deux trois quatre cinq");
    date("2026-03-02 11:30:00");
    const Execution b = Lancer(dossier, {"-P", "--plage=8:25", "texte"});
    dossier.ecrire("a.p", a.sortie);
    dossier.ecrire("b.p", b.sortie);
    const Execution fusion = Lancer(dossier, {"--fusionner", "-m", "a.p", "b.p"}, "", variables);
    EXPECT_EQ(fusion.sortie, "");
    EXPECT_EQ(fusion.erreurs,
              "stats-texte: a.p et b.p : deux versions du fichier texte (20 octets, modifié le 2026-03-01 "
              "10:00:00.250000000 ; 25 octets, modifié le 2026-03-02 11:30:00.000000000)\n");
    EXPECT_EQ(fusion.statut, 1);
}

}  // namespace
