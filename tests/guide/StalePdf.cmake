# SPDX-License-Identifier: MIT
# The check of the printed guide against a guide that has changed since it was printed: a copy
# of docs/guide.md with a section, an exercise and an animation's timeline line added, checked
# against the committed docs/tq4-guide.pdf, must be reported as not in the PDF.
# Usage: cmake -DSOURCE=<repository> -DWORK=<scratch folder> -P StalePdf.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var SOURCE WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "StalePdf.cmake needs -D${var}=...")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/docs)
file(COPY ${SOURCE}/CMakeLists.txt DESTINATION ${WORK})
file(READ ${SOURCE}/docs/guide.md guide)
string(REPLACE "| 0 s | the main display |\n" "| 0 s | the main display |\n| 0.5 s | a frame added since |\n" guide "${guide}")
string(APPEND guide "\n## 15. A section added since\n\n- **Exercise 15.1.** An exercise added since the print.\n")
file(WRITE ${WORK}/docs/guide.md "${guide}")
execute_process(COMMAND ${SOURCE}/scripts/guide/printguide.py check ${SOURCE}/docs/tq4-guide.pdf ${WORK}/docs
                RESULT_VARIABLE status OUTPUT_VARIABLE out)
message("${out}")
if(status EQUAL 0)
  message(FATAL_ERROR "a PDF printed before the guide changed passed the check")
endif()
