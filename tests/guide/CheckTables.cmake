# SPDX-License-Identifier: MIT
# The key card and the map of the screens against the instrument: every state, key card line
# and transition of docs/guide/data becomes a scenario that the runner plays; then the committed
# key card (docs/keycard.md) and map (docs/screen-map.png) must be what the tables make now.
# Usage: cmake -DPYTHON=python3 -DRUNNER=tq4-scenario -DSOURCE=<repository> -DWORK=<scratch folder>
#              [-DDATA=<folder of tables>] -P CheckTables.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var PYTHON RUNNER SOURCE WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CheckTables.cmake needs -D${var}=...")
  endif()
endforeach()
set(tool ${SOURCE}/scripts/guide/guidedata.py)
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
                      "keycard-NNN.scn is line NNN of keycard.txt, transitions-NNN.scn of transitions.txt")
endif()

set(problems "")
execute_process(COMMAND ${PYTHON} ${tool} keycard OUTPUT_FILE ${WORK}/keycard.md RESULT_VARIABLE status)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE}/docs/keycard.md ${WORK}/keycard.md
                RESULT_VARIABLE differ)
if(NOT status EQUAL 0 OR NOT differ EQUAL 0)
  string(APPEND problems "  docs/keycard.md is not what docs/guide/data/keycard.txt makes now\n")
endif()

# The map: the thumbnails played at the LCD's own size, then laid out by Graphviz.
execute_process(COMMAND ${PYTHON} ${tool} thumbs ${WORK}/map RESULT_VARIABLE status)
file(GLOB thumbs ${WORK}/map/*.scn)
execute_process(COMMAND ${RUNNER} --scale 1 ${thumbs} RESULT_VARIABLE played OUTPUT_QUIET ERROR_VARIABLE err)
execute_process(COMMAND ${PYTHON} ${tool} dot . OUTPUT_FILE ${WORK}/map/screen-map.dot)
execute_process(COMMAND dot -Tpng screen-map.dot -o screen-map.png WORKING_DIRECTORY ${WORK}/map RESULT_VARIABLE drawn
                ERROR_VARIABLE dot_err)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE}/docs/screen-map.png ${WORK}/map/screen-map.png
                RESULT_VARIABLE differ)
if(NOT status EQUAL 0 OR NOT played EQUAL 0 OR NOT drawn EQUAL 0)
  string(APPEND problems "  the map could not be drawn: ${err}${dot_err}\n")
elseif(NOT differ EQUAL 0)
  string(APPEND problems "  docs/screen-map.png is not what the tables draw now (see ${WORK}/map)\n")
endif()
if(problems)
  message(FATAL_ERROR "run make guide:\n${problems}")
endif()
message("${count} scenarios from the key card and the map hold; docs/keycard.md and docs/screen-map.png are current")
