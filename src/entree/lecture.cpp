#include "entree/lecture.hpp"

#include "socle/progression.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string NomduFichier;

namespace {

// Large enough that one read() moves a whole block at page-cache speed, small enough to
// stay in the L2 cache, beside the character counters, while the block is counted.
constexpr std::size_t TAILLE_BLOC = std::size_t{256} * 1024;

// The kernel copies into a page-aligned buffer several times faster than into one that
// malloc has offset by its 16-byte header (measured: 0.09 s against 0.42 s per GiB).
struct alignas(4096) Bloc {
    unsigned char octets[TAILLE_BLOC];
};

// The size that the progress line counts against; 0 for a pipe or a terminal, whose end
// cannot be known in advance.
std::uint64_t Taille_attendue(int descripteur)
{
    struct stat etat { };
    if (fstat(descripteur, &etat) != 0 || !S_ISREG(etat.st_mode))
        return 0;
    return static_cast<std::uint64_t>(etat.st_size);
}

}  // namespace

Version Version_du_descripteur(int descripteur)
{
    Version version;
    struct stat etat { };
    if (fstat(descripteur, &etat) != 0 || !S_ISREG(etat.st_mode))
        return version;
    version.ordinaire = true;
    version.taille = static_cast<std::uint64_t>(etat.st_size);
    version.modification = static_cast<std::int64_t>(etat.st_mtim.tv_sec) * 1'000'000'000 + etat.st_mtim.tv_nsec;
    version.blocs = static_cast<std::int64_t>(etat.st_blocks);
    return version;
}

bool Meme_version(const Version& a, const Version& b)
{
    return a.taille == b.taille && a.modification == b.modification;
}

bool Inchange(const Version& avant, int descripteur)
{
    if (!avant.ordinaire)
        return true;
    const Version apres = Version_du_descripteur(descripteur);
    return apres.ordinaire && apres.taille == avant.taille && apres.modification == avant.modification;
}

ssize_t Lire_a(int descripteur, void* tampon, std::size_t n, std::uint64_t position)
{
    for (;;) {
        const ssize_t lu = pread(descripteur, tampon, n, static_cast<off_t>(position));
        if (lu >= 0 || errno != EINTR)
            return lu;
    }
}

// Fills the buffer as far as the text allows, so that every block but the last is whole
// whatever sizes the descriptor hands out (a pipe gives at most 64 KiB at a time).
std::size_t Remplir_tampon(int descripteur, unsigned char* octets, std::size_t taille, Lecture& lecture,
                           Progression& progression, bool& fin)
{
    std::size_t rempli = 0;
    while (rempli < taille) {
        Attendre_lecture(progression, descripteur, lecture.taille);
        const ssize_t n = read(descripteur, octets + rempli, taille - rempli);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            lecture.erreur = errno;
            fin = true;
            break;
        }
        if (n == 0) {
            fin = true;
            break;
        }
        rempli += static_cast<std::size_t>(n);
        lecture.taille += static_cast<std::uint64_t>(n);
        Avancer(progression, lecture.taille);
    }
    return rempli;
}

namespace {

void Passer(Decodage& decodage)
{
    const std::string& sortie = decodage.conversion.sortie;
    if (sortie.empty())
        return;
    decodage.converti += sortie.size();
    decodage.traiter(reinterpret_cast<const unsigned char*>(sortie.data()), sortie.size(), decodage.contexte);
}

}  // namespace

void Regler_decodage(Decodage& decodage, const unsigned char*& octets, std::size_t& n)
{
    if (decodage.choix)
        return;
    decodage.choix = Choisir_encodage(decodage.demande, octets, n);
    decodage.conversion = Commencer_conversion(decodage.choix->encodage);
    // The byte order mark is not part of the text.
    const auto marque = static_cast<std::size_t>(std::min<std::uint64_t>(decodage.choix->encodage.marque, n));
    octets += marque;
    n -= marque;
}

void Convertir_bloc(const unsigned char* octets, std::size_t n, void* contexte)
{
    Decodage& decodage = *static_cast<Decodage*>(contexte);
    Regler_decodage(decodage, octets, n);
    Convertir(decodage.conversion, octets, n, false);
    Passer(decodage);
}

void Finir_decodage(Decodage& decodage, Lecture& lecture)
{
    if (decodage.choix) {
        Convertir(decodage.conversion, nullptr, 0, true);
        Passer(decodage);
    }
    lecture.encodage = decodage.choix;
    lecture.indefinies = decodage.conversion.indefinies;
    lecture.taille = decodage.converti;
}

void Agrandir_le_tube(int descripteur)
{
    struct stat etat { };
    if (fstat(descripteur, &etat) != 0 || !S_ISFIFO(etat.st_mode))
        return;
    for (int taille = 1 << 20; taille > (1 << 16); taille /= 2)
        if (fcntl(descripteur, F_SETPIPE_SZ, taille) >= 0)
            return;
}

Lecture Lire_descripteur(int descripteur, Traiter_bloc traiter, void* contexte)
{
    Agrandir_le_tube(descripteur);
    Lecture lecture;
    lecture.ouvert = true;
    lecture.version = Version_du_descripteur(descripteur);
    const off_t depuis = lecture.version.ordinaire ? lseek(descripteur, 0, SEEK_CUR) : 0;
    // Text typed at the terminal is echoed there: no progress line may write over it.
    Progression progression = Commencer_progression(Taille_attendue(descripteur));
    progression.terminal = progression.terminal && isatty(descripteur) == 0;
    // Left uninitialised: every byte handed on has been read first.
    const std::unique_ptr<Bloc> bloc(new Bloc);
    for (bool fin = false; !fin;) {
        const std::size_t n = Remplir_tampon(descripteur, bloc->octets, TAILLE_BLOC, lecture, progression, fin);
        if (lecture.debut.empty())
            lecture.debut.assign(reinterpret_cast<const char*>(bloc->octets), std::min(n, DEBUT_POUR_DETECTER));
        if (n > 0)
            traiter(bloc->octets, n, contexte);
    }
    Finir_progression(progression);
    // A file that the kernel makes up as it is read has no size to fall short of.
    const std::uint64_t attendu = lecture.version.blocs == 0 || depuis < 0
        ? 0
        : lecture.version.taille - std::min(lecture.version.taille, static_cast<std::uint64_t>(depuis));
    lecture.change = lecture.erreur == 0 && (!Inchange(lecture.version, descripteur) || lecture.taille < attendu);
    return lecture;
}

Lecture Lire_fichier(const std::string& nom, Traiter_bloc traiter, void* contexte)
{
    Lecture lecture;
    // A path cannot hold a zero byte; opening the part before it would read another file.
    if (nom.find('\0') != std::string::npos) {
        lecture.erreur = ENOENT;
        return lecture;
    }
    std::FILE* fichier = std::fopen(nom.c_str(), "r");
    if (fichier == nullptr) {
        lecture.erreur = errno;
        return lecture;
    }
    // Read through its descriptor: whole blocks straight into our buffer, no second copy
    // through stdio.
    lecture = Lire_descripteur(fileno(fichier), traiter, contexte);
    std::fclose(fichier);
    return lecture;
}
