/*
 * Adds partial counts together, into one union or into one count per text. Every header is read
 * and compared first, then the inputs are grouped by text and their ranges checked, and only then
 * are the rows read and added, so that inputs that do not fit together are refused before anything
 * is counted. An Entree carries what the second reading needs from the first: where the rows
 * start, the sums announced, and the copy of a stream that cannot be reread. On a failure the
 * functions return false with the reason in `erreur`, and a Fusion already begun may hold part of
 * the rows.
 */
#include "fusion.hpp"

#include "lettres.hpp"
#include "partiel.hpp"
#include "utf8.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>

#include <sys/stat.h>

namespace {

// unique_ptr calls this only for a stream that is not null, so an empty Flux can stand for a
// failed open or copy.
struct Fermer_flux {
    void operator()(std::FILE* flux) const { std::fclose(flux); }
};
using Flux = std::unique_ptr<std::FILE, Fermer_flux>;

// One input, its header read; its rows are read later, in the order of the union.
struct Entree {
    // The name given for the input, `-` for standard input; `en_tete.nom` is the name of the text
    // that was counted.
    std::string nom;
    En_tete en_tete;
    std::string texte;  // the text's name, as a path means it: ./faq.txt is faq.txt
    // The sums read with the header, compared with those of the rows once these have been read.
    Sommes sommes;
    // Where the rows start, as an offset and a line number: the second reading resumes there and
    // its errors still give the right line.
    long apres_en_tete = 0;
    std::uint64_t ligne_apres_en_tete = 0;
    Flux garde;  // standard input or a pipe, copied: it cannot be read twice
};

// A stream that cannot be read again (standard input, a pipe, <(...)), kept in a temporary
// file of its own.  What no partial count holds stops the copy at once, so that /dev/zero or
// an endless line fills neither the memory nor the disk.
Flux Copier(std::FILE* source, const std::string& nom, std::string& erreur)
{
    // The system removes a tmpfile() when it is closed, so the copy lasts as long as the Flux that
    // holds it.
    Flux copie(std::tmpfile());
    if (!copie) {
        erreur = nom + ": " + std::strerror(errno);
        return copie;
    }
    char tampon[65536];
    // The line number and length carry over from one block to the next, since a line may straddle
    // two reads.
    std::uint64_t ligne = 1;
    std::size_t longueur = 0;
    for (std::size_t n; (n = std::fread(tampon, 1, sizeof tampon, source)) > 0;) {
        for (std::size_t i = 0; i < n; ++i) {
            // `longueur` is what the line holds before this byte: once it has reached the limit,
            // any further byte is refused, the line feed included.
            const char* raison = tampon[i] == '\0' ? OCTET_NUL
                : longueur == LIGNE_LA_PLUS_LONGUE ? LIGNE_TROP_LONGUE
                                                   : nullptr;
            if (raison != nullptr) {
                erreur = nom + ":" + std::to_string(ligne) + ": " + raison;
                return Flux();
            }
            longueur = tampon[i] == '\n' ? 0 : longueur + 1;
            ligne += tampon[i] == '\n' ? 1 : 0;
        }
        if (std::fwrite(tampon, 1, n, copie.get()) != n) {
            erreur = "fichier temporaire: " + std::string(std::strerror(errno));
            return Flux();
        }
    }
    // fread returns 0 at the end of the input and on an error alike; without this test a failed
    // read would pass for a shorter input.
    if (std::ferror(source) != 0) {
        erreur = nom + ": " + std::strerror(errno);
        return Flux();
    }
    // The writes left the position at the end; the header is read from the start.
    std::rewind(copie.get());
    return copie;
}

// Leaves the input's stream either in `flux` or in `entree.garde`, so callers take it through
// Flux_de. It runs twice for an input, once for the header and once for the rows.
bool Ouvrir(Entree& entree, Flux& flux, std::string& erreur)
{
    // On the second opening the copy is already there, at whatever position the first reading left
    // it; Ajouter_rangees seeks before it reads.
    if (entree.garde) {
        flux.reset(nullptr);
        return true;
    }
    if (entree.nom == "-") {
        entree.garde = Copier(stdin, "entrée standard", erreur);
        return static_cast<bool>(entree.garde);
    }
    flux.reset(entree.nom.find('\0') == std::string::npos ? std::fopen(entree.nom.c_str(), "r") : nullptr);
    if (!flux) {
        erreur = entree.nom + ": " + std::strerror(errno);
        return false;
    }
    // On Linux, fopen in reading mode succeeds on a directory and only the reads fail, so
    // directories are refused here with their own message.
    struct stat etat { };
    if (fstat(fileno(flux.get()), &etat) == 0 && S_ISDIR(etat.st_mode)) {
        erreur = entree.nom + ": " + std::strerror(EISDIR);
        return false;
    }
    // A pipe or a device would be used up by the header's reading: it is copied whole, and the
    // source is closed before the copy is used.
    if (fstat(fileno(flux.get()), &etat) == 0 && !S_ISREG(etat.st_mode)) {
        entree.garde = Copier(flux.get(), entree.nom, erreur);
        flux.reset(nullptr);
        return static_cast<bool>(entree.garde);
    }
    return true;
}

std::FILE* Flux_de(Entree& entree, Flux& flux)
{
    return entree.garde ? entree.garde.get() : flux.get();
}

// Returns false so that a caller can return the refusal directly. The message comes from the
// reader, which is why some callers set `lecteur.ligne` to the faulty line first.
bool Echouer(Lecteur_partiel& lecteur, std::string& erreur, const std::string& raison)
{
    Refuser(lecteur, raison);
    erreur = lecteur.erreur;
    return false;
}

// The segments asked must be those that each input counted.
bool Verifier_segments(const Entree& entree, Lecteur_partiel& lecteur, std::size_t segments, std::string& erreur)
{
    // 0 asks for no segments, and then inputs counted with different lengths may be joined.
    if (segments == 0 || entree.en_tete.segments == segments)
        return true;
    // A count of a version without segments has no line of them: the first line of rows.
    lecteur.ligne = entree.en_tete.ligne_des_segments > 0 ? entree.en_tete.ligne_des_segments : lecteur.ligne;
    if (entree.en_tete.segments == 0)
        return Echouer(lecteur, erreur,
                       "ce comptage ne compte pas les segments : -s " + std::to_string(segments)
                           + " demande des comptages partiels faits avec -P -s " + std::to_string(segments));
    return Echouer(lecteur, erreur,
                   "segments de " + std::to_string(entree.en_tete.segments) + " mots, et non "
                       + std::to_string(segments) + " comme demandé par -s");
}

// The first input sets the rule, the text mode and the encoding that the others must share: words
// cut or folded differently, or keys that are bytes in one count and code points in another,
// cannot be added up.
bool Lire_les_en_tetes(std::vector<Entree>& entrees, std::size_t segments, std::string& erreur)
{
    for (Entree& entree : entrees) {
        Flux flux;
        if (!Ouvrir(entree, flux, erreur))
            return false;
        Lecteur_partiel lecteur{Flux_de(entree, flux), entree.nom == "-" ? "entrée standard" : entree.nom, 0, {}, {}};
        if (!Lire_en_tete(lecteur, entree.en_tete, entree.sommes)) {
            erreur = lecteur.erreur;
            return false;
        }
        entree.texte = std::filesystem::path(entree.en_tete.nom).lexically_normal().string();
        // The position must be taken here, just after the header: `flux` closes at the end of this
        // turn, so a regular file does not stay open while the others are read.
        entree.apres_en_tete = std::ftell(lecteur.flux);
        entree.ligne_apres_en_tete = lecteur.ligne;
        const En_tete& premier = entrees.front().en_tete;
        if (entree.en_tete.regle.lettres != premier.regle.lettres
            || entree.en_tete.regle.ignorer_casse != premier.regle.ignorer_casse
            || entree.en_tete.utf8 != premier.utf8) {
            lecteur.ligne = 2;  // the rule's line
            return Echouer(lecteur, erreur, "compté sous une autre règle que " + entrees.front().nom);
        }
        if (entree.en_tete.encodage != premier.encodage) {
            lecteur.ligne = 3;  // the encoding's line
            return Echouer(lecteur, erreur,
                           "texte lu dans l'encodage " + entree.en_tete.encodage + ", et non " + premier.encodage
                               + " comme " + entrees.front().nom);
        }
        if (!Verifier_segments(entree, lecteur, segments, erreur))
            return false;
    }
    return true;
}

// Standard input has no identity beyond its size: each partial count of it is a text of its
// own, never a range of another's.
bool Meme_texte(const Entree& a, const Entree& b)
{
    // Size and modification time count as well as the name: ranges of faq.txt with different sizes
    // fall into two groups, which Deux_versions then refuses.
    return a.en_tete.nom != "-" && a.texte == b.texte && a.en_tete.taille == b.en_tete.taille
        && a.en_tete.modification == b.en_tete.modification;
}

// A file's state as a person recognises it: its size, and when it was last written (local time).
std::string Decrire_version(const En_tete& en_tete)
{
    // The time is in nanoseconds: 1,500,000,000 gives second 1 and the fraction .500000000. A
    // negative remainder is written as .000000000.
    const auto secondes = static_cast<std::time_t>(en_tete.modification / 1'000'000'000);
    const auto nanosecondes = static_cast<long>(en_tete.modification % 1'000'000'000);
    std::tm heure{};
    // Stays `?` when the time cannot be converted.
    char date[64] = "?";
    if (localtime_r(&secondes, &heure) != nullptr)
        std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &heure);
    char fraction[16];
    std::snprintf(fraction, sizeof fraction, ".%09ld", nanosecondes < 0 ? 0L : nanosecondes);
    return std::to_string(en_tete.taille) + " octets, modifié le " + date + fraction;
}

// Ranges of one file read in two of its states are not two texts: no union of them is the
// file's count.  Standard input has no identity beyond its size: two of them are two texts.
bool Deux_versions(const std::vector<std::vector<Entree*>>& textes, std::string& erreur)
{
    // Comparing the first range of each group is enough, as a group's ranges share name, size and
    // time. Two groups with the same name therefore differ in size or time.
    for (std::size_t i = 0; i < textes.size(); ++i)
        for (std::size_t j = i + 1; j < textes.size(); ++j) {
            const Entree& a = *textes[i].front();
            const Entree& b = *textes[j].front();
            if (a.texte != b.texte || a.en_tete.nom == "-")
                continue;
            erreur = a.nom + " et " + b.nom + " : deux versions du fichier " + a.en_tete.nom + " ("
                + Decrire_version(a.en_tete) + " ; " + Decrire_version(b.en_tete) + ")";
            return true;
        }
    return false;
}

// The inputs in the order of the union: texts in the order in which they first come, the
// ranges of each by their start, which must follow one another from 0 to the text's size.
bool Ordonner(std::vector<Entree>& entrees, std::vector<std::vector<Entree*>>& textes, std::string& erreur)
{
    // `textes` points into `entrees`, which must not grow or move as long as the groups are in
    // use.
    for (Entree& entree : entrees) {
        auto texte
            = std::find_if(textes.begin(), textes.end(), [&](const auto& t) { return Meme_texte(*t.front(), entree); });
        if (texte == textes.end())
            textes.push_back({&entree});
        else
            texte->push_back(&entree);
    }
    if (Deux_versions(textes, erreur))
        return false;
    for (auto& plages : textes) {
        // Ranges with the same start keep the order in which they were given.
        std::stable_sort(plages.begin(), plages.end(),
                         [](const Entree* a, const Entree* b) { return a->en_tete.debut < b->en_tete.debut; });
        // `attendu` is where the next range must start. For a text of 250 bytes, 0:100 then
        // 100:250 takes it from 0 to 100 to 250 and passes; a second range starting at 120 leaves
        // a hole, one at 80 overlaps. The same nonempty range given twice is refused as an
        // overlap.
        std::uint64_t attendu = 0;
        for (const Entree* plage : plages) {
            if (plage->en_tete.debut != attendu) {
                erreur = plage->nom + ":" + std::to_string(plage->en_tete.ligne_de_la_plage) + ": la plage "
                    + std::to_string(plage->en_tete.debut) + ":" + std::to_string(plage->en_tete.fin)
                    + (plage->en_tete.debut < attendu ? " chevauche la précédente" : " laisse un trou avant elle")
                    + " (le texte " + plage->en_tete.nom + " reprend à " + std::to_string(attendu) + ")";
                return false;
            }
            attendu = plage->en_tete.fin;
        }
        // The loop sees holes only before a range; this catches the one after the last, when the
        // end of the text was not given.
        if (attendu != plages.front()->en_tete.taille) {
            const Entree* derniere = plages.back();
            erreur = derniere->nom + ":" + std::to_string(derniere->en_tete.ligne_de_la_plage)
                + ": les plages du texte " + derniere->en_tete.nom + " s'arrêtent à " + std::to_string(attendu)
                + " sur " + std::to_string(derniere->en_tete.taille) + " octets";
            return false;
        }
    }
    return true;
}

// `cle` indexes the tables unchecked: Ajouter_rangees has already refused keys from 256 up in
// bytes, or from CLES up in UTF-8.
void Ajouter_caractere(Fusion& fusion, std::uint64_t cle, std::uint64_t nombre)
{
    if (!fusion.utf8) {
        fusion.comptes.octets[cle] += static_cast<std::int64_t>(nombre);
        return;
    }
    Tableau_utf8& tableau = fusion.comptes.utf8;
    // The table of pages is sized at the first character, and a page is made, filled with zeros,
    // at its first key. Key 0x20AC goes to page 0x20, slot 0xAC.
    if (tableau.pages.empty())
        tableau.pages.resize(CLES / 256);
    auto& page = tableau.pages[cle >> 8];
    if (!page)
        page = std::make_unique<std::array<std::int64_t, 256>>();
    (*page)[cle & 0xff] += static_cast<std::int64_t>(nombre);
}

// Must measure a word as the partial count did, or the check of `longueur` fails. Without
// `lettres` it is bytes: "été" in UTF-8 is 5.
std::uint64_t Longueur(const std::string& mot, Regle regle)
{
    return regle.lettres ? Points_de_code(mot.c_str()) : mot.size();
}

// The rows of one input, added to the union; its sums checked against them.
bool Ajouter_rangees(Entree& entree, Fusion& fusion, Compteur& compteur, Compteur& compteur_des_segments,
                     std::string& erreur)
{
    Flux flux;
    if (!Ouvrir(entree, flux, erreur))
        return false;
    Lecteur_partiel lecteur{
        Flux_de(entree, flux), entree.nom == "-" ? "entrée standard" : entree.nom, entree.ligne_apres_en_tete, {}, {}};
    // Needed for a fresh file, which opens at 0, and for a kept copy, left where the header's
    // reading stopped.
    std::fseek(lecteur.flux, entree.apres_en_tete, SEEK_SET);
    // The sums are built again from the rows as they pass, then compared with the announced ones
    // at the closing row.
    Sommes vu;
    std::uint64_t cle_precedente = 0;
    bool premiere_cle = true;
    for (Rangee rangee; Lire_rangee(lecteur, rangee, entree.en_tete.segments);) {
        if (rangee.sorte == Rangee::Fin) {
            const Sommes& dit = entree.sommes;
            // Two checks need no rows: in byte mode there are as many characters as bytes, and a
            // last byte (`dernier` not negative) exists exactly when the text is not empty.
            if (vu.caracteres != dit.caracteres || vu.mots != dit.mots || vu.distincts != dit.distincts
                || vu.longueur != dit.longueur || (!fusion.utf8 && dit.caracteres != dit.octets)
                || (dit.octets == 0) != (dit.dernier < 0) || vu.segments != dit.segments
                || vu.segments_distincts != dit.segments_distincts)
                return Echouer(lecteur, erreur, "les sommes ne sont pas celles des lignes : comptage altéré");
            return true;
        }
        if (rangee.sorte == Rangee::Segment) {
            // For segments, as for words below, `cle` is the row's rank from 0 and must equal the
            // number of rows already seen, so a lost, repeated or moved row is caught at its line.
            if (rangee.cle != vu.segments_distincts)
                return Echouer(lecteur, erreur, "rang " + std::to_string(rangee.cle) + " hors d'ordre");
            ++vu.segments_distincts;
            vu.segments += rangee.nombre;
            // Segments that were not asked are still checked and summed, but not added to the
            // union.
            if (fusion.segments > 0)
                Compter_mot_fois(compteur_des_segments, fusion.comptes.segments, Faire_cle(rangee.mot),
                                 static_cast<std::int64_t>(rangee.nombre));
            continue;
        }
        if (rangee.sorte == Rangee::Caractere) {
            // Characters come before words and segments, with keys strictly rising: after 97,
            // another 97 is refused. `premiere_cle` lets key 0 through, which the comparison with
            // the initial 0 would reject.
            if (rangee.cle >= (fusion.utf8 ? CLES : 256) || (!premiere_cle && rangee.cle <= cle_precedente)
                || vu.distincts > 0 || vu.segments_distincts > 0)
                return Echouer(lecteur, erreur, "caractère hors d'ordre ou inconnu");
            premiere_cle = false;
            cle_precedente = rangee.cle;
            vu.caracteres += rangee.nombre;
            Ajouter_caractere(fusion, rangee.cle, rangee.nombre);
            continue;
        }
        if (rangee.cle != vu.distincts || vu.segments_distincts > 0)
            return Echouer(lecteur, erreur, "rang " + std::to_string(rangee.cle) + " hors d'ordre");
        ++vu.distincts;
        vu.mots += rangee.nombre;
        // Weighted by the count: a word of length 4 met 3 times adds 12.
        vu.longueur += Longueur(rangee.mot, fusion.regle) * rangee.nombre;
        Compter_mot_fois(compteur, fusion.comptes.liste, Faire_cle(rangee.mot),
                         static_cast<std::int64_t>(rangee.nombre));
    }
    // Reached when Lire_rangee stops before a closing row: the input is refused even if its rows
    // so far were good, and the reader holds the reason.
    erreur = lecteur.erreur;
    return false;
}

}  // namespace

namespace {

// The union of these texts, each given by its ranges in order.
bool Fusionner_textes(const std::vector<std::vector<Entree*>>& textes, std::size_t segments, Fusion& fusion,
                      std::string& erreur)
{
    // `textes` must hold at least one text. Its first header speaks for the others, since
    // Lire_les_en_tetes has found them alike.
    fusion.segments = segments;
    fusion.regle = textes.front().front()->en_tete.regle;
    fusion.utf8 = textes.front().front()->en_tete.utf8;
    // Shared by the texts, so that a word of one input finds the record made for it by an earlier
    // one.
    Compteur compteur;
    Compteur compteur_des_segments;
    std::uint64_t lignes = 0;
    for (const auto& plages : textes) {
        std::uint64_t sauts = 0;
        std::uint64_t octets = 0;
        int dernier = -1;
        for (Entree* plage : plages) {
            if (!Ajouter_rangees(*plage, fusion, compteur, compteur_des_segments, erreur))
                return false;
            sauts += plage->sommes.sauts;
            octets += plage->sommes.octets;
            // An empty range has no last byte, and taking its value would hide that of the range
            // before it.
            if (plage->sommes.octets > 0)
                dernier = plage->sommes.dernier;
        }
        // Each text's last line counts, ended by a line feed or not.
        lignes += sauts + (octets > 0 && dernier != '\n' ? 1 : 0);
        fusion.octets += octets;
    }
    // The unended last lines are already in `lignes`; a last byte set to a line feed keeps the
    // same rule from adding one more.
    fusion.comptes.sauts_de_ligne = lignes;
    fusion.comptes.dernier = '\n';
    return true;
}

}  // namespace

// The three steps depend on this order, and && stops at the first that fails. At least one name is
// needed.
bool Fusionner_partiels(const std::vector<std::string>& noms, std::size_t segments, Fusion& fusion, std::string& erreur)
{
    // Sized once, as `textes` will point into it; the temporary copies live until it is destroyed.
    std::vector<Entree> entrees(noms.size());
    for (std::size_t i = 0; i < noms.size(); ++i)
        entrees[i].nom = noms[i];
    std::vector<std::vector<Entree*>> textes;
    return Lire_les_en_tetes(entrees, segments, erreur) && Ordonner(entrees, textes, erreur)
        && Fusionner_textes(textes, segments, fusion, erreur);
}

// `chaque` is called once per text, in the order in which the texts first come, after the headers
// and ranges of all the inputs have passed. If it returns false the rest is skipped, and `erreur`
// is not set here for it.
bool Fusionner_chaque_texte(const std::vector<std::string>& noms,
                            const std::function<bool(const std::string& nom, Fusion& texte)>& chaque,
                            std::string& erreur)
{
    std::vector<Entree> entrees(noms.size());
    for (std::size_t i = 0; i < noms.size(); ++i)
        entrees[i].nom = noms[i];
    std::vector<std::vector<Entree*>> textes;
    if (!Lire_les_en_tetes(entrees, 0, erreur) || !Ordonner(entrees, textes, erreur))
        return false;
    for (const auto& plages : textes) {
        // A new Fusion for each text, so that no count passes from one to the next; it is
        // destroyed after the call, and `chaque` must not keep a reference to it.
        Fusion texte;
        // The braces make a list of one text, copying pointers and not inputs. With 0 for the
        // segments, their rows are checked but not counted.
        if (!Fusionner_textes({plages}, 0, texte, erreur) || !chaque(plages.front()->en_tete.nom, texte))
            return false;
    }
    return true;
}
