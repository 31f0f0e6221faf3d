/*
 * Parses the command line with getopt_long into one Options record, refuses combinations that make
 * no sense, then runs what was asked: a report, a partial count or a merge of partial counts.
 * Lire_options comes first and yields either an exit status or nothing; Ecrire_rapport then takes
 * the record as read-only and turns it into a Travail for the counting functions. The counts come
 * back in a Comptes and the outcome of the reading in a Lecture, whose error is tested before any
 * statistic is written. The parsing helpers share getopt's globals (optarg, optind, optopt), so
 * they are valid only right after the getopt_long call they explain. Diagnostics go to stderr,
 * which leaves stdout to the results.
 */
#include "ligne_de_commande.hpp"

#include "caracteres.hpp"
#include "encodage.hpp"
#include "fusion.hpp"
#include "lecture.hpp"
#include "mots.hpp"
#include "parallele.hpp"
#include "partiel.hpp"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstring>

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef STATS_TEXTE_VERSION
// A fallback for builds that do not define the version. It must be a string literal, because the
// -V case joins it to the program name by literal concatenation.
#define STATS_TEXTE_VERSION "inconnue"
#endif

namespace {

// getopt's own messages are replaced by ours (the leading ':'); the letters are those of LONGUES.
constexpr const char OPTIONS_COURTES[] = ":comflrgn:j:e:tuLiPhV";

// Each entry returns its letter, the same one as the short option, so a single switch serves both
// spellings. An option with no short form gets its letter plus 256, a value that no short option
// can return. The last, null entry ends the table both for getopt and for the loop in Ambigue.
const option LONGUES[] = {
    {"caracteres", no_argument, nullptr, 'c'},
    {"occurrences", no_argument, nullptr, 'o'},
    {"mots", no_argument, nullptr, 'm'},
    {"frequences", no_argument, nullptr, 'f'},
    {"longueur", no_argument, nullptr, 'l'},
    {"resume", no_argument, nullptr, 'r'},
    {"graphique", no_argument, nullptr, 'g'},
    {"premiers", required_argument, nullptr, 'n'},
    {"fils", required_argument, nullptr, 'j'},
    // For the tests alone, which make ranges and tables small so that small texts cross many
    // ranges and fill many tables.
    {"taille-de-plage", required_argument, nullptr, 'P' + 256},
    {"capacite-de-table", required_argument, nullptr, 'C' + 256},
    {"partiel", no_argument, nullptr, 'P'},
    {"plage", required_argument, nullptr, 'p' + 256},
    {"fusionner", no_argument, nullptr, 'F' + 256},
    {"encodage", required_argument, nullptr, 'e'},
    {"tsv", no_argument, nullptr, 't'},
    {"utf8", no_argument, nullptr, 'u'},
    {"lettres", no_argument, nullptr, 'L'},
    {"ignorer-casse", no_argument, nullptr, 'i'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// Written to stdout by --help and to stderr by Mal_utilise, so a change of syntax here shows in
// both places.
constexpr const char* SYNOPSIS
    = "Usage : stats-texte [-u] [-L] [-i] [-e NOM] [-j N] [FICHIER]\n"
      "        stats-texte [-u] [-L] [-i] [-e NOM] [-j N] [-t | -g] [-n N] STATISTIQUE... [FICHIER | -]\n"
      "        stats-texte [-u] [-L] [-i] [-e NOM] [-j N] -P [--plage=DEBUT:FIN] [FICHIER | -]\n"
      "        stats-texte --fusionner [-t | -g] [-n N] STATISTIQUE... PARTIEL...\n"
      "        stats-texte -h | --help | -V | --version\n";

// Follows SYNOPSIS under --help and has to be kept in step with LONGUES by hand; the two options
// meant for the tests are left out of it. It goes out through fputs, so a percent sign in it would
// need no doubling.
constexpr const char* AIDE
    = "Statistiques sur les caractères et les mots d'un fichier texte.\n"
      "\n"
      "Sans statistique demandée, le dialogue : l'écran est effacé, le nom du fichier est\n"
      "demandé (sauf si FICHIER est donné), puis trois menus pilotés par des numéros.\n"
      "Avec une ou plusieurs statistiques, le rapport : elles sont écrites sans menu ni\n"
      "effacement, dans l'ordre ci-dessous, et le programme s'arrête. Sans FICHIER, ou avec -,\n"
      "le texte est lu sur l'entrée standard.\n"
      "\n"
      "Statistiques :\n"
      "  -c, --caracteres     le nombre total de caractères\n"
      "  -o, --occurrences    chaque caractère avec son nombre d'occurrences et son pourcentage\n"
      "  -m, --mots           le nombre total de mots\n"
      "  -f, --frequences     chaque mot distinct avec son nombre d'occurrences et son\n"
      "                       pourcentage relatif\n"
      "  -l, --longueur       la moyenne du nombre de caractères par mot\n"
      "  -r, --resume         un résumé : lignes, mots, mots distincts, mots employés une\n"
      "                       seule fois, le mot le plus long\n"
      "\n"
      "Options :\n"
      "  -n, --premiers=N     chaque classement s'arrête après ses N premières entrées\n"
      "  -g, --graphique      les classements (-o, -f) en barres, à la largeur du terminal,\n"
      "                       les 20 premières entrées sauf -n\n"
      "  -t, --tsv            pour les scripts : champs séparés par des tabulations, une ligne\n"
      "                       d'en-tête par classement ; \\\\, \\t, \\n et \\r échappés\n"
      "  -j, --fils=N         le texte est compté sur N fils d'exécution (aussi dans le\n"
      "                       dialogue) ; 0, par défaut, tous les processeurs permis ; 1 une\n"
      "                       seule boucle ; les résultats ne changent pas\n"
      "  -u, --utf8           les caractères sont lus en UTF-8 (aussi dans le dialogue)\n"
      "  -e, --encodage=NOM   le texte est converti de l'encodage NOM en UTF-8 avant d'être\n"
      "                       compté (aussi dans le dialogue) : tout nom qu'ICU connaît\n"
      "                       (latin1, windows-1252, UTF-16…) ; auto le devine\n"
      "  -L, --lettres        les mots d'un lecteur (aussi dans le dialogue) : le texte est lu\n"
      "                       en UTF-8, un mot est une suite de lettres, de marques et de\n"
      "                       chiffres ; une apostrophe ou un trait d'union entre deux d'entre\n"
      "                       eux le garde entier (aujourd'hui, porte-monnaie) ; les élisions\n"
      "                       l' d' j' m' n' s' t' c' qu' jusqu' lorsqu' puisqu' quoiqu' sont\n"
      "                       des mots à part ; chaque mot est compté en NFC, avec ' pour ’ ;\n"
      "                       la moyenne compte les caractères, non les octets\n"
      "  -i, --ignorer-casse  les mots qui ne diffèrent que par la casse n'en font qu'un,\n"
      "                       écrit en minuscules (avec -L, le pliage complet d'Unicode :\n"
      "                       É est é, ß est ss ; sans -L, seuls A à Z deviennent a à z)\n"
      "\n"
      "Comptages partiels, pour compter un corpus sur plusieurs machines :\n"
      "  -P, --partiel        écrit, au lieu d'un rapport, le comptage partiel du texte : tout\n"
      "                       ce dont chaque statistique a besoin, exact (voir le README)\n"
      "      --plage=DEBUT:FIN  le comptage partiel des octets DEBUT à FIN d'un fichier : les\n"
      "                       plages qui couvrent un fichier, réunies, font le fichier\n"
      "      --fusionner      les arguments sont des comptages partiels (- : l'entrée\n"
      "                       standard) ; écrit les statistiques de leur réunion, comme sur le\n"
      "                       texte entier\n"
      "\n"
      "  -h, --help           affiche cette aide\n"
      "  -V, --version        affiche la version\n"
      "\n"
      "Exemples : les 20 mots les plus fréquents d'un roman, puis les 15 premiers en barres,\n"
      "  stats-texte -L -i -f -n 20 roman.txt\n"
      "  stats-texte -g -n 15 -f roman.txt\n"
      "\n"
      "Code de retour : 0 si tout ce qui était demandé a été écrit ; 1 si le fichier est\n"
      "absent, illisible ou un dossier, sur une erreur de lecture ou d'écriture ; 2 pour un\n"
      "usage incorrect.\n";

// Returns the status rather than exiting, so that a caller can report and leave in one statement,
// even from a function that returns an optional. `sujet` is put straight after `message`, which
// therefore carries its own separator, as in "option inconnue : " followed by "--xyz".
int Mal_utilise(const char* message, const char* sujet = "")
{
    std::fprintf(stderr, "stats-texte: %s%s\n%sEssayez « stats-texte --help » pour plus d'informations.\n", message,
                 sujet, SYNOPSIS);
    return 2;
}

// The option that getopt has just dealt with, as the user typed it: a long one up to any
// '=', a short one by its letter.  A long option always ends its own argument, so it is
// argv[optind - 1], or the one before when its value came apart (--premiers 5).  Inside a
// group of short options (-mx) getopt has not yet moved past the group, so that
// argv[optind - 1] may be an earlier argument altogether (--mots -xm): a short one is named
// by its letter alone.
std::string Option_tapee(char** argv, bool longue, int lettre)
{
    if (!longue)
        return std::string("-") + static_cast<char>(lettre);
    // Pointers are compared, not texts: a value typed apart is the argv element itself, while that
    // of --premiers=5 points inside its element. With --premiers 5, optarg equals argv[optind - 1]
    // and the name is one element earlier.
    const bool valeur_a_part = optarg != nullptr && optind >= 2 && argv[optind - 1] == optarg;
    const std::string texte = argv[optind - (valeur_a_part ? 2 : 1)];
    // When there is no '=', find gives npos and substr keeps the whole argument.
    return texte.substr(0, texte.find('='));
}

// A whole number, digits only; one too large for any ranking means them all.
bool Lire_nombre(const char* texte, std::size_t& nombre)
{
    const char* fin = texte + std::strlen(texte);
    if (texte == fin)
        return false;
    // Checked beforehand because from_chars alone would stop at the first character that is not a
    // digit: "12a" would yield 12 with only `reste` to tell, and a sign or a space is refused here
    // too.
    for (const char* c = texte; c != fin; ++c)
        if (*c < '0' || *c > '9')
            return false;
    const auto [reste, erreur] = std::from_chars(texte, fin, nombre);
    // from_chars leaves `nombre` untouched on overflow, so the largest value is stored explicitly:
    // 99999999999999999999 is accepted and becomes the maximum of std::size_t.
    if (erreur == std::errc::result_out_of_range)
        nombre = std::numeric_limits<std::size_t>::max();
    return reste == fin || erreur == std::errc::result_out_of_range;
}

bool Cote_caracteres(const Options& options)
{
    return options.caracteres || options.occurrences;
}

bool Cote_mots(const Options& options)
{
    return options.mots || options.frequences || options.longueur || options.resume;
}

// A chart shows the first twenty entries unless -n says otherwise.
constexpr std::size_t PREMIERS_DU_GRAPHIQUE = 20;

std::size_t Premiers(const Options& options)
{
    // So -g alone gives 20, -g -n 5 gives 5, and without -g the value of -n stands, whose default
    // is the largest std::size_t, that is the whole ranking.
    return options.graphique && !options.premiers_donne ? PREMIERS_DU_GRAPHIQUE : options.premiers;
}

// What the report counts, all in one reading of the text.
Travail Travail_du_rapport(const Options& options)
{
    Travail travail;
    // At most one of the two character tables is asked for, chosen by -u, and neither when only
    // word statistics are wanted. Ecrire_caracteres makes the same choice, so the two must change
    // together.
    travail.octets = Cote_caracteres(options) && !options.utf8;
    travail.utf8 = Cote_caracteres(options) && options.utf8;
    travail.mots = Cote_mots(options);
    travail.regle = options.regle;
    // Only the summary shows a number of lines, so line feeds are asked for with -r alone.
    travail.lignes = options.resume;
    travail.fils = Fils(options);
    travail.plage_minimale = options.plage_minimale;
    travail.morceau = options.morceau;
    travail.capacite = options.capacite;
    travail.encodage = options.encodage;
    return travail;
}

// A last line without its line feed is still a line, as an editor shows it.
std::uint64_t Lignes(const Comptes& comptes, std::uint64_t taille)
{
    // "a\nb" has one line feed and ends in 'b', hence 2 lines; "a\n" has 1. The test on `taille`
    // comes first because an empty text has no last byte to look at, and it gives 0 lines.
    return comptes.sauts_de_ligne + (taille > 0 && comptes.dernier != '\n' ? 1 : 0);
}

// Reads the table that -u selects and ignores the other. A chart replaces the written ranking
// instead of adding to it, and takes its length from Premiers, while the written form uses
// options.premiers directly and so has no limit of twenty.
void Ecrire_caracteres(const Options& options, const Tableau_occ& tableau, const Tableau_utf8& utf8)
{
    const Forme forme = options.tsv ? Forme::Tsv : Forme::Texte;
    if (options.caracteres)
        Ecrire_total_caracteres(options.utf8 ? Nb_char_utf8(utf8, 1) : Nb_char(tableau, 1), forme);
    if (options.occurrences && options.graphique) {
        if (options.utf8)
            Dessiner_occurrences_utf8(utf8, Premiers(options));
        else
            Dessiner_occurrences(tableau, Premiers(options));
    } else if (options.occurrences) {
        if (options.utf8)
            Ecrire_occurrences_utf8(utf8, options.premiers, forme);
        else
            Ecrire_occurrences(tableau, options.premiers, forme);
    }
}

// The tests stand in the order in which the help lists the statistics, whatever the order of the
// options typed. `vide` matters only to the text form, and a summary asked for alone does not
// bring out the sentence on the empty text.
void Ecrire_mots(const Options& options, Liste_mots& liste, bool vide, std::uint64_t lignes)
{
    const Forme forme = options.tsv ? Forme::Tsv : Forme::Texte;
    // The sentence that the word menu writes under itself for an empty file, before what
    // its choices write.
    if (vide && forme == Forme::Texte && (options.mots || options.frequences || options.longueur))
        Ecrire_texte_vide();
    if (options.mots)
        Ecrire_nombre_de_mots(Nb_mot(liste, 1), forme);
    if (options.frequences && options.graphique)
        Dessiner_frequences(liste, Premiers(options));
    else if (options.frequences)
        Ecrire_frequences(liste, options.premiers, forme);
    if (options.longueur)
        Ecrire_moyenne(liste, forme, options.regle);
    if (options.resume)
        Ecrire_resume(liste, lignes, forme, options.regle);
}

// The whole number that an option takes (-n, -j); the status of bad usage when it is none.
std::optional<int> Lire_valeur(char** argv, bool longue, int lettre, std::size_t& nombre)
{
    // An empty value, as in --premiers= or -n '', is reported as missing rather than as a bad
    // number.
    if (*optarg == '\0')
        return Mal_utilise("argument manquant pour ", Option_tapee(argv, longue, lettre).c_str());
    if (!Lire_nombre(optarg, nombre))
        return Mal_utilise((Option_tapee(argv, longue, lettre) + " attend un nombre entier positif ou nul : ").c_str(),
                           optarg);
    // Nothing means that the value was stored and that parsing goes on; both refusals above return
    // a status instead.
    return std::nullopt;
}

// DEBUT:FIN, two byte offsets.
bool Lire_plage(const char* texte, Options& options)
{
    const char* deux_points = std::strchr(texte, ':');
    if (deux_points == nullptr)
        return false;
    const std::string debut(texte, deux_points);
    std::size_t d = 0;
    std::size_t f = 0;
    // The part after the first colon must be digits only, so "1:2:3" is refused, as are ":5" and
    // "5:". Equal offsets are accepted and make an empty range. The options are written only after
    // this test, so a refused range leaves them as they were.
    if (!Lire_nombre(debut.c_str(), d) || !Lire_nombre(deux_points + 1, f) || d > f)
        return false;
    options.plage_donnee = true;
    options.debut = d;
    options.fin = f;
    return true;
}

bool Une_statistique(const Options& options)
{
    // Includes the options that only shape a report (-t, -g, -n), since they have no more meaning
    // than a statistic beside a partial count.
    return Demande_un_rapport(options) || options.tsv || options.graphique || options.premiers_donne;
}

// -g draws a ranking, for a person.
std::optional<int> Verifier_graphique(const Options& options)
{
    if (options.graphique && options.tsv)
        return Mal_utilise("-g et -t ne vont pas ensemble : un graphique n'est pas pour les scripts");
    // Also what refuses -g typed without any statistic: Lire_options lets that case through to
    // here.
    if (options.graphique && !options.occurrences && !options.frequences)
        return Mal_utilise("-g dessine un classement : il va avec -o ou -f");
    return std::nullopt;
}

std::optional<int> Verifier_partiel(const Options& options)
{
    // Called when either -P or --plage was given, so a missing -P means that --plage stands alone.
    if (!options.partiel)
        return Mal_utilise("--plage va avec -P (--partiel)");
    if (Une_statistique(options))
        return Mal_utilise("-P écrit un comptage partiel, sans statistique ni -t, -g ou -n");
    if (options.plage_donnee && (!options.fichier || *options.fichier == "-"))
        return Mal_utilise("--plage compte une partie d'un fichier, non de l'entrée standard");
    return std::nullopt;
}

std::optional<int> Verifier_fusion(const Options& options)
{
    // Expects `partiels` to be filled already. The first test that fails gives the only message,
    // so the order decides what the user is told.
    if (options.partiels.empty())
        return Mal_utilise("--fusionner attend un ou plusieurs comptages partiels (ou -)");
    if (options.partiel || options.plage_donnee)
        return Mal_utilise("--fusionner lit des comptages partiels : sans -P ni --plage");
    // Ecrire_la_fusion takes these settings from the partial counts themselves; values typed here
    // would be overwritten without a word.
    if (options.utf8 || options.regle.lettres || options.regle.ignorer_casse || options.encodage)
        return Mal_utilise("--fusionner prend la règle des comptages partiels : sans -u, -L, -i ni -e");
    if (!Demande_un_rapport(options))
        return Mal_utilise("--fusionner va avec une statistique (-c, -o, -m, -f, -l ou -r)");
    return Verifier_graphique(options);
}

// An abbreviation that more than one long option begins with.
bool Ambigue(const std::string& tapee)
{
    // Skips the two dashes, so `tapee` must be at least two characters long. For "--f" the name is
    // "f", which begins frequences, fils and fusionner: 3 matches, ambiguous. For "--xyz" there
    // are none, and the option is unknown.
    const std::string nom = tapee.substr(2);
    int debutent = 0;
    for (const option* o = LONGUES; o->name != nullptr; ++o)
        debutent += std::strncmp(o->name, nom.c_str(), nom.size()) == 0 ? 1 : 0;
    return debutent > 1;
}

// getopt refused an option.  It names no option (optopt 0) for a long one that it does not
// know or cannot tell from another; it names one of its letters for a long option given a
// value that it does not take (--mots=3), since a short option that it knows is never
// refused; any other letter is a short option that it does not know.
int Refus(char** argv)
{
    if (optopt == 0) {
        const std::string tapee = Option_tapee(argv, true, 0);
        return Mal_utilise(Ambigue(tapee) ? "option ambiguë : " : "option inconnue : ", tapee.c_str());
    }
    // The colon is excluded because OPTIONS_COURTES contains it as punctuation: typed as "-:", it
    // would be found there and taken for a known option.
    if (optopt != ':' && std::strchr(OPTIONS_COURTES, optopt) != nullptr)
        return Mal_utilise((Option_tapee(argv, true, 0) + " ne prend pas de valeur").c_str());
    return Mal_utilise("option inconnue : ", Option_tapee(argv, false, optopt).c_str());
}

}  // namespace

std::optional<int> Lire_options(int argc, char** argv, Options& options)
{
    // Silences getopt's own messages. The leading ':' of OPTIONS_COURTES also makes a missing
    // value come back as ':' instead of '?', so the two errors can be told apart below.
    opterr = 0;
    for (;;) {
        // Reset at each turn, since getopt_long writes it only for a long option; `longue >= 0`
        // then tells Option_tapee which spelling was used.
        int longue = -1;
        const int c = getopt_long(argc, argv, OPTIONS_COURTES, LONGUES, &longue);
        if (c == -1)
            break;
        switch (c) {
        case 'c': options.caracteres = true; break;
        case 'o': options.occurrences = true; break;
        case 'm': options.mots = true; break;
        case 'f': options.frequences = true; break;
        case 'l': options.longueur = true; break;
        case 'r': options.resume = true; break;
        case 'g': options.graphique = true; break;
        case 't': options.tsv = true; break;
        case 'u': options.utf8 = true; break;
        case 'e':
            if (*optarg == '\0')
                return Mal_utilise("argument manquant pour ", Option_tapee(argv, longue >= 0, c).c_str());
            // "auto" is let through before the lookup because it asks for detection and is not the
            // name of an encoding.
            if (std::strcmp(optarg, "auto") != 0 && !Encodage_connu(optarg))
                return Mal_utilise("encodage inconnu : ", optarg);
            options.encodage = Demande_d_encodage{optarg, std::strcmp(optarg, "auto") == 0};
            break;
        case 'L': options.regle.lettres = true; break;
        case 'i': options.regle.ignorer_casse = true; break;
        case 'n':
            // The test is on the presence of a status, not on its value: an empty optional means
            // that the number was read.
            if (const auto statut = Lire_valeur(argv, longue >= 0, c, options.premiers))
                return statut;
            // Recorded apart from the number, because -n may be given the very value that is the
            // default, and because Premiers and the checks need to know that it was typed.
            options.premiers_donne = true;
            break;
        case 'j':
            if (const auto statut = Lire_valeur(argv, longue >= 0, c, options.fils))
                return statut;
            break;
        case 'P': options.partiel = true; break;
        case 'F' + 256: options.fusionner = true; break;
        case 'p' + 256:
            if (!Lire_plage(optarg, options))
                return Mal_utilise("--plage attend DEBUT:FIN, deux nombres d'octets, DEBUT au plus FIN : ", optarg);
            break;
        case 'P' + 256:
            // Zero passes Lire_nombre and so is refused separately, unlike for -n and -j, where it
            // is a valid value.
            if (!Lire_nombre(optarg, options.plage_minimale) || options.plage_minimale == 0)
                return Mal_utilise("--taille-de-plage attend un nombre entier positif : ", optarg);
            // One option sets both sizes, so a small value shrinks chunks as well as ranges.
            options.morceau = options.plage_minimale;
            break;
        case 'C' + 256:
            if (!Lire_nombre(optarg, options.capacite) || options.capacite == 0)
                return Mal_utilise("--capacite-de-table attend un nombre entier positif : ", optarg);
            break;
        case 'h':
            // Returns at once, so the arguments after -h are not examined: "-h --xyz" prints the
            // help with status 0, while "--xyz -h" is refused with status 2.
            std::fputs(SYNOPSIS, stdout);
            std::fputs(AIDE, stdout);
            return 0;
        case 'V': std::puts("stats-texte " STATS_TEXTE_VERSION); return 0;
        // A value missing can only be at the end of the line, past the option's own argument.
        case ':':
            // Here optarg is null, so Option_tapee looks at argv[optind - 1] for a long option. A
            // final --premiers is named in full, and a final -cn is named -n, by way of optopt.
            return Mal_utilise("argument manquant pour ",
                               Option_tapee(argv, std::strncmp(argv[optind - 1], "--", 2) == 0, optopt).c_str());
        default: return Refus(argv);
        }
    }
    if (options.fusionner) {
        // After the loop, the operands run from optind to the end of argv. A merge takes them all,
        // which is why this branch comes before the limit of one file.
        options.partiels.assign(argv + optind, argv + argc);
        return Verifier_fusion(options);
    }
    if (argc - optind > 1)
        return Mal_utilise("un seul fichier à la fois");
    if (optind < argc)
        options.fichier = argv[optind];
    // Tested before the dialogue's rules, since a partial count asks for no statistic and would
    // otherwise be treated as a dialogue.
    if (options.partiel || options.plage_donnee)
        return Verifier_partiel(options);
    if (!Demande_un_rapport(options)) {
        if (options.tsv || options.premiers_donne)
            return Mal_utilise("-t et -n vont avec une statistique (-c, -o, -m, -f, -l ou -r)");
        // Comparing an empty optional with "-" is simply false, so no file given passes here and
        // leads to the dialogue.
        if (options.fichier == "-")
            return Mal_utilise("l'entrée standard se lit avec une statistique (-c, -o, -m, -f, -l ou -r)");
    }
    return Verifier_graphique(options);
}

// Threads beyond the processors would only take turns on them, each with its own share of
// memory: never more are started.
int Fils(const Options& options)
{
    const int processeurs = Processeurs_disponibles();
    if (options.fils == 0)
        return processeurs;
    // The comparison is made in std::size_t, before the conversion to int, so that a huge -j
    // cannot overflow. With 8 processors, -j 16 gives 8 and -j 3 gives 3.
    return static_cast<int>(std::min<std::size_t>(options.fils, static_cast<std::size_t>(processeurs)));
}

bool Demande_un_rapport(const Options& options)
{
    return Cote_caracteres(options) || Cote_mots(options);
}

bool Hors_du_dialogue(const Options& options)
{
    return Demande_un_rapport(options) || options.partiel || options.fusionner;
}

namespace {

void Dire_erreur(const std::string& quoi, int erreur)
{
    std::fprintf(stderr, "stats-texte: %s: %s\n", quoi.c_str(), std::strerror(erreur));
}

// The encoding that the detector chose, before the statistics.
void Dire_encodage_detecte(const Lecture& lecture)
{
    // Silent unless the encoding was detected: a user who named one with -e needs no reminder.
    if (!lecture.encodage || !lecture.encodage->detecte)
        return;
    if (lecture.encodage->par_marque)
        std::fprintf(stderr, "stats-texte: encodage détecté : %s (marque d'ordre des octets)\n",
                     lecture.encodage->encodage.nom.c_str());
    else
        std::fprintf(stderr, "stats-texte: encodage détecté : %s (confiance %d %%)\n",
                     lecture.encodage->encodage.nom.c_str(), lecture.encodage->confiance);
}

// After the statistics: sequences that the encoding does not define.
void Dire_sequences_indefinies(const std::string& quoi, const Lecture& lecture)
{
    if (lecture.indefinies == 0 || !lecture.encodage)
        return;
    std::fprintf(stderr, "stats-texte: %s: %llu %s que %s ne définit pas, comptée%s comme U+FFFD\n", quoi.c_str(),
                 static_cast<unsigned long long>(lecture.indefinies),
                 lecture.indefinies == 1 ? "séquence" : "séquences", lecture.encodage->encodage.nom.c_str(),
                 lecture.indefinies == 1 ? "" : "s");
}

// The first bytes of a file, read again for the detector.
std::string Debut_du_fichier(const std::string& nom)
{
    // Stays empty if the file can no longer be opened; the hint is then sought on no bytes at all,
    // and the statistics already written are not affected.
    std::string debut;
    std::FILE* fichier = std::fopen(nom.c_str(), "r");
    if (fichier == nullptr)
        return debut;
    debut.resize(DEBUT_POUR_DETECTER);
    // The string is first given its full size for fread to fill, then cut to the bytes really
    // read, so a short file leaves no padding of zeros for the detector.
    debut.resize(std::fread(debut.data(), 1, debut.size(), fichier));
    std::fclose(fichier);
    return debut;
}

// Read as UTF-8 (-L, -u), a text that is not: after the statistics, how many of its bytes are
// not, and the encoding that the detector finds likely, to try.
void Dire_utf8_invalide(const Options& options, const Comptes& comptes, const Lecture& lecture)
{
    std::uint64_t invalides = comptes.invalides;
    if (options.utf8) {
        // With -u the total is rebuilt from the character table, which keeps one entry for each
        // value of an invalid byte, from INVALIDE to INVALIDE + 255. It replaces comptes.invalides
        // instead of being added to it.
        invalides = 0;
        for (std::uint32_t octet = 0; octet < 256; ++octet)
            invalides += static_cast<std::uint64_t>(Compte(comptes.utf8, INVALIDE + octet));
    }
    if (invalides == 0)
        return;
    const bool entree_standard = !options.fichier || *options.fichier == "-";
    // Standard input cannot be opened again by name, so its first bytes come from those kept in
    // the Lecture.
    const std::string debut = entree_standard ? lecture.debut : Debut_du_fichier(*options.fichier);
    const std::optional<std::string> probable
        = Encodage_probable(reinterpret_cast<const unsigned char*>(debut.data()), debut.size());
    std::fprintf(stderr, "stats-texte: %llu %s pas de l'UTF-8 valide%s%s\n", static_cast<unsigned long long>(invalides),
                 invalides == 1 ? "octet n'est" : "octets ne sont", probable ? " ; essayer --encodage=" : "",
                 probable ? probable->c_str() : "");
}

void Ecrire_statistiques(const Options& options, Comptes& comptes, std::uint64_t taille)
{
    Ecrire_caracteres(options, comptes.octets, comptes.utf8);
    if (Cote_mots(options))
        Ecrire_mots(options, comptes.liste, taille == 0, Lignes(comptes, taille));
}

// Everything counted, as a partial count needs it.
Travail Travail_du_partiel(const Options& options)
{
    // Starts from the report's job to inherit the rule, threads, sizes and encoding, then
    // overrides what to count: Verifier_partiel has refused any statistic, so the inherited job
    // would count nothing. -u still chooses one character table over the other.
    Travail travail = Travail_du_rapport(options);
    travail.octets = !options.utf8;
    travail.utf8 = options.utf8;
    travail.mots = true;
    travail.lignes = true;
    return travail;
}

int Ecrire_le_partiel(const Options& options)
{
    const Travail travail = Travail_du_partiel(options);
    const bool entree_standard = !options.fichier || *options.fichier == "-";
    En_tete en_tete;
    en_tete.regle = options.regle;
    en_tete.utf8 = options.utf8;
    en_tete.nom = entree_standard ? "-" : *options.fichier;
    Comptes comptes;
    Lecture lecture;
    if (options.plage_donnee) {
        lecture = Compter_une_plage(*options.fichier, travail, options.debut, options.fin, comptes, en_tete.taille,
                                    en_tete.modification);
        // Brings the header's range within the file, whose size Compter_une_plage has just filled
        // in. For a file of 1000 bytes, 900:5000 becomes 900 to 1000, and 2000:3000 becomes 1000
        // to 1000, an empty range.
        en_tete.debut = std::min(options.debut, en_tete.taille);
        en_tete.fin = std::min(std::max(options.fin, options.debut), en_tete.taille);
    } else {
        lecture = entree_standard ? Compter_descripteur(STDIN_FILENO, travail, comptes)
                                  : Compter_fichier(*options.fichier, travail, comptes);
        struct stat etat { };
        // The modification time is kept as nanoseconds since the epoch, seconds times
        // 1,000,000,000 plus the remainder. For standard input, or if stat fails, the field keeps
        // its initial value and the count is still written.
        if (!entree_standard && stat(options.fichier->c_str(), &etat) == 0)
            en_tete.modification
                = static_cast<std::int64_t>(etat.st_mtim.tv_sec) * 1'000'000'000 + etat.st_mtim.tv_nsec;
        en_tete.taille = lecture.taille;
        en_tete.fin = lecture.taille;
    }
    // Tested before anything is written, so that a failed reading does not leave on stdout a
    // partial count that could later be merged.
    if (lecture.erreur != 0) {
        Dire_erreur(entree_standard ? "entrée standard" : *options.fichier, lecture.erreur);
        return 1;
    }
    if (lecture.encodage)
        en_tete.encodage = lecture.encodage->encodage.canonique;
    Ecrire_partiel(en_tete, comptes, lecture.taille);
    return Fin_de_sortie();
}

int Ecrire_la_fusion(const Options& options)
{
    Fusion fusion;
    std::string erreur;
    if (!Fusionner_partiels(options.partiels, fusion, erreur)) {
        std::fprintf(stderr, "stats-texte: %s\n", erreur.c_str());
        return 1;
    }
    // The statistics as the rule of the partial counts gives them.
    Options selon = options;
    selon.utf8 = fusion.utf8;
    selon.regle = fusion.regle;
    Ecrire_statistiques(selon, fusion.comptes, fusion.octets);
    return Fin_de_sortie();
}

}  // namespace

// Expects options that Lire_options has accepted: a merge and a partial count leave early, and the
// rest is the plain report. The detected encoding is announced before the statistics, while the
// remarks on undefined or invalid bytes wait until Fin_de_sortie has ended the output.
int Ecrire_rapport(const Options& options)
{
    // The system's messages in the user's language and charset; never the numeric category,
    // so that every figure keeps its decimal point.
    std::setlocale(LC_MESSAGES, "");
    // Lets the C library know the charset of the terminal; strerror's messages, which Dire_erreur
    // prints, depend on both categories.
    std::setlocale(LC_CTYPE, "");
    if (options.fusionner)
        return Ecrire_la_fusion(options);
    if (options.partiel)
        return Ecrire_le_partiel(options);
    Comptes comptes;
    const bool entree_standard = !options.fichier || *options.fichier == "-";
    const Travail travail = Travail_du_rapport(options);
    const Lecture lecture = entree_standard ? Compter_descripteur(STDIN_FILENO, travail, comptes)
                                            : Compter_fichier(*options.fichier, travail, comptes);
    const std::string quoi = entree_standard ? "entrée standard" : *options.fichier;
    if (lecture.erreur != 0) {
        // Nothing is written of a text that was not read to its end.
        Dire_erreur(quoi, lecture.erreur);
        return 1;
    }
    Dire_encodage_detecte(lecture);
    Ecrire_statistiques(options, comptes, lecture.taille);
    // Kept in a variable so that the remarks below can follow the output without changing the exit
    // status.
    const int statut = Fin_de_sortie();
    Dire_sequences_indefinies(quoi, lecture);
    // Only for a text read directly as UTF-8: with -e it is converted first, and its bad sequences
    // are reported by Dire_sequences_indefinies.
    if (!options.encodage && (options.utf8 || options.regle.lettres))
        Dire_utf8_invalide(options, comptes, lecture);
    return statut;
}
