// The check, deposit and recurring-check screen's controller, shared by its header routines
// (cash_screen.cpp) and its writes (cash_save.cpp).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/auditlog.h"
#include "core/datafiletable.h"
#include "ledger/cash_lines.h"
#include "posting/cash/cash_tran.h"
#include "records/cash_record.h"

// Slots after the engine's own.
enum CashTranSlot : int {
  kCashSlotGLHeader = kCashSlotCheckReg + 1,
  kCashSlotGLLines,
  kCashSlotJournals,
};

enum CashHeaderField : int {
  kCashFieldRecurCode = 1,
  kCashFieldRecurSequence = 2,
  kCashFieldNumber = 3,
  kCashFieldDate = 4,
  kCashFieldMode = 5,
  kCashFieldAccount = 6,
  kCashFieldCheckNumber = 7,
  kCashFieldPayeeType = 8,
  kCashFieldPayee = 9,
  kCashFieldName = 10,
  kCashFieldAddress1 = 11,
  kCashFieldAddress2 = 12,
  kCashFieldCity = 13,
  kCashFieldState = 14,
  kCashFieldZip = 15,
  kCashFieldMemo = 16,
  kCashFieldDepositForm = 17,
  kCashFieldDepositCheck = 18,
  kCashFieldLinkLabel = 22,
  kCashFieldLinkChoice = 23,
  kCashFieldPosted = 25,
  kCashFieldReference = 26,
};

inline constexpr int kAuditInsert = 2;
inline constexpr int kAuditUpdate = 3;
inline constexpr int kAuditDelete = 4;

class CashTranScreen : public CashScreen {
 public:
  std::vector<FieldTableEntry> headerFields;
  std::vector<FieldTableEntry> gridFields;
  bool existing = false;        // the header shown was read from the file
  bool written = false;         // held on file by this screen since leaving the header
  bool begun = false;           // inserted by this screen and never saved
  bool depositNumberTaken = false;
  bool reprocess = false;       // a printed check given up for a new number
  bool shownExisting = false;   // the last transaction shown was one on file
  bool started = false;
  // The time-billing slip: one exists, and the user's choice to keep one.
  bool slip = false;
  bool slipCreate = false;
  bool linkActive = false;  // checks: the company's time-billing link is on and connected
  double amountRead = 0;
  int auditOp = kAuditInsert;
  char peeked[kCashTransNumberSize] = {};
  AuditLog audit;

  void TotalsRecompute() override { CashScreen::TotalsRecompute(); }
  int32_t Save() override;
  void FormStart() override;

  int16_t HeaderHandle() const { return form.handles[kCashSlotHeader]; }
  bool Deposit() const { return kind == kCashKindDeposit; }
  bool Recurring() const { return kind == kCashKindRecurring; }
  int HeaderFile() const { return CashHeaderFile(kind); }
  // The field that names the transaction: the recurring code, else the number.
  int KeyField() const { return Recurring() ? kCashFieldRecurCode : kCashFieldNumber; }
  bool Posted() const { return CashIsPosted(cash); }
  void HeaderShow();
  void HeaderFromScreen();
  void PayeeShow(const TagCustVend& p);
  int32_t LeaveHeader() override;
};

CashTranScreen* CashTranOf(TagForm* form);
// The header's fields of checks ('P'), deposits ('R') or recurring checks
// ('r'), routines bound;
// their places come from the layout.
std::vector<FieldTableEntry> CashTranHeaderTable(char kind);

// cash_save.cpp
// Leaving the header: the header inserted (a new number reserved) or
// updated, then read again and held. 0, or the failing status (reported);
// kCashRecurTaken when a new recurring check's code and sequence are on file.
inline constexpr int kCashRecurTaken = -2;
int CashHeaderWrite(CashTranScreen* s);
// Every line of the transaction with what hangs on it (applied items given
// back, register entries of ledger lines), inside the caller's transaction.
// 0 or the status (reported).
int CashLinesDelete(CashScreen* s);
// A new header the screen inserted and never saved, taken off the file with
// its lines in one transaction (nothing else names it). 0 or the status
// (reported).
int CashBegunRemove(CashScreen* s, int headerFile, int16_t headerHandle);
// The immediate posting's files from a form opened with the slots above.
CashTranPostFiles CashPostFilesOf(const int16_t* handles);
// The check given up for reprinting: its register void entry and the header
// without its print date and number, together. 0 or the status.
int CashReprocessVoid(CashTranScreen* s);
int32_t CashSaveKey(TagForm* form);        // F10
int32_t CashSavePrintKey(TagForm* form);   // Shift-F7
int32_t CashDeleteKey(TagForm* form);      // F6
// After the screen's input ends (a hang-up, a key script run dry): a new
// transaction it inserted and never saved holds lines and applied items but
// no register or ledger entry (another station's verify cannot give it one
// while the screen holds it); with the on-line ledger on it is taken back
// whole, so the books never keep half of it. With the ledger off it stays,
// to be finished later.
void CashUnsavedDrop(CashTranScreen* s);
// After the screen closes: the account's next deposit number moves on when
// a deposit took it.
void CashDepositNumberAdvance(CashTranScreen* s);
