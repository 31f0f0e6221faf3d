/*
 * Writes the program's messages to standard error under the prefix "stats-texte: ", passing file
 * names and message texts through Lisible. For text that is not valid UTF-8, the opening bytes of
 * the input are used to suggest an encoding.
 */
#include "faces/messages.hpp"

#include "socle/sortie.hpp"

#include <cstdio>
#include <cstring>

void Dire_erreur(const std::string& quoi, int erreur)
{
    std::fprintf(stderr, "stats-texte: %s: %s\n", Lisible(quoi).c_str(), std::strerror(erreur));
}

void Dire(const std::string& message)
{
    std::fprintf(stderr, "stats-texte: %s\n", Lisible(message).c_str());
}

// A read error takes precedence over a change during reading, so at most one message is written.
bool Lu_en_entier(const std::string& quoi, const Lecture& lecture)
{
    if (lecture.erreur != 0) {
        Dire_erreur(quoi, lecture.erreur);
        return false;
    }
    if (lecture.change) {
        std::fprintf(stderr, "stats-texte: %s: le fichier a changé pendant sa lecture\n", Lisible(quoi).c_str());
        return false;
    }
    return true;
}

// A file that cannot be opened gives an empty string, with no message. The second resize cuts the
// buffer to the bytes really read: a 10-byte file gives 10 characters if the limit is larger.
std::string Debut_du_fichier(const std::string& nom)
{
    std::string debut;
    std::FILE* fichier = std::fopen(nom.c_str(), "r");
    if (fichier == nullptr)
        return debut;
    debut.resize(DEBUT_POUR_DETECTER);
    debut.resize(std::fread(debut.data(), 1, debut.size(), fichier));
    std::fclose(fichier);
    return debut;
}

void Dire_utf8_invalide(std::uint64_t invalides, const std::string& debut, const std::string* nom)
{
    if (invalides == 0)
        return;
    const std::optional<std::string> probable
        = Encodage_probable(reinterpret_cast<const unsigned char*>(debut.data()), debut.size());
    // The count picks the wording: 1 gives "1 octet n'est pas", 3 gives "3 octets ne sont pas".
    // The --encodage hint appears only when Encodage_probable finds a candidate.
    std::fprintf(stderr, "stats-texte: %s%s%llu %s pas de l'UTF-8 valide%s%s\n",
                 nom != nullptr ? Lisible(*nom).c_str() : "", nom != nullptr ? ": " : "",
                 static_cast<unsigned long long>(invalides), invalides == 1 ? "octet n'est" : "octets ne sont",
                 probable ? " ; essayer --encodage=" : "", probable ? probable->c_str() : "");
}

void Dire_les_textes_invalides(const std::vector<std::string>& noms, const std::vector<std::uint64_t>& invalides,
                               const std::function<std::string(std::size_t)>& debut)
{
    // With 13 invalid texts, ten get their own line and the last line counts the other 3. `debut`
    // is called only for the texts named, so at most ten beginnings are fetched.
    constexpr std::size_t NOMMES = 10;
    std::size_t nommes = 0;
    std::size_t autres = 0;
    for (std::size_t k = 0; k < noms.size() && k < invalides.size(); ++k) {
        if (invalides[k] == 0)
            continue;
        if (nommes == NOMMES) {
            ++autres;
            continue;
        }
        ++nommes;
        const std::string nom = noms[k] == "-" ? "entrée standard" : noms[k];
        Dire_utf8_invalide(invalides[k], debut(k), &nom);
    }
    if (autres > 0)
        std::fprintf(stderr, "stats-texte: et %zu %s qui ne %s pas de l'UTF-8 valide\n", autres,
                     autres == 1 ? "autre texte" : "autres textes", autres == 1 ? "est" : "sont");
}
