#!/usr/bin/env bash
# Benchmark: builds stats-texte in Release, makes its inputs, times each case against a
# standard tool doing comparable work, alternating the two, and prints the medians.
#   bash bench/run.sh [RUNS]        (RUNS: counted runs of each command, 5 by default)
# PROGRAMME=/path/to/stats-texte times that build instead, for a before-and-after table.
# Inputs go to bench/donnees/ (about 8 GB), made once and kept: synthetic French text drawn
# from the word list, the same with elided and plural forms (over a million distinct words),
# and real French prose, the distribution's French documentation repeated, also in ISO-8859-1.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
racine=$PWD
donnees=$racine/bench/donnees
build=$racine/build-bench

dico=/usr/share/dict/french
reference=/usr/share/debian-reference/debian-reference.fr.txt.gz
faq=/usr/share/doc/debian/FAQ/debian-faq.fr.txt.gz
if [ ! -s "$dico" ] || [ ! -s "$reference" ] || [ ! -s "$faq" ]; then
    echo "Installation des textes français (paquets Debian wfrench, debian-reference-fr, debian-faq-fr)..." >&2
    sudo=; [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq && $sudo apt-get install -y -qq wfrench debian-reference-fr debian-faq-fr >/dev/null
fi

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target stats-texte generer -j >/dev/null
programme=${PROGRAMME:-$build/stats-texte}

mkdir -p "$donnees"
for taille in 1000000 100000000 1073741824; do
    [ -s "$donnees/prose-$taille" ] || "$build/generer" "$dico" "$taille" "$donnees/prose-$taille"
done
[ -s "$donnees/liste" ] || tr '\n' ' ' < "$dico" > "$donnees/liste"
[ -s "$donnees/zipf-100000000" ] || "$build/generer" "$dico" 100000000 "$donnees/zipf-100000000" 3
[ -s "$donnees/zipf-1073741824" ] || "$build/generer" "$dico" 1073741824 "$donnees/zipf-1073741824" 3
for taille in 100000000 1073741824; do
    [ -s "$donnees/reelle-$taille" ] && continue
    zcat "$reference" "$faq" > "$donnees/.graine"
    : > "$donnees/.reelle"
    while [ "$(stat -c %s "$donnees/.reelle")" -lt "$taille" ]; do
        cat "$donnees/.graine" >> "$donnees/.reelle"
    done
    head -c "$taille" "$donnees/.reelle" > "$donnees/reelle-$taille"
    rm -f "$donnees/.graine" "$donnees/.reelle"
done

# The real prose in ISO-8859-1 (what it cannot hold transliterated), and that text in UTF-8.
[ -s "$donnees/latin1-100000000" ] \
    || iconv -f UTF-8 -t ISO-8859-1//TRANSLIT "$donnees/reelle-100000000" > "$donnees/latin1-100000000"
[ -s "$donnees/latin1-utf8-100000000" ] \
    || iconv -f ISO-8859-1 -t UTF-8 "$donnees/latin1-100000000" > "$donnees/latin1-utf8-100000000"

# A text and its reference put together, for the specificities against counting both.
[ -s "$donnees/reelle-et-reference" ] \
    || cat "$donnees/reelle-100000000" "$donnees/reelle-1073741824" > "$donnees/reelle-et-reference"

# The program clears the screen through `clear`; here a no-op one stands first on PATH, so
# that the figures are the program's own.
printf '#!/bin/sh\n' > "$donnees/clear"
chmod +x "$donnees/clear"
export PATH="$donnees:$PATH"
cd "$donnees"

# One timed run: prints "seconds peak_KiB".
mesurer() {
    local debut fin
    debut=$EPOCHREALTIME
    /usr/bin/time -f '%M' -o "$donnees/.memoire" bash -c "$1" >/dev/null 2>&1
    fin=$EPOCHREALTIME
    echo "$(awk -v a="$debut" -v b="$fin" 'BEGIN { printf "%.4f", b - a }') $(tail -n 1 "$donnees/.memoire")"
}

mediane() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "processeurs : $(nproc)"
printf '%-44s %9s %9s %9s %8s %7s %10s\n' "cas" "s" "s pair" "Mo/s" "ratio" "cible" "mém. Mio"
ligne() { # name, bytes, program command, peer command, target
    local nom=$1 octets=$2 a=$3 b=$4 cible=$5 i ta tb ma
    : > .ta; : > .tb; : > .ratios; : > .ma
    mesurer "$a" >/dev/null; mesurer "$b" >/dev/null   # warm-up: files into the page cache
    for ((i = 0; i < runs; i++)); do
        read -r ta ma < <(mesurer "$a")
        read -r tb _ < <(mesurer "$b")
        echo "$ta" >> .ta; echo "$tb" >> .tb; echo "$ma" >> .ma
        awk -v x="$ta" -v y="$tb" 'BEGIN { print x / y }' >> .ratios
    done
    ta=$(mediane < .ta); tb=$(mediane < .tb)
    printf '%-44s %9.3f %9.3f %9.0f %8.2f %7s %10.1f\n' "$nom" "$ta" "$tb" \
        "$(awk -v o="$octets" -v t="$ta" 'BEGIN { print o / t / 1e6 }')" "$(mediane < .ratios)" "$cible" \
        "$(sort -n .ma | tail -n 1 | awk '{ print $1 / 1024 }')"
}

octets() { stat -c %s "$1"; }
ligne "caractères, 1 Mo, contre cat" "$(octets prose-1000000)" \
    "printf 'prose-1000000\n1\n0\n' | $programme" "cat prose-1000000 > /dev/null" "-"
ligne "caractères, 1 Gio, contre cat" "$(octets prose-1073741824)" \
    "printf 'prose-1073741824\n1\n0\n' | $programme" "cat prose-1073741824 > /dev/null" "0.5"
ligne "caractères, 1 Gio, un seul fil, contre cat" "$(octets prose-1073741824)" \
    "printf 'prose-1073741824\n1\n0\n' | $programme -j 1" "cat prose-1073741824 > /dev/null" "-"
ligne "mots, 1 Mo, contre wc -w" "$(octets prose-1000000)" \
    "printf 'prose-1000000\n2\n0\n' | $programme" "LC_ALL=C wc -w prose-1000000" "-"
ligne "mots, 100 Mo, contre wc -w" "$(octets prose-100000000)" \
    "printf 'prose-100000000\n2\n0\n' | $programme" "LC_ALL=C wc -w prose-100000000" "-"
ligne "mots, 100 Mo de prose réelle, contre wc -w" "$(octets reelle-100000000)" \
    "printf 'reelle-100000000\n2\n0\n' | $programme" "LC_ALL=C wc -w reelle-100000000" "0.1"
ligne "mots, 100 Mo de prose réelle, un fil, contre wc -w" "$(octets reelle-100000000)" \
    "printf 'reelle-100000000\n2\n0\n' | $programme -j 1" "LC_ALL=C wc -w reelle-100000000" "-"
# The reader's words on one core, against wc -w and against the byte rule on one core.
ligne "mots d'un lecteur (-L -i -f), un fil, contre wc -w" "$(octets reelle-100000000)" \
    "$programme -j 1 -L -i -f reelle-100000000" "LC_ALL=C wc -w reelle-100000000" "0.6"
ligne "mots d'un lecteur (-L -i -f), un fil, contre -f" "$(octets reelle-100000000)" \
    "$programme -j 1 -L -i -f reelle-100000000" "$programme -j 1 -f reelle-100000000" "1.5"
ligne "mots, 100 Mo, >1 M de mots distincts" "$(octets zipf-100000000)" \
    "printf 'zipf-100000000\n2\n0\n' | $programme" "LC_ALL=C wc -w zipf-100000000" "0.2"
ligne "mots, 1 Gio, 1,6 M de mots distincts, contre -j 1" "$(octets zipf-1073741824)" \
    "printf 'zipf-1073741824\n2\n0\n' | $programme" "printf 'zipf-1073741824\n2\n0\n' | $programme -j 1" "0.15"
ligne "-m -f -l, 1 Gio par un tube, contre le tube" "$(octets prose-1073741824)" \
    "cat prose-1073741824 | $programme -m -f -l -" "cat prose-1073741824 | cat > /dev/null" "1.3"
ligne "-m -f -l, 1 Gio de prose réelle par un tube" "$(octets reelle-1073741824)" \
    "cat reelle-1073741824 | $programme -m -f -l -" "cat reelle-1073741824 | cat > /dev/null" "-"
ligne "-m -f -l, 1 Gio par un tube, un fil, contre le tube" "$(octets prose-1073741824)" \
    "cat prose-1073741824 | $programme -j 1 -m -f -l -" "cat prose-1073741824 | cat > /dev/null" "-"
ligne "rapport -m -f, prose réelle, contre sort|uniq" "$(octets reelle-100000000)" \
    "$programme -m -f reelle-100000000" \
    "LC_ALL=C tr -s ' !\"(),.:;?' '\n' < reelle-100000000 | LC_ALL=C sort | LC_ALL=C uniq -c | LC_ALL=C sort -rn" "-"
ligne "classement, liste de mots, contre sort|uniq" "$(octets liste)" \
    "printf 'liste\n2\n2\n0\n' | $programme" \
    "LC_ALL=C tr -s ' !\"(),.:;?' '\n' < liste | LC_ALL=C sort | LC_ALL=C uniq -c | LC_ALL=C sort -rn" "0.25"

# A text in ISO-8859-1, converted as it is counted, against the same text in UTF-8 and against
# iconv into the program.
ligne "-e latin1 -L -i -f, contre -L -i -f en UTF-8" "$(octets latin1-100000000)" \
    "$programme -e latin1 -L -i -f latin1-100000000" "$programme -L -i -f latin1-utf8-100000000" "1.3"
ligne "-e latin1 -L -i -f, contre iconv | -L -i -f" "$(octets latin1-100000000)" \
    "$programme -e latin1 -L -i -f latin1-100000000" \
    "iconv -f latin1 -t utf-8 latin1-100000000 | $programme -L -i -f -" "0.3"

# Words in their context, written into a file as a user keeps them, against grep's lines; the
# segments of two words against counting the words at all.
ligne "-L -i -k paquet, 1 Gio, contre grep -n -w -i" "$(octets reelle-1073741824)" \
    "$programme -L -i -k paquet reelle-1073741824 > .concordance" \
    "grep -n -w -i -F paquet reelle-1073741824 > .concordance" "0.5"
# The pattern finds paquets and paquetage too: about twice the lines.
ligne "-L -i -k 'paq*', 1 Gio, contre -k paquet" "$(octets reelle-1073741824)" \
    "$programme -L -i -k 'paq*' reelle-1073741824 > .concordance" \
    "$programme -L -i -k paquet reelle-1073741824 > .concordance" "1.2"
# The report for programs: one JSON document, against the same rows for scripts.
ligne "--json -L -i -f -r -s 2, 100 Mo, contre -t" "$(octets reelle-100000000)" \
    "$programme --json -L -i -f -r -s 2 reelle-100000000 > .concordance" \
    "$programme -t -L -i -f -r -s 2 reelle-100000000 > .concordance" "-"
# The page with what it shows unasked, against the same statistics written as text: the
# summary, the rankings and the segments of two words, then those of three.
ligne "--html -L -i, 1 Gio, contre -r -f -o -s 2 puis -s 3 en texte" "$(octets reelle-1073741824)" \
    "$programme --html -L -i reelle-1073741824 > .concordance" \
    "$programme -L -i -r -f -o -s 2 -n 100 reelle-1073741824 > .concordance; $programme -L -i -s 3 -n 100 reelle-1073741824 >> .concordance" "1.1"
# Sorted by the two words after it: the keys, the runs spilled and merged.
ligne "-L -i -k paquet --tri=1D,2D, 1 Gio, contre sans --tri" "$(octets reelle-1073741824)" \
    "$programme -L -i -k paquet --tri=1D,2D reelle-1073741824 > .concordance" \
    "$programme -L -i -k paquet reelle-1073741824 > .concordance" "1.5"
ligne "-L -i -k paquet --tri=1D,2D, 1 Gio, contre grep -n -w -i" "$(octets reelle-1073741824)" \
    "$programme -L -i -k paquet --tri=1D,2D reelle-1073741824 > .concordance" \
    "grep -n -w -i -F paquet reelle-1073741824 > .concordance" "0.75"
# Some 15 million lines: the memory of the sort stays that of its runs and its merge.
ligne "-L -i -k 'd*' --tri=1D, 1 Gio, contre sans --tri" "$(octets reelle-1073741824)" \
    "$programme -L -i -k 'd*' --tri=1D reelle-1073741824 > /dev/null" \
    "$programme -L -i -k 'd*' reelle-1073741824 > /dev/null" "-"
ligne "-L -i -s 2 -n 20, 100 Mo, contre wc -w" "$(octets reelle-100000000)" \
    "$programme -L -i -s 2 -n 20 reelle-100000000" "LC_ALL=C wc -w reelle-100000000" "0.3"
rm -f .concordance
ligne "-L -i -S 1 Gio, 100 Mo, contre -L -i -f des deux" "$(octets reelle-et-reference)" \
    "$programme -L -i -S reelle-1073741824 reelle-100000000" "$programme -L -i -f reelle-et-reference" "1.2"

# Two processors (taskset -c 0,1): every core against one loop on the same two.
deux="taskset -c 0,1"
ligne "2 processeurs : caractères, 1 Gio, contre -j 1" "$(octets prose-1073741824)" \
    "printf 'prose-1073741824\n1\n0\n' | $deux $programme" \
    "printf 'prose-1073741824\n1\n0\n' | $deux $programme -j 1" "1.05"
ligne "2 processeurs : mots, prose réelle, contre -j 1" "$(octets reelle-100000000)" \
    "printf 'reelle-100000000\n2\n0\n' | $deux $programme" "printf 'reelle-100000000\n2\n0\n' | $deux $programme -j 1" "1.05"
ligne "2 processeurs : mots, >1 M distincts, contre -j 1" "$(octets zipf-100000000)" \
    "printf 'zipf-100000000\n2\n0\n' | $deux $programme" "printf 'zipf-100000000\n2\n0\n' | $deux $programme -j 1" "1.05"
ligne "2 processeurs : -L -i -f, prose réelle, contre -j 1" "$(octets reelle-100000000)" \
    "$deux $programme -L -i -f reelle-100000000" "$deux $programme -j 1 -L -i -f reelle-100000000" "1.05"
ligne "2 processeurs : -m -f -l par un tube, contre -j 1" "$(octets prose-100000000)" \
    "cat prose-100000000 | $deux $programme -m -f -l -" "cat prose-100000000 | $deux $programme -j 1 -m -f -l -" "1.05"

# Partial counts: one of the whole text against the -f report; the merge of 16 ranges of
# 1 GiB against counting the file on one thread; the same 16 ranges on a local Dask cluster.
taille=$(octets reelle-1073741824)
for k in $(seq 0 15); do
    [ -s ".partiel-$k" ] || $programme -j 1 -P --plage=$((taille * k / 16)):$((taille * (k + 1) / 16)) \
        reelle-1073741824 > ".partiel-$k"
done
ligne "-P, 100 Mo de prose réelle, contre -f" "$(octets reelle-100000000)" \
    "$programme -P reelle-100000000" "$programme -f reelle-100000000" "1.2"
ligne "-P --cooccurrents=de, 100 Mo, contre le rapport" "$(octets reelle-100000000)" \
    "$programme -L -i -P --cooccurrents=de reelle-100000000" "$programme -L -i --cooccurrents=de reelle-100000000" "-"
ligne "--fusionner 16 plages de 1 Gio, contre -j 1" "$taille" \
    "$programme --fusionner -c -o -m -f -l -r .partiel-*" "$programme -j 1 -c -o -m -f -l -r reelle-1073741824" "0.1"
rm -f .partiel-*

# A corpus: the same GiB in 100 files against it in one; then 100,000 files of 10 KB (short
# names: the whole corpus on one command line) against cat of them all.
if [ ! -d corpus-100 ]; then
    mkdir -p corpus-100
    split -n 100 -d -a 3 reelle-1073741824 corpus-100/
fi
ligne "corpus de 100 fichiers, -L -i -f, contre 1 fichier" "$(octets reelle-1073741824)" \
    "$programme -L -i -f corpus-100/*" "$programme -L -i -f reelle-1073741824" "1.2"
ligne "corpus de 100 parties, --parties -L -i -f, contre 1 fichier" "$(octets reelle-1073741824)" \
    "$programme --parties -L -i -f corpus-100/*" "$programme -L -i -f reelle-1073741824" "1.2"
ligne "tableau lexical de 100 parties, contre -L -i -f" "$(octets reelle-1073741824)" \
    "$programme --tableau -L -i corpus-100/*" "$programme -L -i -f reelle-1073741824" "1.5"
# Parts marked by key lines (one every MiB, five values) and slices of words, without target:
# against the same text's statistics.
[ -s cles-1073741824 ] || awk 'NR % 9000 == 1 { printf "<auteur=a%d> <annee=%d>\n", (NR / 9000) % 5, NR % 37 } { print }' \
    reelle-1073741824 > cles-1073741824
ligne "--parties=auteur (lignes de clés), contre -L -i -f" "$(octets cles-1073741824)" \
    "$programme --parties=auteur -L -i -f cles-1073741824" "$programme -L -i -f reelle-1073741824" "-"
ligne "--tranches=10, contre -L -i -f" "$(octets reelle-1073741824)" \
    "$programme --tranches=10 -L -i -f reelle-1073741824" "$programme -L -i -f reelle-1073741824" "-"

# Stop words, stems and lemmas on 100 MB of prose; the table of lemmas: 500,000 forms, the
# dictionary's (each its own lemma, marked) and invented ones.
if [ ! -s lemmes-500000 ]; then
    { printf 'ortho\tlemme\tcgram\n'
      awk '{ print $0 "\t=" $0 "\tNOM" }' "$dico"
      awk 'BEGIN { srand(1); for (n = 0; n < 153796; n++) { w = ""; l = 4 + int(rand() * 8);
           for (k = 0; k < l; k++) w = w substr("abcdefghijklmnopqrstuvwxyz", 1 + int(rand() * 26), 1);
           print w "\t" substr(w, 1, l - 1) "\tVER" } }'; } > lemmes-500000
fi
ligne "--racines, 100 Mo de prose réelle, contre -L -i -f" "$(octets reelle-100000000)" \
    "$programme -L -i --racines -f reelle-100000000" "$programme -L -i -f reelle-100000000" "1.1"
ligne "--mots-vides=fr, 100 Mo de prose réelle, contre -L -i -f" "$(octets reelle-100000000)" \
    "$programme -L -i --mots-vides=fr -f reelle-100000000" "$programme -L -i -f reelle-100000000" "1.05"
ligne "--lemmes (500 000 formes), 100 Mo de prose réelle, contre -L -i -f" "$(octets reelle-100000000)" \
    "$programme -L -i --lemmes=lemmes-500000 -f reelle-100000000" "$programme -L -i -f reelle-100000000" "1.2"
printf 'x\n' > .un-mot
ligne "--lemmes (500 000 formes), la table seule, contre un mot" 0 \
    "$programme -L -i --lemmes=lemmes-500000 -m .un-mot" "$programme -L -i -m .un-mot" "-"

# The most frequent word: its windows cover most of the text.
ligne "--cooccurrents=de, 1 Gio de prose réelle, contre -L -i -f" "$(octets reelle-1073741824)" \
    "$programme -L -i --cooccurrents=de reelle-1073741824" "$programme -L -i -f reelle-1073741824" "1.5"
ligne "--cooccurrents=paquet, 1 Gio de prose réelle, contre -L -i -f" "$(octets reelle-1073741824)" \
    "$programme -L -i --cooccurrents=paquet reelle-1073741824" "$programme -L -i -f reelle-1073741824" "-"
ligne "--cooccurrents=de, 100 Mo, un fil, contre -L -i -f" "$(octets reelle-100000000)" \
    "$programme -j 1 -L -i --cooccurrents=de reelle-100000000" "$programme -j 1 -L -i -f reelle-100000000" "-"

if [ ! -d c ]; then
    mkdir -p c
    head -c 1000000000 reelle-1073741824 | split -b 10000 -d -a 5 - c/
fi
ligne "100 000 fichiers de 10 Ko, -L -i -f, contre cat" 1000000000 \
    "$programme -L -i -f c/*" "cat c/* > /dev/null" "2"
ligne "100 000 fichiers de 10 Ko, -m, contre cat" 1000000000 \
    "$programme -m c/*" "cat c/* > /dev/null" "2"

# 256 ranges of 1 GiB merged in a tree on a cluster of this machine's processors, started
# apart as a real one is, so that the peak memory measured is the client's alone: against a
# run on a text of one line, which shows what the client holds beyond the interpreter.
if /usr/bin/python3 -c 'import distributed' 2>/dev/null; then
    port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    /usr/bin/python3 -m dask scheduler --host 127.0.0.1 --port "$port" --dashboard-address :0 >/dev/null 2>&1 &
    grappe=($!)
    for ((i = 0; i < $(nproc); i++)); do
        /usr/bin/python3 -m dask worker "tcp://127.0.0.1:$port" --nthreads 1 --no-dashboard >/dev/null 2>&1 &
        grappe+=($!)
    done
    /usr/bin/python3 -c "from dask.distributed import Client; Client('tcp://127.0.0.1:$port', timeout='60s').wait_for_workers($(nproc), timeout=120)"
    dask_script="/usr/bin/python3 $racine/scripts/compter_sur_dask.py --ordonnanceur tcp://127.0.0.1:$port --programme $programme"
    ligne "Dask, 256 plages de 1 Gio en arbre, contre -j 1" "$taille" \
        "$dask_script --plages 256 -m -f reelle-1073741824" "$programme -j 1 -m -f reelle-1073741824" "2"
    client_grand=$(sort -n .ma | tail -n 1)
    echo "un mot" > .une-ligne
    read -r _ client_petit < <(mesurer "$dask_script --plages 1 -m -f .une-ligne")
    $programme -j 1 -P --plage=0:$((taille / 256)) reelle-1073741824 > .partiel-0
    printf 'client Dask : %.1f Mio de pointe (%.1f Mio sur une ligne) ; plus grand comptage partiel %.1f Mio (cible : <= 2 x)\n' \
        "$(awk -v k="$client_grand" 'BEGIN { print k / 1024 }')" "$(awk -v k="$client_petit" 'BEGIN { print k / 1024 }')" \
        "$(awk -v o="$(octets .partiel-0)" 'BEGIN { print o / 1048576 }')"
    kill "${grappe[@]}" 2>/dev/null || true
    wait "${grappe[@]}" 2>/dev/null || true
    rm -f .une-ligne .partiel-0
fi

# Work that once grew as the square of its input, timed once each against its target: the
# merge of a million one-word texts, each text of a corpus of 10,000 against the corpus, and
# the concordance of a word of 10,000 bytes on two threads.
une_fois() { # name, command, target
    local t m
    read -r t m < <(mesurer "$2")
    printf '%-58s %7.2f s, mémoire de pointe %6.1f Mio (cible : %s)\n' "$1" "$t" \
        "$(awk -v k="$m" 'BEGIN { print k / 1024 }')" "$3"
}
[ -s .textes-1000000 ] || /usr/bin/python3 - <<'PY'
# One partial count per one-word text, as -P writes it, its hash (FNV-1a) computed here.
def fnv(lignes):
    h = 0xcbf29ce484222325
    for octet in "".join(l + "\n" for l in lignes).encode():
        h = ((h ^ octet) * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return h
with open(".textes-1000000", "w") as f:
    for i in range(1_000_000):
        mot = f"mot{i % 5000}"
        n = len(mot) + 1
        lignes = ["stats-texte-partiel\t4", "regle\tmots:octets\tcasse:gardee\tcaracteres:octets", "encodage\t-",
                  f"texte\tt{i}\t{n}\t1", f"plage\t0\t{n}", f"sommes\t{n}\t{n}\t1\t1\t{n}\t1\t10",
                  "segments\t0\t0\t0"]
        comptes = {}
        for octet in (mot + "\n").encode():
            comptes[octet] = comptes.get(octet, 0) + 1
        lignes += [f"c\t{o}\t{comptes[o]}" for o in sorted(comptes)]
        lignes.append(f"m\t0\t1\t{mot}\\n")
        lignes.append(f"controle\t{fnv(lignes):016x}")
        lignes.append("fin")
        f.write("\n".join(lignes) + "\n")
PY
une_fois "--fusionner d'un million de textes d'un mot" "$programme --fusionner -m -f -n 10 .textes-1000000" "<= 10"
if [ ! -s .corpus-10000 ]; then
    mkdir -p .corpus
    awk 'BEGIN { srand(5); for (t = 0; t < 10000; t++) { f = sprintf(".corpus/t%05d", t); for (k = 0; k < 1000; k++) printf "m%d ", int(-log(rand()) * 3000) > f; close(f) } }'
    for f in .corpus/t*; do $programme -P "$f"; done > .corpus-10000
    rm -rf .corpus
fi
une_fois "--fusionner --specificites-des-parties, 10 000 textes de 1 000 mots" \
    "$programme --fusionner -t --specificites-des-parties .corpus-10000" "<= 10"
long_mot=$(head -c 10000 /dev/zero | tr '\0' a)
for ((k = 0; k < 900; k++)); do printf '%s ' "$long_mot"; done > .long-mot
une_fois "-k d'un mot de 10 000 octets × 900, 2 processeurs" \
    "$deux $programme -j 2 -k $long_mot .long-mot" "<= 2 x -j 1"
une_fois "-k d'un mot de 10 000 octets × 900, un fil" \
    "$programme -j 1 -k $long_mot .long-mot" "-"
rm -f .long-mot

# Peak memory of whole sessions: the word list shown, ranked and shown again; every action
# of both menus on the largest files.
session() { # name, file, choices, target
    local t m
    read -r t m < <(mesurer "printf '$2\n$3' | $programme")
    printf '%-58s %7.2f s, mémoire de pointe %6.1f Mio (cible : %s)\n' "$1" "$t" \
        "$(awk -v k="$m" 'BEGIN { print k / 1024 }')" "$4"
}
echo
session "session, liste de mots (mots, classement, quitter)" liste '2\n2\n0\n' "<= 20"
session "session, >1 M de mots distincts (idem)" zipf-100000000 '2\n2\n0\n' "-"
session "session complète, 1 Gio de prose réelle (tous les choix)" reelle-1073741824 \
    '1\n1\n2\n3\n2\n1\n2\n3\n0\n' "< 40"
programme_seul="$programme -j 1"
programme="$programme_seul" session "session complète, 1 Gio de prose réelle, un fil" reelle-1073741824 \
    '1\n1\n2\n3\n2\n1\n2\n3\n0\n' "< 16"
session "session complète, 1 Gio synthétique (tous les choix)" prose-1073741824 \
    '1\n1\n2\n3\n2\n1\n2\n3\n0\n' "<= 1,5 x un fil"
programme="$programme_seul" session "session complète, 1 Gio synthétique, un fil" prose-1073741824 \
    '1\n1\n2\n3\n2\n1\n2\n3\n0\n' "-"
rm -f .ta .tb .ratios .ma .memoire
