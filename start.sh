#!/usr/bin/env bash
# Builds Vantrel, installs the program folder outside the build tree
# ($VANTREL_DIR, by default ~/vantrel) and opens the demo company from there.
# Arguments go to the program (see --help). Removing build/ loses no books.
set -euo pipefail
cd "$(dirname "$0")"
scripts/build.sh
prog="${VANTREL_DIR:-$HOME/vantrel}"
mkdir -p "$prog"
# Earlier versions kept the demo company inside the build: it moves out once.
old=build/prog/ZORFILES
if [ -n "$(ls -A "$old" 2>/dev/null)" ] && { [ ! -e "$prog/ZORFILES" ] || rmdir "$prog/ZORFILES" 2>/dev/null; }; then
  mv "$old" "$prog/ZORFILES"
  echo "The demo company moved from $old to $prog/ZORFILES."
fi
# Installing again replaces the program's own files only.
cmake --install build --prefix "$prog" >/dev/null
exec "$prog/vantrel" "$@"
