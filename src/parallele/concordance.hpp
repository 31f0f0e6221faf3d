// The concordance of a file, on every core, written as the single loop writes it.
#pragma once

#include "analyses/concordance.hpp"
#include "comptage/passe.hpp"
#include "entree/lecture.hpp"

#include <string>

// The concordance of a regular file that En_plages cuts into ranges, searched on
// `travail.fils` threads, written as the single loop writes it (concordance.hpp).
// Its lines are held until the file is known unchanged, and in the state `attendue` when it is
// given (that of the statistics written before it): else nothing is written, and the reading
// says that it changed.  Under -L, `invalides` is the number of its bytes that begin no UTF-8
// character, as the counting of its words gives it.
Lecture Citer_en_plages(const std::string& nom, const Travail& travail, const Demande_de_concordance& demande,
                        const Version* attendue, std::uint64_t& invalides);
