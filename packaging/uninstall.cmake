# SPDX-License-Identifier: GPL-2.0-or-later
# make uninstall: removes every file that the last `cmake --install` of the
# build directory KEST_BUILD_DIR wrote (its install_manifest.txt), then the
# directories that installation made, where they are empty. DESTDIR is
# honoured as at installation.
#   DESTDIR=... cmake -DKEST_BUILD_DIR=build -P packaging/uninstall.cmake
set(destdir "$ENV{DESTDIR}")
set(manifest "${KEST_BUILD_DIR}/install_manifest.txt")
set(created_file "${KEST_BUILD_DIR}/install_created_dirs.txt")
# Nothing installed, or uninstalled already: there is nothing to do, which
# is no failure.
if(NOT EXISTS "${manifest}")
  message(STATUS "Nothing to remove: no installation is recorded in ${manifest} (make install records one).")
  return()
endif()

file(STRINGS "${manifest}" files)
set(failed 0)
foreach(file IN LISTS files)
  set(path "${destdir}${file}")
  if(IS_SYMLINK "${path}" OR EXISTS "${path}")
    file(REMOVE "${path}")
    if(IS_SYMLINK "${path}" OR EXISTS "${path}")
      message(WARNING "Cannot remove ${path}")
      set(failed 1)
    else()
      message(STATUS "Removed: ${path}")
    endif()
  else()
    message(STATUS "Already gone: ${path}")
  endif()
endforeach()

# Deepest first: a directory sorts after every directory that contains it.
if(EXISTS "${created_file}")
  file(STRINGS "${created_file}" dirs)
  list(SORT dirs)
  list(REVERSE dirs)
  foreach(dir IN LISTS dirs)
    set(path "${destdir}${dir}")
    if(NOT IS_DIRECTORY "${path}" OR IS_SYMLINK "${path}")
      continue()
    endif()
    file(GLOB entries LIST_DIRECTORIES true "${path}/*" "${path}/.*")
    if(entries)
      message(STATUS "Kept, not empty: ${path}")
    else()
      file(REMOVE_RECURSE "${path}")
      message(STATUS "Removed directory: ${path}")
    endif()
  endforeach()
endif()

if(failed)
  message(FATAL_ERROR "Some installed files could not be removed.")
endif()
file(REMOVE "${manifest}" "${created_file}")
