#!/usr/bin/python3
"""Le comptage d'un texte sur une grappe Dask locale de 4 processus, contre stats-texte sur le
fichier entier, octet pour octet : la règle des octets, puis -L -i, puis -L -i avec les
segments ; puis un travailleur tué pendant le comptage, sans que le résultat change.

    dask_test.py STATS_TEXTE
Code de retour 77 (ignoré par CTest) quand Dask manque : paquet Debian python3-distributed.
"""

import os
import random
import signal
import subprocess
import sys
import tempfile
import time

ICI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(ICI, "..", "scripts"))

try:
    from dask.distributed import Client, LocalCluster, wait
except ImportError:
    print("ignoré : Dask manque (paquet Debian python3-distributed)")
    sys.exit(77)

import compter_sur_dask  # noqa: E402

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


def entier(programme, regle, fichier, segments=()):
    return subprocess.run([programme, *regle, *STATISTIQUES, *segments, fichier], capture_output=True,
                          check=True).stdout


def par_dask(client, programme, regle, fichier, attente=0.0, tuer=False, segments=()):
    taches = compter_sur_dask.soumettre(client, programme, [*regle, *segments], [fichier], 16, attente)
    if tuer:
        # Once some ranges are done and others run, one worker goes, its work with it.
        while not any(t.done() for t in taches):
            time.sleep(0.05)
        pids = client.run(os.getpid)
        os.kill(next(iter(pids.values())), signal.SIGKILL)
    fusion = compter_sur_dask.fusionner(programme, [*STATISTIQUES, *segments], client.gather(taches),
                                        capture_output=True)
    return fusion.stdout if fusion.returncode == 0 else fusion.stderr


def main():
    programme = os.path.abspath(sys.argv[1])
    echecs = 0
    with tempfile.TemporaryDirectory() as dossier:
        fichier = os.path.join(dossier, "texte.txt")
        texte(fichier, 50_000_000)
        grappe = LocalCluster(n_workers=4, threads_per_worker=1, processes=True, dashboard_address=None)
        client = Client(grappe)
        try:
            for regle in ([], ["-L", "-i"]):
                attendu = entier(programme, regle, fichier)
                obtenu = par_dask(client, programme, regle, fichier)
                etat = "ok" if obtenu == attendu else "DIFFÉRENT"
                echecs += obtenu != attendu
                print(f"16 plages de 50 Mo, règle {' '.join(regle) or 'des octets'} : {etat}")
            attendu = entier(programme, ["-L", "-i"], fichier, ["-s", "3"])
            obtenu = par_dask(client, programme, ["-L", "-i"], fichier, segments=["-s", "3"])
            etat = "ok" if obtenu == attendu else "DIFFÉRENT"
            echecs += obtenu != attendu
            print(f"16 plages de 50 Mo, segments de 3 mots : {etat}")
            attendu = entier(programme, ["-L", "-i"], fichier)
            obtenu = par_dask(client, programme, ["-L", "-i"], fichier, attente=0.3, tuer=True)
            etat = "ok" if obtenu == attendu else "DIFFÉRENT"
            echecs += obtenu != attendu
            print(f"un travailleur tué pendant le comptage : {etat}")
        finally:
            client.close()
            grappe.close()
        # The script end to end, and a range that fails for good.
        resultat = subprocess.run([sys.executable, os.path.join(ICI, "..", "scripts", "compter_sur_dask.py"),
                                   "--programme", programme, "--plages", "5", "-L", "-m", "-f", "-s", "2",
                                   fichier],
                                  capture_output=True, check=False)
        etat = "ok" if resultat.returncode == 0 and resultat.stdout == subprocess.run(
            [programme, "-L", "-m", "-f", "-s", "2", fichier], capture_output=True, check=True).stdout else "DIFFÉRENT"
        echecs += etat != "ok"
        print(f"le script sur une grappe locale : {etat}")
        # Each text against the corpus, by the script, as the merge of their whole counts gives it.
        textes = [os.path.join(dossier, f"texte-{k}.txt") for k in range(2)]
        for k, chemin in enumerate(textes):
            texte(chemin, 2_000_000 * (k + 1))
        partiels = []
        for chemin in textes:
            partiels.append(chemin + ".partiel")
            with open(partiels[-1], "wb") as sortie:
                subprocess.run([programme, "-L", "-i", "-P", chemin], stdout=sortie, check=True)
        attendu = subprocess.run([programme, "--fusionner", "-n", "30", "--seuil=0", "-S", *partiels], capture_output=True,
                                 check=True).stdout
        resultat = subprocess.run([sys.executable, os.path.join(ICI, "..", "scripts", "compter_sur_dask.py"),
                                   "--programme", programme, "--plages", "3", "-L", "-i", "-n", "30", "--seuil=0", "-S", *textes],
                                  capture_output=True, check=False)
        etat = "ok" if resultat.returncode == 0 and resultat.stdout == attendu and b"Texte " in attendu else "DIFFÉRENT"
        echecs += etat != "ok"
        print(f"les spécificités de deux textes dans leur corpus : {etat}")
        absent = subprocess.run([sys.executable, os.path.join(ICI, "..", "scripts", "compter_sur_dask.py"),
                                 "--programme", os.path.join(dossier, "absent"), "-m", fichier],
                                capture_output=True, check=False)
        etat = "ok" if absent.returncode != 0 and b"absent" in absent.stderr else "ACCEPTÉ"
        echecs += etat != "ok"
        print(f"une plage qui échoue pour de bon : {etat}")
    print(f"{7 - echecs} passed, {echecs} failed")
    return 1 if echecs else 0


if __name__ == "__main__":
    sys.exit(main())
