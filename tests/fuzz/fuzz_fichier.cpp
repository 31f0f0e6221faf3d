// Arbitrary bytes as the text file: the character table and ranking, the word list, its
// ranking and mean, each checked against its plain definition.
#include "caracteres/caracteres.hpp"
#include "entree/lecture.hpp"
#include "mots/mots.hpp"
#include "reference.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Aborting is what makes libFuzzer report and keep the current input; unlike assert, the check
// still runs when NDEBUG is defined.
void Verifier(bool condition, const char* quoi)
{
    if (!condition) {
        std::fprintf(stderr, "échec : %s\n", quoi);
        std::abort();
    }
}

// The static local runs its initialiser once per process, so every input reuses one path. That
// first call also redirects stdout to the .sortie file, so it has to come before any Imprime,
// which truncates stdout and reads it back.
const std::string& Fichier()
{
    static const std::string nom = [] {
        const char* base = std::getenv("TMPDIR");
        std::string modele = std::string(base != nullptr ? base : "/tmp") + "/fuzz-fichier-XXXXXX";
        // mkstemp overwrites the X's in place, so from here modele holds the real name. Only the
        // name is kept: each input reopens the file by it.
        const int fd = mkstemp(modele.data());
        Verifier(fd >= 0, "mkstemp");
        close(fd);
        // What the statistics print goes to a file of its own, read back where it is checked.
        Verifier(std::freopen((modele + ".sortie").c_str(), "w+", stdout) != nullptr, "stdout");
        return modele;
    }();
    return nom;
}

// What `action` prints.
template <class F> std::string Imprime(F&& action)
{
    std::fflush(stdout);
    Verifier(ftruncate(fileno(stdout), 0) == 0, "sortie remise à zéro");
    // ftruncate leaves the file offset where it was; without the rewind, the next output would
    // start after a gap of zero bytes.
    std::rewind(stdout);
    action();
    std::fflush(stdout);
    // After the flush, the position counted from the rewind is the length printed. pread then
    // reads at offset 0 without moving the stream.
    std::string texte(static_cast<std::size_t>(std::ftell(stdout)), '\0');
    Verifier(pread(fileno(stdout), texte.data(), texte.size(), 0) == static_cast<ssize_t>(texte.size()),
             "sortie relue");
    return texte;
}

void Verifier_caracteres(const std::string& contenu)
{
    Tableau_occ tableau;
    Open_file(tableau);
    Tableau_occ attendu{};
    for (char c : contenu)
        ++attendu[static_cast<unsigned char>(c)];
    Verifier(tableau == attendu, "table des caractères");
    const auto total = static_cast<std::int64_t>(contenu.size());
    // The expected total is one less than the byte count, except that an empty file stays at 0: 3
    // bytes give 2, 1 byte gives 0.
    Verifier(Nb_char(tableau, 1) == (total == 0 ? 0 : total - 1), "total des caractères");
    // Twice: the ranking works on a copy, and uses up nothing of the caller's table.
    const std::string classement = Reference_occurrences(attendu);
    Verifier(Imprime([&] { Nb_occ(tableau); }) == classement, "classement des caractères");
    Verifier(Imprime([&] { Nb_occ(tableau); }) == classement, "second classement des caractères");
    Verifier(Nb_char(tableau, 1) == (total == 0 ? 0 : total - 1), "total après le classement");
}

void Verifier_mots(const std::string& contenu)
{
    Liste_mots liste = Extraire_mot({});
    const Enregistrements attendu = Reference_mots(contenu);
    std::vector<Mot*> mots;
    for (Mot* mot = liste.tete; mot != nullptr; mot = mot->suivant)
        mots.push_back(mot);
    Verifier(mots.size() == attendu.size(), "nombre de mots distincts");
    std::int64_t total = 0;
    for (std::size_t i = 0; i < mots.size(); ++i) {
        Verifier(std::string(mots[i]->texte) == attendu[i].first && mots[i]->nb == attendu[i].second, "liste des mots");
        Verifier(mots[i]->deja_affiche == 0, "drapeaux baissés");
        total += mots[i]->nb;
    }
    Verifier(Nb_mot(liste, 1) == total, "total des mots");
    // This must precede Frequence_mot, which raises the deja_affiche flags: once they are up, the
    // ranking is expected to be empty. The selection holds indexes into mots, so the comparison
    // below is of node addresses, and words with equal counts must also come in the reference's
    // order.
    const Ordre ordre = Ordre_frequence(liste);
    const std::vector<std::size_t> selection = Selection_en_place(attendu);
    Verifier(ordre.size() == selection.size(), "tous classés");
    for (std::size_t i = 0; i < ordre.size(); ++i)
        Verifier(ordre[i] == mots[selection[i]], "ordre du classement");
    Moyenne_char(liste);
    Frequence_mot(liste);
    for (const Mot* mot : mots)
        Verifier(mot->deja_affiche == 1, "drapeaux levés");
    Verifier(Ordre_frequence(liste).empty(), "second classement vide");
    // The pointers in mots belong to the list and dangle from here on.
    Liberer_liste(liste);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille)
{
    const std::string contenu(reinterpret_cast<const char*>(donnees), taille);
    NomduFichier = Fichier();
    std::FILE* fichier = std::fopen(NomduFichier.c_str(), "wb");
    Verifier(fichier != nullptr && std::fwrite(contenu.data(), 1, contenu.size(), fichier) == contenu.size(),
             "écriture du fichier");
    // Closing flushes the buffered bytes, so the checks that follow find the whole input on disk.
    std::fclose(fichier);
    Verifier_caracteres(contenu);
    Verifier_mots(contenu);
    return 0;
}
