// Starting threads, in one place: a team that shares pieces of work, or that runs one
// function each.  A thread that the system refuses (a bound on the address space, on the
// processes) is never an abort: fewer threads do the same work, this one at least.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

// One thread, on a stack of its own that goes back to the system when the thread is joined,
// at the end of its owner.  The C library keeps the stacks of the threads it makes, for reuse:
// after a team that failed for want of memory (a bound on the address space, ulimit -v), a
// dozen of them would stay mapped and starve the fewer threads, or the single loop, that try
// again.
struct Fil;
struct Finir_fil {
    void operator()(Fil* fil) const;
};
using Fil_lance = std::unique_ptr<Fil, Finir_fil>;

// Runs `corps` on a new thread; std::system_error when the system refuses one.
Fil_lance Lancer_fil(std::function<void()> corps);

// Runs faire(fil, k) for every k below `nombre`, on at most `fils` threads (this one among
// them), each thread `fil` taking the next k as soon as it is done with one, so that pieces
// of uneven cost still keep every thread busy.  Where the system refuses a thread (a bound
// on the address space, on the processes), fewer do the same work.  What a piece throws
// (memory exhausted) stops the handing out, and is thrown here once every thread has ended.
template <class F> void Distribuer(std::size_t nombre, std::size_t fils, F&& faire)
{
    fils = std::max<std::size_t>(1, std::min(fils, nombre));
    std::atomic<std::size_t> prochain{0};
    std::atomic<bool> arret{false};
    std::exception_ptr echec;
    std::mutex verrou;
    const auto travailler = [&](std::size_t fil) {
        try {
            for (std::size_t k; !arret.load(std::memory_order_relaxed) && (k = prochain++) < nombre;)
                faire(fil, k);
        } catch (...) {
            const std::lock_guard garde(verrou);
            if (!echec)
                echec = std::current_exception();
            arret = true;
        }
    };
    {
        std::vector<Fil_lance> autres;
        for (std::size_t fil = 1; fil < fils; ++fil) {
            try {
                autres.push_back(Lancer_fil([&travailler, fil] { travailler(fil); }));
            } catch (const std::system_error&) {
                break;
            }
        }
        travailler(0);
    }
    if (echec)
        std::rethrow_exception(echec);
}

// Runs faire(fil) on threads 0 to n-1, this one among them, n being as many as the system
// gave of the `fils` asked; preparer(n) runs first, before any of them begins.  What a thread
// throws is thrown here, the first one, once every thread has ended.
template <class P, class F> void En_equipe(std::size_t fils, P&& preparer, F&& faire)
{
    enum Depart : int { ATTENDRE, PARTIR, RENONCER };
    std::atomic<int> depart{ATTENDRE};
    std::exception_ptr echec;
    std::mutex verrou;
    const auto travailler = [&](std::size_t fil) {
        int etat;
        while ((etat = depart.load(std::memory_order_acquire)) == ATTENDRE)
            std::this_thread::yield();
        if (etat == RENONCER)
            return;
        try {
            faire(fil);
        } catch (...) {
            const std::lock_guard garde(verrou);
            if (!echec)
                echec = std::current_exception();
        }
    };
    {
        std::vector<Fil_lance> autres;
        // Destroyed before the threads are joined: they start, or give up if preparer threw.
        struct Signal {
            std::atomic<int>& depart;
            bool prepare = false;
            ~Signal() { depart.store(prepare ? PARTIR : RENONCER, std::memory_order_release); }
        };
        {
            Signal signal{depart};
            for (std::size_t fil = 1; fil < fils; ++fil) {
                try {
                    autres.push_back(Lancer_fil([&travailler, fil] { travailler(fil); }));
                } catch (const std::system_error&) {
                    break;
                }
            }
            preparer(autres.size() + 1);
            signal.prepare = true;
        }
        travailler(0);
    }
    if (echec)
        std::rethrow_exception(echec);
}

// Runs produire(k) for every k below `nombre` as Distribuer does, and consommer(k, produit)
// on the products one at a time, in the order of k, by whichever thread finds the next one
// ready: a thread whose product comes before its turn leaves it and makes the next, so that
// no thread waits on the consuming of others, and no more than twice `fils` products wait at
// once.  Once consommer returns false, or either throws, nothing more is consumed; false
// then, or the exception thrown here.
template <class T, class P, class C> bool En_ordre(std::size_t nombre, std::size_t fils, P&& produire, C&& consommer)
{
    std::mutex verrou;
    std::condition_variable changement;
    std::size_t tour = 0;  // the next product to consume
    bool arret = false;
    bool en_cours = false;  // a thread is consuming
    std::map<std::size_t, T> prets;
    const std::size_t fenetre = 2 * std::max<std::size_t>(fils, 1);
    const auto arreter = [&] {
        const std::lock_guard garde(verrou);
        arret = true;
        en_cours = false;
        prets.clear();
        changement.notify_all();
    };
    Distribuer(nombre, fils, [&](std::size_t, std::size_t k) {
        {
            // Nothing more is consumed: nothing more is made.
            std::unique_lock garde(verrou);
            changement.wait(garde, [&] { return arret || k < tour + fenetre; });
            if (arret)
                return;
        }
        std::optional<T> produit;
        try {
            produit.emplace(produire(k));
        } catch (...) {
            arreter();
            throw;
        }
        std::unique_lock garde(verrou);
        if (arret)
            return;
        prets.emplace(k, std::move(*produit));
        if (en_cours)
            return;  // the thread consuming takes it in its turn
        en_cours = true;
        for (auto suivant = prets.find(tour); !arret && suivant != prets.end(); suivant = prets.find(tour)) {
            T pret = std::move(suivant->second);
            prets.erase(suivant);
            const std::size_t j = tour;
            garde.unlock();
            bool bon = false;
            try {
                bon = consommer(j, pret);
            } catch (...) {
                arreter();
                throw;
            }
            garde.lock();
            arret = arret || !bon;
            tour = j + 1;
            changement.notify_all();
        }
        en_cours = false;
    });
    return !arret;
}
