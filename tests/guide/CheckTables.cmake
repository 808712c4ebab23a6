# SPDX-License-Identifier: MIT
# The key card and the map of the screens against the instrument: every state, key card line
# and transition of docs/guide/data becomes a scenario that the runner plays; then the committed
# key card (docs/keycard.md) and map (docs/screen-map.png) must be what the tables make now.
# With -DLANGUAGE=fr the same for the French edition: every screen reached with the LCD in
# French and showing its French words, docs/fr/keycard.md and docs/fr/screen-map.png.
# Usage: cmake -DPYTHON=python3 -DRUNNER=tq4-scenario -DSOURCE=<repository> -DWORK=<scratch folder>
#              [-DDATA=<folder of tables>] [-DLANGUAGE=en|fr] -P CheckTables.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var PYTHON RUNNER SOURCE WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CheckTables.cmake needs -D${var}=...")
  endif()
endforeach()
if(NOT DEFINED LANGUAGE)
  set(LANGUAGE en)
endif()
if(LANGUAGE STREQUAL "fr")
  set(DOCS ${SOURCE}/docs/fr)
else()
  set(DOCS ${SOURCE}/docs)
endif()
set(tool ${SOURCE}/scripts/guide/guidedata.py --lang ${LANGUAGE})
if(DEFINED DATA)
  set(ENV{TQ4_GUIDE_DATA} ${DATA})
endif()
file(REMOVE_RECURSE ${WORK})

execute_process(COMMAND ${PYTHON} ${tool} checks ${WORK}/checks RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the tables of docs/guide/data cannot be read:\n${err}")
endif()
file(GLOB checks ${WORK}/checks/*.scn)
list(LENGTH checks count)
execute_process(COMMAND ${RUNNER} --no-pictures ${checks} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  string(REGEX MATCHALL "[^\n]*: (failed|rejected)[^\n]*" failed "${out}")
  string(REPLACE ";" "\n" failed "${failed}")
  # The details unwrapped, as the runner printed them; the scenario's name holds its table's line.
  message(NOTICE "${err}${failed}")
  message(FATAL_ERROR "the key card or the map says what the instrument does not do: "
                      "keycard-NNN.scn is line NNN of keycard.txt, transitions-NNN.scn of transitions.txt, "
                      "text-STATE.scn the line of STATE in texts.txt")
endif()

set(problems "")
execute_process(COMMAND ${PYTHON} ${tool} keycard OUTPUT_FILE ${WORK}/keycard.md RESULT_VARIABLE status)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DOCS}/keycard.md ${WORK}/keycard.md
                RESULT_VARIABLE differ)
if(NOT status EQUAL 0 OR NOT differ EQUAL 0)
  string(APPEND problems "  ${DOCS}/keycard.md is not what docs/guide/data/keycard.txt makes now\n")
endif()

# The map and its parts: the thumbnails played at twice the LCD's size, then laid out by
# Graphviz; each part, printed on its landscape page, must have labels of 8 pt or more.
execute_process(COMMAND ${PYTHON} ${tool} thumbs ${WORK}/map RESULT_VARIABLE status)
file(GLOB thumbs ${WORK}/map/*.scn)
execute_process(COMMAND ${RUNNER} --scale 2 ${thumbs} RESULT_VARIABLE played OUTPUT_QUIET ERROR_VARIABLE err)
execute_process(COMMAND ${PYTHON} ${tool} maps OUTPUT_VARIABLE parts)
string(REGEX MATCHALL "[^\n]+" parts "${parts}")
set(drawn 0)
set(dot_err "")
foreach(picture screen-map ${parts})
  if(picture STREQUAL "screen-map")
    set(part "")
    set(committed ${DOCS}/screen-map.png)
  else()
    set(part ${picture})
    set(picture map-${picture})
    set(committed ${DOCS}/guide/map/${picture}.png)
  endif()
  execute_process(COMMAND ${PYTHON} ${tool} dot . ${part} OUTPUT_FILE ${WORK}/map/${picture}.dot)
  execute_process(COMMAND dot -Tpng ${picture}.dot -o ${picture}.png WORKING_DIRECTORY ${WORK}/map
                  RESULT_VARIABLE failed ERROR_VARIABLE error)
  if(NOT failed EQUAL 0)
    set(drawn ${failed})
    string(APPEND dot_err "${error}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${committed} ${WORK}/map/${picture}.png
                  RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0 AND NOT DEFINED DATA)
    string(APPEND problems "  ${committed} is not what the tables draw now (see ${WORK}/map)\n")
  endif()
endforeach()
if(NOT status EQUAL 0 OR NOT played EQUAL 0 OR NOT drawn EQUAL 0)
  string(APPEND problems "  the map could not be drawn: ${err}${dot_err}\n")
endif()
if(NOT DEFINED DATA)
  execute_process(COMMAND ${PYTHON} ${SOURCE}/scripts/guide/printguide.py maps ${DOCS}
                  RESULT_VARIABLE small OUTPUT_VARIABLE sizes)
  if(NOT small EQUAL 0)
    string(APPEND problems "  a part of the map prints its labels below 8 pt:\n${sizes}")
  endif()
endif()
if(problems)
  message(FATAL_ERROR "run make guide:\n${problems}")
endif()
message("${count} scenarios from the key card and the map hold; ${DOCS}/keycard.md and ${DOCS}/screen-map.png are current")
