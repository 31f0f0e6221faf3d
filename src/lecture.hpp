// Reading the text file named by the user, shared by the character and word statistics.
#pragma once

#include <cstddef>
#include <string>

// The name of the text file; written once, at start-up, by the dialogue.
extern std::string NomduFichier;

// Receives each block of the file in turn; `contexte` is the caller's own state.
using Traiter_bloc = void (*)(const unsigned char* octets, std::size_t n, void* contexte);

// Reads the file named `nom` once, from its first byte to its end, and hands it over in
// blocks.  Returns false, having read nothing, when the file cannot be opened.  A read
// error ends the reading as the end of the file does.  Returns the number of bytes read
// through `taille` so that callers can tell an empty file from one that opened.
bool Lire_fichier(const std::string& nom, Traiter_bloc traiter, void* contexte, std::size_t* taille = nullptr);
