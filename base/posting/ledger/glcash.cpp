// GL transactions of cash transactions (journal "CH"), and the line builders
// cash posting shares.
#include <cstdio>
#include <cstring>

#include <nexdb/nexdb.h>
#include <nexdb/status.h>
#include <panelkit/text.h>
#include <panelkit/util.h>

#include "core/dberror.h"
#include "posting/ledger/basegl.h"

namespace {

// Turns a cash transaction into a GL header and balancing lines. CashTransaction inserts the
// header first, since each line copies its journal code, number and date. A transaction from the
// GL source then gets one line per distribution line on file; others get a control line for amount
// plus discount and a discount line. The bank line comes last, on the side opposite the control or
// distribution lines. A deposit of 98 with a discount of 2 gives a credit of 100 and debits of 2
// and 98.
constexpr int kCutFirst = 13;
constexpr char kCashJournal[] = "CH";

// Clears the whole field first and copies at most size - 1 characters, so the result ends in a
// NUL. A null source leaves the field empty.
void CopyText(char* dst, size_t size, const char* src) {
  std::memset(dst, 0, size);
  if (src) std::memcpy(dst, src, strnlen(src, size - 1));
}

// Journal code, number and date of a line from its GL header.
void LineFromHeader(TagLedgerDetail* out, const TagGLHeader* header) {
  std::memcpy(out->journalCode, header->journalCode, sizeof out->journalCode);
  std::memcpy(out->transNumber, header->transNumber, sizeof out->transNumber);
  out->date = header->transDate;
}

// Decides the side of every line built for a cash transaction here: any check mode other than
// deposit counts as money going out.
bool MoneyComesIn(const TagCashHeader* cash) { return cash->checkMode == kCashModeDeposit; }

// Decides which accounts are used, not which side. A receivables transaction that is not a deposit
// still goes to the receivables side's accounts, but its control line is a debit.
bool IsReceipt(const TagCashHeader* cash) { return cash->source == kCashSourceReceivables; }

// The control line; *own tells whether its account is the party's own (the
// party is on file), blank or not.
void ControlLineBuild(const char* description, const InterfacePref* interface, TagLedgerDetail* out,
                      const TagGLHeader* header, const TagCashHeader* cash, int16_t custHandle, int16_t vendHandle,
                      bool* own) {
  std::memset(out, 0, sizeof *out);
  LineFromHeader(out, header);
  CopyText(out->description, sizeof out->description, description);
  // The party's account is cleared of the discount as well as the money: 98 paid with a discount
  // of 2 clears 100. CashDiscountLine books the 2 on the other side.
  out->amount = cash->amount + cash->discount;
  bool receipt = IsReceipt(cash);
  *own = CashCustVendAcct(out->account, cash, receipt ? custHandle : vendHandle) != 0;
  // The interface account stands in only when no party was found. A party's blank account stays
  // blank here, so that CashTransaction can refuse it instead of booking elsewhere.
  if (!*own)
    CopyText(out->account, sizeof out->account, interface->accounts[receipt ? kIfaceReceivables : kIfacePayables]);
  out->side = MoneyComesIn(cash) ? kGLSideCredit : kGLSideDebit;
}

}  // namespace

// Joins two texts with a hyphen after trimming trailing blanks, cutting the first to kCutFirst
// characters so the second keeps room: "Office supplies" and "1042" give "Office suppli-1042". The
// result is cut to size. A null argument or zero size leaves out untouched.
void GLLineDescription(char* out, size_t size, const char* first, const char* second) {
  if (!out || !first || !second || size == 0) return;
  std::memset(out, 0, size);
  char a[128] = {}, b[128] = {};
  std::strncpy(a, first, sizeof a - 1);
  std::strncpy(b, second, sizeof b - 1);
  PkTextNormalize(a, kPkTrimTrailing);
  PkTextNormalize(b, kPkTrimTrailing);
  char format[16];
  // This call only writes the format "%.13s-%s"; the doubled percent signs come out single.
  std::snprintf(format, sizeof format, "%%.%ds-%%s", kCutFirst);
  std::snprintf(out, size, format, a, b);
}

// Returns 0 on completion, unlike the line builders below, where 1 means a line was built. The
// transaction number stays zero here.
int CashGLHeaderInit(const char* reference, int32_t date, TagGLHeader* out) {
  std::memset(out, 0, sizeof *out);
  PkTextPadCopy(out->journalCode, kCashJournal, kJournalCodeChars);
  CopyText(out->reference, sizeof out->reference, reference);
  out->postedFlag = kGLNotPosted;
  out->deletedFlag = 'N';
  out->reversingFlag = 'N';
  out->transDate = date;
  out->secondDate = date;
  return 0;
}

// Returns 1 for a built line and 0 for a zero amount, which leaves *out cleared. Callers must test
// the result before inserting. A negative amount keeps its sign and the given side.
int GLLineBuild(char side, const char* account, const char* description, double amount, TagLedgerDetail* out,
                const TagGLHeader* header) {
  std::memset(out, 0, sizeof *out);
  if (PkIsZero(amount)) return 0;
  LineFromHeader(out, header);
  CopyText(out->account, sizeof out->account, account);
  CopyText(out->description, sizeof out->description, description);
  out->side = side;
  out->amount = amount;
  return 1;
}

// Returns 1 when the party was read and its control account copied. On 0, as for a GL payee or a
// blank code, account is left as it was and the caller supplies another.
int CashCustVendAcct(char* account, const TagCashHeader* cash, int16_t handle) {
  if (cash->payeeType == kCashPayeeGL || PkTextIsBlank(cash->custVendCode)) return 0;
  int file = cash->payeeType == kCashPayeeCustomer ? kCustomerFile : kVendorFile;
  int16_t keyPath = 0, lock = 0;
  NxGetDefaults(handle, &keyPath, &lock);
  NxSetDefaults(handle, 0, -1);
  char kb[nx::kMaxKeyLength] = {};
  std::memcpy(kb, cash->custVendCode, sizeof cash->custVendCode);
  TagCustVend party{};
  int16_t st = NxRead(nx::kOpGetEqual, handle, kb, &party, sizeof party);
  // The caller's key path is put back before the status is looked at, so both the found and the
  // not found return leave it restored.
  NxSetDefaults(handle, keyPath, -1);
  if (st != nx::kOk) {
    if (st != nx::kKeyNotFound && st != nx::kEndOfFile) MsgDbError(st, 1, nx::kOpGetEqual, file, 0);
    return 0;
  }
  // A party on file answers for its own account, also a blank one: posting
  // it elsewhere would part the ledger from the party's open items.
  CopyText(account, sizeof party.controlAccount, party.controlAccount);
  return 1;
}

// Returns 1 even when amount and discount come to zero, so a caller that wants no empty line must
// check the amount itself.
int CashControlLine(const char* description, const InterfacePref* interface, TagLedgerDetail* out,
                    const TagGLHeader* header, const TagCashHeader* cash, int16_t custHandle, int16_t vendHandle) {
  bool own = false;
  ControlLineBuild(description, interface, out, header, cash, custHandle, vendHandle, &own);
  return 1;
}

// Takes the side opposite the control line, and like it returns 1 for a zero amount too.
int CashDiscountLine(const char* description, const InterfacePref* interface, TagLedgerDetail* out,
                     const TagGLHeader* header, const TagCashHeader* cash) {
  std::memset(out, 0, sizeof *out);
  LineFromHeader(out, header);
  CopyText(out->description, sizeof out->description, description);
  out->amount = cash->discount;
  CopyText(out->account, sizeof out->account,
           interface->accounts[IsReceipt(cash) ? kIfaceReceiptDiscounts : kIfacePaymentDiscounts]);
  out->side = MoneyComesIn(cash) ? kGLSideDebit : kGLSideCredit;
  return 1;
}

bool CBaseGL::CashInitGLHeader(TagCashHeader& h) {
  char number[sizeof h.transNumber + 1] = {};
  std::memcpy(number, h.transNumber, sizeof h.transNumber);
  CashGLHeaderInit(number, h.transDate, GetHdrPtr());
  TagGLHeader* header = GetHdrPtr();
  CopyText(header->reference, kTransNumberChars + 1, number);
  CopyText(header->sourceNumber, kTransNumberChars + 1, number);
  InsertHeader();
  return true;
}

// Books the distribution lines of a GL source transaction on the side opposite the bank line. All
// of them share one description made from payee and check number; lines with a zero amount are
// skipped.
bool CBaseGL::CashCreateDetail(TagCashHeader& h) {
  char payee[sizeof h.payee.name + 1] = {}, check[sizeof h.checkNumber + 1] = {};
  std::memcpy(payee, h.payee.name, sizeof h.payee.name);
  std::memcpy(check, h.checkNumber, sizeof h.checkNumber);
  char description[sizeof(TagLedgerDetail::description)];
  GLLineDescription(description, sizeof description, payee, check);
  char side = MoneyComesIn(&h) ? kGLSideCredit : kGLSideDebit;

  char kb[nx::kMaxKeyLength] = {};
  std::memcpy(kb, &h, kCashKeySize);
  TagCashDetail line{};
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, DtlHdl(), kb, &line, sizeof line);
  while (st == nx::kOk && std::memcmp(line.recurCode, h.recurCode, sizeof h.recurCode) == 0 &&
         std::strncmp(line.transNumber, h.transNumber, sizeof h.transNumber) == 0) {
    char account[sizeof line.account + 1] = {};
    std::memcpy(account, line.account, sizeof line.account);
    if (GLLineBuild(side, account, description, line.amount, GetDtlPtr(), GetHdrPtr()) && !InsertDetail())
      return false;
    st = NxRead(nx::kOpGetNext, DtlHdl(), kb, &line, sizeof line);
  }
  if (st == nx::kOk || st == nx::kEndOfFile) return true;
  MsgDbError(st, 1, nx::kOpGetNext, kCashLineFile, 0);
  return false;
}

bool CBaseGL::CashTransaction(TagCashHeader& h) {
  CashInitGLHeader(h);
  char payee[sizeof h.payee.name + 1] = {};
  std::memcpy(payee, h.payee.name, sizeof h.payee.name);
  if (h.source == kCashSourceGL) {
    if (!CashCreateDetail(h)) return false;
  } else {
    char number[sizeof h.transNumber + 1] = {};
    std::memcpy(number, h.transNumber, sizeof h.transNumber);
    char description[sizeof(TagLedgerDetail::description)];
    GLLineDescription(description, sizeof description, payee, number);
    // The control line takes amount and discount: a receipt of 0 with a
    // discount still clears the discount from the party's account.
    bool own = false;
    ControlLineBuild(description, GetInterface(), GetDtlPtr(), GetHdrPtr(), &h, CustHdl(), VendHdl(), &own);
    if (!PkIsZero(GetDtlPtr()->amount)) {
      if (own && PkTextIsBlank(GetDtlPtr()->account)) return RefuseBlankPartyAccount(IsReceipt(&h), h.custVendCode);
      if (!InsertDetail()) return false;
    }
    // Control, discount and bank lines are built in the same detail buffer, so each must be
    // inserted before the next is built.
    CashDiscountLine(description, GetInterface(), GetDtlPtr(), GetHdrPtr(), &h);
    if (!PkIsZero(GetDtlPtr()->amount) && !InsertDetail()) return false;
  }
  char check[sizeof h.checkNumber + 1] = {};
  std::memcpy(check, h.checkNumber, sizeof h.checkNumber);
  char description[sizeof(TagLedgerDetail::description)];
  GLLineDescription(description, sizeof description, payee, check);
  char bank[sizeof h.bankAccount + 1] = {};
  std::memcpy(bank, h.bankAccount, sizeof h.bankAccount);
  // No amount, no bank line; with nothing else either, nothing is booked.
  if (GLLineBuild(MoneyComesIn(&h) ? kGLSideDebit : kGLSideCredit, bank, description, h.amount, GetDtlPtr(),
                  GetHdrPtr()) &&
      !InsertDetail())
    return false;
  // Only a GL source needs the check, because its distribution lines are entered separately from
  // the amount. Otherwise amount plus discount on one side meets the discount and the amount on
  // the other by construction.
  return h.source != kCashSourceGL || Balanced(h);
}

// A distribution whose lines do not come to the amount (one left unfinished
// while the ledger was off, then met by the verify that puts it on line)
// would book one side alone: it is refused, naming the transaction.
bool CBaseGL::Balanced(const TagCashHeader& h) {
  double debits = 0, credits = 0;
  for (const TagLedgerDetail& l : GetLines()) (l.side == kGLSideDebit ? debits : credits) += l.amount;
  if (PkIsZero(debits - credits)) return true;
  SetError(kGLErrUnbalanced, kCashLineFile);
  // The distribution sits opposite the bank line, on the credit side for a deposit. A payment of
  // 100 with lines of 60 and 30 has debits of 90 and credits of 100, and the message names 90.00
  // against 100.00.
  const double lines = MoneyComesIn(&h) ? credits : debits;
  char number[sizeof h.transNumber + 1] = {};
  std::memcpy(number, h.transNumber, sizeof h.transNumber);
  std::snprintf(errorText_, sizeof errorText_, "The lines of cash transaction %s come to %.2f, not to its amount %.2f.",
                PkTextTrim(number), PkRound(lines), PkRound(h.amount));
  return false;
}

bool CBaseGL::UpdateFromCashTran(TagCashHeader& h) {
  if (!IsOnLine()) return true;
  TagCashHeader copy{};
  // The recurring code part of the key stays zero and only the number is taken from h, so
  // h.recurCode plays no part in the lookup.
  char key[kCashKeySize] = {};
  std::memcpy(key + sizeof h.recurCode, h.transNumber, sizeof h.transNumber);
  GLUpdateSource src;
  src.hdrFile = kCashHeaderFile;
  src.dtlFile = kCashLineFile;
  src.detailKeyPath0 = false;
  src.copy = &copy;
  src.copySize = sizeof copy;
  src.key = key;
  src.keySize = sizeof key;
  src.glKeyOffset = offsetof(TagCashHeader, glTranKey);
  // The lines are built from copy, not from the caller's record, and the callback holds it by
  // reference, so it may run only within this call.
  src.build = [&] { return CashTransaction(copy); };
  src.journal = [] { return kCashJournal; };
  src.emptyBooksNothing = true;
  src.what = "Cash transaction";
  src.number.assign(h.transNumber, strnlen(h.transNumber, sizeof h.transNumber));
  return UpdateFrame(src);
}
