#!/usr/bin/env bash
# A long dialogue, 1,001 showings of the statistics menus with every action, under
# valgrind: any memory error, and any byte not freed at the end, fails.
#   fuites.sh PROGRAMME
set -euo pipefail
programme=$1
dossier=$(mktemp -d)
trap 'rm -rf "$dossier"' EXIT
cd "$dossier"
printf '#!/bin/sh\n' > clear
chmod +x clear
printf 'Le chat, le chat.\nUn deux deux, trois trois trois ; anticonstitutionnellement\n' > texte.txt
{
    echo texte.txt
    for ((i = 0; i < 143; i++)); do printf '1\n1\n2\n3\n2\n1\n2\n3\n4\n'; done
    echo 0
} > entree
PATH="$dossier:$PATH" valgrind --quiet --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all \
    --error-exitcode=99 "$programme" < entree > sortie
echo "$(grep -c 'Menu des statistiques' sortie) menus de statistiques affichés sous valgrind, sans erreur ni fuite"
