#include "analyses/concordance/demande.hpp"

#include "mots/extraction.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

std::vector<std::string> Mots_selon_la_regle(Regle regle, std::string_view texte)
{
    Formes_selon decoupe;
    Preparer_formes(decoupe, regle);
    return Formes_de(decoupe, texte);
}

// An elision (l', qu') is one only before a letter: typed alone, its apostrophe would end it
// as a separator, so it is read as it stands before one.
std::vector<std::string> Formes_du_mot(Regle regle, const std::string& mot)
{
    Formes_selon decoupe;
    Preparer_formes(decoupe, regle);
    return Formes_du_mot(decoupe, regle, mot);
}

std::vector<std::string> Formes_du_mot(Formes_selon& decoupe, Regle regle, const std::string& mot)
{
    const bool apostrophe = mot.ends_with('\'') || mot.ends_with("\u2019");
    if (regle.lettres && apostrophe) {
        std::vector<std::string> formes = Formes_de(decoupe, mot + "a");
        if (formes.size() == 2 && formes.back() == "a") {
            formes.pop_back();
            return formes;
        }
    }
    return Formes_de(decoupe, mot);
}

std::size_t Occurrences_cherchees(const Demande_de_concordance& demande)
{
    return demande.tri.empty() ? demande.premiers : std::numeric_limits<std::size_t>::max();
}

bool Est_un_motif(std::string_view mot)
{
    for (std::size_t i = 0; i < mot.size(); ++i) {
        if (mot[i] == '\\' && i + 1 < mot.size() && (mot[i + 1] == '*' || mot[i + 1] == '?'))
            ++i;
        else if (mot[i] == '*' || mot[i] == '?')
            return true;
    }
    return false;
}

std::string Sans_echappement(std::string_view mot)
{
    std::string texte;
    for (std::size_t i = 0; i < mot.size(); ++i) {
        if (mot[i] == '\\' && i + 1 < mot.size() && (mot[i + 1] == '*' || mot[i + 1] == '?'))
            ++i;
        texte += mot[i];
    }
    return texte;
}

namespace {

// A piece between jokers as the rule counts it: one word, or nothing for an empty piece.
bool Morceau_selon_la_regle(Regle regle, const std::string& morceau, std::string& compte)
{
    if (morceau.empty()) {
        compte.clear();
        return true;
    }
    const std::vector<std::string> formes = Formes_du_mot(regle, morceau);
    if (formes.size() != 1)
        return false;
    compte = formes.front();
    return true;
}

// The bytes of the character that begins at f[i].
std::size_t Longueur_du_caractere(std::string_view f, std::size_t i)
{
    const auto octet = static_cast<unsigned char>(f[i]);
    std::size_t n = octet < 0xC0 ? 1 : octet < 0xE0 ? 2 : octet < 0xF0 ? 3 : 4;
    n = std::min(n, f.size() - i);
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(f[i + k]) & 0xC0) != 0x80)
            return k;
    return n;
}

}  // namespace

bool Lire_motif(Regle regle, const std::string& mot, Motif& motif)
{
    motif = Motif{};
    motif.texte = mot;
    std::string morceau;
    for (std::size_t i = 0; i < mot.size(); ++i) {
        if (mot[i] == '\\' && i + 1 < mot.size() && (mot[i + 1] == '*' || mot[i + 1] == '?')) {
            morceau += mot[++i];
            continue;
        }
        if (mot[i] != '*' && mot[i] != '?') {
            morceau += mot[i];
            continue;
        }
        motif.morceaux.emplace_back();
        if (!Morceau_selon_la_regle(regle, morceau, motif.morceaux.back()))
            return false;
        motif.jokers += mot[i];
        morceau.clear();
    }
    motif.morceaux.emplace_back();
    return Morceau_selon_la_regle(regle, morceau, motif.morceaux.back());
}

// The usual match of jokers, the last `*` met taking one character more whenever what follows
// it fails, over the pattern laid out as its pieces' bytes and its jokers.
bool Correspond(const Motif& motif, std::string_view forme)
{
    if (forme.size() > MOTIF_AU_PLUS)
        return false;
    // The most usual pattern, a piece and a star, asks only whether the form begins with it.
    if (motif.jokers == "*" && motif.morceaux[1].empty())
        return forme.substr(0, motif.morceaux[0].size()) == motif.morceaux[0];
    std::size_t k = 0;  // in the pattern: the piece k, its byte b
    std::size_t b = 0;
    // The element at (k, b): a byte of a piece, else the joker after it, else the end.
    const auto joker = [&](std::size_t kk, std::size_t bb) {
        return bb < motif.morceaux[kk].size() ? '\0' : kk < motif.jokers.size() ? motif.jokers[kk] : '$';
    };
    const auto avancer = [&] {
        if (b < motif.morceaux[k].size()) {
            ++b;
        } else {
            ++k;
            b = 0;
        }
    };
    std::size_t i = 0;
    bool etoile = false;
    std::size_t etoile_k = 0;
    std::size_t etoile_b = 0;
    std::size_t reprise = 0;
    while (i < forme.size()) {
        const char j = joker(k, b);
        if (j == '?') {
            i += Longueur_du_caractere(forme, i);
            avancer();
        } else if (j == '\0' && motif.morceaux[k][b] == forme[i]) {
            ++i;
            avancer();
        } else if (j == '*') {
            avancer();
            etoile = true;
            etoile_k = k;
            etoile_b = b;
            reprise = i;
        } else if (etoile) {
            k = etoile_k;
            b = etoile_b;
            reprise += Longueur_du_caractere(forme, reprise);
            i = reprise;
        } else {
            return false;
        }
    }
    while (joker(k, b) == '*')
        avancer();
    return joker(k, b) == '$';
}

bool Est_une_phrase(std::string_view mot)
{
    const std::size_t debut = mot.find_first_not_of(" \t\n\r\v\f");
    const std::size_t fin = mot.find_last_not_of(" \t\n\r\v\f");
    return debut != std::string_view::npos
        && mot.substr(debut, fin - debut + 1).find_first_of(" \t\n\r\v\f") != std::string_view::npos;
}

Demande_de_concordance Demander_concordance(Regle regle, const std::vector<std::string>& mots)
{
    Demande_de_concordance demande;
    demande.regle = regle;
    for (const std::string& mot : mots) {
        // Typed with white space, a phrase; one that makes one word by the rule is that word.
        Phrase phrase{mot, Est_une_phrase(mot) ? Mots_selon_la_regle(regle, mot) : std::vector<std::string>{}};
        if (phrase.mots.size() >= 2) {
            if (std::none_of(demande.phrases.begin(), demande.phrases.end(),
                             [&](const Phrase& p) { return p.texte == mot; }))
                demande.phrases.push_back(std::move(phrase));
            continue;
        }
        if (Est_un_motif(mot)) {
            Motif motif;
            if (Lire_motif(regle, mot, motif)
                && std::none_of(demande.motifs.begin(), demande.motifs.end(),
                                [&](const Motif& m) { return m.texte == mot; }))
                demande.motifs.push_back(std::move(motif));
            continue;
        }
        const std::vector<std::string> formes = Formes_du_mot(regle, Sans_echappement(mot));
        if (formes.size() == 1
            && std::find(demande.formes.begin(), demande.formes.end(), formes.front()) == demande.formes.end())
            demande.formes.push_back(formes.front());
    }
    return demande;
}

namespace {

// Read first: the flag is written once, and no thread then takes its cache line away from
// the others that keep finding the word.
void Noter(const Demande_de_concordance& demande, std::size_t mot)
{
    if (demande.trouvees && !(*demande.trouvees)[mot].load(std::memory_order_relaxed))
        (*demande.trouvees)[mot].store(true, std::memory_order_relaxed);
}

bool Deja_note(const Demande_de_concordance& demande, std::size_t mot)
{
    return demande.trouvees && (*demande.trouvees)[mot].load(std::memory_order_relaxed);
}

}  // namespace

// The occurrence is of the first word asked that it is; every other that it is, a pattern,
// is noted found too, until it is.
int Mot_cherche(const Demande_de_concordance& demande, const Cle& cle)
{
    int premier = -1;
    for (std::size_t i = 0; i < demande.formes.size(); ++i) {
        const std::string& forme = demande.formes[i];
        if (forme.size() != cle.longueur || std::memcmp(forme.data(), cle.texte, cle.longueur) != 0)
            continue;
        Noter(demande, i);
        premier = static_cast<int>(i);
        break;
    }
    for (std::size_t k = 0; k < demande.motifs.size(); ++k) {
        const std::size_t mot = demande.formes.size() + k;
        if ((premier >= 0 && (!demande.trouvees || Deja_note(demande, mot)))
            || !Correspond(demande.motifs[k], {cle.texte, cle.longueur}))
            continue;
        Noter(demande, mot);
        if (premier < 0)
            premier = static_cast<int>(mot);
    }
    return premier;
}

std::size_t Mots_demandes(const Demande_de_concordance& demande)
{
    return demande.formes.size() + demande.motifs.size() + demande.phrases.size();
}

std::string Nom_du_mot_demande(const Demande_de_concordance& demande, std::size_t mot)
{
    if (mot < demande.formes.size())
        return demande.formes[mot];
    mot -= demande.formes.size();
    if (mot < demande.motifs.size())
        return demande.motifs[mot].texte;
    return demande.phrases[mot - demande.motifs.size()].texte;
}

void Phrases_finies(const Demande_de_concordance& demande, const std::vector<std::string_view>& derniers,
                    std::vector<std::size_t>& finies)
{
    finies.clear();
    const std::size_t avant = demande.formes.size() + demande.motifs.size();
    for (std::size_t k = 0; k < demande.phrases.size(); ++k) {
        const std::vector<std::string>& mots = demande.phrases[k].mots;
        if (mots.size() > derniers.size()
            || !std::equal(mots.begin(), mots.end(), derniers.end() - static_cast<std::ptrdiff_t>(mots.size())))
            continue;
        Noter(demande, avant + k);
        finies.push_back(avant + k);
    }
}

bool Est_une_phrase_demandee(const Demande_de_concordance& demande, std::uint32_t mot)
{
    return mot >= demande.formes.size() + demande.motifs.size();
}

std::size_t Mots_de_la_plus_longue(const Demande_de_concordance& demande)
{
    std::size_t plus_longue = 1;
    for (const Phrase& phrase : demande.phrases)
        plus_longue = std::max(plus_longue, phrase.mots.size());
    return plus_longue;
}

void Noter_les_formes_trouvees(Demande_de_concordance& demande)
{
    demande.trouvees = std::make_shared<std::vector<std::atomic<bool>>>(Mots_demandes(demande));
}

bool Forme_vue(const Demande_de_concordance& demande, const std::string& forme)
{
    if (!demande.trouvees)
        return false;
    for (std::size_t mot = 0; mot < Mots_demandes(demande); ++mot)
        if (Nom_du_mot_demande(demande, mot) == forme)
            return (*demande.trouvees)[mot].load(std::memory_order_relaxed);
    return false;
}

// Normalisation composes three characters into one at most, and folding never makes fewer
// of them: an occurrence holds four bytes for each byte of its form, at most, and a little.
std::uint64_t Longueur_maximale(const Demande_de_concordance& demande)
{
    std::uint64_t plus_longue = demande.motifs.empty() ? 0 : MOTIF_AU_PLUS;
    for (const std::string& forme : demande.formes)
        plus_longue = std::max<std::uint64_t>(plus_longue, forme.size());
    return std::max(16 * plus_longue + 64, demande.phrases.empty() ? 0 : PORTEE_DU_CONTEXTE);
}
