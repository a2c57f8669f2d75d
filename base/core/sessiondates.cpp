/*
 * Keeps the session's start and working days in the shared state and mirrors the working day into
 * the program date.
 */
#include "core/sessiondates.h"

#include "core/sharedstate.h"
#include "panelkit/panelkit.h"
#include "panelkit/util.h"

void SessionDatesSet(int32_t startDay, int32_t workingDay) {
  SharedState* st = SharedStateGet();
  // Day 0 means keep the present start date.
  if (startDay) st->startDate = startDay;
  st->workingDate = workingDay;
  PkProgramDateSet(PkDateOfDay(workingDay));
}

int32_t SessionDatesToday() {
  const int32_t today = PkDayNumber(PkToday());
  SessionDatesSet(today, today);
  return today;
}

// The program date wins, then the stored working day, then today; 0 counts as unset.
int32_t SessionWorkingDate() {
  if (int32_t date = PkProgramDate()) return date;
  if (int32_t date = PkDateOfDay(SharedStateGet()->workingDate)) return date;
  return PkToday();
}
