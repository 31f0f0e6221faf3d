/*
 * Runs commands as child processes in scratch directories and collects what they print, how they
 * end and how much memory they took. A one-shot run goes through files for its three streams,
 * while a session talks to a live child over pipes or a pseudo-terminal. Both kinds of child end
 * in Remplacer, which sets directory and environment before the exec, and both parents reap
 * through Attendre_fin. A session is used in order: send, close the input, finish; its memory
 * figure is set only by that last step.
 */
#include "outils.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

Dossier::Dossier()
{
    const char* base = std::getenv("TMPDIR");
    std::string modele = std::string(base != nullptr ? base : "/tmp") + "/stats-texte-XXXXXX";
    // mkdtemp overwrites the six X in place, so modele holds the real path only after this call.
    // The directory it makes is open to its owner alone.
    if (mkdtemp(modele.data()) == nullptr)
        throw std::runtime_error("mkdtemp");
    chemin_ = modele;
}

Dossier::~Dossier()
{
    // The error_code overloads keep a failed clean-up from throwing out of the destructor.
    std::error_code ignore;
    // A test may have taken the read right away; give it back so that removal works.
    std::filesystem::permissions(chemin_, std::filesystem::perms::owner_all, ignore);
    std::filesystem::remove_all(chemin_, ignore);
}

std::string Dossier::ecrire(std::string_view nom, std::string_view octets) const
{
    std::string chemin = *this / nom;
    std::ofstream flux(chemin, std::ios::binary | std::ios::trunc);
    // Written by length, so zero bytes inside the contents reach the file. The stream closes on
    // return, before the caller can use the path.
    flux.write(octets.data(), static_cast<std::streamsize>(octets.size()));
    return chemin;
}

// A child runs this script as clear only if its PATH puts this directory first, as Path_avec does.
void Dossier::ajouter_clear() const
{
    // Quiet when its output has gone: what the program says is what a test reads on stderr.
    ecrire("clear", "#!/bin/sh\nprintf '[clear]\\n' 2>/dev/null\n");
    std::filesystem::permissions(*this / "clear", std::filesystem::perms::owner_all);
}

// A file that cannot be opened reads as an empty string.
std::string Lire_tout(const std::string& chemin)
{
    std::ifstream flux(chemin, std::ios::binary);
    std::ostringstream contenu;
    contenu << flux.rdbuf();
    return contenu.str();
}

bool Commande_disponible(const std::string& commande)
{
    return std::system((commande + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Programme()
{
    return STATS_TEXTE_EXE;
}

namespace {

std::string_view Nom_de_variable(std::string_view variable)
{
    // "PATH=/bin" gives "PATH"; with no equals sign find returns npos and the whole string is the
    // name.
    return variable.substr(0, variable.find('='));
}

// The test's environment, with each of `variables` set (NAME=value) or removed (NAME).
std::vector<std::string> Environnement(const std::vector<std::string>& variables)
{
    std::vector<std::string> resultat;
    for (char** v = environ; *v != nullptr; ++v) {
        const std::string_view entree(*v);
        bool changee = false;
        for (const std::string& variable : variables)
            changee = changee || Nom_de_variable(entree) == Nom_de_variable(variable);
        if (!changee)
            resultat.emplace_back(entree);
    }
    // A bare name such as "TMPDIR" has already had its effect above: the inherited entry was
    // dropped and nothing replaces it here.
    for (const std::string& variable : variables)
        if (variable.find('=') != std::string::npos)
            resultat.push_back(variable);
    return resultat;
}

// Called only in a forked child, and it must not return, or a second copy of the test would carry
// on. Status 126 means the directory could not be entered, 127 that the exec failed. _exit skips
// the exit handlers and buffered output copied from the parent.
[[noreturn]] void Remplacer(const std::string& dossier, const std::vector<std::string>& variables,
                            std::vector<std::string> mots)
{
    if (chdir(dossier.c_str()) != 0)
        _exit(126);
    std::vector<std::string> env = Environnement(variables);
    // These pointers lead into the strings of env, which must stay alive and unchanged until the
    // exec.
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    argv.reserve(mots.size() + 1);
    for (std::string& m : mots)
        argv.push_back(m.data());
    argv.push_back(nullptr);
    // The test ignores SIGPIPE for itself; the program starts as a shell would start it.
    std::signal(SIGPIPE, SIG_DFL);
    // PATH of the child decides which clear runs, and which prefix command is found.
    for (const std::string& e : env)
        if (e.rfind("PATH=", 0) == 0)
            setenv("PATH", e.c_str() + 5, 1);
    // execvpe looks the command up in the caller's own PATH, not in the one in envp, hence the
    // setenv just before.
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
}

// Waits for the child to end and returns its status, 128 + signal if killed.  A child still
// running at `limite` has hung: it is killed, and its status says so.
template <class Instant> int Attendre_fin(pid_t pid, Instant limite, struct rusage& ressources)
{
    int statut = 0;
    // With WNOHANG, wait4 gives 0 while the child still runs, so the loop looks again about every
    // 5 ms.
    while (wait4(pid, &statut, WNOHANG, &ressources) == 0) {
        if (std::chrono::steady_clock::now() > limite) {
            kill(pid, SIGKILL);
            wait4(pid, &statut, 0, &ressources);
            break;
        }
        poll(nullptr, 0, 5);
    }
    // A child killed at the limit gives 128 + 9 = 137.
    return WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
}

[[noreturn]] void Executer(const std::string& dossier, const std::vector<std::string>& variables,
                           const std::vector<std::string>& prefixe)
{
    std::vector<std::string> mots = prefixe;
    mots.push_back(Programme());
    Remplacer(dossier, variables, mots);
}

}  // namespace

Execution Executer(const Dossier& dossier, const std::vector<std::string>& commande, std::string_view entree,
                   const std::vector<std::string>& variables, double secondes)
{
    // Plain files hold any amount of output, so the parent can simply wait without draining a
    // pipe. The names are fixed: the next run in the same directory overwrites them.
    const std::string fichier_entree = dossier.ecrire(".entree", entree);
    const std::string fichier_sortie = dossier / ".sortie";
    const std::string fichier_erreurs = dossier / ".erreurs";
    const pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork");
    if (pid == 0) {
        // Opened before Remplacer changes directory, so a relative path would still resolve from
        // the test's own directory.
        const int e = open(fichier_entree.c_str(), O_RDONLY);
        const int s = open(fichier_sortie.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int r = open(fichier_erreurs.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (e < 0 || s < 0 || r < 0)
            _exit(126);
        dup2(e, 0);
        dup2(s, 1);
        dup2(r, 2);
        Remplacer(dossier.chemin(), variables, commande);
    }
    struct rusage ressources { };
    // Adding a duration in double gives a time point of another type than the clock's own, which
    // is why Attendre_fin is a template on it.
    const int statut
        = Attendre_fin(pid, std::chrono::steady_clock::now() + std::chrono::duration<double>(secondes), ressources);
    return {Lire_tout(fichier_sortie), Lire_tout(fichier_erreurs), statut, ressources.ru_maxrss};
}

Execution Lancer(const Dossier& dossier, const std::vector<std::string>& arguments, std::string_view entree,
                 const std::vector<std::string>& variables)
{
    std::vector<std::string> commande = {Programme()};
    commande.insert(commande.end(), arguments.begin(), arguments.end());
    return Executer(dossier, commande, entree, variables);
}

Session::Session(const std::string& dossier, const std::vector<std::string>& variables, bool terminal,
                 const std::vector<std::string>& prefixe)
    : terminal_(terminal)
{
    // Ignored for the whole test process: writing to a child that has gone then fails with EPIPE,
    // and envoyer returns, instead of the signal killing the test.
    std::signal(SIGPIPE, SIG_IGN);
    if (terminal) {
        int maitre = -1;
        struct winsize taille { };
        taille.ws_row = 50;
        taille.ws_col = 200;
        pid_ = forkpty(&maitre, nullptr, nullptr, &taille);
        if (pid_ < 0)
            throw std::runtime_error("forkpty");
        if (pid_ == 0)
            Executer(dossier, variables, prefixe);
        // One descriptor serves both directions here. Equality of entree_ and lecture_ is what the
        // other methods test, to poll it once and close it once.
        entree_ = maitre;
        lecture_ = maitre;
        fcntl(maitre, F_SETFL, fcntl(maitre, F_GETFL) | O_NONBLOCK);
        return;
    }
    int vers_enfant[2];
    int depuis_enfant[2];
    // Close-on-exec removes the child's spare pipe ends; the copies dup2 puts on 0 and 1 do not
    // carry the flag. Were the child to keep the write end of its own input, it would never see
    // end of file.
    if (pipe2(vers_enfant, O_CLOEXEC) != 0 || pipe2(depuis_enfant, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork");
    if (pid_ == 0) {
        dup2(vers_enfant[0], 0);
        dup2(depuis_enfant[1], 1);
        Executer(dossier, variables, prefixe);
    }
    // The parent must drop the child's ends too: holding the write end of the output would keep
    // reads from ever reporting its end.
    close(vers_enfant[0]);
    close(depuis_enfant[1]);
    entree_ = vers_enfant[1];
    lecture_ = depuis_enfant[0];
    fcntl(entree_, F_SETFL, fcntl(entree_, F_GETFL) | O_NONBLOCK);
}

Session::~Session()
{
    // terminer sets pid_ to -1 once the child is reaped, so a number the system may have reused is
    // not signalled here.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (entree_ >= 0 && entree_ != lecture_)
        close(entree_);
    if (lecture_ >= 0)
        close(lecture_);
}

void Session::envoyer(std::string_view octets)
{
    // Output is drained while input is written, so that neither side can block the other.
    while (!octets.empty()) {
        pollfd attente[2] = {{entree_, POLLOUT, 0}, {lecture_, POLLIN, 0}};
        const nfds_t nombre = entree_ == lecture_ ? 1 : 2;
        if (entree_ == lecture_)
            attente[0].events |= POLLIN;
        // Ten seconds with neither side ready ends the call, leaving the rest unsent.
        if (poll(attente, nombre, 10000) <= 0)
            return;
        // The last entry is the one that asks for POLLIN: index 1 with pipes, index 0 on a
        // terminal.
        if ((attente[nombre - 1].revents & POLLIN) != 0 && !lire_un_peu(0))
            return;
        if ((attente[0].revents & (POLLERR | POLLHUP)) != 0 && (attente[0].revents & POLLOUT) == 0)
            return;
        if ((attente[0].revents & POLLOUT) == 0)
            continue;
        const std::size_t morceau = std::min<std::size_t>(octets.size(), terminal_ ? 256 : 65536);
        ssize_t n = write(entree_, octets.data(), morceau);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return;
        // A write may take only part of the piece; the remainder goes out on the next turn.
        octets.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Needs a live child: once terminer has run, pid_ is -1, no such status file exists, and the
// result is -1.
long Session::memoire_de_pointe_kio() const
{
    std::ifstream etat("/proc/" + std::to_string(pid_) + "/status");
    for (std::string ligne; std::getline(etat, ligne);)
        if (ligne.rfind("VmHWM:", 0) == 0)
            return std::stol(ligne.substr(6));
    return -1;
}

void Session::fermer_entree()
{
    if (terminal_) {
        // At the start of a line, the terminal's end-of-file character ends the input.
        envoyer("\x04");
        return;
    }
    if (entree_ >= 0)
        close(entree_);
    entree_ = -1;
}

// False means that the output has ended or cannot be read. True does not promise new bytes: a
// timeout or an interrupted read gives it too, so callers loop against their own deadline.
bool Session::lire_un_peu(int millisecondes)
{
    pollfd attente{lecture_, POLLIN, 0};
    if (poll(&attente, 1, millisecondes) <= 0)
        return true;
    char tampon[65536];
    ssize_t n = read(lecture_, tampon, sizeof tampon);
    if (n < 0 && errno == EINTR)
        return true;
    // A pseudo-terminal reports the end of its slave side with EIO.
    if (n <= 0)
        return false;
    sortie.append(tampon, static_cast<std::size_t>(n));
    return true;
}

// Returns the position just past the text, ready to be the next call's depuis: an 8-byte text
// found at 10 gives 18. The search restarts from depuis after each read, so text split between two
// reads is still found. npos means the time ran out or the output ended.
std::size_t Session::attendre(std::string_view texte, std::size_t depuis, double secondes)
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::duration<double>(secondes);
    for (;;) {
        std::size_t trouve = sortie.find(texte, depuis);
        if (trouve != std::string::npos)
            return trouve + texte.size();
        if (std::chrono::steady_clock::now() > limite || !lire_un_peu(100))
            return std::string::npos;
    }
}

int Session::terminer(double secondes)
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::duration<double>(secondes);
    // Output is drained before the wait, since a child blocked on a full pipe would never exit.
    // Both stages share one deadline.
    while (std::chrono::steady_clock::now() < limite && lire_un_peu(100)) { }
    // The output can end a little before the process does (a tracer outlives its tracee).
    struct rusage ressources { };
    const int statut = Attendre_fin(pid_, limite, ressources);
    memoire_max_kio = ressources.ru_maxrss;
    pid_ = -1;
    return statut;
}

std::string Ecrire_gros_fichier(const Dossier& dossier, const std::string& nom)
{
    std::string contenu;
    // 153,600 times 4 bytes makes 614,400 bytes, or 600 KiB.
    for (int i = 0; i < 153'600; ++i)
        contenu += "mot ";
    return dossier.ecrire(nom, contenu);
}

// Gives the words to put before a command so that the injection touches only system calls on this
// file. Empty when strace cannot trace here, which callers must tell apart from a usable prefix.
std::vector<std::string> Sous_strace(const std::string& fichier, const std::string& injection)
{
    if (!Commande_disponible("strace -o /dev/null true"))
        return {};
    return {"strace", "-o", "/dev/null", "-P", fichier, "-e", "inject=" + injection};
}

std::string Ecrire_fichier_creux(const Dossier& dossier, const std::string& nom, std::uint64_t octets)
{
    const std::string chemin = dossier.ecrire(nom, "");
    // Growing the file writes no data: the added range reads as zero bytes.
    std::filesystem::resize_file(chemin, octets);
    return chemin;
}

namespace {

// Counts the processors this process may run on, not those of the machine.
int Processeurs_permis()
{
    cpu_set_t permis;
    CPU_ZERO(&permis);
    if (sched_getaffinity(0, sizeof permis, &permis) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&permis));
}

}  // namespace

void Verifier_memoire_bornee(long memoire_max_kio)
{
    if (!Avec_sanitizers()) {
        // In KiB: with 4 processors the bound is 10,240 + 2,048 = 12,288.
        EXPECT_LT(memoire_max_kio, 10 * 1024 + 512 * Processeurs_permis());
    }
}

Sans_privilege Preparer_sans_privilege(const Dossier& dossier)
{
    // Without root there is nothing to give up, so the prefix is empty and the answer is still
    // true; false means that the switch of user does not work here.
    if (geteuid() != 0)
        return {{}, true};
    // The build may sit where that user cannot reach it.
    if (!Commande_disponible("setpriv --reuid=65534 --regid=65534 --clear-groups " + Programme() + " -V </dev/null"))
        return {{}, false};
    namespace fs = std::filesystem;
    const auto lire_et_entrer = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec
        | fs::perms::others_read | fs::perms::others_exec;
    // mkdtemp left the directory closed to other users; they may now enter and read it, but not
    // write.
    fs::permissions(dossier.chemin(), lire_et_entrer);
    std::error_code ignore;
    fs::permissions(dossier / "clear", lire_et_entrer, ignore);
    return {{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"}, true};
}

int Premier_processeur()
{
    cpu_set_t permis;
    CPU_ZERO(&permis);
    if (sched_getaffinity(0, sizeof permis, &permis) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &permis))
                return cpu;
    return 0;
}

std::string Path_avec(const Dossier& dossier)
{
    const char* path = std::getenv("PATH");
    return "PATH=" + dossier.chemin() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
}

Dialogue Dialoguer(const Dossier& dossier, std::string_view entree)
{
    Session session(dossier.chemin(), {Path_avec(dossier)});
    session.envoyer(entree);
    session.fermer_entree();
    // Must come before the result is built, as it completes sortie and sets memoire_max_kio.
    const int statut = session.terminer();
    return {session.sortie, statut, session.memoire_max_kio};
}

std::vector<std::string> Avec(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A final newline adds no empty line: "a\nb\n" gives two lines, "a\n\nb" three.
std::vector<std::string> Lignes(const std::string& texte)
{
    std::vector<std::string> lignes;
    std::stringstream flux(texte);
    for (std::string ligne; std::getline(flux, ligne);)
        lignes.push_back(ligne);
    return lignes;
}

// Inner empty fields are kept, but a trailing tab adds none, and an empty line gives no field at
// all, so check before taking index 0.
std::vector<std::string> Champs(const std::string& ligne)
{
    std::vector<std::string> champs;
    std::stringstream flux(ligne);
    for (std::string champ; std::getline(flux, champ, '\t');)
        champs.push_back(champ);
    return champs;
}
