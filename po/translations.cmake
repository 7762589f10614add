# SPDX-License-Identifier: GPL-2.0-or-later
# The messages outside the screens in the user's language (gettext): the
# catalogues built into the build tree's locale/, where the programs find them
# beside themselves (packaging/install.cmake installs them under
# share/locale). `make po` gathers the sources' messages into the template and
# merges the catalogues with it.
set(KEST_TEXT_DOMAIN kestravol-installer)
set(KEST_PO_DIR ${CMAKE_SOURCE_DIR}/po)
file(STRINGS ${KEST_PO_DIR}/LINGUAS KEST_LINGUAS REGEX "^[^#]")
set(KEST_MO_FILES)
foreach(lang ${KEST_LINGUAS})
  set(mo ${CMAKE_BINARY_DIR}/locale/${lang}/LC_MESSAGES/${KEST_TEXT_DOMAIN}.mo)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/locale/${lang}/LC_MESSAGES
    COMMAND msgfmt --check --statistics -o ${mo} ${KEST_PO_DIR}/${lang}.po
    DEPENDS ${KEST_PO_DIR}/${lang}.po
    COMMENT "Building the ${lang} message catalogue"
    VERBATIM)
  list(APPEND KEST_MO_FILES ${mo})
endforeach()
add_custom_target(kest_translations ALL DEPENDS ${KEST_MO_FILES})
foreach(program kest-install kest-restore kest-rnc kest-mkdemo)
  add_dependencies(${program} kest_translations)
endforeach()

add_custom_target(po
  COMMAND ${KEST_PO_DIR}/messages.sh update ${CMAKE_SOURCE_DIR}
  COMMENT "Gathering the messages into po/"
  VERBATIM)
