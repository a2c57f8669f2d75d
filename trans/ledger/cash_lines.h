// The lines engine of checks, deposits, recurring checks and cash
// adjustments: the grid below the header either distributes the amount to
// ledger accounts (source 'G') or applies it to the payee's open invoices
// (sources 'R' and 'P'). A screen derives its controller from CashScreen,
// opens the files into the slots below, binds the engine's routines to its
// grid and keys, and supplies the totals and the save.
//
// Every row is written when it is left, each in a short record-manager
// transaction of its own: an application row writes its open item, the
// item's history and its line together or not at all.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ledger/cash_openlist.h"
#include "panelkit/panelkit.h"
#include "records/account_record.h"
#include "records/cash_record.h"
#include "records/custvend_record.h"
#include "records/interfacepref_record.h"
#include "records/openinvoice_record.h"

// Handle slots of the form (filled by the screen from its file set).
enum CashSlot : int {
  kCashSlotHeader = 0,
  kCashSlotLines,
  kCashSlotCustomers,
  kCashSlotVendors,
  kCashSlotAccounts,
  kCashSlotGnrl,
  kCashSlotReceivables,
  kCashSlotPayables,
  kCashSlotCheckReg,
};

// Header fields the engine reads and writes.
inline constexpr int kCashFieldAmount = 19;
inline constexpr int kCashFieldLineTotal = 20;
inline constexpr int kCashFieldDifference = 21;
inline constexpr int kCashFieldTimeBilling = 22;

// Grid fields: application rows 1 to 7, distribution rows 8 to 12.
enum CashGridField : int {
  kCashInvoice = 1,
  kCashDate,
  kCashReference,
  kCashBalance,
  kCashDiscountAvailable,
  kCashPaid,
  kCashDiscountTaken,
  kCashAccount,
  kCashDescription,
  kCashLineAmount,
  kCashStubInvoice,
  kCashStubAmount,
};
inline constexpr int kCashGridFields = 12;
// A computer check's stub holds 14 lines.
inline constexpr int kCashStubLines = 14;

// The layouts of the lines area.
inline constexpr char kCashCheckLayout[] = "RSCASHCHECK";
inline constexpr char kCashCheckGLLayout[] = "RSCASHCHECK_GL";
inline constexpr char kCashDepositLayout[] = "RSCASHDEPOSIT";
inline constexpr char kCashDepositGLLayout[] = "RSCASHDEPOSIT_GL";

// The state of one run of a cash screen, cleared when a transaction is read
// or started (the launch number and the check number survive).
#pragma pack(push, 1)
struct CashEntryState {
  char launchNumber[11];
  char recurCode[7];
  char recurSequence[11];
  char cashAccount[11];
  char checkNumber[9];
  char payeeCode[11];
  uint8_t reserved60[36];
  char checkMode;            // 'M', 'C'; 'D' deposits
  char payeeType;            // 'C', 'V', 'G'
  char source;               // 'R', 'P', 'G'
  uint8_t reserved99[4];
  int32_t lineFile;          // 15 recurring, else 17
  int32_t linesLocked;       // posted, or a printed check kept as it is
  int32_t dateChanged;
  int32_t recurCodeChanged;
  int32_t numberFromAccount;
  uint8_t reserved123[8];
  int32_t lineCount;
  int32_t nextLine;          // of ledger lines
  int32_t date;
  double amount;
  double lineTotal;
  double discountTotal;
  double editOld;            // a grid amount before it was edited
  double editNew;            // and after
  char depositForm;          // 'C' cash, 'K' check
  char postedFlag;
};
#pragma pack(pop)
static_assert(sizeof(CashEntryState) == 185);
static_assert(offsetof(CashEntryState, checkMode) == 96);
static_assert(offsetof(CashEntryState, lineFile) == 103);
static_assert(offsetof(CashEntryState, lineCount) == 131);
static_assert(offsetof(CashEntryState, amount) == 143);
static_assert(offsetof(CashEntryState, editOld) == 167);
static_assert(offsetof(CashEntryState, depositForm) == 183);

// A heading the lines' layout wrote, blanked when another layout replaces it.
struct CashHeading {
  int row, col, width;
};

class CashScreen : public PkFormController {
 public:
  TagForm form{};
  FieldTableEntry* header = nullptr;  // the header's table in the form
  FieldTableEntry* grid = nullptr;    // the lines' table (12 fields)
  char kind = kCashKindCheck;
  TagCashHeader cash{};
  TagCashDetail line{};
  TagAccount account{};
  TagCustVend payee{};
  InterfacePref iface{};
  CashEntryState state{};
  CashOpenList list;
  bool timeBillingActive = false;
  // The row in the grid is a new one being added (not yet written).
  bool rowEntered = false;
  // The lines' layout shown, and where its headings stand.
  std::string layout;
  std::vector<CashHeading> headings;

  // ---- what a screen supplies ----
  // The totals after a grid amount changed from state.editOld to
  // state.editNew: shown in header fields 19 to 21.
  virtual void TotalsRecompute();
  // The save the insert-row request runs on locked lines (F10).
  virtual int32_t Save() { return kPkStay; }
  // The form start, run again by the reset after a save.
  virtual void FormStart() {}
  // From the header into the lines (its last field left forward, or a
  // transaction that opens straight in its lines).
  virtual int32_t LeaveHeader() { return kPkGoOn; }

  bool Adjustment() const { return kind == kCashKindAdjustment; }
  bool ComputerCheck() const {
    return (kind == kCashKindCheck || kind == kCashKindRecurring) && state.checkMode == kCashModeComputer;
  }
  bool Applying() const { return state.source != kCashSourceGL; }
  // The files the lines are written through.
  CashApplyFiles Files() const;
  int16_t OpenItemHandle() const;
  int OpenItemFile() const;
  int LineFile() const { return state.lineFile ? state.lineFile : 17; }
};

// ---- the grid's routines (each takes the form of a CashScreen) ----
int32_t CashRowEnter(TagForm* form);
int32_t CashRowShow(TagForm* form);
int32_t CashRowLeave(TagForm* form);
// The lines come to the amount (and above zero but on an adjustment), as a
// save needs; the message shown when not.
bool CashLinesAgree(CashScreen* s);
int32_t CashAmountEnter(TagForm* form);    // fields 6, 7 and 10
int32_t CashAmountLeave(TagForm* form);
int32_t CashAccountCheck(TagForm* form);   // field 8
int32_t CashApplyKey(TagForm* form);       // F7
int32_t CashAdvanceKey(TagForm* form);     // F3
int32_t CashBalanceKey(TagForm* form);     // F9
int32_t CashLineDeleteKey(TagForm* form);  // Shift-F6
int32_t CashInsertRequest(TagForm* form);  // the grid's insert-row request
int32_t CashResortKey(TagForm* form);      // Shift-F9
int32_t CashGridRedraw(TagForm* form);     // the form's redraw routine

// Binds the twelve grid fields' routines and help ids for the kind.
void CashGridFieldsSetUp(CashScreen* s);
// Shows the layout of the source: the distribution or the application
// columns, their headings and the date heading. True when it changed.
bool CashLinesLayoutSet(CashScreen* s);
// The form's routines every cash screen shares around its own start and its
// header and lines leave checks; then the first layout of the lines shows.
void CashFormRoutinesSet(CashScreen* s, PkRoutine start, PkRoutine headerLeave, PkRoutine linesLeave);
// The date column's heading by the list order.
void CashDateHeadingSet(CashScreen* s);
// Source 'G', on leaving the header: the lines of the transaction into the
// grid, the first on the payee's default account when it has none.
// False when a row could not be made or a read failed (reported).
bool CashDistLinesRead(CashScreen* s);
// Sources 'R' and 'P', on leaving the header: sets the list up and loads
// the payee's open invoices into it and the grid. 0; 1 memory is short
// (message 1 shown); 9 the payee has none; -1 the list is full (message
// shown); another status of the first read.
int CashOpenListLoad(CashScreen* s);
// An advance of the whole rest: the row at the end of the grid, with its
// item and line when the rest is above 0. 0 or a status (reported).
int CashAdvanceAdd(CashScreen* s);
// Inside the save's transaction, for a transaction whose date changed: the
// applied items of every row take the new date. 0 or the status.
int CashAppliedDatesChange(CashScreen* s);
// After a save or deletion: rows and list gone, the form starts again.
void CashScreenReset(CashScreen* s);
// Counts the grid's rows that hold a line.
int CashLinesCount(CashScreen* s);
// The amounts of the lines already applied to the open-invoice list.
double CashAppliedLinesTotal(CashScreen* s);
// Up, PgUp and Ctrl+Home leave a header field without its checks.
bool CashKeyGoesBack(int32_t key);
// A header's date field left with key: an impossible date gives 13, the
// period checks show their own messages; accepted, the date is kept in the
// state. kPkGoOn or kPkStay.
int32_t CashDateFieldCheck(CashScreen* s, int field, int32_t key);
// The number field of a header: a blank one takes the counter's next
// number, 1 when no transaction holds it (nothing drawn, the field shows
// it); when one taken outside the counter does, the number is drawn so the
// counter moves past it, and 0 as for a typed number: number (11) holds it
// aligned, to be opened. -1 refused (shown, field cleared).
int CashNumberTake(CashScreen* s, int field, char* number);
// The transaction of the number into *found: true when it is on file,
// undeleted and of the screen's kind; else refused (shown, field cleared).
bool CashNumberOpen(CashScreen* s, int field, const char* number, TagCashHeader* found);
// Clears the number field after the message (0: none, reported already).
// kPkStay.
int32_t CashNumberRefuse(CashScreen* s, int field, int message);
// The header's last field: left forward (Enter, Down, Tab), into the lines.
int32_t CashReferenceCheck(TagForm* form);
// The customer (or vendor) of the code, active: 0, the missing message's
// number (shown), or the status (reported).
int CashPayeeRead(CashScreen* s, bool customer, const char* code, TagCustVend* out);
