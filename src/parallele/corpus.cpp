/*
 * Counts many files, or stretches of them, as one corpus by cutting the stretches into pieces that
 * a team of threads takes from a shared counter. Compter_le_corpus measures the files, makes each
 * one it can open a stretch, has them counted, then checks that the files are unchanged.
 * Compter_les_troncons cuts, runs the team and folds the pieces' results back into one record per
 * stretch. Piece numbers carry the order of the text, so the list does not depend on which thread
 * counted what. A second path, starting at Compter_le_troncon, counts one stretch on the calling
 * thread.
 */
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

// A piece of the corpus: a range of one of its stretches.
struct Piece {
    std::uint32_t troncon;
    std::uint64_t debut;
    std::uint64_t fin;
    Bilan bilan;
    std::uint64_t invalides = 0;
};

// The file that a thread has open, kept for its next piece when that is of the same file: a
// thread holds one file open at most.
struct Fichier_ouvert {
    int descripteur = -1;
    std::uint32_t fichier = 0;
    ~Fichier_ouvert()
    {
        if (descripteur >= 0)
            close(descripteur);
    }
};

// Opens the piece's file unless it is the one open already; the error, or a file that is no
// longer the one measured, is the piece's.
bool Ouvrir_la_piece(Fichier_ouvert& ouvert, const std::string& nom, std::uint32_t fichier, const Version& version,
                     Piece& piece)
{
    if (ouvert.descripteur >= 0 && ouvert.fichier == fichier)
        return true;
    if (ouvert.descripteur >= 0)
        close(ouvert.descripteur);
    ouvert.descripteur = open(nom.c_str(), O_RDONLY | O_CLOEXEC);
    ouvert.fichier = fichier;
    // The descriptor is then -1, so the thread's next piece of this file tries to open it again
    // instead of taking the early return above.
    if (ouvert.descripteur < 0) {
        piece.bilan.erreur = errno;
        return false;
    }
    if (!Meme_version(Version_du_descripteur(ouvert.descripteur), version)) {
        piece.bilan.court = true;
        return false;
    }
    return true;
}

// The bytes that the part has found not to be UTF-8 so far, under the rule that reads them.
std::uint64_t Invalides_jusqu_ici(const Passe& passe, const Travail& travail)
{
    // The letters' own count serves when words are read under the letter rule; otherwise the
    // broken sequences are worked out from the UTF-8 table, and without either the answer is 0.
    if (travail.regle.lettres && travail.mots)
        return passe.extraction.lettres.invalides;
    return travail.utf8 ? Octets_des_sequences_brisees(*passe.utf8) : 0;
}

// The pieces of every stretch in order: a stretch of a few MiB is one, a larger one is cut as
// one file alone is.
std::vector<Piece> Couper(const std::vector<Troncon>& troncons, const Travail& travail)
{
    std::vector<Piece> pieces;
    for (std::size_t t = 0; t < troncons.size(); ++t) {
        const Troncon& troncon = troncons[t];
        const std::uint64_t taille = troncon.fin - troncon.debut;
        const std::uint64_t pas = Taille_des_pieces(taille, travail);
        // A stretch [10, 20) with a step of 4 gives [10, 14), [14, 18) and [18, 20). An empty
        // stretch gives no piece, so its record keeps its defaults, with -1 as last byte.
        for (std::uint64_t debut = 0; debut < taille; debut += pas)
            pieces.push_back({static_cast<std::uint32_t>(t),
                              troncon.debut + debut,
                              troncon.debut + std::min(taille, debut + pas),
                              {},
                              0});
    }
    return pieces;
}

// Called by Compter_plage between blocks, so that a thread busy with a long piece still takes in
// the words that have come to its partition.
void Relever_entre_blocs(void* contexte)
{
    Relever(*static_cast<Fil_compteur*>(contexte));
}

void Compter_les_pieces(const std::vector<std::string>& noms, const std::vector<Version>& versions,
                        const std::vector<Troncon>& troncons, const Travail& travail, std::vector<Piece>& pieces,
                        Comptes& comptes)
{
    Echange echange;
    std::vector<Fil_compteur> parts;
    std::vector<Comptes> sommes;
    std::atomic<std::size_t> prochaine{0};
    // Runs with the real size of the team, so that each thread has its own part and its own sums,
    // at the index `fil`.
    const auto preparer = [&](std::size_t fils) { Former_l_equipe(echange, parts, sommes, fils); };
    const auto compter = [&](std::size_t fil) {
        Fil_compteur& part = parts[fil];
        try {
            const Tampon_de_plage tampon = Nouveau_tampon_de_plage();
            Fichier_ouvert ouvert;
            // The atomic increment gives each index to one thread, which alone writes pieces[k];
            // the loop ends for a thread when its index passes the last piece.
            for (std::size_t k; (k = prochaine++) < pieces.size();) {
                Piece& piece = pieces[k];
                const Troncon& troncon = troncons[piece.troncon];
                if (!Ouvrir_la_piece(ouvert, noms[troncon.fichier], troncon.fichier, versions[troncon.fichier], piece))
                    continue;
                // The stretch's bounds go in beside the piece's: a piece that starts at
                // troncon.debut begins there without a search, and a word may be followed past
                // piece.fin but not past troncon.fin.
                const Plage plage = Placer(ouvert.descripteur, travail, nullptr, piece.debut, piece.fin, troncon.fin,
                                           *tampon, piece.bilan, troncon.debut);
                if (piece.bilan.erreur != 0)
                    continue;
                // The number k is the piece's rank in the whole corpus, and it gives the words
                // their order when the list is assembled.
                Passe& passe = Commencer_troncon(part, travail, static_cast<std::uint32_t>(k));
                // The part's counters run on from piece to piece: with 5 invalid bytes before and
                // 7 after, this piece has 2. The second reading follows Finir_troncon, so that
                // whatever the ending adds falls to this piece.
                const std::uint64_t avant = Invalides_jusqu_ici(passe, travail);
                Compter_plage(ouvert.descripteur, nullptr, plage, passe, *tampon, piece.bilan, Relever_entre_blocs,
                              &part);
                Finir_troncon(passe);
                piece.invalides = Invalides_jusqu_ici(passe, travail) - avant;
            }
            Terminer(part, sommes[fil]);
        } catch (const Abandon&) {
        } catch (...) {
            // Tells the other threads to give up; they leave through Abandon, which is swallowed
            // above, while the first cause is thrown on from here.
            echange.abandon = true;
            throw;
        }
    };
    // No more threads than pieces: 8 threads for 3 pieces make a team of 3.
    En_equipe(std::min<std::size_t>(static_cast<std::size_t>(travail.fils), pieces.size()), preparer, compter);
    comptes = Comptes{};
    Ajouter_les_sommes(comptes, sommes);
    if (travail.mots)
        comptes.liste = Assembler(echange, parts);
}

}  // namespace

bool Troncons_en_plages(const Travail& travail)
{
    return travail.fils >= 2 && !travail.encodage && travail.suite.mot == nullptr && travail.segments == 0;
}

bool Corpus_en_plages(const std::vector<std::string>& noms, const Travail& travail)
{
    if (!Troncons_en_plages(travail) || noms.size() >= (std::size_t{1} << 31))
        return false;
    for (const std::string& nom : noms) {
        struct stat etat { };
        // "-" stands for standard input, and a name holding a null character would be cut short by
        // c_str(), so that another file would be looked up.
        if (nom == "-" || nom.find('\0') != std::string::npos || stat(nom.c_str(), &etat) != 0
            || !S_ISREG(etat.st_mode))
            return false;
    }
    return true;
}

bool Compter_les_troncons(const std::vector<std::string>& noms, const std::vector<Version>& versions,
                          const std::vector<Troncon>& troncons, const Travail& travail, Comptes& comptes,
                          std::vector<Troncon_lu>& lus)
{
    std::vector<Piece> pieces = Couper(troncons, travail);
    // Piece numbers are passed on as 32 bits; exactly 2^32 pieces still fit, since the last one is
    // numbered 2^32 - 1.
    if (pieces.size() > (std::size_t{1} << 32) || troncons.size() >= (std::size_t{1} << 31))
        return false;
    if (travail.mots && travail.regle.lettres)
        Preparer_unicode();
    try {
        Compter_les_pieces(noms, versions, troncons, travail, pieces, comptes);
    } catch (const std::bad_alloc&) {
        // Drops whatever was partly summed, so that the caller can start again from nothing by
        // another way.
        comptes = Comptes{};
        return false;
    }
    lus.assign(troncons.size(), {});
    // The pieces are in text order, so the first error met is the earliest in the stretch, and the
    // last byte is that of the last piece that read anything; an empty piece must not overwrite
    // it.
    for (const Piece& piece : pieces) {
        Troncon_lu& lu = lus[piece.troncon];
        lu.lus += piece.bilan.lus;
        lu.invalides += piece.invalides;
        lu.court = lu.court || piece.bilan.court;
        if (lu.erreur == 0)
            lu.erreur = piece.bilan.erreur;
        if (piece.bilan.lus > 0)
            lu.dernier = piece.bilan.dernier;
    }
    return true;
}

bool Compter_le_corpus(const std::vector<std::string>& noms, const Travail& travail, Comptes& comptes,
                       std::vector<Texte_du_corpus>& textes)
{
    textes.assign(noms.size(), {});
    std::vector<Version> versions(noms.size());
    std::vector<Troncon> troncons;
    for (std::size_t t = 0; t < noms.size(); ++t) {
        const int descripteur = open(noms[t].c_str(), O_RDONLY | O_CLOEXEC);
        if (descripteur < 0) {
            textes[t].erreur = errno;
            continue;
        }
        versions[t] = textes[t].version = Version_du_descripteur(descripteur);
        // A file of no size may be one that the kernel makes up as it is read (/proc): read
        // in one loop, as a file alone is.
        char octet = 0;
        const bool invente = textes[t].version.taille == 0 && read(descripteur, &octet, 1) > 0;
        close(descripteur);
        if (invente)
            return false;
        troncons.push_back({static_cast<std::uint32_t>(t), 0, textes[t].version.taille});
    }
    std::vector<Troncon_lu> lus;
    if (!Compter_les_troncons(noms, versions, troncons, travail, comptes, lus))
        return false;
    for (std::size_t k = 0; k < troncons.size(); ++k) {
        // Files that failed to open have no stretch, so k is not the file's number: if the second
        // of three files fails, lus[1] belongs to textes[2].
        Texte_du_corpus& texte = textes[troncons[k].fichier];
        texte.lus = lus[k].lus;
        texte.invalides = lus[k].invalides;
        texte.change = lus[k].court;
        texte.erreur = lus[k].erreur;
        // Each text's last line counts, ended by a line feed or not.
        comptes.sauts_de_ligne += lus[k].dernier >= 0 && lus[k].dernier != '\n' ? 1 : 0;
    }
    // The last lines are already in the sum, so the corpus must look as if it ended with a line
    // feed, or its last line could be counted twice. "a\nb" has one line feed and gets one more, 2
    // lines in all; an empty text adds none.
    comptes.dernier = '\n';
    for (std::size_t t = 0; t < textes.size(); ++t) {
        Texte_du_corpus& texte = textes[t];
        // Read whole, in the state measured before: the same once read.
        if (texte.erreur == 0 && !texte.change) {
            // Opened by name again, so that a file put in its place during the count is the one
            // compared.
            const int descripteur = open(noms[t].c_str(), O_RDONLY | O_CLOEXEC);
            texte.change = descripteur < 0 || !Inchange(texte.version, descripteur);
            if (descripteur >= 0)
                close(descripteur);
        }
    }
    return true;
}

void Compter_dans_le_troncon(int descripteur, const Travail& travail, std::uint64_t origine, std::uint64_t debut,
                             std::uint64_t fin, std::uint64_t bout, Comptes& comptes, Troncon_lu& lu)
{
    comptes = Comptes{};
    lu = Troncon_lu{};
    if (travail.mots && travail.regle.lettres)
        Preparer_unicode();
    const Tampon_de_plage tampon = Nouveau_tampon_de_plage();
    Bilan bilan;
    const Plage plage = Placer(descripteur, travail, nullptr, debut, fin, bout, *tampon, bilan, origine);
    // The pass is given the tables inside `comptes`, which is why `comptes` is cleared before this
    // line and not after.
    Passe passe = Commencer_passe(travail, comptes.octets, comptes.utf8);
    if (bilan.erreur == 0)
        Compter_plage(descripteur, nullptr, plage, passe, *tampon, bilan);
    Finir_passe(passe, comptes);
    // When segments alone are asked for, the pass leaves them in the word list; they are moved to
    // their own field and the list starts afresh.
    if (travail.segments > 0 && travail.segments_seuls) {
        comptes.segments = std::move(comptes.liste);
        comptes.liste = Liste_mots{};
    }
    lu.lus = bilan.lus;
    lu.dernier = lu.lus > 0 ? bilan.dernier : -1;
    lu.erreur = bilan.erreur;
    lu.court = bilan.court;
    lu.invalides = Octets_invalides(comptes, travail.utf8);
}

void Compter_dans_le_fichier(const std::string& nom, const Version& version, std::uint64_t origine, std::uint64_t debut,
                             std::uint64_t fin, std::uint64_t bout, const Travail& travail, Comptes& comptes,
                             Troncon_lu& lu)
{
    Fichier_ouvert ouvert;
    Piece piece{0, debut, fin, {}, 0};
    if (!Ouvrir_la_piece(ouvert, nom, 0, version, piece)) {
        comptes = Comptes{};
        lu = Troncon_lu{};
        lu.erreur = piece.bilan.erreur;
        lu.court = piece.bilan.court;
        return;
    }
    Compter_dans_le_troncon(ouvert.descripteur, travail, origine, debut, fin, bout, comptes, lu);
    // The state was compared at opening; comparing it again after the reading catches a change
    // made meanwhile. A read error is reported by itself.
    lu.court = lu.court || (lu.erreur == 0 && !Inchange(version, ouvert.descripteur));
}

void Compter_le_troncon(const std::string& nom, const Version& version, const Troncon& troncon, const Travail& travail,
                        Comptes& comptes, Troncon_lu& lu)
{
    // The range is the whole stretch, so Placer searches for neither its beginning nor its end.
    Compter_dans_le_fichier(nom, version, troncon.debut, troncon.debut, troncon.fin, troncon.fin, travail, comptes, lu);
}
