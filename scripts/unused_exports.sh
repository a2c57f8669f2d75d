#!/usr/bin/env bash
# Lists what libZorBase.so exports that no other library, program or tool of
# the program folder calls, and no outside program finds by name (the session
# interface, the alerts session, the program's base-files check): marks to take off.
# Usage: scripts/unused_exports.sh [program folder, default build/prog]
set -euo pipefail
prog=${1:-build/prog}
lib=$prog/libZorBase.so
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
nm -D --defined-only "$lib" | awk '{print $3}' | sort -u >"$work/exported"
for f in "$prog"/*; do
  [ -f "$f" ] && [ "$f" != "$lib" ] || continue
  # Files that are not programs or libraries have no symbols to read.
  nm -D --undefined-only "$f" 2>/dev/null | awk '{print $2}' || true
done | sort -u >"$work/called"
grep -E '^(ZORC|AlertsCreateSession$|AlertsFile|StartupBaseFilesCheck$)' "$work/exported" >>"$work/called" || true
sort -u -o "$work/called" "$work/called"
comm -23 "$work/exported" "$work/called" | c++filt
echo "$(wc -l <"$work/exported") exported, $(comm -12 "$work/exported" "$work/called" | wc -l) called from outside" >&2
