// The keys of the customer and vendor screen that open other work on the
// record on the form: its sub-screens, the note editor, the mail merge and
// the two menu commands started for the customer.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "maint/notes/notes.h"
#include "core/paramstring.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "links/mailmerge.h"
#include "maint/altaddress/altaddress_screen.h"
#include "maint/changecode/changecode_screen.h"
#include "lookups/flyhistory.h"
#include "maint/custvend/custvend_balance_screen.h"
#include "maint/custvend/custvend_defaults.h"
#include "maint/custvend/custvend_dialer.h"
#include "maint/custvend/custvend_history_screen.h"
#include "maint/custvend/custvend_screen.h"
#include "maint/notename/notename_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/terms_record.h"

namespace {

constexpr int kChoiceOpen = 1, kChoiceCash = 3;
constexpr int kCodeChars = 10;
constexpr char kHistoryWidth = 'J';

CustVendScreen* Of(TagForm* form) { return PkController<CustVendScreen>(form); }

bool Ok(int16_t st) { return st == nx::kOk || st == nx::kDataBufferLength; }

// The code as the files key it.
void KeyOf(char* key, const char* code) {
  std::memset(key, 0, nx::kMaxKeyLength);
  CodeStoredForm(key, std::string_view(code, strnlen(code, kCodeChars)), kCustVendCodeChars);
}

}  // namespace

#define CV_KEY(name, call) \
  int32_t name(TagForm* form) { return Of(form) ? Of(form)->call : kPkStay; }
CV_KEY(CustVendHistoryKey, HistoryKey())
CV_KEY(CustVendShipToKey, ShipToKey())
CV_KEY(CustVendBalanceKey, BalanceKey())
CV_KEY(CustVendNotesKey, NotesKey())
CV_KEY(CustVendNoteNameKey, NoteNameKey())
CV_KEY(CustVendChangeCodeKey, ChangeCodeKey())
CV_KEY(CustVendDialKey, DialKey())
CV_KEY(CustVendDefaultsKey, DefaultsKey())
CV_KEY(CustVend1099Key, Vend1099Key())
CV_KEY(CustVendMailMergeKey, MailMergeKey())
CV_KEY(CustVendBackordersKey, BackordersKey())
CV_KEY(CustVendInvoiceKey, InvoiceKey())
CV_KEY(CustVendTransKey, TransKey())
#undef CV_KEY

void CustVendBackordersEnable(TagForm* form) {
  if (CustVendScreen* s = Of(form)) s->BackordersEnable();
}
void CustVendInvoiceEnable(TagForm* form) {
  if (CustVendScreen* s = Of(form)) s->InvoiceEnable();
}
void CustVendTransEnable(TagForm* form) {
  if (CustVendScreen* s = Of(form)) s->TransEnable();
}

std::string CustVendScreen::CodeField() { return PkFieldText(Fields(), kCVFieldCode); }

void CustVendScreen::EnableKeys() {
  BackordersEnable();
  InvoiceEnable();
  TransEnable();
}

void CustVendScreen::BackordersEnable() {
  if (!customer_) return;
  PkKeyEnable(&form.keys, kPkKeyAltB,
              !CodeField().empty() && !NewRecord() && UserCanRunCommand(kCmdCVBackorders, kRightNoMessage));
}

void CustVendScreen::InvoiceEnable() {
  if (!customer_) return;
  PkKeyEnable(&form.keys, kPkKeyAltI,
              !CodeField().empty() && !NewRecord() && UserCanRunCommand(kCmdCVInvoices, kRightNoMessage));
}

void CustVendScreen::TransEnable() {
  PkKeyEnable(&form.keys, kPkKeyAltT,
              !CodeField().empty() && PkChoiceGet(Fields(), kCVFieldMethod) == kChoiceOpen);
}

// Saves first; with a caller's block the save ends the form.
int32_t CustVendScreen::HistoryKey() {
  const int32_t r = Save();
  if (r != kPkStartOver) return r;
  EnableDelete(true);
  const int32_t shown = EditCustVendHistory(customer_ ? kCustomerFile : kVendorFile, FileHandle(), &Rec());
  // The history screen may have rewritten the record: a later save compares
  // with it as it is now.
  Remember();
  savedCopy_.Assign(Rec());
  return shown;
}

int32_t CustVendScreen::BalanceKey() {
  if (PkChoiceGet(Fields(), kCVFieldMethod) == kChoiceCash) {
    MsgShow(kMsgCVCashBalance, 1);
    return kPkStay;
  }
  const int file = customer_ ? kCustomerFile : kVendorFile;
  const int16_t h = FileHandle();
  const int32_t r = Save();
  if (r != kPkEnd && r != kPkStartOver) {
    NxUnlock(nx::kOpUnlockAll, h, 0);
    return r;
  }
  EnableDelete(true);
  TagCustVend& rec = Rec();
  char key[nx::kMaxKeyLength];
  KeyOf(key, rec.code);
  TagCustVend locked{};
  int16_t st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, h, key, &locked, sizeof locked);
  if (!Ok(st)) {
    MsgDbError(st, 1, nx::kOpGetEqual, file, 0);
    return kPkStay;
  }
  rec = locked;
  uint32_t position = 0;
  int16_t op = nx::kOpGetPosition;
  st = NxPosition(op, h, &position);
  if (st == nx::kOk) {
    op = nx::kOpRestorePosition;
    st = NxPosition(op, h, &position);
  }
  if (st != nx::kOk) {
    MsgDbError(st, 1, op, file, 0);
    NxUnlock(nx::kOpUnlockAll, h, 0);
    return kPkEnd;
  }
  TermsRec terms{};
  st = CodeRead(Handle(kSlotTerms), FieldTextOf(rec.termsCode, sizeof rec.termsCode), sizeof terms.code - 1, &terms,
                sizeof terms);
  if (!Ok(st)) {
    if (st == nx::kKeyNotFound) MsgShow(kMsgCVTermsNotOnFile, 1);
    else MsgDbError(st, 1, nx::kOpGetEqual, kTermsFile, 0);
    NxUnlock(nx::kOpUnlockAll, h, 0);
    return kPkStay;
  }
  const int32_t shown = EditCVBal(customer_ ? kCVBalSideCustomer : kCVBalSideVendor, h, Handle(kSlotOpenItems),
                                  Handle(kSlotAcct), &terms, &rec);
  if (shown != 0) ToScreen();
  savedCopy_.Assign(rec);
  NxUnlock(nx::kOpUnlockAll, h, 0);
  // A posting rewrote the record: a later save compares with it as it is now.
  KeyOf(key, rec.code);
  TagCustVend now{};
  if (Ok(NxRead(nx::kOpGetEqual, h, key, &now, sizeof now)) && std::memcmp(&now, &rec, sizeof now) == 0) Remember();
  return kPkStay;
}

int32_t CustVendScreen::NotesKey() {
  const int32_t r = Save();
  if (r == kPkStay || r == kPkCursorPlaced) return r;
  char name[kNoteNameSize + 1] = {};
  std::memcpy(name, Rec().noteFileName, sizeof Rec().noteFileName);
  const bool formed = PkTextIsBlank(name);
  NoteFileEdit(name, CodeField().c_str(), customer_ ? kCustomerFile : kVendorFile);
  CodeExit();
  std::memcpy(Rec().noteFileName, name, sizeof Rec().noteFileName);
  // A name formed now is saved at once: left for a later save, it would be
  // lost when the form is left without one, and the next note would start a
  // second, empty file. Refused, it waits for the next save.
  if (formed && !PkTextIsBlank(name)) Save();
  return kPkStay;
}

int32_t CustVendScreen::NoteNameKey() {
  const int32_t r = Save();
  if (r == kPkStay || r == kPkCursorPlaced) return r;
  EditNoteName(Rec().noteFileName, CodeField().c_str(), customer_ ? kCustomerFile : kVendorFile);
  return kPkStay;
}

int32_t CustVendScreen::DialKey() {
  FromScreen();
  EditDialer(&Rec());
  return kPkStay;
}

int32_t CustVendScreen::DefaultsKey() {
  const int32_t r = EditCustVendDefaults(&form, customer_ ? 1 : 0);
  FromScreen();
  LoadDefaults(Handle(kSlotGnrl));
  if (!NewRecord()) return r;
  // A new record takes the defaults but its fax number, amount and status.
  CustVendTakeDefaults(&Rec(), defaults_);
  ToScreen();
  return r;
}

int32_t CustVendScreen::Vend1099Key() {
  const int32_t r = Save();
  if (r != kPkStartOver) return r;
  EnableDelete(true);
  return EditVendor1099(FileHandle(), &Rec()) == kPkKeyEsc ? kPkStay : kPkStartOver;
}

int32_t CustVendScreen::MailMergeKey() {
  const int32_t r = Save();
  if (r != kPkEnd && r != kPkStartOver) return r;
  const std::string code = CodeField();
  if (code.empty()) return r;
  const int result = customer_ ? CustomerMailMerge(code.c_str()) : VendorMailMerge(code.c_str());
  char key[nx::kMaxKeyLength];
  KeyOf(key, code.c_str());
  TagCustVend now{};
  // The merge program may have changed the record: the screen shows it as on file.
  if (Ok(NxRead(nx::kOpGetEqual, FileHandle(), key, &now, sizeof now))) {
    Rec() = now;
    Remember();
    savedCopy_.Assign(Rec());
    ToScreen();
  }
  return result;
}

// No save first: the report reads the customer as on file.
int32_t CustVendScreen::BackordersKey() {
  const std::string code = CodeField();
  char params[kParamStringSize + 1] = {};
  ReportParams p(params, sizeof params);
  const bool built = p.Add("output", "screen", true) && p.Add("input", "default", false) &&
                     p.AddNumber("sortby", 2, false) && p.Add("cpbeg", code.c_str(), false) &&
                     p.Add("cpend", code.c_str(), false);
  if (!built) {
    MsgShow(kMsgCVCodeNotPassable, 1);
    return kPkStay;
  }
  return MenuCommandRun(kCmdCVBackorders, params) == -1 ? kPkStay : kPkGoOn;
}

int32_t CustVendScreen::InvoiceKey() {
  if (PkChoiceGet(Fields(), kCVFieldMethod) == kChoiceCash) {
    MsgShow(kMsgCVCashInvoice, 1);
    return kPkStay;
  }
  const std::string code = CodeField();
  char params[kParamStringSize + 1] = {};
  TranParams p(params, sizeof params);
  if (!p.Add("cvno", code.c_str(), true)) {
    MsgShow(kMsgCVCodeNotPassable, 1);
    return kPkStay;
  }
  return MenuCommandRun(kCmdCVInvoices, params) == -1 ? kPkStay : kPkGoOn;
}

int32_t CustVendScreen::TransKey() {
  if (PkChoiceGet(Fields(), kCVFieldMethod) != kChoiceOpen) {
    PkBeep();
    return kPkStay;
  }
  const std::string code = CodeField();
  if (customer_)
    FlyCustHistory(code.c_str(), Handle(kSlotHistSummary), Handle(kSlotHistDetail), 6, 3, 8, kHistoryWidth);
  else
    FlyVendHistory(code.c_str(), Handle(kSlotHistSummary), Handle(kSlotHistDetail), 6, 3, 8, kHistoryWidth);
  return kPkStay;
}

int32_t CustVendScreen::ShipToKey() {
  const int32_t r = Save();
  if (r != kPkStartOver) return r;
  const int file = customer_ ? kCustomerFile : kVendorFile;
  char key[nx::kMaxKeyLength];
  KeyOf(key, Rec().code);
  TagCustVend now{};
  const int16_t st = NxRead(nx::kOpGetEqual, FileHandle(), key, &now, sizeof now);
  if (!Ok(st)) {
    MsgDbError(st, 1, nx::kOpGetEqual, file, 0);
    return kPkStay;
  }
  Rec() = now;
  Remember();
  EnableDelete(true);
  const int addressFile = customer_ ? kCustAddressFile : kVendAddressFile;
  ::FileHandle addresses;
  if (addresses.Open(addressFile, nx::kModeNormal, OpenReport::kAll) != 0) return kPkStay;
  AltAddressRec work{};
  EditAlternative(1, Rec().code, addresses.get(), &work, 4, 5, 13, 68, addressFile, 1, 1);
  return kPkStay;
}

int32_t CustVendScreen::ChangeCodeKey() {
  const int32_t r = Save();
  if (r == kPkStay || r == kPkCursorPlaced) return r;
  const int16_t h = FileHandle();
  SearchReplaceCode(customer_ ? kCustomerFile : kVendorFile, h, CodeField().c_str());
  // A caller's record is shown again when the form starts over: under its new
  // code, which the handle is left on, or the old one would be taken for a
  // new record and written again.
  if (Caller()) {
    uint32_t at = 0;
    TagCustVend now{};
    if (NxPosition(nx::kOpGetPosition, h, &at) == nx::kOk && Ok(NxRead(nx::kOpGetDirect, h, &at, &now, sizeof now)) &&
        std::memcmp(now.code, Rec().code, kCodeChars) != 0)
      Rec() = now;
  }
  return kPkStartOver;
}
