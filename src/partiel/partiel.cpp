/*
 * Writes a count as lines of tab-separated fields and reads such lines back, refusing those that
 * contradict themselves. Ecrire_partiel works out the totals first, since the header carries them,
 * then sends header and rows through one buffer that is hashed before it is flushed, and ends with
 * the hash and a closing line. For reading, a Lecteur_partiel carries the stream, the current line
 * and its number, the running hash and the first error. Lire_en_tete has to come first, as it sets
 * the version that decides which rows Lire_rangee accepts; Lire_rangee then gives one row a call,
 * until Rangee::Fin. The header's totals are checked against the range and one another, but the
 * rows are not added up here.
 */
#include "partiel/partiel.hpp"

#include "mots/lettres.hpp"
#include "mots/segments.hpp"
#include "socle/sortie.hpp"

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view MAGIE = "stats-texte-partiel";

// The three fields of the « regle » line, by position. Lire_en_tete compares against these same
// spellings, so a change here must be made there too.
std::string_view Valeur_regle(const En_tete& e, int champ)
{
    switch (champ) {
    case 0: return e.regle.lettres ? "mots:lettres" : "mots:octets";
    case 1: return e.regle.ignorer_casse ? "casse:ignoree" : "casse:gardee";
    default: return e.utf8 ? "caracteres:utf8" : "caracteres:octets";
    }
}

// The tab comes before the number, so a row is its letter followed by such fields, with no tab
// left at its end.
void Champ_entier(Tampon& tampon, std::int64_t nombre)
{
    Ajouter(tampon, "\t");
    Ajouter_entier(tampon, nombre);
}

// One « c » row for each character that occurs, in increasing order of key. Zero counts are left
// out, and Lire_rangee refuses a row whose count is zero.
void Ecrire_caracteres(Tampon& tampon, const En_tete& en_tete, const Comptes& comptes)
{
    const auto ligne = [&](std::uint64_t cle, std::int64_t nombre) {
        Ajouter(tampon, "c");
        Champ_entier(tampon, static_cast<std::int64_t>(cle));
        Champ_entier(tampon, nombre);
        Ajouter(tampon, "\n");
    };
    if (!en_tete.utf8) {
        for (std::uint64_t b = 0; b < 256; ++b)
            if (comptes.octets[b] > 0)
                ligne(b, comptes.octets[b]);
        return;
    }
    // A page that was never needed is a null pointer and is skipped. The key is rebuilt from the
    // page and the place in it: page 32, place 172 gives 32 * 256 + 172 = 8364.
    for (std::uint64_t page = 0; page < comptes.utf8.pages.size(); ++page)
        if (comptes.utf8.pages[page])
            for (std::uint64_t i = 0; i < 256; ++i)
                if ((*comptes.utf8.pages[page])[i] > 0)
                    ligne(page << 8 | i, (*comptes.utf8.pages[page])[i]);
}

// Adds up the same table that Ecrire_caracteres writes, so that the total in the « sommes » line
// equals the sum of the « c » rows.
std::uint64_t Caracteres(const En_tete& en_tete, const Comptes& comptes)
{
    std::uint64_t somme = 0;
    if (!en_tete.utf8) {
        for (std::int64_t n : comptes.octets)
            somme += static_cast<std::uint64_t>(n);
        return somme;
    }
    for (const auto& page : comptes.utf8.pages)
        if (page)
            for (std::int64_t n : *page)
                somme += static_cast<std::uint64_t>(n);
    return somme;
}

// The length of a word in the unit of the rule: code points when words are made of letters, bytes
// otherwise. A two-byte « é » thus counts for 1 or for 2.
std::uint64_t Longueur(const char* mot, Regle regle)
{
    return regle.lettres ? Points_de_code(mot) : std::strlen(mot);
}

// Splits at each tab and keeps empty fields: "a\t\tb" gives three fields, and an empty line gives
// one empty field, so v[0] can be read on any result. The views point into the line given and die
// with it.
std::vector<std::string_view> Champs(std::string_view ligne)
{
    std::vector<std::string_view> champs;
    for (std::size_t debut = 0;;) {
        const std::size_t tab = ligne.find('\t', debut);
        champs.push_back(ligne.substr(debut, tab == std::string_view::npos ? std::string_view::npos : tab - debut));
        if (tab == std::string_view::npos)
            return champs;
        debut = tab + 1;
    }
}

// Every number of a count is added up as a signed 64-bit number somewhere: none above that.
bool Entier(std::string_view texte, std::uint64_t& valeur)
{
    // The first character must be a digit, so a sign or a space is refused. On failure `valeur`
    // may already have been set, as by "12x", and must not be used.
    if (texte.empty() || texte.front() < '0' || texte.front() > '9')
        return false;
    const auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), valeur);
    return erreur == std::errc() && fin == texte.data() + texte.size()
        && valeur <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

// For the fields that may be negative: the modification time and the last byte, -1 when there is
// none. The whole field must be a number; from_chars takes a minus sign but no plus.
bool Entier_signe(std::string_view texte, std::int64_t& valeur)
{
    const auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), valeur);
    return !texte.empty() && erreur == std::errc() && fin == texte.data() + texte.size();
}

// A field as Ajouter_champ wrote it.
bool Desechapper(std::string_view champ, std::string& texte)
{
    texte.clear();
    for (std::size_t i = 0; i < champ.size(); ++i) {
        if (champ[i] != '\\') {
            texte.push_back(champ[i]);
            continue;
        }
        // A backslash that ends the field has nothing to escape, and an unknown escape is refused
        // too rather than kept as it stands. `texte` then holds only the part decoded so far.
        if (++i == champ.size())
            return false;
        switch (champ[i]) {
        case '\\': texte.push_back('\\'); break;
        case 't': texte.push_back('\t'); break;
        case 'n': texte.push_back('\n'); break;
        case 'r': texte.push_back('\r'); break;
        default: return false;
        }
    }
    return true;
}

// Reads the next line into lecteur.texte, without its line feed, and moves the line number and the
// hash on. False means either the end of the stream, with no error set, or a refusal with its
// reason; callers tell the two apart through Refuser, which keeps the first reason. Every view
// taken by Champs on the line before is dead after this call.
bool Lire_ligne(Lecteur_partiel& lecteur)
{
    lecteur.texte.clear();
    int c = 0;
    while ((c = getc_unlocked(lecteur.flux)) != EOF && c != '\n') {
        // The length is tested before the byte is added, so a line of exactly LIGNE_LA_PLUS_LONGUE
        // bytes passes and memory stays bounded on a stream with no line feeds. The line number
        // goes up first so that the message names the line being read.
        if (c == '\0' || lecteur.texte.size() == LIGNE_LA_PLUS_LONGUE) {
            ++lecteur.ligne;
            return Refuser(lecteur, c == '\0' ? OCTET_NUL : LIGNE_TROP_LONGUE);
        }
        lecteur.texte.push_back(static_cast<char>(c));
    }
    // EOF stands for a read error as well as for the end: without this test, a failing disk would
    // look like a count cut short.
    if (c == EOF && std::ferror(lecteur.flux) != 0) {
        ++lecteur.ligne;
        return Refuser(lecteur, std::strerror(errno));
    }
    // Only an EOF with nothing before it ends the stream. A last line that lacks its line feed is
    // still a line, and is hashed below as if it had one.
    if (c == EOF && lecteur.texte.empty())
        return false;
    ++lecteur.ligne;
    // A field's own carriage return is escaped: one at the end is the line's.
    if (!lecteur.texte.empty() && lecteur.texte.back() == '\r')
        lecteur.texte.pop_back();
    // The hash line covers the rows above it and not itself, but it is recognised only once read
    // and hashed: the value from before it is kept for Lire_la_fin. The carriage return is already
    // gone here, so a copy with CRLF line ends gives the same hash.
    lecteur.empreinte_avant = lecteur.empreinte;
    lecteur.empreinte = Hacher(Hacher(lecteur.empreinte, lecteur.texte), "\n");
    return true;
}

// Reads a header line whose place is fixed, and splits it into exactly `champs` fields, the label
// included. The views in `valeurs` hold until the next line is read, so callers must use or copy
// them before then.
bool Ligne_attendue(Lecteur_partiel& lecteur, std::string_view etiquette, std::size_t champs,
                    std::vector<std::string_view>& valeurs)
{
    // After a read error, Lire_ligne has already given its reason and this one is dropped by
    // Refuser; it shows only at a plain end of file.
    if (!Lire_ligne(lecteur))
        return Refuser(lecteur, "fin du fichier avant la ligne « " + std::string(etiquette) + " »");
    valeurs = Champs(lecteur.texte);
    if (valeurs.size() != champs || valeurs[0] != etiquette)
        return Refuser(lecteur, "ligne « " + std::string(etiquette) + " » attendue");
    return true;
}

// What is written, hashed as it goes out, for the hash line.
struct Sortie_hachee {
    // The hash covers the bytes of the buffer before `haches`, and all those flushed earlier.
    std::FILE* flux;
    Tampon tampon;
    std::uint64_t empreinte = EMPREINTE_VIDE;
    std::size_t haches = 0;  // the bytes of the buffer already hashed
};

// Hashes only what was added since the last call. With 100 bytes hashed and 40 appended, it takes
// the substring from 100 on and leaves `haches` at 140; called again at once, it changes nothing.
void Hacher_la_suite(Sortie_hachee& sortie)
{
    const std::string_view texte = sortie.tampon.texte;
    sortie.empreinte = Hacher(sortie.empreinte, texte.substr(sortie.haches));
    sortie.haches = texte.size();
}

bool Ecrire_si_plein(Sortie_hachee& sortie)
{
    // Hashing comes before the flush, because bytes that have left the buffer can no longer be
    // hashed. What the buffer still holds afterwards has been hashed, hence `haches` set to its
    // new size.
    Hacher_la_suite(sortie);
    const bool ecrit = Ecrire_si_plein(sortie.tampon, sortie.flux);
    sortie.haches = sortie.tampon.texte.size();
    return ecrit;
}

// The list holds the last word first: written in the order of first occurrence.
bool Ecrire_rangees(Sortie_hachee& sortie, const Liste_mots& liste, const char* sorte)
{
    Tampon& tampon = sortie.tampon;
    std::vector<const Mot*> ordre;
    for (const Mot* mot = liste.tete; mot != nullptr; mot = mot->suivant)
        ordre.push_back(mot);
    for (std::size_t rang = 0; rang < ordre.size(); ++rang) {
        // The ranks count from the end of the list: for a list C, B, A, rank 0 is ordre[3 - 1 -
        // 0], which is A, the first word met. Ranks start again at 0 for each list.
        const Mot* mot = ordre[ordre.size() - 1 - rang];
        Ajouter(tampon, sorte);
        Champ_entier(tampon, static_cast<std::int64_t>(rang));
        Champ_entier(tampon, mot->nb);
        Ajouter(tampon, "\t");
        Ajouter_champ(tampon, mot->texte);
        Ajouter(tampon, "\n");
        if (!Ecrire_si_plein(sortie))
            return false;
    }
    return true;
}

// A distance that may be none (LOIN), or, for a range's exit, unknown there (SUIT).
void Champ_de_distance(Tampon& tampon, std::uint64_t distance)
{
    if (distance == LOIN || distance == SUIT) {
        Ajouter(tampon, distance == LOIN ? "\tloin" : "\tsuit");
        return;
    }
    Champ_entier(tampon, static_cast<std::int64_t>(distance));
}

// The rows of the co-occurrences, in four groups: the pivots, the words at the head, the decisions
// still waiting, then the words found near. The « a » and « x » rows name their pivot by its index
// k, which the « p » rows give first. Each layout must match the field count and order that
// Rangee_de_cooccurrences expects.
bool Ecrire_cooccurrences(Sortie_hachee& sortie, const Releve_des_cooccurrences& pres)
{
    Tampon& tampon = sortie.tampon;
    for (std::size_t k = 0; k < pres.pivots.size(); ++k) {
        const Pivot_releve& pivot = pres.pivots[k];
        Ajouter(tampon, "p");
        for (const std::uint64_t n : {std::uint64_t{k}, pivot.occurrences, pivot.positions})
            Champ_entier(tampon, static_cast<std::int64_t>(n));
        Champ_de_distance(tampon, pivot.sortie);
        Ajouter(tampon, "\t");
        Ajouter_champ(tampon, pivot.nom);
        Ajouter(tampon, "\n");
    }
    // An empty place is skipped, as Mot_lu refuses an empty word, but the rank written is that of
    // the place: if only places 0 and 2 are filled, the rows say 0 and 2.
    for (std::size_t rang = 0; rang < pres.tete.size(); ++rang) {
        if (pres.tete[rang].empty())
            continue;
        Ajouter(tampon, "t");
        Champ_entier(tampon, static_cast<std::int64_t>(rang));
        Ajouter(tampon, "\t");
        Ajouter_champ(tampon, pres.tete[rang]);
        Ajouter(tampon, "\n");
    }
    for (std::size_t k = 0; k < pres.pivots.size(); ++k) {
        for (const Decision_de_tete& d : pres.pivots[k].decisions) {
            Ajouter(tampon, "a");
            Champ_entier(tampon, static_cast<std::int64_t>(k));
            Champ_entier(tampon, d.mot);
            Champ_de_distance(tampon, d.gauche);
            Champ_de_distance(tampon, d.droite);
            Ajouter(tampon, "\n");
        }
        if (!Ecrire_si_plein(sortie))
            return false;
    }
    for (std::size_t k = 0; k < pres.pivots.size(); ++k) {
        for (const Pres_releve& p : pres.pivots[k].pres) {
            Ajouter(tampon, "x");
            Champ_entier(tampon, static_cast<std::int64_t>(k));
            Champ_entier(tampon, static_cast<std::int64_t>(p.premier));
            Champ_entier(tampon, p.nombre);
            Champ_entier(tampon, p.distances);
            Ajouter(tampon, "\t");
            Ajouter_champ(tampon, p.mot);
            Ajouter(tampon, "\n");
            if (!Ecrire_si_plein(sortie))
                return false;
        }
    }
    return true;
}

// N words, each one at least, joined by single spaces.
bool Segment_de(std::string_view segment, std::size_t mots)
{
    std::size_t espaces = 0;
    for (std::size_t i = 0; i < segment.size(); ++i) {
        if (segment[i] != ' ')
            continue;
        if (i == 0 || i + 1 == segment.size() || segment[i - 1] == ' ')
            return false;
        ++espaces;
    }
    return !segment.empty() && espaces + 1 == mots;
}

// What one range of a text can hold: as many bytes as the range when the text is counted as
// it stands (converted, a text has others), give or take the three bytes at most of a
// character cut by either end under caracteres:utf8, which the range where it begins counts;
// within them the characters and the line feeds; the words, each of which begins at a byte
// of its own, from the range's start on; a last byte exactly when there are bytes, a line
// feed when it is one.
bool Sommes_possibles(const En_tete& en_tete, const Sommes& s)
{
    const std::uint64_t plage = en_tete.fin - en_tete.debut;
    const std::uint64_t jeu = en_tete.utf8 ? 3 : 0;
    // The slack is added to the smaller side rather than taken from `plage`, which would wrap for
    // a range shorter than 3 bytes. Under UTF-8, a range of 10 bytes may hold 7 to 13; under
    // bytes, exactly 10.
    if (en_tete.encodage == "-" && (s.octets + jeu < plage || s.octets > plage + jeu))
        return false;
    // A range's words begin in it, or past its end where its last word runs on (an elision, a
    // chain of words joined two joiners at a time, a UTF-16 unit that its end cuts), each at a
    // byte of the text of its own: no more than the text's bytes from the range's start.
    if (s.caracteres > s.octets || s.sauts > s.octets || s.mots > en_tete.taille - en_tete.debut
        || s.distincts > s.mots)
        return false;
    // A word is at least one unit long, so 5 words have a total length of 5 or more, and no words
    // have none.
    if (s.longueur < s.mots || (s.mots == 0 && s.longueur != 0))
        return false;
    // The last byte is -1 exactly when no byte was counted, and a last byte that is a line feed
    // must itself be among the line feeds counted.
    return (s.octets == 0) == (s.dernier < 0) && (s.dernier != '\n' || s.sauts > 0);
}

// A distance as Champ_de_distance wrote it, SUIT only where `suit` may be.
bool Distance_lue(std::string_view texte, std::uint64_t& distance, bool suit)
{
    if (texte == "loin" || (suit && texte == "suit")) {
        distance = texte == "loin" ? LOIN : SUIT;
        return true;
    }
    return Entier(texte, distance);
}

bool Mot_lu(std::string_view champ, std::string& mot)
{
    return Desechapper(champ, mot) && !mot.empty() && mot.find('\0') == std::string::npos;
}

// Recognises a row by its number of fields and its letter. The size is tested first so that the
// indexes exist. A row that fails half way leaves some members of `rangee` overwritten; they mean
// something only when true is returned, and then only those that the `sorte` set uses.
bool Rangee_de_cooccurrences(const std::vector<std::string_view>& v, Rangee& rangee)
{
    if (v.size() == 6 && v[0] == "p" && Entier(v[1], rangee.pivot) && Entier(v[2], rangee.nombre)
        && Entier(v[3], rangee.positions) && Distance_lue(v[4], rangee.sortie, true) && Mot_lu(v[5], rangee.mot)) {
        rangee.sorte = Rangee::Pivot;
        return true;
    }
    if (v.size() == 3 && v[0] == "t" && Entier(v[1], rangee.cle) && Mot_lu(v[2], rangee.mot)) {
        rangee.sorte = Rangee::Tete;
        return true;
    }
    // The distances of a waiting decision may be « loin » but never « suit », which only a pivot's
    // exit can be.
    if (v.size() == 5 && v[0] == "a" && Entier(v[1], rangee.pivot) && Entier(v[2], rangee.cle)
        && Distance_lue(v[3], rangee.gauche, false) && Distance_lue(v[4], rangee.droite, false)) {
        rangee.sorte = Rangee::Attente;
        return true;
    }
    if (v.size() == 6 && v[0] == "x" && Entier(v[1], rangee.pivot) && Entier(v[2], rangee.cle)
        && Entier(v[3], rangee.nombre) && rangee.nombre > 0 && Entier(v[4], rangee.distances)
        && Mot_lu(v[5], rangee.mot)) {
        rangee.sorte = Rangee::Pres;
        return true;
    }
    return false;
}

// The hash line, then the last: the rows above must be those that were written.
bool Lire_la_fin(Lecteur_partiel& lecteur, std::string_view controle, Rangee& rangee)
{
    // Sixteen hexadecimal digits and the final zero. The texts are compared, so the digits must be
    // lower case and padded with zeros, as Ecrire_partiel writes them.
    char attendu[17];
    std::snprintf(attendu, sizeof attendu, "%016" PRIx64, lecteur.empreinte_avant);
    if (controle != attendu)
        return Refuser(lecteur, "empreinte fausse : comptage altéré");
    // The comparison has to come before this read: `controle` is a view into the line that it
    // replaces, and empreinte_avant moves on with it.
    if (!Lire_ligne(lecteur))
        return Refuser(lecteur, "fin du fichier avant la ligne « fin » : comptage tronqué");
    if (lecteur.texte != "fin")
        return Refuser(lecteur, "ligne « fin » attendue après « controle »");
    rangee.sorte = Rangee::Fin;
    return true;
}

// The window and the pivots of the co-occurrences, as --fenetre and --cooccurrents bound them.
bool Lire_les_cooccurrents(Lecteur_partiel& lecteur, En_tete& en_tete)
{
    std::vector<std::string_view> v;
    if (!Ligne_attendue(lecteur, "cooccurrents", 5, v))
        return false;
    std::uint64_t gauche = 0;
    std::uint64_t droite = 0;
    std::uint64_t pivots = 0;
    // The bounds are checked on the 64-bit values, before they are narrowed to std::size_t below.
    // No more words can have been observed than the text has bytes.
    if (!Entier(v[1], gauche) || !Entier(v[2], droite) || !Entier(v[3], pivots) || !Entier(v[4], en_tete.mots_observes)
        || gauche < 1 || gauche > FENETRE_LA_PLUS_LARGE || droite < 1 || droite > FENETRE_LA_PLUS_LARGE || pivots < 1
        || pivots > PIVOTS_AU_PLUS || en_tete.mots_observes > en_tete.taille)
        return Refuser(lecteur, "ligne « cooccurrents » illisible");
    en_tete.gauche = static_cast<std::size_t>(gauche);
    en_tete.droite = static_cast<std::size_t>(droite);
    en_tete.pivots = static_cast<std::size_t>(pivots);
    en_tete.ligne_des_cooccurrents = lecteur.ligne;
    return true;
}

}  // namespace

// Writes the whole partial count to `flux`, the co-occurrences too when `pres` is not null. False
// when a write fails, and part of the count may then be out already. The order of the lines is the
// one in which Lire_en_tete asks for them.
bool Ecrire_partiel(const En_tete& en_tete, const Comptes& comptes, std::uint64_t octets, std::FILE* flux,
                    const Releve_des_cooccurrences* pres)
{
    Sortie_hachee sortie{flux, {}, EMPREINTE_VIDE, 0};
    Tampon& tampon = sortie.tampon;
    Ajouter(tampon, MAGIE);
    Champ_entier(tampon,
                 pres != nullptr         ? VERSION_DU_PARTIEL_DES_COOCCURRENTS
                     : en_tete.de_partie ? VERSION_DU_PARTIEL_DE_PARTIE
                                         : VERSION_DU_PARTIEL);
    // Each header line opens with the line feed that ends the one before, so optional lines can be
    // added or left out; the last one is closed just before the rows.
    Ajouter(tampon, "\nregle");
    for (int champ = 0; champ < 3; ++champ) {
        Ajouter(tampon, "\t");
        Ajouter(tampon, Valeur_regle(en_tete, champ));
    }
    Ajouter(tampon, "\nencodage\t");
    Ajouter_champ(tampon, en_tete.encodage);
    Ajouter(tampon, "\ntexte\t");
    Ajouter_champ(tampon, en_tete.nom);
    Champ_entier(tampon, static_cast<std::int64_t>(en_tete.taille));
    Champ_entier(tampon, en_tete.modification);
    Ajouter(tampon, "\nplage");
    Champ_entier(tampon, static_cast<std::int64_t>(en_tete.debut));
    Champ_entier(tampon, static_cast<std::int64_t>(en_tete.fin));
    if (en_tete.de_partie) {
        Ajouter(tampon, "\npartie\t");
        Ajouter_champ(tampon, en_tete.partie);
        Champ_entier(tampon, static_cast<std::int64_t>(en_tete.debut_de_partie));
    }
    std::uint64_t mots = 0;
    std::uint64_t distincts = 0;
    std::uint64_t longueur = 0;
    // A word adds its count to `mots`, 1 to `distincts` and its length times its count to
    // `longueur`: "le" seen 3 times adds 3, 1 and 6.
    for (const Mot* mot = comptes.liste.tete; mot != nullptr; mot = mot->suivant) {
        mots += static_cast<std::uint64_t>(mot->nb);
        ++distincts;
        longueur += Longueur(mot->texte, en_tete.regle) * static_cast<std::uint64_t>(mot->nb);
    }
    Ajouter(tampon, "\nsommes");
    for (std::uint64_t somme :
         {octets, Caracteres(en_tete, comptes), mots, distincts, longueur, comptes.sauts_de_ligne})
        Champ_entier(tampon, static_cast<std::int64_t>(somme));
    // With no bytes there is no last byte: -1 is written whatever comptes.dernier holds, as
    // Sommes_possibles requires.
    Champ_entier(tampon, octets == 0 ? -1 : comptes.dernier);
    // An empty list takes the place of the segments when none were asked for, so the same code
    // writes zero totals and no « s » row.
    const Liste_mots aucun;
    const Liste_mots& segments = en_tete.segments > 0 ? comptes.segments : aucun;
    std::uint64_t nombre = 0;
    std::uint64_t distincts_segments = 0;
    for (const Mot* segment = segments.tete; segment != nullptr; segment = segment->suivant) {
        nombre += static_cast<std::uint64_t>(segment->nb);
        ++distincts_segments;
    }
    Ajouter(tampon, "\nsegments");
    for (std::uint64_t somme : {static_cast<std::uint64_t>(en_tete.segments), nombre, distincts_segments})
        Champ_entier(tampon, static_cast<std::int64_t>(somme));
    Ajouter(tampon, "\ninvalides");
    Champ_entier(tampon, static_cast<std::int64_t>(Octets_invalides(comptes, en_tete.utf8)));
    if (pres != nullptr) {
        Ajouter(tampon, "\ncooccurrents");
        for (const std::uint64_t n :
             {std::uint64_t{pres->gauche}, std::uint64_t{pres->droite}, std::uint64_t{pres->pivots.size()}, pres->mots})
            Champ_entier(tampon, static_cast<std::int64_t>(n));
    }
    Ajouter(tampon, "\n");
    Ecrire_caracteres(tampon, en_tete, comptes);
    if (!Ecrire_rangees(sortie, comptes.liste, "m") || !Ecrire_rangees(sortie, segments, "s")
        || (pres != nullptr && !Ecrire_cooccurrences(sortie, *pres)))
        return false;
    // Takes in what was appended since the last flush check, and has to come before the hash line
    // is added, which the hash must not cover.
    Hacher_la_suite(sortie);
    // The text takes 9 + 16 + 5 = 30 characters, and the final zero makes 31.
    char controle[32];
    std::snprintf(controle, sizeof controle, "controle\t%016" PRIx64 "\nfin\n", sortie.empreinte);
    Ajouter(tampon, controle);
    return Ecrire(tampon, flux);
}

// FNV-1a: exclusive or first, then the product, which wraps modulo 2^64. Hashing one piece after
// another gives the same value as hashing them joined, which is why the writer can hash by buffer
// and the reader by line. The cast to unsigned char keeps bytes above 127 from being extended with
// sign bits.
std::uint64_t Hacher(std::uint64_t empreinte, std::string_view texte)
{
    for (const char c : texte) {
        empreinte ^= static_cast<unsigned char>(c);
        empreinte *= 0x100000001b3;  // FNV's 64-bit prime
    }
    return empreinte;
}

const char* const OCTET_NUL = "octet nul : ce n'est pas un comptage partiel";
const char* const PAS_UN_PARTIEL = "ce n'est pas un comptage partiel de stats-texte";

// Whether these first bytes, perhaps too few to be sure, agree with the start of a partial count.
// "stats" does, and so does nothing at all; "stats-texte-partiels" does not, since a tab must
// follow the 19 characters of the name.
bool Peut_commencer_un_partiel(std::string_view debut)
{
    const std::string_view attendu = MAGIE;
    const std::size_t n = std::min(debut.size(), attendu.size());
    return debut.substr(0, n) == attendu.substr(0, n) && (debut.size() <= attendu.size() || debut[n] == '\t');
}
// The stricter question: the bytes must go past the name, so that its tab has been seen.
bool Commence_un_partiel(std::string_view debut)
{
    const std::string_view attendu = MAGIE;
    return debut.size() > attendu.size() && Peut_commencer_un_partiel(debut);
}

const char* const LIGNE_TROP_LONGUE = "ligne de plus de 1 Gio : ce n'est pas un comptage partiel";

// Keeps the first reason only, as « name:line: reason », since later ones often follow from it. It
// returns false so that a reader can refuse and return in one statement.
bool Refuser(Lecteur_partiel& lecteur, const std::string& raison)
{
    if (lecteur.erreur.empty())
        lecteur.erreur = lecteur.nom + ":" + std::to_string(lecteur.ligne) + ": " + raison;
    return false;
}

// Reads the header in its fixed order, with the lines that its version has, and leaves the reader
// at the first row. On false, `en_tete` and `sommes` may be partly filled.
bool Lire_en_tete(Lecteur_partiel& lecteur, En_tete& en_tete, Sommes& sommes)
{
    std::vector<std::string_view> v;
    if (!Lire_ligne(lecteur))
        return Refuser(lecteur, "fichier vide : ce n'est pas un comptage partiel");
    v = Champs(lecteur.texte);
    if (v.size() != 2 || v[0] != MAGIE)
        return Refuser(lecteur, PAS_UN_PARTIEL);
    std::uint64_t version = 0;
    if (!Entier(v[1], version) || version < 1 || version > VERSION_DU_PARTIEL_DES_COOCCURRENTS)
        return Refuser(lecteur,
                       "version " + std::string(v[1]) + " inconnue (celle-ci lit les versions 1 à "
                           + std::to_string(VERSION_DU_PARTIEL_DES_COOCCURRENTS) + ")");
    lecteur.version = static_cast<int>(version);
    if (!Ligne_attendue(lecteur, "regle", 4, v))
        return false;
    const bool lettres = v[1] == "mots:lettres";
    const bool casse = v[2] == "casse:ignoree";
    const bool utf8 = v[3] == "caracteres:utf8";
    if ((!lettres && v[1] != "mots:octets") || (!casse && v[2] != "casse:gardee")
        || (!utf8 && v[3] != "caracteres:octets"))
        return Refuser(lecteur, "règle inconnue");
    en_tete.regle = {lettres, casse};
    en_tete.utf8 = utf8;
    // A version 1 count has no « encodage » line and is taken as "-", the text counted as it
    // stands, for which Sommes_possibles compares the bytes with the range.
    en_tete.encodage = "-";
    if (version >= 2) {
        if (!Ligne_attendue(lecteur, "encodage", 2, v))
            return false;
        if (!Desechapper(v[1], en_tete.encodage) || en_tete.encodage.empty())
            return Refuser(lecteur, "ligne « encodage » illisible");
    }
    std::int64_t modification = 0;
    if (!Ligne_attendue(lecteur, "texte", 4, v))
        return false;
    if (!Desechapper(v[1], en_tete.nom) || !Entier(v[2], en_tete.taille) || !Entier_signe(v[3], modification))
        return Refuser(lecteur, "ligne « texte » illisible");
    en_tete.modification = modification;
    if (!Ligne_attendue(lecteur, "plage", 3, v))
        return false;
    en_tete.ligne_de_la_plage = lecteur.ligne;
    if (!Entier(v[1], en_tete.debut) || !Entier(v[2], en_tete.fin) || en_tete.debut > en_tete.fin
        || en_tete.fin > en_tete.taille)
        return Refuser(lecteur, "ligne « plage » illisible ou hors du texte");
    // An equality and not a minimum: the « partie » line belongs to this one version, whereas «
    // encodage », « segments » and « invalides » stay in the versions after the one that brought
    // them.
    en_tete.de_partie = version == VERSION_DU_PARTIEL_DE_PARTIE;
    if (en_tete.de_partie) {
        if (!Ligne_attendue(lecteur, "partie", 3, v))
            return false;
        if (!Desechapper(v[1], en_tete.partie) || en_tete.partie.empty() || !Entier(v[2], en_tete.debut_de_partie)
            || en_tete.debut_de_partie > en_tete.debut)
            return Refuser(lecteur, "ligne « partie » illisible ou hors de la plage");
    }
    if (!Ligne_attendue(lecteur, "sommes", 8, v))
        return false;
    std::int64_t dernier = 0;
    if (!Entier(v[1], sommes.octets) || !Entier(v[2], sommes.caracteres) || !Entier(v[3], sommes.mots)
        || !Entier(v[4], sommes.distincts) || !Entier(v[5], sommes.longueur) || !Entier(v[6], sommes.sauts)
        || !Entier_signe(v[7], dernier) || dernier < -1 || dernier > 255)
        return Refuser(lecteur, "ligne « sommes » illisible");
    sommes.dernier = static_cast<int>(dernier);
    if (!Sommes_possibles(en_tete, sommes))
        return Refuser(lecteur, "ligne « sommes » impossible pour la plage : comptage altéré");
    en_tete.segments = 0;
    if (version >= 3) {
        if (!Ligne_attendue(lecteur, "segments", 4, v))
            return false;
        std::uint64_t mots = 0;
        // A length of 0 means no segments, and their total must then be 0; the distinct ones are
        // bounded by that total below, so they are 0 as well.
        if (!Entier(v[1], mots) || (mots != 0 && (mots < SEGMENT_LE_PLUS_COURT || mots > SEGMENT_LE_PLUS_LONG))
            || !Entier(v[2], sommes.segments) || !Entier(v[3], sommes.segments_distincts)
            || (mots == 0 && sommes.segments != 0))
            return Refuser(lecteur, "ligne « segments » illisible");
        en_tete.segments = static_cast<std::size_t>(mots);
        en_tete.ligne_des_segments = lecteur.ligne;
        // Each segment starts at a word of its own, so there are no more segments than words.
        if (sommes.segments > sommes.mots || sommes.segments_distincts > sommes.segments)
            return Refuser(lecteur, "ligne « segments » impossible pour ses mots : comptage altéré");
    }
    sommes.invalides = 0;
    if (version >= 5) {
        if (!Ligne_attendue(lecteur, "invalides", 2, v))
            return false;
        if (!Entier(v[1], sommes.invalides))
            return Refuser(lecteur, "ligne « invalides » illisible");
        // Invalid bytes can be counted only when something is read as UTF-8, the words as letters
        // or the characters; under bytes for both, the number must be 0.
        if (sommes.invalides > sommes.octets || (!lettres && !utf8 && sommes.invalides != 0))
            return Refuser(lecteur, "ligne « invalides » impossible pour ses octets : comptage altéré");
    }
    // Zero pivots tell the caller that no co-occurrences follow; Lire_les_cooccurrents demands at
    // least one.
    en_tete.pivots = 0;
    if (version == VERSION_DU_PARTIEL_DES_COOCCURRENTS)
        return Lire_les_cooccurrents(lecteur, en_tete);
    return true;
}

// Reads one row and sets `rangee.sorte` to its kind. `segments` is the number of words that each
// segment must have; with 0, an « s » row is refused as unreadable. Rangee::Fin is the normal end,
// after which there is nothing more to ask for.
bool Lire_rangee(Lecteur_partiel& lecteur, Rangee& rangee, std::size_t segments)
{
    if (!Lire_ligne(lecteur))
        return Refuser(lecteur, "fin du fichier avant la ligne « fin » : comptage tronqué");
    const std::vector<std::string_view> v = Champs(lecteur.texte);
    if (lecteur.version >= 4 && v.size() == 2 && v[0] == "controle")
        return Lire_la_fin(lecteur, v[1], rangee);
    // From version 4 on, « fin » is read by Lire_la_fin once the hash has matched. Met here, it
    // means that the hash line is absent, and taking it would let a count through unchecked.
    if (v.size() == 1 && v[0] == "fin") {
        if (lecteur.version >= 4)
            return Refuser(lecteur, "ligne « controle » attendue avant « fin » : comptage altéré");
        rangee.sorte = Rangee::Fin;
        return true;
    }
    if (v.size() == 3 && v[0] == "c" && Entier(v[1], rangee.cle) && Entier(v[2], rangee.nombre) && rangee.nombre > 0) {
        rangee.sorte = Rangee::Caractere;
        return true;
    }
    if (v.size() == 4 && v[0] == "m" && Entier(v[1], rangee.cle) && Entier(v[2], rangee.nombre) && rangee.nombre > 0
        && Desechapper(v[3], rangee.mot) && !rangee.mot.empty() && rangee.mot.find('\0') == std::string::npos) {
        rangee.sorte = Rangee::Mot;
        return true;
    }
    if (v.size() == 4 && v[0] == "s" && segments > 0 && Entier(v[1], rangee.cle) && Entier(v[2], rangee.nombre)
        && rangee.nombre > 0 && Desechapper(v[3], rangee.mot) && Segment_de(rangee.mot, segments)
        && rangee.mot.find('\0') == std::string::npos) {
        rangee.sorte = Rangee::Segment;
        return true;
    }
    // The rows of the co-occurrences exist in this version alone; in any other they fall through
    // to the refusal below.
    if (lecteur.version == VERSION_DU_PARTIEL_DES_COOCCURRENTS && Rangee_de_cooccurrences(v, rangee))
        return true;
    return Refuser(lecteur, "ligne illisible");
}
