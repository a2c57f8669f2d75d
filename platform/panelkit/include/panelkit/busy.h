// The busy indicator: one small box for the whole process, shown while a long
// job runs and told how far it has come. The report writer shows it (kind 12)
// while a report is written; the report engine counts finished pages into it.
#pragma once
#include <cstdint>

#include "panelkit/export.h"

// Kind 12: a report is being written; other kinds show "Working". flag 1
// adds a line for the progress text. Showing it again only changes the kind.
// 0, or -1 when the box cannot be opened.
PANELKIT_EXPORT int PkBusyShow(int kind, int flag);
// The progress line ("12 pages"); ignored while the indicator is not shown.
PANELKIT_EXPORT int PkBusyText(const char* text);
PANELKIT_EXPORT int PkBusyClose();
PANELKIT_EXPORT bool PkBusyShown();
