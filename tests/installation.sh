#!/usr/bin/env bash
# Installs the build into a scratch prefix, checks that the program, its manual page and its
# bash completion are where users look for them, that the page renders without any groff
# warning and the completion completes, and that the Debian package holds all three.
#   installation.sh BUILD_DIR
set -euo pipefail
build=$1
prefixe=$(mktemp -d)
trap 'rm -rf "$prefixe"' EXIT
cmake --install "$build" --prefix "$prefixe" >/dev/null
test -x "$prefixe/bin/stats-texte" || { echo "bin/stats-texte absent" >&2; exit 1; }
page=$prefixe/share/man/man1/stats-texte.1
test -s "$page" || { echo "share/man/man1/stats-texte.1 absent" >&2; exit 1; }
completion=$prefixe/share/bash-completion/completions/stats-texte
test -s "$completion" || { echo "share/bash-completion/completions/stats-texte absent" >&2; exit 1; }
# The French stop words, with their licence, beside the program that finds them there.
for donnee in mots-vides-fr.txt mots-vides-fr.LICENCE; do
    test -s "$prefixe/share/stats-texte/$donnee" || { echo "share/stats-texte/$donnee absent" >&2; exit 1; }
done
printf 'le chat et le chien\n' > "$prefixe/texte"
[ "$("$prefixe/bin/stats-texte" -L -t -f --mots-vides=fr "$prefixe/texte" | cut -f1 | tr '\n' ' ')" = "mot chien chat " ] \
    || { echo "--mots-vides=fr ne laisse pas de côté les mots-outils" >&2; exit 1; }
# What a tool that is missing here keeps from being checked is said, and the test counts as
# skipped (status 77) once everything else has passed.
ignore=
manque() { # tool, package
    echo "ignoré, faute de $1 (paquet $2)"
    ignore=1
}
if ! command -v preconv >/dev/null || ! command -v groff >/dev/null; then
    manque "groff et preconv" groff-base
else
    avertissements=$(preconv "$page" | groff -man -ww -z 2>&1)
    [ -z "$avertissements" ] || { echo "groff : $avertissements" >&2; exit 1; }
fi
if ! command -v man >/dev/null; then
    manque man man-db
else
    rendu=$(MANWIDTH=80 man --warnings=w -l "$page" 2>&1 >/dev/null)
    [ -z "$rendu" ] || { echo "man -l : $rendu" >&2; exit 1; }
    MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q 'CARACTÈRES ET MOTS' || { echo "man -l ne rend pas la page" >&2; exit 1; }
    MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q -- '--premiers' || { echo "la page ne décrit pas les options" >&2; exit 1; }
fi

# The completion as bash calls it: the words typed so far, the one under the cursor.
completer() { # folder, words...
    local dossier=$1
    shift
    (cd "$dossier" && bash --norc --noprofile -c \
        'source "$0"; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _stats_texte; printf "%s\n" "${COMPREPLY[@]}"' \
        "$completion" "$@")
}
[ "$(completer "$prefixe" stats-texte --ca)" = --caracteres ] || { echo "--ca ne se complète pas" >&2; exit 1; }
[ "$(completer "$prefixe" stats-texte -m --fr)" = --frequences ] || { echo "--fr ne se complète pas" >&2; exit 1; }
mkdir "$prefixe/textes" && touch "$prefixe/textes/roman.txt" "$prefixe/textes/recueil.txt" "$prefixe/textes/autre"
[ "$(completer "$prefixe/textes" stats-texte -f r | sort | tr '\n' ' ')" = "recueil.txt roman.txt " ] \
    || { echo "les noms de fichiers ne se complètent pas" >&2; exit 1; }
[ -z "$(completer "$prefixe/textes" stats-texte -n "")" ] || { echo "-n attend un nombre, pas un fichier" >&2; exit 1; }
complete_apres=$(bash --norc --noprofile -c 'source "$0"; complete -p stats-texte' "$completion")
[ "$complete_apres" = "complete -F _stats_texte stats-texte" ] || { echo "complete : $complete_apres" >&2; exit 1; }

if ! command -v dpkg-deb >/dev/null; then
    manque dpkg-deb dpkg
else
    journal=$(cd "$build" && cpack -G DEB -B "$prefixe/paquet" 2>&1) || { echo "$journal" >&2; exit 1; }
    paquet=$(ls "$prefixe"/paquet/stats-texte_*.deb)
    contenu=$(dpkg-deb -c "$paquet")
    for fichier in ./usr/bin/stats-texte ./usr/share/man/man1/stats-texte.1 \
        ./usr/share/bash-completion/completions/stats-texte ./usr/share/stats-texte/mots-vides-fr.txt; do
        grep -q " $fichier\$" <<<"$contenu" || { echo "$fichier absent du paquet" >&2; exit 1; }
    done
    echo "paquet : $(basename "$paquet"), $(dpkg-deb -f "$paquet" Depends)"
fi
echo "installés : bin/stats-texte, sa page de manuel, sa complétion bash et ses mots vides, vérifiés"
[ -z "$ignore" ] || exit 77
