// A list or a table that an option names (stop words, lemmas), read line by line: a file of
// text in UTF-8, each line under 1 MiB, without a zero byte; anything else is refused at the
// line where it shows, before any of it is used.
#pragma once

#include "socle/memoire.hpp"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Hands each line of the file `chemin` to chaque(ligne, numero), its line feed and a carriage
// return before it dropped, until it returns false.  False, with the message in `erreur`
// (`nom`, the line, why; `quoi` is what the file should be: « une liste de mots »), for a
// file that cannot be read or is no such text; false too once `chaque` returns false.
bool Lire_les_lignes(const std::string& chemin, const std::string& nom, const char* quoi,
                     const std::function<bool(std::string_view ligne, std::size_t numero)>& chaque,
                     std::string& erreur);

// The whole of the file `chemin` in `texte`, each of its lines checked as above, for a
// reader that walks them itself; unless `verifier` is false: the reader then checks them
// (Verifier_les_lignes), a piece on each core if it will, and only a line too long ever to end
// is refused as it is read.
// Its bytes are taken from the system, in huge pages where the kernel gives them: a table of
// lemmas runs to megabytes, whose pages of 4 KiB would each cost a fault.
using Texte_lu = std::vector<char, Allocateur_systeme<char>>;
bool Lire_le_texte(const std::string& chemin, const std::string& nom, const char* quoi, Texte_lu& texte,
                   std::string& erreur, bool verifier = true);

// Checks the whole lines of texte[de, a), the first numbered `numero`: false, with the number
// of the first that is no line of such a text in `numero`, and why in `defaut`.
bool Verifier_les_lignes(std::string_view texte, std::size_t de, std::size_t a, const char* quoi, std::size_t& numero,
                         std::string& defaut);
// The message of a line that Verifier_les_lignes refuses, in the file named `nom`.
std::string Message_de_ligne(const std::string& nom, std::size_t numero, const std::string& defaut);
