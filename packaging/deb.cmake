# SPDX-License-Identifier: GPL-2.0-or-later
# make deb: a Debian package of the installed files, under /usr, its
# dependencies found from the programs' shared libraries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestravol-installer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${KEST_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "installer of the KESTRAVOL data disk, ported from DOS")
set(CPACK_PACKAGE_DESCRIPTION
    "The installer of the KESTRAVOL data disk, ported from DOS to Linux: the same\n\
screens, pixel for pixel, in English or French, the same keys and the same\n\
files written, byte for byte. It checks that the original game is installed,\n\
saves every file that the data disk replaces, writes a restore script and\n\
installs the files of the data disk, copied or unpacked from the RNC packed\n\
format.\n\
\n\
Also included are kest-restore, which puts back the saved originals and, if\n\
asked, removes exactly what the data disk added, kest-rnc, which packs,\n\
unpacks and describes RNC method-1 files, and kest-mkdemo, which writes a demo\n\
world to try the installer in.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# Not "games": that section asks for the programs in /usr/games, off the PATH
# of root and of `make install`'s layout; this is a tool for a game.
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KEST_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without a plugin, libdecor draws no title bar around the window on a
# Wayland desktop that leaves the decorations to the program.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libdecor-0-plugin-1-cairo")
# Files get root as their owner whoever builds the package.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Debian's documentation: the copyright file and the changelog, compressed.
set(KEST_DEB_DOC ${CMAKE_BINARY_DIR}/packaging/deb-doc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.Debian.in ${KEST_DEB_DOC}/changelog.Debian @ONLY)
add_custom_command(OUTPUT ${KEST_DEB_DOC}/changelog.Debian.gz
  COMMAND gzip -9 -n -c ${KEST_DEB_DOC}/changelog.Debian > ${KEST_DEB_DOC}/changelog.Debian.gz
  DEPENDS ${KEST_DEB_DOC}/changelog.Debian ${CMAKE_CURRENT_LIST_DIR}/changelog.Debian.in
  VERBATIM)
add_custom_target(kest_deb_doc ALL DEPENDS ${KEST_DEB_DOC}/changelog.Debian.gz)
# Only in the package: `make install` leaves /usr/share/doc to the distribution.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${KEST_DEB_DOC}/changelog.Debian.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME} COMPONENT deb_doc EXCLUDE_FROM_ALL)
# Lintian's notes that the package answers, with the reasons, in the file.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME ${CPACK_PACKAGE_NAME} COMPONENT deb_doc EXCLUDE_FROM_ALL)
set(CPACK_COMPONENTS_ALL Unspecified deb_doc)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
include(CPack)
