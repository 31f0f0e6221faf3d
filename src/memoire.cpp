#include "memoire.hpp"

#include <sys/mman.h>

void* Prendre_au_systeme(std::size_t octets)
{
    void* memoire = mmap(nullptr, octets, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memoire == MAP_FAILED)
        throw std::bad_alloc();
    return memoire;
}

void Rendre_au_systeme(void* memoire, std::size_t octets)
{
    munmap(memoire, octets);
}
