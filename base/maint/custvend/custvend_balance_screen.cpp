/*
 * Lets the user enter the setup balance of one customer or vendor as a list of invoices, debit
 * memos and credit memos, then posts the list. EditCVBal checks the party, the period and the
 * accounts, opens the files and runs a form whose routines share one BalanceScreen. Typed rows
 * reach its list through LineSave, and Post reads only that list. Post writes open items, history,
 * ledger entry, account totals and the party's record inside one transaction, and changes the
 * caller's record after the commit. The set-up steps are undone by two closing lambdas, which one
 * depending on how far the set-up got.
 */
#include "maint/custvend/custvend_balance_screen.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "core/statuswin.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/basegl.h"
#include "posting/openitems/history_post.h"
#include "posting/ledger/journal.h"
#include "posting/openitems/oiheader.h"
#include "posting/openitems/oihelpers.h"
#include "posting/postresult.h"
#include "posting/documents/salesterms.h"
#include "records/account_record.h"
#include "records/codeform.h"
#include "records/gltran_record.h"
#include "records/openinvoice_record.h"

namespace {

enum LineField { kInvoice = 1, kType = 2, kInvoiceDate = 3, kDiscountDate = 4, kDueDate = 5, kAmount = 6,
                 kDiscount = 7 };
constexpr int kHeaderDate = 1;
constexpr int kMsgDateInvalid = 13;
constexpr int kMsgInvoiceBlank = 53;
constexpr int kMsgLeaveLines = 1053;
constexpr int kStatusUpdating = 527;
constexpr unsigned kPeriodChecks = kPeriodShowOutside | kPeriodRefuseClosed | kPeriodRefuseNotCurrent;
// The order matches the texts of the choice field: choice 1 is 'I', 2 is 'D', 3 is 'C'. TypeLetter
// indexes this string with the choice less one, so texts and letters must change together.
constexpr char kTypes[] = "IDC";

// Whatever differs between customers and vendors, so that one set of routines serves both. The
// routines read these values through BalanceScreen::side or test receivables; they have no other
// knowledge of the party's kind.
struct Side {
  int masterFile;
  int openItemFile;
  int receivables;
  int historyKind;
  const char* title;
  const char* word;
  uint8_t accountType;
  char sideLetter;
  const char* summary;
  // One help number per line field in field order: help[0] belongs to kInvoice, help[6] to
  // kDiscount.
  int16_t help[7];
};

// A customer's total is posted to his control account on the debit side; Post takes the opposite
// side for the difference account.
const Side kCustomerSide = {kCustomerFile, kOIFileReceivables, 1, kHistKindReceivables, "Customer Setup Balance",
                            "customer", 1, kAcctSideDebit, "Summ. Customer Setup",
                            {64, 65, 1244, 1245, 1246, 68, 67}};
const Side kVendorSide = {kVendorFile, kOIFilePayables, 0, kHistKindPayables, "Vendor Setup Balance",
                          "vendor", 2, kAcctSideCredit, "Summ. Vendor Setup",
                          {616, 617, 1247, 1248, 1249, 620, 619}};

int32_t InvoiceCheck(TagForm* form);
int32_t FirstEntry(TagForm* form);
int32_t TypeCheck(TagForm* form);
int32_t DateCheck(TagForm* form);
int32_t DiscountCompute(TagForm* form);

// The lines' columns; the grid places them by their own columns.
FieldBindings LineBindings(const Side& side) {
  using K = FieldKind;
  using L = CVBalLine;
  const int16_t* help = side.help;
  return {
      FieldBind(kInvoice, K::kText, FIELD_AT(L, invoiceNumber), "%-10sC", help[0])
          .At(0, 2)
          .OnExit(&InvoiceCheck)
          .OnEntry(&FirstEntry),
      FieldBind(kType, K::kOption, FIELD_AT(L, type), "%-5sm", help[1])
          .At(0, 14)
          .Choices("\x01Inv.,Debit,Cred.", kTypes)
          .OnExit(&TypeCheck),
      FieldBind(kInvoiceDate, K::kDate, FIELD_AT(L, invoiceDate), "nn/nn/nn", help[2]).At(0, 20).OnExit(&DateCheck),
      FieldBind(kDiscountDate, K::kDate, FIELD_AT(L, discountDate), "nn/nn/nn", help[3]).At(0, 30).OnExit(&DateCheck),
      FieldBind(kDueDate, K::kDate, FIELD_AT(L, dueDate), "nn/nn/nn", help[4]).At(0, 40).OnExit(&DateCheck),
      FieldBind(kAmount, K::kAmount, FIELD_AT(L, amount), "%12.2f", help[5]).At(0, 50).OnExit(&DiscountCompute),
      FieldBind(kDiscount, K::kAmount, FIELD_AT(L, discount), "%10.2f", help[6]).At(0, 65),
  };
}

// The state of one run of the screen. It lives on the stack of EditCVBal and is reached from the
// form routines through the form's controller pointer. The routines pass header.data() and
// lineFields.data() around, so neither vector may be resized once the form has been set up.
struct BalanceScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> header = FieldTableOf({FieldUnbound(kHeaderDate, "nn/nn/nn").Display()});
  std::vector<FieldTableEntry> lineFields;
  const Side* side = &kCustomerSide;
  TagCustVend* record = nullptr;
  const TermsRec* terms = nullptr;
  // Stands in when the caller has no terms, so the routines can use the terms pointer without a
  // null test; PostLines reads the percent directly.
  TermsRec noTerms{};
  TagAccount account{};
  PeriodInfo period{};
  int32_t today = 0;
  bool firstEntry = true;
  int16_t custVend = 0, openItems = 0, accounts = 0;
  // The lines in the order of the list; each grid row carries its id.
  struct Line {
    // Handed out from 1 upwards and not reused after a deletion, so a grid row still finds its own
    // line when earlier entries have been erased and the indexes have shifted.
    uint32_t id;
    CVBalLine data;
  };
  std::vector<Line> list;
  uint32_t nextId = 0;
};

// Can give null, which is why each routine tests the result before using it.
BalanceScreen* Of(TagForm* form) { return PkController<BalanceScreen>(form); }

const FieldBindings& LineTable(const BalanceScreen* s) { return CustVendBalanceFieldTable(s->side->receivables != 0); }

// The list entry behind the current grid row, or null when the row is a new one not yet saved. The
// pointer goes stale as soon as the list grows or loses an entry, so use it at once and don't keep
// it.
BalanceScreen::Line* Stored(BalanceScreen* s) {
  if (!PkGridRowStored(s->lineFields.data())) return nullptr;
  const uint32_t id = PkGridRowPosition(s->lineFields.data());
  for (BalanceScreen::Line& l : s->list)
    if (l.id == id) return &l;
  return nullptr;
}

// ---- line routines ----

int32_t LineShow(TagForm* form) {
  BalanceScreen* s = Of(form);
  if (!s) return kPkGoOn;
  CVBalLine line{};
  if (const BalanceScreen::Line* l = Stored(s)) {
    line = l->data;
  } else {
    // A new row starts as an invoice dated today, with due and discount dates worked out from the
    // terms. The amount is not known yet, so zero is passed and the discount returned is dropped.
    line.type = kOITypeInvoice;
    line.invoiceDate = s->today;
    double discount = 0;
    TermsDueDates(s->terms, s->today, 0, &line.dueDate, &line.discountDate, &discount);
  }
  ShowFields(s->lineFields.data(), LineTable(s), &line);
  return kPkGoOn;
}

int32_t FirstEntry(TagForm* form) {
  BalanceScreen* s = Of(form);
  if (!s || !s->firstEntry) return kPkGoOn;
  // Cleared before anything else so that the defaults are filled in once; later entries into the
  // field must not overwrite what the user has typed.
  s->firstEntry = false;
  LineShow(form);
  PkFieldRedisplay(s->lineFields.data(), 0);
  return kPkGoOn;
}

int32_t InvoiceCheck(TagForm* form) {
  BalanceScreen* s = Of(form);
  if (!s) return kPkGoOn;
  if (!PkTextIsBlank(PkFieldText(s->lineFields.data(), kInvoice).c_str())) return kPkGoOn;
  const int32_t key = form->lastKey;
  // A blank number normally holds the cursor in the field. These keys may leave a new row blank,
  // since LineSave then drops it; a row already stored is refused even with them, as its line
  // would otherwise lose its number.
  const bool up = key == kPkKeyUp || key == kPkKeyPgUp || key == kPkKeyCtrlHome || key == kPkKeyF10;
  if (!PkGridRowStored(s->lineFields.data()) && up) return kPkGoOn;
  MsgShow(kMsgInvoiceBlank, kMsgOwnHelp);
  return kPkStay;
}

// Gives 0 when nothing valid is chosen; TypeCheck relies on that to refuse the field.
char TypeLetter(BalanceScreen* s) {
  const int choice = PkChoiceGet(s->lineFields.data(), kType);
  return choice >= 1 && choice <= 3 ? kTypes[choice - 1] : 0;
}

// The choice field only offers the three letters; anything else is refused.
int32_t TypeCheck(TagForm* form) {
  BalanceScreen* s = Of(form);
  if (!s || TypeLetter(s)) return kPkGoOn;
  PkBeep();
  return kPkStay;
}

int32_t DateCheck(TagForm* form) {
  BalanceScreen* s = Of(form);
  if (!s) return kPkGoOn;
  // One routine serves the three date fields, so it has to ask which one is being left.
  const int field = PkFieldCurrent(form);
  if (!PkDateTextValid(PkFieldText(s->lineFields.data(), field).c_str())) {
    MsgShow(kMsgDateInvalid, kMsgOwnHelp);
    return kPkStay;
  }
  // Only a changed invoice date recomputes the other two, and it replaces dates typed by hand.
  // Passing through the field without a change leaves them alone.
  if (field == kInvoiceDate && form->sections[form->currentSlot].fieldChanged) {
    int32_t due = 0, discountDate = 0;
    double discount = 0;
    TermsDueDates(s->terms, PkFieldDate(s->lineFields.data(), kInvoiceDate), 0, &due, &discountDate, &discount);
    PkFieldSetDate(s->lineFields.data(), kDiscountDate, discountDate);
    PkFieldSetDate(s->lineFields.data(), kDueDate, due);
    PkFieldRedisplay(s->lineFields.data(), 0);
  }
  return kPkGoOn;
}

// Runs each time the amount field is left, changed or not, and replaces the discount shown. A
// discount typed by hand therefore holds until the cursor passes through the amount again.
int32_t DiscountCompute(TagForm* form) {
  BalanceScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const double discount =
      CVBalDiscount(s->side->receivables, TypeLetter(s), PkFieldDate(s->lineFields.data(), kInvoiceDate),
                    PkFieldDate(s->lineFields.data(), kDiscountDate), PkFieldNumber(s->lineFields.data(), kAmount), s->terms);
  PkFieldSetNumber(s->lineFields.data(), kDiscount, discount);
  PkFieldRedisplay(s->lineFields.data(), 0);
  return kPkGoOn;
}

CVBalLine Collect(BalanceScreen* s) {
  CVBalLine line{};
  CollectFields(s->lineFields.data(), LineTable(s), &line);
  // Rounded before storing, so the open items and the total added up from the lines use the same
  // figures.
  line.amount = PkRound(line.amount);
  line.discount = PkRound(line.discount);
  return line;
}

// Moves the row on the screen into the list. An unchanged row is left as it is, a stored row
// overwrites its entry, and a new row with a number is appended.
int32_t LineSave(TagForm* form) {
  BalanceScreen* s = Of(form);
  if (!s || !form->sections[1].sectionChanged) return kPkStartOver;
  const CVBalLine line = Collect(s);
  if (BalanceScreen::Line* l = Stored(s)) {
    l->data = line;
    return kPkStartOver;
  }
  // A new line left without its number (Up, F10) is not a line.
  if (PkTextIsBlank(line.invoiceNumber)) return kPkStartOver;
  // The grid row is created first: if that fails, neither the list nor nextId has changed and the
  // user stays on the row.
  PkGridRow* row = PkGridRowCreate(s->nextId + 1);
  if (!row) return kPkStay;
  ++s->nextId;
  s->list.push_back({s->nextId, line});
  PkGridRowAttach(s->lineFields.data(), row, kPkAttachHere);
  return kPkStartOver;
}

// Takes the line out of both the list and the grid. Removing it from the grid alone would still
// post it, because Post goes by the list. A new, unsaved row has nothing to delete.
int32_t LineDelete(TagForm* form) {
  BalanceScreen* s = Of(form);
  if (!s || !PkGridRowStored(s->lineFields.data())) return kPkStay;
  const uint32_t id = PkGridRowPosition(s->lineFields.data());
  for (size_t i = 0; i < s->list.size(); ++i)
    if (s->list[i].id == id) {
      s->list.erase(s->list.begin() + long(i));
      break;
    }
  PkGridRowRemove(s->lineFields.data());
  return kPkGridRedraw;
}

int32_t LinesLeave(TagForm*) {
  int choice = 1;
  // Serves both F6 and the leave check of the lines. A non-zero result from the question counts as
  // No, so the lines are dropped only after a clear Yes.
  if (MsgAsk(kMsgLeaveLines, kMsgOwnHelp, &choice, "\x01Yes,No") != 0) return kPkStay;
  return choice == 1 ? kPkEnd : kPkStay;
}

int32_t HeaderStart(TagForm* form) {
  BalanceScreen* s = Of(form);
  if (!s) return kPkGoOn;
  // For display only: posting takes the date from today, not from this field.
  PkFieldSetDate(s->header.data(), kHeaderDate, s->today);
  PkFieldRedisplay(s->header.data(), kHeaderDate);
  PkGridCursorMove(s->lineFields.data(), PkGridRowCount(s->lineFields.data()), kInvoice);
  return kPkGoOn;
}

// ---- posting ----

// The open items, their headers and history of every line. count and total
// get the invoices and the signed total; false after a failure (shown).
bool PostLines(BalanceScreen* s, const char* number, int* count, double* total) {
  const Side& side = *s->side;
  // Only the journal code and the transaction number are filled in; the rest stays zero. HistWrite
  // gets this header along with every line.
  TagGLHeader gl{};
  // The history copies the code as it stands here: in its stored form.
  CodeFormPut(gl.journalCode, kJournalSetup, kJournalCodeChars);
  std::memcpy(gl.transNumber, number, kTransNumberSize - 1);
  *count = 0;
  *total = 0;
  // Works on the open-item handle the caller passed in. It is initialised before the status window
  // opens, so a failure can return directly; failures inside the loop break instead, to reach
  // StatusWindowClose.
  KyOIHeader header(KyOIHeader::GetHdrFileId(side.openItemFile), -1, s->openItems);
  if (!header.Init()) {
    MsgDbError(header.GetResultError(), 1, 0, KyOIHeader::GetHdrFileId(side.openItemFile), 0);
    return false;
  }
  StatusWindowOpen(kColorsSubEntry, -1, -1, 3, 54, nullptr);
  StatusWindowSelect(kStatusUpdating);
  const FieldTableEntry text = FieldMake(2, 1, 0, "%-10s", 0);
  StatusWindowSetFields(&text, sizeof text);
  StatusWindowShow(1);
  bool ok = true;
  for (const BalanceScreen::Line& l : s->list) {
    const CVBalLine& line = l.data;
    StatusWindowSetText(0, 0, line.invoiceNumber);
    // Zeroed for each line, so the copies below, which leave out the last byte, stay terminated.
    TagOpenInvoice item{};
    std::memcpy(item.code, s->record->code, strnlen(s->record->code, sizeof item.code - 1));
    std::memset(item.reference2, ' ', sizeof item.reference2 - 1);
    // Numbers are blank-padded on file, as every other writer keeps them.
    PkTextPadCopy(item.invoiceNumber, line.invoiceNumber, sizeof item.invoiceNumber - 1);
    item.type = line.type;
    item.source = kOISourcePosted;
    item.kind = line.type == kOITypeInvoice ? kOIKindInvoice
                : line.type == kOITypeDebitMemo ? kOIKindDebitMemo : kOIKindCreditMemo;
    item.dueDate = line.dueDate;
    item.discountDate = line.discountDate;
    item.documentDate = line.invoiceDate;
    // Holds no date here: the bytes of the terms' discount percent are copied in unconverted, so
    // whoever reads the percent back must copy the bytes the same way.
    std::memcpy(&item.otherDate, &s->terms->discountPercent, sizeof item.otherDate);
    item.amount = line.amount;
    item.discountAvailable = line.discount;
    std::memcpy(item.reference, number, kTransNumberSize - 1);
    item.origin = kOIOriginSetup;
    item.documentRecord = 0;

    // The sign follows the side. Invoice 500, debit memo 80 and credit memo 30 make 500 + 80 - 30
    // = 550 for a customer, but 500 - 80 + 30 = 450 for a vendor. The count is 1 in both cases, as
    // memos are not counted.
    const bool customer = side.receivables != 0;
    if (line.type == kOITypeInvoice) {
      *total += line.amount;
      ++*count;
    } else if (line.type == kOITypeDebitMemo) {
      *total += customer ? line.amount : -line.amount;
    } else {
      *total += customer ? -line.amount : line.amount;
    }
    // The open item goes in before its history, and the first failure ends the loop. Lines already
    // written are not taken back here; the caller has to abort the transaction.
    if (OpenInvInsert(nx::kOpInsert, s->form.handles[3], s->openItems, side.openItemFile, &item, &header) != 0) {
      ok = false;
      break;
    }
    PostResult result{};
    if (HistWrite(nx::kOpInsert, 1, &item, s->record, &gl, &result) != 0) {
      MsgDbError(result.status, 1, result.operation, result.fileId, 0);
      ok = false;
      break;
    }
  }
  StatusWindowClose();
  return ok;
}

void ShowNotPosted() {
  PkMessageBox({"Nothing was posted. The lines are kept."}, nullptr, 0, kPkBoxPlain, PkAppTitle());
}

// F10: everything in one record-manager transaction. After a failure
// nothing stays written, not even the transaction number, and the lines
// stay on the screen.
int32_t Post(TagForm* form) {
  BalanceScreen* s = Of(form);
  if (!s) return kPkEnd;
  const Side& side = *s->side;
  // The party's control account, used whole for the ledger entry and as the bare number in control
  // for the account totals.
  TagAccount account{};
  std::memcpy(account.accountNumber, s->record->controlAccount, sizeof account.accountNumber - 1);
  account.accountType = side.accountType;
  char control[kAccountNumberSize] = {};
  std::memcpy(control, account.accountNumber, kAccountNumberSize - 1);

  TxnScope txn(side.masterFile);
  if (txn.Begin() != 0) {
    ShowNotPosted();
    return kPkStay;
  }
  char journal[kJournalCodeSize + 1] = {};
  std::snprintf(journal, sizeof journal, "%s", kJournalSetup);
  char number[kTransNumberSize + 1] = {};
  if (JournalNextNumber(kJournalReserve, form->handles[0], journal, number) != 0) {
    txn.Abort();
    ShowNotPosted();
    return kPkStay;
  }
  // No lines: the number is used and nothing else is written.
  if (s->list.empty()) {
    if (txn.Commit() != 0) ShowNotPosted();
    return kPkEnd;
  }
  int count = 0;
  double total = 0;
  if (!PostLines(s, number, &count, &total)) {
    txn.Abort();
    ShowNotPosted();
    return kPkStay;
  }
  // Rounded once here, so that the ledger entry, both account totals and the party's record all
  // receive the same figure.
  total = PkRound(total);
  const bool nextYear = s->period.nextYear != 0;
  // The difference account takes the same total on the opposite side, which keeps the posting
  // balanced: a customer total of 550 debits the control account and credits the difference
  // account with 550.
  const char other = side.sideLetter == kAcctSideDebit ? kAcctSideCredit : kAcctSideDebit;
  // The changes are made on a copy. The caller's record takes them over only after the commit, so
  // a failed posting leaves it as it was and F10 can be tried again without counting the total
  // twice.
  TagCustVend updated = *s->record;
  const int slot = nextYear ? kCustVendNextYearSlot : kCustVendThisYearSlot;
  updated.historyInvoiceCounts[slot] += count;
  updated.historySales[slot] += total;
  updated.balance += total;
  if (side.receivables) updated.periodDebits += total;
  else updated.periodCredits += total;
  // The steps run in this order and stop at the first that fails; the party's record is written
  // only when all three went through.
  bool ok = GLEntryWriteWithDifference(form->handles[2], form->handles[1], kJournalSetup, number, side.summary,
                                       nullptr, s->today, total, &account) &&
            AcctPostAmount(s->accounts, control, side.sideLetter, nextYear, s->period.index, total) == 0 &&
            AcctPostAmount(s->accounts, kAcctDifferenceNumber, other, nextYear, s->period.index, total) == 0;
  if (ok) {
    // Writes the whole record, not just the changed totals, so the caller's record must match the
    // file when the posting starts.
    const int16_t st = NxWrite(nx::kOpUpdate, s->custVend, nullptr, &updated, sizeof updated);
    if (st != 0) {
      MsgDbError(st, 1, nx::kOpUpdate, side.masterFile, 0);
      ok = false;
    }
  }
  // The commit is tried only when every write succeeded; a failed commit takes the same way out as
  // a failed write.
  if (!ok || txn.Commit() != 0) {
    txn.Abort();
    ShowNotPosted();
    return kPkStay;
  }
  *s->record = updated;
  return kPkEnd;
}

// Remembers the key path of a handle and puts it back on destruction. EditCVBal creates it before
// switching the open-item handle to another path, so every later return restores the caller's
// path.
class KeyPathBack {
 public:
  explicit KeyPathBack(int16_t handle) : handle_(handle) { NxGetDefaults(handle, &path_, &lock_); }
  // The key path as found; the lock default stays as it is now.
  ~KeyPathBack() {
    int16_t path = 0, lock = 0;
    NxGetDefaults(handle_, &path, &lock);
    NxSetDefaults(handle_, path_, lock);
  }
  KeyPathBack(const KeyPathBack&) = delete;
  KeyPathBack& operator=(const KeyPathBack&) = delete;

 private:
  int16_t handle_;
  int16_t path_ = 0;
  int16_t lock_ = 0;
};

// Releases the locks on the account handle. Every exit of EditCVBal after AcctDifferenceGet has
// succeeded must come through here, since that call asks for a lock. A failure is only shown, as
// there is nothing to turn back.
void Unlock(int16_t handle) {
  const int16_t st = NxUnlock(nx::kOpUnlockAll, handle, 0);
  if (st != nx::kOk) MsgDbError(st, 1, nx::kOpUnlockAll, kAcctFile, 0);
}

}  // namespace

const FieldBindings& CustVendBalanceFieldTable(bool customers) {
  // Both tables are built on the first call and kept, so the reference returned stays valid for
  // the rest of the program.
  static const FieldBindings customer = LineBindings(kCustomerSide), vendor = LineBindings(kVendorSide);
  return customers ? customer : vendor;
}

double CVBalDiscount(int receivables, char type, int32_t invoiceDate, int32_t discountDate, double amount,
                     const TermsRec* terms) {
  // A discount date before the invoice date means no discount; equal dates still qualify.
  if (!terms || invoiceDate > discountDate) return 0;
  // With 2 percent, an amount of 1250.00 gives 25.00. An amount of -1250.00 gives -25.00 here and
  // is returned as 25.00, so the sign never reaches the caller. Whether a discount applies at all
  // is decided by TermsDiscountApplies from side, type and amount.
  const double discount = PkRound(terms->discountPercent / 100.0 * amount);
  return TermsDiscountApplies(receivables, type, amount) ? std::fabs(discount) : 0;
}

// The three handles remain the caller's and are not closed here. The result doesn't tell whether
// anything was posted: once the form has run it is kPkStay either way, and a posting with lines
// shows in the record.
int32_t EditCVBal(int side, int16_t custVendHandle, int16_t openItemHandle, int16_t accountHandle,
                  const TermsRec* terms, TagCustVend* record) {
  if (!record) return kPkStay;
  KeyPathBack keyPath(openItemHandle);
  const Side& chosen = side ? kCustomerSide : kVendorSide;
  // A balance on a blank own account could never be paid: cash posting
  // refuses the party, so the balance is refused here the same way.
  if (PkTextIsBlank(std::string(record->controlAccount, strnlen(record->controlAccount, sizeof record->controlAccount))
                        .c_str())) {
    CBaseGL::ShowBlankPartyAccount(chosen.receivables != 0, record->code, kJournalSetup, "");
    return kPkStay;
  }

  // An existing balance is no bar, since the new lines are added to it, but any answer other than
  // Yes leaves before anything has been opened.
  if (!PkIsZero(record->balance)) {
    char text[128];
    std::snprintf(text, sizeof text, "Warning: Balances already exist for this %s.\nProceed.", chosen.word);
    char caption[261] = {};
    std::snprintf(caption, sizeof caption, "%s", PkAppTitle() ? PkAppTitle() : "");
    if (PkMessageBoxAnswer(nullptr, text, caption, kPkFlagsYesNo | kPkFlagsIconQuestion, 0) != kPkAnswerYes)
      return kPkStay;
  }

  BalanceScreen screen;
  screen.side = &chosen;
  screen.record = record;
  screen.terms = terms ? terms : &screen.noTerms;
  screen.custVend = custVendHandle;
  screen.openItems = openItemHandle;
  screen.accounts = accountHandle;
  {
    // Only the key path is switched; the handle's lock default is read first and passed back
    // unchanged.
    int16_t path = 0, lock = 0;
    NxGetDefaults(openItemHandle, &path, &lock);
    NxSetDefaults(openItemHandle, kOIKeyRecordId, lock);
  }
  // From here on every return has to close the history again, through refuse or finish.
  HistOpen(chosen.historyKind);

  // Must be filled before PkGridDefine is given its address.
  screen.lineFields = FieldTableOf(LineTable(&screen));

  // The way out before the form session starts. It releases no account lock, so an exit after the
  // lock is taken must call Unlock first.
  auto refuse = [&]() {
    HistClose();
    return kPkStay;
  };
  // The shared state keeps the working date as a day number; the periods and the lines take a stored date.
  screen.today = SessionWorkingDate();
  // Besides refusing a date outside the allowed periods, this fills in the period index and the
  // next-year flag that Post uses to choose the totals to update.
  if (PeriodInfoGet(kPeriodChecks, screen.today, &screen.period) != 0) return refuse();
  // Checked before the user types anything, as Post needs the difference account for the other
  // side of the entry.
  if (!AcctDifferenceGet(accountHandle, nx::kLockMultipleNoWait, nullptr)) return refuse();

  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  // The files land in handles 0 to 3 in the order named, and the posting routines use those fixed
  // positions; a change of order here must be made there too.
  if (FilesOpen(form.handles, kJournalFile, kGLLineFile, kGLHeaderFile, kFileGnrl, 0) != 0) {
    PkSessionEnd(&form);
    Unlock(accountHandle);
    return refuse();
  }
  form.handles[4] = custVendHandle;
  form.handles[5] = openItemHandle;
  form.handles[6] = accountHandle;
  // The way out once the files are open; window tells whether there is a window to close as well.
  auto finish = [&](bool window, int32_t result) {
    if (window) PkWindowClose(&form.window);
    PkSessionEnd(&form);
    // These slots hold the caller's handles. They are cleared before FilesClose so that it closes
    // only the files opened here.
    form.handles[4] = form.handles[5] = form.handles[6] = 0;
    FilesClose(form.handles);
    Unlock(accountHandle);
    HistClose();
    return result;
  };
  if (!PkTemplateLoad(&form, screen.header.data(), kHeaderDate)) return finish(false, 0);
  if (PkGridDefine(&form, 1, screen.lineFields.data(), 5, 1, 9, 76, 1) != 0) return finish(false, kPkStay);
  ScreenColorsGet(form.window.colors, kColorsSubEntry);
  if (PkWindowOpen(&form.window, 7, 1, 22, 78, kPkFrameSingle, 0, 32, chosen.title) != 0)
    return finish(false, kPkStay);
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSEditCVBal");
  PkWindowPrepare(&form.window);
  // The standard keys come first and the screen's own bindings change them afterwards; PkKeyFinish
  // follows the last change.
  ScreenKeysInit(&form.keys, kKeysLookup | kKeysDelete | kKeysLineDelete | kKeysAdd, 0);
  // Leaving drops the lines anyway: the field under the cursor is not checked first.
  if (const int f6 = PkKeyBind(&form.keys, kPkKeyF6, &LinesLeave); f6 >= 0)
    form.keys.entries[f6].flags[1] = form.keys.entries[f6].flags[2] = 0;
  PkKeyBind(&form.keys, kPkKeyShiftF6, &LineDelete);
  PkKeyBind(&form.keys, kPkKeyF10, &Post);
  PkKeyEnable(&form.keys, kPkKeyF4, false);
  PkKeyUnbind(&form.keys, kPkKeyF5);
  PkKeyUnbind(&form.keys, kPkKeyF8);
  PkKeyFinish(&form.keys);
  // Section 1 is the grid of lines, section 0 the header. LineShow fills a row from the list and
  // LineSave stores it back, so the two must stay a pair.
  form.sections[1].rowShow = &LineShow;
  form.sections[1].rowLeave = &LineSave;
  form.sections[1].leaveCheck = &LinesLeave;
  form.sections[0].leaveCheck = &ScreenLeaveRoutine;
  form.startRoutine = &HeaderStart;
  PkFormRun(&form);
  return finish(true, kPkStay);
}
