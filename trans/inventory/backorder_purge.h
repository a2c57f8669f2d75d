// Command 232: back orders of a range of products or of customers, dated
// in a range, deleted in bulk.
#pragma once
#include <cstdint>

#include "core/screenfields.h"
#include "records/backorder_record.h"

inline constexpr int kMsgPurgeNothing = 19710;
inline constexpr int kMsgPurgeDatesReversed = 20501;
inline constexpr int kMsgPurgeCodesReversed = 205;

// Purge by product (mode 1) or by customer (else): true when the record's
// date lies in the range (0: open end) and its code from fromCode (blank:
// the first) to toCode (blank: the last), by plain byte comparison.
bool BackOrderPurgeMatch(char mode, const char* fromCode, const char* toCode, int fromDate, int toDate,
                         const BackOrderRec* rec);

// The walk of the purge on the open back-order file: from fromCode in the
// mode's key order, every match deleted. *deleted receives the count. 0 when
// the walk reached the end, else the status that ended it (a delete failure
// reported).
int BackOrdersPurge(int16_t backOrders, char mode, const char* fromCode, const char* toCode, int fromDate,
                    int toDate, int* deleted);

// 1 after the screen ran, 0 when the files or the window cannot be opened,
// 27 when the screen cannot be built.
int PurgeBackOrderScreen();

const FieldBindings& PurgeBackOrderFieldTable();
