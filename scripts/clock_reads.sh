#!/usr/bin/env bash
# New transactions, documents and default dates take the working date
# (SessionWorkingDate); the machine's clock is read only for the moment
# something happened. Lists every other read of the clock in the product
# code and exits 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
# Files that stamp a moment: logs, report and form headings, the export
# file's date, the station and company-list entry dates, the note time stamp,
# the session's dates themselves, a lookup's "current" history rows and the
# 1099 screen's calendar year.
allowed='^(base/core/(sessiondates|auditlog|msglog|warnlog)\.cpp|base/reports/(writer/writer|forms/formvalues)\.cpp|filemenu/export/export_coa\.cpp|filemenu/company/(station|companyopen)\.cpp|base/maint/notes/noteeditor\.cpp|base/lookups/flyhistory\.cpp|base/maint/custvend/vend1099_screen\.cpp):'
found=$(grep -rnE 'PkToday\(\)|std::time\(|[^_]time\(nullptr\)|localtime' --include='*.cpp' --include='*.h' \
          base trans filemenu host inc | grep -Ev "$allowed" || true)
if [ -n "$found" ]; then
  echo "The machine's clock is read where the working date belongs:"
  echo "$found"
  exit 1
fi
