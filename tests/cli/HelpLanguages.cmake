# SPDX-License-Identifier: MIT
# --help and the refusals of both programs, in English and in French, through the real
# programs: the language follows the locale's variables as gettext reads them, and tq4sim's
# --lang overrides it. Then every option of a program is in both its helps and in both its
# manual pages.
# Each case: <program> | <environment> | <arguments> | <status> | <what the output starts with>
# (standard output for status 0, standard error otherwise; the other stream stays empty).
execute_process(COMMAND mktemp -d OUTPUT_VARIABLE dir OUTPUT_STRIP_TRAILING_WHITESPACE)
set(cases
  # English wherever the locale is not French, byte for byte as before.
  "SIM | LANG=C.UTF-8 | --help | 0 | usage: tq4sim [options]\n"
  "SIM | LANG=de_DE.UTF-8 LANGUAGE=de | -h | 0 | usage: tq4sim [options]\n"
  "SIM | LANG=C.UTF-8 | --frobnicate | 2 | tq4sim: unknown option '--frobnicate'\nTry 'tq4sim --help' for more information.\n"
  "RUNNER | LANG=en_GB.UTF-8 | --help | 0 | usage: tq4-scenario [options] FILE.scn...\n  plays each scenario"
  "RUNNER | LANG=C.UTF-8 | --bogus a.scn | 2 | tq4-scenario: unknown option '--bogus'\nTry 'tq4-scenario --help' for more information.\n"
  # French: a French locale, LANGUAGE's first choice, LC_ALL over LANG.
  "SIM | LANG=fr_FR.UTF-8 | --help | 0 | Utilisation : tq4sim [options]\n  la fenêtre du simulateur TQ-4"
  "SIM | LANG=de_DE.UTF-8 LANGUAGE=fr:en | --help | 0 | Utilisation : tq4sim [options]\n"
  "SIM | LANG=en_US.UTF-8 LC_ALL=fr_CA.UTF-8 | --help | 0 | Utilisation : tq4sim [options]\n"
  "SIM | LANG=fr_FR.UTF-8 LC_ALL=C | --help | 0 | usage: tq4sim [options]\n"
  "RUNNER | LANG=fr_FR.UTF-8 | --help | 0 | Utilisation : tq4-scenario [options] FICHIER.scn...\n  joue chaque scénario"
  "RUNNER | LC_MESSAGES=fr_BE.UTF-8 | -h | 0 | Utilisation : tq4-scenario"
  # --lang chooses over the locale, for the refusal too when it comes before the fault.
  "SIM | LANG=C.UTF-8 | --lang fr --help | 0 | Utilisation : tq4sim [options]\n"
  "SIM | LANG=fr_FR.UTF-8 | --lang=en --help | 0 | usage: tq4sim [options]\n"
  "SIM | LANG=fr_FR.UTF-8 | --lang en --frobnicate | 2 | tq4sim: unknown option '--frobnicate'\nTry 'tq4sim --help'"
  "SIM | LANG=C.UTF-8 | --lang fr --frobnicate | 2 | tq4sim : option non reconnue « --frobnicate »\n"
  # The refusals in French, GNU's way.
  "SIM | LANG=fr_FR.UTF-8 | --frobnicate | 2 | tq4sim : option non reconnue « --frobnicate »\nSaisissez « tq4sim --help » pour plus d'informations.\n"
  "SIM | LANG=fr_FR.UTF-8 | stray | 2 | tq4sim : argument inattendu « stray »\nSaisissez"
  "SIM | LANG=fr_FR.UTF-8 | --play | 2 | tq4sim : --play attend un fichier\n"
  "SIM | LANG=fr_FR.UTF-8 | --lang de | 2 | tq4sim : --lang attend en ou fr, pas « de »\n"
  "RUNNER | LANG=fr_FR.UTF-8 | --bogus a.scn | 2 | tq4-scenario : option non reconnue « --bogus »\nSaisissez « tq4-scenario --help » pour plus d'informations.\n"
  "RUNNER | LANG=fr_FR.UTF-8 | -- | 2 | tq4-scenario : aucun fichier de scénario donné\n"
  "RUNNER | LANG=fr_FR.UTF-8 | --scale 9 a.scn | 2 | tq4-scenario : --scale attend un nombre entier de 1 à 8, pas « 9 »\n"
  "RUNNER | LANG=fr_FR.UTF-8 | --shard 3/2 a.scn | 2 | tq4-scenario : --shard 3/2 : les parts de 2 sont numérotées de 1 à 2\n"
  "RUNNER | LANG=fr_FR.UTF-8 | a.scn --junit | 2 | tq4-scenario : --junit attend un chemin\n"
)
# Runs PROGRAM with only the locale's variables given in ENVIRONMENT set.
function(run program environment args)
  separate_arguments(environment UNIX_COMMAND "${environment}")
  separate_arguments(args UNIX_COMMAND "${args}")
  execute_process(COMMAND env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u LANG QT_QPA_PLATFORM=offscreen
                          XDG_RUNTIME_DIR=${dir} ${environment} ${program} ${args}
                  WORKING_DIRECTORY ${dir} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 10)
  set(status "${status}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

foreach(case IN LISTS cases)
  string(REPLACE " | " ";" fields "${case}")
  list(GET fields 0 program)
  list(GET fields 1 environment)
  list(GET fields 2 args)
  list(GET fields 3 want_status)
  list(GET fields 4 want)
  run(${${program}} "${environment}" "${args}")
  if(want_status EQUAL 0)
    set(shown "${out}")
    set(other "${err}")
  else()
    set(shown "${err}")
    set(other "${out}")
  endif()
  string(FIND "${shown}" "${want}" at)
  if(NOT status STREQUAL want_status OR NOT at EQUAL 0 OR NOT other STREQUAL "")
    message(SEND_ERROR "${case}: status ${status}, wanted ${want_status} and the output to start with "
                       "'${want}':\n-- out:\n${out}\n-- err:\n${err}")
  endif()
endforeach()

# The options a help lists ("  --name" at the start of a line), in order.
function(listed_options text result)
  string(REGEX MATCHALL "\n  --[a-z-]+" found "\n${text}")
  string(REPLACE "\n  " "" found "${found}")
  set(${result} "${found}" PARENT_SCOPE)
endfunction()

foreach(program SIM RUNNER)
  get_filename_component(name ${${program}} NAME)
  run(${${program}} "LANG=C.UTF-8" "--help")
  listed_options("${out}" english)
  run(${${program}} "LANG=fr_FR.UTF-8" "--help")
  listed_options("${out}" french)
  if(NOT english OR NOT english STREQUAL french)
    message(SEND_ERROR "${name}: the French --help lists '${french}', the English one '${english}'")
  endif()
  foreach(page ${MAN}/${name}.1.scd ${MAN}/fr/${name}.1.scd)
    file(READ ${page} text)
    foreach(option IN LISTS english)
      string(FIND "${text}" "*${option}*" at)
      if(at EQUAL -1)
        message(SEND_ERROR "${page} does not document ${option} (as *${option}*)")
      endif()
    endforeach()
  endforeach()
endforeach()
file(REMOVE_RECURSE "${dir}")
