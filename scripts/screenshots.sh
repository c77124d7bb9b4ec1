#!/usr/bin/env bash
# Builds the program and takes a picture of every window on a virtual X server (Xvfb), into
# build/screenshots/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
out="$root/build/screenshots"
rm -rf "$out"
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  env QT_QPA_PLATFORM=xcb ZORVIK_SCREENSHOT_DIR="$out" "$root/build/tests/gui/screenshots_test" -silent
echo "Screenshots in $out:"
ls "$out"
