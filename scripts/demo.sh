#!/bin/sh
# The main job; filled in as the installer comes together.
set -eu
echo "built everything in $1; the installer cannot run yet"
