# SPDX-License-Identifier: GPL-2.0-or-later
# What `make install` puts where: the programs, their man pages, the desktop
# entry, the icons and the AppStream metainfo, under GNUInstallDirs' layout.
include(GNUInstallDirs)

# One name for the application in the desktop entry, the icons and the metainfo.
set(KEST_APP_ID org.kestravol.DataDiskInstaller)
set(KEST_HOMEPAGE https://kestravol.org/data-disk-installer)
set(KEST_MAINTAINER "KESTRAVOL installer maintainers <maintainers@kestravol.org>")
# The day this version was released: man pages, metainfo and changelog.
set(KEST_RELEASE_DATE 2026-12-23)
execute_process(COMMAND date -u -d ${KEST_RELEASE_DATE} "+%B %Y"
                OUTPUT_VARIABLE KEST_RELEASE_MONTH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date -u -R -d ${KEST_RELEASE_DATE}
                OUTPUT_VARIABLE KEST_RELEASE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

set(KEST_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)

# The icons, drawn at build time from the title art.
kest_sources(KEST_ICONS tools/icons)
list(FILTER KEST_ICONS EXCLUDE REGEX "/kest_mkicons\\.cpp$")
add_library(kest_icons STATIC ${KEST_ICONS})
target_link_libraries(kest_icons PUBLIC kest_mkdemo PNG::PNG)
add_executable(kest-mkicons tools/icons/kest_mkicons.cpp)
target_link_libraries(kest-mkicons PRIVATE kest_icons)

set(KEST_ICON_SIZES 16 32 48 64 128 256)
set(KEST_ICON_FILES)
foreach(size ${KEST_ICON_SIZES})
  list(APPEND KEST_ICON_FILES ${KEST_PACKAGING_OUT}/icons/${size}x${size}/${KEST_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${KEST_ICON_FILES} ${KEST_PACKAGING_OUT}/icons/strip.png
  COMMAND kest-mkicons ${KEST_PACKAGING_OUT}/icons ${KEST_APP_ID} ${KEST_PACKAGING_OUT}/icons/strip.png
  DEPENDS kest-mkicons
  COMMENT "Drawing the icons")
add_custom_target(kest_icon_files ALL DEPENDS ${KEST_ICON_FILES})

# Man pages carry the version and the release month; installed compressed,
# as Debian's policy asks.
set(KEST_MAN_PAGES kest-install.6 kest-rnc.1 kest-restore.1 kest-mkdemo.6)
set(KEST_MAN_FILES)
foreach(page ${KEST_MAN_PAGES})
  configure_file(${CMAKE_SOURCE_DIR}/doc/${page}.in ${KEST_PACKAGING_OUT}/man/${page} @ONLY)
  add_custom_command(OUTPUT ${KEST_PACKAGING_OUT}/man/${page}.gz
    COMMAND gzip -9 -n -c ${KEST_PACKAGING_OUT}/man/${page} > ${KEST_PACKAGING_OUT}/man/${page}.gz
    DEPENDS ${KEST_PACKAGING_OUT}/man/${page} ${CMAKE_SOURCE_DIR}/doc/${page}.in
    VERBATIM)
  list(APPEND KEST_MAN_FILES ${KEST_PACKAGING_OUT}/man/${page}.gz)
endforeach()
add_custom_target(kest_man_pages ALL DEPENDS ${KEST_MAN_FILES})

# The desktop entry and the metainfo carry their texts in every language of
# po/ (the template's English, then each catalogue's).
configure_file(${CMAKE_CURRENT_LIST_DIR}/${KEST_APP_ID}.metainfo.xml.in
               ${KEST_PACKAGING_OUT}/untranslated/${KEST_APP_ID}.metainfo.xml @ONLY)
set(KEST_PO_FILES ${KEST_PO_DIR}/LINGUAS)
foreach(lang ${KEST_LINGUAS})
  list(APPEND KEST_PO_FILES ${KEST_PO_DIR}/${lang}.po)
endforeach()
add_custom_command(OUTPUT ${KEST_PACKAGING_OUT}/${KEST_APP_ID}.desktop
  COMMAND msgfmt --desktop --template=${CMAKE_CURRENT_LIST_DIR}/${KEST_APP_ID}.desktop.in -d ${KEST_PO_DIR}
          -o ${KEST_PACKAGING_OUT}/${KEST_APP_ID}.desktop
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/${KEST_APP_ID}.desktop.in ${KEST_PO_FILES}
  VERBATIM)
add_custom_command(OUTPUT ${KEST_PACKAGING_OUT}/${KEST_APP_ID}.metainfo.xml
  COMMAND msgfmt --xml --template=${KEST_PACKAGING_OUT}/untranslated/${KEST_APP_ID}.metainfo.xml -d ${KEST_PO_DIR}
          -o ${KEST_PACKAGING_OUT}/${KEST_APP_ID}.metainfo.xml
  DEPENDS ${KEST_PACKAGING_OUT}/untranslated/${KEST_APP_ID}.metainfo.xml ${KEST_PO_FILES}
  VERBATIM)
add_custom_target(kest_desktop_files ALL
  DEPENDS ${KEST_PACKAGING_OUT}/${KEST_APP_ID}.desktop ${KEST_PACKAGING_OUT}/${KEST_APP_ID}.metainfo.xml)

# Directories that an installation makes are listed first, so that
# `make uninstall` removes them again and leaves those that were there.
set(KEST_INSTALL_DIRS ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_LIBDIR} ${CMAKE_INSTALL_LIBDIR}/kestravol-installer ${KEST_MODULE_DIR} ${CMAKE_INSTALL_MANDIR}/man1 ${CMAKE_INSTALL_MANDIR}/man6
    ${CMAKE_INSTALL_DATADIR}/applications ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(lang ${KEST_LINGUAS})
  list(APPEND KEST_INSTALL_DIRS ${CMAKE_INSTALL_LOCALEDIR}/${lang}/LC_MESSAGES)
endforeach()
foreach(size ${KEST_ICON_SIZES})
  list(APPEND KEST_INSTALL_DIRS ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(CODE "set(KEST_INSTALL_DIRS \"${KEST_INSTALL_DIRS}\")
set(KEST_BUILD_DIR \"${CMAKE_BINARY_DIR}\")
include(\"${CMAKE_CURRENT_LIST_DIR}/record_created_dirs.cmake\")")

install(TARGETS kest-install kest-rnc kest-restore kest-mkdemo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The modules, where the programs look for them from their own folder; a
# module is no program, so not executable.
install(TARGETS ${KEST_MODULES} LIBRARY DESTINATION ${KEST_MODULE_DIR} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# A stripped installation (the package's) also drops the compiler's notes, as
# Debian's own packages do.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  foreach(file ${CMAKE_INSTALL_BINDIR}/kest-install ${CMAKE_INSTALL_BINDIR}/kest-rnc ${CMAKE_INSTALL_BINDIR}/kest-restore
          ${CMAKE_INSTALL_BINDIR}/kest-mkdemo ${KEST_MODULE_DIR}/kest-window.so ${KEST_MODULE_DIR}/kest-archive.so)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${file}\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()")
install(FILES ${KEST_PACKAGING_OUT}/man/kest-rnc.1.gz ${KEST_PACKAGING_OUT}/man/kest-restore.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${KEST_PACKAGING_OUT}/man/kest-install.6.gz ${KEST_PACKAGING_OUT}/man/kest-mkdemo.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(lang ${KEST_LINGUAS})
  install(FILES ${CMAKE_BINARY_DIR}/locale/${lang}/LC_MESSAGES/${KEST_TEXT_DOMAIN}.mo
          DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${lang}/LC_MESSAGES)
endforeach()
install(FILES ${KEST_PACKAGING_OUT}/${KEST_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KEST_PACKAGING_OUT}/${KEST_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${KEST_ICON_SIZES})
  install(FILES ${KEST_PACKAGING_OUT}/icons/${size}x${size}/${KEST_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
