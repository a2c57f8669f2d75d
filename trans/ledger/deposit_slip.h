// Deposit slips: the deposits of one bank account in a range of deposit
// numbers, gathered in a work file and printed on slips of a cash cell and up
// to 18 checks each, with a summary of the slip's checks under each slip.
// Nothing is written to the company's files.
#pragma once
#include <cstdint>

#include "core/filesets.h"
#include "core/screenfields.h"
#include "records/account_record.h"
#include "records/cash_record.h"
#include "records/custvend_record.h"
#include "reports/writer/repinfo.h"

inline constexpr int kCmdPrintDepositSlipsRight = 215;
inline constexpr char kDepSlipScreenName[] = "RSPrintDepositSlip";
inline constexpr char kDepSlipTitle[] = "Deposit Slips";
inline constexpr int kDepSlipPageSlots = 18;
inline constexpr int kDepSlipRows = 7;
inline constexpr int kDepSlipCells = 3;
inline constexpr int kMsgDepSlipNothing = 2741;  // nothing to print
inline constexpr int kMsgDepSlipRangeReversed = 205;
inline constexpr char kDepSlipGLPayee[] = "** G/L Trans. **";

#pragma pack(push, 1)
// A record of the work file: one check deposited.
struct DepSlipWork {
  char depositNumber[9];
  char transNumber[11];
  char checkNumber[8];
  double amount;
  uint32_t position;  // of the cash header; 0 when it could not be taken
};
#pragma pack(pop)
static_assert(sizeof(DepSlipWork) == 40);

// A deposit number as deposits store it: an all-digit number right-aligned
// in 8 characters, anything else as typed; blank stays empty.
void DepSlipNumberAlign(const char* typed, char (&out)[9]);

// The selection of one command: its files, the work file and the page of
// work-file positions being printed.
class DepSlipSel {
 public:
  DepSlipSel() = default;
  DepSlipSel(const DepSlipSel&) = delete;
  DepSlipSel& operator=(const DepSlipSel&) = delete;
  ~DepSlipSel();

  // ZORCHTH, ZORACCT, ZORCUST, ZORVEND. 0, or the failing status (shown).
  int FilesOpen();
  void FilesClose();
  int16_t File(int slot) const { return files_[slot]; }
  const int16_t* Files() const { return files_; }

  // Creates DEPINDX.nnn in the company data folder. 0 or the status.
  int WorkFileCreate(const char* base);
  // Closes and deletes the work file when there is one.
  void WorkFileDrop();
  bool WorkFileMade() const { return workMade_; }
  const char* WorkFilePath() const { return workPath_; }

  // Gathers the account's deposits of the range: checks to the work file,
  // cash into the cash total. The status of the walk (9 at the end).
  int Select();
  // The next page of up to 18 work-file positions: 0, or 9 at the end.
  int PageNext();
  void PageClear();
  int PageCount() const { return pageUsed_; }
  // Reads the slot's work record, its cash header and payee: 0, the
  // failing status, or 9 for an empty slot.
  int PageItemRead(int slot);
  int PayeeRead();

  // The choices of the form.
  void SetAccount(const char* account);
  void SetRange(const char* from, const char* to);
  void SetDate(int32_t date) { slipDate_ = date; }
  void SetCopies(int32_t copies) { copies_ = copies < 1 ? 1 : copies; }
  const char* Account() const { return accountNumber_; }
  int32_t Date() const { return slipDate_; }
  int32_t Copies() const { return copies_; }

  double CashTotal() const { return cashTotal_; }
  void CashTotalClear() { cashTotal_ = 0; }
  int32_t CheckCount() const { return checkCount_; }
  const DepSlipWork& Work() const { return work_; }
  const TagCashHeader& Header() const { return header_; }
  const TagCustVend& Payee() const { return payee_; }
  TagAccount& BankAccount() { return bank_; }

 private:
  enum Slot { kSlotHeader, kSlotAccount, kSlotCustomer, kSlotVendor };
  int ReadWork(int16_t op);

  TagAccount bank_{};
  TagCashHeader header_{};
  TagCustVend payee_{};
  char accountNumber_[11] = {};
  char workPath_[1088] = {};
  bool filesOpen_ = false;
  char from_[9] = {};
  char to_[9] = {};
  int32_t copies_ = 1;
  int32_t slipDate_ = 0;
  int16_t workHandle_ = 0;
  DepSlipWork work_{};
  bool workMade_ = false;
  double cashTotal_ = 0;
  int32_t checkCount_ = 0;
  uint32_t page_[kDepSlipPageSlots] = {};
  int pageUsed_ = 0;
  int16_t files_[kFileSetSize] = {};
};

// Starts the run's report: 1 started. Null: the "Report Layout" dialog with
// the alignment test on F8.
using DepSlipStarter = int (*)(TagRepInfo* report, void* argument);

struct DepSlipRun {
  DepSlipSel* sel = nullptr;
  DepSlipStarter starter = nullptr;
  void* starterArgument = nullptr;
};

// Selects and prints. 1 when the run printed or failed (the form ends), 0
// when nothing was printed (the form stays). The work file is gone after.
int DepSlipPrintRun(const DepSlipRun& run);
// The whole layout filled with 'X', on a report of the chosen set-up. 1.
int DepSlipAlignmentPrint(const TagRepInfo& chosen);

// ---- Screen --------------------------------------------------------------------------
inline constexpr int kDepSlipWindowTop = 4;
inline constexpr int kDepSlipWindowLeft = 20;
inline constexpr int kDepSlipWindowBottom = 19;
inline constexpr int kDepSlipWindowRight = 60;
const FieldBindings& DepSlipFieldTable();
// Command 215: 0.
int DepSlipScreen();
