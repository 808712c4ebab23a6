// SPDX-License-Identifier: MIT
// The texts of tq4sim --help, the English one and the French one side by side. Option names,
// their values and key names on the instrument are the same in both; the placeholders
// (FILE, PATH) are translated, as GNU's French programs do.
#include "frontpanel/SimulatorHelp.h"

#include "cli/CommandLine.h"

namespace {

// Each text in two parts, with the line about the spelling of options between them.
constexpr const char* ENGLISH_OPTIONS =
    "usage: tq4sim [options]\n"
    "  the TQ-4 simulator window; the instrument is off until ON is clicked\n"
    "  --record FILE.scn  writes everything done at the window as a scenario, as it happens;\n"
    "                     when the window closes (or on Ctrl+C, SIGTERM or SIGHUP) the final\n"
    "                     state follows as expectations: tq4-scenario FILE.scn replays it\n"
    "                     headless. A write that fails is shown at once, and the status is 1\n"
    "  --play FILE        plays a scenario (FILE.scn) in the window at its pace, checking its\n"
    "                     expectations; any other file is a G profile, played as a flight\n"
    "                     after ON and the splash. A file dropped on the window plays too\n"
    "  --listen PATH      takes scenario steps, one a line, from other programs through a Unix\n"
    "                     socket at PATH (for the user alone; unix:PATH says the same) and\n"
    "                     answers each with one line;\n"
    "                     --listen tcp:127.0.0.1:PORT listens on a loopback TCP port instead;\n"
    "                     its clients send 'auth TOKEN' first (the token's file is named on\n"
    "                     standard error).\n"
    "                     The protocol: src/scenario/PROTOCOL.md; a client: tools/tq4client.py\n"
    "  --listen-idle SECONDS  closes a socket client idle that long (default 300)\n"
    "  --listen-folder DIR    the folder the socket's steps may read and write files in\n"
    "                     (default: the current folder)\n"
    "  --g-from udp:PORT  feeds G from datagrams into the sliders (one number in g, or y,z in\n"
    "                     counts, a datagram; at most one value a pass), such as a flight\n"
    "                     simulator sends; bound to 127.0.0.1 unless udp:ADDRESS:PORT is given\n"
    "  --g-smooth N       feeds the mean of the last N live values (1 to 600) for noisy streams\n"
    "  --lang en|fr       the window's language (default: the desktop's, French when its\n"
    "                     locale is French); the instrument's own LANG is set on its LCD\n"
    "  --version          prints the version\n"
    "  --help             prints this text\n";
// The closing piece, appended after the shared line on how options are spelled; like every piece
// here it ends in a newline, so the concatenation in SimulatorHelp needs nothing between the
// pieces.
constexpr const char* ENGLISH_END =
    "  Qt's own options (-platform NAME, -display DISPLAY, ...) are taken as Qt takes them.\n"
    "  keys: F1, F2, Return (knob push), Ctrl+Right and Ctrl+Left (knob turns),\n"
    "        Pause or Ctrl+Space (pause and resume the instrument), F10 (one pass while paused)\n"
    "  exit status 0 when the window is closed; 1 after an error; 2 when the command line\n"
    "  or a file it names is wrong\n";

// The French counterpart of ENGLISH_OPTIONS, carrying the same options in the same order, so the
// two help texts list the same things and differ only in language.
constexpr const char* FRENCH_OPTIONS =
    "Utilisation : tq4sim [options]\n"
    "  la fenêtre du simulateur TQ-4 ; l'instrument reste éteint jusqu'à un clic sur ON\n"
    "  --record FICHIER.scn  écrit comme un scénario tout ce qui est fait dans la fenêtre, au\n"
    "                     fur et à mesure ; à la fermeture de la fenêtre (ou sur Ctrl+C,\n"
    "                     SIGTERM ou SIGHUP), l'état final suit sous forme d'attentes :\n"
    "                     tq4-scenario FICHIER.scn rejoue la session sans fenêtre. Une écriture\n"
    "                     qui échoue est signalée aussitôt, et le code de sortie est alors 1\n"
    "  --play FICHIER     joue un scénario (FICHIER.scn) dans la fenêtre, à son rythme, en\n"
    "                     vérifiant ses attentes ; tout autre fichier est un profil de G, joué\n"
    "                     comme un vol après ON et l'écran d'accueil. Un fichier déposé sur la\n"
    "                     fenêtre est joué aussi\n"
    "  --listen CHEMIN    reçoit des étapes de scénario d'autres programmes, une par ligne, par\n"
    "                     une socket Unix en CHEMIN (pour l'utilisateur seul ; unix:CHEMIN\n"
    "                     revient au même) et répond à chacune par une ligne ;\n"
    "                     --listen tcp:127.0.0.1:PORT écoute plutôt sur un port TCP local ;\n"
    "                     ses clients envoient d'abord « auth JETON » (le fichier du jeton est\n"
    "                     nommé sur la sortie d'erreur).\n"
    "                     Le protocole : src/scenario/PROTOCOL.md ; un client : tools/tq4client.py\n"
    "  --listen-idle SECONDES  ferme un client de la socket resté inactif aussi longtemps\n"
    "                     (300 par défaut)\n"
    "  --listen-folder DOSSIER  le dossier où les étapes de la socket peuvent lire et écrire\n"
    "                     des fichiers (par défaut : le dossier courant)\n"
    "  --g-from udp:PORT  envoie aux curseurs le G reçu en datagrammes (un nombre en g, ou y,z\n"
    "                     en points, par datagramme ; au plus une valeur par passe), comme en\n"
    "                     envoie un simulateur de vol ; écoute sur 127.0.0.1, sauf si\n"
    "                     udp:ADRESSE:PORT est donné\n"
    "  --g-smooth N       envoie la moyenne des N dernières valeurs reçues (1 à 600), pour les\n"
    "                     flux bruités\n"
    "  --lang en|fr       la langue de la fenêtre (par défaut celle du bureau : le français si\n"
    "                     sa locale est française) ; la langue de l'instrument lui-même se\n"
    "                     règle sur son LCD (LANG)\n"
    "  --version          affiche la version\n"
    "  --help             affiche ce texte\n";
// The French closing piece: Qt's own options, the keys that stand for the instrument's controls,
// and the exit statuses 0, 1 and 2, matching ENGLISH_END.
constexpr const char* FRENCH_END =
    "  Les options propres à Qt (-platform NOM, -display ÉCRAN, ...) sont lues par Qt.\n"
    "  touches : F1, F2, Entrée (appui sur le bouton rotatif), Ctrl+Droite et Ctrl+Gauche\n"
    "            (rotations du bouton), Pause ou Ctrl+Espace (met l'instrument en pause et le\n"
    "            relance), F10 (une passe pendant la pause)\n"
    "  code de sortie 0 quand la fenêtre est fermée ; 1 après une erreur ; 2 quand la ligne de\n"
    "  commande ou un fichier qu'elle nomme est erroné\n";

}  // namespace

// Builds the whole text as options, then the option-spelling line, then the end. The first piece
// is made a std::string so that each + appends text to it.
std::string SimulatorHelp(UiLanguage language) {
  // Only UiLanguage::French selects the French pieces and OPTION_SPELLING_HELP_FRENCH; the two
  // languages are never mixed within one text.
  if (language == UiLanguage::French) {
    return std::string(FRENCH_OPTIONS) + OPTION_SPELLING_HELP_FRENCH + FRENCH_END;
  }
  // Every other language value falls through to the English text, so English is the default.
  return std::string(ENGLISH_OPTIONS) + OPTION_SPELLING_HELP + ENGLISH_END;
}
