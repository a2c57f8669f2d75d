/*
 * Checks and completes customer, vendor, product, service and fixed asset records taken from
 * import lines. The importers work in two phases that must run in order: phase 1 loads the problem
 * texts and opens the files, and phase 2 uses both to check the record in the context. Phase 2
 * starts with Frame, which lays the line's fields over a record already on file, and then logs
 * what is wrong, going on after a logged problem. The before-write functions work later on the
 * record about to be stored, and repeat the corrections that phase 2 made only in its own copy.
 */
#include "import/importers.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/sessiondates.h"
#include "import/import_parse.h"
#include "import/import_run.h"
#include "maint/custvend/custvend_defaults.h"
#include "maint/product/product_init.h"
#include "maint/service/service_screen.h"
#include "panelkit/util.h"
#include "posting/ledger/interfaceaccts.h"
#include "records/acctnumber.h"
#include "records/account_record.h"
#include "records/custvend_record.h"
#include "records/fixedasset_record.h"
#include "records/product_record.h"
#include "reports/writer/writer.h"

namespace {

ImportLog* LogOf(void* log) { return static_cast<ImportLog*>(log); }
// A record set in the context takes precedence over the context's own buffer. The checks reach the
// record through here, so Frame's merge and the later tests work on the same bytes.
uint8_t* RecordOf(ImportContext* c) { return c->record ? c->record : c->recordBuffer; }

InterfacePref IfaceOf(const ImportContext* c) {
  InterfacePref iface{};
  std::memcpy(&iface, c->interfacePrefs, sizeof iface);
  return iface;
}

template <class T>
T At(const uint8_t* r, size_t offset) {
  T v;
  std::memcpy(&v, r + offset, sizeof v);
  return v;
}
template <class T>
void Put(uint8_t* r, size_t offset, T v) {
  std::memcpy(r + offset, &v, sizeof v);
}

// A text field of the record, trailing blanks cut.
std::string TextAt(const uint8_t* r, size_t offset, size_t width) {
  // strnlen bounds the scan, because a field filled to its full width has no closing NUL. Leading
  // blanks are cut as well, so "  AB " gives "AB" and a field of blanks counts as empty.
  const char* p = reinterpret_cast<const char*>(r + offset);
  std::string s(p, strnlen(p, width));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

// A NUL letter gives an empty text, not a string holding one NUL character.
std::string Letter(char c) { return c ? std::string(1, c) : std::string(); }
// The value is shown as unsigned 16 bits, left-aligned in at least four places: 12 gives "12" and
// two blanks, -1 gives "65535".
std::string Unsigned4(int v) {
  char t[16];
  std::snprintf(t, sizeof t, "%-4u", unsigned(uint16_t(v)));
  return t;
}
// The text is searched for a mark and never passed to printf, so a stray percent sign in it does
// no harm. Only one mark is replaced, the first of the list that occurs: "Type %d" with 2 gives
// "Type 2". Without a mark the value follows the text after a blank.
std::string Filled(const char* format, const std::string& value) {
  std::string out = format ? format : "";
  for (const char* mark : {"%d", "%s", "%.2f", "%f"}) {
    const size_t at = out.find(mark);
    if (at != std::string::npos) return out.replace(at, std::strlen(mark), value);
  }
  return out.empty() ? value : out + " " + value;
}
std::string Amount(double v) {
  char t[32];
  std::snprintf(t, sizeof t, "%.2f", v);
  return t;
}
std::string DateText(int32_t ymd) {
  char t[16] = {};
  PkDateText(ymd, t, true);
  return t;
}

// A lookup in a file the importer opened: 1 found, 0 not, -1 stop (a
// failure, reported). The code is tried as the record holds it (blank-padded
// to its width) and as typed, NUL-filled: either is a key form on file.
int Lookup(ImportLog* log, int file, const std::string& code, size_t width, void* buffer, int length) {
  const int16_t handle = log->File(file);
  // A file without a handle counts as "not found", so a file left out of the list given to Start
  // could make good codes look missing.
  if (!handle) return 0;
  char key[nx::kMaxKeyLength] = {};
  CodeStoredForm(key, code, int(width));
  const int st = NxRead(nx::kOpGetEqual, handle, key, buffer, length);
  if (st == 0) return 1;
  // Key not found and end of file are normal answers and give 0. Other statuses are shown to the
  // user and give -1, which must not be taken for a missing code.
  if (st != nx::kKeyNotFound && st != nx::kEndOfFile) {
    MsgDbError(st, 1, nx::kOpGetEqual, file, 0);
    return -1;
  }
  return 0;
}

// A log line of problem n (label: entry used as the related-file text, -1
// none). False when the report cannot start.
bool Log(ImportLog* log, int n, int label = -1, const std::string& value = std::string()) {
  return ImportLogProblem(log, log->Text(n), label >= 0 ? log->Text(label) : nullptr, value.c_str());
}
// Takes the text itself instead of a problem number, for messages written out in the code or
// already fetched by the caller.
bool LogText(ImportLog* log, const char* text, const char* label = nullptr, const std::string& value = {}) {
  return ImportLogProblem(log, text, label, value.c_str());
}

// The closing of phase 2: the page limit ends the pass with the closing text.
int Close(ImportLog* log, int closing) {
  // Without a page limit the pass goes on to the next line. With one, the closing text is printed
  // and the 0 stops the run here, even though the record itself was checked to the end.
  if (!log->pageLimit) return 1;
  ReportWriteText(&log->report, log->Text(closing), 1, 1);
  return 0;
}

// A code that must name a record: blank passes unless required (blank
// problem >= 0). 1 go on, 0 stop.
int MustExist(ImportLog* log, int file, const std::string& code, size_t width, int blankProblem, int problem,
              int label, void* buffer = nullptr, int length = 0, int* found = nullptr) {
  // Cleared first, so that a caller sees 0 on the blank path too, where no lookup is made.
  if (found) *found = 0;
  if (code.empty()) return blankProblem < 0 || Log(log, blankProblem) ? 1 : 0;
  // Receives the record when the caller only asks whether the code exists. The length passed to
  // Lookup must stay equal to this size.
  std::vector<uint8_t> scratch(4096);
  const int got = Lookup(log, file, code, width, buffer ? buffer : scratch.data(), buffer ? length : 4096);
  if (got < 0) return 0;
  if (found) *found = got;
  // A missing code is a logged problem and not a stop: 0 is returned only when the log line fails.
  if (got == 0 && !Log(log, problem, label, code)) return 0;
  return 1;
}

// An account that must be a detail account: not found problem, not detail
// problem notDetail. Labels are texts.
int AccountCheck(ImportLog* log, const std::string& account, const char* label, const char* notFound,
                 const char* notDetail) {
  // Blank passes here, so a caller that requires an account must test for blank itself, as
  // AssetCheck does with its own loop.
  if (account.empty()) return 1;
  TagAccount a{};
  const int got = Lookup(log, kAcctFile, account, kAccountNumberSize - 1, &a, sizeof a);
  if (got < 0) return 0;
  if (got == 0) return LogText(log, notFound, label, account) ? 1 : 0;
  if (a.accountClass != kAcctClassDetail) return LogText(log, notDetail, label, account) ? 1 : 0;
  return 1;
}

// The common start of phase 2: the record on file merged with the line.
// 1 go on, 0 stop; *found and stored (the record as on file) when it exists.
int Frame(ImportContext* c, ImportLog* log, std::vector<uint8_t>* stored, bool* found) {
  *found = false;
  const ImportTypeInfo* t = ImportTypeInfoOf(c->type);
  if (!t) return 0;
  // Zero-filled to the record length of the type, so callers may copy their struct out of it even
  // when nothing was read. That length must therefore not be smaller than the struct.
  stored->assign(size_t(t->length), 0);
  // Without a code there is nothing to look up. The 1 lets the caller go on and log the blank code
  // as a problem of its own.
  if (ImportRecordCode(c).empty()) return 1;
  const int st = ImportRecordRead(c, log->File(t->file), stored->data(), t->length);
  if (st != 0 && st != nx::kKeyNotFound && st != nx::kEndOfFile) {
    MsgDbError(st, 1, nx::kOpGetEqual, t->file, 0);
    return 0;
  }
  if (st != 0) return 1;
  *found = true;
  // The merge works on a copy, which then replaces the parsed record. Later tests thus see the
  // record with both old and new fields, while stored keeps the old values for comparing.
  std::vector<uint8_t> merged = *stored;
  c->merge(c, merged.data(), RecordOf(c));
  std::memcpy(RecordOf(c), merged.data(), size_t(t->length));
  if (c->overwrite == 0 && !ImportAskOverwrite(c, log)) return 0;
  return 1;
}

// Phase 1: the texts and the files.
int Start(ImportContext* c, ImportLog* log, std::initializer_list<int> files) {
  const ImportTypeInfo* t = ImportTypeInfoOf(c->type);
  if (!t || !ImportLogTexts(log, t->problems)) return 0;
  // The texts are already loaded at this point, so they are dropped again when a file fails to
  // open.
  if (!ImportLogFilesOpen(log, files)) {
    log->texts.clear();
    return 0;
  }
  return 1;
}

// ---- Customers and vendors --------------------------------------------------------

constexpr size_t kPhoneOffsets[3] = {offsetof(TagCustVend, address) + offsetof(NameAddressBlock, phone),
                                     offsetof(TagCustVend, address) + offsetof(NameAddressBlock, phone2),
                                     offsetof(TagCustVend, address) + offsetof(NameAddressBlock, fax)};
// Pins the record layout at compile time. The order must also match fields 61, 62 and 63 in
// CustVendCheck, which walks both lists with one index.
static_assert(kPhoneOffsets[0] == 586 && kPhoneOffsets[1] == 602 && kPhoneOffsets[2] == 618);

int CustVendCheck(ImportContext* c, ImportLog* log, bool vendor) {
  std::vector<uint8_t> stored;
  bool found = false;
  if (!Frame(c, log, &stored, &found)) return 0;
  auto* r = reinterpret_cast<TagCustVend*>(RecordOf(c));
  const InterfacePref iface = IfaceOf(c);
  // The pattern of all these checks: a failed test calls Log, and only a failing Log returns 0.
  // One record can so collect several problems in a single pass.
  if (ImportRecordCode(c).empty() && !Log(log, 9)) return 0;
  if (!ImportLogBadField(c, log, 21, 22)) return 0;
  if (!vendor && !ImportCharInSet(r->priceLevel, "ABCDEFN", 7) && !Log(log, 23, -1, Letter(r->priceLevel))) return 0;
  // Vendors and customers have separate problem lists, so the same number can differ: 23 is the
  // balance method for a vendor but the price level for a customer.
  if (!ImportCharInSet(r->balanceMethod, "BCON", 4) && !Log(log, vendor ? 23 : 24, -1, Letter(r->balanceMethod)))
    return 0;
  // Corrected without a log line. ImportVendorBeforeWrite must do the same again for the record
  // that is stored.
  if (vendor && !ImportCharInSet(r->vendor1099, "YN", 2)) r->vendor1099 = 'N';
  const int phoneFields[3] = {61, 62, 63};
  for (int i = 0; i < 3; ++i) {
    // Only phones that the layout brings are tested. A number already on file in another form is
    // not held against a line that does not touch it.
    if (!ImportLayoutHasField(phoneFields[i], c->fields.data(), c->fieldCount)) continue;
    const std::string phone = TextAt(RecordOf(c), kPhoneOffsets[i], sizeof r->address.phone);
    if (!phone.empty() && !ImportPhoneCheck(phone.c_str()) && !Log(log, 25 + i, -1, phone)) return 0;
  }
  // The literal offsets and widths here and below must follow the record's layout. Unlike the
  // phone offsets, nothing checks them at compile time.
  if (!MustExist(log, kTaxFile, TextAt(RecordOf(c), 11, 5), 5, 11, 12, 3)) return 0;
  if (!MustExist(log, kTermsFile, TextAt(RecordOf(c), 17, 5), 5, 13, 14, 4)) return 0;
  if (!AccountCheck(log, TextAt(RecordOf(c), 29, 10), log->Text(5), log->Text(15), log->Text(16))) return 0;
  if (!MustExist(log, kMessageCodeFile, TextAt(RecordOf(c), 23, 5), 5, -1, 17, 6)) return 0;
  // Departments are tested for customers only in mode C, while products and services test theirs
  // in mode I. A blank department is problem 18, one without its accounts problem 19.
  if (!vendor && iface.departmentMode == 'C') {
    const std::string dept = TextAt(RecordOf(c), 40, 5);
    if (dept.empty()) {
      if (!Log(log, 18)) return 0;
    } else if (!ImportDeptAccountCheck(log->File(kAcctFile), dept.c_str(), iface) && !Log(log, 19, 5, dept)) {
      return 0;
    }
  }
  const char* label = vendor ? "AP Account" : "AR Account";
  const std::string control = TextAt(RecordOf(c), 707, 10);
  // An account given in the record must exist and be a detail account. A blank one is filled from
  // the interface slot, so this branch also changes the record and logs only when that slot is
  // blank too.
  if (!control.empty()) {
    if (!AccountCheck(log, control, label, vendor ? "AP Account not found in file." : "AR Account not found in file.",
                      log->Text(16)))
      return 0;
  } else if (!ImportInterfaceAccount(iface, vendor ? kIfacePayables : kIfaceReceivables, r->controlAccount)) {
    if (!LogText(log, vendor ? "An Accounts Payable account does not exist on the Account Interface."
                             : "An Accounts Receivable account does not exist on the Account Interface."))
      return 0;
  }
  return Close(log, 8);
}

int CustVendImporter(ImportContext* c, void* log, int phase, bool vendor) {
  // The list must name the files that CustVendCheck looks up, since Lookup depends on their
  // handles. Only the main file differs between customers and vendors.
  if (phase == 1)
    return Start(c, LogOf(log), {vendor ? kVendorFile : kCustomerFile, kTaxFile, kTermsFile, kMessageCodeFile,
                                 kAcctFile, kSalesPersonFile});
  if (phase == 2) return CustVendCheck(c, LogOf(log), vendor);
  return 0;
}

// ---- Products ---------------------------------------------------------------------------

bool AnyQuantity(const TagProduct& p) {
  // Compares with exact zero, so a negative quantity counts as stock as well.
  return p.quantityOnHand != 0 || p.quantityCommitted != 0 || p.quantityOnOrder != 0;
}

int ProductCheck(ImportContext* c, ImportLog* log) {
  std::vector<uint8_t> storedBytes;
  bool found = false;
  if (!Frame(c, log, &storedBytes, &found)) return 0;
  TagProduct stored{};
  std::memcpy(&stored, storedBytes.data(), sizeof stored);
  auto* p = reinterpret_cast<TagProduct*>(RecordOf(c));
  const InterfacePref iface = IfaceOf(c);
  const std::string code = ImportRecordCode(c);
  // Only a new product is tested against the services, so that one code does not come to name
  // both. A product already on file is not questioned again.
  if (!found && !code.empty()) {
    ServiceRec s{};
    const int got = Lookup(log, kServiceFile, code, kItemCodeSize - 1, &s, sizeof s);
    if (got > 0 && !Log(log, 19, -1, code)) return 0;
  }
  if (code.empty() && !Log(log, 10)) return 0;
  if (!ImportLogBadField(c, log, 25, 26)) return 0;
  if (!ImportCharInSet(p->taxableFlag, "YN", 2) && !Log(log, 29, -1, Letter(p->taxableFlag))) return 0;
  if ((p->productType < 1 || p->productType > 3) && !Log(log, 30, -1, std::to_string(p->productType))) return 0;
  if (!ImportCharInSet(p->codePrinting, "YVB", 3) && !Log(log, 32, -1, Letter(p->codePrinting))) return 0;
  // While a quantity is on hand, committed or on order, the fractions must stay as stored, for the
  // quantities are kept in their terms. With 5 on hand and a stored buyFraction of 1, a line
  // bringing 12 logs problem 20.
  const bool stock = found && AnyQuantity(stored);
  if (stock && p->buyFraction != stored.buyFraction && !Log(log, 20, -1, Unsigned4(p->buyFraction))) return 0;
  if (stock && p->sellFraction != stored.sellFraction && !Log(log, 31, -1, Unsigned4(p->sellFraction))) return 0;
  const std::string method = Filled(log->Text(7), std::to_string(p->productType));
  if (stock && p->productType == 2 && stored.productType != 2 && !Log(log, 22, -1, method)) return 0;
  // The margin of 0.001 absorbs floating-point rounding. With 3 on hand and 3 committed the
  // difference of 0 passes, while 2.5 against 3 gives -0.5 and is logged, unless the product is of
  // type 3.
  if (p->quantityOnHand - p->quantityCommitted <= -0.001 && p->productType != 3 && !Log(log, 21, -1, method)) return 0;
  // Narrower than stock: costs are locked by a quantity on hand or an inventory value, not by
  // quantities that are merely committed or on order.
  const bool valued = found && (stored.quantityOnHand != 0 || stored.inventoryValue != 0);
  if (valued && p->lastCost != stored.lastCost && !Log(log, 27, -1, Filled(log->Text(8), Amount(p->lastCost))))
    return 0;
  if (valued && p->averageCost != stored.averageCost &&
      !Log(log, 28, -1, Filled(log->Text(8), Amount(p->averageCost))))
    return 0;
  if (!MustExist(log, kTaxFile, TextAt(RecordOf(c), 52, 5), 5, -1, 13, 3)) return 0;
  if (!MustExist(log, kWeightUnitFile, TextAt(RecordOf(c), 652, 6), 6, -1, 33, 34)) return 0;
  if (iface.departmentMode == 'I') {
    const std::string dept = TextAt(RecordOf(c), 85, 5);
    if (dept.empty()) {
      if (!Log(log, 14)) return 0;
    } else if (!ImportDeptAccountCheck(log->File(kAcctFile), dept.c_str(), iface) && !Log(log, 15, 4, dept)) {
      return 0;
    }
  }
  // Six codes of 5 characters stand 6 bytes apart, from offset 210 to 240. Blank ones pass, so the
  // slots need not be filled in order.
  for (int i = 0; i < 6; ++i)
    if (!MustExist(log, kPriceBreakFile, TextAt(RecordOf(c), 210 + 6 * size_t(i), 5), 5, -1, 16, 5)) return 0;
  // Both codes refer to other products and are sought in the product file itself, so they must be
  // on file by the time this line is checked.
  if (!MustExist(log, kProductFile, TextAt(RecordOf(c), 180, 14), 14, -1, 23, 6)) return 0;
  if (!MustExist(log, kProductFile, TextAt(RecordOf(c), 195, 14), 14, -1, 24, 6)) return 0;
  // Zero fails as well as a value above 9999, and a line that gives no fraction depends on the
  // defaults or the stored record to pass.
  if ((p->buyFraction < 1 || p->buyFraction > 9999) && !Log(log, 17, -1, Unsigned4(p->buyFraction))) return 0;
  if ((p->sellFraction < 1 || p->sellFraction > 9999) && !Log(log, 18, -1, Unsigned4(p->sellFraction))) return 0;
  return Close(log, 9);
}

// ---- Services -----------------------------------------------------------------------------

int ServiceCheck(ImportContext* c, ImportLog* log) {
  std::vector<uint8_t> storedBytes;
  bool found = false;
  if (!Frame(c, log, &storedBytes, &found)) return 0;
  ServiceRec stored{};
  std::memcpy(&stored, storedBytes.data(), sizeof stored);
  auto* s = reinterpret_cast<ServiceRec*>(RecordOf(c));
  const InterfacePref iface = IfaceOf(c);
  const std::string code = ImportRecordCode(c);
  // The counterpart of the test in ProductCheck: a new service may not take the code of a product.
  if (!found && !code.empty()) {
    std::vector<uint8_t> product(kProductRecordSize);
    const int got = Lookup(log, kProductFile, code, kItemCodeSize - 1, product.data(), kProductRecordSize);
    if (got < 0) return 0;
    if (got > 0 && !Log(log, 13, -1, code)) return 0;
  }
  if (code.empty() && !Log(log, 6)) return 0;
  // The units of a service on file are locked outright, whereas a product's fractions are locked
  // only while it has quantities.
  if (found && s->unitsCount != stored.unitsCount && !Log(log, 14, -1, Unsigned4(s->unitsCount))) return 0;
  if (!ImportLogBadField(c, log, 15, 16)) return 0;
  if (!ImportCharInSet(s->taxableFlag, "YN", 2) && !Log(log, 17, -1, Letter(s->taxableFlag))) return 0;
  if (!MustExist(log, kTaxFile, TextAt(RecordOf(c), 67, 5), 5, -1, 9, 3)) return 0;
  if (iface.departmentMode == 'I') {
    const std::string dept = TextAt(RecordOf(c), 46, 5);
    if (dept.empty()) {
      if (!Log(log, 10)) return 0;
    } else if (!ImportDeptAccountCheck(log->File(kAcctFile), dept.c_str(), iface) && !Log(log, 11, 4, dept)) {
      return 0;
    }
  }
  if ((s->unitsCount < 1 || s->unitsCount > 9999) && !Log(log, 12, -1, Unsigned4(s->unitsCount))) return 0;
  return Close(log, 5);
}

// ---- Fixed assets ---------------------------------------------------------------------------

int AssetCheck(ImportContext* c, ImportLog* log) {
  auto* a = reinterpret_cast<TagFixedAsset*>(RecordOf(c));
  // Both flags must be taken before Frame, which overwrites this same memory with the merged
  // record. Afterwards a rate of 20 from the file could not be told from a rate on the line, and
  // problem 25 would be logged for a line that brought none.
  const bool parsedRate = a->rate != 0;
  const bool parsedEnd = a->endDate != 0;
  std::vector<uint8_t> stored;
  bool found = false;
  if (!Frame(c, log, &stored, &found)) return 0;
  if (found && c->overwrite == 3 && !Log(log, 14, -1, ImportRecordCode(c))) return 0;
  if (ImportRecordCode(c).empty() && !Log(log, 13)) return 0;
  if (!ImportLogBadField(c, log, 20, 21)) return 0;
  if (!ImportCharInSet(a->method, "SA", 2) && !Log(log, 23, -1, Letter(a->method))) return 0;
  if (!ImportCharInSet(a->status, "ORN", 3) && !Log(log, 22, -1, Letter(a->status))) return 0;
  if (a->method == 'S' && parsedRate && !Log(log, 25, -1, Filled(log->Text(11), Amount(a->rate)))) return 0;
  if (a->status == 'O' && parsedEnd && !Log(log, 26, -1, DateText(a->endDate))) return 0;
  if (!PkDateValid(a->acquisitionDate) && !Log(log, 18, -1, DateText(a->acquisitionDate))) return 0;
  // With status N or R the life, the end date and the three accounts are not tested.
  if (a->status != 'N' && a->status != 'R') {
    if (a->life < 1) {
      char t[16];
      // A negative life is shown as its unsigned 32-bit value, so -1 appears as 4294967295.
      std::snprintf(t, sizeof t, "%6lu", static_cast<unsigned long>(uint32_t(a->life)));
      if (!Log(log, 15, -1, t)) return 0;
    }
    // The index is held against both bounds before it is used. When the bad field is number 16,
    // the end date gets no line here, as bad fields were dealt with above.
    const bool endBad = c->badField >= 0 && c->badField < c->fieldCount &&
                        c->fields[size_t(c->badField)].fieldNumber == 16;
    if (a->endDate != 0 && !PkDateValid(a->endDate) && !endBad && !Log(log, 19, -1, DateText(a->endDate)))
      return 0;
    for (const char* account : {a->assetAccount, a->accumAccount, a->expenseAccount}) {
      const std::string number = TextAt(reinterpret_cast<const uint8_t*>(account), 0, 10);
      TagAccount acct{};
      // A blank account skips the lookup but counts as not found, so all three accounts are
      // required here.
      const int got = number.empty() ? 0 : Lookup(log, kAcctFile, number, 10, &acct, sizeof acct);
      if (got < 0) return 0;
      if (got == 0 && !Log(log, 16, 3, number)) return 0;
      if (got > 0 && acct.accountClass != kAcctClassDetail && !Log(log, 17, 3, number)) return 0;
    }
  }
  return Close(log, 12);
}

}  // namespace

int ImportCustomers(ImportContext* c, void* log, int phase) { return CustVendImporter(c, log, phase, false); }
int ImportVendors(ImportContext* c, void* log, int phase) { return CustVendImporter(c, log, phase, true); }

int ImportProducts(ImportContext* c, void* log, int phase) {
  if (phase == 1)
    return Start(c, LogOf(log), {kProductFile, kTaxFile, kAcctFile, kPriceBreakFile, kServiceFile, kWeightUnitFile});
  return phase == 2 ? ProductCheck(c, LogOf(log)) : 0;
}

int ImportServices(ImportContext* c, void* log, int phase) {
  if (phase == 1) return Start(c, LogOf(log), {kServiceFile, kTaxFile, kAcctFile, kProductFile});
  return phase == 2 ? ServiceCheck(c, LogOf(log)) : 0;
}

int ImportAssets(ImportContext* c, void* log, int phase) {
  if (phase == 1) return Start(c, LogOf(log), {kFixedAssetFile, kAcctFile});
  return phase == 2 ? AssetCheck(c, LogOf(log)) : 0;
}

int ImportDefaultsCustVend(ImportContext*, void* record) {
  InitCustVendRec(static_cast<TagCustVend*>(record));
  return 1;
}

int ImportDefaultsProduct(ImportContext*, void* record) {
  auto* p = static_cast<TagProduct*>(record);
  InitProductRec(p);
  // Set after InitProductRec, so this value holds whatever the initialization left there.
  p->codePrinting = 'Y';
  return 1;
}

int ImportDefaultsService(ImportContext*, void* record) {
  // The service screen's new record, over the padded one: its flags and
  // units.
  ServiceRec fresh{};
  ServiceInitRecord(&fresh);
  auto* s = static_cast<ServiceRec*>(record);
  // Only these five fields are taken over, leaving the rest of the record as it was. A further
  // default set by ServiceInitRecord reaches imports only when it is copied here too.
  s->taxableFlag = fresh.taxableFlag;
  s->secondTotalFlag = fresh.secondTotalFlag;
  s->spareFlag = fresh.spareFlag;
  s->serialFlag = fresh.serialFlag;
  s->unitsCount = fresh.unitsCount;
  return 1;
}

int ImportDefaultsAsset(ImportContext*, void* record) {
  auto* a = static_cast<TagFixedAsset*>(record);
  // Life gets no default, so a line for a new asset must bring one of at least 1 unless its status
  // is N or R.
  a->status = kAssetOpen;
  a->method = kAssetStraightLine;
  a->acquisitionDate = SessionWorkingDate();
  return 1;
}

int ImportMergeRecord(ImportContext* c, void* stored, const void* fresh) {
  return ImportFieldsMerge(static_cast<uint8_t*>(stored), static_cast<const uint8_t*>(fresh), c->fields.data(),
                           c->fieldCount, c->recordLength);
}

namespace {

bool Blank(const char* text, size_t width) { return TextAt(reinterpret_cast<const uint8_t*>(text), 0, width).empty(); }

int CustVendBeforeWrite(ImportContext* c, void* record, int slot) {
  auto* r = static_cast<TagCustVend*>(record);
  // An account of the record's own is kept. A blank one takes the interface account, and when that
  // is blank too the record is refused.
  if (!Blank(r->controlAccount, 10)) return 1;
  return ImportInterfaceAccount(IfaceOf(c), slot, r->controlAccount) ? 1 : 0;
}

}  // namespace

int ImportCustomerBeforeWrite(ImportContext* c, void* record) {
  return CustVendBeforeWrite(c, record, kIfaceReceivables);
}

int ImportVendorBeforeWrite(ImportContext* c, void* record) {
  if (!CustVendBeforeWrite(c, record, kIfacePayables)) return 0;
  auto* r = static_cast<TagCustVend*>(record);
  // The check corrected it quietly; the line is parsed again for writing.
  if (!ImportCharInSet(r->vendor1099, "YN", 2)) r->vendor1099 = 'N';
  // The result is ignored on purpose of flow: unlike the control account, this one may stay blank
  // without refusing the record.
  if (Blank(r->secondAccount, 10)) ImportInterfaceAccount(IfaceOf(c), kIfaceSecondVendorAccount, r->secondAccount);
  return 1;
}

int ImportProductBeforeWrite(ImportContext* c, void* record) {
  auto* p = static_cast<TagProduct*>(record);
  // For type 2 a cost is zeroed only when the layout brings its field. Costs that the import does
  // not touch keep their value.
  if (p->productType == 2) {
    if (ImportLayoutHasField(41, c->fields.data(), c->fieldCount)) p->lastCost = 0;
    if (ImportLayoutHasField(42, c->fields.data(), c->fieldCount)) p->standardCost = 0;
    if (ImportLayoutHasField(43, c->fields.data(), c->fieldCount)) p->averageCost = 0;
  }
  if (!ImportCharInSet(p->codePrinting, "YVB", 3)) p->codePrinting = 'Y';
  return 1;
}

int ImportAssetBeforeWrite(ImportContext*, void* record) {
  auto* a = static_cast<TagFixedAsset*>(record);
  // AssetCheck only logs a rate given with this method, so it is removed here before the record is
  // stored.
  if (a->method == kAssetStraightLine) a->rate = 0;
  if (a->status == kAssetNotDepreciated) {
    a->rate = 0;
    a->endDate = 0;
    a->lastDeprDate = 0;
    a->life = 0;
    a->monthsRemaining = 0;
    for (char* account : {a->assetAccount, a->accumAccount, a->expenseAccount}) AcctNumberPut(account, "");
  } else {
    // Replaces an end date that came from the line, so the stored date agrees with the acquisition
    // date and the life.
    ImportAssetEndDate(a);
  }
  // Derived anew for each asset written: a cost of 1000 with a salvage of 100 gives 900.
  a->depreciable = a->cost - a->salvage;
  return 1;
}

int ImportPhoneCheck(const char* text) {
  // The length is tested first, which keeps the fixed positions below inside the text. "(212)
  // 555-0100" passes with its marks at 0, 4, 5 and 9.
  if (!text || std::strlen(text) != 14) return 0;
  if (text[0] != '(' || text[4] != ')' || text[5] != ' ' || text[9] != '-') return 0;
  for (int i : {1, 2, 3, 6, 7, 8, 10, 11, 12, 13})
    if (text[i] < '0' || text[i] > '9') return 0;
  return 1;
}

int ImportCharInSet(char c, const char* set, int length) {
  if (!set) return 0;
  // The loop also ends at the NUL of set, so a NUL letter never matches and an unset flag is
  // refused. Case counts: 'y' is not in "YN".
  for (int i = 0; i < length && set[i]; ++i)
    if (set[i] == c) return 1;
  return 0;
}

bool ImportInterfaceAccount(const InterfacePref& iface, int slot, char* target) {
  if (slot < 0 || slot >= kInterfaceSlots) return false;
  const std::string account = TextAt(reinterpret_cast<const uint8_t*>(iface.accounts[slot]), 0, 10);
  // On a blank slot target is left untouched, so callers can pass a record field directly.
  if (account.empty()) return false;
  if (target) AcctNumberPut(target, account.c_str());
  return true;
}

bool ImportDeptAccountCheck(int16_t accounts, const char* code, const InterfacePref& iface) {
  char number[kAccountNumberSize] = {};
  DeptAcctBuild(number, iface.accounts[kIfaceSales], code);
  TagAccount a{};
  char key[kAccountNumberSize] = {};
  std::memcpy(key, number, sizeof key);
  // The first account is read in full because its class matters, while the other two need only
  // exist. A read error also gives false and shows no message from here.
  if (NxRead(nx::kOpGetEqual, accounts, key, &a, sizeof a) != 0 || a.accountClass == kAcctClassGroup) return false;
  return DeptAcctExists(accounts, kIfaceCostOfSales, code, &iface) &&
         DeptAcctExists(accounts, kIfaceSalesReturns, code, &iface);
}

void ImportAssetEndDate(void* record) {
  auto* a = static_cast<TagFixedAsset*>(record);
  // Without an acquisition date the result is 0, which AssetCheck accepts as no end date.
  a->endDate = a->acquisitionDate ? PkDateAddMonths(a->acquisitionDate, a->life) : 0;
}
