/*
 * Supplies the pick lists' preferences and remembers the last choice made in each list type.
 * Preferences are read from the general file into the caller's record and a process-wide copy,
 * with defaults standing in when the record cannot be read. Last choices live in the shared state,
 * in one slot per type for masters and one for transactions, and the two defaults functions hand
 * them out together with the field and key numbers for a type.
 */
#include "lookups/lookupprefs.h"

#include <cstring>

#include "core/datafiles.h"
#include "core/filehandle.h"
#include "core/prefread.h"

namespace {

// Starts with the defaults, so LookupPrefsCopy has usable contents before the first
// LookupPrefsRead.
LookupPrefs g_copy = [] {
  LookupPrefs p{};
  LookupPrefsInit(reinterpret_cast<char*>(&p));
  return p;
}();

LookupMemory* Memory() { return reinterpret_cast<LookupMemory*>(SharedStateGet()->lookupMemory); }

bool TypeValid(int type) { return type >= 0 && type < kLookupTypes; }

// Fills the whole field: a key may take every byte of its slot.
void CopyCut(char* to, size_t size, const char* text) {
  // Null leaves the slot as it was, so a caller can update one half of a choice. A text that fills
  // the slot has no terminator, so readers must bound it by the slot's size.
  if (!text) return;
  std::memset(to, 0, size);
  std::memcpy(to, text, strnlen(text, size));
}

}  // namespace

int LookupPrefsInit(char* record) {
  if (!record) return 0;
  LookupPrefs p{};
  std::memcpy(p.key, kPrefKeyLookUps, sizeof p.key);
  std::memset(p.masterOrders, 'C', sizeof p.masterOrders);
  std::memset(p.transOrders, 'N', sizeof p.transOrders);
  std::memcpy(record, &p, sizeof p);
  return 0;
}

// When the file cannot be opened, the record and the shared copy both stay untouched. When it
// opens but the read fails, both receive the defaults and the failing status is still returned, so
// a nonzero result does not mean that the record is unset. A null record refreshes just the copy.
int LookupPrefsRead(int16_t handle, char* record) {
  LookupPrefs own;
  char* out = record ? record : reinterpret_cast<char*>(&own);
  FileHandle gnrl;
  if (int st = gnrl.Use(handle, kFileGnrl, nx::kModeNormal, OpenReport::kAllButMissing)) return st;
  LookupPrefs read;
  // A failed read is reported by the reader with its own operation.
  int st = PrefRead(gnrl.get(), &read);
  if (st == nx::kOk)
    std::memcpy(out, &read, sizeof read);
  else
    LookupPrefsInit(out);
  gnrl.Close();
  std::memcpy(&g_copy, out, sizeof g_copy);
  return st;
}

const LookupPrefs* LookupPrefsCopy() { return &g_copy; }

int LookupTypeDefaults(int* firstField, int* secondField, int* keyNumber, char* lastCode, int type) {
  int second = 2;
  if (type == 0 || type == 11) second = 3;
  else if (type == 1 || type == 2) second = 53;
  else if (type == 18) second = 7;
  if (firstField) *firstField = 1;
  if (secondField) *secondField = second;
  if (keyNumber) *keyNumber = 0;
  if (lastCode) {
    // The caller's buffer must hold 42 bytes; they are cleared even when the type is out of range
    // and has no slot.
    std::memset(lastCode, 0, 42);
    if (const LookupMasterChoice* c = LookupMasterChoiceGet(type)) std::memcpy(lastCode, c->code, sizeof c->code);
  }
  return 0;
}

int LookupTranTypeDefaults(int* firstField, int* secondField, int* keyNumber, char* lastKey, int type) {
  int first = 1, second = 2, key = 0;
  if (type == 3) {
    first = 2, second = 6;
  } else if ((type >= 4 && type <= 9) || type == 13) {
    first = 2, second = 4;
  } else if (type == 11) {
    first = 2, second = 10;
  } else if (type == 12) {
    key = 2;
  } else if (type == 18) {
    second = 7;
  }
  if (firstField) *firstField = first;
  if (secondField) *secondField = second;
  if (keyNumber) *keyNumber = key;
  if (lastKey) {
    std::memset(lastKey, 0, 42);
    if (const LookupTranChoice* c = LookupTranChoiceGet(type)) std::memcpy(lastKey, c->key, sizeof c->key);
  }
  return 0;
}

// Returns the live slot in the shared state, so writing through the pointer changes the remembered
// choice itself.
LookupMasterChoice* LookupMasterChoiceGet(int type) { return TypeValid(type) ? &Memory()->masters[type] : nullptr; }

LookupTranChoice* LookupTranChoiceGet(int type) {
  return TypeValid(type) ? &Memory()->transactions[type] : nullptr;
}

int LookupMasterChoiceSet(int type, const char* code, const char* name) {
  LookupMasterChoice* c = LookupMasterChoiceGet(type);
  if (!c) return -1;
  CopyCut(c->code, sizeof c->code, code);
  CopyCut(c->name, sizeof c->name, name);
  return 0;
}

int LookupTranChoiceSet(int type, const char* key, const char* text) {
  LookupTranChoice* c = LookupTranChoiceGet(type);
  if (!c) return -1;
  CopyCut(c->key, sizeof c->key, key);
  CopyCut(c->text, sizeof c->text, text);
  return 0;
}
