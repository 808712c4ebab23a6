# SPDX-License-Identifier: MIT
# Plays the guide's scenarios in a scratch copy of docs/guide and compares every picture they
# write with the committed one, byte for byte: a picture that the code would now draw
# differently, or one that no longer exists, means the guide needs `make guide`.
# Usage: cmake -DRUNNER=tq4-scenario -DSOURCE=<repository> -DWORK=<scratch folder>
#              [-DFOLDER=guide] [-DSCALE=2] -P ReplayGuide.cmake
# FOLDER is the folder under docs/ (guide, testing, fr/guide), SCALE the runner's --scale as make guide
# uses it there.
cmake_minimum_required(VERSION 3.25)
foreach(var RUNNER SOURCE WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ReplayGuide.cmake needs -D${var}=...")
  endif()
endforeach()

if(NOT DEFINED FOLDER)
  set(FOLDER guide)
endif()
if(NOT DEFINED SCALE)
  set(SCALE 2)
endif()

# The scenarios reach the golden frames as ../../tests/golden (../../../tests/golden from
# docs/fr/guide), so the copy keeps that layout.
file(REMOVE_RECURSE ${WORK})
get_filename_component(parent ${WORK}/docs/${FOLDER} DIRECTORY)
file(COPY ${SOURCE}/docs/${FOLDER} DESTINATION ${parent} PATTERN images EXCLUDE)
file(COPY ${SOURCE}/tests/golden DESTINATION ${WORK}/tests)
file(GLOB scenarios ${WORK}/docs/${FOLDER}/*.scn)
execute_process(COMMAND ${RUNNER} --scale ${SCALE} ${scenarios} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the guide's scenarios did not pass (exit status ${status}):\n${out}${err}")
endif()

set(problems "")
file(GLOB committed RELATIVE ${SOURCE}/docs/${FOLDER}/images ${SOURCE}/docs/${FOLDER}/images/*)
file(GLOB replayed RELATIVE ${WORK}/docs/${FOLDER}/images ${WORK}/docs/${FOLDER}/images/*)
foreach(name ${committed})
  if(NOT name IN_LIST replayed)
    string(APPEND problems "  ${name} is committed, but no scenario writes it\n")
    continue()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE}/docs/${FOLDER}/images/${name}
                          ${WORK}/docs/${FOLDER}/images/${name} RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    string(APPEND problems "  ${name} differs from what its scenario draws now\n")
  endif()
endforeach()
foreach(name ${replayed})
  if(NOT name IN_LIST committed)
    string(APPEND problems "  ${name} is written by a scenario but not committed\n")
  endif()
endforeach()
if(problems)
  message(FATAL_ERROR "the guide's pictures are out of date; run make guide:\n${problems}"
                      "(the pictures drawn now are in ${WORK}/docs/${FOLDER}/images)")
endif()
list(LENGTH committed count)
message("${count} pictures of the guide are what their scenarios draw")
