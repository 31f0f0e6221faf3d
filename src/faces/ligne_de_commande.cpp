/*
 * Turns the command line into an Options and refuses what cannot go together, before a text is
 * opened. Lire_options runs getopt in a loop that stores one option at a time, then hands the
 * filled Options to the Verifier_ functions, since a conflict can only be judged once the last
 * argument is read. Their shared convention is an optional status: no value means carry on, a
 * value means stop with that exit code, 0 after the help or the version and 2 from Mal_utilise. A
 * merge, a partial count and a report or dialogue each leave through their own chain of checks,
 * whose order matters because some checks rely on earlier ones. The small predicates at the end
 * answer for the other faces what was asked.
 */
#include "faces/ligne_de_commande.hpp"

#include "analyses/concordance.hpp"
#include "entree/encodage.hpp"
#include "faces/parties.hpp"
#include "mots/segments.hpp"
#include "parallele/parallele.hpp"
#include "socle/sortie.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <getopt.h>

#ifndef STATS_TEXTE_VERSION
// Used when the build defines no version of its own; it must stay a string literal, since -V joins
// it to the program's name by literal concatenation.
#define STATS_TEXTE_VERSION "inconnue"
#endif

namespace {

// getopt's own messages are replaced by ours (the leading ':'); the letters are those of LONGUES.
constexpr const char OPTIONS_COURTES[] = ":comflrs:k:S:gn:j:e:tuLiPhV";

// What getopt_long returns for each name. An option with a short form gives that letter, so both
// spellings reach the same case; one without gives a letter plus 256, beyond the value of a char,
// so 's' + 256 (--seuil) cannot be taken for 's' (--segments). A new entry needs its case in
// Lire_options, and its letter in OPTIONS_COURTES if it has a short form. The row of nulls ends
// the table for getopt and for the loop of Ambigue.
const option LONGUES[] = {
    {"caracteres", no_argument, nullptr, 'c'},
    {"occurrences", no_argument, nullptr, 'o'},
    {"mots", no_argument, nullptr, 'm'},
    {"frequences", no_argument, nullptr, 'f'},
    {"longueur", no_argument, nullptr, 'l'},
    {"resume", no_argument, nullptr, 'r'},
    {"segments", required_argument, nullptr, 's'},
    {"concordance", required_argument, nullptr, 'k'},
    {"specificites", required_argument, nullptr, 'S'},
    {"seuil", required_argument, nullptr, 's' + 256},
    {"specificites-des-parties", no_argument, nullptr, 'S' + 256},
    {"parties", optional_argument, nullptr, 'Q' + 256},
    {"tranches", required_argument, nullptr, 'q' + 256},
    {"mots-vides", required_argument, nullptr, 'V' + 256},
    {"racines", no_argument, nullptr, 'R' + 256},
    {"lemmes", required_argument, nullptr, 'M' + 256},
    {"tableau", no_argument, nullptr, 'T' + 256},
    {"evolution", required_argument, nullptr, 'v' + 256},
    {"cooccurrents", required_argument, nullptr, 'K' + 256},
    {"contexte", required_argument, nullptr, 'x' + 256},
    {"tri", required_argument, nullptr, 't' + 256},
    {"fenetre", required_argument, nullptr, 'W' + 256},
    {"score", required_argument, nullptr, 'z' + 256},
    {"cofrequence", required_argument, nullptr, 'c' + 256},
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
    {"accepter-anciens", no_argument, nullptr, 'A' + 256},
    {"encodage", required_argument, nullptr, 'e'},
    {"encodage-reference", required_argument, nullptr, 'E' + 256},
    {"tsv", no_argument, nullptr, 't'},
    {"json", no_argument, nullptr, 'J' + 256},
    {"html", no_argument, nullptr, 'H' + 256},
    {"utf8", no_argument, nullptr, 'u'},
    {"lettres", no_argument, nullptr, 'L'},
    {"ignorer-casse", no_argument, nullptr, 'i'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// Shared by two outputs: Mal_utilise repeats it on standard error after each refusal, and -h
// prints it on standard output ahead of AIDE.
constexpr const char* SYNOPSIS
    = "Usage : stats-texte [-u] [-L] [-i] [-e NOM] [-j N] [FICHIER]\n"
      "        stats-texte [-u] [-L] [-i] [-e NOM] [-j N] [-t | -g] [-n N] STATISTIQUE... [FICHIER... | -]\n"
      "        stats-texte [-u] [-L] [-i] [-e NOM] [-j N] -P [--plage=DEBUT:FIN] [FICHIER... | -]\n"
      "        stats-texte --fusionner [-t | -g] [-n N] STATISTIQUE... PARTIEL...\n"
      "        stats-texte --fusionner -P PARTIEL...\n"
      "        stats-texte -h | --help | -V | --version\n";

// The bounds and defaults told here are plain text, tied to nothing: 2 to 10 words for -s, 1 to 50
// for --contexte and --fenetre, 2 to 1000 for --tranches, 100 rows for --html. A change to a check
// or to a constant has to be carried here by hand, and into the message of the refusal as well.
constexpr const char* AIDE
    = "Statistiques sur les caractères et les mots d'un fichier texte.\n"
      "\n"
      "Sans statistique demandée, le dialogue : l'écran est effacé, le nom du fichier est\n"
      "demandé (sauf si FICHIER est donné), puis trois menus pilotés par des numéros.\n"
      "Avec une ou plusieurs statistiques, le rapport : elles sont écrites sans menu ni\n"
      "effacement, dans l'ordre ci-dessous, et le programme s'arrête. Sans FICHIER, ou avec -,\n"
      "le texte est lu sur l'entrée standard. Plusieurs fichiers forment un corpus, compté\n"
      "texte après texte comme --fusionner réunit leurs comptages partiels ; -k cite chacun\n"
      "sous son nom (avec -n N, ses N premières occurrences), -P écrit un comptage par texte.\n"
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
      "  -s, --segments=N     les segments répétés : chaque suite de N mots (2 à 10) d'une\n"
      "                       même phrase qui revient, classée comme les mots\n"
      "  -k, --concordance=MOT  chaque occurrence de MOT dans son contexte, une ligne par\n"
      "                       occurrence, dans l'ordre du texte ; -k plusieurs fois : chacun\n"
      "                       de ces mots ; avec -g, où chacun se trouve dans le texte ;\n"
      "                       MOT peut être un motif : * pour toute suite de caractères, ? pour\n"
      "                       un seul (\\* et \\? pour eux-mêmes) ; ou une suite de mots séparés\n"
      "                       par des blancs, trouvés l'un après l'autre dans une phrase\n"
      "      --contexte=N     N mots de chaque côté de chaque occurrence (1 à 50), au lieu de\n"
      "                       la largeur partagée, aussi avec -t\n"
      "      --tri=CLES       les lignes de -k triées par les mots qui entourent chaque\n"
      "                       occurrence : des clés séparées par des virgules, 1G à 5G (le\n"
      "                       Nième mot à gauche), 0 (l'occurrence), 1D à 5D (à droite),\n"
      "                       comparés selon l'ordre du français, puis dans l'ordre du texte\n"
      "  -S, --specificites=REFERENCE  les spécificités du texte contre la référence : les\n"
      "                       mots que le texte emploie plus, ou moins, que le modèle\n"
      "                       hypergéométrique ne l'attend du tout qu'ils forment\n"
      "      --specificites-des-parties  les spécificités de chaque partie du corpus contre le\n"
      "                       tout, ses parties étant ses textes sans --parties=CLE ni --tranches\n"
      "      --parties        chaque statistique de chaque partie du corpus, ses textes, sous\n"
      "                       « Partie NOM : » (avec -t, une première colonne partie), puis du\n"
      "                       tout, sous « Ensemble : » (partie *)\n"
      "      --parties=CLE    de même, les parties étant les valeurs de CLE que donnent les\n"
      "                       lignes de clés des textes, <cle=valeur> ou **** *cle_valeur ;\n"
      "                       ces lignes ne sont comptées nulle part\n"
      "      --tranches=N     de même, le corpus coupé en N parties de mots en nombres égaux\n"
      "                       (2 à 1000), nommées 1 à N\n"
      "      --racines        chaque mot compté comme sa racine (Snowball, français ; avec -L,\n"
      "                       -i en plus), chaque groupe montré par sa forme la plus fréquente\n"
      "      --lemmes=TABLE   chaque mot compté comme son lemme d'après TABLE (forme, tabulation,\n"
      "                       lemme), montré de même\n"
      "      --mots-vides=LISTE  laisse de côté de ce qui s'écrit les mots de LISTE (fr : une\n"
      "                       liste française installée ; sinon un fichier, un mot par ligne) :\n"
      "                       classements, segments, spécificités, tableau, résumé ; les totaux et\n"
      "                       les pourcentages restent ceux de tout le texte\n"
      "      --tableau        le tableau lexical, toujours en colonnes : une ligne par mot,\n"
      "                       dans l'ordre du classement (-n : ses N premiers), une colonne par\n"
      "                       partie, puis le total ; avec -s N, de même pour les segments\n"
      "      --evolution=MOT  le parcours de MOT dans les parties : son nombre, les mots de la\n"
      "                       partie, sa fréquence pour 10 000 mots et sa spécificité\n"
      "      --cooccurrents=MOT  les mots trouvés près de MOT plus souvent que le hasard ne le\n"
      "                       veut, dans une fenêtre de mots de la même phrase, avec leur score\n"
      "      --fenetre=N      la fenêtre : N mots de chaque côté (1 à 50, 5 par défaut) ;\n"
      "                       --fenetre=G,D : G mots avant, D après\n"
      "      --score=NOM      lafon (par défaut, le modèle hypergéométrique), mi (information\n"
      "                       mutuelle), t, ll (log-vraisemblance) ou logdice\n"
      "      --cofrequence=N  les cooccurrents vus au moins N fois dans la fenêtre (2 par défaut)\n"
      "      --seuil=S        les spécificités listées, en valeur absolue (2 par défaut), et les\n"
      "                       cooccurrents, de score au moins S (2 pour lafon, sinon aucun)\n"
      "\n"
      "Options :\n"
      "  -n, --premiers=N     chaque classement s'arrête après ses N premières entrées\n"
      "  -g, --graphique      les classements (-o, -f) en barres, à la largeur du terminal,\n"
      "                       les 20 premières entrées sauf -n\n"
      "  -t, --tsv            pour les scripts : champs séparés par des tabulations, une ligne\n"
      "                       d'en-tête par classement ; \\\\, \\t, \\n et \\r échappés\n"
      "      --html           une page web du rapport, complète en elle-même : tableaux triables,\n"
      "                       barres et dispersion en SVG ; sans statistique demandée, le résumé,\n"
      "                       les mots, les caractères et les segments de 2 et 3 mots ; chaque\n"
      "                       tableau s'arrête à 100 lignes sauf -n\n"
      "      --json           pour les programmes : les statistiques en un document JSON, un\n"
      "                       membre par statistique, la règle en tête, les parties en tableau\n"
      "  -j, --fils=N         le texte est compté sur N fils d'exécution (aussi dans le\n"
      "                       dialogue) ; 0, par défaut, tous les processeurs permis ; 1 une\n"
      "                       seule boucle ; les résultats ne changent pas\n"
      "  -u, --utf8           les caractères sont lus en UTF-8 (aussi dans le dialogue)\n"
      "  -e, --encodage=NOM   le texte est converti de l'encodage NOM en UTF-8 avant d'être\n"
      "                       compté (aussi dans le dialogue) : tout nom qu'ICU connaît\n"
      "                       (latin1, windows-1252, UTF-16…) ; auto le devine\n"
      "      --encodage-reference=NOM  de même pour la référence de -S ; par défaut, avec -e,\n"
      "                       la référence est lue en UTF-8 si elle en est, devinée sinon\n"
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
      "                       ce dont chaque statistique a besoin, exact (voir le README) ;\n"
      "                       avec --cooccurrents=MOT, ses cooccurrents aussi\n"
      "      --plage=DEBUT:FIN  le comptage partiel des octets DEBUT à FIN d'un fichier : les\n"
      "                       plages qui couvrent un fichier, réunies, font le fichier\n"
      "      --fusionner      les arguments sont des comptages partiels (- : l'entrée\n"
      "                       standard) ; écrit les statistiques de leur réunion, comme sur le\n"
      "                       texte entier ; avec -S, la réunion contre la référence ; avec\n"
      "                       --specificites-des-parties, chaque texte contre la réunion ; avec\n"
      "                       -P, le comptage partiel de leur réunion, qui se réunit à son tour\n"
      "      --accepter-anciens  lit aussi les comptages des versions 1 à 3, sans empreinte :\n"
      "                       rien n'y trahit un comptage altéré\n"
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

// Says why the command is refused, then the synopsis, and returns 2, the status of bad usage, so
// that a caller can refuse in one return statement. The message goes through Lisible as well as
// `sujet`, because several callers build it around a word that the user typed.
int Mal_utilise(const char* message, const char* sujet = "")
{
    // What the user typed is echoed as a terminal may show it.
    std::fprintf(stderr, "stats-texte: %s%s\n%sEssayez « stats-texte --help » pour plus d'informations.\n",
                 Lisible(message).c_str(), Lisible(sujet).c_str(), SYNOPSIS);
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
    // The cast keeps the low byte of `lettre`, so a short option must come here as its plain
    // character.
    if (!longue)
        return std::string("-") + static_cast<char>(lettre);
    // Compares pointers, not texts. With --premiers 5 getopt sets optarg to the very argument
    // argv[optind - 1], so the name is one further back, at optind - 2. With --premiers=5 optarg
    // points inside the argument, after the '=', the pointers differ, and the name is in
    // argv[optind - 1] itself.
    const bool valeur_a_part = optarg != nullptr && optind >= 2 && argv[optind - 1] == optarg;
    const std::string texte = argv[optind - (valeur_a_part ? 2 : 1)];
    // Without an '=' find gives npos, and substr then keeps the whole argument.
    return texte.substr(0, texte.find('='));
}

// A whole number, digits only; one too large for any ranking means them all.
bool Lire_nombre(const char* texte, std::size_t& nombre)
{
    // An empty text is refused here, so --tranches= is bad usage and not zero.
    const char* fin = texte + std::strlen(texte);
    if (texte == fin)
        return false;
    // Keeps out signs, blanks and decimal points: "-5", "+5", " 5" and "5.0" are all refused. Once
    // past this loop, from_chars can fail only by overflow.
    for (const char* c = texte; c != fin; ++c)
        if (*c < '0' || *c > '9')
            return false;
    // On overflow from_chars leaves `nombre` as it was, so the largest value is put there by hand
    // and the reading still succeeds. Thirty nines given to -n thus mean the whole ranking, while
    // an option with an upper bound, such as --tranches, refuses them when it compares the value
    // with that bound.
    const auto [reste, erreur] = std::from_chars(texte, fin, nombre);
    if (erreur == std::errc::result_out_of_range)
        nombre = std::numeric_limits<std::size_t>::max();
    return reste == fin || erreur == std::errc::result_out_of_range;
}

// The whole number that an option takes (-n, -j); the status of bad usage when it is none.
std::optional<int> Lire_valeur(char** argv, bool longue, int lettre, std::size_t& nombre)
{
    // An empty value, from --premiers= or -n "", is told as a missing argument, not as a bad
    // number. Callers stop on any status returned, and go on when there is none.
    if (*optarg == '\0')
        return Mal_utilise("argument manquant pour ", Option_tapee(argv, longue, lettre).c_str());
    if (!Lire_nombre(optarg, nombre))
        return Mal_utilise((Option_tapee(argv, longue, lettre) + " attend un nombre entier positif ou nul : ").c_str(),
                           optarg);
    return std::nullopt;
}

// A value that cannot be empty: a word, the name of a file.
std::optional<int> Lire_texte(char** argv, bool longue, int lettre, std::string& texte)
{
    // getopt makes sure that a value is there, but not that it holds anything: --lemmes= arrives
    // here as an empty string, which elsewhere in Options means that the option was not given.
    if (*optarg == '\0')
        return Mal_utilise("argument manquant pour ", Option_tapee(argv, longue, lettre).c_str());
    texte = optarg;
    return std::nullopt;
}

// A threshold of specificity: a finite number, 0 or more, with a decimal point whatever the
// locale.
bool Lire_seuil(const char* texte, double& seuil)
{
    // from_chars stops at the first character that it cannot use and knows no locale: "2.5" is
    // read whole, while "2,5" stops at the comma, so that `reste` falls short of `fin` and the
    // text is refused.
    const char* fin = texte + std::strlen(texte);
    const auto [reste, erreur] = std::from_chars(texte, fin, seuil);
    // from_chars also reads "inf" and "nan" as numbers, hence isfinite; "-1" is read and then
    // refused for its sign, and "1e999" by the error of range. `seuil` may already have been
    // written when the answer is false, so a caller must not use it then.
    return *texte != '\0' && reste == fin && erreur == std::errc() && std::isfinite(seuil) && seuil >= 0.0;
}

// A window's width on one side, 1 to 50 words.
bool Lire_largeur(const char* texte, std::size_t& largeur)
{
    // A number too large for size_t is read as the largest one, and so falls to the upper bound
    // here like any other excess.
    return Lire_nombre(texte, largeur) && largeur >= 1 && largeur <= FENETRE_LA_PLUS_LARGE;
}

// --fenetre=N, or G,D.
bool Lire_fenetre(const char* texte, Options& options)
{
    // Cut at the first comma: "5" gives 5 words on both sides, "3,7" gives 3 before and 7 after.
    // In "3,7,2" the right side would be "7,2", which Lire_nombre refuses for its comma, and an
    // empty side, as in "3,", is refused too.
    const char* virgule = std::strchr(texte, ',');
    if (virgule == nullptr) {
        if (!Lire_largeur(texte, options.fenetre_gauche))
            return false;
        options.fenetre_droite = options.fenetre_gauche;
    } else if (!Lire_largeur(std::string(texte, virgule).c_str(), options.fenetre_gauche)
               || !Lire_largeur(virgule + 1, options.fenetre_droite))
        return false;
    // Set once both widths hold, so that the checks can tell a window typed from the default one,
    // even when the numbers are the same.
    options.fenetre_donnee = true;
    return true;
}

// DEBUT:FIN, two byte offsets.
// A key as key lines write it: not empty, and nothing that would end it in either form.
// --parties alone (no argument: `texte` null) cuts by the texts.
bool Lire_cle(const char* texte, Options& options)
{
    // No argument is a success that leaves `options.cle` empty, and an empty key is how the checks
    // recognise parts that are whole texts.
    if (texte == nullptr)
        return true;
    const std::string_view cle = texte;
    // The '=' ends a key in <cle=valeur> and the '_' ends it in *cle_valeur, so a key holding
    // either could not be found again. An empty one, from --parties=, is refused, or it would pass
    // for --parties alone.
    if (cle.empty() || cle.find_first_of(" \t\r\n\v\f<>=_*") != std::string_view::npos)
        return false;
    options.cle = cle;
    return true;
}

// Reads DEBUT:FIN as two byte offsets. Both are parsed into locals first, so a refused text leaves
// the options untouched. "0:100" is accepted, and so is "100:100", an empty range; "100:0", ":100"
// and "100" are refused.
bool Lire_plage(const char* texte, Options& options)
{
    // Cut at the first colon: a second one stays in the right side, where it is not a digit and
    // makes Lire_nombre fail.
    const char* deux_points = std::strchr(texte, ':');
    if (deux_points == nullptr)
        return false;
    const std::string debut(texte, deux_points);
    std::size_t d = 0;
    std::size_t f = 0;
    if (!Lire_nombre(debut.c_str(), d) || !Lire_nombre(deux_points + 1, f) || d > f)
        return false;
    options.plage_donnee = true;
    options.debut = d;
    options.fin = f;
    return true;
}

// What a partial count cannot go with: it holds everything, and -s adds its segments.
bool Une_statistique(const Options& options)
{
    // -s and --cooccurrents are left out on purpose, since a partial count can carry both: a
    // caller that refuses them too, as Verifier_fusion does, has to test them itself. The form of
    // the output (-t, -g, -n) counts as a statistic here, because it only makes sense for a
    // report.
    return Cote_caracteres(options) || Cote_mots(options) || !options.concordance.empty() || options.specificites
        || options.specificites_des_parties || options.tableau || !options.evolution.empty() || options.tsv
        || options.graphique || options.premiers_donne;
}

// -g draws a ranking, for a person.
std::optional<int> Verifier_graphique(const Options& options)
{
    // Last check of a report and of a merge alike.
    if (options.graphique && options.tsv)
        return Mal_utilise("-g et -t ne vont pas ensemble : un graphique n'est pas pour les scripts");
    // -c, -m, -l, -r and --tableau are absent from this list because they give nothing to draw:
    // with one of them alone -g is refused, while -g -m -f passes thanks to -f.
    if (options.graphique && !options.occurrences && !options.frequences && options.segments == 0
        && options.concordance.empty() && !options.specificites && !options.specificites_des_parties
        && options.evolution.empty() && options.cooccurrents.empty())
        return Mal_utilise("-g dessine un classement ou une concordance : il va avec -o, -f, -s, -S, -k, "
                           "--specificites-des-parties, --evolution ou --cooccurrents");
    return std::nullopt;
}

// --json writes the statistics of a text or of a corpus, in one form only.
std::optional<int> Verifier_json(const Options& options)
{
    // Called before the command line is sorted into merge, partial count or report, so that these
    // refusals hold for all three.
    if (!options.json)
        return std::nullopt;
    // Settles --json against --html too, which is why Verifier_html tests only -t and -g: when it
    // runs, the two are known not to be together.
    if (options.tsv || options.graphique || options.html)
        return Mal_utilise("--json, --html, -t et -g ne vont pas ensemble : un seul format de sortie");
    if (options.partiel)
        return Mal_utilise("--json écrit un rapport, non un comptage partiel (-P)");
    // A format asked for no statistic would leave nothing to write. --html in the same case is not
    // refused: it chooses statistics of its own.
    if (!Cote_caracteres(options) && !Cote_mots(options) && options.segments == 0 && !options.specificites
        && options.cooccurrents.empty() && options.concordance.empty() && !Des_parties(options))
        return Mal_utilise("--json va avec une statistique (-c, -o, -m, -f, -l, -r, -s, -S, --cooccurrents ou -k)");
    return std::nullopt;
}

// --html writes the page of a text, of a corpus or of a merge; asked for no statistic, it
// shows what a reader looks at first, and each table stops at a page's worth unless -n.
std::optional<int> Verifier_html(Options& options)
{
    // Unlike the other checks this one changes the options. It must run before whatever calls
    // Demande_un_rapport: with --html alone, the statistics chosen here are what makes the command
    // a report instead of the dialogue.
    constexpr std::size_t RANGEES_DE_LA_PAGE = 100;
    if (!options.html)
        return std::nullopt;
    if (options.tsv || options.graphique)
        return Mal_utilise("--html, --json, -t et -g ne vont pas ensemble : un seul format de sortie");
    if (options.partiel)
        return Mal_utilise("--html écrit un rapport, non un comptage partiel (-P)");
    if (!Cote_caracteres(options) && !Cote_mots(options) && options.segments == 0 && !options.specificites
        && options.cooccurrents.empty() && options.concordance.empty() && !Des_parties(options)) {
        // A merge has the segments that its partial counts were made with, if any: none unasked.
        options.resume = options.frequences = options.occurrences = true;
        // From texts, the page shows the segments of 2 words and, through the second field, those
        // of 3. Nothing forces these on a merge, since Fusionner_partiels is given
        // `options.segments` and can only unite segments that were counted.
        options.segments = options.fusionner ? 0 : 2;
        options.segments_en_plus = options.fusionner ? 0 : 3;
    }
    // `premiers_donne` stays false: the limit is a default of the page, not something that the
    // user typed, and other code can still tell the two apart.
    if (!options.premiers_donne)
        options.premiers = RANGEES_DE_LA_PAGE;
    return std::nullopt;
}

std::optional<int> Verifier_cooccurrents(const Options& options);

// A partial count holds the co-occurrences of the forms counted, which a merge scores.
std::optional<int> Verifier_les_cooccurrents_du_partiel(const Options& options)
{
    // The checks of a report's pivots come first and hold here too; without a pivot nothing more
    // is asked.
    if (const auto statut = Verifier_cooccurrents(options))
        return statut;
    if (options.cooccurrents.empty())
        return std::nullopt;
    // These three choose and rank what is shown, once the counts are final. A range or a text of a
    // corpus has only a share of them, so a score or a threshold applied here would judge by
    // incomplete numbers.
    if (options.score_donne || options.cofrequence_donnee || options.seuil_donne)
        return Mal_utilise("-P compte les cooccurrents : --score, --cofrequence et --seuil vont avec --fusionner");
    // The partial count keeps the forms themselves, so a pivot standing for a group of forms has
    // no place in it.
    if (Groupement_demande(options))
        return Mal_utilise("-P --cooccurrents compte les formes des mots : sans --racines ni --lemmes");
    return std::nullopt;
}

// Checks what is asked with -P, or with --plage, which brings the command here even without -P and
// is then refused at once. Verifier_les_textes must have run before: it has already refused
// --plage with several files.
std::optional<int> Verifier_partiel(const Options& options)
{
    if (!options.partiel)
        return Mal_utilise("--plage va avec -P (--partiel)");
    // The size of a part depends on the words of the whole corpus, which a count made on one
    // machine out of several does not know.
    if (options.tranches > 0)
        return Mal_utilise("--tranches coupe le corpus d'après le nombre de tous ses mots : sans -P");
    // Without a file the text would be standard input, which cannot be read a second time; hence
    // the two tests, for no argument at all and for a "-" among them.
    if (!options.cle.empty() && (!options.fichier || Lit_l_entree_standard(options)))
        return Mal_utilise("-P --parties=CLE relit le texte autour de ses lignes de clés : des fichiers, non "
                           "l'entrée standard");
    if (Une_statistique(options))
        return Mal_utilise("-P écrit un comptage partiel, sans statistique ni -t, -g ou -n (-s y ajoute les segments)");
    // Looking at the first file is enough, since --plage has been refused with more than one.
    if (options.plage_donnee && (!options.fichier || *options.fichier == "-"))
        return Mal_utilise("--plage compte une partie d'un fichier, non de l'entrée standard");
    return Verifier_les_cooccurrents_du_partiel(options);
}

std::optional<int> Verifier_les_parties(const Options& options);

// Stems are of words of letters; a word has one group.
std::optional<int> Verifier_les_groupes(const Options& options)
{
    // Both would name the group of the same word, and they may disagree.
    if (options.racines && !options.table_des_lemmes.empty())
        return Mal_utilise("--racines et --lemmes groupent les mots chacun à sa façon : l'un ou l'autre");
    // Only -L has to be asked for: Lire_options turns -i on by itself with --racines. A merge is
    // let through because its rule lies in the partial counts, unknown until they are read;
    // Ecrire_la_fusion then makes the same refusal, with the same status 2.
    if (options.racines && !options.regle.lettres && !options.fusionner)
        return Mal_utilise("--racines groupe des mots de lettres : avec -L");
    return std::nullopt;
}

// Checks a merge, whose arguments are in `options.partiels` while `options.fichiers` stays empty.
// Checks that look at the files therefore see none here, and those about standard input are made
// again below on the partial counts.
std::optional<int> Verifier_fusion(const Options& options)
{
    if (const auto statut = Verifier_les_groupes(options))
        return statut;
    if (const auto statut = Verifier_les_parties(options))
        return statut;
    if (options.partiels.empty())
        return Mal_utilise("--fusionner attend un ou plusieurs comptages partiels (ou -)");
    if (!options.cle.empty() || options.tranches > 0)
        return Mal_utilise("--fusionner --parties réunit les comptages par le nom de leur partie : sans =CLE ni "
                           "--tranches");
    // The range was chosen when the partial count was made, and bytes cannot be taken out of
    // finished counts.
    if (options.plage_donnee)
        return Mal_utilise("--fusionner lit des comptages partiels : sans --plage");
    // With -P the merge writes one more partial count, which already carries what its inputs hold;
    // there is nothing to select.
    if (options.partiel && (Une_statistique(options) || !options.cooccurrents.empty()))
        return Mal_utilise("--fusionner -P écrit le comptage partiel de la réunion, sans statistique ni -t, -g, -n "
                           "ou -s (les segments et les cooccurrents des comptages y passent)");
    // Words already counted cannot be cut or folded by another rule. This refuses `ignorer_casse`
    // however it was set, so Lire_options must come here before it turns it on for --racines;
    // otherwise every merge with --racines would be refused as though -i had been typed.
    if (options.utf8 || options.regle.lettres || options.regle.ignorer_casse || options.encodage)
        return Mal_utilise("--fusionner prend la règle des comptages partiels : sans -u, -L, -i ni -e");
    if (!options.concordance.empty())
        return Mal_utilise("--fusionner lit des comptages partiels, non le texte que -k cite");
    // Must come before Verifier_cooccurrents, which would also refuse the grouping, as
    // `options.fichier` is not set in a merge, but with a message about reading a file, misleading
    // here.
    if (!options.cooccurrents.empty() && Groupement_demande(options))
        return Mal_utilise("--fusionner --cooccurrents lit les formes comptées : sans --racines ni --lemmes");
    if (const auto statut = Verifier_cooccurrents(options))
        return statut;
    if (options.seuil_donne && !options.specificites && !options.specificites_des_parties
        && options.cooccurrents.empty())
        return Mal_utilise("--seuil va avec -S (--specificites), --specificites-des-parties ou --cooccurrents");
    // Searched for in `partiels`, as Lit_l_entree_standard looks only at `fichiers`. The parts
    // need each partial count read a second time, after the union is known, and a reference given
    // as "-" would compete for the same input.
    const bool entree = std::find(options.partiels.begin(), options.partiels.end(), "-") != options.partiels.end();
    if (Des_parties(options) && entree)
        return Mal_utilise(
            "les parties (--parties, --specificites-des-parties, --tableau, --evolution) relisent chaque "
            "comptage partiel : des fichiers, non l'entrée standard");
    if (options.reference == "-" && entree)
        return Mal_utilise("-S - lit la référence sur l'entrée standard : les comptages partiels doivent être des "
                           "fichiers");
    // Without a report or -P the merge would have nothing to write, and there is no dialogue over
    // partial counts to fall back on.
    if (!Demande_un_rapport(options) && !options.partiel)
        return Mal_utilise("--fusionner va avec une statistique (-c, -o, -m, -f, -l, -r, -s, -S ou -k) ou -P");
    return Verifier_graphique(options);
}

// Several texts make one corpus, which the dialogue, a range or a reference read on standard
// input cannot take; standard input is read once.
// The parts are asked something of.
std::optional<int> Verifier_les_parties(const Options& options)
{
    // Called for texts and for merges alike. --tranches sets `parties` as well, so it is the key
    // and the number of slices, not that flag, that tell the ways of cutting apart.
    if (!options.cle.empty() && options.tranches > 0)
        return Mal_utilise("--parties=CLE et --tranches coupent le corpus chacun à sa façon : l'un ou l'autre");
    // Positions in the file's own bytes are not positions in the text converted by -e, so a cut
    // found in one would fall elsewhere in the other.
    if ((!options.cle.empty() || options.tranches > 0) && options.encodage)
        return Mal_utilise("--parties=CLE et --tranches coupent le texte à ses octets : sans -e");
    // --parties says how to divide, not what to write. -P is enough to go with it, because a
    // partial count holds what the statistics need.
    if (options.parties && !Cote_caracteres(options) && !Cote_mots(options) && options.segments == 0
        && !options.specificites && !options.specificites_des_parties && !options.tableau && options.evolution.empty()
        && !options.partiel)
        return Mal_utilise("--parties va avec une statistique (-c, -o, -m, -f, -l, -r, -s, -S), "
                           "--specificites-des-parties, --tableau ou --evolution");
    return std::nullopt;
}

// The checks on parts hold even for a single text; the rest concern a corpus, and are left out
// below two files.
std::optional<int> Verifier_les_textes(const Options& options)
{
    if (const auto statut = Verifier_les_parties(options))
        return statut;
    if (options.fichiers.size() < 2)
        return std::nullopt;
    if (!Demande_un_rapport(options) && !options.partiel)
        return Mal_utilise("le dialogue lit un seul fichier à la fois");
    if (options.plage_donnee)
        return Mal_utilise("--plage compte une partie d'un seul fichier");
    // One "-" among the files is allowed here; options that read each text twice refuse even that
    // one in their own checks.
    if (std::count(options.fichiers.begin(), options.fichiers.end(), "-") > 1)
        return Mal_utilise("l'entrée standard ne se lit qu'une fois");
    return std::nullopt;
}

// Each word asked of the concordance is one word by the rule in force, or it could never be
// found.
std::optional<int> Verifier_concordance(const Options& options)
{
    // Each request is a pattern, a phrase or a word, tried in that order. The rule must be final,
    // so this runs after the whole command line is read: in -k MOT -L the -L comes after the word
    // and still decides how it is cut.
    for (const std::string& mot : options.concordance) {
        Motif motif;
        if (Est_un_motif(mot)) {
            if (!Lire_motif(options.regle, mot, motif))
                return Mal_utilise(
                    ("-k cherche un motif, et « " + mot + " » ne tient pas dans un mot selon la règle des mots")
                        .c_str());
            continue;
        }
        // The escapes are removed before counting, so that \* is measured as the star it stands
        // for. Two words or more are welcome only in a phrase; otherwise the request is refused
        // with the count. With -L, for instance, an elision is a word apart, so that l'ami makes
        // 2.
        const std::size_t mots = Mots_selon_la_regle(options.regle, Sans_echappement(mot)).size();
        if (Est_une_phrase(mot) && mots >= 2)
            continue;
        if (mots == 0)
            return Mal_utilise(("-k cherche un mot, et « " + mot + " » n'en contient aucun").c_str());
        if (mots > 1)
            return Mal_utilise(
                ("-k cherche un mot, et « " + mot + " » en fait " + std::to_string(mots) + " selon la règle des mots")
                    .c_str());
    }
    // Exactly one form is required: none means that the rule finds no word in what was typed, and
    // several could not be followed as one line of counts.
    for (const std::string& mot : options.evolution)
        if (Demander_concordance(options.regle, {mot}).formes.size() != 1)
            return Mal_utilise(("--evolution suit un mot, et « " + mot + " » n'en est pas un").c_str());
    return std::nullopt;
}

// The co-occurrents are of one text, each of one word, and only they take a window, a score
// or a co-frequency.
std::optional<int> Verifier_cooccurrents(const Options& options)
{
    // --seuil is not in this list, because the specificities use it too: callers check it apart,
    // against both uses.
    if (options.cooccurrents.empty()) {
        if (options.fenetre_donnee || options.score_donne || options.cofrequence_donnee)
            return Mal_utilise("--fenetre, --score et --cofrequence vont avec --cooccurrents");
        return std::nullopt;
    }
    // The message spells out the number 64, so it has to change along with the constant.
    if (options.cooccurrents.size() > PIVOTS_AU_PLUS)
        return Mal_utilise("--cooccurrents se donne au plus 64 fois");
    if (Des_parties(options))
        return Mal_utilise("--cooccurrents est d'un texte ou d'un corpus entier, sans --parties ni --tranches");
    // The co-occurrents of a corpus are counted in a second reading of each text, after the
    // statistics, and standard input would be empty by then.
    if (options.fichiers.size() > 1 && Lit_l_entree_standard(options))
        return Mal_utilise("--cooccurrents d'un corpus relit chaque texte : des fichiers, non l'entrée standard");
    // The pivot stands for every form of its group, and which forms the text holds is known only
    // after a first reading; hence a file that can be read again. Both ways of having standard
    // input are tested: no argument, and "-".
    if (Groupement_demande(options) && (!options.fichier || Lit_l_entree_standard(options)))
        return Mal_utilise("--cooccurrents avec --racines ou --lemmes cherche chaque forme d'un groupe, lue d'abord : "
                           "un fichier, non l'entrée standard");
    // Zero forms or several are refused: co-occurrences are counted around one word, and a phrase
    // typed as a pivot would give more than one.
    for (const std::string& mot : options.cooccurrents)
        if (Demander_concordance(options.regle, {mot}).formes.size() != 1)
            return Mal_utilise(("--cooccurrents cherche un mot, et « " + mot + " » n'en est pas un").c_str());
    return std::nullopt;
}

// An abbreviation that more than one long option begins with.
bool Ambigue(const std::string& tapee)
{
    // The two dashes are dropped before comparing with the names. "--se" begins segments and
    // seuil, so 2 are found and it is ambiguous; "--zz" begins none and is unknown. A name typed
    // in full does not come here as ambiguous even when it begins another, as specificites does,
    // since getopt prefers the exact match.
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
    // getopt answers both cases alike, so the typed text is compared with the table again to
    // choose the message.
    if (optopt == 0) {
        const std::string tapee = Option_tapee(argv, true, 0);
        return Mal_utilise(Ambigue(tapee) ? "option ambiguë : " : "option inconnue : ", tapee.c_str());
    }
    // The ':' is set apart because OPTIONS_COURTES contains it as a mark, not as an option: strchr
    // would find it, and a typed -: would be taken for a long option given a value. For --mots=3,
    // optopt is 'm', which is found, and Option_tapee cuts the '=3' off the name.
    if (optopt != ':' && std::strchr(OPTIONS_COURTES, optopt) != nullptr)
        return Mal_utilise((Option_tapee(argv, true, 0) + " ne prend pas de valeur").c_str());
    return Mal_utilise("option inconnue : ", Option_tapee(argv, false, optopt).c_str());
}

}  // namespace

// Returns no value when the program may go on with `options`, else the status to exit with. After
// a refusal `options` may be half filled and is not to be used.
std::optional<int> Lire_options(int argc, char** argv, Options& options)
{
    // Silences getopt, so that a wrong option is told once, by Mal_utilise.
    opterr = 0;
    for (;;) {
        // Set again at each turn, because getopt_long writes the index only for a long option:
        // `longue >= 0` then tells whether the option was typed in its long form, which the
        // messages repeat.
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
        case 's':
            // Tested before the number, which would also refuse an empty text but would blame its
            // value instead of its absence.
            if (*optarg == '\0')
                return Mal_utilise("argument manquant pour ", Option_tapee(argv, longue >= 0, c).c_str());
            // "1" and "11" are both out of bounds, and so is 0, which in `options.segments` means
            // that no segments are asked.
            if (!Lire_nombre(optarg, options.segments) || options.segments < SEGMENT_LE_PLUS_COURT
                || options.segments > SEGMENT_LE_PLUS_LONG)
                return Mal_utilise(
                    (Option_tapee(argv, longue >= 0, c) + " attend un nombre de mots de 2 à 10 : ").c_str(), optarg);
            break;
        // Kept as typed and not judged yet: -L or -i may still follow and change what a word is.
        // Verifier_concordance looks at it after the loop.
        case 'k': options.concordance.emplace_back(optarg); break;
        case 'S':
            if (*optarg == '\0')
                return Mal_utilise("argument manquant pour ", Option_tapee(argv, longue >= 0, c).c_str());
            // What getopt took for the reference is the next option: a file named so is
            // written ./-n.
            if (optarg[0] == '-' && optarg[1] != '\0')
                return Mal_utilise("-S attend le fichier de référence (ou -), non l'option ", optarg);
            // A lone "-" has passed the test above: it is the reference read on standard input.
            options.specificites = true;
            options.reference = optarg;
            break;
        case 's' + 256:
            if (!Lire_seuil(optarg, options.seuil))
                return Mal_utilise("--seuil attend un nombre positif ou nul : ", optarg);
            options.seuil_donne = true;
            break;
        case 'g': options.graphique = true; break;
        case 't': options.tsv = true; break;
        case 'J' + 256: options.json = true; break;
        case 'H' + 256: options.html = true; break;
        case 'u': options.utf8 = true; break;
        // One case for the text's encoding and the reference's, the value of `c` choosing the
        // field. "auto" is exempt from the search among known names, since it asks for a guess
        // instead of naming an encoding.
        case 'e':
        case 'E' + 256:
            if (*optarg == '\0')
                return Mal_utilise("argument manquant pour ", Option_tapee(argv, longue >= 0, c).c_str());
            if (std::strcmp(optarg, "auto") != 0 && !Encodage_connu(optarg))
                return Mal_utilise("encodage inconnu : ", optarg);
            (c == 'e' ? options.encodage : options.encodage_reference)
                = Demande_d_encodage{optarg, std::strcmp(optarg, "auto") == 0};
            break;
        case 'L': options.regle.lettres = true; break;
        case 'i': options.regle.ignorer_casse = true; break;
        case 'n':
            if (const auto statut = Lire_valeur(argv, longue >= 0, c, options.premiers))
                return statut;
            // 0 is a value that -n accepts, so a separate flag is what says that it was given.
            options.premiers_donne = true;
            break;
        case 'j':
            // Stored as typed, 0 included; Fils turns it into a real number of threads.
            if (const auto statut = Lire_valeur(argv, longue >= 0, c, options.fils))
                return statut;
            break;
        case 'P': options.partiel = true; break;
        case 'F' + 256: options.fusionner = true; break;
        case 'S' + 256: options.specificites_des_parties = true; break;
        case 'T' + 256: options.tableau = true; break;
        case 'Q' + 256:
            // The value is optional, and getopt takes it only when joined by '=': in --parties
            // auteur, auteur is a file, optarg is null and the texts are the parts.
            options.parties = true;
            if (!Lire_cle(optarg, options))
                return Mal_utilise("--parties=CLE attend un nom de clé, sans blanc ni < > = _ * : ", optarg);
            break;
        case 'q' + 256:
            if (!Lire_nombre(optarg, options.tranches) || options.tranches < 2 || options.tranches > 1000)
                return Mal_utilise("--tranches attend un nombre de parties de 2 à 1000 : ", optarg);
            // Slices are parts like any others: setting this makes --tranches ask for all that
            // --parties does, and submits it to the same checks.
            options.parties = true;
            break;
        case 'v' + 256:
            // The new string is added first, then filled through the reference; if the value is
            // empty, an empty entry stays in the list, but the status returned ends the reading
            // there.
            if (const auto statut = Lire_texte(argv, longue >= 0, c, options.evolution.emplace_back()))
                return statut;
            break;
        case 'K' + 256:
            if (const auto statut = Lire_texte(argv, longue >= 0, c, options.cooccurrents.emplace_back()))
                return statut;
            break;
        case 'x' + 256:
            // 0 is refused because the field uses it for "not given", as the test of --contexte
            // after the loop shows.
            if (!Lire_nombre(optarg, options.contexte) || options.contexte < 1 || options.contexte > 50)
                return Mal_utilise("--contexte attend un nombre de mots de 1 à 50 : ", optarg);
            break;
        case 't' + 256:
            if (!Lire_les_cles_de_tri(optarg, options.tri))
                return Mal_utilise("--tri attend des clés séparées par des virgules, de 5G à 1G, 0 et de 1D à 5D : ",
                                   optarg);
            break;
        case 'W' + 256:
            if (!Lire_fenetre(optarg, options))
                return Mal_utilise("--fenetre attend N ou G,D, des nombres de mots de 1 à 50 : ", optarg);
            break;
        case 'z' + 256:
            if (!Score_nomme(optarg, options.score))
                return Mal_utilise("--score attend lafon, mi, t, ll ou logdice : ", optarg);
            options.score_donne = true;
            break;
        case 'c' + 256: {
            // A co-occurrence seen zero times is no co-occurrence, so 0 is refused.
            std::size_t n = 0;
            if (!Lire_nombre(optarg, n) || n == 0)
                return Mal_utilise("--cofrequence attend un nombre entier positif : ", optarg);
            // A number too large has been read as the largest size_t, 2^64 - 1 where that type has
            // 64 bits, which would become -1 as a signed number and let everything through. Cut
            // down to INT64_MAX first, it remains a threshold that is out of reach.
            options.cofrequence = static_cast<std::int64_t>(std::min<std::size_t>(n, INT64_MAX));
            options.cofrequence_donnee = true;
            break;
        }
        case 'A' + 256: options.accepter_anciens = true; break;
        case 'V' + 256:
            if (const auto statut = Lire_texte(argv, longue >= 0, c, options.liste_vide))
                return statut;
            break;
        case 'R' + 256: options.racines = true; break;
        case 'M' + 256:
            if (const auto statut = Lire_texte(argv, longue >= 0, c, options.table_des_lemmes))
                return statut;
            break;
        case 'p' + 256:
            if (!Lire_plage(optarg, options))
                return Mal_utilise("--plage attend DEBUT:FIN, deux nombres d'octets, DEBUT au plus FIN : ", optarg);
            break;
        case 'P' + 256:
            if (!Lire_nombre(optarg, options.essai.plage_minimale) || options.essai.plage_minimale == 0)
                return Mal_utilise("--taille-de-plage attend un nombre entier positif : ", optarg);
            // The tests' size applies to both settings, the smallest range and the piece.
            options.essai.morceau = options.essai.plage_minimale;
            break;
        case 'C' + 256:
            if (!Lire_nombre(optarg, options.essai.capacite) || options.essai.capacite == 0)
                return Mal_utilise("--capacite-de-table attend un nombre entier positif : ", optarg);
            break;
        case 'h':
            // The help ends the reading at once with status 0, whatever follows it on the line and
            // without the checks after the loop; a wrong option before it has already been
            // refused.
            std::fputs(SYNOPSIS, stdout);
            std::fputs(AIDE, stdout);
            return 0;
        case 'V': std::puts("stats-texte " STATS_TEXTE_VERSION); return 0;
        // A value missing can only be at the end of the line, past the option's own argument.
        case ':':
            // Here `c` is ':' and the option itself is in optopt. Being the last argument, it is
            // also argv[optind - 1], whose first two characters tell whether it was long.
            return Mal_utilise("argument manquant pour ",
                               Option_tapee(argv, std::strncmp(argv[optind - 1], "--", 2) == 0, optopt).c_str());
        default: return Refus(argv);
        }
    }
    // These two come before the line is sorted by mode, because the checks that follow count on
    // the formats being compatible and on the statistics that --html adds.
    if (const auto statut = Verifier_json(options))
        return statut;
    if (const auto statut = Verifier_html(options))
        return statut;
    if (options.fusionner) {
        // getopt has moved the options ahead of the other arguments, so what remains from `optind`
        // on is the list of partial counts. The merge leaves here, before `fichiers` is filled and
        // before --racines changes the rule.
        options.partiels.insert(options.partiels.end(), argv + optind, argv + argc);
        return Verifier_fusion(options);
    }
    options.fichiers.assign(argv + optind, argv + argc);
    // The stemmer reads folded words.
    if (options.racines)
        options.regle.ignorer_casse = true;
    // The first argument, for code that reads a single text. Left unset, it means that no file was
    // named: standard input for a report, a question for the dialogue. Checks on standard input
    // must therefore test this as well as a "-".
    if (optind < argc)
        options.fichier = argv[optind];
    if (const auto statut = Verifier_les_textes(options))
        return statut;
    // --plage alone comes along so that Verifier_partiel can say that it needs -P. A partial count
    // leaves here, so the checks below concern a report or the dialogue only.
    if (options.partiel || options.plage_donnee)
        return Verifier_partiel(options);
    if (const auto statut = Verifier_cooccurrents(options))
        return statut;
    // A threshold needs something scored: specificities or co-occurrents.
    if (options.seuil_donne && !options.specificites && !options.specificites_des_parties
        && options.cooccurrents.empty())
        return Mal_utilise("--seuil va avec -S (--specificites), --specificites-des-parties ou --cooccurrents");
    // The parts are compared with the whole, so the texts are read once for the whole and again
    // one by one.
    if (Des_parties(options) && (!options.fichier || Lit_l_entree_standard(options)))
        return Mal_utilise(
            "les parties (--parties, --specificites-des-parties, --tableau, --evolution) relisent chaque texte : "
            "des fichiers, non l'entrée standard");
    // The text and the reference would both want the same input; the text must then be a named
    // file.
    if (options.reference == "-" && (!options.fichier || Lit_l_entree_standard(options)))
        return Mal_utilise("-S - lit la référence sur l'entrée standard : le texte doit être un fichier");
    if (const auto statut = Verifier_les_groupes(options))
        return statut;
    // The same need for two readings as with --cooccurrents: the forms of the group first, then
    // their places in the text.
    if (Groupement_demande(options) && !options.concordance.empty()
        && (!options.fichier || Lit_l_entree_standard(options)))
        return Mal_utilise("-k avec --racines ou --lemmes cherche chaque forme d'un groupe, lue d'abord : un fichier, "
                           "non l'entrée standard");
    // Nothing to report means the dialogue, which uses -u, -L, -i, -e and -j but has no use for
    // the options refused here. It also needs standard input for the user's answers, so the text
    // cannot come from there.
    if (!Demande_un_rapport(options)) {
        if (!options.liste_vide.empty() || Groupement_demande(options))
            return Mal_utilise("--mots-vides, --racines et --lemmes vont avec une statistique (-f, -r, -s, -S, "
                               "--tableau…)");
        if (options.tsv || options.premiers_donne)
            return Mal_utilise("-t et -n vont avec une statistique (-c, -o, -m, -f, -l, -r, -s, -S ou -k)");
        if (options.fichier == "-")
            return Mal_utilise("l'entrée standard se lit avec une statistique (-c, -o, -m, -f, -l, -r, -s, -S ou -k)");
    }
    // Placed here because the rule is settled: the options are all read and --racines has turned
    // case folding on.
    if (const auto statut = Verifier_concordance(options))
        return statut;
    // With -g the concordance is drawn as positions in the text: there are no lines left to widen
    // or to sort.
    if (options.contexte > 0 && (options.concordance.empty() || options.graphique))
        return Mal_utilise("--contexte va avec les lignes de -k, sans -g");
    if (!options.tri.empty() && (options.concordance.empty() || options.graphique))
        return Mal_utilise("--tri va avec les lignes de -k, sans -g");
    return Verifier_graphique(options);
}

// Threads beyond the processors would only take turns on them, each with its own share of
// memory: never more are started.
int Fils(const Options& options)
{
    // On 8 processors -j 0 gives 8, -j 3 gives 3 and -j 64 gives 8. The smaller of the two is
    // taken as a size_t before the cast, so even the largest number that -j can store comes out
    // within an int.
    const int processeurs = Processeurs_disponibles();
    if (options.fils == 0)
        return processeurs;
    return static_cast<int>(std::min<std::size_t>(options.fils, static_cast<std::size_t>(processeurs)));
}

// Sees a "-" typed among the files, not the standard input that a report reads when no file is
// named, nor the partial counts of a merge; callers that care add a test on `options.fichier` or
// search `partiels`.
bool Lit_l_entree_standard(const Options& options)
{
    return std::find(options.fichiers.begin(), options.fichiers.end(), "-") != options.fichiers.end();
}

// The statistics of characters; like Cote_mots, one definition shared by the checks and the other
// faces, so that a new statistic of this side is added in one place.
bool Cote_caracteres(const Options& options)
{
    return options.caracteres || options.occurrences;
}

// True for either way of grouping. Callers use it where a word may stand for several forms, which
// are known only after a reading.
bool Groupement_demande(const Options& options)
{
    return options.racines || !options.table_des_lemmes.empty();
}

// Segments, concordance, specificities and co-occurrents also concern words but are not included:
// callers test each of them apart, since the rules differ from one to another.
bool Cote_mots(const Options& options)
{
    return options.mots || options.frequences || options.longueur || options.resume;
}

// Separates the report from the dialogue, so a new statistic has to be added here or asking for it
// alone would open the dialogue. Options that only shape the output (-t, -n, -g, --json) do not
// count, nor does -P.
bool Demande_un_rapport(const Options& options)
{
    return Cote_caracteres(options) || Cote_mots(options) || options.segments > 0 || !options.concordance.empty()
        || options.specificites || Des_parties(options) || !options.cooccurrents.empty();
}

// A partial count and a merge run without menus too, although neither has to ask for a statistic:
// -P alone is enough.
bool Hors_du_dialogue(const Options& options)
{
    return Demande_un_rapport(options) || options.partiel || options.fusionner;
}
