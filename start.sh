#!/usr/bin/env bash
# Builds Vantrel and opens the demo company.
set -euo pipefail
cd "$(dirname "$0")"
scripts/build.sh
prog=build/prog
if [ -x "$prog/vantrel" ]; then
  exec "$prog/vantrel" "$@"
fi
# Until the terminal program is part of the build: the record manager's view
# of the program's base files.
exec "$prog/nxdump" --status "$prog/ZOR4BASE"
