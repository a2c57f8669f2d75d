// The system preferences screen "RSEDITSYSTEMPREF" (Edit menu, command 141):
// the options of "0System" and the journal counters of "0TransInfo". The
// switches that need a conversion (product history, the on-line check
// register and general ledger) are converted inside the save, after every
// check and question, and undone when the records cannot be written.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "core/screenfields.h"

inline constexpr int kMsgCostingMethodChange = 1093;
inline constexpr int kMsgOption304On = 1095;
inline constexpr int kMsgCounterRange = 1561;
inline constexpr int kMsgInterfaceLinkMissing = 1751;
inline constexpr int kMsgSysPasswordDiffers = 1691;
inline constexpr int kMsgSysPasswordMissing = 1795;
inline constexpr int kMsgSecuritySupervisorOnly = 1811;
inline constexpr int kMsgGLUndoFailed = 1841;

inline constexpr int kSysJournalNoCounter = -1;

// The "0TransInfo" counter of journal j (0..8), or kSysJournalNoCounter.
int JournalCounterOf(int journal);

// A question window built from the named screen resource with two buttons
// ("Continue", "Exit"). Returns 1 or 2; Esc gives 2.
int SwitchQuestion(const char* resource, int defaultButton);

// The screen's fields: the options and folders bound to "0System".
const FieldBindings& SysPrefFieldTable();
// Runs the screen. Returns 0.
ZORBASE_API int EditSystemPref();
