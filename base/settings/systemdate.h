// The session's dates and the system date screen "RSEDITDATE" (F4 on every
// screen, menu command 102), with the date checks that date fields use.
//
// The shared state keeps the start date and the working date as day numbers
// of the run-time; the run-time's program date is the working date as a
// stored date. They change together, through SessionDatesSet.
#pragma once
#include <cstdint>

#include "core/export.h"

struct TagForm;

inline constexpr const char* kBlankDateMask = "  /  /    ";
inline constexpr int kMsgDateInvalid = 13;
inline constexpr int kMsgDateOutOfRange = 1721;
inline constexpr int kRightSystemDate = 1;

// Sets the working date (a day number) and, unless startDay is 0, the start
// date; the run-time's program date follows the working date.
ZORBASE_API void SessionDatesSet(int32_t startDay, int32_t workingDay);
// Both dates become today. Returns today's day number.
ZORBASE_API int32_t SessionDatesToday();
// The working date as a stored date: the program date, else the shared
// state's working date, else today.
int32_t SessionWorkingDate();

// Runs the screen when the signed-on user holds right 1. Returns 0.
ZORBASE_API int EditSystemDate(int unused);
// True for a date the run-time fully accepts, or for the blank mask when
// blank is allowed; otherwise message 1721 (a well-formed date outside the
// years the program works in) or 13, and false.
bool IsValidDateText(const char* text, bool blankAllowed);
// Exit routine of date fields: 32 (stay) when the current field's text is
// not a date, 0 otherwise; an empty field passes.
int32_t DateFieldValid(TagForm* form);

// Set while the company information screen is open: a new date then changes
// the status line but not the main window's period texts.
void CompanyScreenOpenSet(bool open);
bool CompanyScreenOpen();
