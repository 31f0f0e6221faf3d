#include "socle/equipe.hpp"

#include <cerrno>

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// As the threads' default (main.cpp): what they need, and little of the address space.
constexpr std::size_t PILE = std::size_t{2} << 20;

}  // namespace

struct Fil {
    pthread_t id{};
    void* pile = nullptr;
    std::size_t taille = 0;
    std::function<void()> corps;
};

namespace {

void* Commencer(void* contexte)
{
    static_cast<Fil*>(contexte)->corps();
    return nullptr;
}

}  // namespace

void Finir_fil::operator()(Fil* fil) const
{
    pthread_join(fil->id, nullptr);
    munmap(fil->pile, fil->taille);
    delete fil;
}

Fil_lance Lancer_fil(std::function<void()> corps)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // A page below the stack that no access may touch, as the library's own stacks have.
    const std::size_t taille = PILE + page;
    void* pile = mmap(nullptr, taille, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (pile == MAP_FAILED)
        throw std::system_error(errno, std::generic_category(), "pile");
    mprotect(pile, page, PROT_NONE);
    auto fil = std::make_unique<Fil>();
    fil->pile = pile;
    fil->taille = taille;
    fil->corps = std::move(corps);
    pthread_attr_t attributs;
    int erreur = pthread_attr_init(&attributs);
    if (erreur == 0) {
        erreur = pthread_attr_setstack(&attributs, static_cast<char*>(pile) + page, PILE);
        if (erreur == 0)
            erreur = pthread_create(&fil->id, &attributs, Commencer, fil.get());
        pthread_attr_destroy(&attributs);
    }
    if (erreur != 0) {
        munmap(pile, taille);
        throw std::system_error(erreur, std::generic_category(), "fil");
    }
    return Fil_lance(fil.release());
}
