// Large tables taken straight from the system.  They come zeroed, only the pages written
// count in memory, and each goes back to the system whole when it is released, where malloc
// would keep it in a heap that the next showing of a menu finds fragmented, so that memory
// would grow from one showing to the next.
#pragma once

#include <cstddef>
#include <new>

// Throws std::bad_alloc when the system refuses.
void* Prendre_au_systeme(std::size_t octets);
void Rendre_au_systeme(void* memoire, std::size_t octets);

// For std::vector: small tables stay with operator new, where they cost less.
template <class T> struct Allocateur_systeme {
    using value_type = T;
    static constexpr std::size_t GRANDE = std::size_t{64} * 1024;
    // The elements may well be pointers: it is their size that is meant.
    static constexpr std::size_t OCTETS = sizeof(T);  // NOLINT(bugprone-sizeof-expression)

    Allocateur_systeme() = default;
    template <class U> Allocateur_systeme(const Allocateur_systeme<U>& /*autre*/) noexcept { }

    T* allocate(std::size_t n)
    {
        if (n * OCTETS < GRANDE)
            return static_cast<T*>(::operator new(n* OCTETS));
        return static_cast<T*>(Prendre_au_systeme(n * OCTETS));
    }

    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n * OCTETS < GRANDE)
            ::operator delete(p);
        else
            Rendre_au_systeme(p, n * OCTETS);
    }

    template <class U> bool operator==(const Allocateur_systeme<U>& /*autre*/) const noexcept { return true; }
};
