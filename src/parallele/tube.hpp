// A pipe or standard input counted on several threads: its bytes come once, in an order
// that only this reader sees, and its size is not known.
#pragma once

#include "comptage/passe.hpp"
#include "entree/lecture.hpp"

// Reads the descriptor to its end and counts what `travail` asks on `travail.fils` threads.
Lecture Compter_un_tube(int descripteur, const Travail& travail, Comptes& comptes);
