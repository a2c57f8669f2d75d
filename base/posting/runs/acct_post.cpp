/*
 * Projects open accounting periods onto an account table. AcctPostLedgersOn goes from the first
 * open period to the target period and runs one pass per ledger, turning transactions into debit
 * and credit lines. Most passes give HeaderWalk a handler that skips deleted or posted headers,
 * reads the lines and sends amounts to the table. Billing and purchasing documents first net their
 * amounts in DocRun's buckets, and product costs are carried from document to document through the
 * product table. g_run holds the target table and the first failure of a run, and PostFilesOpen
 * must succeed before a pass reads its file set.
 */
#include "posting/runs/acct_post.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/keypossaver.h"
#include "core/statuswin.h"
#include "core/syspref.h"
#include "links/acct_table.h"
#include "links/product_table.h"
#include "nexdb/nexdb.h"
#include "panelkit/report.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/basegl.h"
#include "posting/ledger/interfaceaccts.h"
#include "posting/postresult.h"
#include "records/assembly_record.h"
#include "records/bipocode_record.h"
#include "records/cash_record.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/physcount_record.h"
#include "records/product_record.h"
#include "records/recpay_record.h"
#include "records/taxcode_record.h"
#include "reports/writer/reportops.h"
#include "records/acctnumber.h"

namespace {

// Kept apart from 0, which also ends a walk: a handler returning 0 finishes its pass quietly and
// lets the run go on to the next ledger, while another value becomes the pass's result.
constexpr int kGoOn = -1;  // a header handler's "next header"
constexpr int kCostingOption = 8;

// Slots of the common file set.
enum CommonSlot { kSlotProducts, kSlotServices, kSlotBillingCodes, kSlotPurchaseCodes, kSlotTaxes, kSlotCustomers,
                  kSlotVendors };

// Buckets of one billing or purchasing document.
enum Bucket { kBParty, kBCash, kBInventory, kBCost, kBReturns, kBTax, kBSales, kBCode, kBCharge, kBPayAccount,
              kBucketCount };

// One ledger's open files, addressed by their position in the list given to OpenLedger. The done
// flag makes the physical count post once per opening; OpenLedger clears it.
struct Ledger {
  FileSet files;
  bool done = false;
};

Ledger g_gl, g_recPay, g_assembly, g_physical, g_bipo, g_cash;
FileSet g_common;

// What one run works on: the exports post to the process's table.
struct RunState {
  // Null outside a run, in which case Table() falls back to the process's own table. The pointer
  // is borrowed from the caller of AcctPostLedgersOn.
  AcctTable* table = nullptr;
  AcctPostCgsPrompt prompt = nullptr;
  // Status of the first failure that did not stop the run; 0 while there is none.
  // AcctPostLedgersOn returns it when the walk itself ended with 0.
  int firstFailure = 0;
};
RunState g_run;

AcctTable& Table() { return g_run.table ? *g_run.table : AcctTableOfProcess(); }

// The run reports a partial projection, even when it goes on after a pass
// broke off.
void NoteFailure(int status) {
  // Later failures are often consequences of the first, so the first status is kept and the rest
  // are dropped.
  if (g_run.firstFailure == 0 && status != 0) g_run.firstFailure = status;
}

void Failed(int status, int operation, int file) {
  MsgDbError(status, 1, operation, file, 0);
  NoteFailure(status);
}

// Flags come as a letter or as a binary 1, so both forms count as set; anything else, blank and 0
// included, counts as not set.
bool IsYes(char c) { return c == 'Y' || c == 'y' || c == 1; }

// "DELETED" in a reference field, NUL- or blank-padded.
template <size_t N>
bool IsDeletedReference(const char (&field)[N]) {
  // The field need not hold a NUL when it is full, so the length is bounded by its size before the
  // padding blanks are cut off.
  size_t n = strnlen(field, N);
  while (n > 0 && field[n - 1] == ' ') --n;
  return n == 7 && std::memcmp(field, "DELETED", 7) == 0;
}

// Builds a string from a fixed-size record field, stopping at the first NUL or at the field's end.
// Trailing blanks stay, which is why callers test with IsBlank rather than empty().
std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }
template <size_t N>
std::string Text(const char (&field)[N]) {
  return Text(field, N);
}

bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

std::string Slot(const InterfacePref& iface, int slot) { return Text(iface.accounts[slot]); }

// Combines the interface account in the slot with a department code. The code's size is passed
// along because the field may fill its width without a NUL.
std::string DeptAcct(const InterfacePref& iface, int slot, const char* code, size_t codeSize) {
  char out[kAccountNumberSize];
  DeptAcctBuild(out, Slot(iface, slot).c_str(), Text(code, codeSize).c_str());
  return out;
}

// Sends a single line to the run's table. The amount is passed on with the sign it has; unlike
// BucketAdd, nothing here turns a negative debit into a credit.
void PostLine(const std::string& account, char side, double amount) {
  TagLedgerDetail line{};
  AcctNumberPut(line.account, account.c_str());
  line.side = side;
  line.amount = amount;
  Table().Post(&line);
}

// A side of ' ' or 0 marks a bucket that was never filled or that netted to zero, and such a
// bucket gives no line.
void PostBucket(const TagLedgerDetail& bucket) {
  if (bucket.side != ' ' && bucket.side != 0) PostLine(Text(bucket.account), bucket.side, bucket.amount);
}

// Expects 'D' or 'C': whatever is not 'D' gives 'D', so an empty bucket's blank side must be
// tested before the call.
char Other(char side) { return side == 'D' ? 'C' : 'D'; }

// Get-equal by a text on key path 0 of a file whose path is kept for the
// caller's scan.
int ReadParty(int16_t handle, int file, const char* code, size_t codeSize, TagCustVend* party) {
  KeyPosSaver keep(handle);
  NxSetDefaults(handle, 0, -1);
  PostResult result;
  return PostReadRecord(handle, file, Text(code, codeSize).c_str(), party, &result);
}

// The party's own account, else the fallback; a read failure other than a
// missing party is reported.
std::string PostCustVendAcct(int16_t handle, int file, const char* code, size_t codeSize, const std::string& fallback) {
  TagCustVend party{};
  int status = ReadParty(handle, file, code, codeSize, &party);
  if (status == nx::kOk) {
    // A party that exists but has a blank control account is treated like a missing one and gets
    // the fallback.
    std::string own = Text(party.controlAccount);
    if (!IsBlank(own)) return own;
  } else if (status != nx::kKeyNotFound) {
    Failed(status, nx::kOpGetEqual, file);
  }
  return fallback;
}

// Walks the headers of a period on the handle's date key: get-greater-or-
// equal from the start date, then get-next, polling the stop before each.
// each gives kGoOn for the next header, or the pass's result.
template <typename Header, typename DateOf, typename Each>
int HeaderWalk(void* stop, int16_t handle, int file, int32_t start, int32_t end, DateOf dateOf, Each each) {
  // The start date fills the front of the key and the rest stays zero, so the first read lands on
  // the first header dated on or after the start.
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, &start, sizeof start);
  Header header{};
  int status = NxRead(nx::kOpGetGreaterOrEqual, handle, key, &header, sizeof header);
  while (status == nx::kOk) {
    if (ReportCheckAbort(stop)) return kAcctPostStopped;
    const int32_t date = dateOf(header);
    // Headers arrive in date order, so the first one outside the range ends the pass; reading on
    // would only bring later dates. This relies on OpenLedger having set the date key path on the
    // handle.
    if (date < start || date > end) return 0;
    const int result = each(header);
    if (result != kGoOn) return result;
    status = NxRead(nx::kOpGetNext, handle, key, &header, sizeof header);
  }
  // Running off the end of the file, or finding nothing at or after the start date, is the normal
  // end of a walk and not a failure.
  if (status == nx::kEndOfFile || status == nx::kKeyNotFound) return 0;
  MsgDbError(status, 1, nx::kOpGetNext, file, 0);
  // A broken header read is returned as the pass's result and so stops the whole run, whereas
  // handlers that meet a broken line file note the failure and return 0.
  return status;
}

// Ledger lines of one transaction (journal code and number) to the table;
// false after a line-file error, reported on file.
bool PostLedgerLines(int16_t lines, int file, const GLTranKey& tran) {
  // The key starts at the transaction's first line. Lines of one transaction lie together on this
  // key path, so the loop can end at the first line that GLLineOf says belongs elsewhere.
  GLLineKey key = GLLinesStart(tran);
  TagLedgerDetail line{};
  NxSetDefaults(lines, kGLLineKeyJournalNumber, -1);
  int status = NxRead(nx::kOpGetGreaterOrEqual, lines, &key, &line, sizeof line);
  while (status == nx::kOk && GLLineOf(line, tran)) {
    // Comment lines carry no amount to post, but they must not end the loop since real lines can
    // follow them.
    if (!GLLineIsComment(line)) Table().Post(&line);
    status = NxRead(nx::kOpGetNext, lines, &key, &line, sizeof line);
  }
  // A status of kOk here means that the loop stopped at another transaction's line, which is a
  // normal end.
  if (status == nx::kOk || status == nx::kEndOfFile || status == nx::kKeyNotFound) return true;
  Failed(status, nx::kOpGetNext, file);
  return false;
}

// Each pair in paths names a position in files and the key path to set on that handle. Returns 1
// on success and 0 on failure, the reverse of FileSet::Open, where 0 is success.
int OpenLedger(Ledger& ledger, std::initializer_list<int> files, std::initializer_list<std::pair<int, int16_t>> paths) {
  // Closing first makes a repeated open start from fresh handles and a cleared done flag.
  ledger.files.Close();
  ledger.done = false;
  if (ledger.files.Open(files) != 0) return 0;
  for (auto [slot, path] : paths) NxSetDefaults(ledger.files[slot], path, -1);
  return 1;
}

int CloseLedger(Ledger& ledger) {
  ledger.files.Close();
  return 0;
}

// ---- Billing and purchasing ------------------------------------------------------------

struct DocRun {
  int kind = 0;
  bool billing = false;
  bool payToAccount = false;  // purchasing with the header's pay-at-once account
  // Decides where sales, returns and cost of sales go: 'I' uses the department of each product or
  // service, 'C' the department of the customer, and other values the plain interface accounts.
  char mode = 'N';
  // Cost method for CostByMethod: 'L' is last cost, 'S' standard cost, and everything else average
  // cost.
  char costing = 'A';
  TagLedgerDetail buckets[kBucketCount]{};
  // Borrowed from the caller of the pass, so it must stay alive until the walk ends.
  const InterfacePref* iface = nullptr;
  int16_t products = 0, services = 0, codes = 0, taxes = 0, customers = 0, vendors = 0;
  int codeFile = 0, lineFile = 0;

  void Add(int bucket, char side, double amount) { BucketAdd(&buckets[bucket], side, amount); }
  // Purchasing documents paid at once put into their own bucket what would otherwise be owed to
  // the vendor, so the rest of the code need not know which of the two applies.
  int PartyBucket() const { return payToAccount ? kBPayAccount : kBParty; }
  bool Invoice() const { return kind == kDocInvoice; }
  bool Receiving() const { return kind == kDocReceiving; }

  // An amount of the document by the kinds' table: the party (or the pay-at-
  // once account) takes one side, the source's bucket the other. Receivings
  // and sales returns credit the party, the other two debit it.
  void AddAgainstParty(double amount, int source) {
    // A receiving with 50.00 of tax credits the party 50.00 and debits the tax bucket 50.00; an
    // invoice with the same tax debits the party and credits the bucket. Both halves carry the
    // same amount, which keeps the document in balance.
    const bool partyCredit = kind == kDocReceiving || kind == kDocSalesReturn;
    Add(PartyBucket(), partyCredit ? 'C' : 'D', amount);
    Add(source, partyCredit ? 'D' : 'C', amount);
  }
};

}  // namespace

// Nets a signed amount into a bucket so that it ends with one side and an amount that is not
// negative. A bucket at D 100 that takes C 130 goes to -30 and becomes C 30; one at D 100 that
// takes D -20 first turns that into C 20 and ends at D 80.
void BucketAdd(TagLedgerDetail* bucket, char side, double amount) {
  if (amount < 0) {
    side = Other(side);
    amount = -amount;
  }
  // A side other than 'D' or 'C' means empty, so the incoming side and amount are taken over as
  // they are.
  if (bucket->side != 'D' && bucket->side != 'C') {
    bucket->side = side;
    bucket->amount = amount;
  } else if (bucket->side == side) {
    bucket->amount += amount;
  } else {
    bucket->amount -= amount;
    if (bucket->amount < 0) {
      bucket->side = Other(bucket->side);
      bucket->amount = -bucket->amount;
    }
  }
  // An emptied bucket gets a blank side, which is the mark PostBucket and PostDocument test before
  // posting a line.
  if (PkIsZero(bucket->amount)) {
    bucket->side = ' ';
    bucket->amount = 0;
  }
}

namespace {

// ---- Billing and purchasing: lines, costs, taxes -------------------------------------

// The unit factor of a product; 0 (or less) counts as 1.
double UnitFactor(const TagProduct& p) { return p.buyFraction < 1 ? 1.0 : p.buyFraction; }

// The cost is per buying unit. Callers divide it by UnitFactor to get the cost of one stock unit.
double CostByMethod(const TagProduct& p, char method) {
  if (method == 'L') return p.lastCost;
  if (method == 'S') return p.standardCost;
  return p.averageCost;
}

// A product type of 0 counts as a normal stocked product. Types left out here are still costed on
// billing lines, but their value and quantities are not carried on.
bool KeepsStock(const TagProduct& p) {
  return p.productType == 0 || p.productType == kProdTypeNormal || p.productType == kProdTypeNegative;
}

// Costs the line and carries the product's figures on; the line's cost
// amount.
double PostLineCost(const DocRun& doc, TagBiPoDetail* line, TagProduct* p) {
  const double factor = UnitFactor(*p);
  // On billing the cost is taken from the product and the stock goes down. With an average cost of
  // 24.00, a factor of 12 and 5 shipped, the unit cost is 2.00 and the line costs 10.00; an
  // invoice then lowers the inventory value by 10.00 and the quantity by 5, and a return raises
  // them.
  if (doc.billing) {
    const double sign = doc.Invoice() ? 1 : -1;
    // Non-inventory lines cost nothing, so they add to sales but leave cost of sales and inventory
    // as they were.
    const double cost = line->LineKind == kLineNonInventory ? 0 : CostByMethod(*p, doc.costing);
    line->UnitCost = cost / factor;
    line->CostAmount = PkRound(line->UnitCost * line->QtyShipped, 2);
    if (KeepsStock(*p)) {
      p->inventoryValue -= sign * line->CostAmount;
      p->quantityOnHand -= sign * line->QtyShipped;
      p->quantityCommitted -= sign * line->QtyShipped;
    }
    return line->CostAmount;
  }
  // The last cost is kept per buying unit: a line of 240.00 for 120 pieces with a factor of 12 is
  // 10 buying units at 24.00. The quantity test avoids dividing by zero.
  if (doc.Receiving() && line->QtyShipped != 0)
    p->lastCost = PkRound(line->ExtendedAmount / (line->QtyShipped / factor), 4);
  // With nothing on hand the average cost stays as it was.
  const double units = p->quantityOnHand / factor;
  // The quantity is a double and may be left a hair away from zero, so it is compared with a small
  // tolerance before it is used as a divisor.
  if (std::fabs(units) > 1e-9) {
    const double average = PkRound(p->inventoryValue / units, 4);
    if (std::isfinite(average)) p->averageCost = average;
  }
  // Purchasing lines have no cost of sales; PostProductLine posts their extended amount to
  // inventory instead.
  return 0;
}

// Spreads a document's tax over the tax code's accounts; the last part takes
// the rounding difference. Without a rate the whole tax goes to the first
// account.
void PostTaxDistribution(const DocRun& doc, const TagTax& tax, double amount) {
  if (PkIsZero(amount)) return;
  // The sign is taken off here and put back by swapping the side below, so the split and its
  // rounding work on a positive amount.
  const bool nonPositive = amount <= 0;
  amount = std::fabs(amount);
  struct Part {
    std::string account;
    double rate;
  };
  Part parts[kTaxBillingEntries];
  int count = 0;
  double rate = 0;
  char side;
  if (doc.billing) {
    rate = tax.billingRate;
    // Entries with a blank account are left out, so the parts are packed together and parts[0] is
    // the first account that can really be posted to.
    for (const TaxDistEntry& e : tax.billing) {
      std::string account = Text(e.account);
      if (!IsBlank(account)) parts[count++] = {account, e.rate};
    }
    side = doc.Invoice() ? 'C' : 'D';
  } else {
    rate = tax.purchaseRate;
    std::string account = Text(tax.purchase.account);
    if (!IsBlank(account)) parts[count++] = {account, tax.purchase.rate};
    side = doc.Receiving() ? 'D' : 'C';
  }
  if (nonPositive) side = Other(side);
  if (count == 0) return;
  // Finds the last part that has a rate. The rounding difference must go to that one, because
  // parts without a rate are skipped and the difference would be lost with them.
  int last = -1;
  for (int i = 0; i < count; ++i)
    if (parts[i].rate != 0) last = i;
  if (PkIsZero(rate, 4) || last < 0) {
    PostLine(parts[0].account, side, amount);
    return;
  }
  // Works back to the taxed amount. A tax of 8.00 at a total rate of 8 gives a base of 100.00, and
  // accounts with rates 5 and 3 then get 5.00 and 3.00.
  const double base = PkRound(amount / (rate / 100.0), 2);
  double total = 0;
  for (int i = 0; i <= last; ++i) {
    if (parts[i].rate == 0) continue;
    double part = PkRound(base * parts[i].rate / 100.0, 2);
    total += part;
    // The total already includes this part, so amount - total is exactly what rounding left over
    // or took too much. Adding it makes the posted parts sum to the document's tax.
    if (i == last) part += amount - total;
    if (!PkIsZero(part)) PostLine(parts[i].account, side, PkRound(part, 2));
  }
}

// One product line; 0 or the failing status (reported).
int PostProductLine(DocRun& doc, TagBiPoDetail* line) {
  ProductTable& products = ProductTableOfProcess();
  TagProduct p{};
  int status = products.Read(Text(line->ItemCode).c_str(), &p);
  if (status != nx::kOk) return status;
  // Changes p as well as the line, so it has to run before the product is written back below.
  const double cost = PostLineCost(doc, line, &p);
  const double amount = line->ExtendedAmount;
  // Each kind fills its buckets in balanced pairs. An invoice line of 100.00 that costs 60.00
  // gives party D 100.00 and sales C 100.00, then cost D 60.00 and inventory C 60.00; a sales
  // return swaps the sides and uses the returns bucket in place of sales.
  switch (doc.kind) {
    case kDocReceiving: doc.Add(doc.PartyBucket(), 'C', amount), doc.Add(kBInventory, 'D', amount); break;
    case kDocPurchaseReturn: doc.Add(doc.PartyBucket(), 'D', amount), doc.Add(kBInventory, 'C', amount); break;
    case kDocInvoice:
      doc.Add(kBParty, 'D', amount), doc.Add(kBSales, 'C', amount);
      doc.Add(kBCost, 'D', cost), doc.Add(kBInventory, 'C', cost);
      break;
    default:
      doc.Add(kBReturns, 'D', amount), doc.Add(kBParty, 'C', amount);
      doc.Add(kBInventory, 'D', cost), doc.Add(kBCost, 'C', cost);
      break;
  }
  // Hands the figures changed by PostLineCost back to the product table, so that the costing done
  // here is not lost when p goes out of scope.
  status = products.Modify(nx::kOpUpdate, &p);
  if (status != nx::kOk) return status;
  // In mode 'I' sales and cost go out line by line, since each product may belong to another
  // department. PostDocument leaves the sales, returns and cost buckets unposted in this mode,
  // otherwise these amounts would count twice.
  if (doc.billing && doc.mode == 'I') {
    const bool invoice = doc.Invoice();
    PostLine(DeptAcct(*doc.iface, invoice ? kIfaceSales : kIfaceSalesReturns, p.departmentCode,
                      sizeof p.departmentCode),
             invoice ? 'C' : 'D', amount);
    PostLine(DeptAcct(*doc.iface, kIfaceCostOfSales, p.departmentCode, sizeof p.departmentCode), invoice ? 'D' : 'C',
             cost);
  }
  return 0;
}

int PostCodeLine(DocRun& doc, const TagBiPoDetail& line) {
  // Code lines carry the code behind a "C " lead, as the entry screens file it.
  const char* code = line.ItemCode;
  if (code[0] == 'C' && code[1] == ' ') code += 2;
  // Five characters of code are copied and the sixth byte stays zero, which ends the key.
  char key[6] = {};
  std::memcpy(key, code, 5);
  BiPoCodeRec record{};
  int status = AcctTableReadItem(doc.codes, doc.codeFile, key, &record);
  // A missing code is reported here; other failures are passed up without a message from this
  // function. Both end the document.
  if (status == nx::kKeyNotFound) MsgDbError(status, 1, nx::kOpGetEqual, doc.codeFile, 0);
  if (status != nx::kOk) return status;
  doc.AddAgainstParty(line.ExtendedAmount, kBCode);
  // Must give the same side as AddAgainstParty gives the source bucket. The line is posted
  // directly because each code has its own account, and the code bucket itself is not posted.
  const bool credit = doc.kind == kDocInvoice || doc.kind == kDocPurchaseReturn;
  PostLine(Text(record.account), credit ? 'C' : 'D', line.ExtendedAmount);
  return 0;
}

int PostServiceLine(DocRun& doc, const TagBiPoDetail& line) {
  ServiceRec service{};
  int status = AcctTableReadItem(doc.services, kServiceFile, Text(line.ItemCode).c_str(), &service);
  if (status == nx::kKeyNotFound) MsgDbError(status, 1, nx::kOpGetEqual, kServiceFile, 0);
  if (status != nx::kOk) return status;
  // Services on purchasing documents post nothing, yet the service has been looked up by now, so
  // an unknown code still ends the document.
  if (!doc.billing) return 0;
  const double amount = line.ExtendedAmount;
  if (doc.Invoice())
    doc.Add(kBParty, 'D', amount), doc.Add(kBSales, 'C', amount);
  else
    doc.Add(kBReturns, 'D', amount), doc.Add(kBParty, 'C', amount);
  // As for products, mode 'I' posts each service to its own department's account, and the buckets
  // for sales and returns stay unposted.
  if (doc.mode == 'I')
    PostLine(DeptAcct(*doc.iface, doc.Invoice() ? kIfaceSales : kIfaceSalesReturns, service.departmentCode,
                      sizeof service.departmentCode),
             doc.Invoice() ? 'C' : 'D', amount);
  return 0;
}

// The document's lines; 0, or the status that ended them (reported).
int PostDocumentLines(DocRun& doc, int16_t lines, const TagBiPoHeader& header) {
  // The reads give back each line's key in key: the document's own is kept
  // apart, or the walk would run on into the next documents' lines.
  const BiPoLineKey own{DocHeaderKeyOf(header), 0};
  BiPoLineKey key = own;
  NxSetDefaults(lines, 0, -1);
  TagBiPoDetail line{};
  // Line number 0 in the key makes get-greater-or-equal land on the document's first line,
  // whatever number that line has.
  int status = NxRead(nx::kOpGetGreaterOrEqual, lines, &key, &line, sizeof line);
  for (; status == nx::kOk && DocLineBelongs(line, own);
       status = NxRead(nx::kOpGetNext, lines, &key, &line, sizeof line)) {
    int result = 0;
    switch (line.LineKind) {
      case kLineProduct:
      case kLineNonInventory:
      case kLineNegativeStock: result = PostProductLine(doc, &line); break;
      case kLineCode: result = PostCodeLine(doc, line); break;
      case kLineService: result = PostServiceLine(doc, line); break;
      default: break;
    }
    // A failing line ends the document at once. PostDocument then leaves before the buckets are
    // posted.
    if (result != 0) return result;
  }
  // kOk means that the next document's line was reached; the other two mean that there were no
  // more lines in the file.
  if (status == nx::kOk || status == nx::kEndOfFile || status == nx::kKeyNotFound) return 0;
  MsgDbError(status, 1, nx::kOpGetNext, doc.lineFile, 0);
  return status;
}

// One tax block of the header: 0, or the status that stops the run.
int PostTaxBlock(DocRun& doc, const TagBiPoHeaderTax& block) {
  const std::string code = Text(block.code);
  // A document without this tax has nothing to distribute.
  if (IsBlank(code) && PkIsZero(block.amount)) return 0;
  // Both buckets take the tax before the code is read. The party's share is posted with the rest
  // of its bucket at the end of PostDocument, while the accounts behind the tax code are posted by
  // PostTaxDistribution.
  doc.AddAgainstParty(block.amount, kBTax);
  TagTax tax{};
  int status = AcctTableReadItem(doc.taxes, kTaxFile, code.c_str(), &tax);
  if (status == nx::kKeyNotFound) MsgDbError(status, 1, nx::kOpGetEqual, kTaxFile, 0);
  if (status != nx::kOk) return status;
  PostTaxDistribution(doc, tax, block.amount);
  return 0;
}

// One document; kGoOn, or the pass's result.
int PostDocument(DocRun& doc, int16_t lines, TagBiPoHeader& header) {
  // Orders have not been delivered or billed and so move no accounts. Posted documents are skipped
  // because their amounts were booked earlier and would count twice.
  if (IsYes(header.deleted) || IsYes(header.posted) || header.docType == kDocTypeOrder) return kGoOn;
  const bool letterI = header.docType == kDocTypeInvoice;
  // The same type letter means different things in the two files: an invoice in the billing file
  // and a receiving in the purchasing file. Types that get this far without that letter are
  // returns.
  doc.kind = doc.billing ? (letterI ? kDocInvoice : kDocSalesReturn) : (letterI ? kDocReceiving : kDocPurchaseReturn);
  Table().Message(Text(header.docNumber).c_str());
  const InterfacePref& iface = *doc.iface;
  // Only side and amount are cleared. The accounts were just filled in by the pass for this header
  // and must survive.
  for (TagLedgerDetail& b : doc.buckets) b.side = ' ', b.amount = 0;
  doc.payToAccount = false;
  // In mode 'C' the customer's department picks the sales, returns and cost accounts, so the
  // customer is needed before any line is read. If it can't be read, the pass ends but the run
  // goes on with the failure noted.
  if (doc.billing && doc.mode == 'C') {
    TagCustVend customer{};
    int status = ReadParty(doc.customers, kCustomerFile, header.custVendCode, sizeof header.custVendCode, &customer);
    if (status != nx::kOk) {
      Failed(status, nx::kOpGetEqual, kCustomerFile);
      return 0;
    }
    auto set = [&](int bucket, int slot) {
      std::string account = DeptAcct(iface, slot, customer.departmentCode, sizeof customer.departmentCode);
      AcctNumberPut(doc.buckets[bucket].account, account.c_str());
    };
    set(kBSales, kIfaceSales), set(kBReturns, kIfaceSalesReturns), set(kBCost, kIfaceCostOfSales);
  }
  // The document was paid at once from the account named in the header, so that account takes the
  // place of the vendor's payables account.
  if (!doc.billing && header.onAccount == 'N') {
    doc.payToAccount = true;
    std::memset(doc.buckets[kBPayAccount].account, 0, sizeof doc.buckets[kBPayAccount].account);
    // One byte less than the field is copied over the zeroed account, which leaves a terminating
    // NUL.
    std::memcpy(doc.buckets[kBPayAccount].account, header.payAccount, sizeof header.payAccount - 1);
  }
  int status = PostDocumentLines(doc, lines, header);
  if (status != 0) {
    // A failing line ends this pass with 0, so later passes still run and the status is returned
    // at the end of the run. A failing tax block below returns its status and stops the run.
    NoteFailure(status);
    return 0;
  }
  for (const TagBiPoHeaderTax* block : {&header.tax1, &header.tax2}) {
    status = PostTaxBlock(doc, *block);
    if (status != 0) return status;
  }
  // An advance payment lowers what is owed. An invoice of 100.00 with 30.00 paid in advance leaves
  // the party bucket at D 70.00, and the bank account gets D 30.00. For purchasing the sides are
  // swapped.
  if (!PkIsZero(header.advPayment)) {
    if (doc.billing)
      doc.Add(kBCash, 'D', header.advPayment), doc.Add(kBParty, 'C', header.advPayment);
    else
      doc.Add(doc.PartyBucket(), 'D', header.advPayment), doc.Add(kBCash, 'C', header.advPayment);
    std::string bank = Text(header.advBankAcct);
    // Posted directly, because the header may name its own bank account; without one the
    // interface's cash account is used.
    PostLine(IsBlank(bank) ? Slot(iface, kIfaceCash) : bank, doc.billing ? 'D' : 'C', header.advPayment);
  }
  if (doc.billing && !PkIsZero(header.freight)) {
    const bool invoice = doc.Invoice();
    doc.Add(kBCharge, invoice ? 'C' : 'D', header.freight);
    doc.Add(kBParty, invoice ? 'D' : 'C', header.freight);
    PostLine(Slot(iface, kIfaceFreight), 'C', header.freight);
  }
  // What is left to post is the party, inventory and, outside mode 'I', the sales, returns and
  // cost buckets. Cash, tax, code and freight amounts have already gone out as lines of their own,
  // so their buckets must not be posted too.
  if (doc.payToAccount) {
    PostBucket(doc.buckets[kBPayAccount]);
  } else {
    const bool billing = doc.billing;
    std::string account = PostCustVendAcct(billing ? doc.customers : doc.vendors, billing ? kCustomerFile : kVendorFile,
                                           header.custVendCode, sizeof header.custVendCode,
                                           Slot(iface, billing ? kIfaceReceivables : kIfacePayables));
    // The bucket supplies side and amount, while the account comes from the customer or vendor
    // record. A party that nets to zero, such as an invoice fully paid in advance, gives no line.
    const TagLedgerDetail& party = doc.buckets[kBParty];
    if (party.side == 'D' || party.side == 'C') PostLine(account, party.side, party.amount);
  }
  const TagLedgerDetail& inventory = doc.buckets[kBInventory];
  if (inventory.side == 'D' || inventory.side == 'C') PostLine(Slot(iface, kIfaceInventory), inventory.side, inventory.amount);
  if (doc.billing && doc.mode != 'I')
    for (int b : {kBSales, kBReturns, kBCost}) PostBucket(doc.buckets[b]);
  return kGoOn;
}

// ---- The run ---------------------------------------------------------------------------

// The run's status window: period, ledger, document.
class RunWindow {
 public:
  RunWindow() {
    // The window is a convenience: if it can't be opened, the run goes on and the destructor has
    // nothing to close.
    open_ = StatusWindowOpen(5, 16, 15, 4, 50, nullptr) == 0;
    if (!open_) return;
    StatusWindowSelect(kAcctPostStatusId);
    FieldTableEntry defs[3]{};
    const char* formats[3] = {"%-6s", "%-20s", "%-30s"};
    for (int i = 0; i < 3; ++i) {
      defs[i].number = static_cast<uint8_t>(i);
      defs[i].row = static_cast<uint8_t>(i);
      defs[i].column = 2;
      std::snprintf(defs[i].format, sizeof defs[i].format, "%s", formats[i]);
    }
    StatusWindowSetFields(defs, sizeof defs);
    StatusWindowShow(1);
  }
  ~RunWindow() {
    if (open_) StatusWindowClose();
  }
  RunWindow(const RunWindow&) = delete;
  RunWindow& operator=(const RunWindow&) = delete;

 private:
  bool open_ = false;
};

// Every way out of a run puts the process's exports back on their own table.
class RunScope {
 public:
  // Saves the whole state and starts with no failure noted, so a run started inside another one
  // neither sees nor disturbs the outer run's table, prompt or first failure.
  RunScope(AcctTable* table, AcctPostCgsPrompt prompt) : saved_(g_run) {
    g_run = RunState{table, prompt, 0};
  }
  ~RunScope() { g_run = saved_; }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  RunState saved_;
};

void SetDates(const PeriodsRec& periods, AcctPostPeriod* p) {
  p->start = periods.entries[p->slot].startDate;
  p->end = periods.entries[p->slot].endDate;
}

}  // namespace

// ---- Period walk ----------------------------------------------------------------------

bool PostPeriodFirst(const PeriodsRec& periods, AcctPostPeriod* p) {
  // The count comes from a record, so it is clamped before it is used to index the entries.
  const int count = std::clamp<int>(periods.periodCount, 0, kPeriodsPerYearMax);
  // The current period ('A') is as open as any.
  auto open = [&](int i) { return periods.entries[i].status == 'O' || periods.entries[i].status == 'A'; };
  for (int i = 0; i < count; ++i)
    if (open(i)) {
      *p = AcctPostPeriod{i + 1, i, false};
      SetDates(periods, p);
      return true;
    }
  // Next year's entries start at a fixed slot, while numbers run on from this year's last period.
  // With 12 periods the first entry of next year gets number 13 and the second 14.
  for (int i = kPeriodNextYearEntry; i < kPeriodNextYearEntry + count; ++i)
    if (open(i)) {
      *p = AcctPostPeriod{i + count - kPeriodNextYearEntry + 1, i, true};
      SetDates(periods, p);
      return true;
    }
  return false;
}

// Moves to the following period whether it is open or not; only the starting period is chosen by
// status. Returns false with *p unchanged when next year's entries are used up.
bool PostPeriodNext(const PeriodsRec& periods, AcctPostPeriod* p) {
  const int count = std::clamp<int>(periods.periodCount, 0, kPeriodsPerYearMax);
  // After the last period of this year the slot jumps to next year's first entry, past any unused
  // slots between. With 12 periods, number 12 leads there and becomes 13.
  int slot = p->number == count ? kPeriodNextYearEntry : p->slot + 1;
  if (slot >= kPeriodNextYearEntry + count || slot >= kPeriodEntries) return false;
  p->slot = slot;
  p->nextYear = p->nextYear || slot >= kPeriodNextYearEntry;
  p->number += 1;
  SetDates(periods, p);
  return true;
}

// ---- Opening and closing ------------------------------------------------------------------

int PostFilesOpen() {
  // The order of the files must match CommonSlot, because handles are looked up by position. The
  // chain stops at the first failure, and mind the two conventions: Open and ProductTableCreate
  // give 0 on success, the ledger opens give 1.
  if (g_common.Open({kProductFile, kServiceFile, kBillingCodeFile, kPurchaseCodeFile, kTaxFile, kCustomerFile,
                     kVendorFile}) != 0 ||
      ProductTableCreate(g_common[kSlotProducts]) != 0 || !AcctTableGeneralLedgerOpen() ||
      !AcctTableRecPayLedgerOpen() || !AcctTableAssemblyLedgerOpen() || !AcctTablePhysInventoryOpen() ||
      !AcctTableBiPoLedgerOpen() || !AcctTableCashLedgerOpen()) {
    // Some sets may be open and others not yet; everything is closed in one go, so a caller has
    // nothing to clean up after a failure.
    PostFilesClose();
    return kAcctPostOpenFailed;
  }
  return 0;
}

int PostFilesClose() {
  // The product table was created on a handle of the common set, so it goes before that set is
  // closed.
  ProductTableDelete();
  g_common.Close();
  AcctTableGeneralLedgerClose();
  AcctTableRecPayLedgerClose();
  AcctTableAssemblyLedgerClose();
  AcctTablePhysInventoryClose();
  AcctTableBiPoLedgerClose();
  AcctTableCashLedgerClose();
  return 0;
}

int AcctTableGeneralLedgerOpen() {
  return OpenLedger(g_gl, {kGLHeaderFile, kGLLineFile}, {{0, kGLHeaderKeyDate}});
}
int AcctTableGeneralLedgerClose() { return CloseLedger(g_gl); }
int AcctTableRecPayLedgerOpen() {
  // Positions 0 and 2 are the two header files. Their key path must be the one ordered by date,
  // since HeaderWalk puts the start date at the front of the key.
  return OpenLedger(g_recPay, {kRecHeaderFile, kRecLineFile, kPayHeaderFile, kPayLineFile}, {{0, 2}, {2, 2}});
}
int AcctTableRecPayLedgerClose() { return CloseLedger(g_recPay); }
int AcctTableAssemblyLedgerOpen() {
  return OpenLedger(g_assembly, {kAssemblyHeaderFile, kAssemblyLineFile}, {{0, kAssmHeaderKeyDate}});
}
int AcctTableAssemblyLedgerClose() { return CloseLedger(g_assembly); }
// No key path is set because the counts are not walked by date but read from first to last.
int AcctTablePhysInventoryOpen() { return OpenLedger(g_physical, {kPhysicalCountFile}, {}); }
int AcctTablePhysInventoryClose() { return CloseLedger(g_physical); }
int AcctTableBiPoLedgerOpen() {
  return OpenLedger(g_bipo, {kDocInvoiceHeaderFile, kDocInvoiceLineFile, kDocReceivingHeaderFile,
                             kDocReceivingLineFile},
                    {{0, kBiPoHeaderKeyDate}, {2, kBiPoHeaderKeyDate}});
}
int AcctTableBiPoLedgerClose() { return CloseLedger(g_bipo); }
int AcctTableCashLedgerOpen() {
  return OpenLedger(g_cash, {kCashHeaderFile, kCashLineFile}, {{0, kCashHeaderKeyDate}});
}
int AcctTableCashLedgerClose() { return CloseLedger(g_cash); }

// ---- The passes --------------------------------------------------------------------------

int AcctTableGeneralLedgerPost(void* stop, int32_t startDate, int32_t endDate) {
  const int16_t lines = g_gl.files[1];
  return HeaderWalk<TagGLHeader>(
      stop, g_gl.files[0], kGLHeaderFile, startDate, endDate, [](const TagGLHeader& h) { return h.transDate; },
      [&](const TagGLHeader& h) {
        if (IsYes(h.postedFlag) || h.deletedFlag == 'Y' || IsDeletedReference(h.reference)) return kGoOn;
        Table().Message((Text(h.journalCode) + Text(h.transNumber)).c_str());
        // A broken line file has been reported and noted by now; returning 0 ends this pass and
        // lets the other ledgers still be projected.
        return PostLedgerLines(lines, kGLLineFile, GLTranKeyOf(&h)) ? kGoOn : 0;
      });
}

int AcctTableRecPayLedgerPost(void* stop, int32_t startDate, int32_t endDate, int headerFile) {
  // Any header file other than the receivables one is treated as payables.
  const bool receivables = headerFile == kRecHeaderFile;
  const int16_t headers = g_recPay.files[receivables ? 0 : 2];
  const int16_t lines = g_recPay.files[receivables ? 1 : 3];
  const int lineFile = receivables ? kRecLineFile : kPayLineFile;
  const char* journal = receivables ? "AR" : "AP";
  return HeaderWalk<TagRecPayHeader>(
      stop, headers, receivables ? kRecHeaderFile : kPayHeaderFile, startDate, endDate,
      [](const TagRecPayHeader& h) { return h.transDate; },
      [&](const TagRecPayHeader& h) {
        if (IsYes(h.posted) || h.deleted == 'Y' || IsDeletedReference(h.reference)) return kGoOn;
        Table().Message(Text(h.transNumber).c_str());
        GLTranKey tran = GLTranKeyMake(journal, "");
        // The number is copied as raw bytes, padding included, so that the key matches the bytes
        // stored in the line file.
        std::memcpy(tran.transNumber, h.transNumber, sizeof tran.transNumber);
        return PostLedgerLines(lines, lineFile, tran) ? kGoOn : 0;
      });
}

int AcctTableAssemblyLedgerPost(void* stop, int32_t startDate, int32_t endDate, int16_t products, int16_t services,
                                const InterfacePref* iface) {
  (void)products;
  const int16_t lines = g_assembly.files[1];
  // Collected over all the period's assemblies, so that a period gives at most three lines rather
  // than a set per assembly.
  double assembled = 0, serviceTotal = 0;
  int result = HeaderWalk<TagAssmHeader>(
      stop, g_assembly.files[0], kAssemblyHeaderFile, startDate, endDate,
      [](const TagAssmHeader& h) { return h.TranDate; },
      [&](const TagAssmHeader& h) {
        if (IsYes(h.PostedFlag) || h.DeletedFlag == 'Y' || IsDeletedReference(h.Reference)) return kGoOn;
        Table().Message(Text(h.TranNumber).c_str());
        assembled += h.Amount;
        char key[nx::kMaxKeyLength] = {};
        std::memcpy(key, h.TranNumber, sizeof h.TranNumber);
        TagAssmDetail line{};
        NxSetDefaults(lines, kAssmLineKeyNumber, -1);
        int status = NxRead(nx::kOpGetGreaterOrEqual, lines, key, &line, sizeof line);
        for (; status == nx::kOk && std::memcmp(line.TranNumber, h.TranNumber, sizeof h.TranNumber) == 0;
             status = NxRead(nx::kOpGetNext, lines, key, &line, sizeof line)) {
          ServiceRec service{};
          int read = AcctTableReadItem(services, kServiceFile, Text(line.ComponentCode).c_str(), &service);
          // A component found in the service file is a service, added when assembling and
          // subtracted otherwise. One that is not found there is taken as stock, which is why a
          // missing key is no failure here.
          if (read == nx::kOk)
            serviceTotal += line.Direction == kAssmDirectionAssemble ? line.AmountShifted : -line.AmountShifted;
          else if (read != nx::kKeyNotFound)
            NoteFailure(read);
        }
        if (status != nx::kOk && status != nx::kEndOfFile && status != nx::kKeyNotFound) {
          Failed(status, nx::kOpGetNext, kAssemblyLineFile);
          return 0;
        }
        return kGoOn;
      });
  // A stopped walk, or a call without interface accounts, posts no totals.
  if (result != 0 || !iface) return result;
  // With 500.00 assembled, of which 80.00 are services, inventory is debited 500.00, assembly
  // services are credited 80.00 and inventory is credited 420.00. The lines balance, and inventory
  // rises by the value of the services put in.
  PostLine(Slot(*iface, kIfaceInventory), 'D', assembled);
  if (!PkIsZero(serviceTotal)) PostLine(Slot(*iface, kIfaceAssemblyServices), 'C', serviceTotal);
  PostLine(Slot(*iface, kIfaceInventory), 'C', assembled - serviceTotal);
  return 0;
}

int AcctTablePhysInventoryPost(void* stop, int16_t products, InterfacePref* iface) {
  // The counts belong to no period, so they may be posted once per opening of the file; posting
  // them again would double the adjustment.
  if (g_physical.done || !iface) return 0;
  g_physical.done = true;
  const int16_t counts = g_physical.files[0];
  char key[nx::kMaxKeyLength] = {};
  TagPhysCount count{};
  int status = NxRead(nx::kOpGetFirst, counts, key, &count, sizeof count);
  if (status != nx::kOk) {
    if (status != nx::kKeyNotFound && status != nx::kEndOfFile) Failed(status, nx::kOpGetEqual, kPhysicalCountFile);
    return 0;
  }
  const char mode = iface->departmentMode;
  // The caller may confirm or change the cost of sales account. An answer other than 1 returns 1,
  // which ends the walk over the periods.
  if (mode == 'C' && g_run.prompt) {
    char account[kAccountNumberSize] = {};
    std::memcpy(account, iface->accounts[kIfaceCostOfSales], sizeof account - 1);
    if (g_run.prompt(account) != 1) return 1;
    // Written into the interface record that AcctPostLedgersOn shares between its passes, so the
    // chosen account also applies to the billing pass that follows in the same period.
    std::memcpy(iface->accounts[kIfaceCostOfSales], account, sizeof account);
  }
  const char method = SysPrefGetChar(kCostingOption);
  double debits = 0, credits = 0;
  int result = 0;
  for (; status == nx::kOk; status = NxRead(nx::kOpGetNext, counts, key, &count, sizeof count)) {
    if (ReportCheckAbort(stop)) {
      result = kAcctPostStopped;
      break;
    }
    const std::string code = Text(count.ProductCode);
    Table().Message(code.c_str());
    TagProduct p{};
    int read = AcctTableReadItem(products, kProductFile, code.c_str(), &p);
    if (read == nx::kKeyNotFound) MsgDbError(read, 1, nx::kOpGetEqual, kProductFile, 0);
    if (read != nx::kOk) return read;
    // A count that agrees with the quantity on hand needs no adjustment; the loop still reads the
    // next record.
    if (PkEqual(count.Counted, p.quantityOnHand)) continue;
    // With 50 on hand, 47 counted, a cost of 24.00 and a factor of 12, the shortage is 3 pieces at
    // 2.00, which makes 6.00. Goods missing debit cost of sales, goods found credit it.
    const double amount =
        PkRound(std::fabs(p.quantityOnHand - count.Counted) * (CostByMethod(p, method) / UnitFactor(p)), 2);
    const char side = p.quantityOnHand > count.Counted ? 'D' : 'C';
    (side == 'D' ? debits : credits) += amount;
    if (mode == 'I') PostLine(DeptAcct(*iface, kIfaceCostOfSales, p.departmentCode, sizeof p.departmentCode), side, amount);
  }
  // A stop leaves the loop with a good read status, so the end-of-file test applies only when
  // nobody stopped the pass.
  if (result == 0 && status != nx::kEndOfFile) Failed(status, nx::kOpGetNext, kPhysicalCountFile);
  // Inventory gets one net line on the side opposite to cost of sales: shortages of 6.00 and
  // surpluses of 2.00 credit inventory 4.00. In mode 'I' the cost side went out product by product
  // above, so only the inventory line is posted here.
  if (!PkEqual(debits, credits)) {
    const char side = debits <= credits ? 'D' : 'C';
    const double amount = std::fabs(credits - debits);
    PostLine(Slot(*iface, kIfaceInventory), side, amount);
    if (mode != 'I') PostLine(Slot(*iface, kIfaceCostOfSales), Other(side), amount);
  }
  return result;
}

int AcctTableBiPoLedgerPost(void* stop, int32_t startDate, int32_t endDate, int16_t products, int16_t services,
                            int16_t codes, int16_t taxes, int16_t customers, int16_t vendors, int headerFile,
                            const InterfacePref* iface) {
  (void)products;
  if (!iface) return 0;
  DocRun doc;
  doc.billing = headerFile == kDocInvoiceHeaderFile;
  doc.mode = iface->departmentMode;
  doc.costing = SysPrefGetChar(kCostingOption);
  doc.iface = iface;
  doc.services = services, doc.codes = codes, doc.taxes = taxes, doc.customers = customers, doc.vendors = vendors;
  doc.codeFile = doc.billing ? kBillingCodeFile : kPurchaseCodeFile;
  doc.lineFile = doc.billing ? kDocInvoiceLineFile : kDocReceivingLineFile;
  // In the order of the Bucket enum; a new bucket needs an entry at the same place. -1 leaves the
  // account blank: tax and code amounts are posted to accounts from their own records, and the
  // pay-at-once account comes from the header.
  const int bucketSlots[kBucketCount] = {doc.billing ? kIfaceReceivables : kIfacePayables,
                                         kIfaceCash,
                                         kIfaceInventory,
                                         kIfaceCostOfSales,
                                         kIfaceSalesReturns,
                                         -1,
                                         kIfaceSales,
                                         -1,
                                         kIfaceFreight,
                                         -1};
  const int16_t headers = g_bipo.files[doc.billing ? 0 : 2];
  const int16_t lines = g_bipo.files[doc.billing ? 1 : 3];
  return HeaderWalk<TagBiPoHeader>(
      stop, headers, headerFile, startDate, endDate, [](const TagBiPoHeader& h) { return h.docDate; },
      [&](TagBiPoHeader& h) {
        // Repeated for each header, because a document may have replaced accounts with those of
        // its customer's department or with its pay-at-once account, and these must not carry over
        // to the next one.
        for (int b = 0; b < kBucketCount; ++b) {
          std::memset(doc.buckets[b].account, 0, sizeof doc.buckets[b].account);
          if (bucketSlots[b] >= 0) std::memcpy(doc.buckets[b].account, iface->accounts[bucketSlots[b]], 10);
        }
        return PostDocument(doc, lines, h);
      });
}

int AcctTableCashLedgerPost(void* stop, int32_t startDate, int32_t endDate, const InterfacePref* iface,
                            int16_t customers, int16_t vendors) {
  if (!iface) return 0;
  const int16_t lines = g_cash.files[1];
  return HeaderWalk<TagCashHeader>(
      stop, g_cash.files[0], kCashHeaderFile, startDate, endDate, [](const TagCashHeader& h) { return h.transDate; },
      [&](const TagCashHeader& h) {
        if (IsYes(h.posted) || h.deleted == 'Y' || IsDeletedReference(h.reference) || h.kind == kCashKindAdjustment)
          return kGoOn;
        Table().Message(Text(h.transNumber).c_str());
        // A deposit debits the bank and everything else credits it. The lines below take the other
        // side, so the transaction balances.
        const char bankSide = h.checkMode == kCashModeDeposit ? 'D' : 'C';
        PostLine(Text(h.bankAccount), bankSide, h.amount);
        if (h.source == kCashSourcePayables || h.source == kCashSourceReceivables) {
          const bool payment = h.source == kCashSourcePayables;
          std::string fallback = Slot(*iface, payment ? kIfacePayables : kIfaceReceivables);
          std::string code = Text(h.custVendCode);
          std::string account = fallback;
          // Without a customer or vendor code, or when the payee is a ledger account, there is no
          // party to look up and the interface account is used.
          if (h.payeeType != kCashPayeeGL && !IsBlank(code))
            account = PostCustVendAcct(payment ? vendors : customers, payment ? kVendorFile : kCustomerFile,
                                       h.custVendCode, sizeof h.custVendCode, fallback);
          // The party is cleared for the full amount including the discount. A vendor check of
          // 98.00 with a discount of 2.00 credits the bank 98.00, debits payables 100.00 and
          // credits payment discounts 2.00.
          PostLine(account, Other(bankSide), h.amount + h.discount);
          if (!PkIsZero(h.discount))
            PostLine(Slot(*iface, payment ? kIfacePaymentDiscounts : kIfaceReceiptDiscounts), bankSide, h.discount);
          return kGoOn;
        }
        TagCashDetail line{};
        NxSetDefaults(lines, kCashLineKeyTran, -1);
        char buffer[nx::kMaxKeyLength] = {};
        // Header and line records both begin with the same key bytes, so the front of the header
        // serves as the search key and, in the loop test, tells whether a line still belongs to
        // it.
        std::memcpy(buffer, &h, kCashKeySize);
        int status = NxRead(nx::kOpGetGreaterOrEqual, lines, buffer, &line, sizeof line);
        for (; status == nx::kOk && std::memcmp(&line, &h, kCashKeySize) == 0;
             status = NxRead(nx::kOpGetNext, lines, buffer, &line, sizeof line)) {
          std::string account = Text(line.account);
          // Lines without an account and comment lines have nothing to post; continue still runs
          // the loop's get-next.
          if (account.empty() || account[0] == kGLCommentLead) continue;
          PostLine(account, Other(bankSide), line.amount);
        }
        if (status != nx::kOk && status != nx::kEndOfFile && status != nx::kKeyNotFound) {
          Failed(status, nx::kOpGetNext, kCashLineFile);
          return 0;
        }
        return kGoOn;
      });
}

// ---- The walk --------------------------------------------------------------------------------

int AcctPostLedgersOn(AcctTable& table, int targetPeriod, const InterfacePref* ifaceIn, AcctPostCgsPrompt prompt) {
  // Must come before the first pass, since the passes find their table through g_run. It is undone
  // on each return path, after the return value has been worked out.
  RunScope scope(&table, prompt);
  // A copy, because the physical count may change the cost of sales account in it; the caller's
  // record is left alone. Without interface accounts the passes work on a default record.
  InterfacePref iface = ifaceIn ? *ifaceIn : InterfacePref{};
  // When the general ledger is on line, the receivables, payables, purchasing, billing and cash
  // passes are left out; the ledger, assembly and physical count passes still run.
  const bool onLine = CBaseGL().IsOnLine();
  AcctPostPeriod period;
  // Nothing to project when no period is open or the first open one lies beyond the target; this
  // returns before any file is opened.
  if (!PostPeriodFirst(table.Periods(), &period) || period.number > targetPeriod) return 0;
  if (PostFilesOpen() != 0) return kAcctPostOpenFailed;
  int result = 0;
  {
    RunWindow window;
    PkKeyRecord stopRecord{};
    void* stop = &stopRecord;
    const int16_t* c = g_common.Handles();
    // Sets the table's phase before the pass runs, so that the lines it posts arrive under that
    // phase, and shows period and ledger in the status window.
    auto pass = [&](int phase, auto&& run) {
      table.SetPhase(phase);
      std::string number = std::to_string(period.number);
      StatusWindowSetText(0, -1, number.c_str());
      StatusWindowSetText(1, -1, AcctTablePhaseName(phase));
      int status = run();
      // Clears the document text after a good pass. After a failure or a stop it is left showing
      // the item last worked on.
      if (status == 0 && phase != kPhasePhysical) table.Message("");
      return status;
    };
    // Each pass below runs only while result is 0, so a stop or a hard failure skips the rest of
    // the period and ends the loop.
    while (period.number <= targetPeriod && result == 0) {
      table.SetPosition(period.number, period.slot, period.nextYear);
      const int32_t s = period.start, e = period.end;
      result = pass(kPhaseLedger, [&] { return AcctTableGeneralLedgerPost(stop, s, e); });
      if (result == 0 && !onLine)
        result = pass(kPhaseReceivables, [&] { return AcctTableRecPayLedgerPost(stop, s, e, kRecHeaderFile); });
      if (result == 0 && !onLine)
        result = pass(kPhasePayables, [&] { return AcctTableRecPayLedgerPost(stop, s, e, kPayHeaderFile); });
      if (result == 0)
        result = pass(kPhaseAssembly, [&] {
          return AcctTableAssemblyLedgerPost(stop, s, e, c[kSlotProducts], c[kSlotServices], &iface);
        });
      // The count is compared once, in the last period asked for, after the earlier periods'
      // documents have gone through the product table.
      if (result == 0 && period.number == targetPeriod)
        result = pass(kPhasePhysical, [&] { return AcctTablePhysInventoryPost(stop, c[kSlotProducts], &iface); });
      // Purchasing goes before billing so that the costs updated by a period's receivings are in
      // the products when that period's invoices are costed.
      for (int file : {kDocReceivingHeaderFile, kDocInvoiceHeaderFile}) {
        if (result != 0 || onLine) break;
        const bool billing = file == kDocInvoiceHeaderFile;
        result = pass(billing ? kPhaseBilling : kPhasePurchasing, [&] {
          return AcctTableBiPoLedgerPost(stop, s, e, c[kSlotProducts], c[kSlotServices],
                                         c[billing ? kSlotBillingCodes : kSlotPurchaseCodes], c[kSlotTaxes],
                                         c[kSlotCustomers], c[kSlotVendors], file, &iface);
        });
      }
      if (result == 0 && !onLine)
        result = pass(kPhaseCash, [&] { return AcctTableCashLedgerPost(stop, s, e, &iface, c[kSlotCustomers], c[kSlotVendors]); });
      if (result != 0 || !PostPeriodNext(table.Periods(), &period)) break;
    }
  }
  // The window is already closed here, as its block has ended. Files are closed whether the walk
  // finished, failed or was stopped.
  PostFilesClose();
  // A stop or hard failure takes precedence; otherwise a failure that merely cut one pass short is
  // returned, so the caller learns that the projection is partial.
  return result != 0 ? result : g_run.firstFailure;
}
