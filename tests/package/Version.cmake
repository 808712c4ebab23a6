# SPDX-License-Identifier: MIT
# PROGRAM --version, with nothing in its environment but PATH (no display), must print one
# line "NAME VERSION" on standard output, nothing on standard error, and end with status 0.
execute_process(COMMAND env -i "PATH=$ENV{PATH}" ${PROGRAM} --version
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 10)
if(NOT status STREQUAL "0" OR NOT out STREQUAL "${NAME} ${VERSION}\n" OR NOT err STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --version: status ${status}, expected 0 and '${NAME} ${VERSION}'\n"
                      "stdout: ${out}\nstderr: ${err}")
endif()
