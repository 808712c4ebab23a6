# SPDX-License-Identifier: MIT
# Starts SIM with nothing in its environment but PATH and what each case adds. Where no display
# can be opened it must print one line that says so and names xvfb-run, and end with status 1
# (never Qt's abort and its advice to reinstall); an explicit platform must get past the check.
# Each case: <environment> | <arguments> | <text in the one line, or "starts">
set(cases
  "none | none | (neither DISPLAY nor WAYLAND_DISPLAY is set)"
  "DISPLAY=:4999 | none | (DISPLAY=:4999 cannot be opened)"
  "WAYLAND_DISPLAY=tq4-none | none | (DISPLAY is not set)"
  "QT_QPA_PLATFORM=xcb | none | (DISPLAY is not set)"
  "none | -platform offscreen | starts"
  "none | -display :4998 | (-display :4998 cannot be opened)"
  "DISPLAY=:4999 | --display :4998 | (-display :4998 cannot be opened)"
)
# Qt's runtime folder: one of this test's own, rather than the /tmp/runtime-<user> it would
# make and leave behind.
execute_process(COMMAND mktemp -d OUTPUT_VARIABLE runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
foreach(case IN LISTS cases)
  string(REPLACE " | " ";" fields "${case}")
  list(GET fields 0 env)
  list(GET fields 1 args)
  list(GET fields 2 want)
  list(REMOVE_ITEM env none)
  list(REMOVE_ITEM args none)
  separate_arguments(args UNIX_COMMAND "${args}")
  execute_process(COMMAND env -i "PATH=$ENV{PATH}" "XDG_RUNTIME_DIR=${runtime}" ${env} ${SIM} ${args}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 3)
  if(want STREQUAL "starts")
    # Started: still running when the time is up, and no word of a missing display.
    if(err MATCHES "no display" OR NOT status MATCHES "timeout")
      message(SEND_ERROR "${case}: did not start (status ${status}): ${err}")
    endif()
    continue()
  endif()
  string(FIND "${err}" "${want}" at)
  string(REGEX MATCHALL "\n" lines "${err}")
  list(LENGTH lines count)
  if(NOT status STREQUAL "1" OR at EQUAL -1 OR NOT count EQUAL 1 OR NOT err MATCHES "xvfb-run tq4sim"
     OR NOT out STREQUAL "")
    message(SEND_ERROR "${case}: status ${status}, ${count} lines on stderr, expected 1 and one line with '${want}':\n${out}${err}")
  endif()
endforeach()
file(REMOVE_RECURSE "${runtime}")
