#include "partiel/fusion.hpp"

#include "analyses/concordance/demande.hpp"
#include "mots/decoupage.hpp"
#include "mots/extraction.hpp"
#include "mots/lettres.hpp"
#include "partiel/partiel.hpp"
#include "socle/sortie.hpp"
#include "socle/utf8.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include <sys/stat.h>

namespace {

struct Fermer_flux {
    void operator()(std::FILE* flux) const { std::fclose(flux); }
};
using Flux = std::unique_ptr<std::FILE, Fermer_flux>;

// One section of an input: the partial count of one range of one text, its header read; its
// rows are read later, in the order of the union.  An input holds one section, or several
// one after the other, as a merge with -P writes them.
struct Entree {
    std::string nom;  // of the input
    std::shared_ptr<std::FILE> garde;  // standard input or a pipe, copied: it cannot be read twice
    std::uint64_t ligne_de_section = 0;  // the lines of the input before the section
    En_tete en_tete;
    std::string texte;  // the text's name, as a path means it: ./faq.txt is faq.txt
    Sommes sommes;
    long apres_en_tete = 0;
    std::uint64_t ligne_apres_en_tete = 0;
    std::uint64_t ligne_des_sommes = 0;
    int version = 0;
    std::uint64_t empreinte = 0;  // of the header, which the rows' hash goes on from
};

std::string Nom_lisible(const std::string& nom)
{
    return nom == "-" ? "entrée standard" : nom;
}

// A stream that cannot be read again (standard input, a pipe, <(...)), kept in a temporary
// file of its own.  What no partial count holds stops the copy at once, so that /dev/zero,
// an endless line or `yes` fills neither the memory nor the disk: a zero byte, a line too
// long, a first line that begins no partial count.
std::shared_ptr<std::FILE> Copier(std::FILE* source, const std::string& nom, std::string& erreur)
{
    std::shared_ptr<std::FILE> copie(Fichier_temporaire(), Fermer_flux());
    if (!copie) {
        erreur = nom + ": " + std::strerror(errno);
        return nullptr;
    }
    char tampon[65536];
    std::uint64_t ligne = 1;
    std::size_t longueur = 0;
    std::string premiere;
    for (std::size_t n; (n = std::fread(tampon, 1, sizeof tampon, source)) > 0;) {
        for (std::size_t i = 0; i < n; ++i) {
            if (ligne == 1 && tampon[i] != '\n' && premiere.size() < 64)
                premiere += tampon[i];
            const char* raison = tampon[i] == '\0'                   ? OCTET_NUL
                : longueur == LIGNE_LA_PLUS_LONGUE                   ? LIGNE_TROP_LONGUE
                : ligne == 1 && !Peut_commencer_un_partiel(premiere) ? PAS_UN_PARTIEL
                                                                     : nullptr;
            if (raison != nullptr) {
                erreur = nom + ":" + std::to_string(ligne) + ": " + raison;
                return nullptr;
            }
            longueur = tampon[i] == '\n' ? 0 : longueur + 1;
            ligne += tampon[i] == '\n' ? 1 : 0;
        }
        if (std::fwrite(tampon, 1, n, copie.get()) != n) {
            erreur = "fichier temporaire: " + std::string(std::strerror(errno));
            return nullptr;
        }
    }
    if (std::ferror(source) != 0) {
        erreur = nom + ": " + std::strerror(errno);
        return nullptr;
    }
    std::rewind(copie.get());
    return copie;
}

bool Ouvrir(Entree& entree, Flux& flux, std::string& erreur)
{
    if (entree.garde) {
        flux.reset(nullptr);
        return true;
    }
    if (entree.nom == "-") {
        entree.garde = Copier(stdin, Nom_lisible(entree.nom), erreur);
        return static_cast<bool>(entree.garde);
    }
    flux.reset(entree.nom.find('\0') == std::string::npos ? std::fopen(entree.nom.c_str(), "r") : nullptr);
    if (!flux) {
        erreur = entree.nom + ": " + std::strerror(errno);
        return false;
    }
    struct stat etat { };
    if (fstat(fileno(flux.get()), &etat) == 0 && S_ISDIR(etat.st_mode)) {
        erreur = entree.nom + ": " + std::strerror(EISDIR);
        return false;
    }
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

bool Echouer(Lecteur_partiel& lecteur, std::string& erreur, const std::string& raison)
{
    Refuser(lecteur, raison);
    erreur = lecteur.erreur;
    return false;
}

// The segments asked must be those that each input counted.
bool Verifier_segments(const Entree& entree, Lecteur_partiel& lecteur, std::size_t segments, std::string& erreur)
{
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

// Whether a line of the input, started in an earlier block, may still be «fin» (or «fin» and
// the carriage return of another system's line end).
bool Peut_etre_fin(std::string_view debut, bool entiere)
{
    for (std::string_view fin : {"fin", "fin\r"})
        if (entiere ? debut == fin : fin.substr(0, debut.size()) == debut)
            return true;
    return false;
}

// Past the rows of a section, just after its line «fin», without reading them as rows (the
// second pass does, in the order of the union), counting the lines; false when the input
// ends before such a line, which the second pass then says.
bool Passer_les_rangees(std::FILE* flux, std::uint64_t& ligne)
{
    char tampon[65536];
    std::string debut;  // of the line under way, while it may be «fin»
    bool possible = true;
    for (;;) {
        const long origine = std::ftell(flux);
        const std::size_t n = std::fread(tampon, 1, sizeof tampon, flux);
        if (n == 0) {
            ligne += debut.empty() ? 0 : 1;
            return possible && Peut_etre_fin(debut, true);
        }
        for (std::size_t i = 0; i < n;) {
            const auto* saut = static_cast<const char*>(std::memchr(tampon + i, '\n', n - i));
            const std::size_t fin = saut == nullptr ? n : static_cast<std::size_t>(saut - tampon);
            if (possible) {
                debut.append(tampon + i, std::min<std::size_t>(fin - i, 5));
                possible = Peut_etre_fin(debut, false);
            }
            if (saut == nullptr)
                break;
            ++ligne;
            if (possible && Peut_etre_fin(debut, true)) {
                std::fseek(flux, origine + static_cast<long>(fin) + 1, SEEK_SET);
                return true;
            }
            debut.clear();
            possible = true;
            i = fin + 1;
        }
    }
}

// The header of the section that begins at the input's position, checked against the first
// section of all.
bool Lire_une_section(Entree& entree, std::FILE* flux, const std::vector<Entree>& entrees, std::size_t segments,
                      bool anciens, std::string& erreur)
{
    Lecteur_partiel lecteur{flux, Nom_lisible(entree.nom), entree.ligne_de_section, {}, {}};
    if (!Lire_en_tete(lecteur, entree.en_tete, entree.sommes)) {
        erreur = lecteur.erreur;
        return false;
    }
    if (lecteur.version < 4 && !anciens) {
        lecteur.ligne = entree.ligne_de_section + 1;
        return Echouer(lecteur, erreur,
                       "version " + std::to_string(lecteur.version)
                           + " sans empreinte, qu'un comptage altéré ne trahit pas : --accepter-anciens pour la lire");
    }
    entree.texte = std::filesystem::path(entree.en_tete.nom).lexically_normal().string();
    entree.apres_en_tete = std::ftell(lecteur.flux);
    entree.ligne_apres_en_tete = lecteur.ligne;
    entree.ligne_des_sommes = entree.en_tete.ligne_de_la_plage + (entree.en_tete.de_partie ? 2 : 1);
    entree.version = lecteur.version;
    entree.empreinte = lecteur.empreinte;
    const Entree& premiere = entrees.empty() ? entree : entrees.front();
    const En_tete& premier = premiere.en_tete;
    if (entree.en_tete.regle.lettres != premier.regle.lettres
        || entree.en_tete.regle.ignorer_casse != premier.regle.ignorer_casse || entree.en_tete.utf8 != premier.utf8) {
        lecteur.ligne = entree.ligne_de_section + 2;  // the rule's line
        return Echouer(lecteur, erreur, "compté sous une autre règle que " + premiere.nom);
    }
    if (entree.en_tete.encodage != premier.encodage) {
        lecteur.ligne = entree.ligne_de_section + 3;  // the encoding's line
        return Echouer(lecteur, erreur,
                       "texte lu dans l'encodage " + entree.en_tete.encodage + ", et non " + premier.encodage
                           + " comme " + premiere.nom);
    }
    return Verifier_segments(entree, lecteur, segments, erreur);
}

// Every section of every input, in the order of the inputs; each input read once here, to
// its end, and once more, section by section, as the union takes them.
bool Lire_les_en_tetes(const std::vector<std::string>& noms, std::vector<Entree>& entrees, std::size_t segments,
                       bool anciens, std::string& erreur)
{
    for (const std::string& nom : noms) {
        Entree entree;
        entree.nom = nom;
        Flux flux;
        if (!Ouvrir(entree, flux, erreur))
            return false;
        std::FILE* lu = Flux_de(entree, flux);
        for (;;) {
            if (!Lire_une_section(entree, lu, entrees, segments, anciens, erreur))
                return false;
            entrees.push_back(entree);
            entree.ligne_de_section = entree.ligne_apres_en_tete;
            if (!Passer_les_rangees(lu, entree.ligne_de_section))
                break;
            // Blank lines between counts, or after the last, as an editor or a shell leaves
            // them, are no count.
            int suite = std::getc(lu);
            for (; suite == '\n' || suite == '\r'; suite = std::getc(lu))
                entree.ligne_de_section += suite == '\n' ? 1 : 0;
            if (suite == EOF)
                break;
            std::ungetc(suite, lu);
        }
    }
    return true;
}

// What names one version of a file: its path, its size and its time.  Standard input has no
// identity beyond its size: each partial count of it is a text of its own, never a range of
// another's, and is kept out of the index.
std::string Version_de(const Entree& entree)
{
    return entree.texte + '\0' + std::to_string(entree.en_tete.taille) + '\0'
        + std::to_string(entree.en_tete.modification);
}

// A stretch between key lines is a text of its own, named by where it begins in its file.
std::string Texte_de(const Entree& entree)
{
    if (!entree.en_tete.de_partie)
        return Version_de(entree);
    return Version_de(entree) + '\0' + std::to_string(entree.en_tete.debut_de_partie);
}

bool Meme_etat(const En_tete& a, const En_tete& b)
{
    return a.taille == b.taille && a.modification == b.modification;
}

// A file's state as a person recognises it: its size, and when it was last written (local time).
std::string Decrire_version(const En_tete& en_tete)
{
    const auto secondes = static_cast<std::time_t>(en_tete.modification / 1'000'000'000);
    const auto nanosecondes = static_cast<long>(en_tete.modification % 1'000'000'000);
    std::tm heure{};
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
    std::unordered_map<std::string, const Entree*> premiers;
    for (const auto& texte : textes) {
        const Entree& b = *texte.front();
        if (b.en_tete.nom == "-")
            continue;
        const auto [place, nouveau] = premiers.try_emplace(b.texte, &b);
        if (nouveau || Meme_etat(place->second->en_tete, b.en_tete))
            continue;
        const Entree& a = *place->second;
        erreur = a.nom + " et " + b.nom + " : deux versions du fichier " + a.en_tete.nom + " ("
            + Decrire_version(a.en_tete) + " ; " + Decrire_version(b.en_tete) + ")";
        return true;
    }
    return false;
}

// A text counted as it stands has, over its ranges, the bytes of its size: each range may
// hold a few bytes of its neighbour's under caracteres:utf8, never more or fewer in all.
bool Octets_du_texte(const std::vector<Entree*>& plages, std::string& erreur)
{
    std::uint64_t octets = 0;
    for (const Entree* plage : plages)
        octets += plage->sommes.octets;  // each bounded by its range, which the text holds
    const Entree& derniere = *plages.back();
    if (derniere.en_tete.encodage != "-" || octets == derniere.en_tete.taille)
        return true;
    erreur = derniere.nom + ":" + std::to_string(derniere.ligne_des_sommes) + ": les plages du texte "
        + derniere.en_tete.nom + " comptent " + std::to_string(octets) + " octets sur "
        + std::to_string(derniere.en_tete.taille) + " : comptage altéré";
    return false;
}

// An empty range inside what the ranges before it cover.
bool Vide_et_couverte(const Entree& plage, std::uint64_t couvert)
{
    return plage.en_tete.debut == plage.en_tete.fin && plage.en_tete.debut <= couvert;
}

// The inputs in the order of the union: texts in the order in which they first come, the
// ranges of each by their start, which must follow one another from 0 to the text's size;
// without `entier`, as a merge of some ranges only, never overlapping.
bool Ordonner_les_entrees(std::vector<Entree>& entrees, std::vector<std::vector<Entree*>>& textes, bool entier,
                          std::string& erreur)
{
    // Indexed by what names a file's version, so that a corpus of a million texts is sorted
    // out in linear time.
    std::unordered_map<std::string, std::size_t> index;
    for (Entree& entree : entrees) {
        if (entree.en_tete.nom == "-") {
            textes.push_back({&entree});
            continue;
        }
        const auto [place, nouveau] = index.try_emplace(Texte_de(entree), textes.size());
        if (nouveau)
            textes.push_back({&entree});
        else
            textes[place->second].push_back(&entree);
    }
    // The stretches of one file stand where the file first comes, in the file's order,
    // whatever the order of the counts.
    std::unordered_map<std::string, std::size_t> rang_du_fichier;
    std::vector<std::pair<std::size_t, std::uint64_t>> rangs;
    rangs.reserve(textes.size());
    for (const auto& texte : textes) {
        const Entree& premiere = *texte.front();
        const std::size_t rang = premiere.en_tete.nom == "-"
            ? rangs.size()
            : rang_du_fichier.try_emplace(Version_de(premiere), rangs.size()).first->second;
        rangs.emplace_back(rang, premiere.en_tete.debut_de_partie);
    }
    std::vector<std::size_t> ordre(textes.size());
    for (std::size_t k = 0; k < ordre.size(); ++k)
        ordre[k] = k;
    std::stable_sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t b) { return rangs[a] < rangs[b]; });
    std::vector<std::vector<Entree*>> ordonnes;
    ordonnes.reserve(textes.size());
    for (const std::size_t k : ordre)
        ordonnes.push_back(std::move(textes[k]));
    textes = std::move(ordonnes);
    if (Deux_versions(textes, erreur))
        return false;
    for (auto& plages : textes) {
        // An empty range first among those that begin where it stands: it holds nothing, and
        // so overlaps nothing.
        std::stable_sort(plages.begin(), plages.end(), [](const Entree* a, const Entree* b) {
            return std::pair(a->en_tete.debut, a->en_tete.fin) < std::pair(b->en_tete.debut, b->en_tete.fin);
        });
        // A stretch's ranges follow one another from its start; where it ends, the next key
        // line, no count says.
        const bool troncon = plages.front()->en_tete.de_partie;
        std::uint64_t attendu = plages.front()->en_tete.debut_de_partie;
        for (const Entree* plage : plages) {
            if (Vide_et_couverte(*plage, attendu))
                continue;
            if (plage->en_tete.debut != attendu && (entier || plage->en_tete.debut < attendu)) {
                erreur = plage->nom + ":" + std::to_string(plage->en_tete.ligne_de_la_plage) + ": la plage "
                    + std::to_string(plage->en_tete.debut) + ":" + std::to_string(plage->en_tete.fin)
                    + (plage->en_tete.debut < attendu ? " chevauche la précédente" : " laisse un trou avant elle")
                    + " (le texte " + plage->en_tete.nom + " reprend à " + std::to_string(attendu) + ")";
                return false;
            }
            attendu = plage->en_tete.fin;
        }
        if (entier && !troncon && attendu != plages.front()->en_tete.taille) {
            const Entree* derniere = plages.back();
            erreur = derniere->nom + ":" + std::to_string(derniere->en_tete.ligne_de_la_plage)
                + ": les plages du texte " + derniere->en_tete.nom + " s'arrêtent à " + std::to_string(attendu)
                + " sur " + std::to_string(derniere->en_tete.taille) + " octets";
            return false;
        }
        if (entier && !troncon && !Octets_du_texte(plages, erreur))
            return false;
    }
    return true;
}

void Ajouter_caractere(Fusion& fusion, std::uint64_t cle, std::uint64_t nombre)
{
    if (!fusion.utf8) {
        fusion.comptes.octets[cle] += static_cast<std::int64_t>(nombre);
        return;
    }
    Tableau_utf8& tableau = fusion.comptes.utf8;
    if (tableau.pages.empty())
        tableau.pages.resize(CLES / 256);
    auto& page = tableau.pages[cle >> 8];
    if (!page)
        page = std::make_unique<std::array<std::int64_t, 256>>();
    (*page)[cle & 0xff] += static_cast<std::int64_t>(nombre);
}

std::uint64_t Longueur(const std::string& mot, Regle regle)
{
    return regle.lettres ? Points_de_code(mot.c_str()) : mot.size();
}

// Adds to a sum of counts read from outside; false once it would pass what the counts that
// it feeds (signed 64-bit numbers) can hold.
bool Ajouter_borne(std::uint64_t& somme, std::uint64_t n)
{
    return !__builtin_add_overflow(somme, n, &somme)
        && somme <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

bool Multiplier_borne(std::uint64_t a, std::uint64_t b, std::uint64_t& produit)
{
    return !__builtin_mul_overflow(a, b, &produit)
        && produit <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

// Whether a word is one that the rule of the counts makes: under the byte rule, bytes that
// are no delimiter (and no capital A to Z under -i); under the letter rule, a text that the
// rule splits into itself alone, or, an elision, into itself before the word that it elides.
bool Mot_de_la_regle(Formes_selon& decoupe, const std::string& mot)
{
    const Regle regle = decoupe.extraction.regle;
    const bool casse = regle.ignorer_casse;
    if (!regle.lettres)
        return std::none_of(mot.begin(), mot.end(), [&](char c) {
            return CLASSES[static_cast<unsigned char>(c)] != ORDINAIRE || (casse && c >= 'A' && c <= 'Z');
        });
    // Most words are plain ASCII letters and digits, which need no splitting to be judged.
    const bool simple = std::all_of(mot.begin(), mot.end(), [&](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (!casse && c >= 'A' && c <= 'Z');
    });
    if (simple)
        return true;
    const std::vector<std::string>& seul = Formes_de(decoupe, mot);
    if (seul.size() == 1 && seul[0] == mot)
        return true;
    if (mot.back() != '\'')
        return false;
    const std::vector<std::string>& elision = Formes_de(decoupe, mot + "a");
    return elision.size() == 2 && elision[0] == mot && elision[1] == "a";
}

// A segment: words of the rule, joined by single spaces (which Lire_rangee has checked).
bool Segment_de_la_regle(Formes_selon& decoupe, const std::string& segment)
{
    for (std::size_t debut = 0; debut < segment.size();) {
        const std::size_t espace = std::min(segment.find(' ', debut), segment.size());
        if (!Mot_de_la_regle(decoupe, segment.substr(debut, espace - debut)))
            return false;
        debut = espace + 1;
    }
    return true;
}

// The co-occurrences' rows of one count as they are read: pivots, first words, decisions,
// then words of the contexts, each kind in order, checked against one another.
struct Pres_en_lecture {
    Releve_des_cooccurrences releve;
    Rangee::Sorte derniere = Rangee::Fin;  // the kind of the last such row, Fin before any
    std::uint64_t pivot = 0;  // of the last decision or word of a context
    std::uint64_t rang = 0;  // of the last first word, decision or word of a context
    std::vector<std::uint64_t> sommes;  // of each pivot's words of its context
    std::unordered_set<std::string> mots;  // of the pivot's context so far
};

// What the merge of one text's rows has to know beyond the union itself.
struct Fusion_en_cours {
    Pres_en_lecture pres;
    Fusion& fusion;
    Compteur compteur;
    Compteur compteur_des_segments;
    Formes_selon decoupe;  // the words read, split again by their rule
    std::int32_t entree = 0;  // the number of the input being read, from 1, marks its records
    Sommes total;  // over every input so far, bounded as each count is
    // The words that co-occurrences were counted over, every input so far: bounded so that
    // their sums of distances, at most a window's width each, hold in a signed 64-bit number.
    std::uint64_t vus = 0;
    // The file of the last input read, kept open for its next sections: a file that holds a
    // million counts is opened once, not a million times.
    Flux flux;
    std::string ouvert;
};

// A record already marked by the input being read holds a word that the input gave twice.
bool Marquer(Mot* mot, std::int32_t entree)
{
    if (mot->deja_affiche == entree)
        return false;
    mot->deja_affiche = entree;
    return true;
}

void Effacer_les_marques(const Liste_mots& liste)
{
    for (Mot* mot = liste.tete; mot != nullptr; mot = mot->suivant)
        mot->deja_affiche = 0;
}

// The sums of the header against the rows: the rows' own sums, and the line feeds and the
// last byte against the characters when these are the text's own bytes or code points.
bool Sommes_des_rangees(const Sommes& dit, const Sommes& vu, std::uint64_t sauts, std::uint64_t du_dernier, bool utf8)
{
    return vu.caracteres == dit.caracteres && vu.mots == dit.mots && vu.distincts == dit.distincts
        && vu.longueur == dit.longueur && (utf8 || dit.caracteres == dit.octets) && vu.segments == dit.segments
        && vu.segments_distincts == dit.segments_distincts && sauts == dit.sauts
        && (dit.dernier < 0 || (utf8 && dit.dernier >= 0x80) || du_dernier > 0);
}

bool Ajouter_au_total(Sommes& total, const Sommes& sommes)
{
    return Ajouter_borne(total.octets, sommes.octets) && Ajouter_borne(total.caracteres, sommes.caracteres)
        && Ajouter_borne(total.mots, sommes.mots) && Ajouter_borne(total.longueur, sommes.longueur)
        && Ajouter_borne(total.sauts, sommes.sauts) && Ajouter_borne(total.segments, sommes.segments);
}

// One character row: keys in increasing order, before the words.
bool Ajouter_caractere_lu(Fusion_en_cours& en_cours, const Rangee& rangee, const Sommes& dit, Sommes& vu,
                          std::uint64_t& sauts, std::uint64_t& du_dernier, std::uint64_t& cle_precedente)
{
    Fusion& fusion = en_cours.fusion;
    if (rangee.cle >= (fusion.utf8 ? CLES : 256) || (vu.caracteres > 0 && rangee.cle <= cle_precedente)
        || vu.distincts > 0 || vu.segments_distincts > 0 || !Ajouter_borne(vu.caracteres, rangee.nombre))
        return false;
    cle_precedente = rangee.cle;
    sauts = rangee.cle == '\n' ? rangee.nombre : sauts;
    du_dernier = dit.dernier >= 0 && rangee.cle == static_cast<std::uint64_t>(dit.dernier) ? rangee.nombre : du_dernier;
    Ajouter_caractere(fusion, rangee.cle, rangee.nombre);
    return true;
}

// A row of a kind that comes after the one before, or after its own kind at a later place.
bool Dans_l_ordre(const Pres_en_lecture& pres, Rangee::Sorte sorte, std::uint64_t pivot, std::uint64_t rang)
{
    if (pres.derniere != sorte)
        return pres.derniere == Rangee::Fin || pres.derniere < sorte;
    return std::pair(pivot, rang) > std::pair(pres.pivot, pres.rang);
}

// One row of the co-occurrences, kept in what the count holds of them; the reason why it
// cannot be, else empty.
std::string Lire_pres(Pres_en_lecture& pres, const En_tete& en_tete, Formes_selon& decoupe, const Rangee& rangee)
{
    Releve_des_cooccurrences& releve = pres.releve;
    const std::uint64_t pivot = rangee.sorte == Rangee::Tete ? 0 : rangee.pivot;
    const std::uint64_t rang = rangee.sorte == Rangee::Pivot ? releve.pivots.size() : rangee.cle;
    if (en_tete.pivots == 0 || !Dans_l_ordre(pres, rangee.sorte, pivot, rang)
        || (rangee.sorte != Rangee::Pivot && releve.pivots.size() != en_tete.pivots))
        return "ligne de cooccurrents hors d'ordre";
    const bool mot = rangee.sorte != Rangee::Attente;
    if (mot && !Mot_de_la_regle(decoupe, rangee.mot))
        return "la règle du comptage ne fait pas ce mot : comptage altéré";
    const std::uint64_t mots = en_tete.mots_observes;
    const std::uint64_t fenetre = std::max(en_tete.gauche, en_tete.droite);
    switch (rangee.sorte) {
    case Rangee::Pivot:
        if (rangee.pivot != releve.pivots.size() || rangee.pivot >= en_tete.pivots || rangee.nombre > mots
            || rangee.positions > mots)
            return "ligne de pivot impossible : comptage altéré";
        releve.pivots.push_back({rangee.mot, rangee.nombre, rangee.positions, rangee.sortie, {}, {}});
        break;
    case Rangee::Tete:
        if (rangee.cle >= en_tete.droite || rangee.cle >= mots)
            return "premier mot hors de la fenêtre : comptage altéré";
        releve.tete.resize(rangee.cle + 1);
        releve.tete[rangee.cle] = rangee.mot;
        break;
    case Rangee::Attente:
        if (rangee.pivot >= en_tete.pivots || rangee.cle >= releve.tete.size() || releve.tete[rangee.cle].empty()
            || (rangee.gauche != LOIN && (rangee.gauche == 0 || rangee.gauche > rangee.cle)) || rangee.droite == 0)
            return "décision impossible : comptage altéré";
        releve.pivots[rangee.pivot].decisions.push_back(
            {static_cast<std::uint32_t>(rangee.cle), rangee.gauche, rangee.droite});
        break;
    default: {
        if (rangee.pivot >= en_tete.pivots || rangee.cle >= mots || rangee.distances < rangee.nombre
            || (rangee.distances + fenetre - 1) / fenetre > rangee.nombre)
            return "mot du contexte impossible : comptage altéré";
        if (pres.derniere != Rangee::Pres || pres.pivot != rangee.pivot)
            pres.mots.clear();
        if (!pres.mots.insert(rangee.mot).second)
            return "deuxième ligne du même mot : comptage altéré";
        pres.sommes.resize(en_tete.pivots);
        if (!Ajouter_borne(pres.sommes[rangee.pivot], rangee.nombre))
            return "les sommes ne sont pas celles des lignes : comptage altéré";
        releve.pivots[rangee.pivot].pres.push_back({rangee.mot, static_cast<std::int64_t>(rangee.nombre),
                                                    static_cast<std::int64_t>(rangee.distances), rangee.cle});
    }
    }
    pres.derniere = rangee.sorte;
    pres.pivot = pivot;
    pres.rang = rang;
    return {};
}

// Every pivot read, and the words of each context those of the positions it decides.
bool Pres_completes(Pres_en_lecture& pres, const En_tete& en_tete)
{
    pres.sommes.resize(en_tete.pivots);
    if (pres.releve.pivots.size() != en_tete.pivots)
        return false;
    for (std::size_t k = 0; k < en_tete.pivots; ++k) {
        const Pivot_releve& pivot = pres.releve.pivots[k];
        if (pres.sommes[k] != pivot.positions || pivot.positions + pivot.decisions.size() > en_tete.mots_observes)
            return false;
    }
    return true;
}

// The rows of one input, added to the union; its sums checked against them.
bool Ajouter_rangees(Entree& entree, Fusion_en_cours& en_cours, std::string& erreur)
{
    Fusion& fusion = en_cours.fusion;
    Flux& flux = en_cours.flux;
    if (entree.garde || !flux || en_cours.ouvert != entree.nom) {
        en_cours.ouvert.clear();
        if (!Ouvrir(entree, flux, erreur))
            return false;
        if (flux)
            en_cours.ouvert = entree.nom;
    }
    Lecteur_partiel lecteur{Flux_de(entree, flux),
                            entree.nom == "-" ? "entrée standard" : entree.nom,
                            entree.ligne_apres_en_tete,
                            {},
                            {},
                            entree.version,
                            entree.empreinte,
                            entree.empreinte};
    std::fseek(lecteur.flux, entree.apres_en_tete, SEEK_SET);
    ++en_cours.entree;
    const Sommes& dit = entree.sommes;
    if (!Ajouter_au_total(en_cours.total, dit)) {
        lecteur.ligne = entree.ligne_des_sommes;
        return Echouer(lecteur, erreur, "plus de 2^63 unités avec les comptages précédents : fusion impossible");
    }
    constexpr std::uint64_t VUS_AU_PLUS = std::uint64_t{1} << 56;
    if (!Ajouter_borne(en_cours.vus, entree.en_tete.mots_observes) || en_cours.vus > VUS_AU_PLUS) {
        lecteur.ligne = entree.en_tete.ligne_des_cooccurrents;
        return Echouer(lecteur, erreur,
                       "plus de 2^56 mots vus par les cooccurrents avec les comptages précédents : "
                       "fusion impossible");
    }
    Sommes vu;
    std::uint64_t sauts = 0;
    std::uint64_t du_dernier = 0;
    std::uint64_t cle_precedente = 0;
    Pres_en_lecture& pres = en_cours.pres;
    pres = Pres_en_lecture{};
    pres.releve.gauche = entree.en_tete.gauche;
    pres.releve.droite = entree.en_tete.droite;
    pres.releve.mots = entree.en_tete.mots_observes;
    for (Rangee rangee; Lire_rangee(lecteur, rangee, entree.en_tete.segments);) {
        if (rangee.sorte == Rangee::Fin) {
            if (!Sommes_des_rangees(dit, vu, sauts, du_dernier, fusion.utf8))
                return Echouer(lecteur, erreur, "les sommes ne sont pas celles des lignes : comptage altéré");
            if (!Pres_completes(pres, entree.en_tete))
                return Echouer(lecteur, erreur,
                               "les sommes des cooccurrents ne sont pas celles des lignes : comptage "
                               "altéré");
            return true;
        }
        if (rangee.sorte >= Rangee::Pivot) {
            if (const std::string raison = Lire_pres(pres, entree.en_tete, en_cours.decoupe, rangee); !raison.empty())
                return Echouer(lecteur, erreur, raison);
            continue;
        }
        if (pres.derniere != Rangee::Fin)
            return Echouer(lecteur, erreur, "ligne hors d'ordre après les cooccurrents");
        if (rangee.sorte == Rangee::Caractere) {
            if (!Ajouter_caractere_lu(en_cours, rangee, dit, vu, sauts, du_dernier, cle_precedente))
                return Echouer(lecteur, erreur, "caractère hors d'ordre ou inconnu");
            continue;
        }
        const bool segment = rangee.sorte == Rangee::Segment;
        if (rangee.cle != (segment ? vu.segments_distincts : vu.distincts) || (!segment && vu.segments_distincts > 0))
            return Echouer(lecteur, erreur, "rang " + std::to_string(rangee.cle) + " hors d'ordre");
        if (!(segment ? Segment_de_la_regle(en_cours.decoupe, rangee.mot)
                      : Mot_de_la_regle(en_cours.decoupe, rangee.mot)))
            return Echouer(lecteur, erreur, "la règle du comptage ne fait pas ce mot : comptage altéré");
        std::uint64_t longueur = 0;
        if (!Ajouter_borne(segment ? vu.segments : vu.mots, rangee.nombre)
            || (!segment
                && (!Multiplier_borne(Longueur(rangee.mot, fusion.regle), rangee.nombre, longueur)
                    || !Ajouter_borne(vu.longueur, longueur))))
            return Echouer(lecteur, erreur, "les sommes ne sont pas celles des lignes : comptage altéré");
        ++(segment ? vu.segments_distincts : vu.distincts);
        if (segment && fusion.segments == 0)
            continue;
        Mot* record = segment ? Compter_mot_fois(en_cours.compteur_des_segments, fusion.comptes.segments,
                                                 Faire_cle(rangee.mot), static_cast<std::int64_t>(rangee.nombre))
                              : Compter_mot_fois(en_cours.compteur, fusion.comptes.liste, Faire_cle(rangee.mot),
                                                 static_cast<std::int64_t>(rangee.nombre));
        if (!Marquer(record, en_cours.entree))
            return Echouer(lecteur, erreur, "deuxième ligne du même mot : comptage altéré");
    }
    erreur = lecteur.erreur;
    return false;
}

}  // namespace

namespace {

// A text's ranges sewn together: kept in `cousu`, or added to the co-occurrences asked.
void Ajouter_les_cooccurrences(Fusion& fusion, const std::vector<Releve_des_cooccurrences>& releves, bool du_debut,
                               Releve_des_cooccurrences* cousu)
{
    std::vector<const Releve_des_cooccurrences*> suite;
    suite.reserve(releves.size());
    for (const Releve_des_cooccurrences& releve : releves)
        suite.push_back(&releve);
    Releve_des_cooccurrences tout = Coudre_les_releves(suite, du_debut);
    if (cousu != nullptr) {
        *cousu = std::move(tout);
        return;
    }
    Cooccurrences texte;
    Commencer_cooccurrences(texte, fusion.cooccurrences.pivots, fusion.cooccurrences.gauche,
                            fusion.cooccurrences.droite);
    Prendre_le_releve(texte, tout);
    Ajouter_le_texte(fusion.cooccurrences, texte);
}

std::string Ligne_de(const Entree& entree, std::uint64_t ligne)
{
    return Nom_lisible(entree.nom) + ":" + std::to_string(ligne) + ": ";
}

// The pivots asked, as the rule of the counts makes them, in counts that all hold
// co-occurrences in one window, the one asked if it is.
bool Preparer_les_pivots(const std::vector<Entree>& entrees, Fusion& fusion, std::string& erreur)
{
    if (fusion.pivots.empty())
        return true;
    const Entree& premiere = entrees.front();
    for (const Entree& entree : entrees) {
        const En_tete& e = entree.en_tete;
        if (e.pivots == 0) {
            erreur = Ligne_de(entree, entree.ligne_de_section + 1)
                + "ce comptage ne compte pas les cooccurrents : --cooccurrents demande des comptages partiels faits "
                  "avec -P --cooccurrents";
            return false;
        }
        const std::size_t gauche = fusion.fenetre_donnee ? fusion.gauche : premiere.en_tete.gauche;
        const std::size_t droite = fusion.fenetre_donnee ? fusion.droite : premiere.en_tete.droite;
        if (e.gauche != gauche || e.droite != droite) {
            erreur = Ligne_de(entree, e.ligne_des_cooccurrents) + "cooccurrents dans une fenêtre de "
                + std::to_string(e.gauche) + "," + std::to_string(e.droite) + " mots, et non " + std::to_string(gauche)
                + "," + std::to_string(droite)
                + (fusion.fenetre_donnee ? " comme demandé par --fenetre" : " comme " + Nom_lisible(premiere.nom));
            return false;
        }
    }
    std::vector<Pivot> pivots;
    for (const std::string& mot : fusion.pivots) {
        const std::vector<std::string> formes = Demander_concordance(premiere.en_tete.regle, {mot}).formes;
        if (formes.size() != 1) {
            erreur = "--cooccurrents cherche un mot, et « " + mot + " » n'en est pas un selon la règle des comptages";
            return false;
        }
        pivots.push_back({mot, formes.front(), formes});
    }
    Commencer_cooccurrences(fusion.cooccurrences, std::move(pivots), premiere.en_tete.gauche, premiere.en_tete.droite);
    return true;
}

// The co-occurrences of a range, its pivots those asked, in their order.
bool Pivots_demandes(const Entree& entree, const Fusion& fusion, Releve_des_cooccurrences& releve, std::string& erreur)
{
    std::vector<Pivot_releve> pivots;
    for (const Pivot& pivot : fusion.cooccurrences.pivots) {
        const auto compte = std::find_if(releve.pivots.begin(), releve.pivots.end(),
                                         [&](const Pivot_releve& p) { return p.nom == pivot.nom; });
        if (compte == releve.pivots.end()) {
            std::string comptes;
            for (const Pivot_releve& p : releve.pivots)
                comptes += (comptes.empty() ? "« " : ", « ") + p.nom + " »";
            erreur = Ligne_de(entree, entree.en_tete.ligne_des_cooccurrents) + "cooccurrents de " + comptes
                + ", et non de « " + pivot.nom + " » : à compter avec -P --cooccurrents=" + pivot.mot;
            return false;
        }
        pivots.push_back(*compte);
    }
    releve.pivots = std::move(pivots);
    return true;
}

// The co-occurrences of a run of ranges, whose pivots must be the same.
bool Memes_pivots(const Entree& entree, const Releve_des_cooccurrences& premier, const Releve_des_cooccurrences& releve,
                  std::string& erreur)
{
    for (std::size_t k = 0; k < releve.pivots.size(); ++k) {
        if (releve.pivots[k].nom != premier.pivots[k].nom) {
            erreur = Ligne_de(entree, entree.en_tete.ligne_des_cooccurrents) + "cooccurrents de « "
                + releve.pivots[k].nom + " », et non de « " + premier.pivots[k].nom + " » comme la plage d'avant";
            return false;
        }
    }
    return true;
}

// The union of these texts, each given by its ranges in order; each text's co-occurrences
// added up when asked, or, with `cousu`, those of the last, its ranges sewn, kept there.
bool Fusionner_textes(const std::vector<std::vector<Entree*>>& textes, std::size_t segments, Fusion& fusion,
                      std::string& erreur, Releve_des_cooccurrences* cousu = nullptr)
{
    fusion.segments = segments;
    fusion.regle = textes.front().front()->en_tete.regle;
    fusion.utf8 = textes.front().front()->en_tete.utf8;
    Fusion_en_cours en_cours{{}, fusion, {}, {}, {}, 0, {}, 0, {}, {}};
    Preparer_formes(en_cours.decoupe, fusion.regle);
    std::uint64_t lignes = 0;
    for (const auto& plages : textes) {
        std::uint64_t sauts = 0;
        std::uint64_t octets = 0;
        std::uint64_t invalides = 0;
        int dernier = -1;
        std::vector<Releve_des_cooccurrences> releves;
        for (Entree* plage : plages) {
            if (!Ajouter_rangees(*plage, en_cours, erreur))
                return false;
            if (!fusion.pivots.empty() && !Pivots_demandes(*plage, fusion, en_cours.pres.releve, erreur))
                return false;
            if (cousu != nullptr && !releves.empty()
                && !Memes_pivots(*plage, releves.front(), en_cours.pres.releve, erreur))
                return false;
            if (!fusion.pivots.empty() || cousu != nullptr)
                releves.push_back(std::move(en_cours.pres.releve));
            sauts += plage->sommes.sauts;
            octets += plage->sommes.octets;
            invalides += plage->sommes.invalides;  // each at most its bytes
            if (plage->sommes.octets > 0)
                dernier = plage->sommes.dernier;
        }
        if (!releves.empty())
            Ajouter_les_cooccurrences(fusion, releves, plages.front()->en_tete.debut == 0, cousu);
        fusion.comptes.invalides += invalides;
        const std::string& nom = plages.front()->en_tete.nom;
        if (invalides > 0 && plages.front()->en_tete.encodage == "-") {
            // The stretches of one file, one after the other, are said as the file.
            if (!fusion.invalides.empty() && fusion.invalides.back().nom == nom)
                fusion.invalides.back().octets += invalides;
            else
                fusion.invalides.push_back({nom, invalides});
        }
        // Each text's last line counts, ended by a line feed or not; there are never more of
        // them than bytes, whose total is bounded.
        lignes += sauts + (octets > 0 && dernier != '\n' ? 1 : 0);
        fusion.octets += octets;
    }
    Effacer_les_marques(fusion.comptes.liste);
    Effacer_les_marques(fusion.comptes.segments);
    fusion.comptes.sauts_de_ligne = lignes;
    fusion.comptes.dernier = '\n';
    return true;
}

}  // namespace

bool Fusionner_partiels(const std::vector<std::string>& noms, std::size_t segments, Fusion& fusion, std::string& erreur,
                        bool anciens)
{
    std::vector<Entree> entrees;
    std::vector<std::vector<Entree*>> textes;
    return Lire_les_en_tetes(noms, entrees, segments, anciens, erreur)
        && Ordonner_les_entrees(entrees, textes, true, erreur) && Preparer_les_pivots(entrees, fusion, erreur)
        && Fusionner_textes(textes, segments, fusion, erreur);
}

bool Fusionner_chaque_texte(const std::vector<std::string>& noms,
                            const std::function<bool(const std::string& nom, Fusion& texte)>& chaque,
                            std::string& erreur, bool anciens, std::size_t segments)
{
    std::vector<Entree> entrees;
    std::vector<std::vector<Entree*>> textes;
    if (!Lire_les_en_tetes(noms, entrees, segments, anciens, erreur)
        || !Ordonner_les_entrees(entrees, textes, true, erreur))
        return false;
    // The stretches of one part, in any text, make one part; a text of no part is one.
    std::vector<std::string> noms_des_parties;
    std::vector<std::vector<std::vector<Entree*>>> parties;
    std::unordered_map<std::string, std::size_t> index;
    for (const auto& plages : textes) {
        const En_tete& en_tete = plages.front()->en_tete;
        const std::string& nom = en_tete.de_partie ? en_tete.partie : en_tete.nom;
        const auto [place, nouveau] = index.try_emplace(nom, parties.size());
        if (nouveau) {
            noms_des_parties.push_back(nom);
            parties.emplace_back();
        }
        parties[place->second].push_back(plages);
    }
    for (std::size_t k = 0; k < parties.size(); ++k) {
        Fusion partie;
        if (!Fusionner_textes(parties[k], segments, partie, erreur) || !chaque(noms_des_parties[k], partie))
            return false;
    }
    return true;
}

namespace {

// The segments that a union of counts can hold: those that every input holds, of one length,
// or none when one input has none.
bool Segments_communs(const std::vector<Entree>& entrees, std::size_t& segments, std::string& erreur)
{
    segments = entrees.front().en_tete.segments;
    for (const Entree& entree : entrees) {
        if (entree.en_tete.segments != 0 && segments != 0 && entree.en_tete.segments != segments) {
            erreur = entree.nom + ":" + std::to_string(entree.en_tete.ligne_des_segments) + ": segments de "
                + std::to_string(entree.en_tete.segments) + " mots, et non " + std::to_string(segments) + " comme "
                + entrees.front().nom;
            return false;
        }
        segments = std::min(segments, entree.en_tete.segments);
    }
    return true;
}

// The co-occurrences that a union of counts can hold: those that every input holds, of the
// same pivots in one window, or none when one input has none.
bool Cooccurrents_communs(const std::vector<Entree>& entrees, bool& communs, std::string& erreur)
{
    const En_tete& premier = entrees.front().en_tete;
    communs = std::all_of(entrees.begin(), entrees.end(), [](const Entree& e) { return e.en_tete.pivots > 0; });
    for (const Entree& entree : entrees) {
        const En_tete& e = entree.en_tete;
        if (communs && (e.pivots != premier.pivots || e.gauche != premier.gauche || e.droite != premier.droite)) {
            erreur = Ligne_de(entree, e.ligne_des_cooccurrents) + "cooccurrents de " + std::to_string(e.pivots)
                + " mots dans une fenêtre de " + std::to_string(e.gauche) + "," + std::to_string(e.droite)
                + " mots, et non de " + std::to_string(premier.pivots) + " dans une de "
                + std::to_string(premier.gauche) + "," + std::to_string(premier.droite) + " comme "
                + Nom_lisible(entrees.front().nom);
            return false;
        }
    }
    return true;
}

// The runs of ranges of one text that follow one another, each the count of one range.
std::vector<std::vector<Entree*>> Suites(const std::vector<Entree*>& plages)
{
    std::vector<std::vector<Entree*>> suites;
    std::uint64_t fin = 0;
    for (Entree* plage : plages) {
        const bool dans_la_suite = !suites.empty() && (fin == plage->en_tete.debut || Vide_et_couverte(*plage, fin));
        if (!dans_la_suite)
            suites.emplace_back();
        suites.back().push_back(plage);
        fin = std::max(fin, plage->en_tete.fin);
    }
    return suites;
}

// One run merged and written as the partial count of its range, as -P writes it: the line
// feeds and the last byte as they are, not yet made lines.
bool Ecrire_une_suite(const std::vector<Entree*>& suite, std::size_t segments, bool cooccurrences, std::FILE* sortie,
                      std::string& erreur)
{
    Fusion fusion;
    Releve_des_cooccurrences cousu;
    if (!Fusionner_textes({suite}, segments, fusion, erreur, cooccurrences ? &cousu : nullptr))
        return false;
    En_tete en_tete = suite.front()->en_tete;
    en_tete.fin = suite.back()->en_tete.fin;
    en_tete.segments = segments;
    fusion.comptes.sauts_de_ligne = 0;
    fusion.comptes.dernier = -1;
    for (const Entree* plage : suite) {
        fusion.comptes.sauts_de_ligne += plage->sommes.sauts;
        if (plage->sommes.octets > 0)
            fusion.comptes.dernier = plage->sommes.dernier;
    }
    return Ecrire_partiel(en_tete, fusion.comptes, fusion.octets, sortie, cooccurrences ? &cousu : nullptr);
}

}  // namespace

bool Ecrire_fusion_partielle(const std::vector<std::string>& noms, std::string& erreur, bool anciens)
{
    std::vector<Entree> entrees;
    std::vector<std::vector<Entree*>> textes;
    std::size_t segments = 0;
    bool cooccurrences = false;
    if (!Lire_les_en_tetes(noms, entrees, 0, anciens, erreur) || !Ordonner_les_entrees(entrees, textes, false, erreur)
        || !Segments_communs(entrees, segments, erreur) || !Cooccurrents_communs(entrees, cooccurrences, erreur))
        return false;
    std::vector<std::vector<Entree*>> suites;
    for (const auto& plages : textes)
        for (auto& suite : Suites(plages))
            suites.push_back(std::move(suite));
    // Several counts are each written once merged: they wait in a temporary file, so that a
    // later one refused leaves nothing on the output.
    Flux attente(suites.size() > 1 ? Fichier_temporaire() : nullptr);
    if (suites.size() > 1 && !attente) {
        erreur = "fichier temporaire: " + std::string(std::strerror(errno));
        return false;
    }
    std::FILE* sortie = attente ? attente.get() : stdout;
    for (const auto& suite : suites)
        if (!Ecrire_une_suite(suite, segments, cooccurrences, sortie, erreur))
            return false;
    if (attente && !Recopier(attente.get(), stdout)) {
        erreur = "fichier temporaire: " + std::string(std::strerror(errno));
        return false;
    }
    return true;
}
