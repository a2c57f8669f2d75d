/*
 * Checks alert rules against the data files, one rule per call, and writes an alert for each
 * finding. The condition code selects accounts, customers, vendors or products; the files needed
 * are opened at first use and kept until Close. Most rules walk the records of a text range and
 * test each one, while the account totals rules compare sums. SetContext must come before
 * CheckRule, because it supplies the alerts handle and the as-of date. Balance and budget rules
 * share one projection of the accounts, dropped when that date changes. Callers work through a
 * table of plain functions, and the last exports open, read and close the alerts program's own
 * files.
 */
#include "links/alerts_session.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/openitems/oihelpers.h"
#include "posting/runs/acct_post.h"
#include "records/backorder_record.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/interfacepref_record.h"
#include "records/openinvoice_record.h"
#include "records/periodspref_record.h"
#include "records/product_record.h"
#include "records/salesperson_record.h"

namespace {

constexpr int16_t kOpenMode = nx::kModeReadOnly;
constexpr int kFlagChecked = 1;
constexpr int kCodeSize = 11;
constexpr int kItemSize = 15;
constexpr int kBudgetPeriods = kAccountHistorySlots;
// Walks of one party's documents start past the zero quantities and balances.
constexpr double kWalkFloor = 0.001;

// Conditions checked here.
enum Condition : int32_t {
  // The codes are grouped so that range tests work: CheckAccounts takes this one through
  // kAcctYearUnderBudget as the rules that need the projection.
  kAcctAbove = 65793,
  kAcctBelow = 65794,
  kAcctPeriodOverBudget = 65795,
  kAcctPeriodUnderBudget = 65796,
  kAcctYearOverBudget = 65797,
  kAcctYearUnderBudget = 65798,
  kAcctCustomers = 65799,
  kAcctVendors = 65800,
  kAcctInventory = 65801,
  kAcctSides = 65802,
  kCustBalance = 852481,
  kCustCreditLimit = 852482,
  kCustLatestInvoice = 852483,
  kCustBackOrders = 66053,
  kCustOldInvoice = 328196,
  kVendBalance = 66305,
  kVendCreditLimit = 66306,
  kVendOldInvoice = 66307,
  kVendOldLine = 66308,
  kProdReorder = 852993,
  kProdAbove = 852994,
  kProdNegative = 852995,
  kProdSaleOlder = 852996,
  kProdSaleWithin = 852997,
  kProdOldLine = 66566,
};

// Indexed by file slot in OpenFiles, so the order must follow the slot constants; a row out of
// place would open the wrong file under a handle.
constexpr int kFileNumbers[kAlertsFileCount] = {
    kAcctFile,      kCustomerFile,          kSalesPersonFile,      kOIHdrFileReceivables, kOIFileReceivables,
    kDocInvoiceHeaderFile, kDocInvoiceLineFile, kBackOrderFile,   kVendorFile,           kOIHdrFilePayables,
    kOIFilePayables, kDocOrderHeaderFile,   kDocOrderLineFile,     kProductFile};

// A row holds the selector, the entity, the key path to walk, and the offset and length of the
// record field compared with the rule's texts. The offset must be that of the field the key path
// sorts by, or the walk ends too early.
constexpr AlertsRange kRanges[] = {
    {257, kAlertEntityAccount, 0, 0, 11},
    {258, kAlertEntityAccount, 1, 0, 0},
    {513, kAlertEntityCustomer, 0, 0, 11},
    {514, kAlertEntityCustomer, 1, 350, 41},
    {515, kAlertEntityCustomer, 5, 575, 11},
    {516, kAlertEntityCustomer, 4, 46, 6},
    {517, kAlertEntityCustomer, 2, 707, 11},
    {518, kAlertEntityCustomer, 3, 40, 6},
    {519, kAlertEntityCustomer, 6, 64, 6},
    {769, kAlertEntityVendor, 0, 0, 11},
    {770, kAlertEntityVendor, 1, 350, 41},
    {771, kAlertEntityVendor, 4, 575, 11},
    {772, kAlertEntityVendor, 2, 707, 11},
    {773, kAlertEntityVendor, 5, 52, 6},
    {774, kAlertEntityVendor, 6, 58, 6},
    {1025, kAlertEntityProduct, 0, 0, 15},
    {1026, kAlertEntityProduct, 1, 15, 31},
    {1027, kAlertEntityProduct, 4, 85, 6},
    {1028, kAlertEntityProduct, 8, 58, 9},
    {1029, kAlertEntityProduct, 3, 102, 11},
    {1030, kAlertEntityProduct, 6, 637, 4},
};

// A code holds flags in bits 16 to 23, the entity in bits 8 to 15 and a number below. 65793 is hex
// 010101: flags 1, entity 1, number 1. 852481 is hex 0D0201: flags 13, entity 2, number 1.
int EntityOf(int32_t code) { return (code >> 8) & 0xff; }
int FlagsOf(int32_t code) { return (code >> 16) & 0xff; }

// The text of a field up to its NUL, without trailing blanks.
std::string Trimmed(const char* field, size_t size) {
  std::string text(field, strnlen(field, size));
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Copies a text into a field, cut to size - 1 and NUL-ended.
void Put(char* out, size_t size, const char* text, size_t textSize) {
  // The source may fill its field without a NUL. An 11-byte target takes at most 10 characters;
  // size must be at least 1, as size - 1 would otherwise wrap to a huge number.
  const size_t n = std::min(strnlen(text, textSize), size - 1);
  std::memcpy(out, text, n);
  out[n] = 0;
}
template <size_t N, size_t M>
void Put(char (&out)[N], const char (&text)[M]) {
  // Takes both sizes from the arrays themselves, so a changed field length needs no edit at the
  // calls.
  Put(out, N, text, M);
}

double Threshold(const AlertRuleRec& rule) {
  // The stored threshold may fill its field, so it is copied to a buffer one byte longer that is
  // sure to end in a NUL.
  char text[kAlertRuleThresholdSize + 1] = {};
  std::memcpy(text, rule.threshold, sizeof rule.threshold);
  const double value = std::strtod(text, nullptr);
  // Text that is no number reads as 0, and a negative threshold also becomes 0.
  return value < 0 ? 0 : value;
}

int32_t ThresholdDays(const AlertRuleRec& rule) {
  char text[kAlertRuleThresholdSize + 1] = {};
  std::memcpy(text, rule.threshold, sizeof rule.threshold);
  const long value = std::strtol(text, nullptr, 10);
  // Reads whole days, so "30.7" gives 30. The cap of 1000000 keeps the later sum of day number and
  // days within bounds.
  return value < 0 ? 0 : static_cast<int32_t>(std::min<long>(value, 1000000));
}

// Whether date plus days lies before (or after) the as-of date.
bool DaysBefore(int32_t date, int32_t days, int32_t asOf) {
  // Strictly before: with day 100 and 30 days, an as-of day of 131 passes and 130 does not.
  return PkDayNumber(date) + days < PkDayNumber(asOf);
}
// Strictly after: with day 100 and 30 days, an as-of day of 129 passes and 130 does not.
bool DaysAfter(int32_t date, int32_t days, int32_t asOf) { return PkDayNumber(date) + days > PkDayNumber(asOf); }

// A key made of a code and a double, for the walks of one party's records.
struct CodeAmountKey {
  char bytes[nx::kMaxKeyLength + 1] = {};
  CodeAmountKey(const char* code, size_t size, double amount) {
    std::memcpy(bytes, code, size);
    // Copied by bytes because the place after an 11-byte code need not be aligned for a double.
    // The code must be given with its full field width, or the amount lands in the wrong key
    // segment.
    std::memcpy(bytes + size, &amount, sizeof amount);
  }
};

// A read that broke a walk: shown, and the walk's failure.
int WalkFailed(int status, int file) {
  MsgDbError(status, 1, nx::kOpGetNext, file, 0);
  // The status comes back unchanged and is never 0 at the calls here, so comparing the result with
  // 0 gives a caller its false.
  return status;
}
// Both statuses mean there is no further record, which ends a walk normally and shows no message.
bool WalkEnd(int status) { return status == nx::kEndOfFile || status == nx::kKeyNotFound; }

// Walks a file on the range's key path from the rule's from text while the
// records pass the range. each gives 0 to go on, else the walk's result.
// 0 at the end, else the failing status (a failed read shown by read).
template <typename Record, typename Read, typename Each>
int WalkRange(int16_t handle, const AlertsRange& range, const AlertRuleRec& rule, Read read, Each each) {
  // Must precede the first read, since the key path decides both the meaning of the key and the
  // order of the records.
  NxSetDefaults(handle, range.keyPath, -1);
  char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, rule.rangeFrom, strnlen(rule.rangeFrom, sizeof rule.rangeFrom));
  Record record{};
  int status = read(nx::kOpGetGreaterOrEqual, key, &record);
  while (status == nx::kOk) {
    const char* field = reinterpret_cast<const char*>(&record) + range.offset;
    // Records arrive in the order of the compared field, so the first one outside the range ends
    // the walk instead of being skipped.
    if (!AlertsInRange(field, range.length, rule.rangeFrom, rule.rangeTo)) return 0;
    // The callback may read other files, but must leave this handle's position and key path alone:
    // the next read goes on from them.
    const int result = each(record);
    if (result != 0) return result;
    status = read(nx::kOpGetNext, key, &record);
  }
  return WalkEnd(status) ? 0 : status;
}

// A plain read of a file, failures other than the walk's end shown.
auto FileReader(int16_t handle, int file) {
  // The handle and file number are captured by value, so the reader stays usable after this
  // function returns; the read length follows from the record type passed.
  return [handle, file](int16_t op, char* key, auto* record) {
    int status = NxRead(op, handle, key, record, sizeof *record);
    if (status != nx::kOk && !WalkEnd(status)) MsgDbError(status, 1, op, file, 0);
    return status;
  };
}

// Key of an alert: parts laid one after another in 64 bytes.
struct EntityKey {
  char bytes[kAlertEntityKeySize] = {};
  int at = 0;
  EntityKey& Add(const char* field, size_t size, size_t width) {
    // A part that does not fit whole is left out, never cut.
    if (at + width > sizeof bytes) return *this;
    // A short field leaves zeros up to its width, so later parts start at fixed places: code at 0,
    // document number at 11, item at 22, 37 bytes in all.
    std::memcpy(bytes + at, field, std::min(strnlen(field, size), width));
    at += static_cast<int>(width);
    return *this;
  }
};

// ---- Blocks ---------------------------------------------------------------------------

void CustVendParts(const TagCustVend& party, char (&code)[11], char (&name)[41], char (&text)[41],
                   AlertBalances* amounts) {
  Put(code, party.code);
  Put(name, party.address.name);
  Put(text, party.address.email);
  // These are the figures as the file has them; the callers fill in the balance with unposted
  // items and the due amounts afterwards.
  amounts->creditLimit = party.creditLimit;
  amounts->balance = party.balance;
}

// The line part's item from a document line.
void LineItem(const TagBiPoDetail& line, int16_t decimals, AlertLineItem* item) {
  // The caller passes the fraction that suits the document: SellFraction for customer lines,
  // BuyFraction for purchase lines.
  Put(item->itemCode, line.ItemCode);
  Put(item->description, sizeof item->description, line.Description, sizeof line.Description);
  item->ordered = AlertRound4(line.QtyOrdered, decimals);
  item->shipped = AlertRound4(line.QtyShipped, decimals);
  item->backOrdered = AlertRound4(line.QtyBackOrdered, decimals);
}

void InvoiceHead(const TagOpenInvoiceHdr& header, AlertInvoiceHead* head) {
  // Some values are taken from the raw record by byte offset, so a change to the record's layout
  // would shift them without a compiler error.
  const auto* bytes = reinterpret_cast<const uint8_t*>(&header);
  Put(head->invoiceNumber, header.invoiceNumber);
  head->typeLetter = static_cast<char>(bytes[25]);
  std::memcpy(head->header60, bytes + 60, sizeof head->header60);
  std::memcpy(&head->invoiceDate, bytes + 52, sizeof head->invoiceDate);
}
int32_t InvoiceDate(const TagOpenInvoiceHdr& header) {
  int32_t date;
  // The same offset 52 that InvoiceHead uses; the age test and the date in the alert must agree.
  std::memcpy(&date, reinterpret_cast<const uint8_t*>(&header) + 52, sizeof date);
  return date;
}
double InvoiceAmount(const TagOpenInvoiceHdr& header) {
  double amount;
  // memcpy is used here because offset 100 need not suit a double, and a cast pointer could read
  // misaligned.
  std::memcpy(&amount, reinterpret_cast<const uint8_t*>(&header) + 100, sizeof amount);
  return amount;
}

// A factor of 0 counts as 1, which keeps the divisions in CheckProducts from dividing by zero.
double Factor(int16_t factor) { return factor == 0 ? 1.0 : factor; }

// Types whose balance is kept on the debit side.
bool DebitSide(uint8_t type) {
  // Any other type counts as credit side, both when a balance is normalised and when the sides are
  // summed.
  return type == kAcctTypeAsset || type == kAcctTypeExpense || type == kAcctTypeOtherDr;
}

// The open-invoice headers of one party (key path 2 from its code and the
// floor) whose date plus days lies before the as-of date, each given to
// each; 0 at the end, each's result, or the status of a failed read (shown).
template <typename Each>
int OldOpenInvoices(int16_t headers, int file, const char* code, int32_t days, int32_t asOf, Each each) {
  // The path is set anew for each party, since the key built below fits no other path.
  NxSetDefaults(headers, 2, -1);
  CodeAmountKey key(code, kCodeSize, kWalkFloor);
  TagOpenInvoiceHdr header{};
  int status = NxRead(nx::kOpGetGreaterOrEqual, headers, key.bytes, &header, sizeof header);
  for (; status == nx::kOk && std::memcmp(header.code, code, kCodeSize) == 0;
       status = NxRead(nx::kOpGetNext, headers, key.bytes, &header, sizeof header)) {
    // The walk is ordered by code and amount, not by date, so a recent invoice is passed over and
    // the walk goes on.
    if (!DaysBefore(InvoiceDate(header), days, asOf)) continue;
    if (int result = each(header)) return result;
  }
  // The status is still OK when the loop ended at another party's record, which is a normal end
  // too.
  return status == nx::kOk || WalkEnd(status) ? 0 : WalkFailed(status, file);
}

// The purchase-order lines on a key path from a code (size bytes at offset
// of the line) and the floor, while the line holds the code, whose order is
// dated days or more before the as-of date: each gets the line and the
// order. 0 at the end, each's result, or the status of a failed read.
template <typename Each>
int OldPurchaseLines(int16_t lines, int16_t headers, int16_t keyPath, const char* code, size_t offset, size_t size,
                     int32_t days, int32_t asOf, Each each) {
  // The two callers differ in path and compared field: vendors use path 6 with CustVendCode,
  // products path 7 with ItemCode.
  NxSetDefaults(lines, keyPath, -1);
  CodeAmountKey key(code, size, kWalkFloor);
  TagBiPoDetail line{};
  int status = NxRead(nx::kOpGetGreaterOrEqual, lines, key.bytes, &line, sizeof line);
  for (; status == nx::kOk && std::memcmp(reinterpret_cast<const char*>(&line) + offset, code, size) == 0;
       status = NxRead(nx::kOpGetNext, lines, key.bytes, &line, sizeof line)) {
    TagBiPoHeader header{};
    char headerKey[nx::kMaxKeyLength + 1] = {};
    // A line begins with the key of its order header, so those leading bytes serve directly as the
    // key for the lookup.
    std::memcpy(headerKey, &line, kBiPoHeaderKeySize);
    NxSetDefaults(headers, 0, -1);
    const int read = NxRead(nx::kOpGetEqual, headers, headerKey, &header, sizeof header);
    // A line whose order is gone has no date to judge and is passed over; other read failures end
    // the check.
    if (read == nx::kKeyNotFound) continue;
    if (read != nx::kOk) return WalkFailed(read, kDocOrderHeaderFile);
    if (!DaysBefore(header.docDate, days, asOf)) continue;
    if (int result = each(line, header)) return result;
  }
  return status == nx::kOk || WalkEnd(status) ? 0 : WalkFailed(status, kDocOrderLineFile);
}

}  // namespace

// ---- Small parts ------------------------------------------------------------------------

const AlertsRange* AlertsRangeOf(int32_t selector) {
  // The result points into the constant table and stays valid. An unknown selector gives null,
  // which callers must test before use.
  for (const AlertsRange& r : kRanges)
    if (r.selector == selector) return &r;
  return nullptr;
}

// Both bounds are inclusive, a blank bound is open, and trailing blanks do not count. From "B" to
// "D" lets "C100" and "D" through but not "D1", because a longer text sorts after its own
// beginning.
bool AlertsInRange(const char* field, int length, const char* from, const char* to) {
  const std::string value = length > 0 ? Trimmed(field, size_t(length)) : std::string();
  const std::string low = Trimmed(from, 128), high = Trimmed(to, 128);
  if (!low.empty() && value < low) return false;
  if (!high.empty() && value > high) return false;
  return true;
}

double AlertRound4(double value, int16_t decimals) {
  char text[64];
  // The quantity goes to text and back, so the alert stores the number as formatted rather than
  // the raw double.
  PkQtyFormat(value, decimals, "%11.4fF", text, sizeof text);
  return std::strtod(text, nullptr);
}

// Turns a negative detail balance into a positive one on the other side: an asset of -50 becomes
// type kAcctTypeOtherCr with 50. Other account classes are left alone.
void AcctBalanceNormalise(TagAccount* account) {
  if (account->accountClass != kAcctClassDetail) return;
  if (!PkIsNegative(account->balance)) return;
  account->accountType = DebitSide(account->accountType) ? kAcctTypeOtherCr : kAcctTypeOtherDr;
  account->balance = -account->balance;
}

// True the first time a number comes and false afterwards; AccountTotals relies on this to count a
// shared account once.
bool AcctBalanceSet::Add(const char* number) { return numbers_.insert(Trimmed(number, kAccountNumberSize)).second; }

// ---- The C table ------------------------------------------------------------------------

namespace {

// The cast holds because a session is handed out as an AlertsSession by AlertsCreateSession.
AlertsSession* Of(IAlertsSession* self) { return static_cast<AlertsSession*>(self); }

void EntryDestroy(IAlertsSession* self, int32_t flags) {
  if (!self) return;
  // Bit 0 asks for the memory to be freed as well; without it just the destructor runs and the
  // storage stays with the caller.
  if (flags & 1)
    delete Of(self);
  else
    Of(self)->~AlertsSession();
}
void EntryRelease(IAlertsSession* self) { EntryDestroy(self, 1); }
int32_t EntrySetContext(IAlertsSession* self, int16_t handle, int32_t asOf) {
  return self && Of(self)->SetContext(handle, asOf) ? 1 : 0;
}
int32_t EntryClose(IAlertsSession* self) { return self && Of(self)->Close() ? 1 : 0; }
int32_t EntryCheckRule(IAlertsSession* self, AlertRuleRec* rule, int32_t unused) {
  // The null tests come first, and the C side gets 1 or 0 in place of a bool.
  return self && rule && Of(self)->CheckRule(rule, unused) ? 1 : 0;
}

// The functions are listed by position, so their order must match the members of
// IAlertsSessionEntries.
constexpr IAlertsSessionEntries kEntries = {EntryDestroy, EntryRelease, EntrySetContext, EntryClose, EntryCheckRule};

}  // namespace

AlertsSession::AlertsSession() : IAlertsSession{&kEntries} {}

// Files and projection are released even when the caller never called Close.
AlertsSession::~AlertsSession() { Close(); }

// With an unchanged date the projection is kept, so a run of rules builds it once.
bool AlertsSession::SetContext(int16_t alertsHandle, int32_t asOfDate) {
  alerts_.SetHandle(alertsHandle);
  // A projection belongs to the period of its date.
  if (asOfDate != asOf_) table_.Delete();
  asOf_ = asOfDate;
  return true;
}

// After this the alerts handle is gone, so SetContext is needed again before another rule; the
// data files reopen by themselves.
bool AlertsSession::Close() {
  for (FileHandle& f : files_) f.Close();
  table_.Delete();
  alerts_.ClearHandle();
  return true;
}

bool AlertsSession::OpenFiles(std::initializer_list<int> slots) {
  for (int slot : slots) {
    // A file opened for an earlier rule is used again. When a later one fails, those already open
    // stay open until Close.
    if (files_[slot].IsOpen()) continue;
    if (files_[slot].Open(kFileNumbers[slot], kOpenMode, OpenReport::kAll) != nx::kOk) return false;
  }
  return true;
}

bool AlertsSession::OpenAccountFiles() {
  if (!OpenFiles({kAlertsAcct, kAlertsCust, kAlertsVend, kAlertsProd})) return false;
  PeriodsRec periods{};
  if (PrefRead(0, &periods) != nx::kOk) return false;
  int number = 0;
  // A date outside the periods gives period 0. The budget rules then find nothing, as AcctHit
  // refuses a period below 1.
  periodNumber_ = PeriodNumberOfDate(asOf_, &number, &periods) ? number : 0;
  return true;
}
bool AlertsSession::OpenCustomerFiles() {
  return OpenFiles({kAlertsCust, kAlertsSper, kAlertsAroh, kAlertsArop, kAlertsInhd, kAlertsIndt, kAlertsBord});
}
bool AlertsSession::OpenVendorFiles() {
  return OpenFiles({kAlertsVend, kAlertsApoh, kAlertsApop, kAlertsPurh, kAlertsPurd});
}
// Vendors are opened for the name put in the alert, and the purchase orders and their lines for
// the old-line rule.
bool AlertsSession::OpenProductFiles() { return OpenFiles({kAlertsProd, kAlertsVend, kAlertsPurh, kAlertsPurd}); }

int AlertsSession::BuildProjection() {
  // Reused until the as-of date changes or the session closes. periodNumber_ must be set already,
  // which OpenAccountFiles does before CheckAccounts gets here.
  if (table_.Exists()) return 0;
  PeriodsRec periods{};
  InterfacePref iface{};
  int status = PrefRead(0, &periods);
  // Each step runs only if the one before succeeded, so the first failing status is the one
  // returned.
  if (status == nx::kOk) status = PrefRead(0, &iface);
  if (status == nx::kOk) status = table_.Create(Handle(kAlertsAcct), &periods);
  // Counts under customer departments keep the cost-of-goods account of the
  // interface: nobody is there to be asked.
  if (status == nx::kOk) status = AcctPostLedgersOn(table_, periodNumber_, &iface, nullptr);
  // A partial projection would raise alerts that are not true.
  if (status != nx::kOk) table_.Delete();
  return status;
}

// True means the check ran to its end, whether or not an alert was written; false covers an
// unknown condition, an unopened file and a failed read or write.
bool AlertsSession::CheckRule(AlertRuleRec* rule, int32_t) {
  if (!rule || !(FlagsOf(rule->condition) & kFlagChecked)) return false;
  switch (EntityOf(rule->condition)) {
    case kAlertEntityAccount: return CheckAccounts(rule);
    case kAlertEntityCustomer: return CheckCustomers(*rule);
    case kAlertEntityVendor: return CheckVendors(*rule);
    case kAlertEntityProduct: return CheckProducts(*rule);
    default: return false;
  }
}

// ---- Accounts ---------------------------------------------------------------------------

namespace {

AlertAcctBlock AcctBlock(const TagAccount* account) {
  // A null account gives an empty block, used by the totals rules, whose alert belongs to no
  // single account.
  AlertAcctBlock block{};
  if (account) {
    Put(block.accountNumber, account->accountNumber);
    Put(block.description, account->description);
  }
  return block;
}

// The condition of one account of the projected rules: the block to write,
// or false.
bool AcctHit(int32_t code, TagAccount account, double threshold, int period, AlertAcctBlock* block) {
  // The account comes in by value, so normalising it below changes this copy and not the record
  // the walk holds.
  if (account.accountClass != kAcctClassDetail) return false;
  *block = AcctBlock(&account);
  switch (code) {
    case kAcctAbove:
    case kAcctBelow:
      // Compares the size of the balance whatever its side: an asset at -1200 normalises to 1200
      // and is above a threshold of 1000.
      AcctBalanceNormalise(&account);
      block->amount[0] = account.balance;
      return code == kAcctAbove ? PkIsPositive(account.balance - threshold) : PkIsPositive(threshold - account.balance);
    case kAcctPeriodOverBudget:
    case kAcctPeriodUnderBudget: {
      if (period < 1 || period > kBudgetPeriods) return false;
      // Periods count from 1 and the arrays from 0, hence the - 1.
      const double amount = account.periodAmounts[period - 1], budget = account.historyAmounts2[period - 1];
      // An account without a budget for the period raises nothing; otherwise any amount would
      // count as over a budget of zero.
      if (PkIsZero(budget)) return false;
      block->amount[0] = amount;
      block->amount[1] = budget;
      return code == kAcctPeriodOverBudget ? PkIsPositive(amount - budget) : PkIsPositive(budget - amount);
    }
    case kAcctYearOverBudget:
    case kAcctYearUnderBudget: {
      if (period < 1 || period > kBudgetPeriods) return false;
      double sum = 0;
      bool any = false;
      for (int i = 0; i < period; ++i) {
        sum += account.historyAmounts2[i];
        // Looks at the single amounts, not the sum: budgets of 100 and -100 add up to 0 but still
        // count as a budget.
        any = any || !PkIsZero(account.historyAmounts2[i]);
      }
      if (!any) return false;
      block->amount[0] = account.balance;
      // The budget up to and including the period: for period 3 with 100, 0 and 50 it is 150, set
      // against the account's balance.
      block->amount[1] = sum;
      return code == kAcctYearOverBudget ? PkIsPositive(account.balance - sum) : PkIsPositive(sum - account.balance);
    }
    default: return false;
  }
}

}  // namespace

bool AlertsSession::CheckAccounts(AlertRuleRec* rule) {
  if (!OpenAccountFiles()) return false;
  // The top byte is masked off, leaving the flags, entity and number that the condition constants
  // hold.
  const int32_t code = rule->condition & 0xffffff;
  switch (code) {
    // The totals rules branch off here because they need neither a range chosen by the rule nor a
    // projection built for them.
    case kAcctCustomers: return AccountTotals(*rule, kAlertsCust);
    case kAcctVendors: return AccountTotals(*rule, kAlertsVend);
    case kAcctInventory: return InventoryTotals(*rule);
    case kAcctSides: return SidesTotals(rule);
    default: break;
  }
  if (code < kAcctAbove || code > kAcctYearUnderBudget) return false;
  const AlertsRange* range = AlertsRangeOf(rule->rangeSelector);
  if (!range || range->entity != kAlertEntityAccount) return false;
  if (BuildProjection() != 0) return false;
  const double threshold = Threshold(*rule);
  const int16_t accounts = Handle(kAlertsAcct);
  auto read = [&](int16_t op, char* key, TagAccount* record) {
    // Reading through the table lays the projected amounts over each record. The table shows its
    // own read errors, so none are shown here.
    return table_.Read(op, accounts, key, record, sizeof *record);
  };
  return WalkRange<TagAccount>(accounts, *range, *rule, read, [&](const TagAccount& account) {
           AlertAcctBlock block{};
           if (!AcctHit(code, account, threshold, periodNumber_, &block)) return 0;
           // The account number alone is the key. A failed write gives a nonzero result, which
           // stops the walk and makes the check false.
           return int(alerts_.AlertWrite(*rule, EntityKey().Add(account.accountNumber, 11, 11).bytes, block));
         }) == 0;
}

// Compares the balances of the parties with those of their control accounts. Two customers of 100
// and 50 sharing one control account of 150 give 150 on both sides, hence no alert.
bool AlertsSession::AccountTotals(const AlertRuleRec& rule, int partySlot) {
  const int16_t parties = Handle(partySlot), accounts = Handle(kAlertsAcct);
  const int partyFile = kFileNumbers[partySlot];
  AcctBalanceSet counted;
  double partyTotal = 0, acctTotal = 0;
  char key[nx::kMaxKeyLength + 1] = {};
  TagCustVend party{};
  NxSetDefaults(parties, 0, -1);
  int status = NxRead(nx::kOpGetFirst, parties, key, &party, sizeof party);
  for (; status == nx::kOk; status = NxRead(nx::kOpGetNext, parties, key, &party, sizeof party)) {
    TagAccount account{};
    char number[nx::kMaxKeyLength + 1] = {};
    std::memcpy(number, party.controlAccount, sizeof party.controlAccount);
    NxSetDefaults(accounts, 0, -1);
    const int read = NxRead(nx::kOpGetEqual, accounts, number, &account, sizeof account);
    // A party whose control account does not exist is left out of both sums.
    if (read == nx::kKeyNotFound) continue;
    if (read != nx::kOk) return WalkFailed(read, kAcctFile) == 0;
    partyTotal += party.balance;
    // Many parties can share a control account; adding its balance once per party would swell the
    // total.
    if (counted.Add(account.accountNumber)) acctTotal += account.balance;
  }
  if (!WalkEnd(status)) return WalkFailed(status, partyFile) == 0;
  if (PkEqual(partyTotal, acctTotal)) return true;
  AlertAcctBlock block = AcctBlock(nullptr);
  const bool customers = partySlot == kAlertsCust;
  // The positions swap with the party kind: for customers the party total comes first, for vendors
  // the account total.
  block.amount[2] = customers ? partyTotal : acctTotal;
  block.amount[3] = customers ? acctTotal : partyTotal;
  return alerts_.AlertWrite(rule, EntityKey().bytes, block) == 0;
}

// Adds up the inventory value of the products and compares it with the one inventory account named
// in the interface preferences.
bool AlertsSession::InventoryTotals(const AlertRuleRec& rule) {
  const int16_t products = Handle(kAlertsProd);
  double value = 0;
  char key[nx::kMaxKeyLength + 1] = {};
  TagProduct product{};
  NxSetDefaults(products, 0, -1);
  int status = NxRead(nx::kOpGetFirst, products, key, &product, sizeof product);
  for (; status == nx::kOk; status = NxRead(nx::kOpGetNext, products, key, &product, sizeof product))
    value += product.inventoryValue;
  // A broken walk must not go on to the comparison, as a partial sum would look like a difference.
  if (!WalkEnd(status)) return WalkFailed(status, kProductFile) == 0;
  InterfacePref iface{};
  if (PrefRead(0, &iface) != nx::kOk) return false;
  char number[nx::kMaxKeyLength + 1] = {};
  std::memcpy(number, iface.accounts[kIfaceInventory], sizeof iface.accounts[kIfaceInventory]);
  TagAccount account{};
  NxSetDefaults(Handle(kAlertsAcct), 0, -1);
  // Unlike in AccountTotals, a missing account here ends the check with false, as there is nothing
  // to compare with.
  if (table_.Read(nx::kOpGetEqual, Handle(kAlertsAcct), number, &account, sizeof account) != nx::kOk) return false;
  if (PkEqual(value, account.balance)) return true;
  AlertAcctBlock block = AcctBlock(nullptr);
  block.amount[2] = account.balance;
  block.amount[3] = value;
  return alerts_.AlertWrite(rule, EntityKey().bytes, block) == 0;
}

bool AlertsSession::SidesTotals(AlertRuleRec* rule) {
  // The rule always runs over the accounts in number order.
  rule->rangeSelector = 257;
  const AlertsRange& range = *AlertsRangeOf(257);
  const int16_t accounts = Handle(kAlertsAcct);
  double debits = 0, credits = 0;
  // Reads the file directly and not through the projection, so the sides are summed from stored
  // balances.
  const int status = WalkRange<TagAccount>(accounts, range, *rule, FileReader(accounts, kAcctFile),
                                           [&](TagAccount account) {
                                             if (account.accountClass != kAcctClassDetail) return 0;
                                             // Each balance must be normalised before the side is
                                             // chosen, since this can change the type: an asset of
                                             // -50 is added to credits as 50.
                                             AcctBalanceNormalise(&account);
                                             (DebitSide(account.accountType) ? debits : credits) += account.balance;
                                             return 0;
                                           });
  if (status != 0) return false;
  if (PkEqual(debits, credits)) return true;
  AlertAcctBlock block = AcctBlock(nullptr);
  block.amount[2] = credits;
  block.amount[3] = debits;
  return alerts_.AlertWrite(*rule, EntityKey().bytes, block) == 0;
}

// ---- Customers and vendors -------------------------------------------------------------

bool AlertsSession::CheckCustomers(const AlertRuleRec& rule) {
  if (!OpenCustomerFiles()) return false;
  const int32_t code = rule.condition & 0xffffff;
  // Unknown codes must be refused here, because the switch below handles back orders in its
  // default case.
  if (code != kCustBalance && code != kCustCreditLimit && code != kCustLatestInvoice && code != kCustBackOrders &&
      code != kCustOldInvoice)
    return false;
  const AlertsRange* range = AlertsRangeOf(rule.rangeSelector);
  if (!range || range->entity != kAlertEntityCustomer) return false;
  const double threshold = Threshold(rule);
  const int32_t days = ThresholdDays(rule);
  const int16_t customers = Handle(kAlertsCust);
  return WalkRange<TagCustVend>(customers, *range, rule, FileReader(customers, kCustomerFile),
                                [&](const TagCustVend& customer) -> int {
    AlertCustBlock block{};
    CustVendParts(customer, block.customerCode, block.name, block.text634, &block.amounts);
    Put(block.salespersonCode, customer.salesPersonCode);
    // The lookup is skipped for a blank code. A code with no salesperson record leaves the two
    // text fields empty and does not stop the check.
    if (!Trimmed(customer.salesPersonCode, sizeof customer.salesPersonCode).empty()) {
      SalesPersonRec person{};
      char key[nx::kMaxKeyLength + 1] = {};
      SalesPersonCodeForm(key, Trimmed(customer.salesPersonCode, sizeof customer.salesPersonCode));
      NxSetDefaults(Handle(kAlertsSper), 0, -1);
      const int read = NxRead(nx::kOpGetEqual, Handle(kAlertsSper), key, &person, sizeof person);
      if (read == nx::kOk) {
        Put(block.salespersonText6, person.name);
        Put(block.salespersonText531, person.text531);
      } else if (read != nx::kKeyNotFound) {
        return WalkFailed(read, kSalesPersonFile);
      }
    }
    // The totals are worked out on a copy, so the customer record keeps the file's balance and the
    // alert can show both figures.
    TagCustVend raised = customer;
    CustOpenItemTotals(Handle(kAlertsArop), &raised, &block.amounts.notYetDue, &block.amounts.pastDue,
                       &block.amounts.latestInvoiceAmount, &block.amounts.latestInvoiceDate, asOf_);
    block.amounts.balanceWithUnposted = raised.balance;
    EntityKey party = EntityKey().Add(customer.code, sizeof customer.code, kCodeSize);
    switch (code) {
      case kCustBalance:
        // Strict: a threshold of 500 with a balance of 620 gives -120 and an alert, while a
        // balance of exactly 500 gives none.
        if (!PkIsNegative(threshold - raised.balance)) return 0;
        return alerts_.AlertWrite(rule, party.bytes, block);
      case kCustCreditLimit:
        // The limit is the customer's own, so the rule's threshold plays no part here.
        if (!PkIsNegative(customer.creditLimit - raised.balance)) return 0;
        return alerts_.AlertWrite(rule, party.bytes, block);
      case kCustLatestInvoice:
        // A date of 0 stands for no invoice and must be tested first, or such a customer would
        // count as very late.
        if (block.amounts.latestInvoiceDate == 0 || !DaysBefore(block.amounts.latestInvoiceDate, days, asOf_)) return 0;
        return alerts_.AlertWrite(rule, party.bytes, block);
      case kCustOldInvoice:
        return OldOpenInvoices(Handle(kAlertsAroh), kOIHdrFileReceivables, customer.code, days, asOf_,
                               [&](const TagOpenInvoiceHdr& header) {
                                 // Each invoice starts from a fresh copy of the customer's part,
                                 // so nothing carries over from the one before.
                                 AlertCustBlock hit = block;
                                 std::memset(&hit.invoice, 0, sizeof hit.invoice);
                                 InvoiceHead(header, &hit.invoice.head);
                                 hit.invoice.amount = InvoiceAmount(header);
                                 // The invoice number follows the customer code in the key, which
                                 // tells one invoice's alert from another's.
                                 EntityKey k = party;
                                 return int(alerts_.AlertWrite(rule, k.Add(header.invoiceNumber, 11, 11).bytes, hit));
                               });
      default: {
        // Shared by the two walks below, so invoice lines and back orders give alerts of the same
        // form and key.
        auto write = [&](const char* number, int32_t date, const AlertLineItem& item) {
          AlertCustBlock hit = block;
          std::memset(&hit.line, 0, sizeof hit.line);
          Put(hit.line.documentNumber, sizeof hit.line.documentNumber, number, 11);
          hit.line.documentDate = date;
          hit.line.item = item;
          EntityKey k = party;
          k.Add(number, 11, 11).Add(item.itemCode, sizeof item.itemCode, kItemSize);
          return int(alerts_.AlertWrite(rule, k.bytes, hit));
        };
        // Back-ordered lines of the customer's unposted invoices.
        const int16_t headers = Handle(kAlertsInhd), lines = Handle(kAlertsIndt);
        NxSetDefaults(headers, 12, -1);
        // The key starts with the deleted and posted flags, both 'N', followed by the customer
        // code; the loop tests the same three fields to see where the group ends.
        char key[nx::kMaxKeyLength + 1] = {'N', 'N'};
        std::memcpy(key + 2, customer.code, kCodeSize);
        TagBiPoHeader header{};
        int status = NxRead(nx::kOpGetEqual, headers, key, &header, sizeof header);
        for (; status == nx::kOk && header.deleted == 'N' && header.posted == 'N' &&
               std::memcmp(header.custVendCode, customer.code, kCodeSize) == 0;
             status = NxRead(nx::kOpGetNext, headers, key, &header, sizeof header)) {
          NxSetDefaults(lines, 6, -1);
          // This walk has its own handle, so the position in the headers is kept for the next
          // invoice.
          CodeAmountKey lineKey(header.docNumber, sizeof header.docNumber, kWalkFloor);
          TagBiPoDetail line{};
          int st = NxRead(nx::kOpGetGreaterOrEqual, lines, lineKey.bytes, &line, sizeof line);
          for (; st == nx::kOk && std::memcmp(line.DocNumber, header.docNumber, sizeof line.DocNumber) == 0;
               st = NxRead(nx::kOpGetNext, lines, lineKey.bytes, &line, sizeof line)) {
            AlertLineItem item{};
            LineItem(line, line.SellFraction, &item);
            // A nonzero result is a failed write; it leaves both loops and ends the whole check.
            if (int w = write(header.docNumber, header.docDate, item)) return w;
          }
          if (st != nx::kOk && !WalkEnd(st)) return WalkFailed(st, kDocInvoiceLineFile);
        }
        if (status != nx::kOk && !WalkEnd(status)) return WalkFailed(status, kDocInvoiceHeaderFile);
        // Then the customer's back orders.
        const int16_t orders = Handle(kAlertsBord);
        NxSetDefaults(orders, 3, -1);
        CodeAmountKey orderKey(customer.code, kCodeSize, kWalkFloor);
        BackOrderRec order{};
        // Starts at or after the floor amount, since no back order need hold exactly that
        // quantity.
        status = NxRead(nx::kOpGetGreaterOrEqual, orders, orderKey.bytes, &order, sizeof order);
        for (; status == nx::kOk && std::memcmp(order.CustomerCode, customer.code, kCodeSize) == 0;
             status = NxRead(nx::kOpGetNext, orders, orderKey.bytes, &order, sizeof order)) {
          AlertLineItem item{};
          Put(item.itemCode, order.ProductCode);
          Put(item.description, sizeof item.description, order.Description, sizeof order.Description);
          item.ordered = AlertRound4(order.QtyOrdered, order.SellFraction);
          item.shipped = AlertRound4(order.QtyShipped, order.SellFraction);
          item.backOrdered = AlertRound4(order.QtyBackOrdered, order.SellFraction);
          // Back orders have no header record to look up; the date comes from the order itself.
          if (int w = write(order.DocNumber, order.BackOrderDate, item)) return w;
        }
        // Reaching another customer's record leaves the status OK, which counts as a normal end.
        return status == nx::kOk || WalkEnd(status) ? 0 : WalkFailed(status, kBackOrderFile);
      }
    }
  }) == 0;
}

bool AlertsSession::CheckVendors(const AlertRuleRec& rule) {
  if (!OpenVendorFiles()) return false;
  const int32_t code = rule.condition & 0xffffff;
  // Refused before the walk, because the default case below takes whatever is left to be the
  // old-line rule.
  if (code != kVendBalance && code != kVendCreditLimit && code != kVendOldInvoice && code != kVendOldLine)
    return false;
  const AlertsRange* range = AlertsRangeOf(rule.rangeSelector);
  if (!range || range->entity != kAlertEntityVendor) return false;
  const double threshold = Threshold(rule);
  const int32_t days = ThresholdDays(rule);
  const int16_t vendors = Handle(kAlertsVend);
  return WalkRange<TagCustVend>(vendors, *range, rule, FileReader(vendors, kVendorFile),
                                [&](const TagCustVend& vendor) -> int {
    AlertVendBlock block{};
    CustVendParts(vendor, block.vendorCode, block.name, block.text634, &block.amounts);
    // As for customers, the totals go to a copy, leaving the file's balance in the block
    // untouched.
    TagCustVend raised = vendor;
    VendOpenItemTotals(Handle(kAlertsApop), &raised, &block.amounts.notYetDue, &block.amounts.pastDue,
                       &block.amounts.latestInvoiceAmount, &block.amounts.latestInvoiceDate, asOf_);
    block.amounts.balanceWithUnposted = raised.balance;
    EntityKey party = EntityKey().Add(vendor.code, sizeof vendor.code, kCodeSize);
    switch (code) {
      case kVendBalance:
        // Alerts when the balance is strictly above the threshold; being equal to it is not
        // enough.
        if (!PkIsNegative(threshold - raised.balance)) return 0;
        return alerts_.AlertWrite(rule, party.bytes, block);
      case kVendCreditLimit:
        if (!PkIsNegative(vendor.creditLimit - raised.balance)) return 0;
        return alerts_.AlertWrite(rule, party.bytes, block);
      case kVendOldInvoice:
        return OldOpenInvoices(Handle(kAlertsApoh), kOIHdrFilePayables, vendor.code, days, asOf_,
                               [&](const TagOpenInvoiceHdr& header) {
                                 // A copy per invoice again, as one vendor can raise several
                                 // alerts in a single call.
                                 AlertVendBlock hit = block;
                                 std::memset(&hit.invoice, 0, sizeof hit.invoice);
                                 InvoiceHead(header, &hit.invoice.head);
                                 hit.invoice.amount = InvoiceAmount(header);
                                 EntityKey k = party;
                                 return int(alerts_.AlertWrite(rule, k.Add(header.invoiceNumber, 11, 11).bytes, hit));
                               });
      default:
        return OldPurchaseLines(Handle(kAlertsPurd), Handle(kAlertsPurh), 6, vendor.code,
                                offsetof(TagBiPoDetail, CustVendCode), kCodeSize, days, asOf_,
                                [&](const TagBiPoDetail& line, const TagBiPoHeader& header) {
                                  AlertVendBlock hit = block;
                                  std::memset(&hit.line, 0, sizeof hit.line);
                                  Put(hit.line.documentNumber, line.DocNumber);
                                  // The date is taken from the order header, the same one
                                  // OldPurchaseLines judged the age by.
                                  hit.line.documentDate = header.docDate;
                                  LineItem(line, line.BuyFraction, &hit.line.item);
                                  EntityKey k = party;
                                  // Order number and item together keep two lines of one order
                                  // apart, as long as their items differ.
                                  k.Add(line.DocNumber, sizeof line.DocNumber, 11)
                                      .Add(line.ItemCode, sizeof line.ItemCode, kItemSize);
                                  return int(alerts_.AlertWrite(rule, k.bytes, hit));
                                });
    }
  }) == 0;
}

// ---- Products ----------------------------------------------------------------------------

bool AlertsSession::CheckProducts(const AlertRuleRec& rule) {
  if (!OpenProductFiles()) return false;
  const int32_t code = rule.condition & 0xffffff;
  // The first five codes follow one another from 852993 to 852997; the old-line code 66566 lies
  // apart and needs its own test.
  if ((code < kProdReorder || code > kProdSaleWithin) && code != kProdOldLine) return false;
  const AlertsRange* range = AlertsRangeOf(rule.rangeSelector);
  if (!range || range->entity != kAlertEntityProduct) return false;
  const double threshold = Threshold(rule);
  const int32_t days = ThresholdDays(rule);
  const int16_t products = Handle(kAlertsProd);
  return WalkRange<TagProduct>(products, *range, rule, FileReader(products, kProductFile),
                               [&](const TagProduct& p) -> int {
    AlertProdBlock block{};
    Put(block.productCode, p.code);
    Put(block.description, sizeof block.description, p.description, sizeof p.description);
    block.lastSaleDate = p.lastSaleDate;
    block.lastReceiptDate = p.lastPurchaseDate;
    // Converts stock units to selling units: 50 on hand less 14 committed with a fraction of 12
    // gives 3.
    block.available = (p.quantityOnHand - p.quantityCommitted) / Factor(p.sellFraction);
    // The names cross here: the level the rules compare with is the product's minimumStock, while
    // its own reorderLevel goes to value278.
    block.reorderLevel = p.minimumStock;
    block.value278 = p.reorderLevel;
    // On-order stock is divided by the buying fraction, unlike the available stock above.
    block.value354 = p.quantityOnOrder / Factor(p.buyFraction);
    Put(block.vendorCode, sizeof block.vendorCode, p.vendorCodes[0], sizeof p.vendorCodes[0]);
    // Just the first vendor code is looked up. A vendor not on file leaves the name empty, and any
    // other read failure ends the check.
    if (!Trimmed(p.vendorCodes[0], sizeof p.vendorCodes[0]).empty()) {
      TagCustVend vendor{};
      char key[nx::kMaxKeyLength + 1] = {};
      std::memcpy(key, p.vendorCodes[0], sizeof p.vendorCodes[0]);
      NxSetDefaults(Handle(kAlertsVend), 0, -1);
      const int read = NxRead(nx::kOpGetEqual, Handle(kAlertsVend), key, &vendor, sizeof vendor);
      if (read == nx::kOk) {
        Put(block.vendorName, vendor.address.name);
        Put(block.vendorText634, vendor.address.email);
      } else if (read != nx::kKeyNotFound) {
        return WalkFailed(read, kVendorFile);
      }
    }
    // Keeps non-inventory products out of the three stock rules; the sale date and old-line rules
    // still apply to them.
    const bool stockRules = p.productType != kProdTypeNonInventory;
    EntityKey item = EntityKey().Add(p.code, sizeof p.code, kItemSize);
    bool hit = false;
    switch (code) {
      case kProdReorder:
        // Needs a level above 0 and stock strictly below it: level 10 with 8 available is a hit,
        // with 10 it is not.
        hit = stockRules && block.reorderLevel > 0 && PkIsPositive(block.reorderLevel - block.available);
        break;
      case kProdAbove:
        // The threshold comes from the rule, yet a product without a level of its own is still
        // passed over.
        hit = stockRules && block.reorderLevel > 0 && PkIsPositive(block.available - threshold);
        break;
      case kProdNegative: hit = stockRules && PkIsNegative(block.available); break;
      // A product never sold has date 0 and meets neither this rule nor the next.
      case kProdSaleOlder: hit = p.lastSaleDate != 0 && DaysBefore(p.lastSaleDate, days, asOf_); break;
      // The reverse test: a sale 10 days before the as-of date with 30 days passes, one exactly 30
      // days before does not.
      case kProdSaleWithin: hit = p.lastSaleDate != 0 && DaysAfter(p.lastSaleDate, days, asOf_); break;
      default:
        // Returns directly, since one product can have several old lines, each with its own alert;
        // hit serves the rules that give one at most.
        return OldPurchaseLines(Handle(kAlertsPurd), Handle(kAlertsPurh), 7, p.code, offsetof(TagBiPoDetail, ItemCode),
                                kItemSize, days, asOf_, [&](const TagBiPoDetail& line, const TagBiPoHeader& header) {
                                  AlertProdBlock doc = block;
                                  Put(doc.documentNumber, line.DocNumber);
                                  doc.documentDate = header.docDate;
                                  doc.ordered = AlertRound4(line.QtyOrdered, line.BuyFraction);
                                  doc.shipped = AlertRound4(line.QtyShipped, line.BuyFraction);
                                  doc.backOrdered = AlertRound4(line.QtyBackOrdered, line.BuyFraction);
                                  EntityKey k = item;
                                  // Product code at 0 and order number at 15 form the key.
                                  k.Add(line.DocNumber, sizeof line.DocNumber, 11);
                                  return int(alerts_.AlertWrite(rule, k.bytes, doc));
                                });
    }
    return hit ? int(alerts_.AlertWrite(rule, item.bytes, block)) : 0;
  }) == 0;
}

// ---- Exports -----------------------------------------------------------------------------

int32_t AlertsCreateSession(IAlertsSession** out) {
  if (!out) return 1;
  *out = new (std::nothrow) AlertsSession();
  // The nothrow allocation turns a lack of memory into a null pointer, reported as 1. The session
  // is freed through EntryRelease.
  return *out ? 0 : 1;
}

namespace {

// The alerts program's files this library opens for a caller.
AlertsTable* TableNamed(const char* name) {
  // Accepts exactly two names and gives null for others. The caller owns the returned object.
  if (!name) return nullptr;
  if (std::strcmp(name, kAlertsAlertFile) == 0) return new (std::nothrow) AlertsAlertTable;
  if (std::strcmp(name, kAlertsRuleFile) == 0) return new (std::nothrow) AlertsRuleTable;
  return nullptr;
}

}  // namespace

int32_t AlertsFileOpen(const char* folder, const char* name, int32_t create, int16_t* handle) {
  if (!folder || !handle) return nx::kInvalidOperation;
  *handle = 0;
  // Comes before the path is built: a null name is refused here and so never reaches the string.
  AlertsTable* table = TableNamed(name);
  if (!table) return nx::kFileNotFound;
  std::string path = std::string(folder) + "/" + name;
  int16_t status = NxOpen(handle, path.c_str(), nx::kModeNormal, 0);
  // Creates only when the file is missing and the caller asked for it; other open errors are
  // returned as they are. A new file still has to be opened to get a handle.
  if (status == nx::kFileNotFound && create) {
    status = table->Create(path.c_str());
    if (status == nx::kOk) status = NxOpen(handle, path.c_str(), nx::kModeNormal, 0);
  }
  delete table;
  // On failure the caller gets 0, whatever the open call left in the handle.
  if (status != nx::kOk) *handle = 0;
  return status;
}

int32_t AlertsFileRead(int16_t handle, int32_t first, void* record, int32_t size) {
  if (!record || size <= 0) return nx::kDataBufferLength;
  char key[nx::kMaxKeyLength + 1] = {};
  // The path is set just for the first read; later calls go on from the handle's position, so a
  // run must begin with first nonzero.
  if (first) NxSetDefaults(handle, 0, -1);
  return NxRead(first ? nx::kOpGetFirst : nx::kOpGetNext, handle, key, record, size);
}

int32_t AlertsFileClose(int16_t handle) { return NxClose(handle); }
