#!/usr/bin/env bash
# Installs what is missing, builds and starts the desktop program. Arguments go to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
if [ ! -x "$root/build/src/gui/zorvik" ]; then
  echo "Built everything under build/; the desktop program is not part of the build yet."
  exit 0
fi
exec "$root/build/src/gui/zorvik" "$@"
