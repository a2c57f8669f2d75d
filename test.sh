#!/usr/bin/env bash
# Builds Vantrel and runs every test. Exits non-zero when any test fails.
set -euo pipefail
cd "$(dirname "$0")"
scripts/build.sh
jobs=$(nproc 2>/dev/null || echo 2)
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600
