# SPDX-License-Identifier: MIT
# The simulator's command line: --help and --version answer and end; an unknown option, a file
# that cannot be read or played, a record file that cannot be created each give one clear
# message on standard error and status 2 before any window opens (the offscreen platform would
# otherwise start the window, and the test would time out).
# Each case: <arguments> | <status> | <text on stdout or stderr>
execute_process(COMMAND mktemp -d OUTPUT_VARIABLE dir OUTPUT_STRIP_TRAILING_WHITESPACE)
file(WRITE ${dir}/edited.scn "button on\nwait 80\nkey sideways\n")
file(WRITE ${dir}/bad.csv "y,z\n2048,9999\n")
set(cases
  "--help | 0 | --record FILE.scn"
  "--version | 0 | tq4sim ${VERSION}"
  "--frobnicate | 2 | tq4sim: unknown option '--frobnicate'"
  "stray | 2 | tq4sim: unexpected argument 'stray'"
  "--play | 2 | tq4sim: --play takes a file"
  "--play ${dir}/missing.scn | 2 | cannot read the scenario file '${dir}/missing.scn'"
  "--play ${dir}/edited.scn | 2 | ${dir}/edited.scn:3: "
  "--play ${dir}/bad.csv | 2 | out of range"
  "--record ${dir}/no/such/folder.scn | 2 | tq4sim: cannot create '${dir}/no/such/folder.scn'"
)
foreach(case IN LISTS cases)
  string(REPLACE " | " ";" fields "${case}")
  list(GET fields 0 args)
  list(GET fields 1 want_status)
  list(GET fields 2 want)
  separate_arguments(args UNIX_COMMAND "${args}")
  execute_process(COMMAND env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=${dir} ${SIM} ${args}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 5)
  string(FIND "${out}${err}" "${want}" at)
  if(NOT status STREQUAL want_status OR at EQUAL -1)
    message(SEND_ERROR "${case}: status ${status}, wanted ${want_status} and '${want}':\n${out}${err}")
  endif()
endforeach()
if(EXISTS ${dir}/no)
  message(SEND_ERROR "a record file that cannot be created left a folder behind")
endif()
file(REMOVE_RECURSE "${dir}")
