// Key helpers the pick lists share: the rows of one key prefix (a product's
// substitutes, the documents of one type letter), the handle's own
// temporary index of an active-only list, and a search edit for key paths
// that begin with fixed bytes ahead of the code the user types.
#pragma once
#include <cstdint>

#include "lookups/lookup.h"

// The first (last false) or last row on the handle's key path whose key
// begins with the `length` bytes of prefix. key is a 255-byte key buffer and
// holds the row's key afterwards; record receives the row. 0 when found, 9
// when no row begins with the prefix, else the read's status (not shown).
int LookupPrefixRead(int16_t handle, const void* prefix, int length, bool last, char* key, void* record,
                                 int dataLength);
// The next (6) or previous (7) row while it keeps the prefix; a row past the
// prefix is stepped back from and gives 9, as the end of the file does.
int LookupPrefixStep(int16_t handle, const void* prefix, int length, int operation, char* key,
                                 void* record, int dataLength);

// The handle's own temporary index over one field, ahead of its current key.
// Make saves the key path and lock default first; Drop (or the destructor)
// drops the index and sets them back. No other handle ever sees it.
class LookupTempIndex {
 public:
  LookupTempIndex() = default;
  ~LookupTempIndex() { Drop(); }
  LookupTempIndex(const LookupTempIndex&) = delete;
  LookupTempIndex& operator=(const LookupTempIndex&) = delete;

  bool Make(int16_t handle, int fieldOffset, int fieldLength);
  void Drop();
  bool Made() const { return made_; }

 private:
  int16_t handle_ = 0;
  int16_t path_ = 0;
  int16_t lock_ = 0;
  bool made_ = false;
};

// routineData of LookupLeadSearchEdit: while the handle reads on keyPath,
// the lead bytes go ahead of the searched text (the status byte of a
// temporary index, the flag a key begins with).
struct LookupKeyLead {
  int16_t handle;
  int16_t keyPath;
  char lead[8];
  int32_t length;
};
int32_t LookupLeadSearchEdit(TagLookUp* lookup);
