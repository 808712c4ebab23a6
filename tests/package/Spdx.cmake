# SPDX-License-Identifier: MIT
# Every source file of the project names its licence at its top: "SPDX-License-Identifier: MIT"
# in its first line, or in its second after a "#!" line, an XML declaration or a manual page's
# title. Sources are C++ files and headers, CMake files, templates (.in), manual pages (.scd),
# desktop entries, Python, shell, CSS and JavaScript files, and scripts (files without a suffix
# that start with "#!"). Lists the files that lack it.
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SOURCE}
     ${SOURCE}/src/* ${SOURCE}/tests/* ${SOURCE}/bench/* ${SOURCE}/assets/* ${SOURCE}/scripts/*
     ${SOURCE}/cmake/* ${SOURCE}/packaging/* ${SOURCE}/docs/man/*)
list(APPEND files CMakeLists.txt Makefile run test)
set(missing "")
set(count 0)
foreach(file IN LISTS files)
  if(file MATCHES "^tests/fuzz/corpus/" OR NOT EXISTS ${SOURCE}/${file})
    continue()
  endif()
  get_filename_component(name ${file} NAME)
  if(NOT name MATCHES "\\.(cpp|h|in|cmake|scd|desktop|py|sh|css|js)$" AND NOT name MATCHES "^(CMakeLists\\.txt|Makefile)$")
    if(name MATCHES "\\.")
      continue()
    endif()
    file(STRINGS ${SOURCE}/${file} first LIMIT_COUNT 1 LIMIT_INPUT 256)
    if(NOT first MATCHES "^#!")
      continue()
    endif()
  endif()
  math(EXPR count "${count} + 1")
  file(STRINGS ${SOURCE}/${file} top LIMIT_COUNT 2 LIMIT_INPUT 1024)
  if(NOT top MATCHES "SPDX-License-Identifier: MIT")
    list(APPEND missing ${file})
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " missing)
  message(FATAL_ERROR "These sources lack the line 'SPDX-License-Identifier: MIT' at their top "
                      "(as a comment of their language):\n  ${missing}")
endif()
message(STATUS "${count} sources name their licence")
