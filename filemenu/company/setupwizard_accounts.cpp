// Step 2 of the set-up wizard, "RSSetupAcct": the detail accounts with their
// balances; F10 books every change as one "SU" transaction against the
// difference account and posts it, all or nothing.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "company/setupwizard.h"
#include "core/auditlog.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "core/setupsteps.h"
#include "core/txnscope.h"
#include "core/users.h"
#include "findery/findery.h"
#include "maint/account/account_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/interfaceaccts.h"
#include "posting/ledger/journal.h"
#include "settings/systemdate.h"
#include "zormenu.h"

namespace {

// Shows the accounts that are not groups in a grid and books the balances typed there.
// SetupAccountsStep opens the files, fills the list, has the posting date confirmed and runs the
// form, whose callbacks reach the shared AccountsStep through the form's controller. Descriptions,
// additions and deletions are written to the account file at once. Typed balances only wait in the
// list until F10 compares them with the file and books the differences. Grid rows carry an id, not
// a pointer, so the list may grow and shrink behind them.
constexpr unsigned kStep = 2;
enum RowField { kDescription = 1, kTypeName = 2, kBalance = 3 };
constexpr int kHeaderDate = 1;
constexpr char kLineText[] = "Summ. GL Accts Setup";

struct Row {
  // Taken from nextId and not used again in the run, so a grid row still finds its entry after
  // others were inserted or erased around it.
  uint32_t id;
  TagAccount account;  // as last read or written
  // Nothing is booked from this field alone: with 100.00 on file and 250.00 typed, F10 books the
  // difference of 150.00.
  double balance;      // as typed; first the account's balance
};

// Lives on the stack of SetupAccountsStep for the whole run. The callbacks hold no state of their
// own and find it through the form.
struct AccountsStep : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> header = FieldTableOf({FieldUnbound(kHeaderDate, "nn/nn/nnnn").Display()});
  std::vector<FieldTableEntry> rows = FieldTableOf(SetupAccountsFieldTable());
  std::vector<Row> list;  // in account-number order
  uint32_t nextId = 0;
  int32_t date = 0;
  PeriodInfo period{};
  // Copies of the first four handles in form.handles. The files are closed through the form, not
  // through these.
  int16_t accounts = 0, journals = 0, headers = 0, lines = 0;
  std::string user;
  AuditLog* audit = nullptr;  // the step's, open while it runs
};

AccountsStep* Of(TagForm* form) { return PkController<AccountsStep>(form); }

std::string Number(const TagAccount& a) { return FieldTextOf(a.accountNumber, sizeof a.accountNumber); }

// Looks the entry up by the id of the grid's current row; null when that grid line holds no stored
// row. The pointer leads into s->list, so it must not be used after an insert or erase.
Row* Current(AccountsStep* s) {
  if (!PkGridRowStored(s->rows.data())) return nullptr;
  const uint32_t id = PkGridRowPosition(s->rows.data());
  for (Row& r : s->list)
    if (r.id == id) return &r;
  return nullptr;
}

// Rebuilds the grid from the list. Grid order and list order stay the same this way, which the
// index tests in RowLeave and the cursor moves in AddKey depend on.
void ListShow(AccountsStep* s) {
  PkGridClear(s->rows.data());
  for (const Row& r : s->list) PkGridRowAttach(s->rows.data(), PkGridRowCreate(r.id), kPkAttachEnd);
}

// The balance of a group account, of a control account and of an account
// that customers, vendors or open purchases use is booked elsewhere.
bool BalanceFixed(const TagAccount& a) {
  const std::string number = Number(a);
  const char* n = a.accountNumber;
  // The tests run from left to right and stop at the first that holds, so a group account costs no
  // search of the other files. True makes RowEnter protect the balance and RowLeave ignore its
  // field.
  return a.accountClass == kAcctClassGroup || AcctIsInterfaceAcct(number.c_str()) ||
         CustVendAcctUsed(n, 0, kCustomerFile) || CustVendAcctUsed(n, 0, kVendorFile) || VendAcctUsed(n, 0) ||
         PurchaseAcctUsed(n, 0);
}

// Moves the texts of the current row's entry into the field table. RowEnter and RowLeave also call
// it directly when the entry must replace what the fields hold.
int32_t RowShow(TagForm* form) {
  AccountsStep* s = Of(form);
  if (!s) return kPkGoOn;
  FieldTableEntry* f = s->rows.data();
  if (const Row* r = Current(s)) {
    PkFieldSet(f, kDescription, FieldTextOf(r->account.description, sizeof r->account.description).c_str());
    PkFieldSet(f, kTypeName, FieldTextOf(r->account.typeName, sizeof r->account.typeName).c_str());
    PkFieldSetNumber(f, kBalance, r->balance);
  } else {
    // One field table serves the rows in turn, so a line without an account is blanked or it would
    // show the texts of the row before.
    for (int field : {kDescription, kTypeName}) PkFieldSet(f, field, "");
    PkFieldSet(f, kBalance, "");
  }
  return kPkGoOn;
}

int32_t RowEnter(TagForm* form) {
  AccountsStep* s = Of(form);
  if (!s) return kPkGoOn;
  RowShow(form);
  const Row* r = Current(s);
  // Set anew on each entry, because the state belongs to the shared field and not to the account.
  // The test for a missing row stands first, so that BalanceFixed is not given a null entry.
  PkFieldState(s->rows.data(), kBalance, !r || BalanceFixed(r->account) ? kPkStateProtected : kPkStateOpen);
  PkFieldState(s->rows.data(), kDescription, r ? kPkStateOpen : kPkStateProtected);
  PkFieldRedisplay(s->rows.data(), 0);
  return kPkGoOn;
}

bool UpAway(int32_t key) { return key == kPkKeyUp || key == kPkKeyShiftTab || key == kPkKeyPgUp; }

// Checks the way out of a row, writes a changed description and then keeps the balance. kPkStay
// holds the cursor on the row after a refusal; kPkStartOver lets it go.
int32_t RowLeave(TagForm* form) {
  AccountsStep* s = Of(form);
  if (!s) return kPkStartOver;
  const int32_t key = form->lastKey;
  Row* r = Current(s);
  if (!r) {
    if (s->list.empty()) MsgShow(kMsgSetupListEmpty, kMsgOwnHelp);
    return s->list.empty() ? kPkStay : kPkStartOver;
  }
  const int index = PkGridCurrentIndex(s->rows.data());
  // With three rows the last index is 2, so Down, Enter or Tab there only beeps, as does an upward
  // key on index 0. The list cannot be empty here, since a row was found.
  const bool last = index == int(s->list.size()) - 1;
  if ((last && (key == kPkKeyDown || key == kPkKeyEnter || key == kPkKeyTab)) || (index == 0 && UpAway(key))) {
    PkBeep();
    return kPkStay;
  }
  const std::string typed = PkFieldText(s->rows.data(), kDescription);
  // An unchanged description needs neither the right to change accounts nor a write, so walking
  // through the list does not touch the file.
  if (typed != FieldTextOf(r->account.description, sizeof r->account.description)) {
    if (!UserHasRight(kRightChangeAccount, 0, s->user.c_str(), kRightMessageChange)) return kPkStay;
    // The edit is made on a copy, so a refused write leaves the entry equal to the record last
    // read.
    TagAccount changed = r->account;
    // The whole field is cleared first. Otherwise the end of a longer old text would stay behind
    // the terminator and go to the file with the new one.
    std::memset(changed.description, 0, sizeof changed.description);
    std::snprintf(changed.description, sizeof changed.description, "%s", typed.c_str());
    // Written over the account as read: a change made elsewhere is not lost.
    TagAccount onFile{};
    if (!AcctRead(s->accounts, Number(r->account).c_str(), &onFile)) return kPkStay;
    // The whole record is compared, not just the description. On any difference the row takes the
    // record from the file and stays, so the user sees it before typing again; the balance kept in
    // the entry is not touched.
    if (std::memcmp(&onFile, &r->account, sizeof onFile) != 0) {
      MsgDbError(nx::kConflict, 1, nx::kOpUpdate, kAcctFile, 0);
      r->account = onFile;
      RowShow(form);
      return kPkStay;
    }
    const int16_t st = s->audit->ADbModify(kEntityAccount, Number(changed).c_str(), nx::kOpUpdate, s->accounts,
                                           nullptr, &changed, sizeof changed, -1);
    if (st != nx::kOk) {
      // The audit log may have shown its own message for this failure; the database message is
      // then left out, so the user is not told twice.
      if (!s->audit->EntryFailureShown()) MsgDbError(st, 1, nx::kOpUpdate, kAcctFile, 0);
      return kPkStay;
    }
    // Must follow each successful write, or the next change to this row would find the file
    // different from the entry and be refused as a conflict.
    r->account = changed;
  }
  // An account whose balance is fixed keeps the amount it was listed with, whatever its protected
  // field shows.
  if (!BalanceFixed(r->account)) r->balance = PkRound(PkFieldNumber(s->rows.data(), kBalance));
  return kPkStartOver;
}

// Removes the account from the file at once, without waiting for F10. The entry leaves the list
// only after the file has accepted the deletion.
int32_t DeleteKey(TagForm* form) {
  AccountsStep* s = Of(form);
  Row* r = s ? Current(s) : nullptr;
  if (!r) return kPkStay;
  if (!UserHasRight(kRightDeleteAccount, 0, s->user.c_str(), kRightMessageChange)) return kPkStay;
  TagAccount a{};
  if (!AcctRead(s->accounts, Number(r->account).c_str(), &a)) return kPkStay;
  if (AcctRemovalRefused(s->accounts, a, false) != 0) return kPkStay;
  int choice = 1;
  if (MsgAsk(kMsgAcctDeleteQuestion, kMsgOwnHelp, &choice, "\x01Yes,No") != 0 || choice != 1) return kPkStay;
  // Read once more because the question may have stood open for some time; the deletion then works
  // on the record as it is now.
  if (!AcctRead(s->accounts, Number(a).c_str(), &a)) return kPkStay;
  const int16_t st =
      s->audit->ADbModify(kEntityAccount, Number(a).c_str(), nx::kOpDelete, s->accounts, nullptr, &a, sizeof a, -1);
  if (st != nx::kOk) {
    if (!s->audit->EntryFailureShown()) MsgDbError(st, 1, nx::kOpDelete, kAcctFile, 0);
    return kPkStay;
  }
  // The id is copied because r points into the vector. remove_if moves entries while it runs, so
  // r->id could become another account's id in the middle of the search.
  const uint32_t id = r->id;
  s->list.erase(std::remove_if(s->list.begin(), s->list.end(), [&](const Row& x) { return x.id == id; }),
                s->list.end());
  ListShow(s);
  return kPkGridRedraw;
}

// Opens the account screen on this step's handle and puts the saved account into the list. Leaving
// without F10, or saving a group account, changes nothing in the grid.
int32_t AddKey(TagForm* form) {
  AccountsStep* s = Of(form);
  if (!s) return kPkStay;
  TagAccount added{};
  if (SetupAddThroughScreen(&EditAccount, kAcctFile, s->accounts, &added, sizeof added) != kPkKeyF10 ||
      added.accountClass == kAcctClassGroup)
    return kPkGoOn;
  const std::string number = Number(added);
  // An account already listed was saved from that screen: its row takes the
  // record as saved, so that leaving the row compares with what is on file.
  for (size_t i = 0; i < s->list.size(); ++i)
    if (Number(s->list[i].account) == number) {
      // Only the record is replaced. The balance typed for this row stays, and F10 still books its
      // difference from the file.
      s->list[i].account = added;
      ListShow(s);
      PkGridCursorMove(s->rows.data(), int(i), kDescription);
      return kPkGridRedraw;
    }
  // The balance starts as the record's own, so a new account counts as unchanged until an amount
  // is typed.
  Row row{++s->nextId, added, added.balance};
  // The place is before the first higher number: 1300 added to 1000, 1200 and 1500 goes to index
  // 2. With no higher number it goes to the end.
  auto at = std::find_if(s->list.begin(), s->list.end(), [&](const Row& r) { return Number(r.account) > number; });
  // Worked out before the insert, which makes the iterator invalid.
  const int index = int(at - s->list.begin());
  s->list.insert(at, row);
  ListShow(s);
  // The cursor waits on the new account's row.
  PkGridCursorMove(s->rows.data(), index, kDescription);
  return kPkGridRedraw;
}

void ShowNotBooked() {
  PkMessageBox({"Nothing was booked. The balances typed are kept."}, nullptr, 0, kPkBoxPlain, PkAppTitle());
}

// Every account is read again before anything is written; the entry, its
// lines and the postings are one record-manager transaction, so a failure
// leaves nothing and the user stays with the balances typed.
int32_t BookKey(TagForm* form) {
  AccountsStep* s = Of(form);
  if (!s) return kPkEnd;
  std::vector<GLSetupAmount> amounts;
  for (const Row& r : s->list) {
    TagAccount a{};
    // The transaction has not begun at this point, so a failed read can leave without an abort.
    if (!AcctRead(s->accounts, Number(r.account).c_str(), &a)) {
      ShowNotBooked();
      return kPkStay;
    }
    // Taken from the balance on file now, not from the one first listed. With 500.00 typed and
    // 200.00 on file the amount is 300.00; a difference of zero adds no line.
    const double difference = PkRound(r.balance - a.balance);
    if (!PkIsZero(difference)) amounts.push_back({a, difference});
  }
  // Nothing to book ends the step without using a journal number or making a difference account.
  if (amounts.empty()) return kPkEnd;
  TxnScope txn(kGLHeaderFile);
  // The steps are chained through ok, so after the first failure none of the later ones is called
  // and control falls through to the abort.
  bool ok = txn.Begin() == 0;
  // A difference account made here goes with the entry that needed it.
  ok = ok && AcctDifferenceGet(s->accounts, 0, nullptr);
  // One byte longer than the record's field, for the terminator. The header further down takes
  // only the field's own size.
  char journal[kJournalCodeSize + 1] = {};
  std::snprintf(journal, sizeof journal, "%s", kJournalSetup);
  char number[kTransNumberSize + 1] = {};
  ok = ok && JournalNextNumber(kJournalReserve, s->journals, journal, number) == 0;
  ok = ok && GLEntryWriteWithDifference(s->headers, s->lines, kJournalSetup, number, kLineText, nullptr, s->date,
                                        amounts);
  if (ok) {
    TagGLHeader header{};
    std::memcpy(header.journalCode, journal, kJournalCodeSize);
    std::memcpy(header.transNumber, number, kTransNumberSize);
    // The year and period come from the date the user confirmed, the same date the entry was
    // written with.
    ok = GLEntryPostToAccounts(s->headers, s->lines, s->accounts, int8_t(s->period.nextYear), s->period.index,
                               &header) == 0;
  }
  // The commit is tried only when each step before it succeeded. A failed commit is treated like a
  // failed step.
  if (!ok || txn.Commit() != 0) {
    txn.Abort();
    ShowNotBooked();
    return kPkStay;
  }
  return kPkEnd;
}

int32_t StepStart(TagForm* form) {
  AccountsStep* s = Of(form);
  if (!s) return kPkEnd;
  PkFieldSetDate(s->header.data(), kHeaderDate, s->date);
  PkFieldRedisplay(s->header.data(), 0);
  // The first row first: a long list is drawn from its top, and the row the
  // cursor starts on shows its account before anything can be typed or left.
  PkGridCursorMove(s->rows.data(), 0, kDescription);
  PkGridRedraw(s->rows.data());
  RowEnter(form);
  return kPkGoOn;
}

// The detail accounts in number order.
bool ListFill(AccountsStep* s) {
  // Selects the account-number index for the reads that follow. AddKey's search for the insert
  // position needs the list in this order.
  NxSetDefaults(s->accounts, kAcctKeyNumber, -1);
  char key[nx::kMaxKeyLength + 1] = {};
  TagAccount a{};
  // Kept in a variable so that a failure is reported with the read that met it, the first or a
  // following one.
  int16_t op = nx::kOpGetFirst;
  int16_t st = NxRead(op, s->accounts, key, &a, sizeof a);
  for (; st == nx::kOk; st = NxRead(op = nx::kOpGetNext, s->accounts, key, &a, sizeof a))
    if (a.accountClass != kAcctClassGroup) s->list.push_back({++s->nextId, a, a.balance});
  // Both codes mean there is nothing more to read, so a file without accounts is a success with an
  // empty list.
  if (st == nx::kEndOfFile || st == nx::kKeyNotFound) return true;
  MsgDbError(st, 1, op, kAcctFile, 0);
  return false;
}

// The fields are not bound to a record, because the balance shown is the typed one from the entry.
// RowShow and RowLeave therefore move the texts by hand.
FieldBindings RowBindings() {
  return {
      FieldUnbound(kDescription, "%-25s", 701).At(0, 2),
      FieldUnbound(kTypeName, "%-15s", 1, 160).At(0, 29).Display(),
      FieldUnbound(kBalance, "%12.2f", 446, 160).At(0, 57),
  };
}

}  // namespace

const FieldBindings& SetupAccountsFieldTable() {
  static const FieldBindings table = RowBindings();
  return table;
}

int SetupAccountsStep() {
  if (!UserCanRunCommand(kCmdChartOfAccounts, 1)) return 0;
  AccountsStep s;
  s.user = SignedOnUserId();
  PeriodInfo period{};
  // Tests the session's working date before any file is opened. This result is only a gate; the
  // period used for posting is the one SetupPostingDateConfirm fills in later.
  if (PeriodInfoGet(kSetupPeriodChecks, SessionWorkingDate(), &period) != 0) return 0;
  TagForm& form = s.form;
  form.controller = &s;
  // The handles come back in the order the files are named here, and the assignments below rely on
  // it.
  if (FilesOpen(form.handles, kAcctFile, kJournalFile, kGLHeaderFile, kGLLineFile, kCustomerFile, kVendorFile, 0) != 0)
    return 0;
  // One audit log for the step: a missing audit trail is told once as it
  // opens, and each refused change once more.
  AuditLog audit;
  audit.SetUser(s.user.c_str());
  s.audit = &audit;
  s.accounts = form.handles[0];
  s.journals = form.handles[1];
  s.headers = form.handles[2];
  s.lines = form.handles[3];
  auto finish = [&] {
    FilesClose(form.handles);
    return 0;
  };
  if (!ListFill(&s) || !SetupPostingDateConfirm(&s.date, &s.period)) return finish();
  PkSessionStart(&form);
  // The date header becomes section 0 and the grid section 1, the index under which the row
  // callbacks are set below.
  if (!PkTemplateLoad(&form, s.header.data(), 0) || PkGridDefine(&form, 1, s.rows.data(), 4, 1, 14, 76, 1) != 0) {
    PkSessionEnd(&form);
    return finish();
  }
  // SetupStepWindow has already ended the session when it fails, so only the files are left to
  // close.
  if (!SetupStepWindow(&form, "RSSetupAcct", 19, kKeysDelete | kKeysAdd)) return finish();
  // The entry's index is tested before use, since a negative result would point outside the key
  // table.
  if (const int f6 = ScreenKeyBind(&form.keys, kPkKeyF6, &DeleteKey); f6 >= 0)
    form.keys.entries[f6].flags[1] = form.keys.entries[f6].flags[2] = 0;
  if (const int f8 = ScreenKeyBind(&form.keys, kPkKeyF8, &AddKey); f8 >= 0)
    form.keys.entries[f8].flags[1] = form.keys.entries[f8].flags[2] = 0;
  ScreenKeyBind(&form.keys, kPkKeyF10, &BookKey);
  PkKeyEnable(&form.keys, kPkKeyF4, false);
  PkKeyEnable(&form.keys, kPkKeyF5, false);
  PkKeyFinish(&form.keys);
  // The rows must be in the grid before the form runs, because StepStart moves the cursor to the
  // first of them.
  ListShow(&s);
  form.sections[1].rowShow = &RowShow;
  form.sections[1].rowEnter = &RowEnter;
  form.sections[1].rowLeave = &RowLeave;
  form.startRoutine = &StepStart;
  PkFormRun(&form);
  // Reached however the form ended, with F10 or without.
  SetupStepConfirm(0, kStep);
  SetupStepClose(&form);
  return finish();
}
