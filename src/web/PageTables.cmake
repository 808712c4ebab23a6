# SPDX-License-Identifier: MIT
# The numbers the page shares with the module (the page's event kinds, the key codes, the
# speeds, a play's answers), written into the page's module tables.js from the C++ that
# defines them, so that the page never copies them by hand. Each entry of a definition must
# read NAME = NUMBER: anything else stops the build rather than leave a name out.

# The entries of `enum NAME {...}` in file, as a list of NAME=NUMBER.
function(tq4_enum_entries file enum out)
  file(READ ${file} text)
  if(NOT text MATCHES "enum ${enum}[^{;]*{([^}]*)}")
    message(FATAL_ERROR "${file}: no enum ${enum} to write into the page's tables")
  endif()
  string(REGEX REPLACE "//[^\n]*" "" body "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "[\n,]" ";" items "${body}")
  set(entries "")
  foreach(item IN LISTS items)
    string(STRIP "${item}" item)
    if(item STREQUAL "")
      continue()
    endif()
    if(NOT item MATCHES "^([A-Za-z_][A-Za-z0-9_]*) *= *([0-9]+)$")
      message(FATAL_ERROR "${file}: enum ${enum}: '${item}' is not NAME = NUMBER")
    endif()
    list(APPEND entries "${CMAKE_MATCH_1}=${CMAKE_MATCH_2}")
  endforeach()
  set(${out} ${entries} PARENT_SCOPE)
endfunction()

# The members of a JavaScript object literal for a list of NAME=NUMBER.
function(tq4_js_members entries out)
  set(members "")
  foreach(entry IN LISTS entries)
    string(REPLACE "=" ": " member "${entry}")
    list(APPEND members "${member}")
  endforeach()
  list(JOIN members ", " members)
  set(${out} "${members}" PARENT_SCOPE)
endfunction()

set(web_panel ${CMAKE_CURRENT_SOURCE_DIR}/WebPanel.h)
set(keys ${PROJECT_SOURCE_DIR}/src/screens/Keys.h)
set(web_scenarios ${CMAKE_CURRENT_SOURCE_DIR}/WebScenarios.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${web_panel} ${keys} ${web_scenarios})

tq4_enum_entries(${web_panel} "class WebEvent" kinds)
tq4_js_members("${kinds}" kinds)
tq4_enum_entries(${web_panel} "class PassSpeed" speeds)
tq4_js_members("${speeds}" speeds)

# The key codes, KEY_SELECT = 1 as select: 1.
file(STRINGS ${keys} key_lines REGEX "^constexpr ")
set(key_entries "")
foreach(line IN LISTS key_lines)
  if(NOT line MATCHES "^constexpr uint8_t KEY_([A-Z0-9_]+) = ([0-9]+);")
    message(FATAL_ERROR "${keys}: '${line}' is not a key code the page can read")
  endif()
  string(TOLOWER "${CMAKE_MATCH_1}" name)
  list(APPEND key_entries "${name}=${CMAKE_MATCH_2}")
endforeach()
tq4_js_members("${key_entries}" key_members)

# A play's answers, numbered from 0 in order: their words, by number.
tq4_enum_entries(${web_scenarios} "Answer" answers)
set(answer_words "")
set(expected 0)
foreach(entry IN LISTS answers)
  if(NOT entry MATCHES "^(.*)=${expected}$")
    message(FATAL_ERROR "${web_scenarios}: the page reads a play's answers numbered 0, 1, 2...; '${entry}' breaks it")
  endif()
  string(TOLOWER "'${CMAKE_MATCH_1}'" word)
  list(APPEND answer_words "${word}")
  math(EXPR expected "${expected} + 1")
endforeach()
list(JOIN answer_words ", " answer_words)
tq4_js_members("${answers}" answer_members)

set(page_tables "// SPDX-License-Identifier: MIT
// The numbers the page shares with the module, written by the build from src/web/WebPanel.h,
// src/screens/Keys.h and src/web/WebScenarios.cpp: do not edit.

// The page's event kinds (WebEvent).
export const KIND = Object.freeze({ ${kinds} });
// The instrument's key codes (KEY_*).
export const KEY = Object.freeze({ ${key_members} });
// How fast the passes go (PassSpeed).
export const SPEED = Object.freeze({ ${speeds} });
// A play's answers, and their words by number.
export const ANSWER = Object.freeze({ ${answer_members} });
export const ANSWER_WORDS = Object.freeze([${answer_words}]);
")
file(CONFIGURE OUTPUT ${site}/tables.js CONTENT "${page_tables}" @ONLY)
