# SPDX-License-Identifier: MIT
# tq4_install_program(target): installs a program of the package into bin. A stripped install
# (the package's, and cmake --install --strip) also drops the .comment and .note sections that
# strip keeps, as Debian's own packaging does.
include(GNUInstallDirs)

function(tq4_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tq4sim)
  set(file "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>")
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note \"${file}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT tq4sim)
endfunction()
