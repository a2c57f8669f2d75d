// The lookup preference record "0LookUps       " (which column each pick
// list opens on), the starting columns and key of each kind of list, and the
// choices remembered since the program started: the last code of each
// master list and the last key of each transaction list. The remembered
// choices live in the shared state and outlast a change of company.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/export.h"
#include "core/sharedstate.h"
#include "records/lookuppref_record.h"

// List types 0..18 of the master lists (0 accounts, 1 customers, 2 vendors,
// 3 products, ...) and of the transaction lists (0 invoices by number, ...,
// 12 open-invoice headers).
inline constexpr int kLookupTypes = 19;

#pragma pack(push, 1)
struct LookupTranChoice {
  char key[16];   // the last chosen key
  char text[21];  // a second remembered text (cash and assembly lists)
};
struct LookupMasterChoice {
  char code[21];  // the last chosen code
  char name[42];  // its name
};
// SharedState::lookupMemory.
struct LookupMemory {
  LookupTranChoice transactions[20];
  LookupMasterChoice masters[20];
};
#pragma pack(pop)
static_assert(sizeof(LookupTranChoice) == 37);
static_assert(sizeof(LookupMasterChoice) == 63);
static_assert(sizeof(LookupMemory) == sizeof(SharedState::lookupMemory));
static_assert(offsetof(SharedState, lookupMemory) + offsetof(LookupMemory, masters) == 1883);

// Fills a 76-byte buffer with the default record: 'C' for every master list,
// 'N' for every transaction list. Returns 0.
ZORBASE_API int LookupPrefsInit(char* record);
// Reads the record (handle 0: ZORGNRL opened and closed here) into record,
// or a buffer of its own when null, and keeps a copy. A file that does not
// open returns its status and leaves the copy alone (reported unless it is
// missing, 12); a failed read is reported and gives the default record.
// Returns the record-manager status.
ZORBASE_API int LookupPrefsRead(int16_t handle, char* record);
// The record read last (the default one until a read).
const LookupPrefs* LookupPrefsCopy();

// The first two columns, the key number and the code last chosen (42-byte
// buffer, cleared first) of master list `type`. Returns 0.
int LookupTypeDefaults(int* firstField, int* secondField, int* keyNumber, char* lastCode, int type);
// The same for transaction list `type`, with the key last chosen.
int LookupTranTypeDefaults(int* firstField, int* secondField, int* keyNumber, char* lastKey, int type);

// The remembered choice of a list type; null outside 0..18.
LookupMasterChoice* LookupMasterChoiceGet(int type);
LookupTranChoice* LookupTranChoiceGet(int type);
// Stores a chosen row (texts cut to their fields, which they may fill
// without a NUL; null leaves a field as it is). Returns 0, or -1 for a type outside 0..18.
int LookupMasterChoiceSet(int type, const char* code, const char* name);
int LookupTranChoiceSet(int type, const char* key, const char* text);
