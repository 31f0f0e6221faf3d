#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs each for SECONDS (60 by default),
# starting from the seeds kept in tests/fuzz/graines/.  As many targets run at once as there
# are processors, each on its own, for its whole time.  New inputs go to a scratch corpus;
# an input that breaks a check is left in the current folder as crash-*.
#   bash tests/fuzz/lancer.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
secondes=${1:-60}
build=build-fuzz
CXX=clang++ cmake -S . -B "$build" -DSTATS_TEXTE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cibles=(fichier saisie utf8 lettres partiel)

fuzzer() {
    local cible=$1 statut=0
    mkdir -p "$corpus/$cible"
    "$build/fuzz_$cible" -max_total_time="$secondes" -max_len=4096 -timeout=10 -print_final_stats=1 \
        "$corpus/$cible" "tests/fuzz/graines/$cible" >"$corpus/$cible.log" 2>&1 || statut=$?
    echo "$statut" >"$corpus/$cible.statut"
}

en_cours=0
for cible in "${cibles[@]}"; do
    if [ "$en_cours" -ge "$(nproc)" ]; then
        wait -n || true
        en_cours=$((en_cours - 1))
    fi
    fuzzer "$cible" &
    en_cours=$((en_cours + 1))
done
wait

echec=0
for cible in "${cibles[@]}"; do
    echo "fuzz_$cible : $secondes s"
    if [ "$(cat "$corpus/$cible.statut")" != 0 ]; then
        tail -n 40 "$corpus/$cible.log" >&2
        echo "fuzz_$cible a trouvé une entrée fautive" >&2
        echec=1
        continue
    fi
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$corpus/$cible.log"
done
exit "$echec"
