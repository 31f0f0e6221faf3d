#!/usr/bin/python3
"""--json against -t: for several texts (hostile ones among them) and every rule, each
statistic's values are those of the tab-separated rows, every document parses as JSON
(RFC 8259), and a word's bytes come back exactly from its string (surrogateescape)."""
import json
import os
import subprocess
import sys
import tempfile

from tsv import champ_tsv

PROGRAMME = sys.argv[1]

TEXTES = {
    "prose": "Le chat dort. Le chat mange, le chat dort.\nL'été, l'homme et LE CHAT.\n".encode(),
    # Markup, quotes, backslashes, controls, a broken sequence, U+2028, a bidi control.
    "hostile": b'<script>alert(1)</script> "a" b\\c d\x01e\x7f \xff\xfe f\xe2\x80\xa8g \xe2\x80\xaeh \xc2\x85i </style> ]]>\n"a"\n',
    "vide": b"",
    "tabulations": b"un\tdeux\ttrois un\r\ndeux\n",
}
REGLES = [[], ["-L"], ["-L", "-i"], ["-u"], ["-L", "-i", "-u"]]
STATISTIQUES = ["-c", "-o", "-m", "-f", "-l", "-r", "-s", "2"]


def lancer(arguments):
    r = subprocess.run([PROGRAMME] + arguments, capture_output=True, check=False)
    assert r.returncode == 0, (arguments, r.stderr)
    return r.stdout


def lire_tsv(sortie):
    """The rows of -t, by statistic: scalars, and the three rankings."""
    scalaires, listes, courante = {}, {}, None
    for ligne in sortie.split(b"\n")[:-1]:
        champs = ligne.split(b"\t")
        if champs[1:] == [b"nombre", b"pourcentage"]:
            courante = {b"caractere": "occurrences", b"mot": "frequences", b"segment": "segments"}[champs[0]]
            listes[courante] = []
        elif courante is not None and len(champs) == 3 and champs[0] not in (b"plus_long",):
            listes[courante].append(champs)
        else:
            courante = None
            scalaires.setdefault(champs[0].decode(), []).append(champs[1:])
    return scalaires, listes


def octets_json(chaine):
    return chaine.encode("utf-8", "surrogateescape")


def comparer(nom, regle, document, tsv):
    scalaires, listes = lire_tsv(tsv)
    d = json.loads(document)
    quoi = (nom, regle)
    assert d["regle"]["mots"] == ("lettres" if "-L" in regle else "octets"), quoi
    assert d["regle"]["casse"] == ("ignoree" if "-i" in regle else "gardee"), quoi
    assert d["regle"]["caracteres"] == ("utf8" if "-u" in regle else "octets"), quoi
    assert d["caracteres"] == int(scalaires["caracteres"][0][0]), quoi
    # -m and -r both write « mots » in -t: once at the top of the document, once in the summary.
    assert d["mots"] == int(scalaires["mots"][0][0]) == d["resume"]["mots"], quoi
    assert f'{d["longueur"]:.6f}' == scalaires["longueur"][0][0].decode(), quoi
    resume = d["resume"]
    for cle in ("lignes", "mots_distincts", "hapax"):
        assert resume[cle] == int(scalaires[cle][0][0]), (quoi, cle)
    long_tsv = scalaires["plus_long"][0]
    if resume["plus_long"] is None:
        assert long_tsv == [b"", b"0"], quoi
    else:
        assert octets_json(resume["plus_long"]["mot"]) == champ_tsv(long_tsv[0]), quoi
        assert resume["plus_long"]["longueur"] == int(long_tsv[1]), quoi
    for liste, champ in (("frequences", "mot"), ("segments", "segment")):
        lignes = listes.get(liste, [])
        assert len(d[liste]) == len(lignes), (quoi, liste)
        for entree, ligne in zip(d[liste], lignes):
            assert octets_json(entree[champ]) == champ_tsv(ligne[0]), (quoi, entree, ligne)
            assert entree["nombre"] == int(ligne[1]), quoi
            assert f'{entree["pourcentage"]:.6f}' == ligne[2].decode(), quoi
    lignes = listes.get("occurrences", [])
    assert len(d["occurrences"]) == len(lignes), quoi
    for entree, ligne in zip(d["occurrences"], lignes):
        assert entree["nombre"] == int(ligne[1]) and entree["pourcentage"] == int(ligne[2]), quoi
        # -u escapes in -t what would act on a terminal; a byte alone stands as it is.
        if "-u" not in regle:
            assert octets_json(entree["caractere"]) == champ_tsv(ligne[0]), (quoi, entree, ligne)
        elif b"\\" not in ligne[0]:
            assert octets_json(entree["caractere"]) == ligne[0], (quoi, entree, ligne)


def comparer_les_parties(regle, noms, lancer_sur):
    """--parties, --evolution and --tableau of `noms` parts: each value as the rows of -t give it."""
    d = json.loads(lancer_sur("--json", regle + ["--parties", "-m", "-f"]))
    lignes = [l.split(b"\t") for l in lancer_sur("-t", regle + ["--parties", "-m", "-f"]).split(b"\n")[:-1]]
    noms_tsv = list(dict.fromkeys(l[0] for l in lignes if l[0] not in (b"partie", b"*")))
    assert [p["partie"].encode() for p in d["parties"]] == noms_tsv and len(noms_tsv) == noms, d["parties"]
    for partie in d["parties"] + [dict(d, partie="*")]:
        nom = partie["partie"].encode()
        assert [b"mots", nom, str(partie["mots"]).encode()] in [[l[1], l[0], l[2]] for l in lignes if len(l) == 3]
        rangees = [l[1:] for l in lignes if len(l) == 4 and l[0] == nom]
        assert [[octets_json(f["mot"]), str(f["nombre"]).encode(), f'{f["pourcentage"]:.6f}'.encode()]
                for f in partie["frequences"]] == [[champ_tsv(r[0]), r[1], r[2]] for r in rangees], nom
    arguments = regle + ["--evolution=chat", "--evolution=le"]
    d = json.loads(lancer_sur("--json", arguments))
    lignes = [l.split(b"\t") for l in lancer_sur("-t", arguments).split(b"\n")[1:-1]]
    rangs = [(e["mot"], p) for e in d["evolution"] for p in e["parties"]]
    assert len(rangs) == len(lignes) == 2 * noms
    for (mot, p), ligne in zip(rangs, lignes):
        assert [mot.encode(), octets_json(p["partie"]), str(p["nombre"]).encode(), str(p["mots"]).encode(),
                f'{p["frequence"]:.2f}'.encode(), f'{p["specificite"]:+.2f}'.encode()] == ligne, (p, ligne)
    arguments = regle + ["--tableau", "-n", "20"]
    d = json.loads(lancer_sur("--json", arguments))
    lignes = [l.split(b"\t") for l in lancer_sur("-t", arguments).split(b"\n")[:-1]]
    assert [p.encode() for p in d["tableau"]["parties"]] == lignes[0][1:-1]
    assert [[octets_json(r["mot"])] + [str(n).encode() for n in r["nombres"] + [r["total"]]]
            for r in d["tableau"]["lignes"]] == [[champ_tsv(l[0])] + l[1:] for l in lignes[1:]]


def main():
    with tempfile.TemporaryDirectory() as dossier:
        for nom, octets in TEXTES.items():
            chemin = os.path.join(dossier, nom)
            with open(chemin, "wb") as f:
                f.write(octets)
            for regle in REGLES:
                document = lancer(["--json"] + regle + STATISTIQUES + [chemin])
                tsv = lancer(["-t"] + regle + STATISTIQUES + [chemin])
                comparer(nom, regle, document, tsv)
                # RFC 8259 leaves no raw control in a string, and the text is UTF-8 (surrogates
                # escaped, never raw).
                assert all(c >= 0x20 or c == 0x0A for c in document), (nom, regle)
                # Nor what would act on a terminal: a bidi control, a C1 control, DEL.
                assert b"\xe2\x80\xae" not in document and b"\xc2\x85" not in document, (nom, regle)
                assert b"\x7f" not in document, (nom, regle)
                document.decode("utf-8")
        # A corpus is one document, its statistics those of the whole.
        a, b = os.path.join(dossier, "prose"), os.path.join(dossier, "tabulations")
        comparer("corpus", [], lancer(["--json"] + STATISTIQUES + [a, b]), lancer(["-t"] + STATISTIQUES + [a, b]))
        # The specificities of a text against a reference, each row as -t writes it.
        for regle in ([], ["-L", "-i"]):
            arguments = regle + ["-S", b, "--seuil=0", a]
            d = json.loads(lancer(["--json"] + arguments))
            lignes = [l.split(b"\t") for l in lancer(["-t"] + arguments).split(b"\n")[1:-1]]
            assert len(d["specificites"]) == len(lignes) > 0, regle
            for entree, ligne in zip(d["specificites"], lignes):
                assert octets_json(entree["mot"]) == champ_tsv(ligne[0]), (entree, ligne)
                assert [entree["nombre"], entree["reference"]] == [int(ligne[1]), int(ligne[2])], (entree, ligne)
                assert f'{entree["attendu"]:.6f}' == ligne[3].decode(), (entree, ligne)
                assert f'{entree["specificite"]:+.2f}' == ligne[4].decode(), (entree, ligne)
        # The co-occurrents of two pivots, each row as -t writes it.
        arguments = ["-L", "-i", "--cooccurrents=chat", "--cooccurrents=le", "--score=t", "--cofrequence=1", a]
        d = json.loads(lancer(["--json"] + arguments))
        assert d["cooccurrents"]["fenetre"] == {"gauche": 5, "droite": 5} and d["cooccurrents"]["score"] == "t"
        lignes = [l.split(b"\t") for l in lancer(["-t"] + arguments).split(b"\n")[1:-1]]
        rangs = [(p["pivot"], m) for p in d["cooccurrents"]["pivots"] for m in p["mots"]]
        assert len(rangs) == len(lignes) > 0
        for (pivot, m), ligne in zip(rangs, lignes):
            assert [pivot.encode(), octets_json(m["mot"])] == [ligne[0], champ_tsv(ligne[1])], (m, ligne)
            assert [m["cofrequence"], m["frequence"]] == [int(ligne[2]), int(ligne[3])], (m, ligne)
            assert f'{m["score"]:+.2f}' == ligne[4].decode() and f'{m["distance"]:.2f}' == ligne[5].decode()
        # The concordance, on every path: one loop, ranges on several threads, a pipe, sorted,
        # a corpus (with the column of the texts).
        h = os.path.join(dossier, "hostile")
        for chemins, entree, plus in (([a], None, ["-j", "1"]), ([a], None, ["-j", "4", "--taille-de-plage=8"]),
                                      (["-"], TEXTES["prose"], []), ([a], None, ["--tri=1D", "-j", "4"]),
                                      ([a, h, b], None, ["-n", "3"]), ([h], None, ["-k", "\"a\""])):
            arguments = ["-L", "-i", "-k", "chat", "-k", "l'"] + plus + chemins
            def sortie(forme):
                r = subprocess.run([PROGRAMME, forme] + arguments, input=entree, capture_output=True, check=False)
                assert r.returncode == 0, (arguments, r.stderr)
                return r.stdout
            d = json.loads(sortie("--json"))
            lignes = [l.split(b"\t") for l in sortie("-t").split(b"\n")[1:-1]]
            assert len(d["concordance"]) == len(lignes), arguments
            for entree_json, ligne in zip(d["concordance"], lignes):
                champs = ["ligne", "octet", "avant", "occurrence", "apres"]
                if "texte" in entree_json:
                    champs = ["texte"] + champs
                valeurs = [str(entree_json[c]).encode() if isinstance(entree_json[c], int) else octets_json(entree_json[c])
                           for c in champs]
                assert valeurs == [champ_tsv(x) for x in ligne], (entree_json, ligne)
        # Partial counts merged: the document of the whole text.
        partiels = []
        for chemin in (a, b):
            partiels.append(chemin + ".partiel")
            with open(partiels[-1], "wb") as f:
                f.write(lancer(["-P", "-L", "-i", "-s", "2", chemin]))
        comparer("fusion", ["-L", "-i"], lancer(["--fusionner", "--json"] + STATISTIQUES + partiels),
                 lancer(["--fusionner", "-t"] + STATISTIQUES + partiels))
        # Grouped, each word's forms are an array of objects.
        d = json.loads(lancer(["--json", "-L", "--racines", "-f", os.path.join(dossier, "prose")]))
        assert d["frequences"][0]["formes"][0] == {"forme": "chat", "nombre": 4}, d["frequences"][0]
        # The parts: each one's statistics in its object, the whole's after them, a word's course
        # and the lexical table; in a report and in a merge alike.
        textes = [a, h, b]
        comparer_les_parties(["-L", "-i"], len(textes), lambda forme, arguments: lancer([forme] + arguments + textes))
        partiels = []
        for chemin in textes:
            partiels.append(chemin + ".partiel")
            with open(partiels[-1], "wb") as f:
                f.write(lancer(["-P", "-L", "-i", chemin]))
        comparer_les_parties([], len(partiels),
                             lambda forme, arguments: lancer(["--fusionner", forme] + arguments + partiels))
        # With what it does not write, or with another form, it is refused.
        for refus in (["-t"], ["-g"], ["-P"], ["--html"]):
            r = subprocess.run([PROGRAMME, "--json", "-f"] + refus + [a], capture_output=True, check=False)
            assert r.returncode == 2 and r.stdout == b"", (refus, r)
    print("json : tout concorde")


main()
