// What the command line asks, as the parser leaves it for the faces that act on it.
//
// The faces (faces/): one getopt_long loop fills the Options (ligne_de_commande.hpp), which
// travail.hpp alone turns into the work to do; each face is a thin room that calls down into
// the flow: the report (rapport.hpp), the partial count (partiel.hpp), the merge
// (fusion.hpp), writing what they share through statistiques.hpp and saying what went wrong
// through messages.hpp.  The dialogue and the way in are above them (menu/).
#pragma once

#include "analyses/cooccurrents.hpp"
#include "analyses/groupes.hpp"
#include "analyses/vides.hpp"
#include "comptage/reglages.hpp"
#include "entree/encodage.hpp"
#include "mots/regle.hpp"
#include "socle/sortie.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct Options {
    std::optional<Demande_d_encodage> encodage;  // -e: the text converted from it to UTF-8
    std::optional<Demande_d_encodage> encodage_reference;  // --encodage-reference: the same for -S
    std::size_t premiers = std::numeric_limits<std::size_t>::max();  // -n: entries of each ranking
    std::size_t segments = 0;  // -s: the segments of so many words that repeat, 0 for none
    // --html asked for no statistic: the segments of this many words too, from a second reading.
    std::size_t segments_en_plus = 0;
    std::vector<std::string> concordance;  // -k: the words whose occurrences are shown, as typed
    std::size_t contexte = 0;  // --contexte: the words each side of an occurrence, 0 for the width
    std::vector<int> tri;  // --tri: the places of the words that sort the lines of -k
    std::optional<std::string> fichier;  // "-": standard input
    // Every text given, in order: several are counted as one corpus, one after the other.
    std::vector<std::string> fichiers;
    std::optional<std::string> reference;  // -S: the text's words against this one's
    double seuil = 2.0;  // --seuil: the specificities listed, in absolute value
    std::size_t fils = 0;  // -j: threads that count, 0 for every processor allowed
    std::uint64_t debut = 0;  // --plage=DEBUT:FIN
    std::uint64_t fin = 0;
    std::vector<std::string> partiels;  // --fusionner: the arguments are partial counts
    Regle regle;  // -L, -i: how the word side cuts and folds words
    bool utf8 = false;  // -u: the character side reads UTF-8
    bool tsv = false;  // -t
    bool json = false;  // --json
    bool premiers_donne = false;
    // The statistics asked, always written in this order.
    bool caracteres = false;  // -c
    bool occurrences = false;  // -o
    bool mots = false;  // -m
    bool frequences = false;  // -f
    bool longueur = false;  // -l
    bool resume = false;  // -r
    bool graphique = false;  // -g: the rankings as bar charts
    bool specificites = false;  // -S: the text, or the corpus, against the reference
    // --specificites-des-parties: each part of a corpus against the whole; the parts are its
    // texts, here and for the two below.
    bool specificites_des_parties = false;
    bool parties = false;  // --parties: every statistic of each part, then of the whole
    // How the corpus is cut into parts: by its texts, by the key lines that give CLE its
    // values (--parties=CLE), or into so many slices of words (--tranches=N).
    std::string cle;
    std::size_t tranches = 0;
    // --mots-vides: the list named, and its words once read by the rule of the statistics.
    std::string liste_vide;
    std::shared_ptr<const Mots_vides> vides;
    // --racines, --lemmes: words grouped by their stem or by a table of lemmas, once read.
    bool racines = false;
    std::string table_des_lemmes;
    std::shared_ptr<const Groupement> groupement;
    bool tableau = false;  // --tableau: the lexical table, words by parts
    bool html = false;  // --html
    std::vector<std::string> evolution;  // --evolution: the words followed through the parts
    bool seuil_donne = false;
    // --cooccurrents: the words whose co-occurrents are written, as typed; --fenetre, the
    // words of a window before and after each occurrence; --score and --cofrequence, how
    // they are scored and which are listed.
    std::vector<std::string> cooccurrents;
    std::size_t fenetre_gauche = FENETRE_PAR_DEFAUT;
    std::size_t fenetre_droite = FENETRE_PAR_DEFAUT;
    std::int64_t cofrequence = 2;
    Score score = Score::Lafon;
    bool fenetre_donnee = false;
    bool score_donne = false;
    bool cofrequence_donnee = false;
    bool partiel = false;  // -P: the partial count instead of a report
    bool plage_donnee = false;
    bool fusionner = false;
    bool accepter_anciens = false;  // --accepter-anciens: partial counts of a version without a hash
    // The style of the report once chosen, for rows written aside before they are given
    // their first column (the part's), where standard output is not yet what they go to.
    std::optional<Style> style;
    // Set by hidden options, for the tests alone.
    Reglages_d_essai essai;
};
