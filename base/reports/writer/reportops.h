// Small operations reports use on every page or in every loop: the standard
// page heading, the time, date and page-number texts, the break-off poll,
// one-call writers, the address block helpers and the system's default
// printer. All write through the report's own operations (writer.h).
#pragma once
#include <cstdint>

#include "core/export.h"
#include "reports/writer/repinfo.h"

// ---- Break-off poll -----------------------------------------------------------------
// The message asked when a key is waiting during a report.
inline constexpr int kMsgReportStop = 1057;

// Clears the 32-byte key record and polls the keyboard without waiting. No
// key (or none the run-time accepts): 0, nothing asked. Otherwise asks
// message 1057 (default answer 1) and returns 1 when its first answer was
// chosen.
ZORBASE_API int ReportCheckAbort(void* keyRecord);
// As ReportCheckAbort, except that on a paged export (output kind 4, export
// kind 4) a waiting key breaks off at once, without asking.
ZORBASE_API int ReportCheckAbortExport(const TagRepInfo* report, void* keyRecord);
