# SPDX-License-Identifier: GPL-2.0-or-later
# The tests of what `make install` and `make deb` deliver.

# The icon tests draw with the icon code.
target_link_libraries(test_tools_icons PRIVATE kest_icons)

# Each linter must have nothing to say.
set(KEST_MAN_OUT ${KEST_PACKAGING_OUT}/man)
add_test(NAME man_pages_lint
  COMMAND sh -c "for page in \"$@\"; do
      out=$(groff -ww -z -man \"$page\" 2>&1; LC_ALL=C.UTF-8 man --warnings -l \"$page\" 2>&1 >/dev/null)
      [ -z \"$out\" ] || { echo \"$page: $out\"; exit 1; }
    done" lint
    ${KEST_MAN_OUT}/kest-install.6 ${KEST_MAN_OUT}/kest-rnc.1 ${KEST_MAN_OUT}/kest-restore.1
    ${KEST_MAN_OUT}/kest-mkdemo.6)
add_test(NAME desktop_entry_valid
  COMMAND sh -c "out=$(desktop-file-validate \"$1\" 2>&1) && [ -z \"$out\" ] || { echo \"$out\"; exit 1; }" validate
    ${KEST_PACKAGING_OUT}/${KEST_APP_ID}.desktop)
add_test(NAME metainfo_valid
  COMMAND appstreamcli validate --no-net --explain ${KEST_PACKAGING_OUT}/${KEST_APP_ID}.metainfo.xml)

# Installing and building the package both build in the build directory:
# one at a time.
add_test(NAME install_and_uninstall
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
set_tests_properties(install_and_uninstall PROPERTIES RESOURCE_LOCK build_tree
  ENVIRONMENT XDG_STATE_HOME=${CMAKE_BINARY_DIR}/test-state)

set(KEST_TEST_DEB_DIR ${CMAKE_BINARY_DIR}/deb-test)
add_test(NAME deb_package_build
  COMMAND sh -c "rm -rf \"$1\" && cpack -G DEB -B \"$1\" --config \"$2\" >\"$1.log\" 2>&1 || { cat \"$1.log\"; exit 1; }" build
    ${KEST_TEST_DEB_DIR} ${CMAKE_BINARY_DIR}/CPackConfig.cmake)
set_tests_properties(deb_package_build PROPERTIES
  FIXTURES_SETUP deb_package RESOURCE_LOCK build_tree)
# Only an optimised build without sanitizers is hardened throughout, as one
# that is shipped.
if(NOT KEST_SANITIZE AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(KEST_HARDENED 1)
else()
  set(KEST_HARDENED 0)
endif()
add_test(NAME deb_package
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/deb_test.sh ${CMAKE_SOURCE_DIR} ${KEST_TEST_DEB_DIR} ${KEST_HARDENED})
set_tests_properties(deb_package PROPERTIES FIXTURES_REQUIRED deb_package
  ENVIRONMENT XDG_STATE_HOME=${CMAKE_BINARY_DIR}/test-state)

# The programs of an optimised build carry Debian's hardening, as the
# package's do (deb_test.sh checks those).
if(KEST_HARDENED)
  add_test(NAME programs_are_hardened
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/hardening_check.sh
      $<TARGET_FILE:kest-install> $<TARGET_FILE:kest-restore> $<TARGET_FILE:kest-rnc> $<TARGET_FILE:kest-mkdemo>
      $<TARGET_FILE:kest-window> $<TARGET_FILE:kest-archive>)
endif()
