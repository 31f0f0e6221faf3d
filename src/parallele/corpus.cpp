#include "parallele/corpus.hpp"

#include "comptage/plages.hpp"
#include "mots/lettres.hpp"
#include "parallele/en_plages.hpp"
#include "parallele/repartition.hpp"
#include "socle/equipe.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A piece of the corpus: a range of one of its files.
struct Piece {
    std::uint32_t texte;
    std::uint64_t debut;
    std::uint64_t fin;
    Bilan bilan;
    std::uint64_t invalides = 0;
};

// The file that a thread has open, kept for its next piece when that is of the same file: a
// thread holds one file open at most.
struct Fichier_ouvert {
    int descripteur = -1;
    std::uint32_t texte = 0;
    ~Fichier_ouvert()
    {
        if (descripteur >= 0)
            close(descripteur);
    }
};

// Opens the piece's file unless it is the one open already; the error, or a file that is no
// longer the one measured, is the piece's.
bool Ouvrir_la_piece(Fichier_ouvert& ouvert, const std::string& nom, const Texte_du_corpus& texte, Piece& piece)
{
    if (ouvert.descripteur >= 0 && ouvert.texte == piece.texte)
        return true;
    if (ouvert.descripteur >= 0)
        close(ouvert.descripteur);
    ouvert.descripteur = open(nom.c_str(), O_RDONLY | O_CLOEXEC);
    ouvert.texte = piece.texte;
    if (ouvert.descripteur < 0) {
        piece.bilan.erreur = errno;
        return false;
    }
    if (!Meme_version(Version_du_descripteur(ouvert.descripteur), texte.version)) {
        piece.bilan.court = true;
        return false;
    }
    return true;
}

// The bytes that the part has found not to be UTF-8 so far, under the rule that reads them.
std::uint64_t Invalides_jusqu_ici(const Passe& passe, const Travail& travail)
{
    if (travail.regle.lettres && travail.mots)
        return passe.extraction.lettres.invalides;
    return travail.utf8 ? Octets_des_sequences_brisees(*passe.utf8) : 0;
}

// The pieces of every file in order: a file of a few MiB is one, a larger one is cut as one
// file alone is.
std::vector<Piece> Couper(const std::vector<Texte_du_corpus>& textes, const Travail& travail)
{
    std::vector<Piece> pieces;
    for (std::size_t t = 0; t < textes.size(); ++t) {
        const std::uint64_t taille = textes[t].version.taille;
        const std::uint64_t pas
            = taille < 2 * travail.essai.plage_minimale ? taille : Taille_des_plages(taille, travail);
        for (std::uint64_t debut = 0; debut < taille; debut += pas)
            pieces.push_back({static_cast<std::uint32_t>(t), debut, std::min(taille, debut + pas), {}, 0});
    }
    return pieces;
}

void Relever_entre_blocs(void* contexte)
{
    Relever(*static_cast<Fil_compteur*>(contexte));
}

void Compter_les_pieces(const std::vector<std::string>& noms, const Travail& travail,
                        std::vector<Texte_du_corpus>& textes, std::vector<Piece>& pieces, Comptes& comptes)
{
    Echange echange;
    std::vector<Fil_compteur> parts;
    std::vector<Comptes> sommes;
    std::atomic<std::size_t> prochaine{0};
    const auto preparer = [&](std::size_t fils) { Former_l_equipe(echange, parts, sommes, fils); };
    const auto compter = [&](std::size_t fil) {
        Fil_compteur& part = parts[fil];
        try {
            const Tampon_de_plage tampon = Nouveau_tampon_de_plage();
            Fichier_ouvert ouvert;
            for (std::size_t k; (k = prochaine++) < pieces.size();) {
                Piece& piece = pieces[k];
                const Texte_du_corpus& texte = textes[piece.texte];
                if (!Ouvrir_la_piece(ouvert, noms[piece.texte], texte, piece))
                    continue;
                const Plage plage = Placer(ouvert.descripteur, travail, nullptr, piece.debut, piece.fin,
                                           texte.version.taille, *tampon, piece.bilan);
                if (piece.bilan.erreur != 0)
                    continue;
                Passe& passe = Commencer_troncon(part, travail, static_cast<std::uint32_t>(k));
                const std::uint64_t avant = Invalides_jusqu_ici(passe, travail);
                Compter_plage(ouvert.descripteur, nullptr, plage, passe, *tampon, piece.bilan, Relever_entre_blocs,
                              &part);
                Finir_troncon(passe);
                piece.invalides = Invalides_jusqu_ici(passe, travail) - avant;
            }
            Terminer(part, sommes[fil]);
        } catch (const Abandon&) {
        } catch (...) {
            echange.abandon = true;
            throw;
        }
    };
    En_equipe(std::min<std::size_t>(static_cast<std::size_t>(travail.fils), pieces.size()), preparer, compter);
    comptes = Comptes{};
    Ajouter_les_sommes(comptes, sommes);
    if (travail.mots)
        comptes.liste = Assembler(echange, parts.size());
}

}  // namespace

bool Corpus_en_plages(const std::vector<std::string>& noms, const Travail& travail)
{
    if (travail.fils < 2 || travail.encodage || travail.suite.mot != nullptr || travail.segments > 0
        || noms.size() >= (std::size_t{1} << 31))
        return false;
    for (const std::string& nom : noms) {
        struct stat etat { };
        if (nom == "-" || nom.find('\0') != std::string::npos || stat(nom.c_str(), &etat) != 0
            || !S_ISREG(etat.st_mode))
            return false;
    }
    return true;
}

bool Compter_le_corpus(const std::vector<std::string>& noms, const Travail& travail, Comptes& comptes,
                       std::vector<Texte_du_corpus>& textes)
{
    textes.assign(noms.size(), {});
    for (std::size_t t = 0; t < noms.size(); ++t) {
        const int descripteur = open(noms[t].c_str(), O_RDONLY | O_CLOEXEC);
        if (descripteur < 0) {
            textes[t].erreur = errno;
            continue;
        }
        textes[t].version = Version_du_descripteur(descripteur);
        // A file of no size may be one that the kernel makes up as it is read (/proc): read
        // in one loop, as a file alone is.
        char octet = 0;
        const bool invente = textes[t].version.taille == 0 && read(descripteur, &octet, 1) > 0;
        close(descripteur);
        if (invente)
            return false;
    }
    std::vector<Piece> pieces = Couper(textes, travail);
    if (pieces.size() > (std::size_t{1} << 32))
        return false;
    if (travail.mots && travail.regle.lettres)
        Preparer_unicode();
    try {
        Compter_les_pieces(noms, travail, textes, pieces, comptes);
    } catch (const std::bad_alloc&) {
        comptes = Comptes{};
        return false;
    }
    // Each text's last line counts, ended by a line feed or not.
    std::vector<int> dernier(textes.size(), -1);
    for (const Piece& piece : pieces) {
        Texte_du_corpus& texte = textes[piece.texte];
        texte.lus += piece.bilan.lus;
        texte.invalides += piece.invalides;
        texte.change = texte.change || piece.bilan.court;
        if (texte.erreur == 0)
            texte.erreur = piece.bilan.erreur;
        if (piece.bilan.lus > 0)
            dernier[piece.texte] = piece.bilan.dernier;
    }
    for (std::size_t t = 0; t < textes.size(); ++t) {
        Texte_du_corpus& texte = textes[t];
        comptes.sauts_de_ligne += dernier[t] >= 0 && dernier[t] != '\n' ? 1 : 0;
        // Read whole, in the state measured before: the same once read.
        if (texte.erreur == 0 && !texte.change) {
            const int descripteur = open(noms[t].c_str(), O_RDONLY | O_CLOEXEC);
            texte.change = descripteur < 0 || !Inchange(texte.version, descripteur);
            if (descripteur >= 0)
                close(descripteur);
        }
    }
    comptes.dernier = '\n';
    return true;
}
