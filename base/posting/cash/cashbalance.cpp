/*
 * Works out what the unposted transactions would do to one account: receipts and disbursements by
 * source, their net change and the balance after posting. CashBalanceCompute reads the account,
 * then walks the cash, billing, receivables, payables and ledger files and adds the amounts that
 * touch it to the row of their source. The source rows also note the ledger transactions they
 * cover in a shared set, which is why the ledger row has to run after them.
 */
#include "posting/cash/cashbalance.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/screenkeys.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/interfaceaccts.h"
#include "records/cash_record.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"
#include "records/interfacepref_record.h"
#include "records/recpay_record.h"
#include "records/acctnumber.h"

namespace {

constexpr int kKeyBufferSize = 256;
constexpr int kAccountChars = 10;
constexpr int kSlotReceiptDiscount = 8;
constexpr int kSlotPaymentDiscount = 9;

// An account number as a key: blank-padded to 10.
struct AcctKey {
  char text[kAccountNumberSize] = {};
  // A null number becomes a blank account. Is builds a key from the other number too, so 1000
  // compares equal to 1000 followed by blanks.
  explicit AcctKey(const char* number) {
    char copy[kAccountNumberSize] = {};
    std::snprintf(copy, sizeof copy, "%s", number ? number : "");
    AcctNumberPut(text, copy);
  }
  bool Is(const char* other) const { return AcctKey(other) == *this; }
  bool operator==(const AcctKey& o) const { return std::strncmp(text, o.text, kAccountChars) == 0; }
};

// The handle's key path set for a walk; key path and current record are
// put back afterwards.
class WalkPath {
 public:
  WalkPath(int16_t handle, int16_t path) : look_(handle, true) {
    NxSetDefaults(handle, path, -1);
  }

 private:
  LookScope look_;
};

// The on-line ledger transactions of sources counted in their own rows: the
// ledger row passes them over, or a saved check would count twice until posted.
using CountedEntries = std::unordered_set<int32_t>;

// A key of 0 or less means there is no ledger transaction to pass over. Noting the same key twice
// does no harm, as this is a set.
void Counted(CountedEntries* counted, int32_t glTranKey) {
  if (glTranKey > 0) counted->insert(glTranKey);
}

bool EndOfWalk(int st) { return st == nx::kEndOfFile || st == nx::kKeyNotFound; }

// A failed read ends its walk and is shown; the end of the file is no failure.
bool WalkFailed(int st, int op, int file) {
  if (st == 0 || EndOfWalk(st)) return false;
  MsgDbError(st, 1, op, file, 0);
  return true;
}

void Add(CashBalance* out, CashBalanceRow row, bool receipt, double amount) {
  double& cell = receipt ? out->receipts[row] : out->disbursements[row];
  // Rounded at each addition, so that binary fractions do not build up over a long walk.
  cell = PkRound(cell + amount);
}

// The lines of a transfer check or deposit written on another bank account
// that touch this one: the other side of the transfer.
void CashTransferLines(const int16_t* h, const TagCashHeader& header, const AcctKey& account, CashBalance* out) {
  const int16_t lines = h[kCashSlotCashLines];
  char key[kKeyBufferSize] = {};
  std::memcpy(key, header.transNumber, sizeof header.transNumber);
  // The lowest possible line number behind the transaction number makes the seek land on the
  // transaction's first line.
  const int16_t first = INT16_MIN;
  std::memcpy(key + sizeof header.transNumber, &first, sizeof first);
  TagCashDetail line{};
  int st = NxRead(nx::kOpGetGreaterOrEqual, lines, key, &line, sizeof line);
  while (st == 0 && std::memcmp(line.transNumber, header.transNumber, sizeof line.transNumber) == 0) {
    // The sides swap here, because a check on the other bank account brings money into this one. A
    // check drawn there with a line of 500.00 on this account adds 500.00 to receipts; a deposit
    // there adds its line to disbursements.
    if (account.Is(line.account)) Add(out, kCashRowCash, header.kind == kCashKindCheck, line.amount);
    st = NxRead(nx::kOpGetNext, lines, key, &line, sizeof line);
  }
  WalkFailed(st, nx::kOpGetNext, kCashLineFile);
}

void CashRow(const int16_t* h, const AcctKey& account, CashBalance* out, CountedEntries* counted) {
  InterfacePref iface{};
  // Without the preferences this row stays empty and notes nothing in counted, so the ledger row
  // does not pass over the ledger transactions of cash headers.
  if (PrefRead(0, &iface) != 0) return;
  const int16_t headers = h[kCashSlotCashHeaders];
  WalkPath headerPath(headers, kCashHeaderKeyPosted);
  WalkPath linePath(h[kCashSlotCashLines], kCashLineKeyNumber);
  // The posted flag leads this key and the rest is zero, so the seek lands on the first unposted
  // header. The walk stops at the first header with another flag.
  char key[kKeyBufferSize] = {kGLNotPosted};
  TagCashHeader header{};
  int st = NxRead(nx::kOpGetGreaterOrEqual, headers, key, &header, sizeof header);
  while (st == 0 && header.posted == kGLNotPosted) {
    const bool receipt = header.kind == kCashKindDeposit;
    const bool payment = header.kind == kCashKindCheck;
    if (std::strncmp(header.reference, kCashDeletedReference, sizeof header.reference) == 0) {
      // removed, waiting for the next posting run to purge it
    } else if (!receipt && !payment) {
      // an adjustment: its ledger transaction is counted in the ledger row
    } else if (account.Is(header.bankAccount)) {
      Add(out, kCashRowCash, receipt, header.amount);
      Counted(counted, header.glTranKey);
    } else {
      // What its ledger transaction holds on this account is counted here.
      Counted(counted, header.glTranKey);
      if (header.payeeType == kCashPayeeGL) CashTransferLines(h, header, account, out);
      // The account asked for may be one of the two discount accounts instead of a bank. A
      // customer deposit with a discount of 2.00 adds 2.00 to the receipts of the receipt discount
      // account; a vendor check adds its discount to the disbursements of the other.
      if (!PkIsZero(header.discount)) {
        const bool receiptDiscount =
            header.payeeType == kCashPayeeCustomer && account.Is(iface.accounts[kSlotReceiptDiscount]);
        const bool paymentDiscount =
            header.payeeType == kCashPayeeVendor && account.Is(iface.accounts[kSlotPaymentDiscount]);
        if (receiptDiscount || paymentDiscount) Add(out, kCashRowCash, receipt, header.discount);
      }
    }
    st = NxRead(nx::kOpGetNext, headers, key, &header, sizeof header);
  }
  WalkFailed(st, nx::kOpGetNext, kCashHeaderFile);
}

// Advance payments on unposted documents go to the receipts column only. A document's ledger
// transaction is noted only when its bank account matches; otherwise the ledger row still counts
// the lines it has on this account.
void BillingRow(const int16_t* h, const AcctKey& account, CashBalance* out, CountedEntries* counted) {
  const int16_t documents = h[kCashSlotInvoices];
  WalkPath path(documents, kBiPoHeaderKeyPosted);
  char key[kKeyBufferSize] = {kGLNotPosted};
  TagBiPoHeader doc{};
  int st = NxRead(nx::kOpGetGreaterOrEqual, documents, key, &doc, sizeof doc);
  while (st == 0 && doc.posted == kGLNotPosted) {
    if (account.Is(doc.advBankAcct)) {
      Add(out, kCashRowBilling, true, doc.advPayment);
      Counted(counted, doc.glTranKey);
    }
    st = NxRead(nx::kOpGetNext, documents, key, &doc, sizeof doc);
  }
  WalkFailed(st, nx::kOpGetNext, kDocInvoiceHeaderFile);
}

// The header of a ledger line: 0 read, 4 not on file, else a failure (shown).
int LineHeader(int16_t handle, const void* key, int keySize, void* header, int size, int file) {
  char buffer[kKeyBufferSize] = {};
  std::memcpy(buffer, key, keySize);
  const int st = NxRead(nx::kOpGetEqual, handle, buffer, header, size);
  if (st != 0 && !EndOfWalk(st)) MsgDbError(st, 1, nx::kOpGetEqual, file, 0);
  // Both end statuses become one, so LedgerRow can tell a missing header, which it passes over,
  // from a read failure, which ends its walk.
  return EndOfWalk(st) ? nx::kKeyNotFound : st;
}

// The unposted lines of the account in a line file whose headers say whether
// they are posted. A line whose header is missing is passed over.
template <typename Header, typename PassedOver, typename CountedOf>
void LedgerRow(int16_t lines, int16_t headers, int lineFile, int headerFile, int16_t lineKey, const AcctKey& account,
               CashBalanceRow row, bool keyByNumber, PassedOver passedOver, CountedOf counted, CashBalance* out) {
  WalkPath linePath(lines, lineKey);
  WalkPath headerPath(headers, 0);
  char key[kKeyBufferSize] = {};
  // Zeros behind the padded number make the seek land on the account's first line; the walk ends
  // at the first line of another account.
  std::memcpy(key, account.text, kAccountChars);
  TagLedgerDetail line{};
  int st = NxRead(nx::kOpGetGreaterOrEqual, lines, key, &line, sizeof line);
  while (st == 0 && account.Is(line.account)) {
    Header header{};
    // Receivables and payables lines find their header by transaction number. Ledger lines use the
    // kGLTranKeySize bytes that start at journalCode, so the fields from there on must keep the
    // layout of the header's key.
    const int found = keyByNumber
                          ? LineHeader(headers, line.transNumber, sizeof line.transNumber, &header, sizeof header,
                                       headerFile)
                          : LineHeader(headers, line.journalCode, kGLTranKeySize, &header, sizeof header, headerFile);
    if (found != 0 && found != nx::kKeyNotFound) return;
    if (found == 0 && !passedOver(header)) {
      // A debit counts as a receipt and anything else as a disbursement, whatever the account's
      // type; CashBalanceCompute settles the sign at the end. counted runs for each line added,
      // and the set absorbs the repeats.
      Add(out, row, line.side == kGLSideDebit, line.amount);
      counted(header);
    }
    st = NxRead(nx::kOpGetNext, lines, key, &line, sizeof line);
  }
  WalkFailed(st, nx::kOpGetNext, lineFile);
}

bool DebitNormal(uint8_t type) {
  return type == kAcctTypeAsset || type == kAcctTypeExpense || type == kAcctTypeOtherDr;
}

int ReadAccount(int16_t handle, const char* number, TagAccount* out) {
  WalkPath path(handle, 0);
  char key[kKeyBufferSize] = {};
  std::memcpy(key, AcctKey(number).text, kAccountChars);
  return NxRead(nx::kOpGetEqual, handle, key, out, sizeof *out);
}

}  // namespace

int CashBalanceCompute(const int16_t* h, const char* number, const CashBalancePassed& passed, CashBalance* out) {
  *out = CashBalance{};
  TagAccount account{};
  int st = ReadAccount(h[kCashSlotAccounts], number, &account);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
    return st;
  }
  const AcctKey key(account.accountNumber);
  // An entry handed in by the caller joins the cash row; a zero side or a null account means there
  // is none.
  if (passed.side && passed.account && key.Is(passed.account))
    Add(out, kCashRowCash, passed.side == kGLSideDebit, passed.amount);
  CountedEntries counted;
  CashRow(h, key, out, &counted);
  BillingRow(h, key, out, &counted);
  const auto recPayPosted = [](const TagRecPayHeader& r) { return r.posted == kGLPosted; };
  const auto recPayCounted = [&counted](const TagRecPayHeader& r) { Counted(&counted, r.glTranKey); };
  LedgerRow<TagRecPayHeader>(h[kCashSlotRecLines], h[kCashSlotRecHeaders], kRecLineFile, kRecHeaderFile,
                             kRecPayLineKeyAccount, key, kCashRowReceivables, true, recPayPosted, recPayCounted, out);
  LedgerRow<TagRecPayHeader>(h[kCashSlotPayLines], h[kCashSlotPayHeaders], kPayLineFile, kPayHeaderFile,
                             kRecPayLineKeyAccount, key, kCashRowPayables, true, recPayPosted, recPayCounted, out);
  // Last: it passes over the transactions the rows above counted.
  LedgerRow<TagGLHeader>(
      h[kCashSlotGLLines], h[kCashSlotGLHeaders], kGLLineFile, kGLHeaderFile, kGLLineKeyAccount, key, kCashRowGL,
      false,
      [&counted](const TagGLHeader& g) { return g.postedFlag == kGLPosted || counted.count(g.tranKey) != 0; },
      [](const TagGLHeader&) {}, out);
  // kCashRowTotal must stay behind all the source rows, since the loop sums the rows before it.
  for (int row = kCashRowCash; row < kCashRowTotal; ++row) {
    out->receipts[kCashRowTotal] = PkRound(out->receipts[kCashRowTotal] + out->receipts[row]);
    out->disbursements[kCashRowTotal] = PkRound(out->disbursements[kCashRowTotal] + out->disbursements[row]);
  }
  const double in = out->receipts[kCashRowTotal], outgoing = out->disbursements[kCashRowTotal];
  // Receipts raise a debit-normal account: 500.00 in and 200.00 out give 300.00. For the other
  // types the same figures give -300.00, since credits raise their balance.
  out->netChange = PkRound(DebitNormal(account.accountType) ? in - outgoing : outgoing - in);
  out->balance = account.balance;
  out->afterPosting = PkRound(account.balance + out->netChange);
  return 0;
}

int CashBalanceAccountRead(int16_t handle, const char* number, TagAccount* out) {
  return ReadAccount(handle, number, out);
}
