// The system date screen "RSEDITDATE" (F4 on every screen, menu command
// 102), which sets the session's dates, with the date checks that date
// fields use.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "core/sessiondates.h"

struct TagForm;

inline constexpr const char* kBlankDateMask = "  /  /    ";
inline constexpr int kMsgDateInvalid = 13;
inline constexpr int kMsgDateOutOfRange = 1721;
inline constexpr int kRightSystemDate = 1;

// Runs the screen when the signed-on user holds right 1. Returns the key
// that closed it (27 after Esc), or 0 when it was not shown.
ZORBASE_API int EditSystemDate(int unused);
// True for a date the run-time fully accepts, or for the blank mask when
// blank is allowed; otherwise message 1721 (a well-formed date outside the
// years the program works in) or 13, and false.
ZORBASE_API bool IsValidDateText(const char* text, bool blankAllowed);
// Exit routine of date fields: 32 (stay) when the current field's text is
// not a date, 0 otherwise; an empty field passes.
int32_t DateFieldValid(TagForm* form);
// Check routine of a period's date field: message 13 (or 1721) and 32 when
// the current field's text is not a date, blank included; otherwise 0.
ZORBASE_API int32_t PeriodDateFieldCheck(TagForm* form);

// Set while the company information screen is open: a new date then changes
// the status line but not the main window's period texts.
void CompanyScreenOpenSet(bool open);
bool CompanyScreenOpen();
