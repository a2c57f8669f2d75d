/*
 * Keeps a memory copy of the amounts in an open account file, so ledger lines can be posted and
 * their effect read back while the file stays unwritten. Creating the table loads and sorts the
 * entries; SetPosition then picks the year and slot Post adds to, while SetPhase and Message
 * supply words for its error screen. Post climbs from the line's account to the top of its parent
 * chain, and Read lays the changed amounts over records fetched from the file. The plain functions
 * at the end share one table for the process.
 */
#include "links/acct_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string_view>

#include "core/acctamounts.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/messages.h"
#include "core/msgscreens.h"
#include "core/progress.h"
#include "core/statuswin.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/acctnumber.h"

namespace {

constexpr int kKeyBufferSize = 256;
// Copies of a number leave out the last byte of the field, which stays the NUL.
constexpr int kNumberChars = kAccountNumberSize - 1;
constexpr int kDocumentField = 2;

constexpr const char* kPhaseNames[kPhaseCount] = {
    "Assembly Ledger",    "Billing",           "Cash",       "General Ledger", "Payables Ledger",
    "Receivables Ledger", "Physical Inventory", "Purchasing",
};

// A number field as a text: up to its NUL, never past the field.
std::string_view NumberText(const char* field) { return {field, strnlen(field, kAccountNumberSize)}; }

// The file's form of a number: ten characters blank-padded, NUL after.
void FileForm(char (&out)[kAccountNumberSize], const char* field) {
  // The string copy stops at the field's end, so AcctNumberPut gets a NUL-ended text even from a
  // field with no NUL of its own.
  std::string text(NumberText(field));
  AcctNumberPut(out, text.c_str());
}

// The sort in Load and the search in Find must share this order; if one changes alone, lower_bound
// misses accounts that are present.
int CompareNumbers(const char* a, const char* b) { return std::strncmp(a, b, kAccountNumberSize); }

void ReportRead(int status) { MsgDbError(status, 1, nx::kOpGetNext, kAcctFile, 0); }

// Hands the handle's key path back however the load ends.
class KeyPathKept {
 public:
  explicit KeyPathKept(int16_t handle) : handle_(handle) { NxGetDefaults(handle_, &path_, &bias_); }
  ~KeyPathKept() { NxSetDefaults(handle_, path_, -1); }
  KeyPathKept(const KeyPathKept&) = delete;
  KeyPathKept& operator=(const KeyPathKept&) = delete;

 private:
  int16_t handle_;
  int16_t path_ = 0;
  int16_t bias_ = 0;
};

}  // namespace

const char* AcctTablePhaseName(int phase) { return phase >= 0 && phase < kPhaseCount ? kPhaseNames[phase] : ""; }

void AcctEntryFromRecord(AcctEntry* entry, const TagAccount* record) {
  *entry = AcctEntry{};
  // The entry was zeroed just above, so leaving out the last byte keeps both numbers NUL-ended.
  std::memcpy(entry->accountNumber, record->accountNumber, kNumberChars);
  std::memcpy(entry->parentNumber, record->parentNumber, kNumberChars);
  entry->level = record->level;
  entry->accountType = record->accountType;
  entry->beginningBalance = record->beginningBalance;
  entry->balance = record->balance;
  entry->yearDebits = record->yearDebits;
  entry->yearCredits = record->yearCredits;
  entry->nextYearDebits = record->nextYearDebits;
  entry->nextYearCredits = record->nextYearCredits;
  std::memcpy(entry->periodAmounts, record->periodAmounts, sizeof entry->periodAmounts);
}

// Puts back just the amounts that posting can change; number, parent, level, type and description
// stay as the file gave them.
void AcctEntryToRecord(const AcctEntry* entry, TagAccount* record) {
  record->beginningBalance = entry->beginningBalance;
  record->balance = entry->balance;
  record->yearDebits = entry->yearDebits;
  record->yearCredits = entry->yearCredits;
  record->nextYearDebits = entry->nextYearDebits;
  record->nextYearCredits = entry->nextYearCredits;
  std::memcpy(record->periodAmounts, entry->periodAmounts, sizeof record->periodAmounts);
}

// ---- The table ----------------------------------------------------------------------

int AcctTable::Create(int16_t handle, const PeriodsRec* periods) {
  // A negative count means the file gave none. The default then merely sizes the first allocation
  // and the progress display, since Load reads to the end of the file whatever was expected.
  int32_t count = NxRecordCount(handle);
  return CreateSized(handle, periods, count < 0 ? kAcctTableDefaultCapacity : count);
}

int AcctTable::CreateSized(int16_t handle, const PeriodsRec* periods, int64_t expected) {
  // The old entries go first, so a failed allocation leaves no table rather than the previous one.
  Delete();
  if (periods) periods_ = *periods;
  handle_ = handle;
  try {
    entries_.reserve(static_cast<size_t>(std::max<int64_t>(expected, 0)) + 1);
  } catch (const std::bad_alloc&) {
    MsgShow(kMsgAcctTableNoMemory, kHelpContext);
    return 1;
  } catch (const std::length_error&) {
    MsgShow(kMsgAcctTableNoMemory, kHelpContext);
    return 1;
  }
  // Set before the load, which takes it back when memory runs out. A read error leaves the
  // accounts read so far in place, so the caller must drop the table on a nonzero result.
  present_ = true;
  return Load(handle, expected);
}

int AcctTable::Load(int16_t handle, int64_t expected) {
  int status = nx::kOk;
  {
    CProgress progress("RSMsgLoadAccounts", static_cast<int32_t>(std::min<int64_t>(expected, INT32_MAX)));
    KeyPathKept kept(handle);
    NxSetDefaults(handle, 0, -1);
    char key[kKeyBufferSize] = {};
    TagAccount record;
    status = NxRead(nx::kOpGetFirst, handle, key, &record, sizeof record);
    while (status == nx::kOk) {
      progress.Step();
      AcctEntry entry;
      AcctEntryFromRecord(&entry, &record);
      try {
        entries_.push_back(entry);
      } catch (const std::bad_alloc&) {
        // More records than expected make the vector grow, which can fail here; a half-filled
        // table must not answer searches.
        Delete();
        MsgShow(kMsgAcctTableNoMemory, kHelpContext);
        return 1;
      }
      status = NxRead(nx::kOpGetNext, handle, key, &record, sizeof record);
    }
  }
  // The search compares bytes; key 0 need not collate that way.
  std::stable_sort(entries_.begin(), entries_.end(), [](const AcctEntry& a, const AcctEntry& b) {
    // Being stable, the sort keeps equal numbers in the order read, and Find returns the first of
    // them.
    return CompareNumbers(a.accountNumber, b.accountNumber) < 0;
  });
  // End of file is the normal way out of the loop; another status is shown and handed to the
  // caller.
  if (status == nx::kEndOfFile) return nx::kOk;
  ReportRead(status);
  return status;
}

void AcctTable::Delete() {
  // The swap gives the memory back, which clear() would not do. Pointers obtained from Find are
  // invalid from here on.
  std::vector<AcctEntry>().swap(entries_);
  present_ = false;
}

int AcctTable::Message(const char* text) {
  // Kept as well as shown, because Post names this document when an account is missing.
  document_ = text ? text : "";
  StatusWindowSetText(kDocumentField, -1, document_.c_str());
  return 0;
}

bool AcctTable::SetPosition(int periodNumber, int slot, bool nextYear) {
  // Post indexes periodAmounts with the slot unchecked, so a bad one is refused here and the
  // earlier position stays whole.
  if (slot < 0 || slot >= kAccountPeriodSlots) return false;
  periodNumber_ = periodNumber;
  slot_ = slot;
  nextYear_ = nextYear;
  return true;
}

bool AcctTable::SetPhase(int phase) {
  if (phase < 0 || phase >= kPhaseCount) return false;
  phase_ = phase;
  return true;
}

// Expects the number in the file's padded form: "1000" followed by a NUL does not match "1000"
// followed by blanks. The pointer lasts until the table is loaded again or deleted.
AcctEntry* AcctTable::Find(const char* number) {
  if (!present_ || number == nullptr) return nullptr;
  AcctEntry wanted{};
  std::memcpy(wanted.accountNumber, number, NumberText(number).size());
  auto it = std::lower_bound(entries_.begin(), entries_.end(), wanted, [](const AcctEntry& a, const AcctEntry& b) {
    return CompareNumbers(a.accountNumber, b.accountNumber) < 0;
  });
  if (it == entries_.end() || CompareNumbers(it->accountNumber, wanted.accountNumber) != 0) return nullptr;
  return &*it;
}

int AcctTable::Read(int16_t operation, int16_t handle, void* key, TagAccount* record, int16_t length) {
  CDbTblActiveAcct reader(handle);
  int status = reader.Read(operation, key, record, length);
  if (status == nx::kOk && present_) {
    // The file decides which record comes next and the table supplies its amounts. An account that
    // is in the file but not in the table gives key not found, not its unprojected amounts.
    const AcctEntry* entry = Find(record->accountNumber);
    if (entry)
      AcctEntryToRecord(entry, record);
    else
      status = nx::kKeyNotFound;
  }
  if (status != nx::kOk && status != nx::kEndOfFile) ReportRead(status);
  return status;
}

// A line on a level 3 account whose parents are at levels 2 and 1 takes three passes, changing all
// three entries. A failure partway up does not undo the entries already changed.
int AcctTable::Post(const TagLedgerDetail* line) {
  if (PkIsZero(line->amount)) return 0;
  char number[kAccountNumberSize];
  FileForm(number, line->account);
  AcctEntry* entry = Find(number);
  if (!entry) {
    std::string account(NumberText(line->account));
    char side[2] = {line->side, 0};
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.2f", line->amount);
    MsgErrorScreen(kMsgAcctTableMissing, kStatusIdAcctTableMissing, kButtonContinue, 0, AcctTablePhaseName(phase_),
                   document_.c_str(), account.c_str(), side, amount, nullptr);
    return nx::kKeyNotFound;
  }
  // Each account of the chain takes the line's amount in its own type's sign.
  for (size_t steps = 0;; ++steps) {
    // The year flag chooses between the two pairs of side totals; the balance and the period slot
    // below change in either case.
    AcctSideTotalAdd(line->side, line->amount, nextYear_ ? &entry->nextYearDebits : &entry->yearDebits,
                     nextYear_ ? &entry->nextYearCredits : &entry->yearCredits);
    double amount = AcctSignedAmount(entry->accountType, line->side, line->amount);
    entry->balance += amount;
    entry->periodAmounts[slot_] += amount;
    // Level '1' is the top of a chain and has its amount by now, so the climb ends without looking
    // for a parent.
    if (entry->level == '1') return 0;
    // A sound chain over 3 accounts ends by steps 2; reaching steps 3 means some account came
    // round twice, and without this test the loop would not end.
    if (steps >= entries_.size()) return kAcctTableChainLoop;
    FileForm(number, entry->parentNumber);
    entry = Find(number);
    if (!entry) {
      MsgShow(kMsgAcctTableNoParent, kHelpContext);
      return nx::kKeyNotFound;
    }
  }
}

int AcctTable::GroupTotal(char type, int16_t handle, int periodIndex, int periodsThisYear, double* thisYear,
                          double* nextYear) {
  struct Context {
    AcctTable* table;
    int16_t handle;
  } context{this, handle};
  // The lambda captures nothing; table and handle reach it through the context pointer, so the
  // walk sees projected amounts.
  AcctTypeReader read = [](void* c, int16_t operation, void* key, TagAccount* record) {
    auto* self = static_cast<Context*>(c);
    return self->table->Read(operation, self->handle, key, record, sizeof *record);
  };
  return AcctTypeTotalsWalk(type, handle, periodIndex, periodsThisYear, thisYear, nextYear, read, &context);
}

// ---- The process's table and the exports -------------------------------------------

AcctTable& AcctTableOfProcess() {
  // Built on the first call and kept to the end of the process. AlertsSession posts to its own
  // table_ instead, so the two do not disturb each other.
  static AcctTable table;
  return table;
}

bool AcctTableExists() { return AcctTableOfProcess().Exists(); }

AcctEntry* AcctTableFind(const char* number) { return AcctTableOfProcess().Find(number); }

int AcctTableInit() {
  AcctTableOfProcess().Delete();
  return 0;
}

int AcctTableCreate(int16_t handle, const PeriodsRec* periods) { return AcctTableOfProcess().Create(handle, periods); }

int AcctTableMessage(const char* text) { return AcctTableOfProcess().Message(text); }

int AcctTableRead(int16_t operation, int16_t handle, void* key, TagAccount* record, int16_t length) {
  return AcctTableOfProcess().Read(operation, handle, key, record, length);
}

int AcctTablePost(const TagLedgerDetail* line) { return AcctTableOfProcess().Post(line); }

int AcctTableDelete() {
  AcctTableOfProcess().Delete();
  return 0;
}

int AcctTableGroupTotal(char type, int16_t handle, int periodIndex, int periodsThisYear, double* thisYear,
                        double* nextYear) {
  return AcctTableOfProcess().GroupTotal(type, handle, periodIndex, periodsThisYear, thisYear, nextYear);
}

int AcctFormatDesc(int indent, char* out, const TagAccount* account) {
  constexpr int kMostBlanks = '9' - '1';
  // One blank for each level below the first: level '3' gives 2, and the most is 8. The caller's
  // buffer must hold those 8 besides the full size of the description field.
  int blanks = indent && account->level > '1' ? std::min(account->level - '1', kMostBlanks) : 0;
  std::memset(out, ' ', blanks);
  size_t length = strnlen(account->description, sizeof account->description - 1);
  std::memcpy(out + blanks, account->description, length);
  out[blanks + length] = 0;
  return 0;
}

int AcctTableReadItem(int16_t handle, int fileNumber, const char* key, void* data) {
  char buffer[kKeyBufferSize] = {};
  if (key) std::strncpy(buffer, key, kKeyBufferSize - 1);
  int status = NxRead(nx::kOpGetEqual, handle, buffer, data, 0);
  // A missing item is an ordinary answer for the caller to handle, so it is returned without a
  // message.
  if (status != nx::kOk && status != nx::kKeyNotFound) MsgDbError(status, 1, nx::kOpGetEqual, fileNumber, 0);
  return status;
}

// Keeps the sum as a side and an amount that is not negative. A debit sum of 100 with a credit of
// 130 gives -30, which turns into a credit of 30; a debit addend of -20 counts as a credit of 20.
int AcctTableSummGLDetail(TagLedgerDetail* sum, const TagLedgerDetail* addend) {
  auto other = [](char side) { return side == 'D' ? 'C' : 'D'; };
  char side = addend->side;
  double amount = addend->amount;
  if (amount < 0) {
    side = other(side);
    amount = -amount;
  }
  if (sum->side == side) {
    sum->amount += amount;
    return 0;
  }
  sum->amount -= amount;
  if (sum->amount < 0) {
    sum->side = other(sum->side);
    sum->amount = -sum->amount;
  }
  return 0;
}
