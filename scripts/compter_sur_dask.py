#!/usr/bin/python3
"""Compte un corpus sur une grappe Dask avec stats-texte.

Chaque fichier est coupé en plages d'octets ; chaque plage est comptée par un travailleur de
la grappe (« stats-texte --partiel --plage=DEBUT:FIN FICHIER », lu là où le fichier se
trouve), puis les comptages partiels sont réunis ici par « stats-texte --fusionner », qui
écrit les statistiques demandées : octet pour octet ce que stats-texte écrit sur le corpus
entier.  Une plage qui échoue est recomptée par Dask ; une plage qui échoue pour de bon fait
échouer le tout, avec son message et un code de retour non nul.

    compter_sur_dask.py [--ordonnanceur ADRESSE] [--plages N] [--travailleurs N]
                        [-L] [-i] [-u] [-e NOM] [-S] STATISTIQUE... FICHIER...

-s N (--segments=N) fait compter aux travailleurs les segments de N mots, que la réunion
classe comme stats-texte -s N sur le corpus entier.  -S (--specificites), sans référence,
écrit après les statistiques les spécificités de chaque fichier contre le corpus qu'ils
forment ensemble, comme « stats-texte --fusionner -S » ; --seuil=S les filtre.

Sans --ordonnanceur, une grappe locale de --travailleurs processus est lancée pour l'occasion.
Les travailleurs d'une vraie grappe doivent voir les mêmes fichiers, aux mêmes chemins, et
avoir stats-texte dans leur PATH (ou --programme).
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

STATISTIQUES = ("-c", "-o", "-m", "-f", "-l", "-r", "-t", "-g")
REGLES = ("-L", "-i", "-u")


class PlageEnEchec(RuntimeError):
    """Le comptage d'une plage a échoué : le message de stats-texte."""


def compter_plage(programme, regle, fichier, debut, fin, attente=0.0):
    """Le comptage partiel d'une plage, sur le travailleur qui l'exécute."""
    if attente:
        time.sleep(attente)
    commande = [programme, *regle, "-j", "1", "--partiel", f"--plage={debut}:{fin}", fichier]
    resultat = subprocess.run(commande, capture_output=True, check=False)
    if resultat.returncode != 0:
        raise PlageEnEchec(resultat.stderr.decode(errors="replace").strip() or f"{fichier}: code {resultat.returncode}")
    return resultat.stdout


def plages(taille, nombre):
    """Des coupures régulières ; stats-texte les déplace lui-même là où rien ne change."""
    nombre = max(1, min(nombre, taille)) if taille else 1
    return [(taille * k // nombre, taille * (k + 1) // nombre) for k in range(nombre)]


def soumettre(client, programme, regle, fichiers, nombre, attente=0.0):
    """Une tâche par plage de chaque fichier, dans l'ordre des fichiers puis des plages."""
    taches = []
    for fichier in fichiers:
        for debut, fin in plages(os.path.getsize(fichier), nombre):
            taches.append(
                client.submit(compter_plage, programme, regle, os.path.abspath(fichier), debut, fin, attente,
                              retries=3, pure=False))
    return taches


def fusionner(programme, statistiques, partiels, **sorties):
    """Écrit les statistiques des comptages partiels (ou les rend, avec capture_output=True) ;
    rend le processus achevé de stats-texte --fusionner."""
    with tempfile.TemporaryDirectory(prefix="stats-texte-") as dossier:
        noms = []
        for numero, partiel in enumerate(partiels):
            nom = os.path.join(dossier, f"partiel-{numero:06d}")
            with open(nom, "wb") as sortie:
                sortie.write(partiel)
            noms.append(nom)
        sys.stdout.flush()
        return subprocess.run([programme, "--fusionner", *statistiques, *noms], check=False, **sorties)


def lire_arguments(arguments):
    lecteur = argparse.ArgumentParser(description="Compte un corpus sur une grappe Dask avec stats-texte.")
    lecteur.add_argument("--ordonnanceur", help="adresse de l'ordonnanceur Dask (sinon une grappe locale)")
    lecteur.add_argument("--plages", type=int, default=16, help="plages par fichier (16 par défaut)")
    lecteur.add_argument("--travailleurs", type=int, default=4, help="processus de la grappe locale (4)")
    lecteur.add_argument("--programme", default="stats-texte", help="le programme, sur chaque travailleur")
    connus, reste = lecteur.parse_known_args(arguments)
    regle, statistiques, fichiers = [], [], []
    suivant_est_un_nombre = False
    suivant_est_un_encodage = False
    suivant_est_une_longueur = False
    specificites = False
    for mot in reste:
        if suivant_est_une_longueur:
            # The workers count the segments and the merge ranks them.
            regle += ["-s", mot]
            statistiques += ["-s", mot]
            suivant_est_une_longueur = False
        elif mot == "-s":
            suivant_est_une_longueur = True
        elif mot in ("-S", "--specificites"):
            specificites = True
        elif mot.startswith("--seuil="):
            statistiques.append(mot)
        elif mot == "--seuil":
            statistiques.append(mot)
            suivant_est_un_nombre = True
        elif mot.startswith("--segments=") or (mot.startswith("-s") and len(mot) > 2):
            regle.append(mot)
            statistiques.append(mot)
        elif suivant_est_un_nombre:
            statistiques.append(mot)
            suivant_est_un_nombre = False
        elif suivant_est_un_encodage:
            regle.append(mot)
            suivant_est_un_encodage = False
        elif mot == "-e":
            regle.append(mot)
            suivant_est_un_encodage = True
        elif mot.startswith("--encodage=") or (mot.startswith("-e") and len(mot) > 2):
            regle.append(mot)
        elif mot in REGLES:
            regle.append(mot)
        elif mot in STATISTIQUES:
            statistiques.append(mot)
        elif mot == "-n":
            statistiques.append(mot)
            suivant_est_un_nombre = True
        elif mot.startswith("-"):
            lecteur.error(f"option inconnue : {mot}")
        else:
            fichiers.append(mot)
    if not fichiers:
        lecteur.error("au moins un fichier")
    if specificites:
        # Last before the partial counts, which --fusionner -S reads as the texts of a corpus.
        statistiques.append("-S")
    elif not any(s in ("-c", "-o", "-m", "-f", "-l", "-r") or s.startswith(("-s", "--segments="))
                 for s in statistiques):
        lecteur.error("au moins une statistique (-c, -o, -m, -f, -l, -r, -s ou -S)")
    return connus, regle, statistiques, fichiers


def main(arguments=None):
    connus, regle, statistiques, fichiers = lire_arguments(sys.argv[1:] if arguments is None else arguments)
    from dask.distributed import Client, LocalCluster

    grappe = None
    if connus.ordonnanceur:
        client = Client(connus.ordonnanceur)
    else:
        grappe = LocalCluster(n_workers=connus.travailleurs, threads_per_worker=1, processes=True,
                              dashboard_address=None)
        client = Client(grappe)
    try:
        try:
            partiels = client.gather(soumettre(client, connus.programme, regle, fichiers, connus.plages))
        except PlageEnEchec as echec:
            print(f"compter_sur_dask: {echec}", file=sys.stderr)
            return 1
        return fusionner(connus.programme, statistiques, partiels).returncode
    finally:
        client.close()
        if grappe is not None:
            grappe.close()


if __name__ == "__main__":
    sys.exit(main())
