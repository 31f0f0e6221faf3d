#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs each for SECONDS (60 by default),
# starting from the seeds kept in tests/fuzz/graines/.  New inputs go to a scratch corpus;
# an input that breaks a check is left in the current folder as crash-*.
#   bash tests/fuzz/lancer.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
secondes=${1:-60}
build=build-fuzz
CXX=clang++ cmake -S . -B "$build" -DSTATS_TEXTE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j >/dev/null
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
for cible in fichier saisie utf8 lettres partiel; do
    mkdir -p "$corpus/$cible"
    echo "fuzz_$cible : $secondes s"
    journal="$corpus/$cible.log"
    if ! "$build/fuzz_$cible" -max_total_time="$secondes" -max_len=4096 -timeout=10 -print_final_stats=1 \
        "$corpus/$cible" "tests/fuzz/graines/$cible" >"$journal" 2>&1; then
        tail -n 40 "$journal" >&2
        echo "fuzz_$cible a trouvé une entrée fautive" >&2
        exit 1
    fi
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$journal"
done
