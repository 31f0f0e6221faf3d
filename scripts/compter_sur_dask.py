#!/usr/bin/python3
"""Compte un corpus sur une grappe Dask avec stats-texte.

Chaque fichier est coupé en plages d'octets ; chaque plage est comptée par un travailleur de
la grappe (« stats-texte --partiel --plage=DEBUT:FIN FICHIER », lu là où le fichier se
trouve).  Les comptages partiels sont réunis en arbre sur les travailleurs : par groupes d'au
plus --eventail (16), chaque groupe par « stats-texte --fusionner -P », niveau après niveau,
les comptages passant d'un travailleur à l'autre sans revenir ici ; la dernière réunion écrit
les statistiques demandées : octet pour octet ce que stats-texte écrit sur le corpus entier.
Une tâche qui échoue est recommencée par Dask ; une tâche qui échoue pour de bon fait échouer
le tout, avec son message et un code de retour non nul.

    compter_sur_dask.py [--ordonnanceur ADRESSE] [--plages N] [--eventail K] [--travailleurs N] [--forcer]
                        [--programme CHEMIN] [OPTION DE STATS-TEXTE...] STATISTIQUE... FICHIER...

Les options de stats-texte s'écrivent comme il les prend (-mf, -Li, -n5, --freq…) : la règle
(-L, -i, -u, -e, -j) va aux plages, les statistiques (-c, -o, -m, -f, -l, -r, -t, -g, -n) à la
dernière réunion, -s N aux deux.  --specificites-des-parties (ou -S, sans référence) écrit
après les statistiques les spécificités de chaque fichier contre le corpus qu'ils forment
ensemble, comme « stats-texte --fusionner --specificites-des-parties » ; --seuil=S les filtre ;
--parties, --evolution=MOT et --tableau y écrivent les statistiques de chaque fichier, suivent
un mot et écrivent le tableau lexical, les fichiers pour parties ; --parties=CLE y prend pour
parties les valeurs de CLE que donnent les lignes de clés des textes, chaque plage trouvant la
partie où elle commence.  --cooccurrents=MOT se compte sur les plages, dans la fenêtre de
--fenetre, passe par les réunions et se classe à la dernière, selon --score et --cofrequence.
--tranches, qui compte tout le corpus avant de le couper, ne s'y prête pas.

Sans --ordonnanceur, une grappe locale de --travailleurs processus (4, au plus un par processeur
sauf --forcer) est lancée pour l'occasion.  Toute option est vérifiée avant qu'une grappe ne
parte, celles de stats-texte par stats-texte lui-même : un usage incorrect est dit en une ligne,
code 2.
Les travailleurs d'une vraie grappe doivent voir les mêmes fichiers, aux mêmes chemins, et
avoir stats-texte dans leur PATH (ou --programme).
"""

import argparse
import logging
import os
import subprocess
import sys
import tempfile
import time

# The options of stats-texte that the script passes on, as getopt_long reads them: the short
# letters, those that take a value, and the long names with their letters.
SANS_VALEUR = "comflrgtuLiS"
AVEC_VALEUR = "snje"
LONGUES = {
    "caracteres": "c", "occurrences": "o", "mots": "m", "frequences": "f", "longueur": "l", "resume": "r",
    "graphique": "g", "tsv": "t", "utf8": "u", "lettres": "L", "ignorer-casse": "i", "specificites": "S",
    "specificites-des-parties": "S",
    "segments": "s", "premiers": "n", "fils": "j", "encodage": "e", "seuil": "seuil",
    "tableau": "tableau", "evolution": "evolution", "parties": "parties", "tranches": "tranches",
    "cooccurrents": "cooccurrents", "fenetre": "fenetre", "score": "score", "cofrequence": "cofrequence",
}
# The long options that take a value and have no letter.
LONGUES_A_VALEUR = ("seuil", "evolution", "cooccurrents", "fenetre", "score", "cofrequence")
REGLE = "uLiej"  # counted on the ranges
STATISTIQUES = "comflrgtn"  # written by the last merge


class Erreur(RuntimeError):
    """Ce qui fait échouer le tout, dit en une ligne."""


class Usage(Erreur):
    """Un usage incorrect, que stats-texte a dit."""


class PlageEnEchec(Erreur):
    """Une tâche de stats-texte a échoué : son message."""


def attendre(attente):
    if attente:
        time.sleep(attente)


def compter_plage(programme, regle, fichier, debut, fin, attente=0.0):
    """Le comptage partiel d'une plage, sur le travailleur qui l'exécute."""
    attendre(attente)
    fils = [] if any(o == "-j" for o in regle) else ["-j", "1"]
    commande = [programme, *regle, *fils, "--partiel", f"--plage={debut}:{fin}", fichier]
    try:
        resultat = subprocess.run(commande, capture_output=True, check=False)
    except OSError as echec:
        raise PlageEnEchec(f"{programme}: {echec.strerror}") from None
    if resultat.returncode != 0:
        raise PlageEnEchec(resultat.stderr.decode(errors="replace").strip() or f"{fichier}: code {resultat.returncode}")
    return resultat.stdout


def lancer_fusion(programme, options, etiquettes, partiels):
    """stats-texte --fusionner OPTIONS sur ces comptages, écrits le temps de la réunion dans un
    dossier temporaire ; ses messages nomment chaque comptage par son étiquette."""
    with tempfile.TemporaryDirectory(prefix="stats-texte-") as dossier:
        noms = []
        for numero, partiel in enumerate(partiels):
            noms.append(os.path.join(dossier, f"{numero:08d}"))
            with open(noms[-1], "wb") as sortie:
                sortie.write(partiel)
        try:
            resultat = subprocess.run([programme, "--fusionner", *options, *noms], capture_output=True, check=False)
        except OSError as echec:
            raise PlageEnEchec(f"{programme}: {echec.strerror}") from None
    message = resultat.stderr.decode(errors="replace")
    for nom, etiquette in zip(noms, etiquettes):
        message = message.replace(nom, etiquette)
    if resultat.returncode != 0:
        raise PlageEnEchec(message.strip().removeprefix("stats-texte: ") or f"réunion : code {resultat.returncode}")
    return resultat.stdout, message


def reunir(programme, etiquettes, *partiels, attente=0.0):
    """Sur un travailleur : le comptage partiel de la réunion de ces comptages."""
    attendre(attente)
    return lancer_fusion(programme, ["-P"], etiquettes, partiels)[0]


def ecrire(programme, statistiques, etiquettes, *partiels, attente=0.0):
    """Sur un travailleur : les statistiques de la réunion, et les avertissements de stats-texte."""
    attendre(attente)
    return lancer_fusion(programme, statistiques, etiquettes, partiels)


def plages(taille, nombre):
    """Des coupures régulières ; stats-texte les déplace lui-même là où rien ne change."""
    nombre = max(1, min(nombre, taille)) if taille else 1
    return [(taille * k // nombre, taille * (k + 1) // nombre) for k in range(nombre)]


def verifier_fichiers(fichiers):
    """Des fichiers ordinaires, chacun une fois : une plage de chacun est comptée là où il est."""
    vus = set()
    for fichier in fichiers:
        if not os.path.exists(fichier):
            raise Erreur(f"{fichier}: fichier absent")
        if not os.path.isfile(fichier):
            raise Erreur(f"{fichier}: ni un fichier ordinaire, ni un lien vers un fichier")
        chemin = os.path.realpath(fichier)
        if chemin in vus:
            raise Erreur(f"{fichier}: donné deux fois")
        vus.add(chemin)


def soumettre(client, programme, regle, fichiers, nombre, attente=0.0):
    """Une tâche par plage de chaque fichier, dans l'ordre des fichiers puis des plages, et
    l'étiquette qui la nomme dans les messages."""
    taches, etiquettes = [], []
    for fichier in fichiers:
        for debut, fin in plages(os.path.getsize(fichier), nombre):
            taches.append(client.submit(compter_plage, programme, regle, os.path.abspath(fichier), debut, fin,
                                        attente, retries=3, pure=False))
            etiquettes.append(f"{fichier} (plage {debut}:{fin})")
    return taches, etiquettes


def arbre(client, programme, statistiques, taches, etiquettes, eventail, attente=0.0):
    """Les réunions, niveau après niveau, par groupes consécutifs (l'ordre des textes reste
    celui des fichiers), jusqu'à la dernière, qui écrit les statistiques."""
    niveau = 1
    while len(taches) > eventail:
        suivantes, noms = [], []
        for debut in range(0, len(taches), eventail):
            suivantes.append(client.submit(reunir, programme, etiquettes[debut:debut + eventail],
                                           *taches[debut:debut + eventail], attente=attente, retries=3, pure=False))
            noms.append(f"réunion {niveau}.{len(suivantes)}")
        taches, etiquettes = suivantes, noms
        niveau += 1
    return client.submit(ecrire, programme, statistiques, etiquettes, *taches, attente=attente, retries=3,
                         pure=False)


def compter(client, programme, regle, statistiques, fichiers, nombre, eventail, attente=0.0):
    """Les statistiques du corpus et les avertissements, calculées sur la grappe."""
    taches, etiquettes = soumettre(client, programme, regle, fichiers, nombre, attente)
    return arbre(client, programme, statistiques, taches, etiquettes, eventail, attente).result()


def option_longue(mot):
    """Le nom complet d'une option longue, abrégée ou non, et sa valeur après « = »."""
    nom, egal, valeur = mot[2:].partition("=")
    candidats = [n for n in LONGUES if n.startswith(nom)]
    if nom in LONGUES:
        candidats = [nom]
    if len(candidats) != 1:
        raise Erreur(f"option {'ambiguë' if candidats else 'inconnue'} : {mot}")
    return candidats[0], (valeur if egal else None)


def repartir(lettre, valeur, regle, statistiques):
    """Une option de stats-texte, là où elle sert : aux plages, à la dernière réunion, aux deux."""
    option = [f"-{lettre}"] + ([] if valeur is None else [valeur])
    if lettre == "s":
        regle += option
        statistiques += option
    elif lettre in ("seuil", "evolution", "score", "cofrequence"):
        statistiques.append(f"--{lettre}={valeur}")
    elif lettre == "cooccurrents":
        # Counted on the ranges, carried by the merges, scored by the last one in the ranges'
        # window.
        regle.append(f"--cooccurrents={valeur}")
        statistiques.append(f"--cooccurrents={valeur}")
    elif lettre == "fenetre":
        regle.append(f"--fenetre={valeur}")
    elif lettre in ("tableau", "parties"):
        statistiques.append(f"--{lettre}")
        # The key lines are found on the ranges; the merge gathers the parts by their names.
        if valeur is not None:
            regle.append(f"--parties={valeur}")
    elif lettre == "tranches":
        raise Erreur("--tranches compte tout le corpus avant de le couper : stats-texte sur une machine")
    elif lettre in REGLE:
        regle += option
    elif lettre in STATISTIQUES:
        statistiques += option


def lire_options(reste):
    """Les options de stats-texte comme getopt_long les lit, et les fichiers."""
    regle, statistiques, fichiers = [], [], []
    specificites = False
    mots = iter(reste)
    for mot in mots:
        if mot == "--":
            fichiers += list(mots)
            break
        if mot.startswith("--"):
            nom, valeur = option_longue(mot)
            lettre = LONGUES[nom]
            if (lettre in AVEC_VALEUR or lettre in LONGUES_A_VALEUR) and valeur is None:
                valeur = next(mots, None)
                if valeur is None:
                    raise Erreur(f"argument manquant pour {mot}")
            elif (lettre in SANS_VALEUR or lettre == "tableau") and valeur is not None:
                raise Erreur(f"{mot} ne prend pas de valeur")
            specificites |= lettre == "S"
            repartir(lettre, valeur, regle, statistiques)
        elif mot.startswith("-") and mot != "-":
            for position, lettre in enumerate(mot[1:], start=1):
                if lettre in AVEC_VALEUR:
                    valeur = mot[position + 1:] or next(mots, None)
                    if valeur is None:
                        raise Erreur(f"argument manquant pour -{lettre}")
                    repartir(lettre, valeur, regle, statistiques)
                    break
                if lettre not in SANS_VALEUR:
                    raise Erreur(f"option inconnue : -{lettre}" + ("" if mot == f"-{lettre}" else f" (dans {mot})"))
                specificites |= lettre == "S"
                repartir(lettre, None, regle, statistiques)
        else:
            fichiers.append(mot)
    return regle, statistiques, fichiers, specificites


class Lecteur(argparse.ArgumentParser):
    """Un usage incorrect dit en une ligne, code 2, comme stats-texte le dit."""

    def error(self, message):
        print(f"compter_sur_dask: {message}", file=sys.stderr)
        sys.exit(2)


def verifier_options(programme, regle, statistiques):
    """Les options, vérifiées une fois ici par stats-texte lui-même, avant toute grappe : celles
    des plages sur un comptage partiel de rien, celles de la réunion sur ce comptage."""
    try:
        # An empty file, which the key lines of --parties=CLE can be looked for in.
        with tempfile.NamedTemporaryFile(suffix=".txt") as rien:
            vide = subprocess.run([programme, *regle, "-j", "1", "--partiel", rien.name], capture_output=True,
                                  check=False)
        if vide.returncode == 0:
            with tempfile.NamedTemporaryFile(suffix=".partiel") as partiel:
                partiel.write(vide.stdout)
                partiel.flush()
                vide = subprocess.run([programme, "--fusionner", *statistiques, partiel.name], capture_output=True,
                                      check=False)
    except OSError as echec:
        raise Erreur(f"{programme}: {echec.strerror}") from None
    if vide.returncode == 2:
        premiere = vide.stderr.decode(errors="replace").splitlines()[:1]
        raise Usage(premiere[0].removeprefix("stats-texte: ") if premiere else "usage incorrect")


def lire_arguments(arguments):
    lecteur = Lecteur(description="Compte un corpus sur une grappe Dask avec stats-texte.", allow_abbrev=False)

    def positif(texte):
        try:
            nombre = int(texte)
        except ValueError:
            nombre = 0
        if nombre < 1:
            raise argparse.ArgumentTypeError(f"un nombre entier positif, et non {texte}")
        return nombre

    def eventail(texte):
        nombre = positif(texte)
        if nombre < 2:
            raise argparse.ArgumentTypeError(f"au moins 2, et non {texte}")
        return nombre

    lecteur.add_argument("--ordonnanceur", help="adresse de l'ordonnanceur Dask (sinon une grappe locale)")
    lecteur.add_argument("--plages", type=positif, default=16, help="plages par fichier (16 par défaut)")
    lecteur.add_argument("--eventail", type=eventail, default=16,
                         help="comptages réunis par chaque tâche de réunion (16 par défaut)")
    lecteur.add_argument("--travailleurs", type=positif, default=None,
                         help="processus de la grappe locale (4, ou un par processeur s'il y en a moins),"
                              " au plus un par processeur sauf --forcer")
    lecteur.add_argument("--forcer", action="store_true", help="plus de travailleurs que de processeurs")
    lecteur.add_argument("--programme", default="stats-texte", help="le programme, sur chaque travailleur")
    lecteur.add_argument("--attente", type=float, default=0.0, help=argparse.SUPPRESS)  # for the tests
    connus, reste = lecteur.parse_known_args(arguments)
    try:
        regle, statistiques, fichiers, specificites = lire_options(reste)
    except Erreur as erreur:
        lecteur.error(str(erreur))
    if not fichiers:
        lecteur.error("au moins un fichier")
    if specificites:
        # Each text's counts, a part of the corpus, against the union.
        statistiques.append("--specificites-des-parties")
    elif not any(s in ("-c", "-o", "-m", "-f", "-l", "-r", "-s", "--tableau") or s.startswith("--evolution=")
                 or s.startswith("--cooccurrents=") for s in statistiques):
        lecteur.error("au moins une statistique (-c, -o, -m, -f, -l, -r, -s, -S, --tableau, --evolution ou "
                      "--cooccurrents)")
    processeurs = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else os.cpu_count() or 1
    if connus.travailleurs is None:
        connus.travailleurs = min(4, processeurs)
    if not connus.ordonnanceur and connus.travailleurs > processeurs and not connus.forcer:
        lecteur.error(f"--travailleurs: {connus.travailleurs} pour {processeurs} processeurs (--forcer pour les lancer)")
    if connus.ordonnanceur is not None and "://" in connus.ordonnanceur \
            and not connus.ordonnanceur.startswith(("tcp://", "tls://", "inproc://", "ws://", "wss://")):
        lecteur.error(f"--ordonnanceur: adresse d'un ordonnanceur Dask (tcp://HÔTE:PORT), et non {connus.ordonnanceur}")
    try:
        verifier_options(connus.programme, regle, statistiques)
    except Usage as usage:
        lecteur.error(str(usage))
    except Erreur as erreur:
        print(f"compter_sur_dask: {erreur}", file=sys.stderr)
        sys.exit(1)
    return connus, regle, statistiques, fichiers


def ouvrir_client(connus):
    """Le client de la grappe donnée, ou d'une grappe locale lancée pour l'occasion."""
    from dask.distributed import Client, LocalCluster

    if connus.ordonnanceur:
        try:
            return Client(connus.ordonnanceur, timeout="10s"), None
        except (OSError, TimeoutError) as echec:
            raise Erreur(f"{connus.ordonnanceur}: l'ordonnanceur ne répond pas ({echec})") from None
        except (ValueError, TypeError) as echec:
            raise Erreur(f"{connus.ordonnanceur}: adresse d'ordonnanceur illisible ({echec})") from None
    # A task that fails says so once, here, not once per try in the workers' logs.
    grappe = LocalCluster(n_workers=connus.travailleurs, threads_per_worker=1, processes=True,
                          dashboard_address=None, silence_logs=logging.CRITICAL)
    return Client(grappe), grappe


def main(arguments=None):
    connus, regle, statistiques, fichiers = lire_arguments(sys.argv[1:] if arguments is None else arguments)
    try:
        verifier_fichiers(fichiers)
        client, grappe = ouvrir_client(connus)
    except Erreur as erreur:
        print(f"compter_sur_dask: {erreur}", file=sys.stderr)
        return 1
    try:
        sortie, avertissements = compter(client, connus.programme, regle, statistiques, fichiers, connus.plages,
                                         connus.eventail, connus.attente)
    except Erreur as erreur:
        print(f"compter_sur_dask: {erreur}", file=sys.stderr)
        return 1
    finally:
        client.close()
        if grappe is not None:
            grappe.close()
    sys.stderr.write(avertissements)
    sys.stdout.buffer.write(sortie)
    return 0


if __name__ == "__main__":
    sys.exit(main())
