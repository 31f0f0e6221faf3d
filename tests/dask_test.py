#!/usr/bin/python3
"""Le comptage d'un texte sur une grappe Dask, contre stats-texte sur le fichier entier, octet
pour octet : 256 plages réunies en quatre niveaux sur une grappe locale de 4 processus, règle
des octets puis -L -i, les segments, un travailleur tué pendant les réunions ; puis une vraie
grappe (un ordonnanceur et trois travailleurs lancés à part) ; puis le script lui-même, ses
options et ses refus.

    dask_test.py STATS_TEXTE
Code de retour 77 (ignoré par CTest) quand Dask manque : paquet Debian python3-distributed.
"""

import os
import random
import signal
import socket
import subprocess
import sys
import tempfile
import time

ICI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(ICI, "..", "scripts"))

try:
    from dask.distributed import Client, LocalCluster
except ImportError:
    print("ignoré : Dask manque (paquet Debian python3-distributed)")
    sys.exit(77)

import compter_sur_dask  # noqa: E402

SCRIPT = os.path.join(ICI, "..", "scripts", "compter_sur_dask.py")

STATISTIQUES = ["-c", "-o", "-m", "-f", "-l", "-r"]


def texte(chemin, octets):
    """Environ `octets` octets de français, mots coupés par des lignes, guillemets, élisions."""
    hasard = random.Random(7)
    mots = ["le", "chat", "l'homme", "aujourd\u2019hui", "été", "Été", "porte-monnaie", "qu'il", "«oui»", "Straße",
            "œuvre", "jusqu'à", "a--b", "東京", "2024", "naïve", "ÇA", "e\u0301te\u0301"]
    mots += [f"mot{k}" for k in range(3000)]
    morceaux = []
    taille = 0
    while taille < octets:
        ligne = " ".join(hasard.choice(mots) for _ in range(12)) + hasard.choice([".\n", ", ", " ; ", "\n\n", "\t"])
        morceaux.append(ligne)
        taille += len(ligne.encode())
    with open(chemin, "w", encoding="utf-8") as sortie:
        sortie.write("".join(morceaux))


def entier(programme, options, fichiers):
    return subprocess.run([programme, *options, *fichiers], capture_output=True, check=True).stdout


def script(*arguments):
    return subprocess.run([sys.executable, SCRIPT, *arguments], capture_output=True, check=False)


def port_libre():
    with socket.socket() as prise:
        prise.bind(("127.0.0.1", 0))
        return prise.getsockname()[1]


class Bilan:
    def __init__(self):
        self.reussis = 0
        self.echecs = 0

    def noter(self, quoi, bon):
        print(f"{quoi} : {'ok' if bon else 'ÉCHEC'}")
        self.reussis += bool(bon)
        self.echecs += not bon


def sur_la_grappe_locale(bilan, programme, fichier):
    grappe = LocalCluster(n_workers=4, threads_per_worker=1, processes=True, dashboard_address=None)
    client = Client(grappe)
    try:
        for regle in ([], ["-L", "-i"]):
            sortie, _ = compter_sur_dask.compter(client, programme, regle, STATISTIQUES, [fichier], 256, 4)
            bilan.noter(f"256 plages de 50 Mo en quatre niveaux de réunions, règle {' '.join(regle) or 'des octets'}",
                        sortie == entier(programme, [*regle, *STATISTIQUES], [fichier]))
        sortie, _ = compter_sur_dask.compter(client, programme, ["-L", "-i", "-s", "3"], [*STATISTIQUES, "-s", "3"],
                                             [fichier], 16, 4)
        bilan.noter("16 plages, segments de 3 mots",
                    sortie == entier(programme, ["-L", "-i", *STATISTIQUES, "-s", "3"], [fichier]))
        cooccurrents = ["-t", "--cooccurrents=le", "--score=ll", "--cofrequence=1"]
        sortie, _ = compter_sur_dask.compter(client, programme, ["-L", "-i", "--cooccurrents=le", "--fenetre=3,2"],
                                             cooccurrents, [fichier], 16, 4)
        bilan.noter("16 plages, les cooccurrents d'un mot",
                    sortie == entier(programme, ["-L", "-i", "--fenetre=3,2", *cooccurrents], [fichier]))
        # Once ranges are done and the first merges run, one worker goes, its work with it.
        taches, etiquettes = compter_sur_dask.soumettre(client, programme, ["-L", "-i"], [fichier], 64, 0.2)
        derniere = compter_sur_dask.arbre(client, programme, STATISTIQUES, taches, etiquettes, 4, 0.2)
        while sum(t.done() for t in taches) < 8:
            time.sleep(0.05)
        pids = client.run(os.getpid)
        os.kill(next(iter(pids.values())), signal.SIGKILL)
        sortie, _ = derniere.result()
        bilan.noter("un travailleur tué pendant les réunions",
                    sortie == entier(programme, ["-L", "-i", *STATISTIQUES], [fichier]))
    finally:
        client.close()
        grappe.close()


def sur_une_vraie_grappe(bilan, programme, fichier):
    """Un ordonnanceur et trois travailleurs, processus à part lancés par les commandes de Dask."""
    port = port_libre()
    adresse = f"tcp://127.0.0.1:{port}"
    dask = [sys.executable, "-m", "dask"]  # the `dask` program, with this Python
    processus = [subprocess.Popen([*dask, "scheduler", "--host", "127.0.0.1", "--port", str(port),
                                   "--dashboard-address", ":0"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)]
    try:
        for _ in range(3):
            processus.append(subprocess.Popen(
                [*dask, "worker", adresse, "--nthreads", "1", "--nworkers", "1",
                 "--no-dashboard", "--host", "127.0.0.1"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        with Client(adresse, timeout="30s") as client:
            client.wait_for_workers(3, timeout=60)
        resultat = script("--ordonnanceur", adresse, "--programme", programme, "--plages", "32", "--eventail", "4",
                          "-L", "-i", "-m", "-f", "-n", "50", fichier)
        bilan.noter("trois travailleurs et un ordonnanceur lancés à part",
                    resultat.returncode == 0
                    and resultat.stdout == entier(programme, ["-L", "-i", "-m", "-f", "-n", "50"], [fichier]))
    finally:
        for p in processus:
            p.terminate()
        for p in processus:
            try:
                p.wait(timeout=20)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


def le_script(bilan, programme, dossier, fichier):
    petit = os.path.join(dossier, "petit.txt")
    texte(petit, 300_000)
    # The options of stats-texte as it takes them, and the result as it gives it.
    resultat = script("--programme", programme, "--plages", "7", "-Li", "-mf", "-n5", "--freq", "-s", "2", petit)
    bilan.noter("le script, avec les options comme stats-texte les prend",
                resultat.returncode == 0
                and resultat.stdout == entier(programme, ["-Li", "-mf", "-n5", "--freq", "-s", "2"], [petit]))
    resultat = script("--programme", programme, "--plages", "7", "-Li", "--cooc", "chat", "--fen=2", "--score", "mi",
                      petit)
    bilan.noter("le script, les cooccurrents",
                resultat.returncode == 0 and b"Cooccurrents de chat" in resultat.stdout
                and resultat.stdout == entier(programme, ["-Li", "--cooccurrents=chat", "--fenetre=2", "--score=mi"],
                                              [petit]))
    # Each text against the corpus, as the merge of their whole counts gives it.
    textes = [os.path.join(dossier, f"texte-{k}.txt") for k in range(2)]
    for k, chemin in enumerate(textes):
        texte(chemin, 1_000_000 * (k + 1))
    partiels = []
    for chemin in textes:
        partiels.append(chemin + ".partiel")
        with open(partiels[-1], "wb") as sortie:
            subprocess.run([programme, "-L", "-i", "-P", chemin], stdout=sortie, check=True)
    attendu = entier(programme, ["--fusionner", "-n", "30", "--seuil=0", "--specificites-des-parties"], partiels)
    resultat = script("--programme", programme, "--plages", "3", "--eventail", "2", "-L", "-i", "-n", "30",
                      "--seuil=0", "-S", *textes)
    bilan.noter("les spécificités de deux textes dans leur corpus",
                resultat.returncode == 0 and resultat.stdout == attendu and b"Partie " in attendu)
    attendu = entier(programme, ["--fusionner", "-n", "20", "--evolution=le", "--tableau"], partiels)
    resultat = script("--programme", programme, "--plages", "3", "--eventail", "2", "-L", "-i", "-n", "20",
                      "--evolution", "le", "--tableau", *textes)
    bilan.noter("le parcours d'un mot et le tableau lexical des fichiers",
                resultat.returncode == 0 and resultat.stdout == attendu and b"\ttotal\n" in attendu)
    # Parts marked by key lines, which the ranges cut anywhere.
    marques = os.path.join(dossier, "marques.txt")
    with open(marques, "w", encoding="utf-8") as sortie:
        for k in range(3000):
            if k % 700 == 0:
                sortie.write(f"**** *auteur_a{k % 3} *annee_{k}\n" if k % 1400 else f"<auteur=a{k % 3}>\n")
            sortie.write(f"le mot {k % 17} et l'autre mot {k % 5}\n")
    attendu = entier(programme, ["-L", "-f", "-n", "5", "--parties=auteur"], [marques])
    resultat = script("--programme", programme, "--plages", "5", "--eventail", "2", "-L", "-f", "-n", "5",
                      "--parties=auteur", marques)
    bilan.noter("les parties de lignes de clés",
                resultat.returncode == 0 and resultat.stdout == attendu and attendu.count(b"Partie ") == 3)
    absent = script("--programme", os.path.join(dossier, "absent"), "-m", petit)
    bilan.noter("une plage qui échoue pour de bon",
                absent.returncode == 1 and absent.stderr.count(b"\n") == 1 and b"absent" in absent.stderr)
    # A merge refused names the count by what it holds, not by a temporary file gone since.
    try:
        compter_sur_dask.lancer_fusion(programme, ["-P"], ["réunion 2.7"], [b"pas un comptage\n"])
        message = ""
    except compter_sur_dask.PlageEnEchec as echec:
        message = str(echec)
    bilan.noter("une réunion refusée, nommée", message.startswith("réunion 2.7:1: ce n'est pas un comptage partiel"))
    # What cannot be counted: one line, a non-zero status, no traceback, no cluster started.
    os.mkdir(os.path.join(dossier, "rep"))
    for arguments, attendu in [
        (["-m", os.path.join(dossier, "manque.txt")], b"manque.txt: fichier absent"),
        (["-m", os.path.join(dossier, "rep")], b"rep: ni un fichier ordinaire"),
        (["-m", petit, petit], b"petit.txt: donn\xc3\xa9 deux fois"),
        (["--plages", "0", "-m", petit], b"--plages: un nombre entier positif, et non 0"),
        (["--plages", "-3", "-m", petit], b"--plages"),
        (["--eventail", "1", "-m", petit], b"--eventail: au moins 2"),
        (["-m", "-x", petit], b"option inconnue : -x"),
        (["--ordonnanceur", "tcp://127.0.0.1:1", "-m", petit], b"l'ordonnanceur ne r\xc3\xa9pond pas"),
        (["--ordonnanceur", "nonsense", "-m", petit], b"adresse d'ordonnanceur illisible"),
        (["--ordonnanceur", "http://127.0.0.1:1", "-m", petit], b"adresse d'un ordonnanceur Dask"),
        (["--travailleurs", "100000", "-m", petit], b"--forcer"),
        # stats-texte's own options, checked by stats-texte before anything starts.
        (["-n", "x", "-m", petit], b"-n attend un nombre entier"),
        (["-s", "99", "-m", petit], b"-s attend un nombre de mots"),
        (["-e", "klingon", "-m", petit], b"encodage inconnu : klingon"),
        (["-t", "-g", "-f", petit], b"-g et -t ne vont pas ensemble"),
    ]:
        resultat = script("--programme", programme, *arguments)
        bilan.noter(f"refusé : {' '.join(arguments[:-1])}",
                    resultat.returncode != 0 and attendu in resultat.stderr and b"Traceback" not in resultat.stderr
                    and resultat.stderr.count(b"\n") == 1)


def main():
    programme = os.path.abspath(sys.argv[1])
    bilan = Bilan()
    with tempfile.TemporaryDirectory() as dossier:
        fichier = os.path.join(dossier, "texte.txt")
        texte(fichier, 50_000_000)
        sur_la_grappe_locale(bilan, programme, fichier)
        sur_une_vraie_grappe(bilan, programme, fichier)
        le_script(bilan, programme, dossier, fichier)
    print(f"{bilan.reussis} passed, {bilan.echecs} failed")
    return 1 if bilan.echecs else 0


if __name__ == "__main__":
    sys.exit(main())
