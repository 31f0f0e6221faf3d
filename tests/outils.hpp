// Helpers shared by the tests: a scratch folder, files in it, the program run as a child.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it at the end of the test.
class Dossier {
public:
    Dossier();
    ~Dossier();
    Dossier(const Dossier&) = delete;
    Dossier& operator=(const Dossier&) = delete;

    const std::string& chemin() const { return chemin_; }
    std::string operator/(std::string_view nom) const { return chemin_ + "/" + std::string(nom); }
    // Writes `octets` to the file `nom` of the folder and returns its path.
    std::string ecrire(std::string_view nom, std::string_view octets) const;
    // Puts in the folder a `clear` that writes CLEAR instead of clearing.
    void ajouter_clear() const;

private:
    std::string chemin_;
};

std::string Lire_tout(const std::string& chemin);

// The marker that the test's own `clear` writes.
inline constexpr std::string_view CLEAR = "[clear]\n";

// The program, started in `dossier` with `variables` (NAME=value) added to its environment,
// its standard input and output on pipes, or on a pseudo-terminal when `terminal` is set.
class Session {
public:
    // `variables` without '=' are removed from the environment; `prefixe` is a command
    // that runs the program (strace …, setpriv …).
    Session(const std::string& dossier, const std::vector<std::string>& variables, bool terminal = false,
            const std::vector<std::string>& prefixe = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void envoyer(std::string_view octets);
    void fermer_entree();
    // Reads output until `texte` appears in it past `depuis`, or `secondes` pass.  Returns
    // the position just after it, or npos on time-out or end of output.
    std::size_t attendre(std::string_view texte, std::size_t depuis = 0, double secondes = 20);
    // Reads to the end of output and returns the exit status (128 + signal if killed).
    int terminer(double secondes = 60);

    // The program's own peak resident memory so far (VmHWM), its children not included.
    long memoire_de_pointe_kio() const;

    std::string sortie;
    long memoire_max_kio = 0;  // peak resident memory of the program and its children, once ended

private:
    bool lire_un_peu(int millisecondes);
    pid_t pid_ = -1;
    int entree_ = -1;
    int lecture_ = -1;
    bool terminal_ = false;
};

// What a whole dialogue gave: everything written on standard output and the exit status.
struct Dialogue {
    std::string sortie;
    int statut;
    long memoire_max_kio;
};

// Runs the program in `dossier` (with its test `clear` first on PATH), typing `entree`
// and then closing standard input.
Dialogue Dialoguer(const Dossier& dossier, std::string_view entree);

// What one run of the program gave, its three outputs kept apart.
struct Execution {
    std::string sortie;
    std::string erreurs;
    int statut;  // 128 + signal if killed
    long memoire_max_kio;  // the largest of the processes run, the program included
};

// Runs `commande` (argv, run through PATH) in `dossier` with `entree` as its standard input,
// `variables` (NAME=value, or NAME to remove) changed in its environment, and its standard
// output and error each into a file of their own.  A command still running after `secondes`
// has hung: it is killed, which its status (128 + 9) tells.
Execution Executer(const Dossier& dossier, const std::vector<std::string>& commande, std::string_view entree = "",
                   const std::vector<std::string>& variables = {}, double secondes = 60);

// The same for the program with `arguments`.
Execution Lancer(const Dossier& dossier, const std::vector<std::string>& arguments, std::string_view entree = "",
                 const std::vector<std::string>& variables = {});

// The environment entry that puts the folder's own `clear` first on PATH.
std::string Path_avec(const Dossier& dossier);

// Whether the program was built with AddressSanitizer, which makes its memory figures
// meaningless (the test helpers are compiled with STATS_TEXTE_SANITIZE then).
inline bool Avec_sanitizers()
{
#ifdef STATS_TEXTE_SANITIZE
    return true;
#else
    return false;
#endif
}

// Whether a shell command runs here and succeeds (a tool that a test needs, a locale).
bool Commande_disponible(const std::string& commande);

// The program's path, as the build gives it.
std::string Programme();

// The arguments `a`, then those of `b`.
std::vector<std::string> Avec(std::vector<std::string> a, const std::vector<std::string>& b);

// The lines of `texte`, without their line feeds.
std::vector<std::string> Lignes(const std::string& texte);

// The tab-separated fields of a line.
std::vector<std::string> Champs(const std::string& ligne);

// The two ways a shell may hand SIGPIPE to the program: at its default, or ignored (a prefix
// for `sh -c`).
inline const std::vector<std::string> MODES_SIGPIPE = {"", "trap '' PIPE; "};

// A file of 153,600 words «mot », 614,400 bytes: more than two blocks of the reader.
std::string Ecrire_gros_fichier(const Dossier& dossier, const std::string& nom);

// The prefix that runs a command under strace with `injection` (its -e inject=… value) on the
// system calls that touch `fichier`; empty when strace cannot trace here.
std::vector<std::string> Sous_strace(const std::string& fichier, const std::string& injection);

// A sparse file of `octets` zero bytes, which takes no room on the disk.
std::string Ecrire_fichier_creux(const Dossier& dossier, const std::string& nom, std::uint64_t octets);

// Memory that does not grow with the text: at its peak under 10 MiB, and 512 KiB more for
// each processor, since the program counts on every one that it may run on and each thread
// has its own tables, buffer and stack.  Not checked under AddressSanitizer, whose shadow
// memory makes the figure meaningless.
void Verifier_memoire_bornee(long memoire_max_kio);

// The prefix that runs the program as a user who cannot read what root can: none for a user
// who is not root; for root, setpriv to an unprivileged user, the folder opened to that user.
// Empty with `possible` false when the program cannot run that way here.
struct Sans_privilege {
    std::vector<std::string> prefixe;
    bool possible;
};
Sans_privilege Preparer_sans_privilege(const Dossier& dossier);

// The first processor that this process may run on (taskset and containers may leave out 0).
int Premier_processeur();
