// The session's dates: the start date and the working date, kept by the
// shared state as day numbers of the run-time, and the run-time's program
// date, which is the working date as a stored date. They change together,
// through SessionDatesSet.
#pragma once
#include <cstdint>

#include "core/export.h"

// Sets the working date (a day number) and, unless startDay is 0, the start
// date; the run-time's program date follows the working date.
ZORBASE_API void SessionDatesSet(int32_t startDay, int32_t workingDay);
// Both dates become today. Returns today's day number.
ZORBASE_API int32_t SessionDatesToday();
// The working date as a stored date: the program date, else the shared
// state's working date, else today.
ZORBASE_API int32_t SessionWorkingDate();
