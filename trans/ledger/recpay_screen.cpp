/*
 * Runs the entry screen for receivables and payables transactions, with one flag choosing files,
 * messages and fields. RecPayTranEntry opens the files and window and binds keys and fields;
 * PkFormRun then drives the routines, which get their RecPayScreen back from the form. A number
 * starts or fetches a header, field exits check it, and Accept writes it, locks it and loads its
 * lines. A new header is therefore on file before its lines are saved, and existing, saved and
 * posted together decide whether leaving takes it off again.
 */
#include "ledger/recpay_screen.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/auditlog.h"
#include "core/codekeys.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/filesets.h"
#include "core/launchcode.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "core/sharedstate.h"
#include "core/syspref.h"
#include "core/users.h"
#include "core/utilities.h"
#include "ledger/ledger_engine.h"
#include "links/chrolink_load.h"
#include "lookups/autolookup.h"
#include "lookups/flycustvend.h"
#include "lookups/flyframe.h"
#include "lookups/flymaster.h"
#include "lookups/flyopenitems.h"
#include "lookups/flytrans.h"
#include "maint/account/account_screen.h"
#include "maint/custvend/custvend_screen.h"
#include "maint/custvend/recpay_credit.h"
#include "maint/notes/notes.h"
#include "maint/salesperson/salesperson_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/recpay.h"
#include "records/periodspref_record.h"
#include "records/salesperson_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"

namespace {

// The numbers also give the order of the table in RecPayBindings, which is indexed by number minus
// one: kSourceDoc, 8, is entry 7. A field put in the middle moves both.
enum HeaderField {
  kNumber = 1, kCode = 2, kName = 3, kType = 4, kInvoice = 5, kReference = 6, kDate = 7, kSourceDoc = 8,
  kLinkLabel = 9, kLinkChoice = 10, kSalesOrType = 11, kOriginal = 12, kDue = 13, kDiscountDate = 14, kRate = 15,
  kDiscount = 16, kPosted = 17, kDebits = 18, kCredits = 19, kSourceLabel = 20
};
constexpr int kMsgDateInvalid = 13;
constexpr int kMsgCustomerBlank = 31;
constexpr int kMsgVendorBlank = 33;
constexpr int kMsgInvoiceBlank = 53;
constexpr int kMsgCustomerMissing = 71;
constexpr int kMsgVendorMissing = 73;
constexpr int kMsgNumberUnknown = 85;
constexpr int kMsgDeleted = 255;
constexpr int kMsgNoNumber = 271;
constexpr int kMsgCustomerRefused = 307;
constexpr int kMsgVendorRefused = 309;
constexpr int kMsgSalesPersonMissing = 1341;
constexpr int kMsgDocumentMissing = 1785;
constexpr int kMsgDuplicateInvoice = 1799;
constexpr int kMsgNoteEdit = 1885;
constexpr int kMsgNoteDelete = 1887;
constexpr int kMsgNoteNoName = 1889;
constexpr int kMsgKeys = 341;
constexpr int kRightVoucherAR = 189;
constexpr int kRightVoucherAP = 190;
constexpr int kAuditInsert = 2;
constexpr int kAuditUpdate = 3;
constexpr int kStatusInactive = 10000;
// The notes keep receivables under ledger 6 and payables under 3.
constexpr int kNoteLedgerAR = 6;
constexpr int kNoteLedgerAP = 3;
// Used both when the date field is left and again in Accept, so a date passes or fails by the same
// rules in both places.
constexpr unsigned kPeriodChecks = kPeriodShowOutside | kPeriodRefuseClosed | kPeriodRefuseNotCurrent;
constexpr char kTypeChoices[] = "\x01Invoice,Debit,Credit";
// Stored letters in the order of the captions above: the second caption, Debit, is kept as D.
// Reordering one string without the other would store the wrong type.
constexpr char kTypeCodes[] = "IDC";
// Position matters: LinkShow sets choice 1 or 2 from the slip flag, and SlipWanted takes 2,
// Create, as a yes.
constexpr char kLinkChoices[] = "\x01Ignore,Create";

// Keys that move back up the page. The code, invoice and salesperson exits skip their checks for
// them, so the user can go back from a field that is still blank or wrong; Accept checks the code
// and invoice again later.
bool PassKey(int32_t key) { return key == kPkKeyUp || key == kPkKeyPgUp || key == kPkKeyCtrlHome; }

// The receiving or return the lines may be taken from (payables).
struct FromDocuments {
  bool on = false;
  char number[kTransNumberSize] = {};
  TagBiPoHeader doc{};
  // Set when the document field is edited and cleared once its terms have been applied, or when
  // the number turns out to be that of the document already loaded. It keeps DocumentCheck from
  // overwriting a typed discount on a mere pass through the field.
  bool changed = false;
};

// One transaction on screen: rp is its header record, cv the customer or vendor last read, and
// docs the payables document behind it. The object lives on the stack of RecPayTranEntry and the
// form points to it as its controller. The overrides give the shared ledger code the header's
// date, type, accounts and save steps.
class RecPayScreen : public LedgerScreen {
 public:
  explicit RecPayScreen(bool receivables)
      : receivables(receivables), headerFields(FieldTableOf(RecPayFieldTable(receivables))) {}

  bool receivables;
  // A copy owned by this screen, because RecPayTranEntry hangs lookup objects on its entries; the
  // tables from RecPayFieldTable are shared and const.
  std::vector<FieldTableEntry> headerFields;
  FieldTableEntry gridFields[6]{};
  TagRecPayHeader rp{};
  TagCustVend cv{};
  PeriodsRec periods{};
  TagSystemPref sys{};
  RecPayCreditState credit;
  FromDocuments docs;
  // The header is on file, either fetched by number or written here for the first time by
  // HeaderWrite. With saved still false it is a new transaction whose lines have not been saved.
  bool existing = false;
  bool saved = false;  // opened by its number: saved before
  bool posted = false;
  RecPaySlipLink link;
  int auditType = kAuditInsert;
  // The number last offered for a new transaction. RecPayNumberCheck compares the field with it,
  // so passing the offer unchanged is not taken for a lookup of a number on file.
  char peeked[kTransNumberSize] = {};
  // The right-aligned number handed in at the start, blank for none. The first lookup clears it,
  // found or not, so a later form start does not open the same transaction again.
  char launch[kTransNumberSize] = {};
  // The original date as it stood on entering the field; the exit applies the terms again only if
  // it differs.
  int32_t originalShown = 0;
  // Filled in Accept before HeaderWrite, which passes it on for the lines of a new transaction.
  char controlAccount[11] = {};
  AuditLog audit;
  TagRecPayHeader rpKept{};
  int auditKept = kAuditInsert;

  RecPayFiles Files() const { return RecPayFilesOf(receivables, form.handles); }
  int16_t Handle(int slot) const { return form.handles[slot]; }
  // A credit memo to a customer and a debit memo to a vendor take no discount. The type alone does
  // not decide it: a debit memo in receivables still gets one.
  bool NoDiscount(char type) const { return type == (receivables ? kRecPayCreditMemo : kRecPayDebitMemo); }

  int HeaderSave(bool remove) override { return RecPayTranSave(remove); }
  int RecPayTranSave(bool remove);
  // A save refills rp from the screen and sets auditType back to insert. These copies let SaveUndo
  // restore both, so another try starts from the same header and is audited as the same kind of
  // change.
  void SaveBegin() override {
    rpKept = rp;
    auditKept = auditType;
  }
  void SaveUndo() override {
    rp = rpKept;
    auditType = auditKept;
  }
  // Ties a blank line to this transaction by journal code, number and date. The code and number
  // are also what Accept loads the lines by.
  void LineStart(TagLedgerDetail* blank) override {
    RecPayJournalCode(receivables, blank->journalCode);
    std::memcpy(blank->transNumber, rp.transNumber, kTransNumberSize);
    blank->date = rp.transDate;
  }
  int32_t HeaderDate() const override { return rp.transDate; }
  bool Posted() const override { return posted; }
  void ControlLineHook() override { RecPayControlLineHook(); }
  void RecPayControlLineHook();
  bool CreditCheck() override;
  bool RegisterUpdate() override { return RecPayRegisterUpdate(&rp, receivables); }
  bool LedgerUpdate() override { return RecPayLedgerUpdate(&rp, receivables); }
  const char* ControlAccount() const override { return controlAccount; }
  char HeaderType() const override { return rp.transType; }
  int VoucherLedger() const { return receivables ? kVoucherLedgerReceivables : kVoucherLedgerPayables; }
  bool VoucherAfterSave() override { return VoucherWanted(VoucherLedger(), Preferences()); }
  bool Saved() const override { return saved; }
  bool VoucherPrint(ns_LEDGERS_PRINT::CLedgersPrint& printers) override {
    // A header without a number has nothing to print. The length is bounded by the field, so a
    // number with no zero byte at its end is not read past.
    if (PkTextIsBlank(std::string(rp.transNumber, strnlen(rp.transNumber, sizeof rp.transNumber)).c_str())) return false;
    // The two printers have different types, so one branch is cast to the shared base to give the
    // conditional a common type.
    ns_LEDGERS_PRINT::CLedgersPrintVouchersRecPay& v =
        receivables ? static_cast<ns_LEDGERS_PRINT::CLedgersPrintVouchersRecPay&>(printers.VoucherAR())
                    : printers.VoucherAP();
    v.SetFeedPage(VoucherPerPage(VoucherLedger()));
    v.SetHandles(form.handles[kLedgerSlotHeader], form.handles[kLedgerSlotLines], form.handles[kLedgerSlotAccounts],
                 form.handles[kLedgerSlotCustVend]);
    v.SetHeader(&rp);
    return v.LedgerPrint();
  }

  void HeaderNew(const char* number);
  void LinkShow();
  bool SlipWanted() const { return PkChoiceGet(header, kLinkChoice) == 2; }
  void HeaderShow();
  void HeaderFromScreen();
  void SourceLabel();
  void DiscountFields();
  void KeysForHeader();
  void TermsApply();
  int32_t CustVendCheck(bool atAccept);
  int32_t InvoiceCheck(bool atAccept);
  bool InvoiceOnFile(const std::string& text, char (&stored)[kOICodeSize]);
  int32_t DocumentCheck();
  int32_t Accept(bool checks);
  int HeaderWrite();
  bool CustVendRead(const char* code, bool report);
  int32_t CodeChosen(const char* code, bool asEnter);
  FieldTableEntry* HeaderField(int number);
};

RecPayScreen* Of(TagForm* form) { return PkController<RecPayScreen>(form); }

// The note of a transaction: "AR" or "AP" and its right-aligned number.
bool NoteOf(bool receivables, const std::string& text, ns_BASETRANCOMMENTS::CBaseRPTranComments* note) {
  char number[kTransNumberSize] = {};
  PkTextCopy(number, sizeof number, text.c_str());
  // Right alignment makes a number typed at the left name the same note as the one kept in the
  // header.
  PkTextRightJustify(number, kTransNumberChars);
  return note->FormRPNoteName(number);
}

FieldTableEntry* RecPayScreen::HeaderField(int number) {
  for (FieldTableEntry& f : headerFields)
    if (f.number == number) return &f;
  return nullptr;
}

// A code put into field 2 by a list or the customer/vendor screen, then
// checked as if typed; asEnter: the key counts as Enter (the message shows).
int32_t RecPayScreen::CodeChosen(const char* code, bool asEnter) {
  PkFieldSet(header, kCode, FieldTrimmedOf(code, sizeof cv.code - 1).c_str());
  // A code set by the program counts as edited, just as if it had been typed.
  form.sections[0].fieldChanged = 1;
  if (asEnter) form.lastKey = kPkKeyEnter;
  const int32_t r = CustVendCheck(false);
  // A good code answers kPkAccepted to the key routine in place of the field exit's kPkGoOn. A
  // refusal goes through as it is, for example kPkStay for a party kept on a cash balance.
  return r == kPkGoOn ? kPkAccepted : r;
}

void RecPayScreen::HeaderNew(const char* number) {
  const int32_t today = SessionWorkingDate();
  rp = RecPayHeaderNew(today);
  // Copies the whole buffer, so number must point to kTransNumberSize bytes. A null number leaves
  // what RecPayHeaderNew put there.
  if (number) std::memcpy(rp.transNumber, number, kTransNumberSize);
}

// Field 10 follows the slip flag: Create when the transaction has a slip.
void RecPayScreen::LinkShow() {
  if (!link.active) return;
  PkChoiceSet(header, kLinkChoice, link.slip ? 2 : 1);
  PkFieldRedisplay(header, kLinkChoice);
}

void RecPayScreen::SourceLabel() {
  // Receivables have no source document, and their label stays hidden.
  if (receivables) return;
  const char type = FieldGetOption(header, kType, 'I', 'D', 'C', 0);
  PkFieldSet(header, kSourceLabel, type == kRecPayDebitMemo ? "Return number:" : "From order:");
  PkFieldRedisplay(header, kSourceLabel);
}

// From documents the discount amount is typed and the rate follows none;
// otherwise the rate gives the amount.
void RecPayScreen::DiscountFields() {
  PkFieldState(header, kRate, docs.on ? kPkStateProtected : kPkStateOpen);
  PkFieldState(header, kDiscount, docs.on ? kPkStateOpen : kPkStateProtected);
}

// Fills the screen from rp: the bound fields through the table, the others by hand. Reading the
// party here also loads cv, which the terms, credit and save steps use afterwards.
void RecPayScreen::HeaderShow() {
  ShowFields(header, RecPayFieldTable(receivables), &rp);
  PkFieldSet(header, kNumber, FieldTrimmedOf(rp.transNumber, kTransNumberChars).c_str());
  // Cleared first, so a party that cannot be read shows a blank name and not that of the
  // transaction before.
  PkFieldSet(header, kName, "");
  if (!PkTextIsBlank(FieldTrimmedOf(rp.custVendCode, sizeof rp.custVendCode).c_str()))
    if (CustVendRead(rp.custVendCode, true)) PkFieldSet(header, kName, FieldTrimmedOf(cv.address.name, 42).c_str());
  if (!receivables) {
    SourceLabel();
    PkFieldSet(header, kSourceDoc, FieldTrimmedOf(rp.sourceDocNumber, kTransNumberChars).c_str());
  }
  PkFieldSet(header, kPosted, rp.posted == 'Y' ? "Posted" : "Not Posted");
  char amount[32];
  // The header keeps one total, so debits and credits show the same figure until Accept loads the
  // lines and sets each from its own sum.
  PkNumberFormat(rp.transTotal, 2, 0, amount, sizeof amount);
  PkFieldSet(header, kDebits, amount);
  PkFieldSet(header, kCredits, amount);
  PkFieldRedisplay(header, 0);
}

// The way back from screen to rp, done before each header write and each save that is not a
// removal. The bound fields come first, because the period is worked out from the transaction date
// they deliver.
void RecPayScreen::HeaderFromScreen() {
  CollectFields(header, RecPayFieldTable(receivables), &rp);
  char stored[kOICodeSize];
  // When the invoice is on file, its stored bytes replace the typed form, so the header matches
  // the open item exactly. Otherwise the typed number stays as collected.
  if (InvoiceOnFile(PkFieldText(header, kInvoice), stored)) std::memcpy(rp.invoiceNumber, stored, sizeof stored);
  char number[kTransNumberSize] = {};
  PkTextCopy(number, sizeof number, PkFieldText(header, kNumber).c_str());
  PkTextRightJustify(number, kTransNumberChars);
  std::memcpy(rp.transNumber, number, kTransNumberSize);
  rp.periodDate = PeriodDateOfDate(rp.transDate, &periods);
  // The debit total on screen is the source here, so whatever last filled that field decides the
  // amount on file.
  rp.transTotal = PkRound(PkFieldNumber(header, kDebits));
  if (!receivables) {
    // Wiped first, so a document number taken out on the screen does not stay in the record.
    std::memset(rp.sourceDocNumber, 0, sizeof rp.sourceDocNumber);
    if (docs.on) std::memcpy(rp.sourceDocNumber, docs.number, kTransNumberChars);
  }
}

// Replaces cv after a good read and leaves it alone otherwise. With report false a failure is
// silent and the result is the only sign of it.
bool RecPayScreen::CustVendRead(const char* code, bool report) {
  char key[sizeof cv.code] = {};
  CustVendCodeForm(key, FieldTrimmedOf(code, sizeof cv.code - 1));
  CDbTblActiveCustVend table(Handle(kRecPaySlotCustVend));
  TagCustVend found{};
  const int st = table.Read(nx::kOpGetEqual, key, &found, sizeof found);
  if (st == nx::kOk) {
    cv = found;
    return true;
  }
  if (!report) return false;
  if (st == nx::kKeyNotFound) MsgShow(receivables ? kMsgCustomerMissing : kMsgVendorMissing, kMsgOwnHelp);
  else MsgDbError(st, 1, nx::kOpGetEqual, receivables ? kCustomerFile : kVendorFile, 0);
  return false;
}

void RecPayScreen::KeysForHeader() {
  // These keys work on the lines, and Accept turns them on when the grid is entered. F8 stays on
  // here because the header uses it for a new customer, vendor or salesperson.
  for (int32_t key : {kPkKeyF6, kPkKeyShiftF6, kPkKeyF7, kPkKeyF3, kPkKeyShiftF7, kPkKeyShiftF3})
    PkKeyEnable(&form.keys, key, false);
  PkKeyEnable(&form.keys, kPkKeyF10, true);
  // A posted transaction shown before took it away.
  PkKeyEnable(&form.keys, kPkKeyF8, true);
}

// Sets the due and discount dates from the payment terms and the original date on screen. A new
// transaction taken from a document uses that document's terms; all others use the party's. Terms
// that are not on file leave the fields as they were, without a message.
void RecPayScreen::TermsApply() {
  const bool fromDoc = docs.on && !existing;
  char code[sizeof cv.termsCode] = {};
  CodeKeyForm(code, FieldTrimmedOf(fromDoc ? docs.doc.termsCode : cv.termsCode, sizeof cv.termsCode - 1));
  TermsRec terms{};
  const int st = NxRead(nx::kOpGetEqual, Handle(kRecPaySlotTerms), code, &terms, sizeof terms);
  if (st != nx::kOk) {
    if (st != nx::kKeyNotFound) MsgDbError(st, 1, nx::kOpGetEqual, kTermsFile, 0);
    return;
  }
  // A transaction already on file keeps its rate; for it just the dates are worked out again.
  if (!existing) {
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.3f", double(terms.discountPercent));
    PkFieldSet(header, kRate, rate);
  }
  int32_t due = 0, discountDate = 0;
  double discount = 0;
  // The base amount is zero unless a document supplies one, so the discount returned is used in
  // that case alone. Otherwise the discount follows from rate and control line.
  RecPayTermsDates(terms, PkFieldDate(header, kOriginal), fromDoc ? docs.doc.taxableTotal2 : 0, &due, &discountDate,
                   &discount);
  PkFieldSetDate(header, kDue, due);
  PkFieldSetDate(header, kDiscountDate, discountDate);
  if (fromDoc) PkFieldSetNumber(header, kDiscount, PkRound(discount));
  PkFieldRedisplay(header, 0);
}

// Keeps the discount in step with the control line. At a rate of 2.000 and a line of 500.00, the
// field becomes 2 * 500 / 100 = 10.00. With a document the discount is typed, so nothing is
// touched.
void RecPayScreen::RecPayControlLineHook() {
  if (docs.on) return;
  // A discount date before the original date leaves no time to earn a discount, so the field keeps
  // its value.
  if (PkFieldDate(header, kDiscountDate) < PkFieldDate(header, kOriginal) || NoDiscount(rp.transType)) return;
  // Kept in the header so that RecPayRateCheck can work out the discount again when the rate
  // changes later.
  rp.invoiceAmount = line.amount;
  PkFieldSetNumber(header, kDiscount, PkRound(PkFieldNumber(header, kRate) * line.amount / 100));
  PkFieldRedisplay(header, kDiscount);
}

// True lets the save go on. Payables, and receivables to which no credit limit applies, pass at
// once; the others are checked with the control line's amount, where HeaderWrite had passed zero
// before any lines were typed.
bool RecPayScreen::CreditCheck() {
  if (!receivables || !RecPayCreditApplies(rp.transType, cv, rp.posted, sys)) return true;
  return RecPayCreditCheck(sys, Handle(kRecPaySlotCustVend), Handle(kRecPaySlotOpenItems), rp.custVendCode,
                           FieldTrimmedOf(rp.invoiceNumber, sizeof rp.invoiceNumber).c_str(),
                           LedgerControlAmount(&form), true, &credit);
}

int RecPayScreen::RecPayTranSave(bool remove) {
  // A posted transaction is left as it is: the header lock is let go and zero reported, so the
  // caller sees success though nothing was written.
  if (posted) {
    NxUnlock(nx::kOpUnlockAll, Handle(kRecPaySlotHeader), 0);
    return 0;
  }
  // A removal works from the header already in rp and does not take over what is on the screen.
  if (!remove) HeaderFromScreen();
  const int st = RecPayHeaderSave(Files(), &rp, cv, remove, &audit, auditType);
  // A failure returns before the slip is written and before auditType is reset, so both still fit
  // the unsaved transaction.
  if (st != 0) return st;
  RecPayLinkWrite(&link, &rp, SlipWanted(), remove);
  auditType = kAuditInsert;
  return 0;
}

// Tests in order for a blank code, an unknown one, a failed read and a party on a cash balance. cv
// is replaced after the last test, so a refused code does not disturb the party loaded before.
int32_t RecPayScreen::CustVendCheck(bool atAccept) {
  const std::string text = PkFieldText(header, kCode);
  if (PkTextIsBlank(text.c_str())) {
    MsgShow(receivables ? kMsgCustomerBlank : kMsgVendorBlank, kMsgOwnHelp);
    return kPkStay;
  }
  char key[sizeof cv.code] = {};
  CustVendCodeForm(key, text);
  CDbTblActiveCustVend table(Handle(kRecPaySlotCustVend));
  TagCustVend found{};
  const int st = table.Read(nx::kOpGetEqual, key, &found, sizeof found);
  if (st == nx::kKeyNotFound) {
    MsgShow(receivables ? kMsgCustomerMissing : kMsgVendorMissing, kMsgOwnHelp);
    PkFieldSet(header, kCode, "");
    return kPkStay;
  }
  if (st != nx::kOk) {
    // A customer that cannot be read is no customer to write to.
    MsgDbError(st, 1, nx::kOpGetEqual, receivables ? kCustomerFile : kVendorFile, 0);
    return kPkStay;
  }
  // Parties kept on a cash balance cannot have transactions here, so the code is refused and the
  // field emptied.
  if (found.balanceMethod == kBalanceCash) {
    MsgShow(receivables ? kMsgCustomerRefused : kMsgVendorRefused, kMsgOwnHelp);
    PkFieldSet(header, kCode, "");
    return kPkStay;
  }
  cv = found;
  // At accept the party is just checked and reloaded. Filling in defaults again at that point
  // would overwrite a salesperson, rate or dates the user has changed since leaving the field.
  if (!atAccept) {
    const int32_t key = form.lastKey;
    if (key == kPkKeyEnter || key == kPkKeyDown || key == kPkKeyCtrlEnd) CustVendMsgShow(&cv, 0);
    PkFieldSet(header, kName, FieldTrimmedOf(cv.address.name, 42).c_str());
    // The party's defaults go into a new transaction. One on file keeps its own salesperson or
    // vendor type and its dates.
    if (!existing) {
      const char* code = receivables ? cv.salesPersonCode : cv.vendorTypeCode;
      PkFieldSet(header, kSalesOrType, FieldTrimmedOf(code, sizeof cv.salesPersonCode - 1).c_str());
      TermsApply();
    }
    PkFieldRedisplay(header, 0);
  }
  return kPkGoOn;
}

// The open items' kind key of a party's invoice: the party's code and the
// invoice's stored bytes. wanted keeps the pair, since each read hands its
// key back in key.
void PartyInvoiceKey(const std::string& party, const char* invoice, char* key, char (&wanted)[2 * kOICodeSize]) {
  PkTextPadCopy(key, party.c_str(), kOICodeSize - 1);
  std::memcpy(key + kOICodeSize, invoice, kOICodeSize - 1);
  std::memcpy(wanted, key, sizeof wanted);
}

// Needed after each greater-or-equal or next read: when the pair has no item, or no more of them,
// the read returns the following invoice or party instead.
bool IsPartyInvoice(const TagOpenInvoice& item, const char (&wanted)[2 * kOICodeSize]) {
  return std::memcmp(item.code, wanted, kOICodeSize - 1) == 0 &&
         std::memcmp(item.invoiceNumber, wanted + kOICodeSize, kOICodeSize - 1) == 0;
}

// The party's invoice on file that a typed number names, as it is stored:
// as typed (blank-padded), or right-aligned as a document keeps its own
// number. False (stored: the typed form) when there is none.
bool RecPayScreen::InvoiceOnFile(const std::string& text, char (&stored)[kOICodeSize]) {
  std::memset(stored, 0, sizeof stored);
  OIInvoiceNumberPut(stored, text);
  char aligned[kOICodeSize] = {};
  PkTextCopy(aligned, sizeof aligned, text.c_str());
  PkTextRightJustify(aligned, kOICodeSize - 1);
  const int16_t h = Handle(kRecPaySlotOpenItems);
  // Looked up by code, invoice and kind; the handle goes back to its ids.
  NxSetDefaults(h, kOIKeyKind, 0);
  bool found = false;
  // The typed form is tried first and wins if both are on file. Inside the loop, form is the
  // invoice text being tried and hides the screen's member of that name.
  for (const char* form : {static_cast<const char*>(stored), static_cast<const char*>(aligned)}) {
    char key[nx::kMaxKeyLength + 1] = {};
    char wanted[2 * kOICodeSize];
    PartyInvoiceKey(PkFieldText(header, kCode), form, key, wanted);
    TagOpenInvoice item{};
    if (NxRead(nx::kOpGetGreaterOrEqual, h, key, &item, sizeof item) == nx::kOk && IsPartyInvoice(item, wanted)) {
      std::memcpy(stored, item.invoiceNumber, sizeof stored);
      found = true;
      break;
    }
  }
  // Put back on both the found and the not-found path, since the handle is shared with the other
  // users of the open items.
  NxSetDefaults(h, kOIKeyRecordId, 0);
  return found;
}

int32_t RecPayScreen::InvoiceCheck(bool atAccept) {
  const std::string text = PkFieldText(header, kInvoice);
  if (PkTextIsBlank(text.c_str())) {
    MsgShow(kMsgInvoiceBlank, kMsgOwnHelp);
    return kPkStay;
  }
  // At accept, or when the field was not edited, a number that is not blank is enough. The user is
  // not asked about the same duplicate twice, and dates changed by hand are not replaced by those
  // on file.
  if (atAccept || !form.sections[0].fieldChanged) return kPkGoOn;
  char stored[kOICodeSize];
  InvoiceOnFile(text, stored);
  const int16_t h = Handle(kRecPaySlotOpenItems);
  // InvoiceOnFile has just set the handle back to the id key, so the kind key has to be chosen
  // again before this read.
  NxSetDefaults(h, kOIKeyKind, 0);
  char key[nx::kMaxKeyLength + 1] = {};
  char wanted[2 * kOICodeSize];
  PartyInvoiceKey(PkFieldText(header, kCode), stored, key, wanted);
  TagOpenInvoice item{};
  const auto same = [&](const TagOpenInvoice& i) { return IsPartyInvoice(i, wanted); };
  int st = NxRead(nx::kOpGetGreaterOrEqual, h, key, &item, sizeof item);
  bool duplicate = false;
  if (st == nx::kOk && same(item)) {
    // The first item on file for this invoice supplies the dates, so a memo against an invoice
    // takes over its due and discount dates.
    PkFieldSetDate(header, kDue, item.dueDate);
    PkFieldSetDate(header, kDiscountDate, item.discountDate);
    PkFieldRedisplay(header, 0);
    // Walks the invoice's items until one of invoice kind turns up or the pair ends. With a
    // payment first and the invoice second, the loop stops after the second item with duplicate
    // set.
    while (st == nx::kOk && same(item) && !duplicate) {
      duplicate = item.kind == kOIKindInvoice;
      st = NxRead(nx::kOpGetNext, h, key, &item, sizeof item);
    }
  }
  NxSetDefaults(h, kOIKeyRecordId, 0);
  const char type = FieldGetOption(header, kType, 'I', 'D', 'C', 0);
  // Just a new invoice is questioned. A debit or credit memo may well carry the number of an
  // invoice on file, and an existing transaction would find its own item.
  if (duplicate && !existing && type == kRecPayInvoice) {
    // Starts on Cancel. The number passes if the question is answered with zero and choice 1,
    // Continue; leaving the question any other way keeps the user in the field.
    int choice = 2;
    if (MsgAsk(kMsgDuplicateInvoice, kMsgOwnHelp, &choice, "\x02 Continue,Cancel") != 0 || choice != 1)
      return kPkStay;
  }
  return kPkGoOn;
}

// Checks the receiving or return named for a payable and loads it into docs.doc. The vendor and
// the type are part of the search: a debit memo looks for a return, the other types for a
// receiving.
int32_t RecPayScreen::DocumentCheck() {
  if (receivables) return kPkGoOn;
  const std::string text = PkFieldText(header, kSourceDoc);
  if (PkTextIsBlank(text.c_str())) {
    docs.on = false;
  } else {
    const bool isReturn = FieldGetOption(header, kType, 'I', 'D', 'C', 0) == kRecPayDebitMemo;
    char number[kTransNumberSize] = {};
    PkTextCopy(number, sizeof number, text.c_str());
    char vendor[sizeof cv.code] = {};
    CustVendCodeForm(vendor, PkFieldText(header, kCode));
    const int st = RecPayDocumentFind(Handle(kRecPaySlotDocs), isReturn, number, vendor, &docs.doc);
    if (st != 0) {
      if (st == nx::kKeyNotFound) MsgShow(kMsgDocumentMissing, kMsgOwnHelp);
      // A document that was not found or not readable is switched off before the cursor goes back,
      // so nothing takes its terms or lines meanwhile.
      docs.on = false;
      PkFieldCursor(header, kSourceDoc);
      return kPkCursorPlaced;
    }
    docs.on = true;
    std::memcpy(docs.number, number, sizeof docs.number);
  }
  // Also runs when the number was blanked out: with docs.on false the party's terms come back and
  // the rate opens again. TermsApply must come after docs.on is settled, because it picks the
  // terms by it.
  if (docs.changed) {
    TermsApply();
    docs.changed = false;
    DiscountFields();
  }
  return kPkGoOn;
}

// The header on file: the first write of a new one (its number, open item
// and lines) or the rewrite of one taken again; then locked while its lines
// are edited. 0, or kPkStay / kPkCursorPlaced after the failure was shown.
int RecPayScreen::HeaderWrite() {
  // A posted header is neither written nor locked; its lines are opened for viewing.
  if (posted) return 0;
  HeaderFromScreen();
  // The screen has to be in rp before this, since the check goes by the type and party there. A
  // refusal leaves nothing written.
  if (receivables && RecPayCreditApplies(rp.transType, cv, rp.posted, sys) &&
      !RecPayCreditCheck(sys, Handle(kRecPaySlotCustVend), Handle(kRecPaySlotOpenItems), rp.custVendCode,
                         FieldTrimmedOf(rp.invoiceNumber, sizeof rp.invoiceNumber).c_str(), 0, false, &credit))
    return kPkStay;
  const RecPayFiles f = Files();
  if (existing) {
    if (RecPayHeaderRewrite(f, &rp, cv) != 0) return kPkStay;
    // The slip choice is passed on whether it is Create or Ignore, so a rewrite can change what
    // was chosen before. A new header calls this for Create alone.
    RecPayLinkWrite(&link, &rp, SlipWanted(), false);
    credit.approved = rp.invoiceAmount;
    auditType = kAuditUpdate;
  } else {
    RecPayLinesSource src;
    src.controlAccount = controlAccount;
    src.defaultAccount = cv.defaultAccount;
    // A named string, not a temporary, because src keeps a bare pointer into it until
    // RecPayHeaderCreate returns.
    const std::string name = FieldTrimmedOf(cv.address.name, 40);
    src.name = name.c_str();
    src.fromDocuments = docs.on;
    src.isReturn = rp.transType == kRecPayDebitMemo;
    src.docNumber = docs.number;
    const int st = RecPayHeaderCreate(f, &rp, cv, src, defaultDescription);
    if (st != 0) return st == kRecPayNoDocument ? (PkFieldCursor(header, kSourceDoc), kPkCursorPlaced) : kPkStay;
    if (SlipWanted()) RecPayLinkWrite(&link, &rp, true, false);
    // RecPayHeaderCreate gets rp by pointer, so the number and totals on screen are taken from it
    // again after the write.
    PkFieldSet(header, kNumber, FieldTrimmedOf(rp.transNumber, kTransNumberChars).c_str());
    PkFieldSetNumber(header, kDebits, rp.transTotal);
    PkFieldSetNumber(header, kCredits, rp.transTotal);
    PkFieldRedisplay(header, 0);
    credit.newTran = false;
    auditType = kAuditInsert;
  }
  // On file from here, as one opened by its number: back in the header its
  // party, type and source stay with the header, control line and open item
  // written, and the next pass rewrites them.
  existing = true;
  PkFieldState(header, kCode, kPkStateProtected);
  PkFieldState(header, kType, kPkStateProtected);
  if (!receivables) PkFieldState(header, kSourceDoc, kPkStateProtected);
  TagRecPayHeader locked{};
  char key[kTransNumberSize];
  std::memcpy(key, rp.transNumber, sizeof key);
  // Reads the header again just for its lock; the copy is dropped. The no-wait form returns at
  // once if another user holds the record, and the cursor then goes to the number. The lock lasts
  // until a save, a failed load, the next form start or the end of the screen releases it.
  const int st = NxRead(nx::kOpGetEqual + nx::kLockSingleNoWait, f.header, key, &locked, sizeof locked);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, f.headerFile, 0);
    if (st == nx::kConflict || st == nx::kDuplicateKey) {
      PkFieldCursor(header, kNumber);
      return kPkCursorPlaced;
    }
    return kPkStay;
  }
  return 0;
}

// Takes the header page to the lines: check, write, lock, then load. With checks false, as
// RecPayNumberCheck calls it for a posted or launched transaction, the header comes straight from
// file and its fields are not tested again.
int32_t RecPayScreen::Accept(bool checks) {
  if (checks) {
    if (CustVendCheck(true) != kPkGoOn) {
      PkFieldCursor(header, kCode);
      return kPkCursorPlaced;
    }
    if (InvoiceCheck(true) != kPkGoOn) {
      PkFieldCursor(header, kInvoice);
      return kPkCursorPlaced;
    }
    if (!PkDateTextValid(PkFieldText(header, kDate).c_str())) {
      MsgShow(kMsgDateInvalid, kMsgOwnHelp);
      PkFieldCursor(header, kDate);
      return kPkCursorPlaced;
    }
    // A posted transaction may lie in a period closed since, and it is only viewed, so its date is
    // not held against the current periods.
    if (!posted) {
      PeriodInfo period{};
      if (PeriodInfoGet(kPeriodChecks, PkFieldDate(header, kDate), &period) != 0) {
        PkFieldCursor(header, kDate);
        return kPkCursorPlaced;
      }
    }
    if (const int32_t r = DocumentCheck(); r != kPkGoOn) return r;
  }
  // Must come before HeaderWrite, which hands this account on for the lines of a new transaction.
  RecPayControlAccount(receivables, cv, iface.accounts[receivables ? kIfaceReceivables : kIfacePayables],
                       controlAccount);
  if (const int r = HeaderWrite(); r != 0) return r;
  const auto enterLines = [&] {
    // Line keys are on for an open transaction and off for a posted one, while F10 works in both.
    // Home takes the place of the key that accepted the header, so the grid does not see that
    // Enter or F10.
    for (int32_t key : {kPkKeyShiftF7, kPkKeyShiftF6, kPkKeyF6, kPkKeyF8, kPkKeyF7, kPkKeyShiftF3})
      PkKeyEnable(&form.keys, key, !posted);
    PkKeyEnable(&form.keys, kPkKeyF10, true);
    form.lastKey = kPkKeyHome;
    return kPkGridEnter;
  };
  // Back from the header: the lines typed live only on the screen until the
  // save, so they stay as they are instead of being read again.
  if (!rows.empty()) {
    PkFieldRedisplay(header, 0);
    return enterLines();
  }
  PkGridClear(grid);
  // The engine state starts from scratch for this transaction and must be set before
  // LedgerLinesLoad, which reaches it through the form.
  state = LedgerEngineState{};
  state.mode = receivables ? kLedgerReceivables : kLedgerPayables;
  state.lineFile = Files().lineFile;
  state.debitTotalField = kDebits;
  state.creditTotalField = kCredits;
  state.viewOnly = posted ? 'Y' : 'N';
  double debits = 0, credits = 0;
  char code[kJournalCodeSize];
  RecPayJournalCode(receivables, code);
  if (!LedgerLinesLoad(&form, code, rp.transNumber, &debits, &credits)) {
    // Rows read before the failure are dropped. Left in place, they would make the next Accept
    // take the path for lines already on screen and show part of the transaction as the whole.
    NxUnlock(nx::kOpUnlockAll, Handle(kRecPaySlotHeader), 0);
    RowsClear();
    return kPkStay;
  }
  // Entering the grid draws only its first row; the rest read are drawn here.
  PkGridRedraw(grid);
  // The sums of the lines just read replace the header's total. HeaderFromScreen later takes the
  // transaction total from this debit field.
  PkFieldSetNumber(header, kDebits, debits);
  PkFieldSetNumber(header, kCredits, credits);
  PkFieldRedisplay(header, 0);
  return enterLines();
}

// ---- routines ----

int32_t RecPayFormStart(TagForm* form) {
  RecPayScreen* s = Of(form);
  if (!s) return kPkGoOn;
  NxUnlock(nx::kOpUnlockAll, s->Handle(kRecPaySlotHeader), 0);
  s->RowsClear();
  s->docs = FromDocuments{};
  if (s->receivables) {
    PkFieldShow(s->header, kSourceDoc, false);
    PkFieldShow(s->header, kSourceLabel, false);
  } else {
    PkFieldShow(s->header, kSourceLabel, true);
    PkFieldShow(s->header, kSourceDoc, true);
    PkFieldState(s->header, kSourceDoc, kPkStateOpen);
    s->DiscountFields();
  }
  PkFieldShow(s->header, kLinkLabel, s->link.active);
  PkFieldShow(s->header, kLinkChoice, s->link.active);
  if (s->link.active) {
    PkFieldSet(s->header, kLinkLabel, "Chronotab Link:");
    PkFieldState(s->header, kLinkLabel, kPkStateProtected);
    // Receivables show the slip but never ask for one.
    PkFieldState(s->header, kLinkChoice, s->receivables ? kPkStateProtected : kPkStateOpen);
  }
  // Cleared before LinkShow, which shows this flag as Ignore or Create.
  s->link.slip = false;
  s->LinkShow();
  s->existing = false;
  s->saved = false;
  s->posted = false;
  s->HeaderNew(nullptr);
  s->HeaderShow();
  PkFieldState(s->header, kCode, kPkStateOpen);
  PkFieldState(s->header, kType, kPkStateOpen);
  s->KeysForHeader();
  s->credit = RecPayCreditState{};
  s->auditType = kAuditInsert;
  s->state = LedgerEngineState{};
  std::memset(s->defaultDescription, ' ', kLedgerDescriptionSize - 1);
  s->defaultDescription[kLedgerDescriptionSize - 1] = 0;
  // Puts the launch number into the field and queues Enter, so RecPayNumberCheck handles it
  // exactly as if the user had typed it.
  if (!PkTextIsBlank(s->launch)) {
    PkFieldSet(s->header, kNumber, FieldTrimmedOf(s->launch, kTransNumberChars).c_str());
    PkKeyQueue(kPkKeyEnter);
  }
  return kPkGoOn;
}

// Decides what the number means: blank or the untouched offer starts a new transaction, a number
// on file fetches that one, and the rest are refused. The unsaved transaction on screen is dealt
// with before another takes its place.
int32_t RecPayNumberCheck(TagForm* form) {
  RecPayScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const std::string text = PkFieldText(s->header, kNumber);
  char number[kTransNumberSize] = {};
  PkTextCopy(number, sizeof number, text.c_str());
  if (!PkTextIsBlank(number)) PkTextRightJustify(number, kTransNumberChars);
  const bool peeked = !PkTextIsBlank(number) && std::memcmp(number, s->peeked, kTransNumberChars) == 0;
  // A new transaction whose header this screen wrote and never saved, left
  // for another: with the ledger on line it goes whole, as when the input
  // ends (off, it stays to be finished later).
  const bool holding = s->existing && !s->saved && !s->posted;
  const bool own = holding && std::memcmp(number, s->rp.transNumber, kTransNumberChars) == 0;
  // True when the screen may move on. The tests run in order and the last one does the removal:
  // nothing held, the same number again, or the ledger not on line pass without touching the
  // files. If the removal fails, the user stays where he is.
  auto leaveHeld = [&] {
    return !holding || own || !SysPrefStoredIsYes(kSysOptGLOnLine) || LedgerTranRemove(form) == kPkGridEmptyLeave;
  };
  // The offered number counts as new just while its header is unwritten. Once HeaderWrite has put
  // it on file, existing is true and the same number has to be looked up.
  if (PkTextIsBlank(number) || (peeked && !s->existing)) {
    if (!leaveHeld()) return kPkStay;
    if (!RecPayNumberNext(s->receivables, s->Handle(kRecPaySlotGnrl), false, s->peeked)) {
      MsgShow(kMsgNoNumber, kMsgOwnHelp);
      return kPkStay;
    }
    s->existing = false;
    s->saved = false;
    s->posted = false;
    s->credit = RecPayCreditState{};
    // An earlier transaction taken from file may have protected these fields, so a new one opens
    // them again.
    PkFieldState(s->header, kCode, kPkStateOpen);
    PkFieldState(s->header, kType, kPkStateOpen);
    if (!s->receivables) {
      PkFieldState(s->header, kSourceDoc, kPkStateOpen);
      s->docs.on = false;
      s->DiscountFields();
    }
    s->HeaderNew(s->peeked);
    s->HeaderShow();
    s->link.slip = false;
    s->LinkShow();
    return kPkGoOn;
  }
  TagRecPayHeader found{};
  const int st = NxRead(nx::kOpGetEqual, s->Handle(kRecPaySlotHeader), number, &found, sizeof found);
  // A deleted transaction is still found by its number, but is refused with its own message, as if
  // it were not there.
  if (st != nx::kOk || RecPayIsDeleted(found)) {
    if (st == nx::kOk || st == nx::kKeyNotFound) {
      MsgShow(st == nx::kOk ? kMsgDeleted : kMsgNumberUnknown, kMsgOwnHelp);
      PkFieldSet(s->header, kNumber, "");
      PkFieldRedisplay(s->header, kNumber);
    } else {
      // After a read error the typed number stays, so it can be tried again; an unknown or deleted
      // one is cleared.
      MsgDbError(st, 1, nx::kOpGetEqual, s->Files().headerFile, 0);
    }
    s->launch[0] = 0;
    return kPkStay;
  }
  // Comes after the new number was found, so a mistyped number does not cost the user the unsaved
  // transaction on screen.
  if (!leaveHeld()) return kPkStay;
  // Passing the number of the header this screen wrote for a new
  // transaction finds it on file; it is still unsaved, and goes if the
  // input ends before F10.
  s->existing = true;
  s->saved = !own;
  s->rp = found;
  s->posted = found.posted == 'Y';
  s->credit = RecPayCreditState{false, true, true, 0};
  PkFieldState(s->header, kCode, kPkStateProtected);
  PkFieldState(s->header, kType, kPkStateProtected);
  if (!s->receivables) {
    // Just the document's number is known here, not its record. That is enough: TermsApply reads
    // docs.doc for new transactions alone, and the field is protected below.
    s->docs.on = !PkTextIsBlank(FieldTrimmedOf(found.sourceDocNumber, kTransNumberChars).c_str());
    std::memcpy(s->docs.number, found.sourceDocNumber, kTransNumberChars);
    s->DiscountFields();
    PkFieldState(s->header, kSourceDoc, kPkStateProtected);
  }
  s->HeaderShow();
  RecPayLinkRead(&s->link, found);
  s->LinkShow();
  // Read before the next line clears the number it depends on.
  const bool launched = !PkTextIsBlank(s->launch);
  s->launch[0] = 0;
  // An open transaction typed by hand stops in the header for changes. A posted or launched one
  // goes straight to its lines.
  if (!s->posted && !launched) return kPkGoOn;
  return s->Accept(false);
}

int32_t RecPayCodeCheck(TagForm* form) {
  RecPayScreen* s = Of(form);
  if (!s || PassKey(form->lastKey)) return kPkGoOn;
  return s->CustVendCheck(false);
}

int32_t RecPayTypeCheck(TagForm* form) {
  RecPayScreen* s = Of(form);
  if (s) s->SourceLabel();
  return kPkGoOn;
}

int32_t RecPayInvoiceCheck(TagForm* form) {
  RecPayScreen* s = Of(form);
  if (!s || PassKey(form->lastKey)) return kPkGoOn;
  return s->InvoiceCheck(false);
}

// Shared by the four date fields, so it asks the form which one is being left. Moving up skips the
// check for an unchanged date; a date just edited has to be valid even then.
int32_t RecPayDateCheck(TagForm* form) {
  RecPayScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const int field = PkFieldCurrent(form);
  if (PassKey(form->lastKey) && !form->sections[0].fieldChanged) return kPkGoOn;
  const std::string text = PkFieldText(s->header, field);
  if (!PkDateTextValid(text.c_str())) {
    MsgShow(kMsgDateInvalid, kMsgOwnHelp);
    return kPkStay;
  }
  // The period test belongs to the transaction date. The original, due and discount dates may lie
  // in any period.
  if (field == kDate && !s->posted) {
    PeriodInfo period{};
    if (PeriodInfoGet(kPeriodChecks, PkFieldDate(s->header, kDate), &period) != 0) return kPkStay;
  }
  // Terms are applied again if the original date really changed. Passing through the field leaves
  // due and discount dates typed by hand as they are.
  if (field == kOriginal && PkFieldDate(s->header, kOriginal) != s->originalShown) s->TermsApply();
  return kPkGoOn;
}

int32_t RecPayOriginalEnter(TagForm* form) {
  RecPayScreen* s = Of(form);
  if (s) s->originalShown = PkFieldDate(s->header, kOriginal);
  return kPkGoOn;
}

// Rewrites the typed number in its stored form before comparing it, so the loaded document typed
// with other spacing does not count as a change.
int32_t RecPayDocumentField(TagForm* form) {
  RecPayScreen* s = Of(form);
  if (!s || s->receivables) return kPkGoOn;
  std::string text = PkFieldText(s->header, kSourceDoc);
  if (form->sections[0].fieldChanged) s->docs.changed = true;
  if (!PkTextIsBlank(text.c_str())) {
    char number[sizeof TagBiPoHeader::docNumber];
    DocNumberPut(number, text.c_str());
    PkFieldSet(s->header, kSourceDoc, number);
    PkFieldRedisplay(s->header, kSourceDoc);
    if (std::memcmp(number, s->docs.doc.docNumber, kTransNumberChars) == 0) s->docs.changed = false;
  }
  // F10 goes on to Accept, which runs DocumentCheck itself; checking here as well would show the
  // same message twice.
  if (form->lastKey == kPkKeyF10) return kPkGoOn;
  return s->DocumentCheck();
}

int32_t RecPaySalesCheck(TagForm* form) {
  RecPayScreen* s = Of(form);
  if (!s || !s->receivables || PassKey(form->lastKey)) return kPkGoOn;
  const std::string text = PkFieldText(s->header, kSalesOrType);
  // The code matters when totals are kept by salesperson. Without them, or with the field blank,
  // anything passes.
  if (!SysPrefIsYes(kSysOptSalesPersonTotals) || PkTextIsBlank(text.c_str())) return kPkGoOn;
  char key[kSalesPersonCodeSize] = {};
  SalesPersonCodeForm(key, text);
  // The record is read to learn whether the code exists; its contents are not used.
  char record[600] = {};
  const int st = NxRead(nx::kOpGetEqual, s->Handle(kRecPaySlotSalesPersons), key, record, sizeof record);
  if (st == nx::kOk) return kPkGoOn;
  if (st == nx::kKeyNotFound) MsgShow(kMsgSalesPersonMissing, kMsgOwnHelp);
  else MsgDbError(st, 1, nx::kOpGetEqual, kSalesPersonFile, 0);
  return kPkStay;
}

int32_t RecPayRateCheck(TagForm* form) {
  RecPayScreen* s = Of(form);
  if (!s) return kPkGoOn;
  if (!s->docs.on) {
    // The amount is the control line's, as kept by RecPayControlLineHook. At 1.500 on 200.00 the
    // discount is 1.5 * 200 / 100 = 3.00; for a type without discount the amount counts as zero.
    const double amount = s->NoDiscount(s->rp.transType) ? 0 : s->rp.invoiceAmount;
    PkFieldSetNumber(s->header, kDiscount, PkRound(PkFieldNumber(s->header, kRate) * amount / 100));
    PkFieldRedisplay(s->header, kDiscount);
  }
  // Enter or Down here accepts the header, as the rate is the last open field without a document.
  // With one, the rate is protected and RecPayDiscountCheck does this from the next field.
  if (form->lastKey == kPkKeyEnter || form->lastKey == kPkKeyDown) return s->Accept(true);
  return kPkGoOn;
}

int32_t RecPayDiscountCheck(TagForm* form) {
  RecPayScreen* s = Of(form);
  if (!s || s->receivables) return kPkGoOn;
  if (form->lastKey == kPkKeyEnter || form->lastKey == kPkKeyDown) return s->Accept(true);
  return kPkGoOn;
}

// F10: the header page accepts the header, the lines save the transaction.
int32_t RecPaySaveKey(TagForm* form) {
  RecPayScreen* s = Of(form);
  if (!s) return kPkStay;
  if (form->mode == 2) return LedgerSaveKey(form);
  return s->Accept(true);
}

// The note hangs on the number in the field, not on a record, so it can be written before the
// transaction is on file. RecPayLeave removes it if that never happens.
int32_t RecPayNotesKey(TagForm* form) {
  RecPayScreen* s = Of(form);
  if (!s) return kPkStay;
  const std::string text = PkFieldText(s->header, kNumber);
  if (PkTextIsBlank(text.c_str())) {
    MsgShow(kMsgNoteNoName, kMsgOwnHelp);
    return kPkStay;
  }
  ns_BASETRANCOMMENTS::CBaseRPTranComments note(s->receivables ? kNoteLedgerAR : kNoteLedgerAP);
  if (!NoteOf(s->receivables, text, &note) || !note.NoteEdit()) MsgShow(kMsgNoteEdit, kMsgOwnHelp);
  return kPkStay;
}

// F6 on the lines: the transaction, then (asked) its note.
int32_t RecPayDeleteKey(TagForm* form) {
  RecPayScreen* s = Of(form);
  if (!s) return kPkStay;
  // Copied before the delete, so the note can be named afterwards whatever that call leaves in rp.
  const std::string number = FieldTrimmedOf(s->rp.transNumber, kTransNumberChars);
  const int32_t r = LedgerDeleteTran(form);
  // This answer means the transaction is gone. With any other, refused or failed, the note stays
  // with it.
  if (r != kPkGridEmptyLeave) return r;
  ns_BASETRANCOMMENTS::CBaseRPTranComments note(s->receivables ? kNoteLedgerAR : kNoteLedgerAP);
  if (NoteOf(s->receivables, number, &note) && note.NoteExist() && !note.NoteDelete(true))
    MsgShow(kMsgNoteDelete, kMsgOwnHelp);
  return r;
}

// Esc on the header: a note typed for a number that was never written
// names nothing once the screen is left. Asked first, so that staying
// keeps the note with the transaction on screen.
int32_t RecPayLeave(TagForm* form) {
  if (ScreenConfirmLeave(form) != 1) return kPkStay;
  RecPayScreen* s = Of(form);
  if (!s) return kPkEnd;
  const std::string number = FieldTrimmedOf(s->rp.transNumber, kTransNumberChars);
  if (PkTextIsBlank(number.c_str())) return kPkEnd;
  char key[kTransNumberSize] = {};
  std::memcpy(key, s->rp.transNumber, sizeof key);
  TagRecPayHeader found{};
  // The note goes only if the file clearly has no such number. A read that fails for another
  // reason keeps it, since the transaction may exist.
  if (NxRead(nx::kOpGetEqual, s->Handle(kRecPaySlotHeader), key, &found, sizeof found) != nx::kKeyNotFound)
    return kPkEnd;
  ns_BASETRANCOMMENTS::CBaseRPTranComments note(s->receivables ? kNoteLedgerAR : kNoteLedgerAP);
  if (NoteOf(s->receivables, number, &note) && note.NoteExist() && !note.NoteDelete(false))
    MsgShow(kMsgNoteDelete, kMsgOwnHelp);
  return kPkEnd;
}

int32_t RecPayRecordSlot(TagForm* form) {
  RecPayScreen* s = Of(form);
  if (!s) return kPkGoOn;
  PkFieldRedisplay(s->header, 0);
  PkGridRedraw(s->grid);
  return kPkGoOn;
}

int32_t PickTransaction(RecPayScreen* s) {
  char start[kTransNumberSize] = {};
  PkTextCopy(start, sizeof start, PkFieldText(s->header, kNumber).c_str());
  // Brings the typed number into the form of the file's key, so the list starts at the right
  // place. A blank one stays blank.
  if (!PkTextIsBlank(start)) PkTextRightJustify(start, kTransNumberChars);
  TagRecPayHeader picked{};
  if (!FlyRecPayTrans(start, s->Handle(kRecPaySlotHeader), &picked, s->Files().headerFile, 4, 2, 8, 75))
    return kPkStay;
  PkFieldSet(s->header, kNumber, FieldTrimmedOf(picked.transNumber, kTransNumberChars).c_str());
  s->form.sections[0].fieldChanged = 1;
  // A posted one has gone on to its lines: that answer stands.
  const int32_t r = RecPayNumberCheck(&s->form);
  return r == kPkGoOn ? kPkAccepted : r;
}

int32_t PickCustVend(RecPayScreen* s) {
  const std::string text = PkFieldText(s->header, kCode);
  const int16_t h = s->Handle(kRecPaySlotCustVend);
  TagCustVend picked{};
  // The edit routine goes along with the list, so a customer or vendor can be changed from there.
  // The choice is then checked as if entered, message included.
  const bool chosen = s->receivables ? FlyCustomers(text.c_str(), 0, h, &picked, 5, 17, 8, 56, &EditCustomer, 1)
                                     : FlyVendors(text.c_str(), 0, h, &picked, 5, 17, 8, 56, &EditVendor, 1);
  return chosen ? s->CodeChosen(picked.code, true) : kPkStay;
}

int32_t PickInvoice(RecPayScreen* s) {
  char code[sizeof(TagCustVend::code)] = {};
  CustVendCodeForm(code, PkFieldText(s->header, kCode));
  const RecPayFiles f = s->Files();
  TagOpenInvoice item{};
  if (!FlyOpenItems(code, PkFieldText(s->header, kInvoice).c_str(), kOpenItemsEvery, f.openItems, &item,
                    f.openItemFile, 4, 5, 10, 60))
    return kPkStay;
  PkFieldSet(s->header, kInvoice, FieldTrimmedOf(item.invoiceNumber, kOICodeSize - 1).c_str());
  // Without this InvoiceCheck would return early, and the chosen invoice's dates would not be
  // brought in.
  s->form.sections[0].fieldChanged = 1;
  const int32_t r = s->InvoiceCheck(false);
  return r == kPkGoOn ? kPkAccepted : r;
}

// The receivings of an order (or its purchase orders) or the returns, by type.
int32_t PickDocument(RecPayScreen* s) {
  const std::string text = PkFieldText(s->header, kSourceDoc);
  const bool isReturn = FieldGetOption(s->header, kType, 'I', 'D', 'C', 0) == kRecPayDebitMemo;
  TagBiPoHeader picked{};
  int fromOrders = 0;
  if (!FlyInvc(text.c_str(), 0, s->Handle(kRecPaySlotDocs), &picked, 3, 7, 15, 68, kDocReceivingHeaderFile,
               isReturn ? 3 : 2, &fromOrders, 0))
    return kPkStay;
  const std::string number = FieldTrimmedOf(picked.docNumber, kTransNumberChars);
  char typed[kTransNumberSize] = {};
  PkTextCopy(typed, sizeof typed, text.c_str());
  // Marks a change just when another document was picked. Choosing the same one again keeps the
  // discount the user typed, because the terms are not applied anew.
  s->form.sections[0].fieldChanged = number != FieldTrimmedOf(typed, kTransNumberChars) ? 1 : 0;
  PkFieldSet(s->header, kSourceDoc, number.c_str());
  const int32_t r = RecPayDocumentField(&s->form);
  return r == kPkGoOn ? kPkAccepted : r;
}

int32_t PickSalesPerson(RecPayScreen* s) {
  SalesPersonRec picked{};
  if (!FlySalesPersons(PkFieldText(s->header, kSalesOrType).c_str(), 0, s->Handle(kRecPaySlotSalesPersons), &picked,
                       4, 5, 13, 68, &EditSalesPerson))
    return kPkStay;
  PkFieldSet(s->header, kSalesOrType, FieldTrimmedOf(picked.code, kSalesPersonCodeSize - 1).c_str());
  // The code comes straight from the salesperson file, so it needs no check of its own.
  return kPkAccepted;
}

// F5: the account list on the lines, the list of the field on the header.
int32_t RecPayLookupKey(TagForm* form) {
  RecPayScreen* s = Of(form);
  if (!s) return kPkStay;
  if (form->mode == 2) return LedgerAccountPick(form, s->Handle(kRecPaySlotAccounts), 4, 31, 8, 45);
  switch (PkFieldCurrent(form)) {
    case kNumber: return PickTransaction(s);
    case kCode: return PickCustVend(s);
    case kInvoice: return PickInvoice(s);
    // The two pages differ: receivables have no source document, and in payables field 11 holds
    // the vendor type, for which there is no list here.
    case kSourceDoc: return s->receivables ? kPkStay : PickDocument(s);
    case kSalesOrType: return s->receivables ? PickSalesPerson(s) : kPkStay;
    default: return kPkStay;
  }
}

// F8: a new account on the lines; on the header a new customer or vendor
// (field 2) or salesperson (field 11), its code put into the field.
int32_t RecPayNewKey(TagForm* form) {
  RecPayScreen* s = Of(form);
  if (!s) return kPkStay;
  if (form->mode == 2) return LedgerNewAccount(form);
  const int field = PkFieldCurrent(form);
  // Once the header is on file its party is fixed, so a new one can be added for a new transaction
  // alone.
  if (field == kCode && !s->existing) {
    TagCustVend added{};
    // Starting values for the edit screen. The open-item balance also lets the new party pass
    // CustVendCheck, which refuses a cash balance.
    added.priceLevel = 'N';
    added.balanceMethod = kBalanceOpenItem;
    added.extraFlag = 'Y';
    added.vendor1099 = 'N';
    CustVendCodeForm(added.code, PkFieldText(s->header, kCode));
    const int file = s->receivables ? kCustomerFile : kVendorFile;
    if (FlyEditRow(s->receivables ? &EditCustomer : &EditVendor, file, sizeof added, s->Handle(kRecPaySlotCustVend),
                   &added) != kPkKeyF10)
      return kPkStay;
    // The new record is read back and checked like a typed code, but F8 stays the last key, so the
    // party's message is not shown.
    return s->CodeChosen(added.code, false);
  }
  if (field == kSalesOrType && s->receivables) {
    SalesPersonRec added{};
    PkTextPadCopy(added.code, PkFieldText(s->header, kSalesOrType).c_str(), sizeof added.code - 1);
    if (FlyEditRow(&EditSalesPerson, kSalesPersonFile, sizeof added, s->Handle(kRecPaySlotSalesPersons), &added) !=
        kPkKeyF10)
      return kPkStay;
    PkFieldSet(s->header, kSalesOrType, FieldTrimmedOf(added.code, sizeof added.code - 1).c_str());
    return kPkAccepted;
  }
  return kPkStay;
}

// Shift+F3 on the lines: the row being typed is taken first, then the lines
// are numbered again from the control line down.
int32_t RecPayRenumberKey(TagForm* form) {
  RecPayScreen* s = Of(form);
  if (!s || form->mode != 2 || s->posted) return kPkStay;
  // Shift+F3 is bound without the row check, so the row is taken here. A row with no account is
  // still empty and is passed over; one that fails its checks stops the renumbering.
  if (!PkTextIsBlank(PkFieldText(s->grid, kLedgerFieldAccount).c_str()) && LedgerRowLeave(form) == kPkStay)
    return kPkStay;
  if (!LedgerLinesRenumber(form)) return kPkStay;
  form->lastKey = kPkKeyHome;
  return kPkGridRedraw;
}

// Builds the header's field table for one ledger: format, help number, record position and
// routines of each field. The entries must stand in the order of the HeaderField numbers, since
// the lines at the end reach them by number minus one.
FieldBindings RecPayBindings(bool receivables) {
  using K = FieldKind;
  using H = TagRecPayHeader;
  const int16_t help = receivables ? 721 : 176;
  const auto at = [&](int16_t ar, int16_t ap) { return receivables ? ar : ap; };
  FieldBindings t = {
      FieldUnbound(kNumber, "%-10sC", help, 0x80).OnExit(&RecPayNumberCheck),
      FieldBind(kCode, K::kCode, FIELD_AT(H, custVendCode), "%-10sC", at(722, 177)).Dict(2).OnExit(&RecPayCodeCheck),
      FieldUnbound(kName, "%-42s").Display(),
      FieldBind(kType, K::kOption, FIELD_AT(H, transType), "%-21sm", at(723, 178), 0x90)
          .Choices(kTypeChoices, kTypeCodes, 1)
          .OnExit(&RecPayTypeCheck),
      FieldBind(kInvoice, K::kCode, FIELD_AT(H, invoiceNumber), "%-10sC", at(724, 179), 0x80)
          .OnExit(&RecPayInvoiceCheck),
      FieldBind(kReference, K::kText, FIELD_AT(H, reference), "%-10s", at(725, 180), 0x90),
      FieldBind(kDate, K::kDate, FIELD_AT(H, transDate), "nn/nn/nn", at(726, 181), 0x90).OnExit(&RecPayDateCheck),
      FieldUnbound(kSourceDoc, "%-10sC", 1221, receivables ? 0x90 : 0x80).OnExit(&RecPayDocumentField),
      FieldUnbound(kLinkLabel, "%-15s", 1031, 0x90).Display(),
      FieldUnbound(kLinkChoice, "%-15sm", 1031, 0x90).Choices(kLinkChoices),
      FieldBind(kSalesOrType, K::kCode, FIELD_AT(H, salesOrType), "%-5sC", at(727, 490), receivables ? 0 : 0x90)
          .OnExit(&RecPaySalesCheck),
      FieldBind(kOriginal, K::kDate, FIELD_AT(H, originalDate), "nn/nn/nn", at(728, 182), 0x90)
          .OnExit(&RecPayDateCheck)
          .OnEntry(&RecPayOriginalEnter),
      FieldBind(kDue, K::kDate, FIELD_AT(H, dueDate), "nn/nn/nn", at(729, 183), 0x90).OnExit(&RecPayDateCheck),
      FieldBind(kDiscountDate, K::kDate, FIELD_AT(H, discountDate), "nn/nn/nn", at(730, 184), 0x90)
          .OnExit(&RecPayDateCheck),
      FieldBind(kRate, K::kFloat, FIELD_AT(H, discountRate), "%6.3fu", at(731, 185), 0x90).OnExit(&RecPayRateCheck),
      FieldBind(kDiscount, K::kAmount, FIELD_AT(H, discountAvailable), "%12.2f", at(732, 186), 0x90)
          .OnExit(&RecPayDiscountCheck),
      FieldUnbound(kPosted, "%-12s").Display(),
      FieldUnbound(kDebits, "%13.2f").Display(),
      FieldUnbound(kCredits, "%13.2f").Display(),
      FieldUnbound(kSourceLabel, "%16s").Display(),
  };
  // Hidden from the start. The link fields come into view in RecPayFormStart when the link is
  // active; the source document does so for payables.
  if (receivables) t[kSourceDoc - 1].mode = kPkModeHidden;
  t[kLinkLabel - 1].mode = kPkModeHidden;
  t[kLinkChoice - 1].mode = kPkModeHidden;
  return t;
}

}  // namespace

// Both tables are built on the first call and live until the program ends, so the reference
// returned may be kept.
const FieldBindings& RecPayFieldTable(bool receivables) {
  static const FieldBindings ar = RecPayBindings(true);
  static const FieldBindings ap = RecPayBindings(false);
  return receivables ? ar : ap;
}

int RecPayTranRun(int receivables, const char* params) {
  char number[kTransNumberSize] = {};
  if (params && !PkTextIsBlank(params)) {
    LaunchCodeGet(params, number, sizeof number);
  }
  return RecPayTranEntry(receivables, number);
}

// Returns zero on each path, refused or finished. Until the link is open, a failed step undoes by
// hand just what was opened before it; from then on finish does the closing.
int RecPayTranEntry(int receivablesFlag, const char* number) {
  const bool receivables = receivablesFlag != 0;
  RecPayScreen screen(receivables);
  if (number) {
    PkTextCopy(screen.launch, sizeof screen.launch, number);
    // Aligned as the file keeps it, so the launched number matches the key when it is looked up.
    if (!PkTextIsBlank(screen.launch)) PkTextRightJustify(screen.launch, kTransNumberChars);
  }
  if (PrefRead(0, &screen.iface) != 0 || PrefRead(0, &screen.periods) != 0) return 0;
  PrefRead(0, &screen.sys);
  const int slot = receivables ? kIfaceReceivables : kIfacePayables;
  // The control line needs this account. Without one set for the ledger, the screen stops before
  // any file is opened.
  if (PkTextIsBlank(FieldTrimmedOf(screen.iface.accounts[slot], 10).c_str())) {
    MsgShow(9, kMsgOwnHelp);
    return 0;
  }
  std::memset(screen.defaultDescription, ' ', kLedgerDescriptionSize - 1);

  FieldTableEntry* h = screen.headerFields.data();
  FieldTableEntry* g = screen.gridFields;
  const auto at = [&](int16_t ar, int16_t ap) { return receivables ? ar : ap; };
  // Each column starts one blank after the last: account at 2, 10 wide, then name at 2 + 10 + 1 =
  // 13, description at 13 + 14 + 1 = 28, amounts at 53 and 66. A wider column moves those after
  // it.
  g[0] = FieldMake(kLedgerFieldAccount, 0, 2, "%-10sC", at(733, 736), 0);
  g[0].exitRoutine = &LedgerAccountCheck;
  g[1] = FieldMake(kLedgerFieldName, 0, 13, "%-14s", 0, 0, kPkModeDisplay);
  g[2] = FieldMake(kLedgerFieldDescription, 0, 28, "%-24s", at(734, 737), 0x90);
  g[3] = FieldMake(4, 0, 53, "%12.2f", at(735, 738), 0x90);
  g[4] = FieldMake(5, 0, 66, "%12.2f", at(735, 738), 0x90);
  for (FieldTableEntry* amount : {&g[3], &g[4]}) {
    amount->entryRoutine = &LedgerAmountEnter;
    amount->exitRoutine = &LedgerAmountLeave;
    amount->runtime[kPkRuntimeAmountColumn] = 1;
  }
  screen.header = h;
  screen.grid = g;

  TagForm& form = screen.form;
  // Must be set before any form routine can run, because each of them finds its screen through
  // this pointer.
  form.controller = &screen;
  int files[kRecPaySlotCount];
  RecPayFileNumbers(receivables, files);
  PkSessionStart(&form);
  if (FilesOpen(form.handles, files[0], files[1], files[2], files[3], files[4], files[5], files[6], files[7],
                files[8], files[9], files[10], 0) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  // The open items are read by record id unless a lookup needs the kind key. InvoiceOnFile and
  // InvoiceCheck switch over and come back to this setting.
  NxSetDefaults(form.handles[kRecPaySlotOpenItems], kOIKeyRecordId, 0);
  // A library that cannot be loaded is named; the screen goes on without the link.
  ChrolinkLoadFailureShown();
  if (!RecPayLinkOpen(receivables, &screen.link)) {
    FilesClose(form.handles);
    PkSessionEnd(&form);
    return 0;
  }
  RecPayHistoryOpen(receivables);
  // The common way out once all is open. The header lock is let go and the rows dropped while the
  // files are still open; window is false when there is no window to close.
  auto finish = [&](bool window) {
    NxUnlock(nx::kOpUnlockAll, form.handles[kRecPaySlotHeader], 0);
    screen.RowsClear();
    if (window) PkWindowClose(&form.window);
    PkSessionEnd(&form);
    FilesClose(form.handles);
    RecPayHistoryClose();
    RecPayLinkClose(&screen.link);
    return 0;
  };
  const char* title = receivables ? " Receivables Transactions " : " Payables Transactions ";
  if (const int refused = EntryGridWindowOpen(&form, {h, kNumber, g, 11, 0, 9, 77, 1, 1, 0, kPkLastWindowRow, 79, title,
                                                      receivables ? "RSARTran" : "RSAPTran"}))
    return finish(refused == 2);

  ScreenKeysInit(&form.keys, 47, kMsgKeys);
  LedgerKeyBind(&form.keys, kPkKeyF5, &RecPayLookupKey, false, false, nullptr);
  LedgerKeyBind(&form.keys, kPkKeyF7, &LedgerBalanceLine, false, false, "Balance");
  // Save asks for both checks, so the field under the cursor and the row being typed are tested
  // before it runs. The keys bound around it go without them and do their own checking where they
  // need it.
  LedgerKeyBind(&form.keys, kPkKeyF10, &RecPaySaveKey, true, true, "Save");
  LedgerKeyBind(&form.keys, kPkKeyShiftF3, &RecPayRenumberKey, false, false, "Renumber");
  LedgerLineKeysBind(&form.keys, &RecPayDeleteKey, &RecPayNotesKey, receivables ? kRightVoucherAR : kRightVoucherAP);
  // The engine's F8 serves the lines; the header adds its own records.
  LedgerKeyBind(&form.keys, kPkKeyF8, &RecPayNewKey, false, false, "New");

  screen.audit.SetUser(SignedOnUserId().c_str());
  form.startRoutine = &RecPayFormStart;
  form.leaveRoutine = &RecPayLeave;
  form.redrawRoutine = &RecPayRecordSlot;
  form.sections[0].leaveCheck = &RecPayLeave;
  LedgerGridRoutines(&form);

  // The fields hold bare pointers to these lookup objects, so they have to live in this function
  // until PkFormRun has returned.
  std::unique_ptr<AutoFill> accounts(new AutoLookupActiveAcct(form.handles[kRecPaySlotAccounts]));
  std::unique_ptr<AutoFill> parties;
  if (receivables) parties.reset(new AutoLookupActiveCust(form.handles[kRecPaySlotCustVend]));
  else parties.reset(new AutoLookupActiveVend(form.handles[kRecPaySlotCustVend]));
  std::unique_ptr<AutoFill> salesPersons;
  if (receivables) salesPersons.reset(new AutoLookupSalesperson(form.handles[kRecPaySlotSalesPersons]));
  FieldTableEntry* codeField = screen.HeaderField(kCode);
  FieldTableEntry* salesField = screen.HeaderField(kSalesOrType);
  g[0].lookup = accounts.get();
  if (codeField) codeField->lookup = parties.get();
  // In payables no salesperson lookup was made, so this sets null and the vendor type is typed
  // without help.
  if (salesField) salesField->lookup = salesPersons.get();
  PkFormRun(&form);
  // The input ended (a hang-up) inside a new transaction: its header, open
  // item and control line are on file without the ledger entry a save
  // writes; with the ledger on line it goes whole (off, it stays to be
  // finished later).
  if (screen.existing && !screen.saved && !screen.posted && SysPrefStoredIsYes(kSysOptGLOnLine)) LedgerTranRemove(&form);
  // The lookup objects are destroyed before the screen, which was declared earlier. Clearing the
  // pointers keeps the field tables from pointing at freed objects meanwhile.
  g[0].lookup = nullptr;
  if (codeField) codeField->lookup = nullptr;
  if (salesField) salesField->lookup = nullptr;
  return finish(true);
}
