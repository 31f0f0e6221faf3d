#include "analyses/concordance/tri.hpp"

#include "socle/icu.hpp"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>

namespace {

constexpr int PLACES_AU_PLUS = 5;

// The words of a key are looked for in a few bytes first, some 16 a word, in more when they
// hold too few.
std::uint64_t Premiere_portee(std::size_t mots)
{
    return 16 * (std::uint64_t{mots} + 1);
}

// The last `n` words before `debut`, the nearest last; a word that the start of the bytes read
// may cut is left out, unless they begin the text.
bool Mots_a_gauche(Trieur& t, Lecteur_de_texte lecteur, std::uint64_t debut, std::size_t n)
{
    t.gauche.clear();
    if (n == 0)
        return true;
    for (std::uint64_t portee = Premiere_portee(n);; portee *= 4) {
        portee = std::min(portee, PORTEE_DU_CONTEXTE);
        const std::uint64_t de = debut >= portee ? debut - portee : 0;
        if (!lecteur.lire(lecteur.contexte, de, debut, t.lu))
            return false;
        const std::vector<std::string>& formes = Formes_de(t.decoupe, t.lu);
        const std::size_t entiers = formes.size() - (de > 0 && !formes.empty() ? 1 : 0);
        if (entiers >= n || de == 0 || portee == PORTEE_DU_CONTEXTE) {
            const std::size_t pris = std::min(n, entiers);
            t.gauche.assign(formes.end() - static_cast<std::ptrdiff_t>(pris), formes.end());
            return true;
        }
    }
}

// The first `n` words after `fin`; one that the end of the bytes read may cut is left out,
// unless they end the text.
bool Mots_a_droite(Trieur& t, Lecteur_de_texte lecteur, std::uint64_t fin, std::size_t n)
{
    t.droite.clear();
    if (n == 0)
        return true;
    for (std::uint64_t portee = Premiere_portee(n);; portee *= 4) {
        portee = std::min(portee, PORTEE_DU_CONTEXTE);
        if (!lecteur.lire(lecteur.contexte, fin, fin + portee, t.lu))
            return false;
        const bool fin_du_texte = t.lu.size() < portee;
        const std::vector<std::string>& formes = Formes_de(t.decoupe, t.lu);
        const std::size_t entiers = formes.size() - (!fin_du_texte && !formes.empty() ? 1 : 0);
        if (entiers >= n || fin_du_texte || portee == PORTEE_DU_CONTEXTE) {
            t.droite.assign(formes.begin(), formes.begin() + static_cast<std::ptrdiff_t>(std::min(n, entiers)));
            return true;
        }
    }
}

// The occurrence's counted form; a phrase's, its words with a space between each two.
bool Forme_de_l_occurrence(Trieur& t, const Demande_de_concordance& demande, const Occurrence& o,
                           Lecteur_de_texte lecteur, std::string& forme)
{
    if (!lecteur.lire(lecteur.contexte, o.debut, o.debut + o.longueur, t.lu))
        return false;
    forme.clear();
    const std::vector<std::string> formes = Formes_du_mot(t.decoupe, demande.regle, t.lu);
    for (const std::string& f : formes) {
        if (!forme.empty())
            forme += ' ';
        forme += f;
    }
    return true;
}

// The collation key of `mot`, which ends with its only zero byte, onto the key being made.
void Ajouter_cle_de_collation(Trieur& t, const std::string& mot)
{
    t.seize.resize(mot.size() + 1);
    std::int32_t longueur = 0;
    UErrorCode erreur = U_ZERO_ERROR;
    // A byte of a broken sequence compares as U+FFFD: such words tie, and keep the text's order.
    u_strFromUTF8WithSub(t.seize.data(), static_cast<std::int32_t>(t.seize.size()), &longueur, mot.data(),
                         static_cast<std::int32_t>(mot.size()), 0xFFFD, nullptr, &erreur);
    if (Echec(erreur))
        longueur = 0;
    const std::size_t ici = t.cle.size();
    t.cle.resize(ici + 2 * mot.size() + 16);
    for (;;) {
        const std::int32_t n = ucol_getSortKey(t.collation, t.seize.data(), longueur,
                                               reinterpret_cast<std::uint8_t*>(t.cle.data() + ici),
                                               static_cast<std::int32_t>(t.cle.size() - ici));
        if (static_cast<std::size_t>(n) <= t.cle.size() - ici) {
            t.cle.resize(ici + static_cast<std::size_t>(n));
            return;
        }
        t.cle.resize(ici + static_cast<std::size_t>(n));
    }
}

// The keys of so many words are kept at most, of words no longer than this: a few hundred KiB
// a thread, whatever the text's words.
constexpr std::size_t CLES_GARDEES = 4096;
constexpr std::size_t MOT_GARDE_AU_PLUS = 64;

// A word's collation key after a 2; a missing word is a 1.
void Ajouter_cle_du_mot(Trieur& t, const std::string* mot)
{
    if (mot == nullptr) {
        t.cle += '\x01';
        return;
    }
    t.cle += '\x02';
    if (const auto connue = t.cles_des_mots.find(*mot); connue != t.cles_des_mots.end()) {
        t.cle += connue->second;
        return;
    }
    const std::size_t ici = t.cle.size();
    Ajouter_cle_de_collation(t, *mot);
    if (mot->size() > MOT_GARDE_AU_PLUS)
        return;
    if (t.cles_des_mots.size() >= CLES_GARDEES)
        t.cles_des_mots.clear();
    t.cles_des_mots.emplace(*mot, t.cle.substr(ici));
}

template <class T> void Ajouter_grand_boutiste(std::string& cle, T valeur)
{
    for (int i = static_cast<int>(sizeof valeur) - 1; i >= 0; --i)
        cle += static_cast<char>((valeur >> (8 * i)) & 0xFF);
}

}  // namespace

bool Lire_les_cles_de_tri(std::string_view texte, std::vector<int>& places)
{
    places.clear();
    for (std::size_t debut = 0;;) {
        const std::size_t virgule = std::min(texte.find(',', debut), texte.size());
        const std::string_view cle = texte.substr(debut, virgule - debut);
        if (cle == "0") {
            places.push_back(0);
        } else if (cle.size() == 2 && cle[0] >= '1' && cle[0] <= '0' + PLACES_AU_PLUS
                   && (cle[1] == 'G' || cle[1] == 'D' || cle[1] == 'g' || cle[1] == 'd')) {
            const int n = cle[0] - '0';
            places.push_back(cle[1] == 'G' || cle[1] == 'g' ? -n : n);
        } else {
            return false;
        }
        if (virgule == texte.size())
            return true;
        debut = virgule + 1;
    }
}

Trieur::~Trieur()
{
    if (collation != nullptr)
        ucol_close(collation);
}

bool Preparer_trieur(Trieur& trieur, const Demande_de_concordance& demande)
{
    Preparer_formes(trieur.decoupe, demande.regle);
    UErrorCode erreur = U_ZERO_ERROR;
    trieur.collation = ucol_open("fr", &erreur);
    if (Echec(erreur)) {
        if (trieur.collation != nullptr)
            ucol_close(trieur.collation);
        trieur.collation = nullptr;
        return false;
    }
    return true;
}

bool Cle_de_tri(Trieur& trieur, const Demande_de_concordance& demande, const Occurrence& occurrence,
                Lecteur_de_texte lecteur)
{
    int gauche = 0;
    int droite = 0;
    bool elle = false;
    for (const int place : demande.tri) {
        gauche = std::max(gauche, -place);
        droite = std::max(droite, place);
        elle = elle || place == 0;
    }
    std::string forme;
    if (!Mots_a_gauche(trieur, lecteur, occurrence.debut, static_cast<std::size_t>(gauche))
        || !Mots_a_droite(trieur, lecteur, occurrence.debut + occurrence.longueur, static_cast<std::size_t>(droite))
        || (elle && !Forme_de_l_occurrence(trieur, demande, occurrence, lecteur, forme)))
        return false;
    trieur.cle.clear();
    for (const int place : demande.tri) {
        const std::string* mot = nullptr;
        if (place == 0)
            mot = &forme;
        else if (place < 0 && static_cast<std::size_t>(-place) <= trieur.gauche.size())
            mot = &trieur.gauche[trieur.gauche.size() - static_cast<std::size_t>(-place)];
        else if (place > 0 && static_cast<std::size_t>(place) <= trieur.droite.size())
            mot = &trieur.droite[static_cast<std::size_t>(place) - 1];
        Ajouter_cle_du_mot(trieur, mot);
    }
    Ajouter_grand_boutiste(trieur.cle, occurrence.debut);
    Ajouter_grand_boutiste(trieur.cle, occurrence.mot);
    return true;
}

bool Ecrire_les_lignes_triees(const Demande_de_concordance& demande, const Mise_en_page* page, Tri* tris, std::size_t n,
                              std::FILE* flux)
{
    Tampon tampon;
    Citation citation;
    std::size_t ecrites = 0;
    bool lisible = true;
    const bool lu = Finir_les_tris(tris, n, [&](std::string_view ligne) {
        if (ecrites++ == demande.premiers)
            return false;
        if (demande.style == Style::Json)
            Separer_en_json(demande, tampon);
        if (page == nullptr)
            Ajouter(tampon, ligne);
        else
            lisible = Ecrire_ligne_gardee(demande, *page, ligne, citation, tampon);
        return lisible && Ecrire_si_plein(tampon, flux);
    });
    Ecrire(tampon, flux);
    return lu && lisible;
}
