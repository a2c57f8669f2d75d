/*
 * Checks a customer or vendor record before it is stored or removed, and deletes the rows that
 * hang on it. Collect goes through the form's accounts and codes first, moves the form into the
 * record, then applies the rules for inactive records and for a changed balance method. Removable
 * decides for inactive saves, deletes and purges alike; DeleteRowsOf clears history, addresses, a
 * vendor's 1099 totals and the user-defined values. savedCopy_ is brought up to date after a
 * successful save. A delete and a purge share these steps but differ in what they ask.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "maint/notes/notes.h"
#include "core/txnscope.h"
#include "maint/custvend/custvend_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/interfaceaccts.h"
#include "records/account_record.h"
#include "records/altaddress_record.h"
#include "records/history_record.h"
#include "records/openinvoice_record.h"

namespace {

constexpr int kCodeChars = 10;
constexpr int kOpOpen = -100;
constexpr int kChoiceCash = 3;
constexpr int kFieldMethod = kCVFieldMethod;
constexpr int kEntityCustomer = 2, kEntityVendor = 3;
constexpr char kContinueCancel[] = "\x01 Continue,Cancel";

// A record longer than the buffer counts as read too: its leading bytes, with the code, are there.
bool Ok(int16_t st) { return st == nx::kOk || st == nx::kDataBufferLength; }
bool Missing(int16_t st) { return st == nx::kKeyNotFound || st == nx::kEndOfFile; }

// The code as its files key it.
std::string KeyCode(const char* code) {
  // Ten characters come back whatever the code's length, so comparing the first ten bytes of a row
  // cannot match a longer code that merely starts the same.
  char out[kCodeChars + 1] = {};
  CustVendCodeForm(out, std::string_view(code, strnlen(code, kCodeChars)));
  return std::string(out, kCodeChars);
}

// Deletes every record whose first 10 bytes are the code, walking key 0.
int16_t DeleteRows(int16_t handle, const std::string& code, int length) {
  std::vector<uint8_t> rec(length, 0);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, code.data(), code.size());
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, handle, key, rec.data(), length);
  while (Ok(st) && std::memcmp(rec.data(), code.data(), code.size()) == 0) {
    st = NxWrite(nx::kOpDelete, handle, nullptr, rec.data(), length);
    if (st != nx::kOk) return st;
    // The search starts again from the bare code, whatever the last read left in key, and finds
    // the next row still on file.
    std::memset(key, 0, sizeof key);
    std::memcpy(key, code.data(), code.size());
    st = NxRead(nx::kOpGetGreaterOrEqual, handle, key, rec.data(), length);
  }
  // Reaching another code's row or the end of the file is the normal end; other statuses go back
  // to the caller.
  return Ok(st) || Missing(st) ? int16_t(0) : st;
}

bool HasAmounts(const TagCustVend& r) {
  return !PkIsZero(r.periodStartBalance) || !PkIsZero(r.periodDebits) || !PkIsZero(r.periodCredits) ||
         !PkIsZero(r.balance);
}

bool HasHistory(const TagCustVend& r) {
  for (int i = 0; i <= 2; ++i)
    if (r.historyInvoiceCounts[i] || r.historySecondCounts[i] || !PkIsZero(r.historySales[i]) ||
        !PkIsZero(r.historyCosts[i]) || !PkIsZero(r.historyPayments[i]))
      return true;
  return false;
}

// 1 when a 1099 total of the vendor is not zero, 0 when none, -1 after a
// read failure (shown).
int AmountsExist(int16_t handle, const std::string& code) {
  TagVendPmt p{};
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, code.data(), code.size());
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, handle, key, &p, sizeof p);
  for (; Ok(st) && std::memcmp(p.vendorCode, code.data(), code.size()) == 0;
       st = NxRead(nx::kOpGetNext, handle, key, &p, sizeof p))
    if (!PkIsZero(p.amount)) return 1;
  if (Ok(st) || Missing(st)) return 0;
  MsgDbError(st, 1, nx::kOpGetEqual, kVendPaymentFile, 0);
  return -1;
}

}  // namespace

// 0 lets the caller go on, 1 refuses and -1 is a failure already shown. For a delete the user may
// choose Continue, which turns 1 into 0; otherwise amounts refuse outright.
int Vend1099Check(const TagCustVend* vendor, bool deleting) {
  FileHandle file;
  if (const int st = file.Open(kVendPaymentFile); st != 0) {
    MsgDbError(st, 1, kOpOpen, kVendPaymentFile, 0);
    return -1;
  }
  int r = AmountsExist(file.get(), KeyCode(vendor->code));
  if (r == 1) {
    if (deleting) {
      int choice = 1;
      r = MsgAsk(kMsgCV1099DeleteQuestion, 1, &choice, kContinueCancel) == 0 && choice == 1 ? 0 : 1;
    } else {
      MsgShow(kMsgCV1099Amounts, 1);
    }
  }
  return r;
}

int Vend1099Delete(const TagCustVend* vendor, int16_t handle) {
  FileHandle file;
  if (const int st = file.Use(handle, kVendPaymentFile); st != 0) {
    MsgDbError(st, 1, kOpOpen, kVendPaymentFile, 0);
    return st;
  }
  const int16_t st = DeleteRows(file.get(), KeyCode(vendor->code), kVendPmtRecordSize);
  if (st != 0) MsgDbError(st, 1, nx::kOpDelete, kVendPaymentFile, 0);
  return st;
}

// One read settles it: the first row at or after the code either carries it or no row does. Gives
// 1, 0, or the negated status after a failure, so callers that test for not zero also stop on an
// error.
int CustVendScreen::OpenItemsExist(const char* code) {
  const std::string key = KeyCode(code);
  char buffer[nx::kMaxKeyLength] = {};
  std::memcpy(buffer, key.data(), key.size());
  uint8_t item[kOpenInvoiceSize] = {};
  const int16_t st = NxRead(nx::kOpGetGreaterOrEqual, Handle(kSlotOpenItems), buffer, item, sizeof item);
  if (Ok(st)) return std::memcmp(item, key.data(), key.size()) == 0 ? 1 : 0;
  if (Missing(st)) return 0;
  MsgDbError(st, 1, nx::kOpGetGreaterOrEqual, customer_ ? kOIFileReceivables : kOIFilePayables, 0);
  return -st;
}

// With ask false the refusals here show no message and the history question is skipped, so history
// alone does not stop a purge. The checks on the record itself come first and the file reads after
// them.
bool CustVendScreen::Removable(bool deleting, bool ask) {
  const TagCustVend& r = Rec();
  if (PkTextIsBlank(std::string(r.code, strnlen(r.code, sizeof r.code)).c_str())) {
    if (ask) MsgShow(Msg(kMsgCVCodeMissing), 1);
    return false;
  }
  if (HasAmounts(r)) {
    if (ask) MsgShow(kMsgCVHasBalance, 1);
    return false;
  }
  if (ask && HasHistory(r)) {
    int choice = 1;
    if (MsgAsk(kMsgCVHistoryQuestion, 1, &choice, kContinueCancel) != 0 || choice != 1) return false;
  }
  const int items = OpenItemsExist(r.code);
  if (items > 0 && ask) MsgShow(Msg(kMsgCVOpenItems), 1);
  if (items != 0) return false;
  if (!customer_ && r.vendor1099 == 'Y') {
    if (ask) return Vend1099Check(&r, deleting) == 0;
    ::FileHandle file;
    if (file.Open(kVendPaymentFile) != 0) return false;
    return AmountsExist(file.get(), KeyCode(r.code)) == 0;
  }
  return true;
}

// Gives 0 when the save may go on. kPkCursorPlaced puts the cursor on the refused field, and
// kPkStay holds the form where no single field is to be corrected.
int32_t CustVendScreen::Collect() {
  FieldTableEntry* f = Fields();
  auto refuse = [&](int message, int field) {
    if (message) MsgShow(message, 1);
    PkFieldCursor(f, field);
    return kPkCursorPlaced;
  };
  const int defaultField = F(kCFieldDefaultAcct, kVFieldDefaultAcct);
  const int controlField = F(kCFieldControlAcct, kVFieldControlAcct);
  if (customer_ && InterfaceModeGet() == 'C') {
    const std::string dept = PkFieldText(f, kCFieldDepartment);
    if (dept.empty()) return refuse(kMsgCVDepartmentMissing, kCFieldDepartment);
    TagAccount a{};
    if (!DeptAcctCheck(Handle(kSlotAcct), dept.c_str(), &a)) return refuse(0, kCFieldDepartment);
  }
  const std::string defaultAcct = PkFieldText(f, defaultField);
  const std::string control = PkFieldText(f, controlField);
  if (!defaultAcct.empty() && defaultAcct == control) return refuse(Msg(kMsgCVSameAccounts), defaultField);
  TagAccount a{};
  if (control.empty()) return refuse(kMsgCVAccountMissing, controlField);
  if (!AcctReadActive(Handle(kSlotAcct), control.c_str(), &a)) return refuse(kMsgCVAccountNotOnFile, controlField);
  if (a.accountClass == kAcctClassGroup) return refuse(kMsgCVGroupAccount, controlField);
  if (!defaultAcct.empty()) {
    if (!AcctReadActive(Handle(kSlotAcct), defaultAcct.c_str(), &a)) return refuse(kMsgCVAccountNotOnFile, defaultField);
    if (a.accountClass == kAcctClassGroup) return refuse(kMsgCVGroupAccount, defaultField);
    if (AcctUsedByCustVend(defaultAcct.c_str(), &iface_)) return refuse(0, defaultField);
  }
  if (!customer_) {
    bool accepted = false;
    int16_t status = 0;
    const std::string second = PkFieldText(f, kVFieldSecondAcct);
    AcctEntryValidate(second.c_str(), &accepted, &status, Handle(kSlotAcct), &iface_, true, false, true);
    if (!accepted) return refuse(0, kVFieldSecondAcct);
  }
  // Cash needs neither a tax nor a terms code. For the other methods an empty field is refused
  // here, since TaxExit and TermsExit let an empty code pass.
  if (PkChoiceGet(f, kFieldMethod) != kChoiceCash) {
    const int tax = F(kCFieldTax, kVFieldTax), terms = F(kCFieldTerms, kVFieldTerms);
    if (PkFieldText(f, tax).empty()) return refuse(kMsgCVTaxMissing, tax);
    if (TaxExit() != kPkGoOn) return refuse(0, tax);
    if (PkFieldText(f, terms).empty()) return refuse(kMsgCVTermsMissing, terms);
    if (TermsExit() != kPkGoOn) return refuse(0, terms);
  }
  if (MessageCheck() != kPkGoOn) return refuse(0, F(kCFieldMessage, kVFieldMessage));
  // The checks above read the fields, so a refusal there leaves the record as it was; the ones
  // below need the record's new values.
  FromScreen();
  // Every save of an inactive record, not only the one that sets the flag.
  if (Rec().activeFlag == kCustVendInactive && !Removable(false)) return kPkStay;
  if (!NewRecord()) {
    const char now = Rec().balanceMethod;
    // Two changes lead to the question about open items: from open item to either other method,
    // and from balance forward to cash. Cash to open item asks nothing.
    const bool leaveOpen = Saved().IsOpenItem() && now != kBalanceOpenItem;
    const bool toCash = !leaveOpen && Saved().IsBalanceForward() && now == kBalanceCash;
    if (leaveOpen || toCash) {
      const int items = OpenItemsExist(Rec().code);
      if (items < 0) return kPkStay;
      if (items > 0) {
        int choice = 1;
        if (MsgAsk(Msg(kMsgCVMethodOpenItems), 1, &choice, "\x01 Continue,Cancel,F1 Help") != 0 || choice != 1)
          return refuse(0, kFieldMethod);
      }
    }
  }
  return 0;
}

// The user-defined values and the comparison copy follow the record: both change once the frame
// reports the save done, not after a refusal.
int32_t CustVendScreen::Save() {
  const int32_t r = MaintFrame::Save();
  if (r == kPkEnd || r == kPkStartOver) {
    // An all-empty set deletes the value record.
    Udf().Save();
    savedCopy_.Assign(Rec());
  }
  return r;
}

int32_t CustVendScreen::DeleteChecks() { return Removable(true) ? 0 : kPkStay; }

// Stops at the first failure and returns its status, leaving the later files untouched; 0 means
// the rows are gone.
int16_t CustVendScreen::DeleteRowsOf(const TagCustVend& record) {
  const std::string code = KeyCode(record.code);
  int16_t st = DeleteRows(Handle(kSlotHistDetail), code, kHistDetailSize);
  if (st == 0) st = DeleteRows(Handle(kSlotHistSummary), code, kHistSummarySize);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpDelete, customer_ ? kCustHistoryFile : kVendHistoryFile, 0);
    return st;
  }
  ::FileHandle addresses;
  const int addressFile = customer_ ? kCustAddressFile : kVendAddressFile;
  if (const int open = addresses.Open(addressFile); open != 0) {
    MsgDbError(open, 1, kOpOpen, addressFile, 0);
    return static_cast<int16_t>(open);
  }
  st = DeleteRows(addresses.get(), code, kAltAddressRecordSize);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpDelete, addressFile, 0);
    return st;
  }
  if (!customer_) {
    st = static_cast<int16_t>(Vend1099Delete(&record));
    if (st != 0) return st;
  }
  // No value record counts as success; a status comes back just when one was found and its delete
  // failed.
  return udf_.Find(record.code) && !udf_.Delete() ? udf_.FailStatus() : 0;
}

// Keeps a copy, as the note file is dealt with after the frame's delete, when Rec() may hold
// something else.
int16_t CustVendScreen::DeleteRelated() {
  deletedRecord_ = Rec();
  const int16_t st = DeleteRowsOf(deletedRecord_);
  deleted_ = st == 0;
  return st;
}

// deleted_ is cleared on both sides, so an earlier delete cannot touch a note file now. The note's
// turn comes when the rows were deleted and the frame reports success too.
int32_t CustVendScreen::Delete() {
  deleted_ = false;
  const int32_t r = MaintFrame::Delete();
  if (deleted_ && (r == kPkEnd || r == kPkStartOver)) AfterDelete(deletedRecord_, false);
  deleted_ = false;
  return r;
}

// A purge removes the note file without a question; a single delete asks.
int32_t CustVendScreen::AfterDelete(const TagCustVend& deleted, bool purging) {
  char name[kNoteNameSize + 1] = {};
  std::memcpy(name, deleted.noteFileName, sizeof deleted.noteFileName);
  if (purging) NoteFileDelete(name);
  else NoteFileDeleteAsk(name);
  return 0;
}

// Inactive records without a balance, open items or 1099 amounts go, each
// with its related rows and its audit entry in one transaction.
bool CustVendScreen::PurgeKeeps() { return !Removable(true, false); }

int16_t CustVendScreen::PurgeRelated() { return DeleteRowsOf(Rec()); }

// Takes the note file's name from Rec(), which must still hold the purged record.
void CustVendScreen::PurgeDone() { AfterDelete(Rec(), true); }
