#!/usr/bin/python3
"""--html against -t: for several texts (hostile ones among them) and several rules, each
table of the page holds the rows of -t and each figure its value; the page's policy names
the hashes of its own style and script and nothing else; no markup of the text becomes an
element or an attribute; the parts (their statistics, their specificities, a word's course,
the lexical table); the default page, an empty text, a word of 1 MB and a corpus of 10,000
files."""
import base64
import hashlib
import html.parser
import os
import re
import subprocess
import sys
import tempfile

from tsv import champ_tsv

PROGRAMME = os.path.abspath(sys.argv[1])

TEXTES = {
    "prose": "Le chat dort. Le chat mange, le chat dort.\nL'été, l'homme et LE CHAT.\n".encode(),
    "hostile": b'<script>alert(1)</script> "><img src=x onerror=alert(1)> b\\c d\x01e\x7f \xff\xfe '
               b'f\xe2\x80\xa8g \xe2\x80\xaeh \xc2\x85i </style> ]]> &amp; \'q\'\n"a"\n',
    "vide": b"",
    "tabulations": b"un\tdeux\ttrois un\r\ndeux\n",
}
REGLES = [[], ["-L"], ["-L", "-i"], ["-u"]]
BIDI = {0x061C, 0x200E, 0x200F, 0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069}
# The elements that the page is made of; a text can add none.
ELEMENTS = {"html", "head", "meta", "title", "style", "body", "header", "h1", "h2", "h3", "p", "main", "section",
            "svg", "g", "text", "rect", "line", "table", "thead", "tbody", "tr", "th", "td", "input", "dl", "dt",
            "dd", "span", "script", "polyline", "circle"}


def lancer(arguments, dossier=None):
    r = subprocess.run([PROGRAMME] + arguments, capture_output=True, check=False, cwd=dossier)
    assert r.returncode == 0, (arguments, r.stderr)
    return r.stdout


def lisible(octets):
    """A text as the page shows it: what would act on a terminal escaped."""
    sortie, i = [], 0
    while i < len(octets):
        for n in (1, 2, 3, 4):
            try:
                c = octets[i:i + n].decode("utf-8")
                break
            except UnicodeDecodeError:
                c = None
        if c is None:
            sortie.append("\\x%02X" % octets[i])
            i += 1
            continue
        i += n
        p = ord(c)
        if c in "\n\t\r":
            sortie.append({"\n": "\\n", "\t": "\\t", "\r": "\\r"}[c])
        elif p < 0x20 or p == 0x7F:
            sortie.append("\\x%02X" % p)
        elif 0x80 <= p < 0xA0:
            sortie.append("\\u00%02X" % p)
        elif p in BIDI:
            sortie.append("\\u%04X" % p)
        else:
            sortie.append(c)
    return "".join(sortie)


class Page(html.parser.HTMLParser):
    """The tables by id (or in order), the figures by name, every element and attribute."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tables, self.anonymes, self.chiffres, self.elements, self.attributs = {}, [], {}, [], []
        self.scripts, self.styles, self.politique = [], [], None
        self.table = self.rangee = self.cellule = self.chiffre = None
        self.dans = None

    def handle_starttag(self, balise, attributs):
        a = dict(attributs)
        self.elements.append(balise)
        self.attributs += [nom for nom, _ in attributs]
        if balise == "meta" and a.get("http-equiv") == "Content-Security-Policy":
            self.politique = a["content"]
        if balise in ("script", "style"):
            self.dans, self.texte = balise, ""
        if balise == "table":
            self.table = []
            (self.tables.__setitem__(a["id"], self.table) if "id" in a else self.anonymes.append(self.table))
        if balise == "tr" and self.table is not None:
            self.rangee = []
        if balise in ("td", "th") and self.rangee is not None:
            self.cellule = ""
        if "data-nom" in a:
            self.chiffre, self.texte = a["data-nom"], ""

    def handle_endtag(self, balise):
        if balise in ("script", "style") and self.dans == balise:
            (self.scripts if balise == "script" else self.styles).append(self.texte)
            self.dans = None
        if balise in ("td", "th") and self.cellule is not None:
            self.rangee.append(self.cellule)
            self.cellule = None
        if balise == "tr" and self.rangee is not None:
            self.table.append(self.rangee)
            self.rangee = None
        if balise == "table":
            self.table = None
        if balise in ("p", "dd") and self.chiffre is not None:
            self.chiffres[self.chiffre] = self.texte
            self.chiffre = None

    def handle_data(self, donnees):
        if self.cellule is not None:
            self.cellule += donnees
        if self.dans is not None or self.chiffre is not None:
            self.texte += donnees


def lire_page(octets):
    page = Page()
    page.feed(octets.decode("utf-8"))
    page.close()
    return page


def empreinte(texte):
    return "'sha256-" + base64.b64encode(hashlib.sha256(texte.encode()).digest()).decode() + "'"


def verifier_la_page(page):
    """One style and one script, those the policy names; nothing loaded; no element or handler
    of the text's."""
    assert len(page.scripts) == 1 and len(page.styles) == 1, (len(page.scripts), len(page.styles))
    politique = dict(p.strip().split(" ", 1) for p in page.politique.split(";"))
    assert politique["default-src"] == "'none'" and politique["img-src"] == "'none'", page.politique
    assert politique["script-src"] == empreinte(page.scripts[0]), ("script", empreinte(page.scripts[0]))
    assert politique["style-src"] == empreinte(page.styles[0]), ("style", empreinte(page.styles[0]))
    assert set(page.elements) <= ELEMENTS, set(page.elements) - ELEMENTS
    assert not [a for a in page.attributs if a.startswith("on")], page.attributs


def rangees_tsv(sortie, en_tete, utf8=False):
    """The rows of -t under the header `en_tete`, fields read back and shown as the page shows
    them; under -u, a character is escaped already, its backslash doubled."""
    lignes = sortie.split(b"\n")[:-1]
    debut = lignes.index(en_tete)
    rangees = []
    for ligne in lignes[debut + 1:]:
        champs = ligne.split(b"\t")
        if len(champs) != len(en_tete.split(b"\t")) or champs[1:] == [b"nombre", b"pourcentage"]:
            break
        rangees.append([c.decode().replace("\\\\", "\\") if utf8 and k == 0 else lisible(champ_tsv(c))
                        for k, c in enumerate(champs)])
    return rangees


def verifier_contre_tsv(octets, regle, dossier):
    chemin = os.path.join(dossier, "texte")
    with open(chemin, "wb") as f:
        f.write(octets)
    page = lire_page(lancer(["--html"] + regle + ["-c", "-o", "-m", "-f", "-l", "-r", "-s", "2", chemin]))
    verifier_la_page(page)
    tsv = lancer(["-t"] + regle + ["-c", "-o", "-m", "-f", "-l", "-r", "-s", "2", chemin])
    for id_table, en_tete in (("table-occurrences", b"caractere\tnombre\tpourcentage"),
                              ("table-frequences", b"mot\tnombre\tpourcentage"),
                              ("table-segments-2", b"segment\tnombre\tpourcentage")):
        tete = page.tables[id_table][0]
        assert tete == en_tete.decode().split("\t"), (id_table, tete)
        attendues = rangees_tsv(tsv, en_tete, "-u" in regle and id_table == "table-occurrences")[:100]
        assert page.tables[id_table][1:] == attendues, (regle, id_table, page.tables[id_table][1:], attendues)
    scalaires = {}
    for ligne in tsv.split(b"\n")[:-1]:
        champs = ligne.split(b"\t")
        if champs[0] in (b"caracteres", b"mots", b"longueur", b"lignes", b"mots_distincts", b"hapax"):
            scalaires.setdefault(champs[0].decode(), champs[1].decode())
    for nom, valeur in scalaires.items():
        assert page.chiffres[nom] == valeur, (regle, nom, page.chiffres[nom], valeur)


def verifier_concordance_et_analyses(dossier):
    """The concordance, the specificities and the co-occurrents: the rows of -t."""
    texte = os.path.join(dossier, "prose")
    reference = os.path.join(dossier, "reference")
    with open(texte, "wb") as f:
        f.write(TEXTES["prose"] * 3 + TEXTES["hostile"])
    with open(reference, "wb") as f:
        f.write(b"le chien dort et le chien mange. " * 20)
    for arguments, id_table, en_tete in (
            (["-L", "-i", "-k", "chat", "--tri=1D"], "table-concordance", b"ligne\toctet\tavant\toccurrence\tapr\xc3\xa8s"),
            (["-L", "-i", "-S", reference], "table-specificites", b"mot\tnombre\treference\tattendu\tspecificite")):
        page = lire_page(lancer(["--html"] + arguments + [texte]))
        verifier_la_page(page)
        attendues = rangees_tsv(lancer(["-t"] + arguments + [texte]), en_tete)
        assert page.tables[id_table][1:] == attendues, (arguments, page.tables[id_table][1:], attendues)
    arguments = ["-L", "-i", "--cooccurrents=chat", "--cofrequence=1", "--seuil=0"]
    page = lire_page(lancer(["--html"] + arguments + [texte]))
    attendues = [r[1:] for r in rangees_tsv(lancer(["-t"] + arguments + [texte]),
                                            b"pivot\tmot\tcofrequence\tfrequence\tscore\tdistance")]
    assert page.anonymes[0][1:] == attendues and attendues, (page.anonymes, attendues)
    # Under the lines, where each word lives: its occurrences, all of them, in its strip's cells.
    brute = lancer(["--html", "-L", "-i", "-k", "chat", "-k", "le", "-n", "2", texte]).decode()
    for mot in ("chat", "le"):
        lignes = rangees_tsv(lancer(["-t", "-L", "-i", "-k", mot, texte]), b"ligne\toctet\tavant\toccurrence\tapr\xc3\xa8s")
        bande = re.search(r"<g><title>%s : (\d+) occurrences</title>(.*?)</g>" % mot, brute)
        cases = sum(int(n) for n in re.findall(r"<title>(\d+)</title></rect>", bande.group(2)))
        assert int(bande.group(1)) == cases == len(lignes) > 2, (mot, bande.group(1), cases, len(lignes))
    # Two texts of a corpus: the text named in its column, and a strip for each under its name.
    brute = lancer(["--html", "-k", "chat", texte, texte])
    page = lire_page(brute)
    assert page.tables["table-concordance"][0][0] == "texte"
    assert {r[0] for r in page.tables["table-concordance"][1:]} == {texte}
    assert brute.count(b"<h3>") == 2 and brute.count(b"<g><title>chat : ") == 2


def verifier_les_parties(dossier):
    """Each part's tables, a word's course and the lexical table: the rows of -t."""
    noms = []
    for k, octets in enumerate((TEXTES["prose"], TEXTES["hostile"], b"le chat et le chien. le chien dort.\n")):
        noms.append(os.path.join(dossier, "partie%d" % k))
        with open(noms[-1], "wb") as f:
            f.write(octets)
    regle = ["-L", "-i"]
    # Each part's ranking in its own section, then the whole's under the names of the page.
    page = lire_page(lancer(["--html"] + regle + ["--parties", "-f"] + noms))
    verifier_la_page(page)
    tsv = lancer(["-t"] + regle + ["--parties", "-f"] + noms)
    rangees = rangees_tsv(tsv, b"partie\tmot\tnombre\tpourcentage")
    for k, nom in enumerate(noms):
        attendues = [r[1:] for r in rangees if r[0] == lisible(nom.encode())]
        assert page.anonymes[k][1:] == attendues[:100], (nom, page.anonymes[k][1:], attendues)
    assert page.tables["table-frequences"][1:] == [r[1:] for r in rangees if r[0] == "*"][:100]
    # The course of two words, then the lexical table.
    arguments = regle + ["--evolution=chat", "--evolution=chien"] + noms
    page = lire_page(lancer(["--html"] + arguments))
    verifier_la_page(page)
    attendues = rangees_tsv(lancer(["-t"] + arguments), b"mot\tpartie\tnombre\tmots\tfrequence\tspecificite")
    assert [r for t in page.anonymes for r in t[1:]] == attendues, (page.anonymes, attendues)
    arguments = regle + ["--tableau", "-n", "5"] + noms
    page = lire_page(lancer(["--html"] + arguments))
    en_tete = b"\t".join([b"mot"] + [n.encode() for n in noms] + [b"total"])
    attendues = rangees_tsv(lancer(["-t"] + arguments), en_tete)
    assert page.tables["table-tableau-mots"][0] == [lisible(c) for c in en_tete.split(b"\t")]
    assert page.tables["table-tableau-mots"][1:] == attendues and len(attendues) == 5, attendues
    # Each part's specificities under its name.
    arguments = regle + ["--specificites-des-parties", "--seuil=0"] + noms
    page = lire_page(lancer(["--html"] + arguments))
    attendues = rangees_tsv(lancer(["-t"] + arguments), b"partie\tmot\tnombre\treference\tattendu\tspecificite")
    for k, nom in enumerate(noms):
        assert page.anonymes[k][1:] == [r[1:] for r in attendues if r[0] == lisible(nom.encode())][:100], nom


def verifier_la_page_par_defaut(dossier):
    texte = os.path.join(dossier, "prose")
    with open(texte, "wb") as f:
        f.write(TEXTES["prose"] * 50)
    page = lire_page(lancer(["--html", "-L", "-i", texte]))
    verifier_la_page(page)
    for id_table in ("table-occurrences", "table-frequences", "table-segments-2", "table-segments-3"):
        assert id_table in page.tables, (id_table, page.tables.keys())
    assert page.chiffres["mots"] == lancer(["-t", "-L", "-i", "-m", texte]).split(b"\t")[1].strip().decode()
    attendues = rangees_tsv(lancer(["-t", "-L", "-i", "-s", "3", texte]), b"segment\tnombre\tpourcentage")
    assert page.tables["table-segments-3"][1:] == attendues[:100]
    # A corpus's default page: its segments of three words too, those of the whole.
    autre = os.path.join(dossier, "autre")
    with open(autre, "wb") as f:
        f.write(b"le chat dort encore. " * 7)
    page = lire_page(lancer(["--html", "-L", "-i", texte, autre]))
    attendues = rangees_tsv(lancer(["-t", "-L", "-i", "-s", "3", texte, autre]), b"segment\tnombre\tpourcentage")
    assert page.tables["table-segments-3"][1:] == attendues[:100] and attendues
    # A hundred rows unless -n.
    mots = " ".join("m%d" % k for k in range(300)).encode()
    with open(texte, "wb") as f:
        f.write(mots)
    page = lire_page(lancer(["--html", "-f", texte]))
    assert len(page.tables["table-frequences"]) == 101
    page = lire_page(lancer(["--html", "-f", "-n", "250", texte]))
    assert len(page.tables["table-frequences"]) == 251


def verifier_les_cas_limites(dossier):
    # A word of 1 MB is in its cell whole, and cut in its picture.
    texte = os.path.join(dossier, "long")
    with open(texte, "wb") as f:
        f.write(b"a" * (1 << 20) + b" b")
    page = lire_page(lancer(["--html", "-f", texte]))
    assert {r[0] for r in page.tables["table-frequences"][1:]} == {"a" * (1 << 20), "b"}
    # A corpus of 10,000 files makes one page.
    corpus = os.path.join(dossier, "corpus")
    os.mkdir(corpus)
    noms = []
    for k in range(10000):
        noms.append("t%05d" % k)
        with open(os.path.join(corpus, noms[-1]), "wb") as f:
            f.write(b"le mot %d et le chat\n" % k)
    page = lire_page(lancer(["--html", "-m", "-f"] + noms, corpus))
    verifier_la_page(page)
    assert page.chiffres["mots"] == "60000", page.chiffres


def verifier_les_refus():
    for arguments in (["--html", "-t", "-f"], ["--html", "--json", "-f"], ["--html", "-g", "-f"],
                      ["--html", "-P"]):
        r = subprocess.run([PROGRAMME] + arguments + ["/dev/null"], capture_output=True, check=False)
        assert r.returncode == 2 and r.stdout == b"", (arguments, r.returncode, r.stdout)


def main():
    with tempfile.TemporaryDirectory() as dossier:
        for octets in TEXTES.values():
            for regle in REGLES:
                verifier_contre_tsv(octets, regle, dossier)
        verifier_concordance_et_analyses(dossier)
        verifier_les_parties(dossier)
        verifier_la_page_par_defaut(dossier)
        verifier_les_cas_limites(dossier)
    verifier_les_refus()


if __name__ == "__main__":
    main()
