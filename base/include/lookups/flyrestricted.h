// Master pick lists with restrictions of their own: bank accounts only, the
// department part of an account number, master items with the products
// made from them, the substitutes of one product, serial numbers of one
// status, and users. Arguments and results as the master lists
// (lookups/flymaster.h) unless told here.
#pragma once
#include <cstdint>

#include "core/export.h"

#include "lookups/lookup.h"
#include "records/altproduct_record.h"
#include "records/masteritem_record.h"
#include "records/serial_record.h"

// Record sizes of the files these lists read whole.
inline constexpr int kMasterItemRecordSize = sizeof(TagMasterItem);  // ZORMITM
inline constexpr int kSubstituteRecordSize = sizeof(TagAltProduct);  // ZORPALT

// Active accounts flagged as bank accounts, on key 3. The key path is put
// back; where the handle stands after a choice is the list's.
ZORBASE_API bool FlyBankAccounts(const char* start, int16_t handle, void* record, int top, int left, int rows,
                                 int width, LookupRoutine keyRoutine);
// The department part of an account number (dept: 6 bytes, in and out),
// chosen through the active accounts from the account the department
// settings build. 0 when left; 32 when the choice was refused (a heading
// account: message 145; a department the account checks refuse), dept
// unchanged then; else non-zero with dept written.
ZORBASE_API uint8_t FlyAccountMask(char* dept, int unused, int16_t handle, void* record, int top, int left, int rows,
                                   int width, LookupRoutine keyRoutine);
// Master items. With items, choosing one opens the list of its products
// (on productHandle); a product chosen there goes into productRecord and
// the master item is taken too. 32 at once when with items has no
// productRecord.
ZORBASE_API uint8_t FlyMasterItems(const char* start, int keep, int16_t handle, void* record, int top, int left,
                                   int rows, int width, LookupRoutine keyRoutine, uint8_t withItems,
                                   int16_t productHandle, void* productRecord);
// The products of one master item (start: its code), on key 5.
bool FlyMItem(const char* start, int keep, int16_t productHandle, void* productRecord, int top, int left, int rows,
              int width, LookupRoutine keyRoutine);
// The substitutes of product (null: none), on key 0; the handle stands on
// the chosen one.
ZORBASE_API bool FlyProductSubstitutes(const char* product, const char* start, int keep, int16_t handle, void* record,
                                       int top, int left, int rows, int width);
// status 'L': every serial number, on key 0; another letter: the numbers of
// that status, on key 1.
ZORBASE_API bool FlySerialNumbers(const char* start, int keep, int16_t handle, void* record, char status, int top,
                                  int left, int rows, int width, LookupRoutine keyRoutine);
// Users; the handle is left on key 0.
bool FlyUsers(const char* start, int keep, int16_t handle, void* record, int top, int left, int rows,
                          int width);
