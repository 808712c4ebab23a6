<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en">
<context>
    <name>ControlServer</name>
    <message>
        <source>Listening on %1</source>
        <translation>À l’écoute sur %1</translation>
    </message>
    <message>
        <source> (token in %1)</source>
        <translation> (jeton dans %1)</translation>
    </message>
    <message>
        <source>: 1 client</source>
        <translation>&#xa0;: 1 client</translation>
    </message>
    <message numerus="yes">
        <source>: %n clients</source>
        <translation>
            <numerusform>&#xa0;: %n client</numerusform>
            <numerusform>&#xa0;: %n clients</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LiveFeed</name>
    <message>
        <source>Live G stale: no value since %1; the sliders hold the last value, %2</source>
        <translation>G en direct interrompu&#xa0;: aucune valeur depuis %1&#xa0;; les curseurs gardent la dernière valeur, %2</translation>
    </message>
    <message>
        <source>Live G values are coming again</source>
        <translation>Les valeurs de G en direct arrivent de nouveau</translation>
    </message>
    <message>
        <source>%1 g%2</source>
        <translation>%L1 g%2</translation>
    </message>
    <message>
        <source> (clipped)</source>
        <translation> (écrêtée)</translation>
    </message>
    <message>
        <source>%1,%2 counts</source>
        <translation>%1, %2 points</translation>
    </message>
    <message>
        <source>Live G stale since %1 (%2): last %3</source>
        <translation>G en direct interrompu depuis %1 (%2)&#xa0;: dernière valeur %3</translation>
    </message>
    <message>
        <source>Live G from %1: %2 values/s</source>
        <translation>G en direct de %1&#xa0;: %2 valeurs/s</translation>
    </message>
    <message>
        <source>, last %1</source>
        <translation>, dernière valeur %1</translation>
    </message>
    <message numerus="yes">
        <source>, %n ignored</source>
        <translation>
            <numerusform>, %n ignorée</numerusform>
            <numerusform>, %n ignorées</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n dropped by the system</source>
        <translation>
            <numerusform>, %n perdue par le système</numerusform>
            <numerusform>, %n perdues par le système</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TApplication</name>
    <message>
        <source>An unknown error occurred.</source>
        <translation>Une erreur inconnue s’est produite.</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>The face picture could not be decoded (%1). A plain face is shown instead.</source>
        <translation>L’image de la face avant n’a pas pu être décodée (%1). Une face unie est affichée à la place.</translation>
    </message>
    <message>
        <source>1G</source>
        <translation>1G</translation>
    </message>
    <message>
        <source>0G</source>
        <translation>0G</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Gauche</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Droite</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Bas</translation>
    </message>
    <message>
        <source>GForce Y</source>
        <translation>Accél. Y</translation>
    </message>
    <message>
        <source>GForce Z</source>
        <translation>Accél. Z</translation>
    </message>
    <message>
        <source>Calibrate</source>
        <translation>Étalonnage</translation>
    </message>
    <message>
        <source>KeyFast</source>
        <translation>Touche rapide</translation>
    </message>
    <message>
        <source>AntiClockwise</source>
        <translation>Antihoraire</translation>
    </message>
    <message>
        <source>Clockwise</source>
        <translation>Horaire</translation>
    </message>
    <message>
        <source> Unit Orientation </source>
        <translation> Orientation de l’appareil </translation>
    </message>
    <message>
        <source>Calibrate 1G</source>
        <translation>Étalonner 1G</translation>
    </message>
    <message>
        <source>Calibrate 0G</source>
        <translation>Étalonner 0G</translation>
    </message>
    <message>
        <source>F1 key</source>
        <translation>Touche F1</translation>
    </message>
    <message>
        <source>F1 key (keyboard: F1)</source>
        <translation>Touche F1 (clavier&#xa0;: F1)</translation>
    </message>
    <message>
        <source>Presses the instrument&apos;s F1 key. Keyboard: F1.</source>
        <translation>Appuie sur la touche F1 de l’instrument. Clavier&#xa0;: F1.</translation>
    </message>
    <message>
        <source>Knob</source>
        <translation>Bouton rotatif</translation>
    </message>
    <message>
        <source>Knob: click to push (keyboard: Return)
Wheel to turn, towards you clockwise
(keyboard: Ctrl+Right, Ctrl+Left)</source>
        <translation>Bouton rotatif&#xa0;: un clic l’enfonce (clavier&#xa0;: Entrée)
La molette le tourne, vers vous en sens horaire
(clavier&#xa0;: Ctrl+Droite, Ctrl+Gauche)</translation>
    </message>
    <message>
        <source>Pushes the instrument&apos;s knob; the mouse wheel turns it, towards you clockwise. Keyboard: Return or Enter pushes, Ctrl+Right turns clockwise, Ctrl+Left anticlockwise.</source>
        <translation>Enfonce le bouton rotatif de l’instrument&#xa0;; la molette de la souris le tourne, vers vous en sens horaire. Clavier&#xa0;: Entrée (ou Entrée du pavé numérique) l’enfonce, Ctrl+Droite le tourne en sens horaire, Ctrl+Gauche en sens antihoraire.</translation>
    </message>
    <message>
        <source>F2 key</source>
        <translation>Touche F2</translation>
    </message>
    <message>
        <source>F2 key (keyboard: F2)</source>
        <translation>Touche F2 (clavier&#xa0;: F2)</translation>
    </message>
    <message>
        <source>Presses the instrument&apos;s F2 key. Keyboard: F2.</source>
        <translation>Appuie sur la touche F2 de l’instrument. Clavier&#xa0;: F2.</translation>
    </message>
    <message>
        <source>Turn the knob clockwise (keyboard: Ctrl+Right)</source>
        <translation>Tourner le bouton rotatif en sens horaire (clavier&#xa0;: Ctrl+Droite)</translation>
    </message>
    <message>
        <source>Turn the knob anticlockwise (keyboard: Ctrl+Left)</source>
        <translation>Tourner le bouton rotatif en sens antihoraire (clavier&#xa0;: Ctrl+Gauche)</translation>
    </message>
    <message>
        <source>Paused (Pause resumes, F10 steps one pass)</source>
        <translation>En pause (Pause reprend, F10 avance d’une passe)</translation>
    </message>
    <message>
        <source>Paused at pass %1 (Pause resumes, F10 steps one pass)</source>
        <translation>En pause à la passe %1 (Pause reprend, F10 avance d’une passe)</translation>
    </message>
</context>
<context>
    <name>WindowAccessible</name>
    <message>
        <source>%1 counts (0 to %2)</source>
        <translation>%1 points (de 0 à %2)</translation>
    </message>
    <message>
        <source>Powers the instrument on: the splash, then the main display. Pressed while on, it starts again.</source>
        <translation>Met l’instrument sous tension&#xa0;: l’écran d’accueil, puis l’affichage principal. Pressé en marche, il redémarre.</translation>
    </message>
    <message>
        <source>Powers the instrument off.</source>
        <translation>Met l’instrument hors tension.</translation>
    </message>
    <message>
        <source>Unit orientation %1: sets GForce Y to %2 and GForce Z to %3 counts.</source>
        <translation>Orientation de l’appareil %1&#xa0;: règle Accél. Y à %2 et Accél. Z à %3 points.</translation>
    </message>
    <message>
        <source>GForce Y position, shown once the slider has moved</source>
        <translation>Position du curseur Accél. Y, affichée dès qu’il a bougé</translation>
    </message>
    <message>
        <source>GForce Z position, shown once the slider has moved</source>
        <translation>Position du curseur Accél. Z, affichée dès qu’il a bougé</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>État</translation>
    </message>
    <message>
        <source>Instrument face</source>
        <translation>Face avant de l’instrument</translation>
    </message>
</context>
<context>
    <name>WindowPlayer</name>
    <message>
        <source>%1: stopped, the instrument was switched off before the profile was over</source>
        <translation>%1&#xa0;: arrêté, l’instrument a été éteint avant la fin du profil</translation>
    </message>
    <message>
        <source>Cannot play %1: %2</source>
        <translation>Impossible de lire %1&#xa0;: %2</translation>
    </message>
    <message>
        <source>Starting %1</source>
        <translation>Démarrage de %1</translation>
    </message>
    <message>
        <source>A G profile plays into the running instrument: press ON, then drop it</source>
        <translation>Un profil de G se joue dans l’instrument en marche&#xa0;: appuyez sur ON, puis déposez-le</translation>
    </message>
    <message>
        <source>Playing %1, line %2</source>
        <translation>Lecture de %1, ligne %2</translation>
    </message>
</context>
<context>
    <name>WindowRecorder</name>
    <message>
        <source>Recording to %1</source>
        <translation>Enregistrement dans %1</translation>
    </message>
    <message>
        <source>RECORDING STOPPED: %1</source>
        <translation>ENREGISTREMENT ARRÊTÉ&#xa0;: %1</translation>
    </message>
</context>
</TS>
