// SPDX-License-Identifier: MIT
// The texts of tq4-scenario --help, the English one and the French one side by side. Option
// names, their values and the step words are the same in both; the placeholders (FILE, PATH)
// are translated, as GNU's French programs do.
#include "scenario/RunnerHelp.h"

#include "cli/CommandLine.h"

namespace {

// Each text in two parts, with the line about the spelling of options between them.
constexpr const char* ENGLISH_OPTIONS =
    "usage: tq4-scenario [options] FILE.scn...\n"
    "  plays each scenario through a fresh headless instrument and checks its expectations\n"
    "  --check            only read and check every file (frame files and profiles too)\n"
    "  --no-pictures      play and check everything but write no picture\n"
    "  --record PATH      the whole session as an animated GIF: PATH is the GIF for one\n"
    "                     file, a folder (one NAME.gif per scenario) for several\n"
    "  --artifacts DIR    a failed 'expect lcd' or 'expect text' writes its pictures here\n"
    "  --junit FILE       writes a JUnit XML report\n"
    "  --trace PATH       the G reading over the passes, with each counted excursion, as\n"
    "                     SVG: PATH for one file, a folder (one NAME.svg each) for several\n"
    "  --scale N          pictures with each LCD pixel an N x N block, 1 to 8 (default 2,\n"
    "                     as the window shows it)\n"
    "  --stop-at-first    a failed expectation stops its file (by default the file goes on\n"
    "                     and every failed expectation is reported)\n"
    "  --update           a failing 'expect lcd FILE' rewrites FILE with what the LCD shows\n"
    "                     (its '?' kept), and a missing FILE is written; each is reported\n"
    "  --shard I/N        plays the I-th of N parts of the files (sorted by path, dealt\n"
    "                     in turn), so that N machines play a suite once between them\n"
    "  --list fields      the fields a scenario can read; --list screens: the screens\n"
    "  --version          prints the version\n"
    "  --help             prints this text\n";
// The three exit statuses named here carry the same numbers as ScenarioStatus's Passed (0), Failed
// (1) and Error (2), so a change to one should keep the other in step.
constexpr const char* ENGLISH_END =
    "  exit status 0: every file passed (or, with --check, was sound); 1: an expectation\n"
    "  failed; 2: a file was rejected\n"
    "  (unsound, unreadable, or not playable as written) or the command line is wrong\n";

// Says what ENGLISH_OPTIONS says, option by option, but longer French lines wrap onto extra
// continuation lines indented to the description column, so the two texts differ in line count.
// The option names and the step words ("expect lcd", "expect text") stay untranslated and are set
// in « » quotes. "--artifacts DOSSIER" is too long for the column, so its description starts two
// spaces further right.
constexpr const char* FRENCH_OPTIONS =
    "Utilisation : tq4-scenario [options] FICHIER.scn...\n"
    "  joue chaque scénario sur un instrument neuf, sans fenêtre, et vérifie ses attentes\n"
    "  --check            lit et vérifie seulement chaque fichier (fichiers d'image et profils\n"
    "                     compris)\n"
    "  --no-pictures      joue et vérifie tout, mais n'écrit aucune image\n"
    "  --record CHEMIN    toute la session en GIF animé : CHEMIN est le GIF pour un fichier,\n"
    "                     un dossier (un NOM.gif par scénario) pour plusieurs\n"
    "  --artifacts DOSSIER  un « expect lcd » ou un « expect text » en échec y écrit ses images\n"
    "  --junit FICHIER    écrit un rapport JUnit XML\n"
    "  --trace CHEMIN     la lecture de G au fil des passes, avec chaque excursion comptée, en\n"
    "                     SVG : CHEMIN pour un fichier, un dossier (un NOM.svg chacun) pour\n"
    "                     plusieurs\n"
    "  --scale N          images où chaque pixel du LCD est un bloc de N x N, de 1 à 8 (2 par\n"
    "                     défaut, comme la fenêtre le montre)\n"
    "  --stop-at-first    une attente en échec arrête son fichier (par défaut, le fichier\n"
    "                     continue et chaque attente en échec est signalée)\n"
    "  --update           un « expect lcd FICHIER » en échec réécrit FICHIER avec ce que montre\n"
    "                     le LCD (ses « ? » conservés), et un FICHIER absent est écrit ; chacun\n"
    "                     est signalé\n"
    "  --shard I/N        joue la I-ième des N parts des fichiers (triés par chemin, distribués\n"
    "                     tour à tour), pour que N machines jouent une suite une seule fois à\n"
    "                     elles toutes\n"
    "  --list fields      les champs qu'un scénario peut lire ; --list screens : les écrans\n"
    "  --version          affiche la version\n"
    "  --help             affiche ce texte\n";
// Like ENGLISH_END, this lists the statuses 0, 1 and 2. Every part ends in "\n", so RunnerHelp can
// join the three parts with no separator between them.
constexpr const char* FRENCH_END =
    "  code de sortie 0 : chaque fichier a réussi (ou, avec --check, est correct) ; 1 : une\n"
    "  attente a échoué ; 2 : un fichier a été rejeté\n"
    "  (incorrect, illisible, ou injouable tel qu'il est écrit) ou la ligne de commande est\n"
    "  erronée\n";

}  // namespace

// Builds a new string on each call: the options part, then the option-spelling lines from
// cli/CommandLine.h, then the exit-status part.
std::string RunnerHelp(UiLanguage language) {
  // Only UiLanguage::French selects the French parts; every other value falls through to the
  // English text below.
  if (language == UiLanguage::French) {
    return std::string(FRENCH_OPTIONS) + OPTION_SPELLING_HELP_FRENCH + FRENCH_END;
  }
  // The English path uses OPTION_SPELLING_HELP, and the French one uses its _FRENCH twin, so the
  // middle part always matches the language of the parts around it.
  return std::string(ENGLISH_OPTIONS) + OPTION_SPELLING_HELP + ENGLISH_END;
}
