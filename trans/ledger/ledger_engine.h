// The ledger transaction engine: the grid of ledger lines that the general
// journal, the recurring journal and the receivables and payables screens
// share. Each of those screens derives its controller from LedgerScreen,
// builds the form, binds the engine's routines and fills the mode's hooks;
// the routines reach the controller through the form they receive.
// The lines are edited in memory; F10 and F6 write the whole entry in one
// short record-manager transaction, so no station waits while another types.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "export.h"
#include "panelkit/panelkit.h"
#include "records/account_record.h"
#include "reports/forms/vouchers.h"
#include "records/gltran_record.h"
#include "records/interfacepref_record.h"

class HeldNotices;

enum LedgerMode : int { kLedgerGeneral = 0, kLedgerRecurring = 1, kLedgerReceivables = 2, kLedgerPayables = 3 };

// The ledgers of the system preferences' voucher settings.
inline constexpr int kVoucherLedgerGeneral = 0;
inline constexpr int kVoucherLedgerReceivables = 1;
inline constexpr int kVoucherLedgerPayables = 2;

// The system preferences' voucher settings of a ledger: printed after a
// save, and a page each.
// prefs: an open preference file to read through; 0 or -1: opened for the call.
bool VoucherWanted(int ledger, int16_t prefs = 0);
bool VoucherPerPage(int ledger);

// Handle slots every mode fills.
inline constexpr int kLedgerSlotHeader = 0;
inline constexpr int kLedgerSlotLines = 1;
inline constexpr int kLedgerSlotAccounts = 2;
inline constexpr int kLedgerSlotJournals = 3;
inline constexpr int kLedgerSlotCustVend = 5;

// Grid fields.
inline constexpr int kLedgerFieldAccount = 1;
inline constexpr int kLedgerFieldName = 2;
inline constexpr int kLedgerFieldDescription = 3;

inline constexpr int32_t kKeyAltN = 0x3100;
inline constexpr int32_t kKeyAltP = 0x1900;
// Lines are numbered 10, 20, 30 ...; an inserted line takes the number
// halfway between its neighbours until the entry is saved.
inline constexpr int kLineNumberStep = 10;
inline constexpr int kLedgerNameShown = 14;
inline constexpr int kLedgerDescriptionSize = 25;

// What the mode's step that enters the lines sets, and what every engine
// routine reads.
struct LedgerEngineState {
  int mode = kLedgerGeneral;
  int debitColumn = 4;
  int creditColumn = 5;
  int debitTotalField = 7;
  int creditTotalField = 8;
  char viewOnly = 'N';
  int decimals = 2;
  int lineFile = kGLLineFile;
  int16_t nextLine = 10;
  bool renumberPending = false;
};

// A grid row's line, kept in memory while the entry is edited: nothing of
// it reaches the file before the save.
struct LedgerRow {
  TagLedgerDetail line{};  // as the row shows it
  TagLedgerDetail read{};  // as read from file (stored lines)
  uint32_t position = 0;   // of the line on file; 0 when it is not written yet
};

class LedgerScreen : public PkFormController {
 public:
  TagForm form{};
  FieldTableEntry* header = nullptr;  // the header section's table in the form
  FieldTableEntry* grid = nullptr;    // the grid's table
  LedgerEngineState state;
  TagLedgerDetail line{};
  TagAccount account{};
  double shownDebit = 0;
  double shownCredit = 0;
  char defaultDescription[kLedgerDescriptionSize] = {};
  InterfacePref iface{};
  // The rows by the id each grid row carries.
  std::map<uint32_t, LedgerRow> rows;
  uint32_t lastRowId = 0;
  // Stored lines taken out of the grid, and register entries of lines that
  // left their bank account: both go at the save.
  std::vector<LedgerRow> dropped;
  std::vector<int32_t> registerDrops;
  // The lines the last LedgerLinesWrite inserted, in key order, with where
  // each went; linesInsertedWhole when they are all of the entry's lines (none of
  // its rows was on file before), so the posting need not read them back.
  std::vector<TagLedgerDetail> linesInserted;
  std::vector<uint32_t> linesInsertedAt;
  bool linesInsertedWhole = false;
  // A wholly new entry's lines that LedgerLinesWrite left for the header
  // save to insert (LinesLater), in the order of the rows; linesInserted
  // then has them in key order without positions, linesOrder[i] being the
  // row of linesInserted[i].
  std::vector<TagLedgerDetail> linesPending;
  std::vector<size_t> linesOrder;
  // Failures met inside a save's or deletion's transaction wait here until
  // it is taken back, so that no other station waits while a box is open.
  HeldNotices* held = nullptr;

  // ---- what a mode supplies ----
  // The header save (remove false) or deletion (true): 0, a record-manager
  // status, 10 when the posting failed, or -1 when a line left pending could
  // not be written. Runs inside the save's
  // transaction: its own failures go through Report.
  virtual int HeaderSave(bool remove) = 0;
  // Before a save or deletion, and after one that was taken back: the mode
  // keeps and restores what the header save changes in memory.
  virtual void SaveBegin() {}
  virtual void SaveUndo() {}
  // The code, number and date of a blank line.
  virtual void LineStart(TagLedgerDetail* blank) = 0;
  virtual int32_t HeaderDate() const = 0;
  virtual bool Posted() const = 0;
  virtual bool SourceBlank() const { return true; }
  // After the first line is kept (receivables and payables).
  virtual void ControlLineHook() {}
  // The receivables credit check before a save.
  virtual bool CreditCheck() { return true; }
  // Whether the header on screen names the entry whose rows are held; a save
  // or removal waits while it does not.
  virtual bool HeaderIsTheRows() { return true; }
  // Register and ledger updates after the header save; false shows the
  // message named and stops the save.
  virtual bool RegisterUpdate() { return true; }
  // Whether the lines of an entry none of whose rows is on file may wait
  // for the header save (LedgerLinesPendingWrite): a bank line then goes in
  // once, with its register key.
  virtual bool LinesLater() const { return false; }
  virtual bool LedgerUpdate() { return true; }
  // The header of the control account (modes 2 and 3), and the header type.
  virtual const char* ControlAccount() const { return nullptr; }
  virtual char HeaderType() const { return 0; }
  // Whether the printed voucher is wanted after a save.
  virtual bool VoucherAfterSave() { return false; }
  // Prints the voucher of the transaction on screen through the mode's
  // printer of `printers`; false when it printed nothing whole.
  virtual bool VoucherPrint(ns_LEDGERS_PRINT::CLedgersPrint& printers) { return false; }
  // Whether the transaction on screen was saved: only a saved one has a
  // voucher to print on request.
  virtual bool Saved() const { return true; }
  // The screen's voucher printers: their reports end when the screen closes.
  std::unique_ptr<ns_LEDGERS_PRINT::CLedgersPrint> vouchers;
  // Customers and vendors, opened at the first account checked against them
  // and kept while the screen is open: every line's account is.
  FileHandle customers, vendors;
  // The company's preferences, opened at their first read and kept while the
  // screen is open: every save reads its settings. -1 when they cannot be
  // opened: the reader then opens them itself and reports what it meets.
  int16_t Preferences();
  FileHandle preferences;

  // The row under the cursor (or being drawn); null on the entry row.
  LedgerRow* RowCurrent();
  // Forgets every row and everything queued for the save.
  void RowsClear();
  // A record-manager failure, or message `message`, shown now or, while a
  // save's transaction is open, when it ends.
  void Report(int status, int operation, int file);
  void ReportMessage(int message);
  // Shows what was held; call it once the transaction has ended.
  void ReportsRelease();
};

// Engine routines (each takes the form of a LedgerScreen).
int32_t LedgerRowShow(TagForm* form);
int32_t LedgerRowEnter(TagForm* form);
int32_t LedgerRowLeave(TagForm* form);
int32_t LedgerAccountCheck(TagForm* form);
int32_t LedgerAmountEnter(TagForm* form);
int32_t LedgerAmountLeave(TagForm* form);
int32_t LedgerGridExitCheck(TagForm* form);
int32_t LedgerSlotRefuse(TagForm* form);
int32_t LedgerFormSlotRefuse(TagForm* form);
int32_t LedgerSaveKey(TagForm* form);
int32_t LedgerDeleteTran(TagForm* form);
// The entry on screen deleted as F6 does once the user said yes: header and
// lines together, or nothing and the failure shown. kPkGridEmptyLeave when
// gone, else kPkStay.
int32_t LedgerTranRemove(TagForm* form);
int32_t LedgerLineDelete(TagForm* form);
int32_t LedgerLineInsert(TagForm* form);
int32_t LedgerBalanceLine(TagForm* form);
int32_t LedgerDifferenceLine(TagForm* form);
int32_t LedgerNewAccount(TagForm* form);
int32_t LedgerVoucherPrint(TagForm* form);

// The grid's five fields (account, name, description, debit, credit) with
// the engine's routines, and the grid section's row routines of the form.
void LedgerGridFields(FieldTableEntry* grid, int16_t accountHelp, int16_t descriptionHelp, int16_t amountHelp);

// Loads the lines of code and number into the grid; false when a row could
// not be made or the record manager failed (reported).
bool LedgerLinesLoad(TagForm* form, const char* code, const char* number, double* debits, double* credits);
void LedgerTotalsAdjust(TagForm* form, char side, double oldAmount, double newAmount);
bool LedgerTotalsGet(TagForm* form, double* debits, double* credits);
// The header's debit and credit totals set to what the rows held come to,
// where they stand apart from it.
void LedgerTotalsFromRows(LedgerScreen* s);
void LedgerLinesDateSet(TagForm* form, int32_t date);
// Inserts the lines LedgerLinesWrite left pending, in the order of their
// rows; registerKeys (in key order, 0: none) go into the lines first; with
// positions, linesInsertedAt gets where each went (linesInsertedWhole is
// cleared when one cannot be had). False after a failure (reported).
bool LedgerLinesPendingWrite(TagForm* form, const std::vector<int32_t>* registerKeys, bool positions);
// Deletes the entry's lines on file and their register entries; false after
// the first failure (reported). Runs inside the deletion's transaction.
bool LedgerLinesDelete(TagForm* form);
// Numbers the rows 10, 20, 30 ... in grid order.
bool LedgerLinesRenumber(TagForm* form);
// At the save, inside its transaction: the number of stored lines that the
// file no longer holds as they were read (each row then shows the file's
// line, the totals follow), or -1 after a failure (reported).
int LedgerLinesStale(TagForm* form);
// At the save, inside its transaction: deletions, then every new or changed
// line; false after the first failure (reported).
bool LedgerLinesWrite(TagForm* form);
int LedgerControlLineFirst(TagForm* form);
bool LedgerCreditCheck(TagForm* form);
double LedgerControlAmount(TagForm* form);
void LedgerCommentFormat(TagForm* form);
void LedgerLineInit(LedgerScreen* screen, TagLedgerDetail* blank);
void LedgerLineFromScreen(LedgerScreen* screen);

// Shared by the engine's screens: a key bound with the checks it needs
// before it runs (the field's exit check and, in the grid, the row's leave);
// the grid's row and refusal routines.
void LedgerKeyBind(PkKeyTable* keys, int32_t key, PkRoutine routine, bool fieldCheck, bool rowLeave,
                   const char* caption);
void LedgerGridRoutines(TagForm* form);

// The window of a header-and-lines entry screen: the header's fields loaded
// (the cursor on firstField), the grid's defined at its place, entry colours,
// a single frame with its title, the layout prepared. 0 shown; 1 refused
// before the window opened, 2 after (the caller closes it).
struct EntryGridWindow {
  FieldTableEntry* header;
  int firstField;
  FieldTableEntry* grid;
  int gridTop, gridLeft, gridRows, gridWidth, gridRowLines;
  int top, left, bottom, right;
  const char* title;
  const char* layout;
};
int EntryGridWindowOpen(TagForm* form, const EntryGridWindow& window);
// The keys after the screen's own: F6 deletes the transaction, Shift+F6,
// F8 and Shift+F7 work on lines, Alt+P prints the voucher for a user with
// that right, Alt+N opens the notes; then the table is finished.
void LedgerLineKeysBind(PkKeyTable* keys, PkRoutine deleteTran, PkRoutine notes, int voucherRight);
// F5 in the grid: the account list (its add key opens the account screen);
// a chosen account goes into the row and is checked. kPkAccepted or kPkStay.
int32_t LedgerAccountPick(TagForm* form, int16_t accounts, int top, int left, int rows, int width);
// The number a line inserted before line `current` gets, `previous` being
// the number of the line before it (0 when none); *pending is set when no
// number is free between them. Exported for its tests.
ZOR2_API int16_t LedgerInsertNumber(int16_t current, int16_t previous, bool* pending);
