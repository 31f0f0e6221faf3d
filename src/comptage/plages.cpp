#include "comptage/plages.hpp"

#include "entree/lecture.hpp"

#include "mots/decoupage.hpp"
#include "mots/lettres.hpp"
#include "mots/segments.hpp"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Reads bytes [debut, fin) of the file into `tampon`, at most `capacite` of them; 0 at the end
// of the file, which may have shrunk; -1 with errno on failure.
ssize_t Lire_entre(int descripteur, unsigned char* tampon, std::size_t capacite, std::uint64_t debut, std::uint64_t fin)
{
    return Lire_a(descripteur, tampon, static_cast<std::size_t>(std::min<std::uint64_t>(capacite, fin - debut)), debut);
}

// A character begins here: a byte that is no continuation byte, or the third of three, since
// a sequence begun before has then ended or been broken.
std::uint64_t Debut_de_caractere(const unsigned char* octets, std::size_t n, std::uint64_t position)
{
    std::size_t i = 0;
    while (i < n && i < 3 && (octets[i] & 0xC0u) == 0x80u)
        ++i;
    return position + i;
}

// Just past the first byte of t[0, n) that separates words under the byte rule, or n + 1.
std::size_t Apres_un_delimiteur(const unsigned char* t, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (CLASSES[t[i]] == DELIMITEUR)
            return i + 1;
    return n + 1;
}

}  // namespace

Tampon_de_plage Nouveau_tampon_de_plage()
{
    // Left uninitialised: every byte used has been read first.
    return std::make_unique_for_overwrite<Bloc_de_plage>();
}

namespace {

// Whether a character, in UTF-8, separates words under the rule.
bool Separe(const Travail& travail, Decoupe_lettres& lettres, const std::string& utf8)
{
    const auto* octets = reinterpret_cast<const unsigned char*>(utf8.data());
    if (!travail.regle.lettres)
        return utf8.size() == 1 && CLASSES[octets[0]] == DELIMITEUR;
    std::size_t lus = 0;
    return Apres_un_separateur(lettres, octets, utf8.size(), lus) <= utf8.size();
}

// Situer for a text in another encoding: its characters read one at a time, in UTF-8, from
// the one that holds the cut, so that a separator that the cut falls inside is seen.
Depart Situer_converti(int descripteur, const Travail& travail, const Encodage& encodage, std::uint64_t coupure,
                       std::uint64_t limite, std::uint64_t taille, bool mots, Bloc_de_plage& bloc)
{
    unsigned char* tampon = bloc.octets;
    Depart depart;
    const std::uint64_t avant = coupure >= 4 ? coupure - 4 : 0;
    ssize_t lu = Lire_entre(descripteur, tampon, 12, avant, taille);
    if (lu < 0) {
        depart.erreur = errno;
        return depart;
    }
    const auto n = static_cast<std::size_t>(lu);
    const auto ici = static_cast<std::size_t>(coupure - avant);
    depart.caracteres
        = std::min(taille, Debut_d_unite(encodage, tampon + std::min(ici, n), n - std::min(ici, n), coupure));
    if (!mots)
        return depart;
    Conversion conversion = Commencer_conversion(encodage);
    Decoupe_lettres lettres;
    std::string utf8;
    std::size_t lecture = 4096;
    for (std::uint64_t debut = Caractere_contenant(encodage, tampon, n, avant, coupure); debut < limite;
         lecture = std::min(2 * lecture, TAILLE_BLOC_DE_PLAGE)) {
        lu = Lire_entre(descripteur, tampon, lecture, debut, std::min(taille, limite + 8));
        if (lu <= 0) {
            depart.erreur = lu < 0 ? errno : 0;
            return depart;
        }
        const auto m = static_cast<std::size_t>(lu);
        std::size_t i = 0;
        while (i < m && debut + i < limite) {
            const std::size_t k = Convertir_un_caractere(conversion, tampon + i, m - i, utf8);
            if (k == 0)
                break;
            i += k;
            if (debut + i > coupure && Separe(travail, lettres, utf8)) {
                if (debut + i <= limite)
                    depart.mots = debut + i;
                return depart;
            }
        }
        // A character that the block cut is read whole from the next one.
        if (i == 0)
            return depart;
        debut += i;
    }
    return depart;
}

// The words of a range begin at `debut` in the text; its segments, if any, anew.
void Commencer_les_mots(Passe& passe, std::uint64_t debut)
{
    passe.extraction.origine = debut;
    passe.extraction.fin_des_mots = std::numeric_limits<std::uint64_t>::max();
    passe.extraction.lettres.sauts = 0;
    if (passe.extraction.segmenteur)
        Recommencer_les_segments(*passe.extraction.segmenteur);
}

// Whether the segments, or what observes the words, wait for words past the range: each may
// need more of them than the other.
bool Attend_au_dela(const Extraction& extraction)
{
    const Observateur& suite = extraction.suite;
    if (suite.encore != nullptr && suite.encore(suite.contexte))
        return true;
    return extraction.segmenteur != nullptr && !extraction.segmenteur->fini;
}

// Words past `debut`, as long as they are waited for.
void Lire_au_dela(int descripteur, const Encodage* encodage, std::uint64_t debut, std::uint64_t fin, Passe& passe,
                  Bloc_de_plage& bloc, Bilan& bilan)
{
    std::optional<Conversion> conversion;
    if (encodage != nullptr)
        conversion = Commencer_conversion(*encodage);
    // The next word is nearly always a few bytes away: a small read first, larger ones after.
    for (std::size_t lecture = 4096, position = debut; Attend_au_dela(passe.extraction);
         lecture = std::min(2 * lecture, TAILLE_BLOC_DE_PLAGE)) {
        const ssize_t lu = position < fin ? Lire_entre(descripteur, bloc.octets, lecture, position, fin) : 0;
        if (lu < 0) {
            bilan.erreur = errno;
            return;
        }
        position += static_cast<std::uint64_t>(lu);
        const unsigned char* octets = bloc.octets;
        auto n = static_cast<std::size_t>(lu);
        if (conversion) {
            Convertir(*conversion, bloc.octets, n, lu == 0);
            octets = reinterpret_cast<const unsigned char*>(conversion->sortie.data());
            n = conversion->sortie.size();
        }
        if (n > 0)
            Extraire_bloc(octets, n, &passe.extraction);
        if (lu == 0)
            return;
    }
}

// The last segments begun in the range, or the windows of what observes its words, take
// their words past its end, as far as they need (converted from `encodage` when given).
void Finir_les_segments(int descripteur, const Encodage* encodage, const Plage& plage, Passe& passe,
                        Bloc_de_plage& bloc, Bilan& bilan)
{
    Segmenteur* segmenteur = passe.extraction.segmenteur.get();
    if (segmenteur == nullptr && passe.extraction.suite.encore == nullptr)
        return;
    if (segmenteur != nullptr)
        Borner_les_segments(*segmenteur, passe.extraction.origine);
    passe.extraction.fin_des_mots = passe.extraction.origine;
    const Observateur& suite = passe.extraction.suite;
    if (suite.borner != nullptr)
        suite.borner(suite.contexte, passe.extraction.origine);
    // The bytes past the range are the next range's, which says what is wrong with them.
    passe.extraction.lettres.fin_des_invalides = passe.extraction.origine;
    Lire_au_dela(descripteur, encodage, plage.fin_des_mots, plage.fin_du_texte, passe, bloc, bilan);
    Finir_texte(passe.extraction);
    passe.extraction.lettres.fin_des_invalides = std::numeric_limits<std::uint64_t>::max();
}

// Compter_plage for a text in another encoding: cut where its characters and its words
// begin and end, each piece converted on its own, since each begins on a character.
void Compter_plage_converti(int descripteur, const Encodage& encodage, const Plage& plage, Passe& passe,
                            Bloc_de_plage& bloc, Bilan& bilan, void (*apres)(void* contexte), void* contexte)
{
    const bool mots = passe.travail->mots && plage.mots != AUCUNE;
    std::vector<std::uint64_t> points = {plage.caracteres, plage.fin_des_caracteres};
    if (mots)
        points.insert(points.end(), {plage.mots, plage.fin_des_mots});
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    // Positions in the text converted: where its words' places are measured.
    if (mots)
        Commencer_les_mots(passe, 0);
    for (std::size_t j = 0; j + 1 < points.size(); ++j) {
        const std::uint64_t de = points[j];
        const std::uint64_t a = points[j + 1];
        const bool caracteres = de >= plage.caracteres && a <= plage.fin_des_caracteres;
        const bool des_mots = mots && de >= plage.mots && a <= plage.fin_des_mots;
        if (!caracteres && !des_mots)
            continue;
        Conversion conversion = Commencer_conversion(encodage);
        for (std::uint64_t position = de; position < a;) {
            const ssize_t lu = Lire_entre(descripteur, bloc.octets, TAILLE_BLOC_DE_PLAGE, position, a);
            if (lu <= 0) {
                bilan.erreur = lu < 0 ? errno : 0;
                bilan.court = lu == 0;
                return;
            }
            position += static_cast<std::uint64_t>(lu);
            Convertir(conversion, bloc.octets, static_cast<std::size_t>(lu), position >= a);
            const auto* utf8 = reinterpret_cast<const unsigned char*>(conversion.sortie.data());
            const std::size_t n = conversion.sortie.size();
            if (caracteres && n > 0) {
                Compter_caracteres(passe, utf8, n);
                bilan.lus += n;
                bilan.dernier = utf8[n - 1];
            }
            if (des_mots && n > 0)
                Extraire_bloc(utf8, n, &passe.extraction);
            if (apres != nullptr)
                apres(contexte);
        }
        if (caracteres)
            bilan.indefinies += conversion.indefinies;
    }
    if (mots)
        Finir_les_segments(descripteur, &encodage, plage, passe, bloc, bilan);
}

}  // namespace

Depart Situer(int descripteur, const Travail& travail, const Encodage* encodage, std::uint64_t coupure,
              std::uint64_t limite, std::uint64_t taille, bool mots, Bloc_de_plage& bloc)
{
    if (encodage != nullptr)
        return Situer_converti(descripteur, travail, *encodage, coupure, limite, taille, mots, bloc);
    unsigned char* tampon = bloc.octets;
    Depart depart;
    depart.caracteres = coupure;
    // Under the letter rule, a separator may be a character of several bytes that the cut falls
    // inside: the words are looked for from the character that holds the cut, at most three
    // bytes before it.
    std::uint64_t debut = coupure;
    if (travail.utf8 || (mots && travail.regle.lettres)) {
        const std::uint64_t avant = coupure >= 3 ? coupure - 3 : 0;
        const ssize_t lu = Lire_entre(descripteur, tampon, 7, avant, taille);
        if (lu < 0) {
            depart.erreur = errno;
            return depart;
        }
        const auto n = static_cast<std::size_t>(lu);
        const auto ici = static_cast<std::size_t>(std::min<std::uint64_t>(coupure - avant, n));
        if (travail.utf8)
            depart.caracteres = Debut_de_caractere(tampon + ici, n - ici, coupure);
        // Back over continuation bytes, three at most, to the byte that begins the character.
        std::size_t tete = ici;
        while (tete > 0 && ici - tete < 3 && tete < n && (tampon[tete] & 0xC0u) == 0x80u)
            --tete;
        if (travail.regle.lettres)
            debut = avant + tete;
    }
    if (!mots)
        return depart;
    Decoupe_lettres lettres;
    // A place to cut is nearly always a few bytes away: a small read first, larger ones after.
    std::size_t lecture = 4096;
    for (; debut < limite; lecture = std::min(2 * lecture, TAILLE_BLOC_DE_PLAGE)) {
        const ssize_t lu = Lire_entre(descripteur, tampon, lecture, debut, std::min(taille, limite + 4));
        if (lu <= 0) {
            depart.erreur = lu < 0 ? errno : 0;
            return depart;
        }
        const auto m = static_cast<std::size_t>(lu);
        std::size_t lus = m;
        const std::size_t apres
            = travail.regle.lettres ? Apres_un_separateur(lettres, tampon, m, lus) : Apres_un_delimiteur(tampon, m);
        if (apres <= m) {
            // A separator that ends at or before the cut, in the character that held it, is
            // the range before's: the search goes on past it.
            if (debut + apres <= coupure) {
                debut += apres;
                continue;
            }
            if (debut + apres <= limite)
                depart.mots = debut + apres;
            return depart;
        }
        // A character that the block cut is read whole from the next one.
        if (lus == 0)
            return depart;
        debut += lus;
    }
    return depart;
}

void Compter_plage(int descripteur, const Encodage* encodage, const Plage& plage, Passe& passe, Bloc_de_plage& bloc,
                   Bilan& bilan, void (*apres)(void* contexte), void* contexte)
{
    if (encodage != nullptr)
        return Compter_plage_converti(descripteur, *encodage, plage, passe, bloc, bilan, apres, contexte);
    unsigned char* tampon = bloc.octets;
    const bool mots = passe.travail->mots && plage.mots != AUCUNE;
    const std::uint64_t debut = std::min(plage.caracteres, mots ? plage.mots : AUCUNE);
    const std::uint64_t arret = std::max(plage.fin_des_caracteres, mots ? plage.fin_des_mots : 0);
    if (mots)
        Commencer_les_mots(passe, plage.mots);
    for (std::uint64_t position = debut; position < arret;) {
        const ssize_t lu = Lire_entre(descripteur, tampon, TAILLE_BLOC_DE_PLAGE, position, arret);
        if (lu <= 0) {
            bilan.erreur = lu < 0 ? errno : 0;
            bilan.court = lu == 0;
            return;
        }
        const auto n = static_cast<std::uint64_t>(lu);
        // The part of [de, a) that this block holds.
        const auto part = [&](std::uint64_t de, std::uint64_t a, auto&& compter) {
            const std::uint64_t lo = std::max(de, position);
            const std::uint64_t hi = std::min(a, position + n);
            if (lo < hi)
                compter(tampon + (lo - position), static_cast<std::size_t>(hi - lo));
        };
        part(plage.caracteres, plage.fin_des_caracteres, [&](const unsigned char* o, std::size_t k) {
            Compter_caracteres(passe, o, k);
            bilan.lus += k;
            bilan.dernier = o[k - 1];
        });
        if (mots)
            part(plage.mots, plage.fin_des_mots,
                 [&](const unsigned char* o, std::size_t k) { Extraire_bloc(o, k, &passe.extraction); });
        if (apres != nullptr)
            apres(contexte);
        position += n;
    }
    if (mots)
        Finir_les_segments(descripteur, nullptr, plage, passe, bloc, bilan);
}
