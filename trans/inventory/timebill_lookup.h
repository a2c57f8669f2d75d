// The pick lists of the time-billing allocation: the slips waiting in the
// link, the payables or check lines of a slip, and the clients, users,
// activities and fund accounts of the time-billing database.
#pragma once
#include <cstdint>

#include "inventory/timebill_alloc.h"

// The slips (the link's slip-header file), opening at the journal's slips.
// keepPosition: the file stands where it stood afterwards. Non-zero when a
// slip was chosen; its 324 bytes in record.
int CtSlipHeaderLookup(const char* journal, int keepPosition, CtSlipHeader* record);
// The time-billing lists: non-zero when a row was chosen, its code (30
// characters at most) then in the detail (client, user, activity or, for
// fund accounts, the activity's place). Without an open database the
// database's error text is shown under "LOOKUP ERROR" and nothing opens.
int CtClientLookup(const char* start, CtSlipDetail* detail);
int CtUserLookup(const char* start, CtSlipDetail* detail);
int CtActivityLookup(const char* start, CtSlipDetail* detail);
// The fund accounts of one client (its code, as the link names clients).
int CtFundAcctLookup(const char* client, CtSlipDetail* detail);
// The lines of a slip: "AP" the payables lines (ZORAPTD, 84 bytes) of
// journal AP and the number, "CH" the check lines (ZORCHTD, 112 bytes) of
// the number. Non-zero when a line was chosen, its record in record.
int CtTranDetailLookup(const char* journal, int16_t handle, const char* number, void* record);
// The amount of a chosen line: byte 57 of a payables line, 80 of a check line.
double CtTranDetailAmount(const char* journal, const void* record);
