#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# The installer's logic must build on any host: no POSIX or SDL headers in it,
# and none of host/, which it reaches only through its platform_* interfaces.
# And each frontend (a folder under host/ with a frontend.h) is a room of its
# own: nothing outside it includes its headers, except start-up, which picks
# the frontend by its table alone (the window's through the module loader), and, for the headless frontend, the tests
# and fuzz targets elsewhere that drive the installer through its script.
cd "$1" || exit 2
bad=$(grep -nE '#include *(<(SDL|unistd|fcntl|dirent|signal|errno|sys/|png|fnmatch|glob|pthread|poll|termios)|"host/)' \
  state/*.* control/*.* engine/*.* files/*.* screen/*.* resources/*.* rnc/*.* input/*.* 2>/dev/null | grep -v '_test\.cpp:')
if [ -n "$bad" ]; then
  echo "host headers in the installer's logic:"; echo "$bad"; exit 1
fi
echo "logic is free of host headers"

sources=$(find state control engine files screen resources rnc input host tools programs fuzz testing \
  -name '*.cpp' -o -name '*.h' 2>/dev/null | sort)
rooms=$(ls host/*/frontend.h 2>/dev/null | sed 's#^host/##; s#/frontend\.h$##')
if [ -z "$rooms" ]; then
  echo "no frontend found under host/"; exit 1
fi
status=0
for room in $rooms; do
  for file in $sources; do
    case "$file" in host/"$room"/*) continue ;; esac
    hits=$(grep -nE "#include *\"host/$room/" "$file" | sed "s#^#$file:#")
    [ -z "$hits" ] && continue
    case "$file" in
      host/frontend_choice.cpp | host/window_module.cpp)
        hits=$(printf '%s\n' "$hits" | grep -v "\"host/$room/frontend\.h\"") ;;
      *_test.cpp | *_fixture.h | fuzz/*) [ "$room" = headless ] && hits= ;;
    esac
    if [ -n "$hits" ]; then
      echo "the $room frontend's headers outside host/$room/:"; echo "$hits"; status=1
    fi
  done
done
[ "$status" = 0 ] && echo "frontends keep to their rooms: $(echo $rooms)"
exit "$status"
