/*
 * Counts co-occurrents range by range through three callbacks that the reading calls: one sizes an
 * observer for each thread and a slot for each range, the other two open and close a range, and
 * the slots are merged once the threads have ended.
 */
#include "parallele/cooccurrents.hpp"

#include <vector>

namespace {

void Preparer(void* contexte, std::size_t fils, std::size_t nombre)
{
    auto& c = *static_cast<Cooccurrences_des_plages*>(contexte);
    c.observateurs = std::vector<Cooccurrences>(fils);
    for (Cooccurrences& o : c.observateurs)
        Commencer_cooccurrences(o, c.tout->pivots, c.tout->gauche, c.tout->droite);
    c.plages = std::vector<Plage_pres>(nombre);
    c.finies.store(0, std::memory_order_relaxed);
}

Observateur Commencer(void* contexte, std::size_t fil, std::size_t, std::uint64_t limite)
{
    Cooccurrences& o = static_cast<Cooccurrences_des_plages*>(contexte)->observateurs[fil];
    Commencer_la_plage(o, limite);
    return Observer_cooccurrents(o);
}

void Finir(void* contexte, std::size_t fil, std::size_t plage)
{
    auto& c = *static_cast<Cooccurrences_des_plages*>(contexte);
    Finir_les_fenetres(c.observateurs[fil]);
    // Each slot is written by the thread that took the range, so no lock is needed.
    c.plages[plage] = Bilan_de_la_plage(c.observateurs[fil], fil);
    // A range whose placing failed does not get here, so the total stays short and
    // Rassembler_les_cooccurrences returns false.
    c.finies.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

void Observer_les_plages(Cooccurrences_des_plages& plages, Cooccurrences& tout)
{
    plages.tout = &tout;
    plages.observation = {&plages, Preparer, Commencer, Finir};
}

bool Rassembler_les_cooccurrences(Cooccurrences_des_plages& plages)
{
    // The threads have ended, which orders what they wrote before what is read here.
    if (plages.plages.empty() || plages.finies.load(std::memory_order_relaxed) != plages.plages.size())
        return false;
    Rassembler_les_plages(*plages.tout, plages.observateurs, plages.plages);
    return true;
}
