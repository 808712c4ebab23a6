# SPDX-License-Identifier: MIT
# Writes OUTPUT, a C++ source whose __lsan_default_suppressions returns the text of INPUT
# (lsan.supp), so that the sanitizer build carries the same suppressions the tests use,
# and whose __lsan_default_options keeps the list of suppressions used out of the output.
file(READ ${INPUT} suppressions)
string(FIND "${suppressions}" ")lsan\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} must not contain )lsan\"")
endif()
file(WRITE ${OUTPUT}.tmp
"// Generated from lsan.supp by LsanSuppressions.cmake; edit lsan.supp instead.
// LeakSanitizer applies these at exit, together with any file named in LSAN_OPTIONS.
extern \"C\" __attribute__((visibility(\"default\"), used)) const char* __lsan_default_suppressions() {
  return R\"lsan(${suppressions})lsan\";
}

// A suppressed leak is no news: no table of the suppressions used at exit.
extern \"C\" __attribute__((visibility(\"default\"), used)) const char* __lsan_default_options() {
  return \"print_suppressions=0\";
}
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
