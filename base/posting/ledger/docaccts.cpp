// Document totals and the rules by which a document's parts add to them.
#include "posting/ledger/docaccts.h"

#include <cmath>
#include <cstring>

#include "core/dberror.h"
#include "core/syspref.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/interfaceaccts.h"
#include "records/bipocode_record.h"

namespace {

// Keeps running debit and credit totals for one sales or purchasing document and turns them into
// lines of its general ledger transaction. The functions that add a product, tax, payment or other
// part pick slots and sides by document kind and go through TotalAdd, which holds each slot as one
// net amount. In CBaseGL, BiPoDetail reads the document's detail records, adds them to docTotals_
// and writes the lines that need an account of their own. InsertGLAccountTotals then writes the
// net slots, so it must run after everything that adds to them. The insert methods build each line
// in the shared line_ and hand it to InsertDetail.
char OtherSide(char side) { return side == kGLSideDebit ? kGLSideCredit : kGLSideDebit; }

// A slot that was only zero-filled counts as empty, just like one marked kDocSideEmpty, so
// TotalAdd can start from either.
bool SideEmpty(char side) { return side == kDocSideEmpty || side == '\0'; }

// Interface accounts are 11-byte fields that need not end in a NUL.
void SetSlotAccount(TagLedgerDetail& slot, const char (&account)[11]) {
  // The copy length comes from the slot, not from the source, so the slot's account field may be
  // at most 12 bytes; a longer one would read past the 11-byte interface field.
  std::memcpy(slot.account, account, sizeof slot.account - 1);
  slot.account[sizeof slot.account - 1] = '\0';
}

// The control side of a purchasing document goes to the offset slot when it
// pays against its own account.
int ControlSlot(bool offset) { return offset ? kDocSlotOffset : kDocSlotControl; }

// An amount the party owes or is owed, booked against one slot: the control
// account takes the other side.
void AgainstControl(DocAcctTotals* t, int kind, bool offset, double amount, int slot) {
  // Each kind books the same amount once on each side, so the document stays in balance. A tax of
  // 8.25 on an invoice debits control 8.25 and credits the slot 8.25; a negative amount swaps both
  // sides in TotalAdd. Only the two purchasing kinds look at offset, and a kind not listed adds
  // nothing.
  switch (kind) {
    case kDocReceiving:
      TotalAdd(t, kGLSideCredit, amount, ControlSlot(offset));
      TotalAdd(t, kGLSideDebit, amount, slot);
      break;
    case kDocPurchaseReturn:
      TotalAdd(t, kGLSideDebit, amount, ControlSlot(offset));
      TotalAdd(t, kGLSideCredit, amount, slot);
      break;
    case kDocInvoice:
      TotalAdd(t, kGLSideDebit, amount, kDocSlotControl);
      TotalAdd(t, kGLSideCredit, amount, slot);
      break;
    case kDocSalesReturn:
      TotalAdd(t, kGLSideDebit, amount, slot);
      TotalAdd(t, kGLSideCredit, amount, kDocSlotControl);
      break;
    default:
      break;
  }
}

}  // namespace

// Nets an amount into one slot, so that a slot holds a single side and an amount that is not
// negative. A null table or a slot number out of range is ignored.
void TotalAdd(DocAcctTotals* totals, char side, double amount, int slot) {
  if (!totals || slot < 0 || slot >= kDocTotalSlots) return;
  TagLedgerDetail& s = totals->slot[slot];
  // A negative amount is the same as a positive one on the other side: -20 debit becomes 20
  // credit. Turning it here lets the code below compare sides and work with positive numbers only.
  if (amount < 0) {
    amount = -amount;
    side = OtherSide(side);
  }
  if (SideEmpty(s.side)) {
    s.side = side;
    s.amount = amount;
  } else if (s.side == side) {
    s.amount += amount;
  } else {
    // The opposite side reduces the balance and takes it over when it is larger. A slot with 100
    // debit that gets 130 credit goes to -30, which is then stored as 30 credit.
    s.amount -= amount;
    if (s.amount < 0) {
      s.side = OtherSide(s.side);
      s.amount = -s.amount;
    }
  }
  // A slot that nets to zero loses its side, so the next amount sets it afresh, and a tiny
  // floating-point remainder does not linger as a balance.
  if (PkIsZero(s.amount)) {
    s.side = kDocSideEmpty;
    s.amount = 0.0;
  }
}

// With an interface record the whole table is cleared and the slot accounts are filled in; without
// one, the accounts already there stay and only sides and amounts are reset. The control slot gets
// the receivables account for billing and the payables account otherwise. The offset, code and tax
// slots get no account here.
void DocTotalsInit(DocAcctTotals* totals, const InterfacePref* iface, bool billing) {
  if (!totals) return;
  if (iface) {
    std::memset(totals, 0, sizeof *totals);
    SetSlotAccount(totals->slot[kDocSlotControl], iface->accounts[billing ? kIfaceReceivables : kIfacePayables]);
    SetSlotAccount(totals->slot[kDocSlotCash], iface->accounts[kIfaceCash]);
    SetSlotAccount(totals->slot[kDocSlotInventory], iface->accounts[kIfaceInventory]);
    SetSlotAccount(totals->slot[kDocSlotCostOfSales], iface->accounts[kIfaceCostOfSales]);
    SetSlotAccount(totals->slot[kDocSlotSales], iface->accounts[kIfaceSales]);
    SetSlotAccount(totals->slot[kDocSlotReturns], iface->accounts[kIfaceSalesReturns]);
    SetSlotAccount(totals->slot[kDocSlotFreight], iface->accounts[kIfaceFreight]);
  }
  for (auto& s : totals->slot) {
    s.side = kDocSideEmpty;
    s.amount = 0.0;
  }
}

// Only a receiving or a purchase return can use the offset slot. InsertGLAccountTotals asks the
// same question to choose the account, so both must get the same kind and header, or the amount
// sits in a slot that is not written.
bool DocUsesOffset(int kind, const TagBiPoHeader& header) {
  return (kind == kDocReceiving || kind == kDocPurchaseReturn) && header.onAccount == 'N';
}

// Purchasing kinds move the amount between inventory and the control side and ignore cost. Billing
// kinds book two balanced pairs: an invoice line of 100 with cost 60 debits control 100 and cost
// of sales 60, and credits sales 100 and inventory 60, which is 160 on each side.
void DocTotalsProduct(DocAcctTotals* t, int kind, bool offset, double amount, double cost) {
  switch (kind) {
    case kDocReceiving:
      TotalAdd(t, kGLSideCredit, amount, ControlSlot(offset));
      TotalAdd(t, kGLSideDebit, amount, kDocSlotInventory);
      break;
    case kDocPurchaseReturn:
      TotalAdd(t, kGLSideDebit, amount, ControlSlot(offset));
      TotalAdd(t, kGLSideCredit, amount, kDocSlotInventory);
      break;
    case kDocInvoice:
      TotalAdd(t, kGLSideDebit, amount, kDocSlotControl);
      TotalAdd(t, kGLSideDebit, cost, kDocSlotCostOfSales);
      TotalAdd(t, kGLSideCredit, cost, kDocSlotInventory);
      TotalAdd(t, kGLSideCredit, amount, kDocSlotSales);
      break;
    case kDocSalesReturn:
      TotalAdd(t, kGLSideDebit, amount, kDocSlotReturns);
      TotalAdd(t, kGLSideDebit, cost, kDocSlotInventory);
      TotalAdd(t, kGLSideCredit, cost, kDocSlotCostOfSales);
      TotalAdd(t, kGLSideCredit, amount, kDocSlotControl);
      break;
    default:
      break;
  }
}

// A service has no stock behind it, so there is no cost pair, and purchasing kinds add nothing.
void DocTotalsService(DocAcctTotals* t, int kind, double amount) {
  if (kind == kDocInvoice) {
    TotalAdd(t, kGLSideDebit, amount, kDocSlotControl);
    TotalAdd(t, kGLSideCredit, amount, kDocSlotSales);
  } else if (kind == kDocSalesReturn) {
    TotalAdd(t, kGLSideDebit, amount, kDocSlotReturns);
    TotalAdd(t, kGLSideCredit, amount, kDocSlotControl);
  }
}

void DocTotalsCode(DocAcctTotals* t, int kind, bool offset, double amount) {
  AgainstControl(t, kind, offset, amount, kDocSlotCodes);
}

void DocTotalsTax(DocAcctTotals* t, int kind, bool offset, double tax) {
  AgainstControl(t, kind, offset, tax, kDocSlotTax);
}

void DocTotalsPaid(DocAcctTotals* t, int kind, bool offset, double paid) {
  if (PkIsZero(paid)) return;
  // A purchase order moves no money in the ledger: nothing of it is collected.
  if (kind == kDocPurchaseOrder) return;
  // The payment works against the control balance built by the other parts. An invoice of 100 with
  // 100 paid leaves the control slot empty and 100 debit in cash, so no control line is written
  // for it later.
  if (DocKindIsBilling(kind)) {
    TotalAdd(t, kGLSideDebit, paid, kDocSlotCash);
    TotalAdd(t, kGLSideCredit, paid, kDocSlotControl);
  } else {
    TotalAdd(t, kGLSideDebit, paid, ControlSlot(offset));
    TotalAdd(t, kGLSideCredit, paid, kDocSlotCash);
  }
}

void DocTotalsFreight(DocAcctTotals* t, int kind, double freight) {
  // Freight counts for billing kinds only; on a purchasing document it is ignored, and its freight
  // slot stays empty.
  if (!DocKindIsBilling(kind) || PkIsZero(freight)) return;
  if (kind == kDocSalesReturn) {
    TotalAdd(t, kGLSideDebit, freight, kDocSlotFreight);
    TotalAdd(t, kGLSideCredit, freight, kDocSlotControl);
  } else {
    TotalAdd(t, kGLSideCredit, freight, kDocSlotFreight);
    TotalAdd(t, kGLSideDebit, freight, kDocSlotControl);
  }
}

// Cost is zero for purchasing kinds and non-inventory lines, which makes the cost pair in
// DocTotalsProduct vanish. Otherwise the unit cost is divided by buyFraction and multiplied by the
// shipped quantity, and the result is rounded to 2 places: 24.00 with a fraction of 12 and 5
// shipped gives 10.00. A costing letter other than 'L' or 'S' means average cost.
double DocLineCost(int kind, uint8_t lineType, char costing, const TagProduct& product, double shipped) {
  if (!DocKindIsBilling(kind) || lineType == kLineNonInventory) return 0.0;
  double unit = costing == 'L' ? product.lastCost : costing == 'S' ? product.standardCost : product.averageCost;
  int16_t factor = product.buyFraction;
  return PkRound(PkDivide(unit, static_cast<double>(factor)) * shipped, 2);
}

// Copies the entries that have an account to the front of out, in their order, and returns how
// many there are. Accounts "4000", blank, "4100" give two entries. The caller must provide room
// for every billing entry; what lies behind the returned count is not touched.
int TaxDistCompact(const TagTax& tax, bool billing, TaxDistEntry* out) {
  int n = 0;
  if (billing) {
    for (const TaxDistEntry& e : tax.billing) {
      // The extra zero byte ends the text even when the account fills its whole field.
      char account[sizeof e.account + 1] = {};
      std::memcpy(account, e.account, sizeof e.account);
      if (!PkTextIsBlank(account)) out[n++] = e;
    }
  } else {
    char account[sizeof tax.purchase.account + 1] = {};
    std::memcpy(account, tax.purchase.account, sizeof tax.purchase.account);
    if (!PkTextIsBlank(account)) out[n++] = tax.purchase;
  }
  return n;
}

// ---------------------------------------------------------------------------
// The lines of a document's GL transaction.

namespace {

constexpr size_t kDescSize = sizeof(TagLedgerDetail::description);

// A fixed field as a NUL-terminated text (fields need not end in a NUL).
template <size_t N>
struct Text {
  // One byte more than the field, zeroed first, so the copy ends in a NUL even if the field is
  // full.
  char s[N + 1] = {};
  explicit Text(const char (&field)[N]) { std::memcpy(s, field, N); }
};

bool Blank(const char* text) { return PkTextIsBlank(text); }

// The detail file that goes with a document header file.
int DetailFileOf(int headerFile) {
  // Used to name the file in a read error; an unknown header file gives 0.
  switch (headerFile) {
    case kDocInvoiceHeaderFile: return kDocInvoiceLineFile;
    case kDocReceivingHeaderFile: return kDocReceivingLineFile;
    case kDocOrderHeaderFile: return kDocOrderLineFile;
    case kDocRecurringHeaderFile: return kDocRecurringLineFile;
    case kDocQuoteHeaderFile: return kDocQuoteLineFile;
    default: return 0;
  }
}

#pragma pack(push, 1)
// This is the byte image of the detail file's key, 1 + 11 + 4 + 2 = 18 bytes. Without the packing,
// alignment would normally pad the struct to 20 bytes and the size check below would fail.
struct DetailKey {
  char docType;
  char docNumber[11];
  int32_t receiptNumber;
  int16_t lineNumber;
};
#pragma pack(pop)
static_assert(sizeof(DetailKey) == kBiPoDetailKeySize);

}  // namespace

// Walks the document's lines in key order, adds each to docTotals_ and writes the GL lines that
// cannot be summed up. False means a record or account could not be read or a line not inserted;
// totals and lines added before that point are not taken back here.
bool CBaseGL::BiPoDetail() {
  const TagBiPoHeader& h = *biPo_.GetHdrPtr();
  const int kind = biPo_.GetType();
  const bool billing = DocKindIsBilling(kind);
  // In department mode 'I' each billing line posts to its own department's sales and cost
  // accounts. InsertGLAccountTotals skips those slots under the same mode, so the two tests must
  // stay in step, or the amounts are posted twice or not at all.
  const bool itemized = billing && interface_.departmentMode == 'I';
  const bool offset = DocUsesOffset(kind, h);
  const char costing = SysPrefGetChar(kSysOptCostingMethod);

  // The account of an interface slot joined with an account-building code:
  // it must exist and not be a heading account.
  auto docAccount = [this](int slot, const char* code, TagAccount* out) {
    char account[sizeof out->accountNumber] = {};
    DeptAcctBuild(account, interface_.accounts[slot], code);
    // A missing account and a heading account fail alike, and the error text shows the joined
    // account number that was tried.
    if (AcctRead(AcctHdl(), account, out) && out->accountClass != 'G') return true;
    SetError(kGLErrAccount);
    PkTextCopy(errorText_, sizeof errorText_, account);
    return false;
  };

  DetailKey key{};
  // The lines of an order are looked up under the invoice letter, so the loop compares with
  // key.docType and not with the header's own type.
  key.docType = h.docType == kDocTypeOrder ? kDocTypeInvoice : h.docType;
  std::memcpy(key.docNumber, h.docNumber, sizeof key.docNumber);
  key.receiptNumber = h.receiptNumber;
  // The lowest possible line number makes the greater-or-equal read land on the document's first
  // line, whatever number that line has.
  key.lineNumber = INT16_MIN;
  char kb[nx::kMaxKeyLength] = {};
  std::memcpy(kb, &key, sizeof key);

  TagBiPoDetail line{};
  int16_t op = nx::kOpGetGreaterOrEqual;
  int16_t st = NxRead(op, DtlHdl(), kb, &line, sizeof line);
  while (st == nx::kOk) {
    // The read does not stop at the end of a document by itself: it goes on to the next key in the
    // file. The first line with another type, number or receipt therefore ends the walk, and a
    // document without lines ends here at once with success.
    if (line.DocType != key.docType || line.ReceiptNo != h.receiptNumber ||
        std::strncmp(line.DocNumber, h.docNumber, sizeof line.DocNumber) != 0)
      return true;
    const double amount = line.ExtendedAmount;
    switch (line.LineKind) {
      case kLineProduct:
      case kLineNonInventory:
      case kLineNegativeStock: {
        TagProduct product{};
        char pk[nx::kMaxKeyLength] = {};
        std::memcpy(pk, line.ItemCode, sizeof line.ItemCode);
        int16_t ps = NxRead(nx::kOpGetEqual, ProdHdl(), pk, &product, sizeof product);
        if (ps != nx::kOk) {
          result_ = ps;
          MsgDbError(ps, 1, nx::kOpGetEqual, kProductFile, 0);
          SetRecordError(kProductFile, "Product", pk, ps);
          return false;
        }
        double cost = DocLineCost(kind, line.LineKind, costing, product, line.QtyShipped);
        // The totals take every product line, also in itemized mode, because control and inventory
        // are still written from them as single sums.
        DocTotalsProduct(&docTotals_, kind, offset, amount, cost);
        if (itemized) {
          Text<sizeof product.departmentCode> code(product.departmentCode);
          TagAccount sales{}, costAcct{};
          int salesSlot = line.DocType == kDocTypeInvoice ? kIfaceSales : kIfaceSalesReturns;
          // Both accounts must be valid before either line is written, even if the cost is zero,
          // as it is for a non-inventory line.
          if (!docAccount(salesSlot, code.s, &sales) || !docAccount(kIfaceCostOfSales, code.s, &costAcct))
            return false;
          if (!InsertGLProductDetail(cost, reinterpret_cast<char*>(&sales), reinterpret_cast<char*>(&costAcct),
                                     &line))
            return false;
        }
        break;
      }
      case kLineCode: {
        const bool billingCodes = billing;
        const int file = billingCodes ? kBillingCodeFile : kPurchaseCodeFile;
        BiPoCodeRec code{};
        char ck[nx::kMaxKeyLength] = {};
        // The key of a code record is the five characters of ItemCode that start at its third; the
        // rest of the buffer stays zero.
        std::memcpy(ck, line.ItemCode + 2, 5);
        int16_t cs = NxRead(nx::kOpGetEqual, GetHandle(billingCodes ? kGLSlotBiCodes : kGLSlotPoCodes), ck, &code,
                            sizeof code);
        if (cs != nx::kOk) {
          result_ = cs;
          MsgDbError(cs, 1, nx::kOpGetEqual, file, 0);
          SetRecordError(file, billingCodes ? "Billing code" : "Purchase code", ck, cs);
          return false;
        }
        Text<sizeof code.account> account(code.account);
        TagAccount acct{};
        if (!AcctRead(AcctHdl(), account.s, &acct)) {
          SetError(kGLErrAccount);
          PkTextCopy(errorText_, sizeof errorText_, account.s);
          return false;
        }
        DocTotalsCode(&docTotals_, kind, offset, amount);
        // A code line always goes to the account of its own code record. The code slot in
        // docTotals_ has no line in InsertGLAccountTotals, so this is the only place where the
        // amount reaches the ledger.
        if (!InsertGLCodeDetail(&acct, &line)) return false;
        break;
      }
      case kLineService: {
        ServiceRec service{};
        char sk[nx::kMaxKeyLength] = {};
        std::memcpy(sk, line.ItemCode, sizeof line.ItemCode);
        int16_t ss = NxRead(nx::kOpGetEqual, ServHdl(), sk, &service, sizeof service);
        if (ss != nx::kOk) {
          result_ = ss;
          MsgDbError(ss, 1, nx::kOpGetEqual, kServiceFile, 0);
          SetRecordError(kServiceFile, "Service", sk, ss);
          return false;
        }
        Text<sizeof service.departmentCode> code(service.departmentCode);
        PkTextPad(code.s, 5);
        DocTotalsService(&docTotals_, kind, amount);
        if (itemized) {
          TagAccount acct{};
          int slot = line.DocType == kDocTypeInvoice ? kIfaceSales : kIfaceSalesReturns;
          if (!docAccount(slot, code.s, &acct)) return false;
          if (!InsertGLServiceDetail(&acct, &line)) return false;
        }
        break;
      }
      default:
        break;  // descriptions, messages and hidden lines carry no amount
    }
    // Get-next goes on from the last record read through DtlHdl(), so nothing inside the loop may
    // move that handle. Keeping op current lets the error message below name the operation that
    // failed.
    op = nx::kOpGetNext;
    st = NxRead(op, DtlHdl(), kb, &line, sizeof line);
  }
  result_ = st;
  // Running off the end of the file is the normal finish for the last document in it.
  if (st == nx::kEndOfFile || st == nx::kKeyNotFound) return true;
  // A line that cannot be read must not leave the transaction short of it.
  MsgDbError(st, 1, op, DetailFileOf(hdrFile_), 0);
  return false;
}

namespace {

// "name-number": the bill-to name cut to 13 characters and a second text.
void DocDescription(char* out, const TagBiPoHeader& h, const char* second) {
  // The out buffer must hold kDescSize bytes. The second text is the document number, or the check
  // number for the payment line.
  Text<sizeof h.billTo.name> name(h.billTo.name);
  char tail[64] = {};
  PkTextCopy(tail, sizeof tail, second);
  GLLineDescription(out, kDescSize, name.s, tail);
}

// The kinds whose lines carry a side: a purchase order gets none.
bool KindHasLines(int kind) { return kind >= kDocReceiving && kind <= kDocSalesReturn; }

// Each per-line or summary GL line starts empty with the header's journal,
// number and date and the given description.
void LineStart(TagLedgerDetail* line, const TagGLHeader& header, const char* description) {
  // Account, side and amount are wiped as well, so they must be set after this call. The
  // description is copied at full field length, so callers must pass a buffer of at least
  // kDescSize bytes.
  std::memset(line, 0, sizeof *line);
  std::memcpy(line->journalCode, header.journalCode, sizeof line->journalCode);
  std::memcpy(line->transNumber, header.transNumber, sizeof line->transNumber);
  line->date = header.transDate;
  std::memcpy(line->description, description, sizeof line->description);
  line->description[sizeof line->description - 1] = '\0';
}

}  // namespace

// Writes the sales line and the cost line of one product, skipping a zero amount. Both char
// pointers must point to complete TagAccount records, since they are cast back to that type. For
// an invoice line of 100 with cost 60 this credits 100 and debits 60; the matching control and
// inventory amounts come from InsertGLAccountTotals.
bool CBaseGL::InsertGLProductDetail(double cost, char* const salesAccount, char* const costAccount,
                                    TagBiPoDetail* line) {
  const TagBiPoHeader& h = *biPo_.GetHdrPtr();
  Text<sizeof line->DocNumber> number(line->DocNumber);
  char desc[kDescSize] = {};
  DocDescription(desc, h, number.s);
  const bool sale = line->DocType == kDocTypeInvoice;
  const double amount = line->ExtendedAmount;
  if (!PkIsZero(amount)) {
    LineStart(&line_, header_, desc);
    const auto* acct = reinterpret_cast<const TagAccount*>(salesAccount);
    PkTextCopy(line_.account, sizeof line_.account, acct->accountNumber);
    line_.amount = amount;
    line_.side = sale ? kGLSideCredit : kGLSideDebit;
    if (!InsertDetail()) return false;
  }
  if (!PkIsZero(cost)) {
    LineStart(&line_, header_, desc);
    const auto* acct = reinterpret_cast<const TagAccount*>(costAccount);
    PkTextCopy(line_.account, sizeof line_.account, acct->accountNumber);
    line_.amount = cost;
    line_.side = sale ? kGLSideDebit : kGLSideCredit;
    if (!InsertDetail()) return false;
  }
  return true;
}

bool CBaseGL::InsertGLServiceDetail(TagAccount* account, TagBiPoDetail* line) {
  const double amount = line->ExtendedAmount;
  if (PkIsZero(amount)) return true;
  Text<sizeof line->DocNumber> number(line->DocNumber);
  char desc[kDescSize] = {};
  DocDescription(desc, *biPo_.GetHdrPtr(), number.s);
  LineStart(&line_, header_, desc);
  PkTextCopy(line_.account, sizeof line_.account, account->accountNumber);
  line_.amount = amount;
  // Sales are credited on an invoice and the returns account is debited otherwise, the same sides
  // DocTotalsService uses.
  line_.side = line->DocType == kDocTypeInvoice ? kGLSideCredit : kGLSideDebit;
  return InsertDetail();
}

bool CBaseGL::InsertGLCodeDetail(TagAccount* account, TagBiPoDetail* line) {
  const double amount = line->ExtendedAmount;
  if (PkIsZero(amount)) return true;
  const int kind = biPo_.GetType();
  char side;
  // These sides must match the ones AgainstControl gives the code slot, or the transaction no
  // longer balances against the control line.
  if (kind == kDocReceiving || kind == kDocSalesReturn)
    side = kGLSideDebit;
  else if (kind == kDocPurchaseReturn || kind == kDocInvoice)
    side = kGLSideCredit;
  else
    return true;  // no side for this kind: a line without one is never written
  Text<sizeof line->DocNumber> number(line->DocNumber);
  char desc[kDescSize] = {};
  DocDescription(desc, *biPo_.GetHdrPtr(), number.s);
  LineStart(&line_, header_, desc);
  PkTextCopy(line_.account, sizeof line_.account, account->accountNumber);
  line_.amount = amount;
  line_.side = side;
  return InsertDetail();
}

// Splits the document's tax over the accounts of the tax record, one GL line for each share. The
// tax slot of docTotals_ is not written by InsertGLAccountTotals, so these lines are the tax
// posting.
bool CBaseGL::InsertGLTaxDetail(char letter, TagTax* tax, TagBiPoHeaderTax* block) {
  double total = block->amount;
  if (PkIsZero(total)) return true;
  const int kind = biPo_.GetType();
  if (!KindHasLines(kind)) return true;
  // The split works on a positive total; a negative tax is posted as its absolute value on the
  // opposite side.
  const bool negative = total < 0;
  if (negative) total = -total;

  const TagBiPoHeader& h = *biPo_.GetHdrPtr();
  Text<sizeof h.docNumber> number(h.docNumber);
  char desc[kDescSize] = {};
  DocDescription(desc, h, number.s);

  const bool billing = DocKindIsBilling(kind);
  TaxDistEntry dist[kTaxBillingEntries] = {};
  const int count = TaxDistCompact(*tax, billing, dist);
  char side;
  double rate;
  if (billing) {
    side = letter == kDocTypeInvoice ? kGLSideCredit : kGLSideDebit;
    rate = tax->billingRate / 100.0;
  } else {
    side = letter == kDocTypeInvoice ? kGLSideDebit : kGLSideCredit;
    rate = tax->purchaseRate / 100.0;
  }
  if (negative) side = side == kGLSideDebit ? kGLSideCredit : kGLSideDebit;
  // Works back from the tax to the amount it was charged on: 10.00 at 8 percent gives 125.00. An
  // entry of 5 percent then gets 6.25 and one of 3 percent gets 3.75.
  const double base = PkRound(PkDivide(total, rate));

  // The rounding difference goes to the last entry that gets a line, so the
  // tax lines always add up to the tax of the document.
  int last = -1;
  // This must use the same rate test as the loop below. If last pointed to an entry that the loop
  // skips, the difference would never be posted.
  for (int i = 0; i < count; ++i)
    if (!PkIsZero(dist[i].rate, 4)) last = i;

  double sum = 0.0;
  for (int i = 0; i < count; ++i) {
    if (PkIsZero(dist[i].rate, 4)) continue;
    double amount = PkRound(base * dist[i].rate / 100.0);
    sum = PkRound(sum + amount);
    if (i == last) {
      // The sum already includes this share, so what is missing is total - sum. Three shares of
      // 3.33 for a tax of 10.00 add up to 9.99, and the last one becomes 3.34.
      amount = PkRound(amount + (total - sum));
      sum = total;
    }
    if (PkIsZero(amount)) continue;
    LineStart(&line_, header_, desc);
    Text<sizeof dist[i].account> account(dist[i].account);
    PkTextCopy(line_.account, sizeof line_.account, account.s);
    line_.amount = amount;
    line_.side = side;
    if (!InsertDetail()) return false;
  }
  // The sum is zero here only if no entry has a rate, since the last one sets it to the total. The
  // whole tax then goes on one line to the first entry's account, or with a blank account if there
  // is no entry.
  if (PkIsZero(sum)) {
    LineStart(&line_, header_, desc);
    if (count > 0) {
      Text<sizeof dist[0].account> account(dist[0].account);
      PkTextCopy(line_.account, sizeof line_.account, account.s);
    }
    line_.amount = total;
    line_.side = side;
    if (!InsertDetail()) return false;
  }
  return true;
}

// Writes one line for each net slot it handles, in the order cash, freight, control or offset,
// inventory, then sales, returns and cost of sales. It relies on docTotals_ being complete.
bool CBaseGL::InsertGLAccountTotals(TagBiPoHeader* h) {
  const int kind = biPo_.GetType();
  const bool billing = DocKindIsBilling(kind);
  const bool offset = DocUsesOffset(kind, *h);
  Text<sizeof h->docNumber> number(h->docNumber);
  char desc[kDescSize] = {};
  DocDescription(desc, *h, number.s);

  // Adds the slot as a line on account when its amount is not zero.
  auto add = [this](int slot, const char* account) {
    const TagLedgerDetail& s = docTotals_.slot[slot];
    if (PkIsZero(s.amount) || (s.side != kGLSideDebit && s.side != kGLSideCredit)) return true;
    // Only account, side and amount change here; description, journal and date stay as the last
    // LineStart left them.
    PkTextCopy(line_.account, sizeof line_.account, account);
    line_.side = s.side;
    line_.amount = s.amount;
    return InsertDetail();
  };
  // Returns a temporary whose text lives until the end of the full expression. It may be passed
  // straight to a call, but a pointer to it must not be kept.
  auto iface = [this](int slot) { return Text<sizeof interface_.accounts[0]>(interface_.accounts[slot]); };

  // Money taken or paid with the document: its bank account, else the cash account.
  {
    Text<sizeof h->advCheckNo> check(h->advCheckNo);
    char paidDesc[kDescSize] = {};
    DocDescription(paidDesc, *h, check.s);
    LineStart(&line_, header_, paidDesc);
    Text<sizeof h->advBankAcct> bank(h->advBankAcct);
    if (!add(kDocSlotCash, Blank(bank.s) ? iface(kIfaceCash).s : bank.s)) return false;
  }
  // Drops the check number from the description; the lines from here on carry the document number.
  LineStart(&line_, header_, desc);
  // The freight account is required only when there is freight to post, so a document without it
  // passes with a blank setting.
  if (!PkIsZero(docTotals_.slot[kDocSlotFreight].amount)) {
    char freight[12];
    PkTextCopy(freight, sizeof freight, iface(kIfaceFreight).s);
    if (Blank(freight)) {
      SetError(kGLErrAccount);
      PkTextCopy(errorText_, sizeof errorText_, "Freight Account");
      return false;
    }
    if (!add(kDocSlotFreight, freight)) return false;
  }

  LineStart(&line_, header_, desc);
  char control[sizeof h->payAccount + 1] = {};
  if (offset) {
    Text<sizeof h->payAccount> own(h->payAccount);
    PkTextCopy(control, sizeof control, own.s);
    PkTextCopy(docTotals_.slot[kDocSlotOffset].account, sizeof docTotals_.slot[kDocSlotOffset].account, own.s);
  } else {
    TagCustVend party{};
    bool found = false;
    if (CVHdl() >= 0) {
      CBtrPos pos(CVHdl());
      // The lookup below moves the customer or vendor file, so its position is saved and put back
      // for whoever was reading it.
      pos.Save(0);
      char kb[nx::kMaxKeyLength] = {};
      std::memcpy(kb, h->custVendCode, sizeof h->custVendCode);
      int16_t st = NxRead(nx::kOpGetEqual, CVHdl(), kb, &party, sizeof party);
      pos.Restore();
      if (st != nx::kOk && st != nx::kKeyNotFound) MsgDbError(st, 1, nx::kOpGetEqual, cvFile_, 0);
      found = st == nx::kOk;
    }
    if (found) {
      // The party's own account, also a blank one (as cash transactions do).
      Text<sizeof party.controlAccount> own(party.controlAccount);
      PkTextCopy(control, sizeof control, own.s);
      const TagLedgerDetail& slot = docTotals_.slot[kDocSlotControl];
      // A blank account is refused only if there is a balance to post. An invoice of 100 that was
      // fully paid has an empty control slot and goes through.
      if (Blank(control) && !PkIsZero(slot.amount) && (slot.side == kGLSideDebit || slot.side == kGLSideCredit))
        return RefuseBlankPartyAccount(billing, h->custVendCode);
    } else {
      PkTextCopy(control, sizeof control, iface(billing ? kIfaceReceivables : kIfacePayables).s);
    }
  }
  if (!add(offset ? kDocSlotOffset : kDocSlotControl, control)) return false;
  if (!add(kDocSlotInventory, iface(kIfaceInventory).s)) return false;
  // These accounts come from the slots themselves, so DocTotalsInit must have filled them from an
  // interface record beforehand.
  if (billing && interface_.departmentMode != 'I') {
    for (int slot : {kDocSlotSales, kDocSlotReturns, kDocSlotCostOfSales}) {
      Text<sizeof docTotals_.slot[slot].account> account(docTotals_.slot[slot].account);
      if (!add(slot, account.s)) return false;
    }
  }
  return true;
}
