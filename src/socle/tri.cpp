#include "socle/tri.hpp"

#include "socle/sortie.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace {

// The runs merged at once share this for the buffers they are read through, each one's
// between these bounds: runs beyond what the smallest buffers allow are merged into fewer
// first, which writes the whole again.
constexpr std::size_t MEMOIRE_DE_LA_FUSION = std::size_t{16} << 20;
constexpr std::size_t TAMPON_AU_MOINS = std::size_t{4} << 10;
constexpr std::size_t TAMPON_AU_PLUS = std::size_t{64} << 10;

std::string_view Cle_de(const Tri& tri, const Tri::Enregistrement& e)
{
    return std::string_view(tri.octets).substr(e.debut, e.cle);
}

// Negative, zero or positive as a comes before b, with b, or after it, byte by byte.
int Comparer(std::string_view a, std::string_view b)
{
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (c != 0)
        return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

bool Avant(std::string_view a, std::string_view b)
{
    return Comparer(a, b) < 0;
}

void Trier_en_memoire(Tri& tri)
{
    std::stable_sort(tri.enregistrements.begin(), tri.enregistrements.end(),
                     [&](const Tri::Enregistrement& a, const Tri::Enregistrement& b) {
                         return Avant(Cle_de(tri, a), Cle_de(tri, b));
                     });
}

bool Ecrire_enregistrement(std::FILE* fichier, std::string_view cle, std::string_view charge)
{
    const auto c = static_cast<std::uint32_t>(cle.size());
    const auto n = static_cast<std::uint32_t>(charge.size());
    return std::fwrite(&c, sizeof c, 1, fichier) == 1 && std::fwrite(&n, sizeof n, 1, fichier) == 1
        && (c == 0 || std::fwrite(cle.data(), 1, c, fichier) == c)
        && (n == 0 || std::fwrite(charge.data(), 1, n, fichier) == n);
}

void Noter(Tri& tri)
{
    if (tri.erreur == 0)
        tri.erreur = errno != 0 ? errno : EIO;
}

// The run in memory, sorted, after the runs already spilled.
bool Deverser(Tri& tri)
{
    if (tri.series == nullptr && (tri.series = Fichier_temporaire()) == nullptr) {
        Noter(tri);
        return false;
    }
    Trier_en_memoire(tri);
    for (const Tri::Enregistrement& e : tri.enregistrements)
        if (!Ecrire_enregistrement(tri.series, Cle_de(tri, e),
                                   std::string_view(tri.octets).substr(e.debut + e.cle, e.charge))) {
            Noter(tri);
            return false;
        }
    const long fin = std::ftell(tri.series);
    if (fin < 0) {
        Noter(tri);
        return false;
    }
    tri.bornes.push_back(static_cast<std::uint64_t>(fin));
    tri.octets.clear();
    tri.enregistrements.clear();
    return true;
}

// One run: spilled, read back a buffer at a time; or a sort's records in memory, sorted.
struct Serie {
    int descripteur = -1;
    std::uint64_t position = 0;
    std::uint64_t fin = 0;
    std::vector<char> tampon;
    std::size_t taille_du_tampon = TAMPON_AU_PLUS;
    std::size_t lu = 0;  // in tampon
    std::size_t rempli = 0;
    std::string cle_lue;
    std::string charge_lue;
    const Tri* memoire = nullptr;
    std::size_t suivant = 0;  // in memoire
    // The record at hand, and its key's first bytes as a number, which decide most comparisons.
    std::string_view cle;
    std::string_view charge;
    std::uint64_t tete = 0;
};

// `n` bytes of the run into `vers`; false at its end or on a read error (errno set).
bool Lire_de_la_serie(Serie& s, char* vers, std::size_t n)
{
    while (n > 0) {
        if (s.lu == s.rempli) {
            const std::uint64_t reste = s.fin - s.position;
            if (reste == 0) {
                errno = EIO;
                return false;
            }
            s.tampon.resize(s.taille_du_tampon);
            const auto voulu = static_cast<std::size_t>(std::min<std::uint64_t>(reste, s.tampon.size()));
            const ssize_t lus = pread(s.descripteur, s.tampon.data(), voulu, static_cast<off_t>(s.position));
            if (lus <= 0) {
                if (lus == 0)
                    errno = EIO;
                if (errno == EINTR)
                    continue;
                return false;
            }
            s.position += static_cast<std::uint64_t>(lus);
            s.lu = 0;
            s.rempli = static_cast<std::size_t>(lus);
        }
        const std::size_t pris = std::min(n, s.rempli - s.lu);
        std::memcpy(vers, s.tampon.data() + s.lu, pris);
        s.lu += pris;
        vers += pris;
        n -= pris;
    }
    return true;
}

bool Fin_de_serie(const Serie& s)
{
    return s.lu == s.rempli && s.position == s.fin;
}

std::uint64_t Tete(std::string_view cle)
{
    std::uint64_t tete = 0;
    for (std::size_t i = 0; i < 8; ++i)
        tete = tete << 8 | (i < cle.size() ? static_cast<unsigned char>(cle[i]) : 0U);
    return tete;
}

bool Avancer_en_memoire(Serie& s)
{
    const Tri& tri = *s.memoire;
    if (s.suivant == tri.enregistrements.size())
        return false;
    const Tri::Enregistrement& e = tri.enregistrements[s.suivant++];
    s.cle = Cle_de(tri, e);
    s.charge = std::string_view(tri.octets).substr(e.debut + e.cle, e.charge);
    s.tete = Tete(s.cle);
    return true;
}

// The run's next record into cle and charge; false at its end, or with errno on a failure.
bool Avancer(Serie& s, bool& erreur)
{
    if (s.memoire != nullptr)
        return Avancer_en_memoire(s);
    if (Fin_de_serie(s))
        return false;
    std::uint32_t c = 0;
    std::uint32_t n = 0;
    if (!Lire_de_la_serie(s, reinterpret_cast<char*>(&c), sizeof c)
        || !Lire_de_la_serie(s, reinterpret_cast<char*>(&n), sizeof n)) {
        erreur = true;
        return false;
    }
    // A record whole in the buffer is read where it lies, which its view may use until the
    // run advances again: most are, and the copies were a fifth of the merge.
    if (s.rempli - s.lu >= std::size_t{c} + n) {
        const char* p = s.tampon.data() + s.lu;
        s.cle = std::string_view(p, c);
        s.charge = std::string_view(p + c, n);
        s.lu += std::size_t{c} + n;
    } else {
        s.cle_lue.resize(c);
        s.charge_lue.resize(n);
        if (!Lire_de_la_serie(s, s.cle_lue.data(), c) || !Lire_de_la_serie(s, s.charge_lue.data(), n)) {
            erreur = true;
            return false;
        }
        s.cle = s.cle_lue;
        s.charge = s.charge_lue;
    }
    s.tete = Tete(s.cle);
    return true;
}

// Runs merged: the least key next, of equal keys the earlier run's.  The heap holds each
// run's key's first bytes beside it, so that most comparisons look at nothing else.
struct Fusion {
    std::vector<Serie> series;
    struct Tete {
        std::uint64_t tete;
        std::size_t serie;
    };
    std::vector<Tete> tas;  // a heap of the runs that still hold a record, the least first
    bool erreur = false;
};

bool Avant_dans_le_tas(const Fusion& f, const Fusion::Tete& a, const Fusion::Tete& b)
{
    if (a.tete != b.tete)
        return a.tete < b.tete;
    // Keys that share their first bytes are common: one comparison of the rest, not two.
    const int c = Comparer(f.series[a.serie].cle, f.series[b.serie].cle);
    return c < 0 || (c == 0 && a.serie < b.serie);
}

// The element at `i` moved down to where it belongs.
void Descendre(Fusion& f, std::size_t i)
{
    const std::size_t n = f.tas.size();
    const Fusion::Tete element = f.tas[i];
    for (;;) {
        std::size_t fils = 2 * i + 1;
        if (fils >= n)
            break;
        if (fils + 1 < n && Avant_dans_le_tas(f, f.tas[fils + 1], f.tas[fils]))
            ++fils;
        if (!Avant_dans_le_tas(f, f.tas[fils], element))
            break;
        f.tas[i] = f.tas[fils];
        i = fils;
    }
    f.tas[i] = element;
}

// A run: where it lies spilled, or the sort whose records in memory it is.
struct Portion {
    int descripteur;
    std::uint64_t debut;
    std::uint64_t fin;
    const Tri* memoire = nullptr;
};

void Commencer_la_fusion(Fusion& f, const Portion* portions, std::size_t n)
{
    f.series.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        Serie& s = f.series[i];
        s.descripteur = portions[i].descripteur;
        s.position = portions[i].debut;
        s.fin = portions[i].fin;
        s.memoire = portions[i].memoire;
        s.taille_du_tampon = std::clamp(MEMOIRE_DE_LA_FUSION / n, TAMPON_AU_MOINS, TAMPON_AU_PLUS);
    }
    for (std::size_t i = 0; i < f.series.size(); ++i)
        if (Avancer(f.series[i], f.erreur))
            f.tas.push_back({f.series[i].tete, i});
    for (std::size_t i = f.tas.size() / 2; i-- > 0;)
        Descendre(f, i);
}

// The least record: its run is at the top of the heap, to be advanced by Reprendre.
bool Prochain(Fusion& f, std::size_t& serie)
{
    if (f.tas.empty() || f.erreur)
        return false;
    serie = f.tas.front().serie;
    return true;
}

void Reprendre(Fusion& f)
{
    Fusion::Tete& haut = f.tas.front();
    if (Avancer(f.series[haut.serie], f.erreur)) {
        haut.tete = f.series[haut.serie].tete;
    } else {
        haut = f.tas.back();
        f.tas.pop_back();
    }
    if (!f.tas.empty())
        Descendre(f, 0);
}

// While the runs are too many to merge at once, each group of them is merged into one run of
// a new file, which `reduit` then holds.
bool Reduire_les_series(std::vector<Portion>& portions, std::size_t au_plus, std::FILE*& reduit, int& erreur)
{
    while (portions.size() > au_plus) {
        std::FILE* nouveau = Fichier_temporaire();
        if (nouveau == nullptr) {
            erreur = errno;
            return false;
        }
        std::vector<Portion> reduites;
        for (std::size_t de = 0; de < portions.size(); de += au_plus) {
            Fusion f;
            Commencer_la_fusion(f, portions.data() + de, std::min(portions.size() - de, au_plus));
            bool ecrit = true;
            for (std::size_t s = 0; ecrit && Prochain(f, s); Reprendre(f))
                ecrit = Ecrire_enregistrement(nouveau, f.series[s].cle, f.series[s].charge);
            const long fin = std::ftell(nouveau);
            if (f.erreur || !ecrit || fin < 0 || std::fflush(nouveau) != 0) {
                erreur = errno != 0 ? errno : EIO;
                std::fclose(nouveau);
                return false;
            }
            const std::uint64_t debut = reduites.empty() ? 0 : reduites.back().fin;
            reduites.push_back({fileno(nouveau), debut, static_cast<std::uint64_t>(fin)});
        }
        if (reduit != nullptr)
            std::fclose(reduit);
        reduit = nouveau;
        portions = std::move(reduites);
    }
    return true;
}

}  // namespace

struct Lecture_triee {
    Tri* tri;  // the first sort, which takes any failure
    Fusion fusion;
    std::FILE* reduit = nullptr;  // the runs merged into fewer, when they were too many
    bool commence = false;
    ~Lecture_triee()
    {
        if (reduit != nullptr)
            std::fclose(reduit);
    }
    Lecture_triee() = default;
    Lecture_triee(const Lecture_triee&) = delete;
    Lecture_triee& operator=(const Lecture_triee&) = delete;
};

bool Trier(Tri& tri, std::string_view cle, std::string_view charge)
{
    if (tri.erreur != 0)
        return false;
    const std::size_t taille = cle.size() + charge.size() + sizeof(Tri::Enregistrement);
    const std::size_t tenu = tri.octets.size() + tri.enregistrements.size() * sizeof(Tri::Enregistrement);
    if (!tri.enregistrements.empty() && tenu + taille > tri.memoire && !Deverser(tri))
        return false;
    if (tri.octets.capacity() == 0)
        tri.octets.reserve(tri.memoire / 2);
    tri.triee = false;
    tri.enregistrements.push_back(
        {tri.octets.size(), static_cast<std::uint32_t>(cle.size()), static_cast<std::uint32_t>(charge.size())});
    tri.octets.append(cle);
    tri.octets.append(charge);
    return true;
}

void Trier_la_memoire(Tri& tri)
{
    if (!tri.triee)
        Trier_en_memoire(tri);
    tri.triee = true;
}

namespace {

// Every sort's runs, in the sorts' order: those spilled, then those in memory.
bool Portions_des_tris(Tri* tris, std::size_t n, std::vector<Portion>& portions)
{
    for (std::size_t i = 0; i < n; ++i) {
        Tri& tri = tris[i];
        if (tri.series != nullptr) {
            if (std::fflush(tri.series) != 0) {
                Noter(tris[0]);
                return false;
            }
            for (std::size_t k = 0; k < tri.bornes.size(); ++k)
                portions.push_back({fileno(tri.series), k == 0 ? 0 : tri.bornes[k - 1], tri.bornes[k]});
        }
        Trier_la_memoire(tri);
        if (!tri.enregistrements.empty())
            portions.push_back({-1, 0, 0, &tri});
    }
    return true;
}

}  // namespace

Lecture_triee* Lire_les_tris(Tri* tris, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (tris[i].erreur != 0) {
            tris[0].erreur = tris[i].erreur;
            return nullptr;
        }
    auto lecture = std::make_unique<Lecture_triee>();
    lecture->tri = &tris[0];
    std::vector<Portion> portions;
    if (!Portions_des_tris(tris, n, portions)
        || !Reduire_les_series(portions, tris[0].fusionnees, lecture->reduit, tris[0].erreur))
        return nullptr;
    Commencer_la_fusion(lecture->fusion, portions.data(), portions.size());
    if (lecture->fusion.erreur) {
        Noter(tris[0]);
        return nullptr;
    }
    return lecture.release();
}

bool Suivant_trie(Lecture_triee& lecture, std::string_view& charge)
{
    Fusion& f = lecture.fusion;
    // The record handed last stays readable until the next is asked for.
    if (lecture.commence && !f.tas.empty())
        Reprendre(f);
    lecture.commence = true;
    std::size_t serie = 0;
    if (!Prochain(f, serie)) {
        if (f.erreur)
            Noter(*lecture.tri);
        return false;
    }
    charge = f.series[serie].charge;
    return true;
}

void Fermer_la_lecture(Lecture_triee* lecture)
{
    delete lecture;
}

void Fermer_le_tri(Tri& tri)
{
    if (tri.series != nullptr)
        std::fclose(tri.series);
    tri.series = nullptr;
    std::string().swap(tri.octets);
    std::vector<Tri::Enregistrement>().swap(tri.enregistrements);
    tri.bornes.clear();
}
