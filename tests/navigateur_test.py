#!/usr/bin/python3
"""The page of --html in a real browser: Debian's chromium, headless, driven through the
DevTools protocol (python3-websocket).  The figures shown are those of -t; a click on the
heading of the left context sorts the concordance as --tri=1G,2G,3G sorts it; typing in the
filter keeps the words that hold what is typed; no script of the hostile text ran, nothing
was requested beyond the page, no error reached the console.  A screenshot of each section
is kept in the folder given.  Skips (77), saying why, without chromium or python3-websocket."""
import base64
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PROGRAMME = os.path.abspath(sys.argv[1])
ARTEFACTS = os.path.abspath(sys.argv[2])
CHROMIUM = shutil.which("chromium")
try:
    import websocket
except ImportError:
    websocket = None

HOSTILE = (b'<script>alert(1)</script> "><img src=x onerror=alert(1)> </style> ]]> '
           b'<svg onload=alert(1)> \xff\xfe \xe2\x80\xaeh\n')
# Whole words around each occurrence, so that the page's contexts are the words of the sort.
PROSE = ("le chat dort ici un beau chat mange là le vieux chat dort encore "
         "été chat noir ete chat blanc zèbre chat gris le chat le chat fin ").encode()


class Navigateur:
    def __init__(self, dossier):
        self.profil = os.path.join(dossier, "profil")
        self.processus = subprocess.Popen(
            [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-extensions",
             "--remote-debugging-port=0", "--user-data-dir=" + self.profil, "--window-size=1000,800", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        port = self.attendre_le_port()
        cible = self.cible(port)
        self.ws = websocket.create_connection(cible, timeout=30)
        self.numero = 0
        self.evenements = []

    def attendre_le_port(self):
        fichier = os.path.join(self.profil, "DevToolsActivePort")
        for _ in range(600):
            if os.path.exists(fichier):
                with open(fichier) as f:
                    lignes = f.read().split("\n")
                if lignes and lignes[0].isdigit():
                    return int(lignes[0])
            time.sleep(0.05)
        raise RuntimeError("chromium n'a pas ouvert son port DevTools")

    def cible(self, port):
        import urllib.request
        for _ in range(100):
            with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port) as r:
                pages = [c for c in json.load(r) if c["type"] == "page"]
            if pages:
                return pages[0]["webSocketDebuggerUrl"]
            time.sleep(0.05)
        raise RuntimeError("aucune page dans chromium")

    def commande(self, methode, **parametres):
        self.numero += 1
        self.ws.send(json.dumps({"id": self.numero, "method": methode, "params": parametres}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == self.numero:
                assert "error" not in message, (methode, message)
                return message.get("result", {})
            self.evenements.append(message)

    def attendre(self, methode):
        while True:
            for e in self.evenements:
                if e.get("method") == methode:
                    return e
            self.evenements.append(json.loads(self.ws.recv()))

    def evaluer(self, expression):
        r = self.commande("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        assert "exceptionDetails" not in r, r
        return r["result"].get("value")

    def cliquer(self, selecteur):
        boite = self.evaluer("(() => { const e = document.querySelector(%s); e.scrollIntoView({block: 'center'});"
                             " const r = e.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()"
                             % json.dumps(selecteur))
        for genre in ("mousePressed", "mouseReleased"):
            self.commande("Input.dispatchMouseEvent", type=genre, x=boite[0], y=boite[1], button="left", clickCount=1)

    def photographier(self, selecteur, chemin):
        boite = self.evaluer("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                             " return [r.x + window.scrollX, r.y + window.scrollY, r.width, r.height]; })()"
                             % json.dumps(selecteur))
        image = self.commande("Page.captureScreenshot", format="png", captureBeyondViewport=True,
                              clip={"x": boite[0], "y": boite[1], "width": max(1, boite[2]),
                                    "height": max(1, min(boite[3], 4000)), "scale": 1})
        with open(chemin, "wb") as f:
            f.write(base64.b64decode(image["data"]))

    def fermer(self):
        """The browser and every process it started (renderers, zygote), which write to the
        profile until they are gone."""
        try:
            self.ws.close()
        finally:
            try:
                os.killpg(self.processus.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.processus.wait()
            for _ in range(200):
                try:
                    os.killpg(self.processus.pid, 0)
                except ProcessLookupError:
                    break
                time.sleep(0.05)


def lancer(arguments):
    r = subprocess.run([PROGRAMME] + arguments, capture_output=True, check=True)
    return r.stdout


def main():
    if CHROMIUM is None or websocket is None:
        print("ignoré : il faut chromium et python3-websocket (paquets Debian chromium, python3-websocket)")
        return 77
    os.makedirs(ARTEFACTS, exist_ok=True)
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as dossier:
        texte = os.path.join(dossier, "texte.txt")
        with open(texte, "wb") as f:
            f.write(PROSE * 4 + b"\n" + HOSTILE)
        reference = os.path.join(dossier, "reference.txt")
        with open(reference, "wb") as f:
            f.write(b"le chien dort et le chien mange ici " * 30)
        arguments = ["-L", "-i", "-c", "-o", "-m", "-f", "-l", "-r", "-s", "2", "-S", reference, "--seuil=0",
                     "--cooccurrents=chat", "--cofrequence=1", "-k", "chat", "--contexte=3"]
        page = os.path.join(dossier, "rapport.html")
        with open(page, "wb") as f:
            f.write(lancer(["--html"] + arguments + [texte]))
        adresse = "file://" + page
        navigateur = Navigateur(dossier)
        try:
            for domaine in ("Page", "Runtime", "Log", "Network"):
                navigateur.commande(domaine + ".enable")
            navigateur.commande("Page.navigate", url=adresse)
            navigateur.attendre("Page.loadEventFired")

            # The figures shown are those of -t.
            tsv = lancer(["-t", "-L", "-i", "-m", "-f", texte]).decode().split("\n")
            mots = next(l.split("\t")[1] for l in tsv if l.startswith("mots\t"))
            assert navigateur.evaluer("document.querySelector('#mots [data-nom=mots]').textContent") == mots
            rangees = [l.split("\t") for l in tsv[tsv.index("mot\tnombre\tpourcentage") + 1:] if l]
            montrees = navigateur.evaluer("Array.from(document.querySelectorAll('#table-frequences tbody tr'))"
                                          ".map(r => Array.from(r.cells).map(c => c.textContent))")
            assert montrees == rangees[:100], (montrees, rangees)

            # A click on the left context's heading sorts as the program's own sort does.
            navigateur.cliquer("#table-concordance th[data-colonne=avant] button")
            octets = navigateur.evaluer("Array.from(document.querySelectorAll('#table-concordance tbody tr'))"
                                        ".map(r => r.cells[1].textContent)")
            trie = lancer(["-t", "-L", "-i", "-k", "chat", "--contexte=3", "--tri=1G,2G,3G", texte]).decode()
            attendus = [l.split("\t")[1] for l in trie.split("\n")[1:] if l]
            assert octets == attendus, (octets, attendus)
            assert navigateur.evaluer(
                "document.querySelector('#table-concordance th[data-colonne=avant]').getAttribute('aria-sort')"
            ) == "ascending"

            # Typing in the filter keeps the words that hold what is typed.
            navigateur.cliquer("input.filtre[data-table=table-frequences]")
            navigateur.commande("Input.insertText", text="ha")
            visibles = navigateur.evaluer("Array.from(document.querySelectorAll('#table-frequences tbody tr'))"
                                          ".filter(r => !r.hidden).map(r => r.cells[0].textContent)")
            assert visibles == [r[0] for r in rangees[:100] if "ha" in r[0]] and visibles, visibles

            # Nothing of the text ran, nothing else was loaded, nothing went wrong.
            assert navigateur.evaluer("document.scripts.length") == 1
            assert navigateur.evaluer("document.querySelectorAll('img, main script, main style').length") == 0
            sections = navigateur.evaluer("Array.from(document.querySelectorAll('main > section')).map(s => s.id)")
            assert {"caracteres", "occurrences", "mots", "frequences", "longueur", "resume", "segments-2",
                    "specificites", "cooccurrents", "concordance"} <= set(sections), sections
            for nom in sections:
                navigateur.photographier("#" + nom, os.path.join(ARTEFACTS, "page-%s.png" % nom))
            navigateur.evaluer("new Promise(r => setTimeout(r, 200))")
            evenements = navigateur.evenements
            dialogues = [e for e in evenements if e.get("method") == "Page.javascriptDialogOpening"]
            assert not dialogues, dialogues
            requetes = [e["params"]["request"]["url"] for e in evenements
                        if e.get("method") == "Network.requestWillBeSent"]
            assert requetes == [adresse], requetes
            erreurs = [e for e in evenements
                       if e.get("method") == "Runtime.exceptionThrown"
                       or (e.get("method") == "Runtime.consoleAPICalled" and e["params"]["type"] in ("error", "assert"))
                       or (e.get("method") == "Log.entryAdded" and e["params"]["entry"]["level"] == "error")]
            assert not erreurs, erreurs
            # The parts: each one's section, a word's course, the lexical table, drawn without error.
            parties = []
            for k in range(3):
                parties.append(os.path.join(dossier, "partie%d.txt" % k))
                with open(parties[-1], "wb") as f:
                    f.write(PROSE * (k + 1) + b"chien " * k)
            page = os.path.join(dossier, "parties.html")
            with open(page, "wb") as f:
                f.write(lancer(["--html", "-L", "-i", "--parties", "-f", "-n", "5", "--evolution=chien", "--tableau"]
                               + parties))
            navigateur.evenements.clear()
            navigateur.commande("Page.navigate", url="file://" + page)
            navigateur.attendre("Page.loadEventFired")
            points = navigateur.evaluer("document.querySelectorAll('#evolution circle').length")
            assert points == 3, points
            for nom in ("evolution", "tableau-mots"):
                navigateur.photographier("#" + nom, os.path.join(ARTEFACTS, "parties-%s.png" % nom))
            assert not [e for e in navigateur.evenements if e.get("method") in ("Runtime.exceptionThrown",
                                                                                  "Page.javascriptDialogOpening")]
            assert not [e for e in navigateur.evenements
                        if e.get("method") == "Log.entryAdded" and e["params"]["entry"]["level"] == "error"]
        finally:
            navigateur.fermer()
    print("page vérifiée dans", CHROMIUM, "; photographies dans", ARTEFACTS)
    return 0


if __name__ == "__main__":
    sys.exit(main())
