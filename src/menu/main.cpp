// The way in: the command line chooses the face, the dialogue when it asks for no statistic.
#include "faces/fusion.hpp"
#include "faces/ligne_de_commande.hpp"
#include "faces/partiel.hpp"
#include "faces/rapport.hpp"
#include "menu/menu.hpp"

#include <clocale>
#include <cstddef>
#include <cstdio>
#include <malloc.h>
#include <new>
#include <pthread.h>

int main(int argc, char** argv)
{
    // The threads that count take little of the address space, which a bound on it (ulimit
    // -v) counts: they share malloc's first arena, where each arena of their own would reserve
    // 64 MiB for what they allocate little of, and their stacks are of 2 MiB, not 8.
    mallopt(M_ARENA_MAX, 1);
    pthread_attr_t attributs;
    if (pthread_attr_init(&attributs) == 0) {
        pthread_attr_setstacksize(&attributs, std::size_t{2} << 20);
        pthread_setattr_default_np(&attributs);
        pthread_attr_destroy(&attributs);
    }
    Options options;
    if (const auto statut = Lire_options(argc, argv, options))
        return *statut;
    // Only the words of a text far larger than this machine's memory can exhaust it; that
    // is said, and the program ends, rather than aborting.
    try {
        if (!Hors_du_dialogue(options))
            return Dialogue(options);
        // The system's messages in the user's language and charset; never the numeric
        // category, so that every figure keeps its decimal point.
        std::setlocale(LC_MESSAGES, "");
        std::setlocale(LC_CTYPE, "");
        if (options.fusionner)
            return Ecrire_la_fusion(options);
        if (options.partiel)
            return Ecrire_le_partiel(options);
        return Ecrire_rapport(options);
    } catch (const std::bad_alloc&) {
        std::fflush(stdout);
        std::fprintf(stderr, "stats-texte: mémoire insuffisante\n");
        return 1;
    }
}
