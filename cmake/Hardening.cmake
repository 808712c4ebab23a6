# SPDX-License-Identifier: MIT
# Release builds (make, make package) are hardened as Debian builds its own packages: the
# flags of dpkg-buildflags with every hardening feature (fortified functions, the strong
# stack protector, format checks, RELRO, immediate binding; the compiler makes PIE by
# default). Its -g and -O2 are left out: the package ships stripped programs, and the Release
# build keeps its own optimisation. On x86-64 the stack clash protection and the control flow
# protection that newer dpkg-buildflags add are asked for here too, so that hardening-check
# finds every feature.
find_program(TQ4_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT TQ4_DPKG_BUILDFLAGS)
  message(WARNING "dpkg-buildflags (Debian package dpkg-dev) was not found: the Release build is not hardened")
  return()
endif()

function(tq4_buildflags area out)
  # Run from the source folder, so that -ffile-prefix-map writes source paths relative to it.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            "DEB_${area}_MAINT_STRIP=-g -O2" ${TQ4_DPKG_BUILDFLAGS} --get ${area}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${area} failed")
  endif()
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

tq4_buildflags(CPPFLAGS cppflags)
tq4_buildflags(CXXFLAGS cxxflags)
tq4_buildflags(LDFLAGS ldflags)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  string(APPEND cxxflags " -fstack-clash-protection -fcf-protection")
endif()
string(APPEND CMAKE_CXX_FLAGS " ${cppflags} ${cxxflags}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${ldflags}")
string(APPEND CMAKE_SHARED_LINKER_FLAGS " ${ldflags}")
string(APPEND CMAKE_MODULE_LINKER_FLAGS " ${ldflags}")  # the Python module
message(STATUS "Hardened Release build: ${cppflags} ${cxxflags} ${ldflags}")
