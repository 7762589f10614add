#!/bin/sh
# The installer's logic must build on any host: no POSIX or SDL headers in it.
cd "$1" || exit 2
bad=$(grep -nE '#include *<(SDL|unistd|fcntl|dirent|signal|errno|sys/|png|fnmatch|glob|pthread|poll|termios)' \
  control/*.* engine/*.* files/*.* screen/*.* resources/*.* input/*.* 2>/dev/null | grep -v '_test\.cpp:')
if [ -n "$bad" ]; then
  echo "host headers in the installer's logic:"; echo "$bad"; exit 1
fi
echo "logic is free of host headers"
