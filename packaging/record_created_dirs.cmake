# SPDX-License-Identifier: GPL-2.0-or-later
# Run first by `cmake --install`: notes every directory of KEST_INSTALL_DIRS
# (relative to the prefix) that does not exist yet, with its missing parents,
# in KEST_BUILD_DIR/install_created_dirs.txt, without DESTDIR as
# install_manifest.txt names files. Entries of an earlier installation that
# still exist stay listed: they are still the installation's own. An
# installation of one component (CPack's) keeps a list of its own, as it
# keeps a manifest of its own.
set(destdir "$ENV{DESTDIR}")
if(CMAKE_INSTALL_COMPONENT)
  set(KEST_CREATED_DIRS_FILE "${KEST_BUILD_DIR}/install_created_dirs_${CMAKE_INSTALL_COMPONENT}.txt")
else()
  set(KEST_CREATED_DIRS_FILE "${KEST_BUILD_DIR}/install_created_dirs.txt")
endif()
set(created)
if(EXISTS "${KEST_CREATED_DIRS_FILE}")
  file(STRINGS "${KEST_CREATED_DIRS_FILE}" earlier)
  foreach(dir IN LISTS earlier)
    if(IS_DIRECTORY "${destdir}${dir}")
      list(APPEND created "${dir}")
    endif()
  endforeach()
endif()
foreach(relative IN LISTS KEST_INSTALL_DIRS)
  set(dir "${CMAKE_INSTALL_PREFIX}/${relative}")
  cmake_path(NORMAL_PATH dir)
  string(REGEX REPLACE "(.)/$" "\\1" dir "${dir}")
  while(NOT EXISTS "${destdir}${dir}")
    list(APPEND created "${dir}")
    cmake_path(GET dir PARENT_PATH parent)
    if(parent STREQUAL dir)
      break()
    endif()
    set(dir "${parent}")
  endwhile()
endforeach()
list(REMOVE_DUPLICATES created)
list(JOIN created "\n" lines)
file(WRITE "${KEST_CREATED_DIRS_FILE}" "${lines}\n")
