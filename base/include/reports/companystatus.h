// What the main window shows about the open company: the banner with its
// name and address, the current fiscal period with its dates, and the hook
// the menu dispatchers call around every command.
#pragma once
#include <cstdint>

#include "core/export.h"

// Called by the dispatchers with (1, command) before a command and (0, -1)
// after it. Always true.
ZORBASE_API bool CommandAllowed(int before, int command);

// With a non-zero skip nothing happens. Otherwise reads "0Company       "
// and shows the name and address lines in the banner; each address line is
// also status-line text 1..3 (a blank line clears its text). Returns 0.
ZORBASE_API int CompanyBannerShow(int skip);
// Unless held: the company name, "Period  n" (main-window text 1) and the
// period's dates (text 2) of the working date. 0, or the status of opening
// ZORGNRL (12 without a report; nothing is shown then).
ZORBASE_API int CompanyPeriodShow();
// The desktop's fill character is computed and dropped. Returns 0.
ZORBASE_API int DesktopFillChar();
// Holds (1) or releases (0) the period display. Returns the flag.
int CompanyPeriodHold(int hold);
int CompanyPeriodHeld();
