# SPDX-License-Identifier: MIT
# make package: the Debian package tq4sim, through CPack's DEB generator: the simulator and
# the scenario runner, stripped, with their manual pages, the Python module tq4 with its pytest
# plugin, the desktop entry, icon and AppStream data, the copyright file, the changelog and the
# lintian overrides (packaging/). Only the tq4sim component goes in, whatever else the build
# may install; dpkg-shlibdeps computes the dependencies (the Qt, libjpeg, libpng and giflib
# runtimes), the Python module adds Python 3's. scripts/check-package checks it
# as a Debian maintainer would (lintian, appstreamcli, desktop-file-validate, hardening-check).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tq4sim)
set(CPACK_PACKAGE_VENDOR "TQ-4 simulator contributors")
set(CPACK_PACKAGE_CONTACT "TQ-4 simulator contributors <tq4sim@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "simulator of the Corvane Meridel TQ-4 G-force meter")
set(CPACK_PACKAGE_DESCRIPTION [[
A desktop simulator of the Corvane Meridel TQ-4, a round panel-mounted
G-force meter. The meter's own logic runs against simulated hardware in
one window: the face, the monochrome LCD, the LED, the keys and the
push-and-turn knob, sliders for the two accelerometer channels,
orientation presets and the service switches.
.
The package also holds tq4-scenario, which plays text scenarios through
the same code without a window and checks what the instrument holds and
shows, for testers and CI servers: recorded G profiles, pictures of the
display as PNG and animated GIF, and JUnit reports.
.
The Python module tq4 plays the same code in pytest suites: a fresh,
unpaced instrument per test through the fixtures tq4 and tq4_on.]])
set(CPACK_PACKAGE_INSTALL_DIRECTORY tq4sim)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})

set(CPACK_COMPONENTS_ALL tq4sim)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

set(CPACK_DEBIAN_PACKAGE_NAME tq4sim)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Python module tq4 is built for the Python 3 version found (python/CMakeLists.txt).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${TQ4_PYTHON_DEPENDS}")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-pytest, python3-pytest-xdist")
# The window's captions are fitted to Liberation Sans (Arial's metrics); other fonts serve too.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation2)

include(CPack)
