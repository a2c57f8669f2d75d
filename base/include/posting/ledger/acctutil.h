// Chart-of-accounts helpers over ZORACCT (data file 1): reading accounts,
// posting amounts to an account and all its parents, the checks the account
// screen makes before a change or a delete, the difference account, type
// names and period totals.
//
// Handles are record-manager handles of an open ZORACCT. Account numbers are
// NUL-terminated texts; where a number is used as a key it is blank-padded to
// 10 characters first. Failures other than "not found" are reported through
// MsgDbError (operation, data file 1 unless named).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/acctamounts.h"
#include "core/datafiletable.h"
#include "core/export.h"
#include "core/filehandle.h"
#include "core/filesets.h"
#include "core/txnscope.h"
#include "records/account_record.h"

inline constexpr int16_t kAcctKeyNumber = 0;
inline constexpr int16_t kAcctKeyParent = 2;
inline constexpr int16_t kAcctKeyType = 4;

// The difference account takes what a balance set-up does not balance.
inline constexpr char kAcctDifferenceNumber[] = "D";
inline constexpr int kAcctTypeNameSize = 16;
inline constexpr char kAcctSideDebit = 'D';
inline constexpr char kAcctSideCredit = 'C';

// Statuses of our own beside the record manager's.
inline constexpr int kAcctStatusInactive = 10000;   // the account is not active
inline constexpr int kAcctStatusChainLoop = 10001;  // a parent chain that never reaches level 1
inline constexpr int kAcctStatusBadArgument = 1;    // side, period index or count out of range

// Messages.
inline constexpr int kMsgAcctNotFound = 69;
inline constexpr int kMsgAcctInterface = 105;
inline constexpr int kMsgAcctTaxCode = 107;
inline constexpr int kMsgAcctPurchaseCode = 109;
inline constexpr int kMsgAcctBillingCode = 111;

// Adds amount on side 'D' or 'C' to the account and every parent up to its
// level-1 account: this or next year's debits or credits (a negative amount
// goes to the other side), and the balance and period amount periodIndex
// (0-25) in the account's normal sign. The whole chain is locked first and
// written in one record-manager transaction (the caller's, when one is open),
// so a failure leaves every account as it was; the locks this call took are
// released before it returns. A missing account shows message 69 and gives 4.
int AcctPostAmount(int16_t handle, const char* account, char side, bool nextYear, int periodIndex,
                               double amount);

// 1 when the balance is not zero, else 2 when a period amount is not zero, else 0.
int AcctHasAmounts(const TagAccount* account);
// Get-equal on the padded number. False for an empty number, a missing
// account, or a reported failure (out is then not an account read).
ZORBASE_API bool AcctRead(int16_t handle, const char* account, TagAccount* out);
// Get-greater-or-equal through the active-account filter on the handle's key
// path: true when an active record's key equals the number (both padded). The
// read's status goes to *status when given (4 for a different key).
bool AcctReadActive(int16_t handle, const char* account, TagAccount* out, int* status = nullptr);
// Whether some (active) account has this one as its parent. Key path and
// position of the handle are given back.
bool AcctHasSubAccounts(int16_t handle, const char* account, bool activeOnly);
// Whether ancestor is the parent, grandparent or a higher parent of account.
bool AcctIsUnder(int16_t handle, const char* account, const char* ancestor);
// The type's name ("Asset" ... "Other Dr") into out (16 bytes); an empty text
// and false for a type outside 1-7.
bool AcctTypeName(char* out, uint8_t type);
// Reads the difference account with lockBias (0 or a lock bias), creating it
// when it is missing. out may be null: the handle's position is then kept.
ZORBASE_API bool AcctDifferenceGet(int16_t handle, int lockBias, TagAccount* out);
ZORBASE_API bool AcctIsDifference(const char* account);
// A new account: zeros, class 'G', type 1, bank flag 'N', the counters at 80
// and 84 set to 1, active. Returns 0.
ZORBASE_API int AcctInitRecord(TagAccount* account);
// True at the first difference of number, parent, description, the text at
// 64, type, level, class, bank flag and the first count (at most 13) amounts
// of the first history set.
bool AcctRecordChanged(int count, const TagAccount* first, const TagAccount* second);
// True (and its message shown) when the set-up uses the account: an interface
// account (105), a tax code's (107), a billing code's (111) or a purchasing
// code's account (109). True without a message when that cannot be read.
// show false: no message of its own (failures are still reported).
bool AcctUsedInSetup(const char* account, bool show = true);
bool AcctHasHistory(const TagAccount* account);
// Locks account (the parent of one being deleted) and its parents up to
// level 1 with no-wait multiple locks. The caller releases them (unlock -2).
bool AcctLockParents(int16_t handle, const char* account);
// Takes the deleted account's second history set out of every parent, in one
// record-manager transaction (the caller's, when one is open).
int AcctParentsSubtract(int16_t handle, const TagAccount* deleted);
// Whether the account is the receivables, payables or inventory interface
// account; true when "0Interface" cannot be read.
ZORBASE_API bool AcctIsInterfaceAcct(const char* account);
// Sums AcctPeriodTotals (without beginning balance) over the active detail
// accounts of one type. The handle's key path is given back.
int AcctTypePeriodTotals(char type, int16_t handle, int periodIndex, int periodsThisYear, double* thisYear,
                                     double* nextYear);
// The ledger's all-or-nothing writes share the core transaction scope.
using LedgerTxn = TxnScope;

// Postings to several accounts that must land together: Add reads and locks
// each account's parent chain (reporting what it cannot read), Apply writes
// every account touched in one record-manager transaction (the caller's, when
// one is open). The locks taken are released by Release or the destructor,
// also a lock the caller held on one of these records through the handle.
class AcctPostBatch {
 public:
  explicit AcctPostBatch(int16_t handle);
  ~AcctPostBatch();
  AcctPostBatch(const AcctPostBatch&) = delete;
  AcctPostBatch& operator=(const AcctPostBatch&) = delete;

  int Add(const char* account, char side, bool nextYear, int periodIndex, double amount);
  // Locks and reads the account's chain as Add does, posting nothing and
  // showing nothing: a check that walks the chain this way leaves Add
  // nothing to read again. A failure (4, 10000 inactive, a lock's status,
  // a loop or a chain longer than maxRecords) is only given back, and later
  // Adds are not refused for it.
  int Walk(const char* account, size_t maxRecords);
  // Takes back an amount that Add posted with the same arguments: a line
  // rewritten after its posting leaves the totals as if never posted.
  int TakeBack(const char* account, char side, bool nextYear, int periodIndex, double amount);
  // Write inside a transaction the caller began (LedgerTxn); Apply begins
  // and ends its own.
  int Write();
  int Apply();
  void Release();
  // What the locked read of an account in the batch found: 1 a bank
  // account, 0 another, -1 when no chain of the batch holds it (the
  // number as stored, blank-padded).
  int BankKnown(const char* number) const;
  // Locks that would wait give 84 at once, unreported: for a caller that
  // holds the write lock of a running transaction and tries again later.
  void LockNoWait(bool on) { noWait_ = on; }
  // Only the first lock waits; one asked while others are held gives 84 at
  // once, unreported: two stations locking chains in other orders never
  // wait on each other, and the caller tries again with nothing held.
  void LockWaitFirstOnly(bool on) { waitFirstOnly_ = on; }
  // More open handles on the accounts file, given to this batch alone until
  // it is released: each of the first accounts is locked through one of
  // them and stays its record, so Write need not read it again.
  void SpareHandles(const int16_t* handles, size_t count) { spares_.assign(handles, handles + count); }

 private:
  struct Posting {
    char side;
    bool nextYear;
    int periodIndex;
    double amount;
    bool takeBack;
  };
  struct Entry {
    char number[kAccountNumberSize];
    char parent[kAccountNumberSize];
    bool top;
    bool bank;
    int16_t handle;     // the handle that locked it
    uint32_t position;  // where the locked read found it
    TagAccount record;  // as that read found it
    std::vector<Posting> postings;
  };
  int Lock(const char* number, size_t* index, bool report);
  int Chain(const char* account, std::vector<size_t>* chain, size_t maxRecords, bool report);
  int Post(const char* account, char side, bool nextYear, int periodIndex, double amount, bool takeBack);

  int16_t handle_;
  int16_t savedKeyPath_ = -1;
  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t> index_;  // entries_ by padded number
  std::vector<std::pair<int16_t, uint32_t>> locked_;  // handle and position
  std::vector<int16_t> spares_;
  int failed_ = 0;  // the status of an Add that failed: nothing may be written
  bool noWait_ = false;
  bool waitFirstOnly_ = false;
};

// The posting rules on one record, without any file: year totals by side,
// balance and period amount in the account's normal sign.
void AcctApplyAmount(TagAccount* account, char side, bool nextYear, int periodIndex, double amount);
// The exact opposite of AcctApplyAmount with the same arguments.
void AcctTakeBackAmount(TagAccount* account, char side, bool nextYear, int periodIndex, double amount);

namespace ns_BaseGLAcct {

// One account record with the ZORACCT handle it may open itself. A copy
// works on its original's open handle but never closes it: the object that
// opened the file closes it.
class CBaseGLAcct {
 public:
  CBaseGLAcct();
  CBaseGLAcct(const CBaseGLAcct&) = default;
  CBaseGLAcct& operator=(const CBaseGLAcct&) = default;
  virtual ~CBaseGLAcct();

  bool OpenTables();
  void CloseTables();
  int16_t AcctHdl() const;
  TagAccount* GetAcctPtr();
  bool IsMemo() const;
  bool IsMemo(const TagAccount& account);

 private:
  SharedOnCopy<FileSet> files_;
  int16_t openStatus_;
  TagAccount account_;
};

}  // namespace ns_BaseGLAcct
