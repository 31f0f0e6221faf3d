#include "socle/memoire.hpp"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

#ifdef STATS_TEXTE_MEMOIRE_SUIVIE

// The build that the leak test runs: the same tables from malloc, where valgrind sees every
// one that is not given back.
void* Prendre_au_systeme(std::size_t octets)
{
    void* memoire = std::calloc(1, octets);
    if (memoire == nullptr)
        throw std::bad_alloc();
    return memoire;
}

void Rendre_au_systeme(void* memoire, std::size_t /*octets*/)
{
    std::free(memoire);
}

#else

namespace {

// The records and the index of a large text are read in no order: with pages of 4 KiB
// nearly every lookup also misses the TLB.  Tables of 2 MiB and more are laid on 2 MiB
// boundaries and offered to the kernel for huge pages (measured: 15 % less time on 100 MB
// of text with 450,000 distinct words); where the kernel gives none, nothing changes.
constexpr std::size_t GRANDE_PAGE = std::size_t{2} << 20;

void* Projeter(std::size_t octets)
{
    void* memoire = mmap(nullptr, octets, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memoire == MAP_FAILED)
        throw std::bad_alloc();
    return memoire;
}

}  // namespace

void* Prendre_au_systeme(std::size_t octets)
{
    if (octets < GRANDE_PAGE)
        return Projeter(octets);
    // One huge page more than asked, the parts before the boundary and after the end given
    // back at once.
    const std::size_t large = octets + GRANDE_PAGE;
    char* debut = static_cast<char*>(Projeter(large));
    const std::size_t avant = (GRANDE_PAGE - reinterpret_cast<std::uintptr_t>(debut) % GRANDE_PAGE) % GRANDE_PAGE;
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t utile = (octets + page - 1) / page * page;
    char* aligne = debut + avant;
    if (avant > 0)
        munmap(debut, avant);
    if (large - avant > utile)
        munmap(aligne + utile, large - avant - utile);
#ifdef MADV_HUGEPAGE
    madvise(aligne, octets, MADV_HUGEPAGE);
#endif
    return aligne;
}

void Rendre_au_systeme(void* memoire, std::size_t octets)
{
    munmap(memoire, octets);
}

#endif
