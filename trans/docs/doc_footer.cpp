/*
 * Runs the totals page at the foot of a document and the two pop-ups opened from it. The session's
 * header is the shared state: DocFooterDisplay puts it on the screen fields, DocFooterRead takes
 * the fields back, and the exit routines go round read, compute and display whenever an amount
 * changes. DocFooterPage builds the field table, binds the keys, runs the form and returns the key
 * that ended it. The field table exists only during that call, so routines reach it through
 * Table(), which gives null at other times. The save keys pass the fields to the header before
 * DocSavePost runs.
 */
#include "docs/doc_footer.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/dberror.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/syspref.h"
#include "core/users.h"
#include "docs/doc_accept.h"
#include "docs/doc_delete.h"
#include "docs/doc_kinds.h"
#include "docs/doc_strip.h"
#include "docs/doc_weight.h"
#include "lookups/flymaster.h"
#include "lookups/flyrestricted.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "posting/ledger/acctutil.h"
#include "records/account_record.h"
#include "records/msgcode_record.h"
#include "records/systempref_record.h"
#include "records/acctnumber.h"

namespace {

// These numbers must agree with the cell numbers in DocStripTable. DocFooterPage also uses
// kFieldAdvance as a position in the table, so the cells have to run in number order from 1.
enum FooterField {
  kFieldSubtotal = 1,
  kFieldFreight = 2,
  kFieldTax = 3,
  kFieldTotalHidden = 4,
  kFieldTotal = 5,
  kFieldAdvance = 6,
  kFieldAdvanceRef = 7,
  kFieldNet = 8
};
constexpr unsigned kFooterKeyGroups = 0x73;
constexpr int kFooterKeyTexts = 334;
constexpr int kMsgAccountMissing = 69;
constexpr int kMsgSuspenseAccount = 133;
constexpr int kMsgNotBankAccount = 571;
constexpr char kButtonsContinueCancel[] = "\x01 Continue,Cancel";

// Rounds to two decimals, halves away from zero: 10.126 becomes 1012.6, then 1013, then 10.13.
// Comparing amounts through it keeps a stray binary fraction from looking like a change.
double Cents(double v) { return std::round(v * 100.0) / 100.0; }

// Unlike FreightKept this takes in recurring invoices, which have no freight here but still get a
// default weight unit.
bool IsBilling(int kind) {
  return kind == kDocInvoice || kind == kDocSalesReturn || kind == kDocRecurringInvoice || kind == kDocQuote;
}

// Kinds whose footer keeps the freight field.
bool FreightKept(const DocSession& s) {
  return (s.kind == kDocInvoice || s.kind == kDocSalesReturn || s.kind == kDocQuote) && !s.serviceLayout;
}

// A quote shows the advance fields, but DocFooterShow protects them and DocFooterRead clears the
// advance in the header.
bool AdvanceKept(int kind) { return kind == kDocInvoice || kind == kDocQuote; }

// The footer's field table while the page runs; null otherwise.
FieldTableEntry* Table(DocWindow* w) {
  // The pointer leads into a vector local to DocFooterPage, so it must not be held after the page
  // ends.
  return w && w->footerFields && !w->footerFields->empty() ? w->footerFields->data() : nullptr;
}


// A record field filled to its full width may have no terminator, so the length is bounded by the
// array size.
template <size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// Clears the whole field first, so no tail of a longer old value remains, and copies at most N - 1
// bytes to keep a closing zero. In a 9-byte field a 12-character text keeps its first 8.
template <size_t N>
void Put(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  std::memcpy(field, text.data(), std::min(N - 1, text.size()));
}

// The strip's cells as the footer's field table: placed by the window's
// layout where it names them, else where the strip draws them.
std::vector<FieldTableEntry> TableOf(const DocWindow& w) {
  // A cell the window's layout names keeps row and column 0 here, which leaves its place to the
  // layout; only the others take the strip's own position.
  const DocStripCell* cells = DocStripTable(w.session.kind);
  PkLayout layout;
  const bool laidOut = w.form.window.resource[0] && PkLayoutGet(w.form.window.resource, &layout);
  std::vector<FieldTableEntry> out;
  for (int i = 0; i < kDocStripCells && cells[i].number; ++i) {
    FieldTableEntry e{};
    e.number = static_cast<uint8_t>(cells[i].number);
    bool placed = false;
    if (laidOut)
      for (const PkLayoutField& f : layout.fields) placed = placed || f.number == cells[i].number;
    if (!placed) {
      e.row = static_cast<uint8_t>(cells[i].row);
      e.column = static_cast<uint8_t>(cells[i].column);
    }
    std::snprintf(e.format, sizeof e.format, "%s", cells[i].format);
    e.help = cells[i].help ? cells[i].help : 1;
    e.mode = cells[i].state;
    out.push_back(e);
  }
  // The empty entry, with number 0, ends the table. It also means the vector is never empty, even
  // for a kind with no cells.
  out.push_back(FieldTableEntry{});
  return out;
}

DocWindow* WindowOf(TagForm* form) { return DocWindowOf(form); }

// The saving behind a key of the page: the footer's fields handed over first.
int32_t SaveWithKey(TagForm* form, int32_t key) {
  DocWindow* w = WindowOf(form);
  if (!w) return kPkStay;
  DocSession& s = w->session;
  // Key, current field and tax are noted in the session before the header is read, so they are in
  // place when DocSavePost runs.
  s.footerKey = key;
  s.footerField = PkFieldCurrent(form);
  s.footerTax = PkFieldNumber(Table(w), kFieldTax);
  // A posted document's header stays as stored; the screen may not overwrite it.
  if (s.posted != 'Y') DocFooterRead(form);
  // Only a result of 1 closes the page. After anything else the user stays on it with the fields
  // as they are.
  return DocSavePost(form) == 1 ? kPkEnd : kPkStay;
}

int32_t SaveKey(TagForm* form) { return SaveWithKey(form, kPkKeyF10); }
int32_t SavePrintKey(TagForm* form) { return SaveWithKey(form, kPkKeyF7); }

// Up or Shift+Tab on the tax or freight field: the totals taken, back to the
// lines page.
int32_t BackToLines(TagForm* form) {
  // The result of the saving is not looked at: the page ends either way. Setting lastKey to Up
  // makes Shift+Tab reach the caller of DocFooterPage as the same key.
  SaveWithKey(form, kPkKeyUp);
  form->lastKey = kPkKeyUp;
  return kPkEnd;
}

bool LeftUpward(const TagForm* form) { return form->lastKey == kPkKeyUp || form->lastKey == kPkKeyShiftTab; }

// Bound to keys that must do nothing here. A key bound to null would end the page instead, as the
// document window's own key table relies on.
int32_t Nothing(TagForm*) { return kPkStay; }

int32_t BankKey(TagForm* form) {
  if (DocWindow* w = WindowOf(form)) DocBankScreen(w);
  return kPkStay;
}

int32_t FooterTextKey(TagForm* form) {
  if (DocWindow* w = WindowOf(form)) DocFooterTextScreen(w);
  return kPkStay;
}

int32_t WeightKey(TagForm* form) {
  if (DocWindow* w = WindowOf(form))
    TotalWeightScreen(w->session.files[kDocSlotWeightUnits], w->session.files[kDocSlotHeader], &w->session.header);
  return kPkStay;
}

// The bank account's next check number, right-aligned in 8. false when the
// account cannot be read (shown).
bool NextCheckNumber(DocSession& s, const char* account, char* out) {
  // The caller's buffer must hold 9 bytes: 1042 is written as four spaces and 1042, then the
  // terminator.
  TagAccount a{};
  char key[nx::kMaxKeyLength] = {};
  AcctNumberPut(key, account);
  const int16_t st = NxRead(nx::kOpGetEqual, s.files[kDocSlotAccounts], key, &a, sizeof a);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
    return false;
  }
  std::snprintf(out, 9, "%8d", a.nextCheckNumber);
  return true;
}

// An invoice's advance payment starts from the window's last check number,
// the interface's bank account and that account's next check.
bool AdvanceDefaults(DocSession& s) {
  // The order decides which number wins: one already in the header, then the session's last check
  // number, then the account's next one. The account is read only when the check number is still
  // blank and a bank account is known, and only a failed read returns false.
  TagBiPoHeader& h = s.header;
  if (PkTextIsBlank(Text(h.advCheckNo).c_str())) Put(h.advCheckNo, Text(s.lastCheckNo));
  if (PkTextIsBlank(Text(h.advBankAcct).c_str())) Put(h.advBankAcct, Text(s.interface.accounts[0]));
  if (PkTextIsBlank(Text(h.advCheckNo).c_str()) && !PkTextIsBlank(Text(h.advBankAcct).c_str())) {
    char number[9] = {};
    if (!NextCheckNumber(s, h.advBankAcct, number)) return false;
    Put(h.advCheckNo, number);
    Put(s.lastCheckNo, number);
  }
  return true;
}

}  // namespace

// The buffer must hold 9 bytes, as the result is always written 8 wide. "1042" gains four leading
// spaces, a blank number becomes eight spaces, and more than 8 characters are cut to the first 8.
// A number with a letter in it, such as "A17", is left exactly as typed.
void DocCheckNumberAlign(char* number) {
  std::string t = number;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  while (!t.empty() && t.front() == ' ') t.erase(t.begin());
  for (char c : t)
    if (std::isalpha(static_cast<unsigned char>(c))) return;
  std::snprintf(number, 9, "%8s", t.c_str());
}

// Recurring invoices show the subtotal alone; tax, total, advance and net are left untouched for
// them.
void DocFooterDisplay(TagForm* form) {
  DocWindow* w = WindowOf(form);
  FieldTableEntry* t = Table(w);
  if (!t) return;
  const DocSession& s = w->session;
  const TagBiPoHeader& h = s.header;
  PkFieldSetNumber(t, kFieldSubtotal, h.subtotal);
  if (FreightKept(s)) PkFieldSetNumber(t, kFieldFreight, h.freight);
  if (s.kind != kDocRecurringInvoice) {
    PkFieldSetNumber(t, kFieldTax, h.tax1.amount);
    PkFieldSetNumber(t, kFieldTotal, h.total);
    if (AdvanceKept(s.kind)) {
      PkFieldSetNumber(t, kFieldAdvance, h.advPayment);
      PkFieldSet(t, kFieldAdvanceRef, Text(h.advRef).c_str());
      PkFieldSetNumber(t, kFieldNet, h.netToPay);
    }
  }
  PkFieldRedisplay(t, 0);
}

// The reverse of DocFooterDisplay. It replaces the header's amounts with what the fields hold, so
// a value computed in the header must be displayed before the next read or it is lost.
void DocFooterRead(TagForm* form) {
  DocWindow* w = WindowOf(form);
  FieldTableEntry* t = Table(w);
  if (!t) return;
  DocSession& s = w->session;
  TagBiPoHeader& h = s.header;
  h.subtotal = PkFieldNumber(t, kFieldSubtotal);
  if (FreightKept(s)) h.freight = PkFieldNumber(t, kFieldFreight);
  if (s.kind == kDocRecurringInvoice) return;
  h.tax1.amount = PkFieldNumber(t, kFieldTax);
  h.total = PkFieldNumber(t, kFieldTotal);
  // Only an invoice takes an advance from the screen. For the other kinds reaching this point,
  // quotes included, the advance is zero and the net equals the total.
  h.advPayment = 0;
  h.netToPay = h.total;
  if (s.kind == kDocInvoice) {
    Put(h.advRef, PkFieldText(t, kFieldAdvanceRef));
    h.advPayment = PkFieldNumber(t, kFieldAdvance);
    h.netToPay = PkFieldNumber(t, kFieldNet);
  }
}

// Besides being called directly, this is the exit routine of the advance field, so a changed
// advance reaches the net at once. It does not refuse a value.
int32_t DocFooterTotals(TagForm* form) {
  DocWindow* w = WindowOf(form);
  if (!w) return kPkGoOn;
  DocFooterRead(form);
  DocFooterTotalsCompute(&w->session.header);
  DocFooterDisplay(form);
  return kPkGoOn;
}

int32_t DocFooterTaxExit(TagForm* form) {
  DocWindow* w = WindowOf(form);
  if (!w) return kPkGoOn;
  const DocSession& s = w->session;
  // On a posted document nothing is recomputed; Enter stays on the field and other keys move on.
  if (s.posted == 'Y') return form->lastKey == kPkKeyEnter ? kPkStay : kPkGoOn;
  DocFooterTotals(form);
  // Here the page starts on the tax field with no freight field before it, so going up means
  // leaving for the lines page. Where freight is shown, going up leads to that field and its own
  // exit routine decides.
  if ((DocKindIsPurchase(s.kind) || s.serviceLayout) && LeftUpward(form)) return BackToLines(form);
  return kPkGoOn;
}

int32_t DocFooterFreightExit(TagForm* form) {
  DocWindow* w = WindowOf(form);
  FieldTableEntry* t = Table(w);
  if (!t) return kPkGoOn;
  DocSession& s = w->session;
  TagBiPoHeader& h = s.header;
  // Putting the stored freight back makes the comparison below find no change, so a posted
  // document's totals stay as they are while the keys still work.
  if (s.posted == 'Y') {
    PkFieldSetNumber(t, kFieldFreight, h.freight);
    PkFieldRedisplay(t, kFieldFreight);
  }
  const double typed = Cents(PkFieldNumber(t, kFieldFreight));
  if (typed != Cents(h.freight)) {
    if (typed < 0) {
      MsgShow(kMsgFreightNegative, 0);
      return kPkStay;
    }
    if (typed != 0 && PkTextIsBlank(Text(s.interface.accounts[kIfaceFreight]).c_str())) {
      if (SysPrefIsYes(kSysOptGLOnLine)) {
        MsgShow(kMsgFreightAccountMissing, 0);
      } else {
        int choice = 1;
        if (MsgAsk(kMsgFreightAccountMissing, kMsgOwnHelp, &choice, kButtonsContinueCancel) != 0 || choice != 1)
          return kPkStay;
      }
    }
    // Must come before DocFooterRead, which replaces h.freight with the typed value. The old
    // freight is taken out of the taxable base and the new one put in: a base of 110 with freight
    // 10, changed to 25, becomes 125.
    if (s.freightTaxable) h.tax1.taxable = h.tax1.taxable - h.freight + typed;
    const double taxable = h.tax1.taxable;
    DocFooterRead(form);
    h.tax1.taxable = taxable;
    // Must come after DocFooterRead, which has just copied the old tax from the screen. With a
    // rate of 8 and a base of 125 the tax is 10.00; the totals are then computed from it.
    h.tax1.amount = Cents(h.tax1.rate / 100.0 * h.tax1.taxable);
    DocFooterTotalsCompute(&h);
    DocFooterDisplay(form);
  }
  if (LeftUpward(form)) return BackToLines(form);
  return kPkGoOn;
}

// A document not yet posted cannot be left with Esc: the message is shown and the page stays. A
// posted one ends the page, with Esc as its key.
int32_t DocFooterEscape(TagForm* form) {
  form->lastKey = kPkKeyEsc;
  DocWindow* w = WindowOf(form);
  if (!w || w->session.posted == 'Y') return kPkEnd;
  MsgShow(kMsgFooterSaveOrDelete, 0);
  return kPkStay;
}

int32_t DocFooterDelete(TagForm* form) {
  DocWindow* w = WindowOf(form);
  if (!w) return kPkStay;
  DocSession& s = w->session;
  // The second button is preset, so deleting takes a deliberate choice of the first one.
  int choice = 2;
  if (MsgAsk(kMsgFooterDeleteAsk, kMsgOwnHelp, &choice, kButtonsYesNo) != 0 || choice != 1) return kPkStay;
  // A document is deleted only within the working period.
  PeriodInfo period{};
  if (DocPeriodInfo(s, kPeriodShowOutside | kPeriodRefuseClosed | kPeriodRefuseNotCurrent, 0, &period) != 0)
    return kPkStay;
  const int failed = DocDeleteCurrent(&s);
  if (failed) return kPkStay;
  // The page ends with F6 as its key only after the deletion succeeded; any failure above keeps
  // the user on the page.
  form->lastKey = kPkKeyF6;
  return kPkEnd;
}

// Runs as the form's start routine, once the table is loaded, since hiding and protecting work on
// its entries.
int32_t DocFooterShow(TagForm* form) {
  DocWindow* w = WindowOf(form);
  FieldTableEntry* t = Table(w);
  if (!t) return kPkGoOn;
  DocSession& s = w->session;
  if (!FreightKept(s)) PkFieldShow(t, kFieldFreight, false);
  DocFooterDisplay(form);
  if (s.kind == kDocInvoice && s.posted == 'Y') {
    PkFieldState(t, kFieldAdvance, kPkStateProtected);
    PkFieldState(t, kFieldAdvanceRef, kPkStateProtected);
  }
  if (s.kind == kDocQuote)
    for (int f : {kFieldTax, kFieldAdvance, kFieldAdvanceRef}) PkFieldState(t, f, kPkStateProtected);
  // If the bank account cannot be read, the remaining defaults are skipped but the page still
  // opens.
  if (s.kind == kDocInvoice && !AdvanceDefaults(s)) return kPkGoOn;
  if (IsBilling(s.kind) && PkTextIsBlank(Text(s.header.weightUnit).c_str())) {
    TagWeightUnit unit{};
    if (WeightUnitDefaultRead(&unit, s.files[kDocSlotWeightUnits])) Put(s.header.weightUnit, Text(unit.code));
    if (!s.HasRight(kRightTaxChange)) PkFieldState(t, kFieldTax, kPkStateProtected);
  }
  return kPkGoOn;
}

int32_t DocFooterPage(TagForm* form) {
  DocWindow* w = WindowOf(form);
  if (!w) return 0;
  DocSession& s = w->session;
  std::vector<FieldTableEntry> table = TableOf(*w);
  // Kinds without an advance payment end their table after the net total.
  if (!AdvanceKept(s.kind) && table.size() > kFieldAdvance) table[kFieldAdvance - 1].number = 0;
  const bool freightExit = (s.kind == kDocInvoice || s.kind == kDocSalesReturn || s.kind == kDocQuote) &&
                           !s.serviceLayout;
  for (FieldTableEntry& e : table) {
    if (e.number == kFieldTax || e.number == kFieldTotalHidden) e.exitRoutine = &DocFooterTaxExit;
    if (e.number == kFieldAdvance) e.exitRoutine = &DocFooterTotals;
    if (e.number == kFieldFreight && freightExit) e.exitRoutine = &DocFooterFreightExit;
  }
  const bool billingFreight =
      (IsBilling(s.kind) && s.kind != kDocRecurringInvoice) && !s.serviceLayout;
  // Points to the local table, so it has to be set back to null on each way out below.
  w->footerFields = &table;
  DocFormKept kept(form);
  PkSessionStart(form);
  if (!PkTemplateLoad(form, table.data(), billingFreight ? kFieldFreight : kFieldTax)) {
    PkSessionEnd(form);
    w->footerFields = nullptr;
    return 0;
  }
  const bool mayDelete = s.posted != 'Y' &&
                         s.HasRight(DocKindIsPurchase(s.kind) ? kRightDeletePurchasing : kRightDeleteBilling);
  const bool bank = s.kind == kDocInvoice && (s.HasRight(kRightAdvanceBank) || s.HasRight(kRightAdvanceCheck));
  // One number for everything the bindings depend on. The three flags add at most 7, so they never
  // run into the next kind: kind 2 with deletion and freight but no bank gives 16 + 4 + 1 = 21.
  const int keysFor = s.kind * 8 + (mayDelete ? 4 : 0) + (bank ? 2 : 0) + (billingFreight ? 1 : 0);
  // The finished key table is reused while kind and rights stay the same. A new condition on any
  // binding below must also go into keysFor, or a stale table would be used.
  if (w->footerKeys && w->footerKeysFor == keysFor) {
    form->keys = *w->footerKeys;
  } else {
    ScreenKeysInit(&form->keys, kFooterKeyGroups, kFooterKeyTexts);
    ScreenKeyBind(&form->keys, kPkKeyF5, &Nothing);
    ScreenKeyBind(&form->keys, kPkKeyF6, mayDelete ? &DocFooterDelete : &Nothing);
    ScreenKeyBind(&form->keys, kPkKeyF7, &SavePrintKey);
    ScreenKeyBind(&form->keys, kPkKeyF8, &Nothing);
    if (bank) ScreenKeyBind(&form->keys, kPkKeyF9, &BankKey);
    ScreenKeyBind(&form->keys, kPkKeyF10, &SaveKey);
    ScreenKeyBind(&form->keys, kPkKeyShiftF6, &Nothing);
    if (billingFreight) {
      ScreenKeyBind(&form->keys, kPkKeyShiftF7, &WeightKey);
      PkKeyOption(&form->keys, kPkKeyF7, 1, true);
    }
    ScreenKeyBind(&form->keys, kPkKeyShiftF9, &FooterTextKey);
    PkKeyFinish(&form->keys);
    w->footerKeys = std::make_shared<PkKeyTable>(form->keys);
    w->footerKeysFor = keysFor;
  }
  PkKeyBarShow(&form->keys);
  form->startRoutine = &DocFooterShow;
  form->leaveRoutine = &DocFooterEscape;
  form->refuseRoutine = &ScreenRefuse;
  PkFormRun(form);
  // Read before the session ends and the form is restored, as both may change lastKey. A plain
  // escape character, 27, is turned into the Esc key code callers test for.
  int32_t key = form->lastKey;
  if (key == 27) key = kPkKeyEsc;
  PkSessionEnd(form);
  kept.Restore();
  w->footerFields = nullptr;
  DocUnsavedDrop(&s, key);
  // Draws the strip again from the header, now that the page's own fields are gone.
  DocTotalsStripShow(s.kind, &s.header, &form->window, s.serviceLayout);
  return key;
}

namespace {

enum BankField { kBankAccount = 1, kBankCheck = 2 };
enum TextField { kTextLine1 = 1, kTextLine2, kTextLine3 };

// State of the bank pop-up, with a form of its own beside the page's. The fields must live as long
// as the form runs, because the form works on their memory; window leads to the document being
// edited.
struct BankScreen : PkFormController {
  std::vector<FieldTableEntry> fields;
  TagForm form{};
  DocWindow* window = nullptr;
};

struct TextScreen : PkFormController {
  std::vector<FieldTableEntry> fields;
  TagForm form{};
  DocWindow* window = nullptr;
};

BankScreen* BankOf(TagForm* form) { return PkController<BankScreen>(form); }
TextScreen* TextOf(TagForm* form) { return PkController<TextScreen>(form); }

// The bank account typed: 0 when it may stand, else the refusal (shown).
int32_t BankAccountCheck(TagForm* form) {
  // Runs when the account field is left and again from BankAccept, since F10 can be pressed while
  // the cursor is still in the field.
  BankScreen* b = BankOf(form);
  if (!b) return kPkStay;
  DocSession& s = b->window->session;
  const std::string code = PkFieldText(b->fields.data(), kBankAccount);
  std::string stored = Text(s.header.advBankAcct);
  while (!stored.empty() && stored.back() == ' ') stored.pop_back();
  // An unchanged account passes without a read, which also leaves a check number typed by the user
  // alone.
  if (code == stored && !code.empty()) return kPkGoOn;
  if (PkTextIsBlank(code.c_str())) {
    MsgShow(kMsgAccountMissing, 0);
    return kPkStay;
  }
  if (AcctIsDifference(code.c_str())) {
    MsgShow(kMsgSuspenseAccount, 0);
    return kPkStay;
  }
  TagAccount a{};
  char key[nx::kMaxKeyLength] = {};
  AcctNumberPut(key, code.c_str());
  if (NxRead(nx::kOpGetEqual, s.files[kDocSlotAccounts], key, &a, sizeof a) != 0) {
    MsgShow(kMsgAccountMissing, 0);
    return kPkStay;
  }
  if (a.bankFlag != 'Y') {
    MsgShow(kMsgNotBankAccount, 0);
    return kPkStay;
  }
  // The header takes the account at once, so a second run from BankAccept finds it unchanged and
  // does not put the account's next number over the check typed meanwhile.
  AcctNumberPut(s.header.advBankAcct, code.c_str());
  char number[9] = {};
  std::snprintf(number, sizeof number, "%8d", a.nextCheckNumber);
  PkFieldSet(b->fields.data(), kBankCheck, number);
  PkFieldRedisplay(b->fields.data(), kBankCheck);
  return kPkGoOn;
}

int32_t BankStart(TagForm* form) {
  BankScreen* b = BankOf(form);
  if (!b) return kPkEnd;
  DocSession& s = b->window->session;
  // Either right opens the pop-up, and each one opens only its own field, as arranged at the end
  // of this routine.
  if (!s.HasRight(kRightAdvanceBank) && !s.HasRight(kRightAdvanceCheck)) {
    MsgShow(kMsgRightMissing, 0);
    return kPkEnd;
  }
  AdvanceDefaults(s);
  char check[9] = {};
  std::memcpy(check, s.header.advCheckNo, sizeof s.header.advCheckNo - 1);
  DocCheckNumberAlign(check);
  PkFieldSet(b->fields.data(), kBankAccount, Text(s.header.advBankAcct).c_str());
  PkFieldSet(b->fields.data(), kBankCheck, check);
  PkFieldRedisplay(b->fields.data(), 0);
  if (!s.HasRight(kRightAdvanceCheck)) {
    PkFieldState(b->fields.data(), kBankCheck, kPkStateProtected);
  } else if (!s.HasRight(kRightAdvanceBank)) {
    // The pop-up starts on the account field, so when that is protected the cursor has to be moved
    // to the check number.
    PkFieldState(b->fields.data(), kBankAccount, kPkStateProtected);
    PkFieldCursor(b->fields.data(), kBankCheck);
  }
  return kPkGoOn;
}

// The list serves the account field only. The chosen account is merely placed in the field;
// BankAccountCheck still judges it when the field is left or accepted.
int32_t BankList(TagForm* form) {
  BankScreen* b = BankOf(form);
  if (!b || PkFieldCurrent(form) != kBankAccount) return kPkStay;
  TagAccount chosen{};
  if (!FlyBankAccounts(PkFieldText(b->fields.data(), kBankAccount).c_str(), b->window->session.files[kDocSlotAccounts],
                       &chosen, 5, 21, 10, 53, nullptr))
    return kPkStay;
  PkFieldSet(b->fields.data(), kBankAccount, Text(chosen.accountNumber).c_str());
  PkFieldRedisplay(b->fields.data(), kBankAccount);
  return kPkAccepted;
}

int32_t BankAccept(TagForm* form) {
  BankScreen* b = BankOf(form);
  if (!b) return kPkStay;
  if (BankAccountCheck(form) != kPkGoOn) return kPkStay;
  DocSession& s = b->window->session;
  AcctNumberPut(s.header.advBankAcct, PkFieldText(b->fields.data(), kBankAccount).c_str());
  char check[9] = {};
  PkFieldGet(b->fields.data(), kBankCheck, check, sizeof check);
  DocCheckNumberAlign(check);
  Put(s.header.advCheckNo, check);
  // Kept for the session as well, so AdvanceDefaults offers it where a later invoice has no check
  // number.
  Put(s.lastCheckNo, check);
  return kPkEnd;
}

int32_t TextStart(TagForm* form) {
  TextScreen* t = TextOf(form);
  if (!t) return kPkEnd;
  for (int i = 0; i < 3; ++i)
    PkFieldSet(t->fields.data(), kTextLine1 + i, Text(t->window->session.header.footerLines[i]).c_str());
  PkFieldRedisplay(t->fields.data(), 0);
  return kPkGoOn;
}

// The header changes only here; closing the pop-up with Esc leaves the three lines as they were.
// Put cuts a text that is too long for its field.
int32_t TextStore(TagForm* form) {
  TextScreen* t = TextOf(form);
  if (!t) return kPkStay;
  for (int i = 0; i < 3; ++i)
    Put(t->window->session.header.footerLines[i], PkFieldText(t->fields.data(), kTextLine1 + i));
  return kPkEnd;
}

// Enter or Down past the last line stores as F10 does.
int32_t TextLastExit(TagForm* form) {
  return form->lastKey == kPkKeyEnter || form->lastKey == kPkKeyDown ? TextStore(form) : kPkGoOn;
}

int32_t TextList(TagForm* form) {
  TextScreen* t = TextOf(form);
  if (!t) return kPkStay;
  MessageCodeRec chosen{};
  if (!FlyMessages("", 0, t->window->session.files[kDocSlotMessages], &chosen, 5, 15, 10, 50, nullptr))
    return kPkStay;
  // The chosen message replaces all three lines, even those the user had already typed, but
  // reaches the header only through TextStore.
  for (int i = 0; i < 3; ++i) PkFieldSet(t->fields.data(), kTextLine1 + i, Text(chosen.lines[i]).c_str());
  PkFieldRedisplay(t->fields.data(), 0);
  return kPkAccepted;
}

int32_t CloseWithoutStoring(TagForm*) { return kPkEnd; }

// Runs a small pop-up form; its window from the layout named.
template <class Screen>
int PopUpRun(Screen& screen, const char* name, int top, int left, int bottom, int right, PkRoutine start,
             PkRoutine accept, PkRoutine list) {
  TagForm& form = screen.form;
  // Set first, because the start, accept and list routines find their screen through the form's
  // controller.
  form.controller = &screen;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, screen.fields.data(), 1)) {
    PkSessionEnd(&form);
    return 0;
  }
  ScreenColorsGet(form.window.colors, 3);
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s", name);
  // A refused window ends the session already begun. The result is 0 here as after a normal run,
  // so callers cannot tell the two apart.
  if (PkWindowOpen(&form.window, top, left, bottom, right, kPkFrameDouble, 1, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, 35, 0);
  PkKeyUnbind(&form.keys, kPkKeyF6);
  PkKeyUnbind(&form.keys, kPkKeyF8);
  ScreenKeyBind(&form.keys, kPkKeyF5, list);
  ScreenKeyBind(&form.keys, kPkKeyF10, accept);
  PkKeyFinish(&form.keys);
  form.startRoutine = start;
  form.leaveRoutine = &CloseWithoutStoring;
  PkFormRun(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return 0;
}

}  // namespace

int DocBankScreen(DocWindow* window) {
  BankScreen b;
  b.window = window;
  // Only the account has an exit check; the check number is aligned when BankAccept stores it.
  b.fields = FieldTableOf({FieldUnbound(kBankAccount, "%-10s", 1).OnExit(&BankAccountCheck),
                           FieldUnbound(kBankCheck, "%-8s", 1)});
  return PopUpRun(b, "RSEditBank", 12, 20, 15, 49, &BankStart, &BankAccept, &BankList);
}

int DocFooterTextScreen(DocWindow* window) {
  TextScreen t;
  t.window = window;
  t.fields = FieldTableOf({FieldUnbound(kTextLine1, "%-40s", 1), FieldUnbound(kTextLine2, "%-40s", 1),
                           FieldUnbound(kTextLine3, "%-40s", 1).OnExit(&TextLastExit)});
  return PopUpRun(t, "RSEditFooter", 12, 15, 16, 65, &TextStart, &TextStore, &TextList);
}
