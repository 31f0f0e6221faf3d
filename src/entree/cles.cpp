#include "entree/cles.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

bool Blanc(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The next word of `ligne` from `i`, white space skipped before it; empty at the end.
std::string_view Mot_suivant(std::string_view ligne, std::size_t& i)
{
    while (i < ligne.size() && Blanc(ligne[i]))
        ++i;
    const std::size_t debut = i;
    while (i < ligne.size() && !Blanc(ligne[i]))
        ++i;
    return ligne.substr(debut, i - debut);
}

// `<cle=valeur>`: a key and a value, neither empty, holding no bracket; the key no `=`.
bool Lire_balise(std::string_view mot, std::string_view& cle, std::string_view& valeur)
{
    if (mot.size() < 5 || mot.front() != '<' || mot.back() != '>')
        return false;
    const std::string_view dedans = mot.substr(1, mot.size() - 2);
    const std::size_t egal = dedans.find('=');
    if (egal == std::string_view::npos || egal == 0 || egal + 1 == dedans.size()
        || dedans.find_first_of("<>") != std::string_view::npos)
        return false;
    cle = dedans.substr(0, egal);
    valeur = dedans.substr(egal + 1);
    return true;
}

// `*cle_valeur`: a key and a value, neither empty.
bool Lire_etoilee(std::string_view mot, std::string_view& cle, std::string_view& valeur)
{
    if (mot.size() < 4 || mot.front() != '*')
        return false;
    const std::size_t souligne = mot.find('_');
    if (souligne == std::string_view::npos || souligne == 1 || souligne + 1 == mot.size())
        return false;
    cle = mot.substr(1, souligne - 1);
    valeur = mot.substr(souligne + 1);
    return true;
}

// Where the reading of a text stands in its current line.
struct Recherche {
    std::string_view cle;
    std::vector<Ligne_de_cles>* lignes = nullptr;
    std::uint64_t position = 0;  // of the next byte to come
    std::uint64_t debut_de_ligne = 0;
    bool debut = true;  // no byte of the line yet but white space
    bool candidate = false;  // the line may be a key line: its bytes are kept
    std::string ligne;
    std::uint64_t seuil = UINT64_MAX;  // a line that begins past it, once ended, ends the search
    bool passe = false;
};

void Finir_la_ligne(Recherche& recherche, std::uint64_t fin)
{
    bool nomme = false;
    std::string valeur;
    if (recherche.candidate && Lire_ligne_de_cles(recherche.ligne, recherche.cle, nomme, valeur))
        recherche.lignes->push_back({recherche.debut_de_ligne, fin, nomme, std::move(valeur)});
    recherche.passe = recherche.passe || recherche.debut_de_ligne > recherche.seuil;
    recherche.ligne.clear();
    recherche.candidate = false;
    recherche.debut = true;
    recherche.debut_de_ligne = fin;
}

void Chercher_dans_le_bloc(const unsigned char* octets, std::size_t n, void* contexte)
{
    auto& recherche = *static_cast<Recherche*>(contexte);
    std::size_t i = 0;
    while (i < n) {
        if (recherche.debut) {
            const char c = static_cast<char>(octets[i]);
            if (c == '\n') {
                ++i;
                Finir_la_ligne(recherche, recherche.position + i);
                continue;
            }
            if (Blanc(c)) {
                ++i;
                continue;
            }
            recherche.debut = false;
            recherche.candidate = c == '<' || c == '*';
        }
        const void* saut = std::memchr(octets + i, '\n', n - i);
        const std::size_t fin
            = saut != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(saut) - octets) : n;
        if (recherche.candidate) {
            if (recherche.ligne.size() + (fin - i) > LIGNE_DE_CLES_MAX) {
                recherche.candidate = false;
                recherche.ligne.clear();
            } else {
                recherche.ligne.append(reinterpret_cast<const char*>(octets + i), fin - i);
            }
        }
        i = fin;
        if (saut != nullptr) {
            ++i;
            Finir_la_ligne(recherche, recherche.position + i);
        }
    }
    recherche.position += n;
}

}  // namespace

bool Lire_ligne_de_cles(std::string_view ligne, std::string_view cle, bool& nomme, std::string& valeur)
{
    nomme = false;
    std::size_t i = 0;
    std::string_view mot = Mot_suivant(ligne, i);
    const bool etoiles = mot == "****";
    if (etoiles)
        mot = Mot_suivant(ligne, i);
    else if (mot.empty())
        return false;
    for (; !mot.empty(); mot = Mot_suivant(ligne, i)) {
        std::string_view la_cle;
        std::string_view la_valeur;
        if (!(etoiles ? Lire_etoilee(mot, la_cle, la_valeur) : Lire_balise(mot, la_cle, la_valeur)))
            return false;
        if (la_cle == cle && !nomme) {
            nomme = true;
            valeur = la_valeur;
        }
    }
    return true;
}

void Taire_les_lignes_de_cles(const unsigned char* octets, std::size_t n, void* contexte)
{
    auto& sans = *static_cast<Sans_les_lignes_de_cles*>(contexte);
    const std::vector<Ligne_de_cles>& lignes = *sans.lignes;
    const std::uint64_t debut = sans.position;
    const std::uint64_t fin = debut + n;
    std::uint64_t ici = debut;
    while (ici < fin) {
        while (sans.suivante < lignes.size() && lignes[sans.suivante].fin <= ici)
            ++sans.suivante;
        const bool dedans = sans.suivante < lignes.size() && lignes[sans.suivante].debut <= ici;
        if (!dedans) {
            const std::uint64_t jusqu_a
                = sans.suivante < lignes.size() ? std::min(fin, lignes[sans.suivante].debut) : fin;
            sans.traiter(octets + (ici - debut), static_cast<std::size_t>(jusqu_a - ici), sans.contexte);
            ici = jusqu_a;
            continue;
        }
        const Ligne_de_cles& ligne = lignes[sans.suivante];
        const std::uint64_t jusqu_a = std::min(fin, ligne.fin);
        // Its line feed, the last of its bytes, stays: the lines after keep their numbers.
        if (jusqu_a == ligne.fin && octets[jusqu_a - 1 - debut] == '\n')
            sans.traiter(octets + (jusqu_a - 1 - debut), 1, sans.contexte);
        ici = jusqu_a;
    }
    sans.position = fin;
}

namespace {

constexpr std::size_t TAILLE_DE_LECTURE = std::size_t{64} * 1024;

// Fills `octets` from `position`: 0, or the errno of a failed read, EIO for a file that ends
// before them, which has changed since it was measured.
int Lire_les_octets(int descripteur, std::uint64_t position, std::string& octets)
{
    for (std::size_t lus = 0; lus < octets.size();) {
        const ssize_t lu = Lire_a(descripteur, octets.data() + lus, octets.size() - lus, position + lus);
        if (lu < 0)
            return errno;
        if (lu == 0)
            return EIO;
        lus += static_cast<std::size_t>(lu);
    }
    return 0;
}

// Where the line that holds `position` begins; past LIGNE_DE_CLES_MAX bytes back without a
// line feed, it is too long to be a key line: `position` then, `longue` set.
int Debut_de_ligne(int descripteur, std::uint64_t position, std::uint64_t& debut, bool& longue)
{
    debut = 0;
    longue = false;
    if (position == 0)
        return 0;
    const std::uint64_t de = position > LIGNE_DE_CLES_MAX + 1 ? position - LIGNE_DE_CLES_MAX - 1 : 0;
    std::string octets(static_cast<std::size_t>(position - de), '\0');
    if (const int erreur = Lire_les_octets(descripteur, de, octets); erreur != 0)
        return erreur;
    const std::size_t saut = octets.rfind('\n');
    if (saut != std::string::npos) {
        debut = de + saut + 1;
    } else if (de == 0) {
        debut = 0;
    } else {
        debut = position;
        longue = true;
    }
    return 0;
}

bool Candidate(std::string_view ligne)
{
    std::size_t i = 0;
    while (i < ligne.size() && Blanc(ligne[i]))
        ++i;
    return i < ligne.size() && (ligne[i] == '<' || ligne[i] == '*') && ligne.size() <= LIGNE_DE_CLES_MAX;
}

}  // namespace

int Lignes_de_cles_autour(int descripteur, std::uint64_t taille, std::string_view cle, std::uint64_t debut,
                          std::uint64_t fin, std::vector<Ligne_de_cles>& lignes)
{
    lignes.clear();
    std::uint64_t depart = 0;
    bool longue = false;
    if (const int erreur = Debut_de_ligne(descripteur, debut, depart, longue); erreur != 0)
        return erreur;
    Recherche recherche;
    recherche.cle = cle;
    recherche.lignes = &lignes;
    recherche.position = recherche.debut_de_ligne = depart;
    // A line too long to be a key line is read as text to its end.
    recherche.debut = !longue;
    // Up to the end of the line after the one that holds `fin`, which says whether the last
    // stretch ends there; past this bound, the line that holds `fin` is too long for the next
    // to matter.
    recherche.seuil = fin;
    const std::uint64_t borne = std::min(taille, fin + 2 * (LIGNE_DE_CLES_MAX + 1));
    std::string tampon(TAILLE_DE_LECTURE, '\0');
    while (recherche.position < borne && !recherche.passe) {
        const std::size_t voulu
            = static_cast<std::size_t>(std::min<std::uint64_t>(tampon.size(), borne - recherche.position));
        const ssize_t lu = Lire_a(descripteur, tampon.data(), voulu, recherche.position);
        if (lu < 0)
            return errno;
        if (lu == 0)
            break;
        Chercher_dans_le_bloc(reinterpret_cast<const unsigned char*>(tampon.data()), static_cast<std::size_t>(lu),
                              &recherche);
    }
    if (recherche.position >= taille && !recherche.debut)
        Finir_la_ligne(recherche, recherche.position);
    std::erase_if(lignes, [&](const Ligne_de_cles& ligne) { return ligne.fin <= debut; });
    return 0;
}

int Cles_avant(int descripteur, std::string_view cle, std::uint64_t position, Avant_la_plage& avant)
{
    avant = Avant_la_plage{};
    bool trouvee = false;
    // The head of the bytes after the block: a line whose start is further back, kept unless
    // it is too long to be a key line (`longue`), whose start is then looked for alone.
    std::string suite;
    bool longue = true;  // the bytes of the line that holds `position` are not looked at
    for (std::uint64_t fin = position; fin > 0;) {
        const std::uint64_t debut = fin > TAILLE_DE_LECTURE ? fin - TAILLE_DE_LECTURE : 0;
        std::string bloc(static_cast<std::size_t>(fin - debut), '\0');
        if (const int erreur = Lire_les_octets(descripteur, debut, bloc); erreur != 0)
            return erreur;
        if (!longue)
            bloc += suite;
        const std::size_t saut_final = bloc.rfind('\n');
        if (longue && saut_final == std::string::npos) {
            fin = debut;
            continue;
        }
        std::size_t bout = longue ? saut_final + 1 : bloc.size();
        // Each line whole in the bytes, from the last: past a line feed up to its own.
        while (bout > 0) {
            const std::size_t saut = bout >= 2 ? bloc.rfind('\n', bout - 2) : std::string::npos;
            if (saut == std::string::npos && debut > 0)
                break;  // it begins in the block before
            const std::size_t tete = saut == std::string::npos ? 0 : saut + 1;
            std::string_view ligne(bloc.data() + tete, bout - tete);
            if (ligne.back() == '\n')
                ligne.remove_suffix(1);
            bool nomme = false;
            std::string valeur;
            if (Candidate(ligne) && Lire_ligne_de_cles(ligne, cle, nomme, valeur)) {
                if (!trouvee)
                    avant.fin_de_la_derniere = debut + bout;
                trouvee = true;
                if (nomme) {
                    avant.nomme = true;
                    avant.valeur = std::move(valeur);
                    return 0;
                }
            }
            bout = tete;
        }
        longue = bout > LIGNE_DE_CLES_MAX;
        suite = longue ? std::string() : bloc.substr(0, bout);
        fin = debut;
    }
    return 0;
}
