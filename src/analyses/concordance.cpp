#include "analyses/concordance.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>

#include <unistd.h>

namespace {

constexpr std::size_t TAILLE_DE_LECTURE = 1 << 16;

// An empty vector's data() may be null, which fwrite and fread must never be given.
bool Ecrire_octets(std::FILE* fichier, const void* octets, std::size_t n)
{
    return n == 0 || std::fwrite(octets, 1, n, fichier) == n;
}

bool Lire_octets(std::FILE* fichier, void* octets, std::size_t n)
{
    return n == 0 || std::fread(octets, 1, n, fichier) == n;
}

template <class T> bool Ecrire_valeur(std::FILE* fichier, T valeur)
{
    return Ecrire_octets(fichier, &valeur, sizeof valeur);
}

template <class T> bool Lire_valeur(std::FILE* fichier, T& valeur)
{
    return std::fread(&valeur, sizeof valeur, 1, fichier) == 1;
}

// The history holds what the texts around occurrences still to come may need.
bool Lire_l_histoire(void* contexte, std::uint64_t de, std::uint64_t a, std::string& octets)
{
    const Concordance& c = *static_cast<const Concordance*>(contexte);
    const std::uint64_t fin = std::min(a, c.lu);
    octets.assign(c.histoire, static_cast<std::size_t>(de - c.base), static_cast<std::size_t>(fin - de));
    return true;
}

// Line feeds counted up to `position`, which the history still holds.
void Compter_les_sauts(Concordance& c, std::uint64_t position)
{
    if (position <= c.compte)
        return;
    const char* debut = c.histoire.data() + (c.compte - c.base);
    c.sauts += static_cast<std::uint64_t>(std::count(debut, debut + (position - c.compte), '\n'));
    c.compte = position;
}

// An occurrence whose text after it has been read as far as a context may look: its line held
// aside, a -t line as it is, or its pieces until the layout is known; sorted, with its key.
bool Mettre_de_cote(Concordance& c, const Occurrence& o)
{
    const Demande_de_concordance& demande = *c.demande;
    const Lecteur_de_texte lecteur{Lire_l_histoire, &c};
    Tampon tampon;
    if (En_rangees(demande)) {
        // Sorted, the commas between the objects of JSON come with the order of the sort.
        if (demande.style == Style::Json && !c.trieur)
            Separer_en_json(demande, tampon);
        if (!Ligne_tsv(demande, o, lecteur, tampon))
            return false;
    } else {
        Citer(o, lecteur, Colonnes_au_plus(demande), c.citation, demande.contexte,
              Est_une_phrase_demandee(demande, o.mot));
        c.derniere_ligne = std::max(c.derniere_ligne, o.ligne);
        Garder_citation(c.citation, tampon.texte);
    }
    if (c.trieur) {
        if (!Cle_de_tri(*c.trieur, demande, o, lecteur))
            return false;
        return Trier(c.tri, c.trieur->cle, tampon.texte);
    }
    if (En_rangees(demande))
        return Ecrire_octets(c.de_cote, tampon.texte.data(), tampon.texte.size());
    const auto n = static_cast<std::uint32_t>(tampon.texte.size());
    return Ecrire_valeur(c.de_cote, n) && Ecrire_octets(c.de_cote, tampon.texte.data(), n);
}

void Noter_erreur(Concordance& c)
{
    if (c.erreur == 0)
        c.erreur = errno != 0 ? errno : EIO;
}

// The occurrences whose text after them is all read (or the text has ended, `fin`).
void Liberer_l_attente(Concordance& c, bool fin)
{
    while (!c.attente.empty()) {
        const Occurrence& o = c.attente.front();
        if (!fin && o.debut + o.longueur + PORTEE_DU_CONTEXTE > c.lu)
            return;
        if (!Mettre_de_cote(c, o))
            Noter_erreur(c);
        c.attente.pop_front();
    }
}

// The blocks that a reader hands over are no larger than this.
constexpr std::uint64_t PLUS_GRAND_BLOC = std::uint64_t{1} << 20;

// What the history must keep: the contexts of the occurrences waiting and of any to come,
// which the splitter may hand over a block late (and a word under way is no longer than the
// longest that may be one).
void Raccourcir_l_histoire(Concordance& c)
{
    const std::uint64_t marge = PORTEE_DU_CONTEXTE + c.longueur_maximale + PLUS_GRAND_BLOC;
    std::uint64_t garder = c.lu > marge ? c.lu - marge : 0;
    const auto avant = [](std::uint64_t debut) { return debut > PORTEE_DU_CONTEXTE ? debut - PORTEE_DU_CONTEXTE : 0; };
    if (!c.attente.empty())
        garder = std::min(garder, avant(c.attente.front().debut));
    // A phrase may yet begin at the first of the sentence's last words.
    if (!c.derniers.empty())
        garder = std::min(garder, avant(c.derniers.front().debut));
    if (!c.en_suspens.empty())
        garder = std::min(garder, avant(c.en_suspens.front().occurrence.debut));
    // Dropped a large piece at a time, so that the bytes kept move seldom.
    if (garder < c.base + 4 * TAILLE_DE_LECTURE)
        return;
    Compter_les_sauts(c, garder);
    c.histoire.erase(0, static_cast<std::size_t>(garder - c.base));
    c.base = garder;
}

void Voir_un_bloc(void* contexte, const unsigned char* octets, std::size_t n)
{
    Concordance& c = *static_cast<Concordance*>(contexte);
    if (c.demande->graphique) {
        c.lu += n;
        c.sauts += static_cast<std::uint64_t>(std::count(octets, octets + n, '\n'));
        if (n > 0)
            c.dernier = octets[n - 1];
        return;
    }
    Raccourcir_l_histoire(c);
    c.histoire.append(reinterpret_cast<const char*>(octets), n);
    c.lu += n;
    Liberer_l_attente(c, false);
}

// An occurrence found, in the order of the text.
void Garder(Concordance& c, std::uint64_t debut, std::uint64_t fin, std::uint32_t mot)
{
    if (c.demande->graphique) {
        if (!Ecrire_valeur(c.de_cote, debut) || !Ecrire_valeur(c.de_cote, mot))
            Noter_erreur(c);
        return;
    }
    if (c.trouvees >= Occurrences_cherchees(*c.demande))
        return;
    ++c.trouvees;
    Compter_les_sauts(c, debut);
    c.attente.push_back({debut, static_cast<std::uint32_t>(fin - debut), mot, c.sauts + 1});
}

// The occurrences held whose first word is at most `jusqua`.
void Rendre_les_suspens(Concordance& c, std::uint64_t jusqua)
{
    std::size_t n = 0;
    while (n < c.en_suspens.size() && c.en_suspens[n].rang <= jusqua) {
        const Occurrence& o = c.en_suspens[n].occurrence;
        Garder(c, o.debut, o.debut + o.longueur, o.mot);
        ++n;
    }
    c.en_suspens.erase(c.en_suspens.begin(), c.en_suspens.begin() + static_cast<std::ptrdiff_t>(n));
}

void Suspendre(Concordance& c, std::uint64_t debut, std::uint64_t fin, std::size_t mot, std::uint64_t rang)
{
    const Concordance::En_suspens suspens{
        {debut, static_cast<std::uint32_t>(fin - debut), static_cast<std::uint32_t>(mot), 0}, rang};
    const auto place = std::upper_bound(c.en_suspens.begin(), c.en_suspens.end(), suspens,
                                        [](const Concordance::En_suspens& a, const Concordance::En_suspens& b) {
                                            return a.occurrence.debut < b.occurrence.debut;
                                        });
    c.en_suspens.insert(place, suspens);
}

// With phrases, each word joins the sentence's last words; the occurrences that it ends or is
// wait until no phrase begun before them can end any more.
void Voir_un_mot_des_phrases(Concordance& c, const Cle& cle, std::uint64_t debut, std::uint64_t fin, int mot)
{
    const Demande_de_concordance& demande = *c.demande;
    const std::size_t longueur = Mots_de_la_plus_longue(demande);
    c.derniers.push_back({std::string(cle.texte, cle.longueur), debut, fin, c.rang});
    if (c.derniers.size() > longueur)
        c.derniers.pop_front();
    if (mot >= 0)
        Suspendre(c, debut, fin, static_cast<std::size_t>(mot), c.rang);
    // Most words end no phrase: only those that end one are looked at with the words before.
    std::vector<std::size_t> finies;
    if (std::any_of(demande.phrases.begin(), demande.phrases.end(),
                    [&](const Phrase& p) { return p.mots.back() == c.derniers.back().forme; })) {
        std::vector<std::string_view> formes;
        for (const Concordance::Mot_vu& m : c.derniers)
            formes.emplace_back(m.forme);
        Phrases_finies(demande, formes, finies);
    }
    for (const std::size_t phrase : finies) {
        const std::size_t mots = demande.phrases[phrase - demande.formes.size() - demande.motifs.size()].mots.size();
        const Concordance::Mot_vu& premier = c.derniers[c.derniers.size() - mots];
        if (fin - premier.debut <= PORTEE_DU_CONTEXTE)
            Suspendre(c, premier.debut, fin, phrase, premier.rang);
    }
    // A phrase found later begins at the word after the longest that ends here, or further.
    if (c.rang + 1 >= longueur)
        Rendre_les_suspens(c, c.rang + 1 - longueur);
    ++c.rang;
}

void Voir_un_mot(void* contexte, const Cle& cle, std::uint64_t debut, std::uint64_t fin)
{
    Concordance& c = *static_cast<Concordance*>(contexte);
    const int mot = Mot_cherche(*c.demande, cle);
    if (!c.demande->phrases.empty()) {
        Voir_un_mot_des_phrases(c, cle, debut, fin, mot);
        return;
    }
    if (mot >= 0)
        Garder(c, debut, fin, static_cast<std::uint32_t>(mot));
}

// No phrase goes on past the end of a sentence.
void Voir_une_fin_de_phrase(void* contexte)
{
    Concordance& c = *static_cast<Concordance*>(contexte);
    c.derniers.clear();
    Rendre_les_suspens(c, std::numeric_limits<std::uint64_t>::max());
}

bool Ecrire_les_lignes_triees(Concordance& c)
{
    Tampon en_tete;
    if (En_colonnes(c.demande->style))
        Ajouter_en_tete(*c.demande, en_tete);
    Ecrire(en_tete);
    const Mise_en_page page = Mettre_en_page(*c.demande, c.derniere_ligne);
    return Ecrire_les_lignes_triees(*c.demande, &page, &c.tri, 1);
}

bool Ecrire_les_lignes(Concordance& c)
{
    const Demande_de_concordance& demande = *c.demande;
    if (c.trieur)
        return Ecrire_les_lignes_triees(c);
    Tampon tampon;
    if (En_rangees(demande)) {
        Ajouter_en_tete(demande, tampon);
        char bloc[TAILLE_DE_LECTURE];
        for (std::size_t n; (n = std::fread(bloc, 1, sizeof bloc, c.de_cote)) > 0;) {
            Ajouter(tampon, {bloc, n});
            if (!Ecrire_si_plein(tampon))
                return true;
        }
        Ecrire(tampon);
        return std::ferror(c.de_cote) == 0;
    }
    const Mise_en_page page = Mettre_en_page(demande, c.derniere_ligne);
    std::string ligne;
    for (std::uint32_t n = 0; Lire_valeur(c.de_cote, n);) {
        ligne.resize(n);
        if (!Lire_octets(c.de_cote, ligne.data(), n) || !Ecrire_ligne_gardee(demande, page, ligne, c.citation, tampon))
            return false;
        if (!Ecrire_si_plein(tampon))
            return true;
    }
    Ecrire(tampon);
    return std::ferror(c.de_cote) == 0;
}

bool Ecrire_les_bandes(Concordance& c)
{
    Dispersion dispersion = Commencer_dispersion(*c.demande, c.lu);
    dispersion.sauts = c.sauts;
    dispersion.dernier = c.dernier;
    std::uint64_t debut = 0;
    std::uint32_t mot = 0;
    while (Lire_valeur(c.de_cote, debut) && Lire_valeur(c.de_cote, mot))
        Disperser(dispersion, debut, mot);
    if (std::ferror(c.de_cote) != 0)
        return false;
    Ecrire_dispersion(*c.demande, dispersion);
    return true;
}

}  // namespace

bool Commencer_concordance(Concordance& concordance, const Demande_de_concordance& demande)
{
    concordance = Concordance{};
    concordance.demande = &demande;
    concordance.longueur_maximale = Longueur_maximale(demande);
    concordance.de_cote = Fichier_temporaire();
    if (concordance.de_cote == nullptr) {
        concordance.erreur = errno;
        return false;
    }
    if (!demande.tri.empty() && !demande.graphique) {
        concordance.trieur = std::make_unique<Trieur>();
        if (!Preparer_trieur(*concordance.trieur, demande)) {
            concordance.erreur = ENOENT;
            return false;
        }
    }
    return true;
}

Observateur Observer_concordance(Concordance& concordance)
{
    return {Voir_un_mot, concordance.demande->phrases.empty() ? nullptr : Voir_une_fin_de_phrase, Voir_un_bloc,
            &concordance};
}

bool Finir_concordance(Concordance& concordance)
{
    Rendre_les_suspens(concordance, std::numeric_limits<std::uint64_t>::max());
    Liberer_l_attente(concordance, true);
    if (concordance.erreur != 0 || std::fflush(concordance.de_cote) != 0
        || std::fseek(concordance.de_cote, 0, SEEK_SET) != 0) {
        Noter_erreur(concordance);
        return false;
    }
    const bool bon = concordance.demande->graphique ? Ecrire_les_bandes(concordance) : Ecrire_les_lignes(concordance);
    if (!bon)
        Noter_erreur(concordance);
    return bon;
}

void Fermer_concordance(Concordance& concordance)
{
    if (concordance.de_cote != nullptr)
        std::fclose(concordance.de_cote);
    concordance.de_cote = nullptr;
    Fermer_le_tri(concordance.tri);
}
