// The dialogue: the file name, then three menus driven by numbers, until the user chooses 0.
#include "menu/menu.hpp"

#include "caracteres/caracteres.hpp"
#include "entree/lecture.hpp"
#include "faces/travail.hpp"
#include "menu/saisie.hpp"
#include "mots/mots.hpp"
#include "parallele/parallele.hpp"
#include "socle/sortie.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <utility>

namespace {

enum class Etat { Principal, Caracteres, Mots, Fin };

// The child process writes to the same terminal: what is still in our buffer goes first.
// Whether clear exists or succeeds changes nothing for the dialogue.
void Effacer_ecran()
{
    std::fflush(stdout);
    [[maybe_unused]] const int ignore = std::system("clear");
}

// The screen is cleared once after every number read, whatever the number; the end of
// input clears nothing.
std::optional<std::int32_t> Choisir()
{
    const auto choix = Lire_choix();
    if (choix)
        Effacer_ecran();
    return choix;
}

void Ecrire_lignes(std::initializer_list<const char*> lignes)
{
    for (const char* ligne : lignes)
        std::printf("%s\n", ligne);
}

Etat menu()
{
    Ecrire_lignes({"-------------------------------------\n"
                   "| Bienvenue dans le menu principal |\n"
                   "-------------------------------------\n"
                   "\n"
                   "Choisir une action :\n",
                   "1 - Accéder au menu des Caratères.", "2 - Accéder au menu des Mots.",
                   "0 - Quitter le programme.\n"});
    const auto choix = Choisir();
    if (!choix)
        return Etat::Fin;
    // One line per row of the transition table, left unwrapped so that it reads as one.
    // clang-format off
    switch (*choix) {
    case 1: Effacer_ecran(); return Etat::Caracteres;
    case 2: Effacer_ecran(); return Etat::Mots;
    case 0: return Etat::Fin;
    default: return Etat::Principal;
    }
    // clang-format on
}

// The character table of one showing: by bytes, or with -u by UTF-8 characters.
struct Table_des_caracteres {
    bool utf8;
    Tableau_occ octets;
    Tableau_utf8 caracteres;
};

// A file that changes while the threads count it would show a mixture of its states: it is
// counted again, so many times at most.
constexpr int ESSAIS_SUR_UN_FICHIER_CHANGEANT = 3;

// The threads' counting of the file for a showing, or, for a text in another encoding, the
// converter's.  After so many changes, nothing: the showing reads the file in its own single
// loop, which shows what it read; a converted text is then read by one loop of the converter.
std::optional<Comptes> Compter_pour_la_vue(Travail travail, Lecture& lecture)
{
    for (int essai = 0; essai < ESSAIS_SUR_UN_FICHIER_CHANGEANT; ++essai) {
        Comptes comptes;
        lecture = Compter_fichier(NomduFichier, travail, comptes);
        if (!lecture.change)
            return comptes;
    }
    if (!travail.encodage)
        return std::nullopt;
    travail.fils = 1;
    Comptes comptes;
    lecture = Compter_fichier(NomduFichier, travail, comptes);
    return comptes;
}

// Several threads count a large file, into what the single loop below would leave.
void Remplir(Table_des_caracteres& table, Travail travail)
{
    travail.octets = !table.utf8;
    travail.utf8 = table.utf8;
    // A text in another encoding is converted as it is counted, which the menus' own readers
    // do not do.
    if (travail.encodage || En_plages(NomduFichier, travail)) {
        Lecture lecture;
        if (std::optional<Comptes> comptes = Compter_pour_la_vue(travail, lecture)) {
            table.octets = comptes->octets;
            table.caracteres = std::move(comptes->utf8);
            return;
        }
    }
    if (table.utf8) {
        Remplir_utf8(table.caracteres);
        return;
    }
    Tableau_ASCII(table.octets);
    Open_file(table.octets);
}

void Total(const Table_des_caracteres& table)
{
    if (table.utf8)
        Nb_char_utf8(table.caracteres, 0);
    else
        Nb_char(table.octets, 0);
}

void Occurrences(const Table_des_caracteres& table)
{
    if (table.utf8)
        Nb_occ_utf8(table.caracteres);
    else
        Nb_occ(table.octets);
}

Etat Agir_menuchar(const Table_des_caracteres& table)
{
    const auto choix = Choisir();
    if (!choix)
        return Etat::Fin;
    // One line per row of the transition table, left unwrapped so that it reads as one.
    // clang-format off
    switch (*choix) {
    case 1: Effacer_ecran(); Total(table); return Etat::Caracteres;
    case 2: Effacer_ecran(); Occurrences(table); return Etat::Caracteres;
    case 3: Effacer_ecran(); return Etat::Principal;
    case 0: return Etat::Fin;
    default: return Etat::Caracteres;
    }
    // clang-format on
}

Etat menuchar(bool utf8, const Travail& travail)
{
    Ecrire_lignes({"-----------------------------------------\n"
                   "| Menu des statistiques des caractères |\n"
                   "-----------------------------------------\n"
                   "\n"
                   "Choisir une action :\n",
                   "1 - Calculer le nombre total de caractères.",
                   "2 - Obtenir les statistiques sur le nombre d'occurence des caractères et le pourcentage relatif.",
                   "3 - Revenir au menu principal.", "0 - Quitter le programme.\n"});
    // Read afresh at every showing, so that the figures are those of the file as it is now.
    Table_des_caracteres table{utf8, {}, {}};
    Remplir(table, travail);
    return Agir_menuchar(table);
}

// The mean of the menu: in bytes under the byte rule, as the menu has always given it.
void Moyenne(const Liste_mots& liste, Regle regle)
{
    if (regle.lettres)
        Ecrire_moyenne(liste, Style::Texte, regle);
    else
        Moyenne_char(liste);
}

Etat Agir_menuword(Liste_mots& liste, Regle regle)
{
    const auto choix = Choisir();
    if (!choix)
        return Etat::Fin;
    // One line per row of the transition table, left unwrapped so that it reads as one.
    // clang-format off
    switch (*choix) {
    case 1: Effacer_ecran(); Nb_mot(liste, 0); return Etat::Mots;
    case 2: Effacer_ecran(); Frequence_mot(liste); return Etat::Mots;
    case 3: Effacer_ecran(); Moyenne(liste, regle); return Etat::Mots;
    case 4: Effacer_ecran(); return Etat::Principal;
    case 0: return Etat::Fin;
    default: return Etat::Mots;
    }
    // clang-format on
}

// The list of the showing, and under it the message for a missing or empty file.
Liste_mots Extraire(Regle regle, Travail travail)
{
    travail.mots = true;
    travail.regle = regle;
    if (!travail.encodage && !En_plages(NomduFichier, travail))
        return Extraire_mot({}, regle);
    Lecture lecture;
    std::optional<Comptes> comptes = Compter_pour_la_vue(travail, lecture);
    if (!comptes)
        return Extraire_mot({}, regle);
    Ecrire_lecture_des_mots(lecture);
    return std::move(comptes->liste);
}

Etat menuword(Regle regle, const Travail& travail)
{
    Ecrire_lignes({"Menu des statistiques des mots.\nChoisir une action :\n", "1 - Calculer le nombre total de mots.",
                   "2 - Obtenir les statistiques sur le nombre d'occurence des mots et le pourcentage relatif.",
                   "3 - Obtenir la moyenne du nombre de caractères par mot.", "4 - Revenir au menu principal.",
                   "0 - Quitter le programme.\n"});
    // Built before the choice is read, so that a missing or empty file is reported under the menu.
    Liste_mots liste = Extraire(regle, travail);
    const Etat suivant = Agir_menuword(liste, regle);
    Liberer_liste(liste);
    return suivant;
}

Etat Montrer(Etat etat, const Options& options)
{
    switch (etat) {
    case Etat::Principal: return menu();
    case Etat::Caracteres: return menuchar(options.utf8, Partage_du_travail(options));
    case Etat::Mots: return menuword(options.regle, Partage_du_travail(options));
    case Etat::Fin: break;
    }
    return Etat::Fin;
}

}  // namespace

int Dialogue(const Options& options)
{
    Effacer_ecran();
    if (options.fichier) {
        NomduFichier = *options.fichier;
    } else {
        std::printf("Quel est le nom de votre fichier ?");
        auto nom = Lire_nom();
        if (!nom)
            return 0;
        NomduFichier = std::move(*nom);
    }
    // A reader that has gone away cannot be answered any more: stop rather than go on
    // writing into the void while input lasts, and say through the status that the
    // dialogue did not reach its end.
    for (Etat etat = Etat::Principal; etat != Etat::Fin && std::ferror(stdout) == 0;)
        etat = Montrer(etat, options);
    return Fin_de_sortie();
}
