// The projected chart of accounts: every account of ZORACCT held in memory
// with its balances as they would stand once every saved but unposted
// transaction were posted. The alerts read accounts through it so that their
// rules see projected balances; nothing of it is ever written to ZORACCT.
//
// An AcctTable is one such chart. The exports below work on one table of the
// process; code inside the library may own tables of its own. Account numbers
// are looked up in the file's form: ten characters blank-padded, NUL at byte
// ten.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/export.h"
#include "records/account_record.h"
#include "records/gltran_record.h"
#include "records/periodspref_record.h"

inline constexpr int kMsgAcctTableNoMemory = 1;
inline constexpr int kMsgAcctTableNoParent = 69;
inline constexpr int kMsgAcctTableMissing = 1463;
inline constexpr int kStatusIdAcctTableMissing = 323;
// The capacity expected when the file's statistics cannot be read.
inline constexpr int32_t kAcctTableDefaultCapacity = 300;
// An account whose parents lead back to itself: posting stops there.
inline constexpr int kAcctTableChainLoop = 10001;

// The ledgers a projection posts, naming them in its messages.
enum AcctTablePhase : int {
  kPhaseAssembly,
  kPhaseBilling,
  kPhaseCash,
  kPhaseLedger,
  kPhasePayables,
  kPhaseReceivables,
  kPhasePhysical,
  kPhasePurchasing,
  kPhaseCount
};
// The ledger's name; an empty text outside the list.
const char* AcctTablePhaseName(int phase);

// One account of the table: the account's key fields and every amount that
// posting changes.
struct AcctEntry {
  char accountNumber[kAccountNumberSize];
  char parentNumber[kAccountNumberSize];
  char level;
  uint8_t accountType;
  double beginningBalance;
  double balance;
  double yearDebits;
  double yearCredits;
  double nextYearDebits;
  double nextYearCredits;
  double periodAmounts[kAccountPeriodSlots];
};

// The entry of an account record: cleared, then its numbers, level, type and
// amounts. And back: the entry's amounts over the record's, nothing else.
void AcctEntryFromRecord(AcctEntry* entry, const TagAccount* record);
void AcctEntryToRecord(const AcctEntry* entry, TagAccount* record);

class AcctTable {
 public:
  // Builds the table from the open ZORACCT: a copy of periods, then every
  // account (active or not) in the order of its number. Any table held
  // before is dropped first. 0 when loaded; 1 (message 1, no table) when the
  // memory cannot be had; else the status of the failing read, reported,
  // with the accounts read so far kept as the table.
  int Create(int16_t handle, const PeriodsRec* periods);
  // Create with the number of accounts expected: the table grows past it
  // when the chart holds more.
  int CreateSized(int16_t handle, const PeriodsRec* periods, int64_t expected);
  bool Exists() const { return present_; }
  // No table any more.
  void Delete();

  // Keeps text as the document being posted (it names the document in
  // messages) and shows it in field 2 of the top status window. 0.
  int Message(const char* text);
  // The ledger being posted and where its amounts go: the period's number,
  // its slot (0-25) and whether it lies in the next fiscal year. False (and
  // nothing changed) for a slot or phase outside the list.
  bool SetPosition(int periodNumber, int slot, bool nextYear);
  bool SetPhase(int phase);
  int PeriodNumber() const { return periodNumber_; }
  int Slot() const { return slot_; }
  bool NextYear() const { return nextYear_; }
  int Phase() const { return phase_; }
  const std::string& Document() const { return document_; }
  const PeriodsRec& Periods() const { return periods_; }

  // Reads ZORACCT through the active-accounts reader (an inactive account
  // read get-equal gives 10000; walks step over them); with a table, the
  // account's projected amounts replace those on file, and an account the
  // table lacks gives 4. A status other than 0 and 9 is reported.
  int Read(int16_t operation, int16_t handle, void* key, TagAccount* record, int16_t length);
  // Posts one ledger line to its account and every parent up to level '1'.
  // A zero amount posts nothing. A missing account shows message 1463 with
  // the ledger, document, account, side and amount, posts nothing and gives
  // 4; a missing parent shows 69 and gives 4, the accounts below keeping
  // their change.
  int Post(const TagLedgerDetail* line);
  // The period totals of the detail accounts of one type, read through Read
  // (projected when a table exists). The handle's key settings are given
  // back. 0 or the failing read's status.
  int GroupTotal(char type, int16_t handle, int periodIndex, int periodsThisYear, double* thisYear,
                 double* nextYear);
  // The entry of a number in the file's form, or null.
  AcctEntry* Find(const char* number);
  size_t Count() const { return entries_.size(); }

 private:
  int Load(int16_t handle, int64_t expected);

  std::vector<AcctEntry> entries_;
  bool present_ = false;
  int16_t handle_ = 0;
  PeriodsRec periods_{};
  int periodNumber_ = 0;
  int slot_ = 0;
  bool nextYear_ = false;
  int phase_ = kPhaseAssembly;
  std::string document_;
};

// The table the exports work on.
AcctTable& AcctTableOfProcess();
// Whether the process's table exists.
bool AcctTableExists();
// The process table's entry of a number in the file's form, or null.
AcctEntry* AcctTableFind(const char* number);

// By name: outside programs load them from the library.
extern "C" {
// Drops the process's table. 0.
ZORBASE_API int AcctTableInit();
ZORBASE_API int AcctTableCreate(int16_t handle, const PeriodsRec* periods);
ZORBASE_API int AcctTableMessage(const char* text);
ZORBASE_API int AcctTableRead(int16_t operation, int16_t handle, void* key, TagAccount* record, int16_t length);
ZORBASE_API int AcctTablePost(const TagLedgerDetail* line);
// Drops the process's table. 0.
ZORBASE_API int AcctTableDelete();
ZORBASE_API int AcctTableGroupTotal(char type, int16_t handle, int periodIndex, int periodsThisYear,
                                    double* thisYear, double* nextYear);
// The account's description, with indent first (level - '1') blanks: none at
// level '1', two at level '3'. out holds 34 bytes. 0.
ZORBASE_API int AcctFormatDesc(int indent, char* out, const TagAccount* account);
// Get-equal of key (a text) on any open file into data; a status other than
// 0 and 4 is reported on data file fileNumber.
ZORBASE_API int AcctTableReadItem(int16_t handle, int fileNumber, const char* key, void* data);
// Adds addend's side and amount to sum's: a negative amount counts on the
// other side, and sum ends with a positive amount on the side that is left.
// Only sum's side and amount change. 0.
ZORBASE_API int AcctTableSummGLDetail(TagLedgerDetail* sum, const TagLedgerDetail* addend);
}
