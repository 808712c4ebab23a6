# SPDX-License-Identifier: MIT
# The check of the printed guide against a guide that has changed since it was printed: a copy
# of docs/guide.md with a section, an exercise and an animation's timeline line added, checked
# against the committed docs/tq4-guide.pdf, must be reported as not in the PDF. With
# -DLANGUAGE=fr the same with docs/fr/guide.md and docs/fr/tq4-guide.pdf.
# Usage: cmake -DSOURCE=<repository> -DWORK=<scratch folder> [-DLANGUAGE=en|fr] -P StalePdf.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var SOURCE WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "StalePdf.cmake needs -D${var}=...")
  endif()
endforeach()
if(DEFINED LANGUAGE AND LANGUAGE STREQUAL "fr")
  set(folder docs/fr)
else()
  set(folder docs)
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/${folder})
file(COPY ${SOURCE}/CMakeLists.txt DESTINATION ${WORK})
file(READ ${SOURCE}/${folder}/guide.md guide)
# A row added as the second of the first timeline (its first column "At", or "Instant" in French).
string(REGEX MATCH "\n\\| (At|Instant) \\|[^\n]*\n\\|[^\n]*\n\\|[^\n]*\n" rows "${guide}")
if(rows STREQUAL "")
  message(FATAL_ERROR "${folder}/guide.md has no timeline")
endif()
string(FIND "${guide}" "${rows}" at)
string(LENGTH "${rows}" length)
math(EXPR cut "${at} + ${length}")
string(SUBSTRING "${guide}" 0 ${cut} head)
string(SUBSTRING "${guide}" ${cut} -1 tail)
set(guide "${head}| 0.5 s | a frame added since |\n${tail}")
string(APPEND guide "\n## 15. A section added since\n\n- **Exercise 15.1.** An exercise added since the print.\n")
file(WRITE ${WORK}/${folder}/guide.md "${guide}")
execute_process(COMMAND ${SOURCE}/scripts/guide/printguide.py check ${SOURCE}/${folder}/tq4-guide.pdf ${WORK}/${folder}
                RESULT_VARIABLE status OUTPUT_VARIABLE out)
message("${out}")
if(status EQUAL 0)
  message(FATAL_ERROR "a PDF printed before the guide changed passed the check")
endif()
