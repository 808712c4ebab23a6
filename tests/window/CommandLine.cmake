# SPDX-License-Identifier: MIT
# The simulator's command line: --help and --version answer and end; an unknown option, a file
# that cannot be read or played, a record file that cannot be created each give one clear
# message on standard error and status 2 before any window opens (the offscreen platform would
# otherwise start the window, and the test would time out).
# Each case: <arguments> | <status> | <text on stdout or stderr>
execute_process(COMMAND mktemp -d OUTPUT_VARIABLE dir OUTPUT_STRIP_TRAILING_WHITESPACE)
file(WRITE ${dir}/edited.scn "button on\nwait 80\nkey sideways\n")
file(WRITE ${dir}/bad.csv "y,z\n2048,9999\n")
# A scenario and a link to it: recording into the link would empty the scenario.
file(WRITE ${dir}/same.scn "button on\nwait 80\n")
file(CREATE_LINK ${dir}/same.scn ${dir}/link.scn SYMBOLIC)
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
  "--record /dev/full | 2 | tq4sim: cannot write to '/dev/full': No space left on device"
  "--record ${dir}/link.scn --play ${dir}/same.scn | 2 | is the file --play '${dir}/same.scn' plays"
  "--play ${dir}/same.scn --record ${dir}/same.scn | 2 | recording would empty it"
  # A value joined by '=' as well; "--" ends the options; names are spelled whole; Qt's
  # options and their values are left to Qt.
  "--play=${dir}/edited.scn | 2 | ${dir}/edited.scn:3: "
  "--record=${dir}/no/such/folder.scn | 2 | tq4sim: cannot create '${dir}/no/such/folder.scn'"
  "--play= | 2 | tq4sim: --play takes a file"
  "--listen-idle=0 --listen=${dir}/idle.sock | 2 | tq4sim: --listen-idle takes a number of seconds from 1 to 999999"
  "--rec ${dir}/r.scn | 2 | tq4sim: unknown option '--rec'"
  "-- stray | 2 | tq4sim: unexpected argument 'stray'"
  "-platform offscreen -display --help --version | 0 | tq4sim ${VERSION}"
  # The window's language: en or fr, nothing else.
  "--lang de | 2 | tq4sim: --lang takes en or fr, not 'de'"
  "--lang | 2 | tq4sim: --lang takes en or fr"
  "--lang=fr --version | 0 | tq4sim ${VERSION}"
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
# An unknown option: one line naming it and where to look, not the whole usage.
execute_process(COMMAND ${SIM} --frobnicate RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT err STREQUAL "tq4sim: unknown option '--frobnicate'\nTry 'tq4sim --help' for more information.\n" OR NOT out STREQUAL "")
  message(SEND_ERROR "--frobnicate: wanted one line and the pointer to --help:\n${out}${err}")
endif()
file(READ ${dir}/same.scn kept)
if(NOT kept STREQUAL "button on\nwait 80\n")
  message(SEND_ERROR "the scenario to be played was changed by --record through a link: '${kept}'")
endif()
if(EXISTS ${dir}/no)
  message(SEND_ERROR "a record file that cannot be created left a folder behind")
endif()
file(REMOVE_RECURSE "${dir}")
