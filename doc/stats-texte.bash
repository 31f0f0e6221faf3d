# Complétion bash de stats-texte : les options, puis les noms de fichiers.
_stats_texte()
{
    local mot=${COMP_WORDS[COMP_CWORD]}
    local precedent=
    [ "$COMP_CWORD" -gt 0 ] && precedent=${COMP_WORDS[COMP_CWORD-1]}
    COMPREPLY=()
    case $precedent in
        -n|--premiers|-j|--fils|--plage|-s|--segments|-k|--concordance|--seuil|--evolution|--cooccurrents|--fenetre|--cofrequence|--contexte|--tri) return 0 ;;
        --score) COMPREPLY=($(compgen -W 'lafon mi t ll logdice' -- "$mot")); return 0 ;;
        -e|--encodage|--encodage-reference)
            COMPREPLY=($(compgen -W 'auto latin1 ISO-8859-15 windows-1252 cp850 macintosh UTF-8 UTF-16 UTF-16LE UTF-16BE UTF-32' -- "$mot"))
            return 0 ;;
    esac
    case $mot in
        -*)
            local options='-c --caracteres -o --occurrences -m --mots -f --frequences -l --longueur -r --resume -s --segments= -k --concordance= -S --specificites= --seuil= --parties --parties= --tranches= --mots-vides= --racines --lemmes= --specificites-des-parties --evolution= --contexte= --tri= --cooccurrents= --fenetre= --score= --cofrequence= --tableau --json --html -g --graphique
                -n --premiers= -j --fils= -t --tsv -u --utf8 -e --encodage= --encodage-reference= -L --lettres -i --ignorer-casse -P --partiel --plage= --fusionner --accepter-anciens
                -h --help -V --version'
            COMPREPLY=($(compgen -W "$options" -- "$mot"))
            # --premiers=, --fils=, --segments=… attendent leur nombre juste après le signe égal.
            [ "${#COMPREPLY[@]}" -eq 1 ] && [[ ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
            ;;
        *)
            local IFS=$'\n'
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -f -- "$mot"))
            ;;
    esac
    return 0
}
complete -F _stats_texte stats-texte
