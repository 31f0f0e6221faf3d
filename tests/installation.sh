#!/usr/bin/env bash
# Installs the build into a scratch prefix, checks that the program and its manual page are
# where users look for them, and that the page renders without any groff warning.
#   installation.sh BUILD_DIR
set -euo pipefail
build=$1
prefixe=$(mktemp -d)
trap 'rm -rf "$prefixe"' EXIT
cmake --install "$build" --prefix "$prefixe" >/dev/null
test -x "$prefixe/bin/stats-texte" || { echo "bin/stats-texte absent" >&2; exit 1; }
page=$prefixe/share/man/man1/stats-texte.1
test -s "$page" || { echo "share/man/man1/stats-texte.1 absent" >&2; exit 1; }
avertissements=$(preconv "$page" | groff -man -ww -z 2>&1)
[ -z "$avertissements" ] || { echo "groff : $avertissements" >&2; exit 1; }
rendu=$(MANWIDTH=80 man --warnings=w -l "$page" 2>&1 >/dev/null)
[ -z "$rendu" ] || { echo "man -l : $rendu" >&2; exit 1; }
MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q 'CARACTÈRES ET MOTS' || { echo "man -l ne rend pas la page" >&2; exit 1; }
echo "installés : bin/stats-texte et share/man/man1/stats-texte.1, page rendue sans avertissement"
