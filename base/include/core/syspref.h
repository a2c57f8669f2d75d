// The "0System        " preference record: its default form, a process-wide
// cache of its option bytes (304 to 468) that the dispatchers reload before
// every command, and the class that reads the record into an object of its
// own for the voucher and quote settings.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "core/filehandle.h"
#include "records/systempref_record.h"

// Fills a 469-byte buffer with the default record. Returns 0.
ZORBASE_API int SysPrefDefault(char* record);
// Reads the record (handle 0: ZORGNRL opened and closed here) into buffer, or
// an internal one when null, and refreshes the cache. A missing file (12)
// leaves the cache alone; any other failure is reported and the cache gets
// the defaults. Returns the record-manager status.
ZORBASE_API int SysPrefLoad(int16_t handle, char* buffer);

// Cache index i is record byte 304 + i (0..164); indexes outside read as 0
// and are never written.
bool SysPrefFlagIs(int i, char c);
ZORBASE_API bool SysPrefIsYes(int i);  // 'Y', 'y' or 1
// The same of the record as stored now, the cache left as it is: another
// station may have changed an option since the command began. A record
// that cannot be read gives the cache's answer.
ZORBASE_API bool SysPrefStoredIsYes(int i);
// cache[i]; option 8 reads 'A' unless 'A', 'L' or 'S', option 20 'N' unless 'Y'.
ZORBASE_API char SysPrefGetChar(int i);
// Changes the cache only (until the next load). Returns 0.
ZORBASE_API int SysPrefSetChar(int i, char c);

// Journal-group flags (group 0 General .. 7 Physical Inventory): 'Y', 'y' or 1.
bool SysPrefJrnlFlag0(int group);
bool SysPrefJrnlFlag1(int group);
bool SysPrefJrnlFlag2(int group);
bool SysPrefJrnlFlag3(int group);
bool SysPrefJrnlFlag6(int group);

namespace ns_BASESYSP {

#pragma pack(push, 1)
// Used by value; a copy reads on its original's open handle and never closes it.
class CGnrlPreferences {
 public:
  ZORBASE_API CGnrlPreferences();
  ZORBASE_API ~CGnrlPreferences();
  CGnrlPreferences(const CGnrlPreferences&) = default;
  CGnrlPreferences& operator=(const CGnrlPreferences&) = default;

  void Init();
  ZORBASE_API bool OpenTable();
  // Reads on the caller's open preference file (a handle), never closed here.
  ZORBASE_API bool UseTable(int16_t handle);
  ZORBASE_API void Close();
  void SetKey();
  void SetKey(const char* key);
  // Reads "0System        " on the handle; no report. True on 0.
  ZORBASE_API bool Read();
  int16_t GetResult() const { return result_; }
  TagSystemPref* GetSysPrefPtr() { return &record_; }
  void SetLedger(int ledger) { ledger_ = ledger; }

  bool PrintLedgerVoucher(bool reread);
  bool PauseLedgerVoucher(bool reread);
  bool PerPageLedgerVoucher(bool reread);
  ZORBASE_API bool PrintLedgerVoucher(int ledger);
  bool PauseLedgerVoucher(int ledger);
  ZORBASE_API bool PerPageLedgerVoucher(int ledger);
  ZORBASE_API bool DeleteQuotes(bool reread);

 private:
  bool VoucherFlag(bool reread, int which);

  TagSystemPref record_;
  SharedOnCopy<FileHandle> file_;
  char key_[255];
  int16_t result_;
  int32_t ledger_;
};
#pragma pack(pop)

}  // namespace ns_BASESYSP
