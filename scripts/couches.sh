#!/usr/bin/env bash
# The layers of src/, lowest first: a file may include from its own folder's layer and from
# those below, written from src/ ("mots/index.hpp"), never from a layer above nor from a
# folder of the same rank.  Prints each include that breaks the order; fails if there is one.
set -u
cd "$(dirname "$0")/../src" || exit 2

# folder rank; folders of one rank know nothing of each other
rangs='socle 0
entree 1
caracteres 2
mots 2
comptage 3
analyses 4
parallele 5
partiel 5
faces 6
menu 7'

rang_de() { awk -v d="$1" '$1 == d { print $2 }' <<<"$rangs"; }

fautes=0
while IFS= read -r fichier; do
    dossier=${fichier%%/*}
    if [ "$dossier" = "$fichier" ]; then
        printf '%s : hors de tout dossier de couche\n' "$fichier"
        fautes=$((fautes + 1))
        continue
    fi
    rang=$(rang_de "$dossier")
    if [ -z "$rang" ]; then
        printf '%s : le dossier %s n'"'"'a pas de rang\n' "$fichier" "$dossier"
        fautes=$((fautes + 1))
        continue
    fi
    while IFS=: read -r ligne inclus; do
        cible=${inclus%%/*}
        if [ "$cible" = "$inclus" ]; then
            printf '%s:%s : "%s" n'"'"'est pas écrit depuis src/\n' "$fichier" "$ligne" "$inclus"
            fautes=$((fautes + 1))
            continue
        fi
        [ "$cible" = "$dossier" ] && continue
        rang_cible=$(rang_de "$cible")
        if [ -z "$rang_cible" ] || [ "$rang_cible" -ge "$rang" ]; then
            printf '%s:%s : inclut "%s", d'"'"'une couche qui n'"'"'est pas au-dessous (%s)\n' \
                "$fichier" "$ligne" "$inclus" "$dossier"
            fautes=$((fautes + 1))
        fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$fichier" | sed -E 's/^([0-9]+):.*"([^"]*)".*/\1:\2/')
done < <(find . -name '*.cpp' -o -name '*.hpp' | sed 's|^\./||' | sort)

if [ "$fautes" -gt 0 ]; then
    printf '%d inclusion(s) hors de l'"'"'ordre des couches\n' "$fautes"
    exit 1
fi
echo "couches : chaque inclusion vient de sa couche ou d'une couche au-dessous"
