#!/usr/bin/env bash
# Every way into the program, on one small hostile corpus: each row's standard output,
# standard error and status, held byte for byte to what was recorded in attendus/.  A change
# of layout or of naming must leave every byte as it was.
#
#   voies.sh PROGRAMME               compare
#   voies.sh PROGRAMME --enregistrer record anew (only where a change of output is meant)
set -u
programme=$(realpath "$1")
enregistrer=${2:-}
ici=$(cd "$(dirname "$0")" && pwd)
attendus=$ici/attendus
dossier=$(mktemp -d)
trap 'rm -rf "$dossier"' EXIT
cd "$dossier" || exit 1

# The system's messages in one language; the dialogue's clear only leaves a mark.
export LC_ALL=C.UTF-8 COLUMNS=80 NO_COLOR=1
unset LANG LANGUAGE LC_MESSAGES
mkdir outils
printf '#!/bin/sh\nprintf "<clear>"\n' >outils/clear
chmod +x outils/clear
export PATH="$dossier/outils:$PATH"

# Accents, elisions, CRLF, a NUL byte, bytes of no character, controls and a bidirectional
# control, a tab inside a word, delimiters side by side, a long word, a last line with no
# line feed.
{
    printf "L'été, l\xe2\x80\x99ami d'Élodie : « Qu'il vienne ! »\r\n"
    printf 'Le chat\tnoir ; le CHAT blanc. Le chat-huant, aujourd'"'"'hui.\n'
    printf 'octets \xff\xfe perdus\x00cach\xc3\xa9s, \x1b[2J et \xe2\x80\xae fin\n'
    printf 'ŒUVRE œuvre Straße STRASSE ﬁn fin, le le le la la de de de\n'
    printf '%s\n' "$(printf 'x%.0s' $(seq 1 70))"
    printf 'dernier mot sans fin de ligne... le chat'
} >texte.txt
printf 'Le chien, le chat et la souris. Le chien mange ; le chat dort.\n' >reference.txt
printf "L'\xe9t\xe9 \xe0 Paris, l'\xe9l\xe8ve \xe9crit.\n" >latin1.txt
: >vide.txt
# A partial count names its file's time: the same for every run.
touch -d '2026-01-01 00:00:00 UTC' texte.txt reference.txt latin1.txt vide.txt

# name | standard input | arguments (split as the shell splits words)
cas=$(cat <<'TABLE'
dialogue_caracteres|texte.txt\n1\n1\n2\n3\n0\n|
dialogue_mots|texte.txt\n2\n1\n2\n3\n0\n|
dialogue_mots_lettres|texte.txt\n2\n2\n3\n0\n|-L -i
dialogue_vide|vide.txt\n2\n1\n3\n1\n2\n0\n|
dialogue_absent|absent.txt\n2\n1\n0\n|
dialogue_fin_d_entree|texte.txt\n1\n|
dialogue_fichier_donne|1\n2\n0\n|-u texte.txt
statistiques|| -c -o -m -f -l -r texte.txt
statistiques_lettres|| -L -i -c -o -m -f -l -r texte.txt
statistiques_utf8|| -u -c -o texte.txt
entree_standard|texte.txt|-m -f -
tsv|| -t -c -o -m -f -l -r texte.txt
tsv_lettres|| -t -L -i -f -r texte.txt
graphique|| -g -o -f texte.txt
graphique_lettres|| -g -n 5 -L -i -f texte.txt
segments|| -s 2 texte.txt
segments_tsv|| -t -s 3 -L -i texte.txt
concordance|| -k le -k chat texte.txt
concordance_lettres|| -L -i -k chat -k l' texte.txt
concordance_tsv|| -t -L -k ami texte.txt
concordance_graphique|| -g -k le texte.txt
specificites|| -L -i -S reference.txt texte.txt
specificites_tsv|| -t -L -i --seuil=0 -S reference.txt texte.txt
encodage|| -e latin1 -L -i -f -c -u -o latin1.txt
encodage_auto|| -e auto -L -f latin1.txt
partiel|| -P texte.txt
partiel_lettres|| -L -i -s 2 -P texte.txt
partiel_plage|| -P --plage=10:100 texte.txt
fusion|| --fusionner -f -m -r p1 p2
fusion_lettres|| --fusionner -L -i -f -s 2 q1 q2
fusion_partiel|| --fusionner -P p1 p2
fusion_specificites|| --fusionner -L -i -S q1 q2
fusion_refusee|| --fusionner -f p1 q1
fusion_contre_reference|| --fusionner -S reference.txt --seuil=0 -t q1
fusion_parties|| --fusionner --specificites-des-parties --tableau --evolution=chat q1 q2
corpus|| -L -i -c -m -f -r -s 2 texte.txt vide.txt reference.txt
corpus_tube|Le chat. Le chien.\n| -L -i -f -t texte.txt - reference.txt
corpus_concordance|| -L -i -k chat texte.txt reference.txt
corpus_partiels|| -L -P texte.txt reference.txt
parties|| -L -i --specificites-des-parties --seuil=0.5 --evolution=chat --tableau -n 5 texte.txt reference.txt
parties_tsv|| -L -i -t --specificites-des-parties --evolution=le texte.txt reference.txt
specificites_partiel|| -L -i -S q2 texte.txt
parties_statistiques|| -L -i --parties -c -m -f -r -s 2 -n 3 texte.txt vide.txt reference.txt
parties_statistiques_tsv|| -L -i --parties -t -m -f -l -n 3 texte.txt reference.txt
fusion_parties_statistiques|| --fusionner --parties -m -f -n 3 q1 q2
absent|| -f absent.txt
dossier|| -f outils
usage_inconnu|| -z texte.txt
usage_nombre|| -n x -f texte.txt
usage_exclusifs|| -t -g -f texte.txt
vide|| -c -o -m -f -l -r vide.txt
TABLE
)

# The partial counts that the merges read.
"$programme" -P --plage=0:90 texte.txt >p1 2>/dev/null
"$programme" -P --plage=90:100000 texte.txt >p2 2>/dev/null
"$programme" -L -i -s 2 -P texte.txt >q1 2>/dev/null
"$programme" -L -i -s 2 -P reference.txt >q2 2>/dev/null

echoues=0
reussis=0
while IFS='|' read -r nom entree arguments; do
    [ -n "$nom" ] || continue
    # shellcheck disable=SC2086
    printf '%b' "$entree" | "$programme" $arguments >sortie 2>erreurs
    statut=$?
    { printf '== sortie\n'; cat sortie; printf '\n== erreurs\n'; cat erreurs; printf '\n== statut %d\n' "$statut"; } >obtenu
    if [ "$enregistrer" = --enregistrer ]; then
        mkdir -p "$attendus"
        cp obtenu "$attendus/$nom"
    elif cmp -s obtenu "$attendus/$nom"; then
        reussis=$((reussis + 1))
    else
        echoues=$((echoues + 1))
        printf 'ÉCHEC %s (%s)\n' "$nom" "$arguments"
        diff -a "$attendus/$nom" obtenu | head -20
    fi
done <<<"$cas"

[ "$enregistrer" = --enregistrer ] && exit 0
printf '%d passed, %d failed\n' "$reussis" "$echoues"
[ "$echoues" -eq 0 ]
