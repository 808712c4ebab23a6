# SPDX-License-Identifier: MIT
# Plays the guide's scenarios in a scratch copy of docs/guide and compares every picture they
# write with the committed one, byte for byte: a picture that the code would now draw
# differently, or one that no longer exists, means the guide needs `make guide`.
# Usage: cmake -DRUNNER=tq4-scenario -DSOURCE=<repository> -DWORK=<scratch folder> -P ReplayGuide.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var RUNNER SOURCE WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "ReplayGuide.cmake needs -D${var}=...")
  endif()
endforeach()

# The scenarios reach the golden frames as ../../tests/golden, so the copy keeps that layout.
file(REMOVE_RECURSE ${WORK})
file(COPY ${SOURCE}/docs/guide DESTINATION ${WORK}/docs PATTERN images EXCLUDE)
file(COPY ${SOURCE}/tests/golden DESTINATION ${WORK}/tests)
file(GLOB scenarios ${WORK}/docs/guide/*.scn)
execute_process(COMMAND ${RUNNER} ${scenarios} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the guide's scenarios did not pass (exit status ${status}):\n${out}${err}")
endif()

set(problems "")
file(GLOB committed RELATIVE ${SOURCE}/docs/guide/images ${SOURCE}/docs/guide/images/*)
file(GLOB replayed RELATIVE ${WORK}/docs/guide/images ${WORK}/docs/guide/images/*)
foreach(name ${committed})
  if(NOT name IN_LIST replayed)
    string(APPEND problems "  ${name} is committed, but no scenario writes it\n")
    continue()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SOURCE}/docs/guide/images/${name}
                          ${WORK}/docs/guide/images/${name} RESULT_VARIABLE differ)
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
                      "(the pictures drawn now are in ${WORK}/docs/guide/images)")
endif()
list(LENGTH committed count)
message("${count} pictures of the guide are what their scenarios draw")
