// The bank reconciliation (command 392) apart from its screens: the state
// and its totals, the list of register entries and adjustments in memory,
// the account check with the book balance, loading the list from the check
// register, the date change, the work files that keep an unfinished
// reconciliation, and the update that writes it.
//
// Amounts are hundredths in 64 bits throughout, so totals never wrap and
// the balance check compares exactly.
#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "core/filehandle.h"
#include "core/periods.h"
#include "records/account_record.h"
#include "records/bankrec_record.h"
#include "records/checkreg_record.h"

class AuditLog;

using Cents = int64_t;

// The list is sized as the screen run-time's rows are counted: 27 bytes an
// entry, out of at most 130000 bytes of the free memory less the reserve.
inline constexpr int kReconEntryBytes = 27;
inline constexpr double kReconMemoryLimit = 130000;
inline constexpr double kReconDefaultReserve = 20000;

inline constexpr char kReconOutstanding = 'O';
inline constexpr char kReconCleared = 'C';
inline constexpr char kReconAdjustmentRow = 'A';
// Kinds of adjustment rows.
inline constexpr char kReconAdjustDebit = 'b';
inline constexpr char kReconAdjustCredit = 'c';
// Audit entity of the reconciliation.
inline constexpr int32_t kEntityBankRecon = 25;
// An adjustment may not exceed what the work file's int32 holds.
inline constexpr Cents kReconAdjustmentLimit = INT32_MAX;

// One row of the list: a register entry (a deposit may stand for several)
// or an adjustment.
struct ReconRow {
  char status = kReconOutstanding;
  char kind = 0;
  bool multiDeposit = false;
  uint32_t position = 0;  // of the register entry; 0 for an adjustment
  Cents amount = 0;
  std::unique_ptr<ReconAdjustment> adjustment;
  bool IsAdjustment() const { return adjustment != nullptr; }
};

struct ReconState {
  char account[11] = {};
  uint8_t accountType = 0;
  int32_t purge = 0;
  bool loaded = false;
  int32_t date = 0;
  Cents statement = 0;
  Cents book = 0;
  Cents outDebits = 0;
  Cents debitAdjustments = 0;
  Cents outCredits = 0;
  Cents creditAdjustments = 0;
  Cents Adjusted() const { return book - outDebits - creditAdjustments + outCredits + debitAdjustments; }
  Cents Difference() const { return statement - Adjusted(); }
};

class Reconciliation {
 public:
  ReconState state;
  std::list<ReconRow> rows;  // grid order; rows never move in memory

  // Sizes the list from the free memory. 0, or -1 when not one entry fits.
  int Reserve();
  bool Held() const { return capacity_ > 0; }
  int Capacity() const { return capacity_; }
  bool Full() const { return static_cast<int>(rows.size()) >= capacity_; }
  // Entries that did not fit since the list was sized: the list does not
  // show the whole account and may not be updated.
  bool LeftOut() const { return leftOut_ > 0; }
  void NoteLeftOut() { ++leftOut_; }
  // Appends the row and counts it; null when the list is full.
  ReconRow* Append(ReconRow row);
  // Outstanding to cleared or back, counted.
  void SetStatus(ReconRow* row, char status);
  // Takes an adjustment row out, uncounted.
  void Remove(ReconRow* row);
  // Frees the list (and its adjustments) and forgets its size.
  void Free();
  // A new reconciliation: state cleared, list freed.
  void Clear();

  Cents Signed(Cents amount) const;
  // Counts a row entering the list (sign 1) or leaving it (-1).
  void Count(const ReconRow& row, int sign);

 private:
  int capacity_ = 0;
  int leftOut_ = 0;
};

// Hundredths of an amount as the screen run-time scales it.
Cents ReconCents(double amount);
double ReconAmount(Cents cents);
// The amount as the list and the report show it: "%12.2f".
std::string ReconAmountText(Cents cents);
bool ReconNotPosted(char postedFlag);

// Reads the bank account: 0 when it may be reconciled (the state takes its
// number, type and book balance), else the message to show (already shown
// for record-manager failures: then -1).
int ReconAccountCheck(int16_t accounts, int16_t reg, const char* account, Reconciliation* recon, TagAccount* out);
// The account's balance plus every register entry of it not yet posted.
int ReconBookBalance(int16_t reg, const TagAccount& account, Cents* book);

// The register entry at a position (get-direct on key path 0).
int ReconEntryRead(int16_t reg, uint32_t position, TagCheckRegister* entry);

// ZORRECD.DB and ZORRECA.DB in the company data folder, created on first use.
class ReconWorkFiles {
 public:
  // Opens both (creating a missing one). 0, or the failing status (reported).
  int Open();
  void Close();
  bool HasSavedRows(const char* account);
  // 0 with the record, 4 or 9 when none, else the status (reported).
  int SavedStatus(const char* account, const char* reference, char kind, ReconStatusRec* rec);
  // Appends the account's kept adjustments; true when one was read.
  bool SavedAdjustments(const char* account, Reconciliation* recon);
  // Writes the list. 0, or the failing status (reported).
  int Save(const Reconciliation& recon, int16_t reg);
  // Deletes the account's records from both files.
  int Clear(const char* account);

  int16_t StatusHandle() const { return status_.get(); }
  int16_t AdjustHandle() const { return adjust_.get(); }

 private:
  FileHandle status_;
  FileHandle adjust_;
  int16_t sequence_ = 1;
};

// Loads the account's register entries not yet cleared, judged against the
// statement date, with the statuses and adjustments kept for it; then
// forgets what was kept. 0, 9 when nothing was found, or a status.
int ReconLoad(Reconciliation* recon, int16_t reg, ReconWorkFiles* work);
// A new statement date on a loaded list: every register row is judged again.
int ReconDateChange(Reconciliation* recon, int16_t reg, int32_t date);

// Files of the update.
struct ReconFiles {
  int16_t reg = 0;
  int16_t accounts = 0;
  int16_t glHeaders = 0;
  int16_t glLines = 0;
  int16_t journals = 0;
};

// Results of ReconUpdate.
inline constexpr int kReconUpdated = 0;
inline constexpr int kReconRefused = 1;  // a period refused (shown); nothing written
inline constexpr int kReconFailed = 2;   // a write failed (reported); nothing written
inline constexpr int kMsgReconRegisterEntry = 1801;

// Writes the reconciliation as one record-manager transaction: the register
// statuses, each adjustment's posted "AJ" entry with its cleared register
// entry, and the audit entry. Any failure leaves every file as it was.
int ReconUpdate(Reconciliation* recon, const ReconFiles& files, AuditLog* audit);
