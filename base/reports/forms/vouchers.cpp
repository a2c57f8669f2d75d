/*
 * Prints ledger vouchers, each with header lines, the detail lines read from the data file, and a
 * totals line. The base class owns the report, the paging and the reading of details, while the
 * derived classes supply the header, the total and the kind that selects titles and files. File
 * handles and a header must be set before LedgerPrint, which copies the voucher's key from the
 * header, starts the report if none is running, and prints the three parts in order. A report
 * stays open across vouchers unless each one ends its own, and the destructor closes one still
 * open.
 */
#include "reports/forms/vouchers.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/account_record.h"
#include "records/custvend_record.h"
#include "reports/writer/reportops.h"
#include "reports/writer/writer.h"

namespace ns_LEDGERS_PRINT {

namespace {

constexpr int kTitleFont = 8;
constexpr int kRuleWidth = 76;
// The Name column starts at 11 and is 14 wide, which leaves one blank before Description at 26; a
// longer name would push into it.
constexpr int kNameShown = 14;
constexpr int kTypeField = 2;   // text
constexpr int kCharField = 1;
constexpr int kAmountField = 10;

// Stores the address of the value, not a copy, so whatever it points to must live until the fields
// are written. That is why callers keep trimmed texts in named strings rather than passing
// temporaries.
ReportField Field(uint8_t type, const char* format, int column, const void* value, int alignment = 0) {
  ReportField f{};
  f.type = type;
  std::snprintf(f.format, sizeof f.format, "%s", format);
  f.column = column;
  f.value = value;
  f.alignment = alignment;
  return f;
}

ReportField Label(const char* text, int column) { return Field(kTypeField, "%s", column, text); }

// A fixed-width text field as a C string without its padding.
std::string Text(const char* field, size_t size) {
  // Record fields may fill their whole size without a terminator, so the length is bounded before
  // trimming.
  std::string s(field, strnlen(field, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

// An unknown letter gives an empty text, which leaves the column blank.
const char* TypeText(char letter) {
  switch (letter) {
    case 'C': return "Credit    ";
    case 'D': return "Debit     ";
    case 'I': return "Invoice   ";
    default: return "";
  }
}

const char* PostedText(char flag) { return flag == 'Y' ? "Posted" : "Not Posted"; }

}  // namespace

// ---- The voucher printer ------------------------------------------------------------

CLedgersPrintVouchers::CLedgersPrintVouchers() { Init(); }

// A report shared by several vouchers still has its last page open, so that page is fed out before
// the report ends. With feedPage_ set, LedgerPrintTotal has already done it.
CLedgersPrintVouchers::~CLedgersPrintVouchers() {
  if (!started_) return;
  if (!feedPage_) ReportNewPage(&report_);
  EndReport();
}

// The handles stay the caller's: they are used for reading here and are not closed by this class.
void CLedgersPrintVouchers::SetHandles(int16_t header, int16_t detail, int16_t accounts, int16_t custVend) {
  headerFile_ = header;
  detailFile_ = detail;
  accountFile_ = accounts;
  custVendFile_ = custVend;
  handlesSet_ = 1;
}

// The rest of the field is zeroed and its last byte stays zero. This matters because
// LedgerPrintDetail compares the whole field with the record, not just the text. A null code
// clears it.
void CLedgersPrintVouchers::SetJournalCode(const char* code) {
  std::memset(journalCode_, 0, sizeof journalCode_);
  if (code) std::memcpy(journalCode_, code, strnlen(code, sizeof journalCode_ - 1));
}

void CLedgersPrintVouchers::SetTranNo(const char* number) {
  std::memset(tranNo_, 0, sizeof tranNo_);
  if (number) std::memcpy(tranNo_, number, strnlen(number, sizeof tranNo_ - 1));
}

// LedgerPrintDetail reads its records into the same line_, so a line set here lasts only until
// then.
void CLedgersPrintVouchers::SetLedgerDetail(const TagLedgerDetail* line) {
  if (line) line_ = *line;
}

// The key is the journal code followed directly by the transaction number, each at full field
// size. It is formed again for each voucher because the same buffer is handed to the reads.
void CLedgersPrintVouchers::FormDetailKey() {
  std::memset(detailKey_, 0, sizeof detailKey_);
  std::memcpy(detailKey_, journalCode_, sizeof journalCode_);
  std::memcpy(detailKey_ + sizeof journalCode_, tranNo_, sizeof tranNo_);
}

// Clears the voucher's data only; a running report and the file handles are left alone.
void CLedgersPrintVouchers::Init() {
  line_ = TagLedgerDetail{};
  std::memset(journalCode_, 0, sizeof journalCode_);
  std::memset(tranNo_, 0, sizeof tranNo_);
  amount_ = 0;
}

// The starter takes the place of ReportOutputStart and must return 1 for success, as that does;
// the argument is passed through untouched.
void CLedgersPrintVouchers::SetReportStarter(VoucherReportStarter starter, void* argument) {
  starter_ = starter;
  starterArgument_ = argument;
}

// Returns at once when a report is running, which is how later vouchers join the first one's
// report. After a failed start started_ stays clear, so the next call tries again.
bool CLedgersPrintVouchers::InitReport() {
  if (started_) return true;
  const char* title = kind_ == kGeneral       ? "General Ledger Transaction"
                      : kind_ == kReceivables ? "Accounts Receivable Transaction"
                                              : "Accounts Payable Transaction";
  std::snprintf(title_, sizeof title_, "%s", title);
  // Clears everything left from an earlier report, so quiet and wide have to be set after it.
  std::memset(static_cast<void*>(&report_), 0, sizeof report_);
  report_.quiet = 1;
  report_.wide = 0;
  const int st = starter_ ? starter_(&report_, title_, starterArgument_) : ReportOutputStart(&report_, title_);
  if (st != 1) return false;
  started_ = 1;
  return true;
}

// Called before the first line and after each line written, so a page break falls between lines
// and the new page gets its heading before more text arrives.
bool CLedgersPrintVouchers::CheckFormHeader() {
  if (!started_) return false;
  if (report_.lineCounter > report_.linesPerPage) ReportNewPage(&report_);
  if (report_.lineCounter == 0) {
    ReportPageHeader(&report_, 0, 2);
    ReportBlockBegin(&report_, kTitleFont);
    ReportWriteText(&report_, title_, kRepAlignCentreLine, 1);
    ReportBlockEnd(&report_);
    // Leaves the counter above zero, so a second call before any other line does not print the
    // heading again.
    ++report_.lineCounter;
  }
  return true;
}

// Clearing started_ makes a second call do nothing and lets InitReport begin a new report.
void CLedgersPrintVouchers::EndReport() {
  if (started_) ReportEnd(&report_);
  started_ = 0;
}

// In a preview, too, each voucher is a report of its own, whatever feedPage_ says.
bool CLedgersPrintVouchers::EndsEachVoucher() const { return feedPage_ || report_.outputKind == kRepPreview; }

void CLedgersPrintVouchers::HeaderLine(ReportField* fields) {
  ReportWriteFields(&report_, fields, 1);
  CheckFormHeader();
}

// Prints the headings and then the detail lines whose journal code and number match the key. A
// voucher without lines prints just headings and rules and still returns true; false means a read
// failed and lines may be missing.
bool CLedgersPrintVouchers::LedgerPrintDetail() {
  // The value is a single blank, so the length of each rule comes from its format. The full rule
  // is 76 wide, where the Credits column ends (64 + 12).
  char rule[2] = " ";
  ReportField ruleField[] = {Field(kTypeField, "%76s", 0, rule), ReportField{}};
  ReportWriteFieldFill(&report_, ruleField, 1, '-');
  ReportField headings[] = {Label("Account #.", 0),
                            Label("Name", 11),
                            Label("Description", 26),
                            Field(kTypeField, "%-12s", 51, "Debits", kRepAlignCentre),
                            Field(kTypeField, "%-12s", 64, "Credits", kRepAlignCentre),
                            ReportField{}};
  ReportWriteFields(&report_, headings, 1);
  // amount_ only fills the place of a number here; the voucher's total is not put into it until
  // LedgerPrintTotal.
  ReportField columns[] = {Field(kTypeField, "%-10s", 0, rule), Field(kTypeField, "%-14s", 11, rule),
                           Field(kTypeField, "%-24s", 26, rule), Field(kAmountField, "%12.2f", 51, &amount_),
                           Field(kAmountField, "%12.2f", 64, &amount_), ReportField{}};
  ReportWriteFieldFill(&report_, columns, 1, '-');

  FormDetailKey();
  NxSetDefaults(detailFile_, 0, -1);
  int16_t op = nx::kOpGetGreaterOrEqual;
  // The first read lands on the first line at or after the key, and the later ones step forward.
  // The loop relies on a voucher's lines lying together in key order: the first line with another
  // code or number ends it.
  int16_t st = NxRead(op, detailFile_, detailKey_, &line_, sizeof line_);
  while (st == 0 && std::memcmp(line_.journalCode, journalCode_, sizeof journalCode_) == 0 &&
         std::memcmp(line_.transNumber, tranNo_, sizeof tranNo_) == 0) {
    const std::string description = Text(line_.description, sizeof line_.description);
    // An account beginning with 'C' marks a comment line: its description is printed alone, with
    // no account lookup and no amount.
    if (line_.account[0] == 'C') {
      ReportField comment[] = {Field(kTypeField, "%-24s", 26, description.c_str()), ReportField{}};
      ReportWriteFields(&report_, comment, 1);
    } else {
      // A zeroed buffer of the largest key size, so that no stray bytes follow the account number
      // in the key.
      char key[nx::kMaxKeyLength] = {};
      std::memcpy(key, line_.account, sizeof line_.account);
      TagAccount account{};
      NxSetDefaults(accountFile_, 0, -1);
      const int16_t found = NxRead(nx::kOpGetEqual, accountFile_, key, &account, sizeof account);
      std::string name;
      // An account that cannot be read is reported, but its line is still printed with a blank
      // name, so the amount does not drop off the voucher.
      if (found != 0) MsgDbError(found, 1, nx::kOpGetEqual, kAcctFile, 0);
      else name = Text(account.description, sizeof account.description).substr(0, kNameShown);
      const std::string number = Text(line_.account, sizeof line_.account);
      const double amount = line_.amount;
      ReportField fields[] = {Field(kTypeField, "%-10s", 0, number.c_str()), Field(kTypeField, "%-14s", 11, name.c_str()),
                              Field(kTypeField, "%-24s", 26, description.c_str()),
                              Field(kAmountField, "%12.2f", line_.side == 'D' ? 51 : 64, &amount), ReportField{}};
      ReportWriteFields(&report_, fields, 1);
    }
    CheckFormHeader();
    // Kept in `op` so that the error message below names the read that failed, the first one or a
    // later one.
    op = nx::kOpGetNext;
    st = NxRead(op, detailFile_, detailKey_, &line_, sizeof line_);
  }
  ReportWriteFieldFill(&report_, ruleField, 1, '-');
  // Status 0 here means the read went on to another voucher's line, and end of file means this was
  // the last voucher; both are normal ends.
  if (st == 0 || st == nx::kEndOfFile) return true;
  // A line that cannot be read leaves the voucher short: say so.
  const int file = kind_ == kGeneral ? kGLLineFile : kind_ == kReceivables ? kRecLineFile : kPayLineFile;
  MsgDbError(st, 1, op, file, 0);
  return false;
}

// Prints amount_ in both columns. It is the total from the voucher's header, set by the derived
// class just before, and not a sum of the lines printed above.
bool CLedgersPrintVouchers::LedgerPrintTotal() {
  CheckFormHeader();
  ReportField totals[] = {Label("Totals:", 26), Field(kAmountField, "%12.2f", 51, &amount_),
                          Field(kAmountField, "%12.2f", 64, &amount_), ReportField{}};
  ReportWriteFields(&report_, totals, 1);
  if (EndsEachVoucher()) {
    // The page is fed and the printer finished while the report is still running; LedgerPrint
    // calls EndReport only afterwards.
    ReportNewPage(&report_);
    ReportPrinterFinish(&report_);
  }
  return true;
}

// ---- Journal entries ----------------------------------------------------------------

CLedgersPrintVouchersGL::CLedgersPrintVouchersGL() { kind_ = kGeneral; }

// The header is copied, so the caller's record may change afterwards; a null pointer keeps the
// previous one.
void CLedgersPrintVouchersGL::SetHeader(const TagGLHeader* header) {
  if (header) header_ = *header;
}

// Prints two lines, each through HeaderLine so that the page is checked after it. The trimmed
// strings must outlive the field arrays that point to them.
bool CLedgersPrintVouchersGL::LedgerPrintHeader() {
  const std::string code = Text(header_.journalCode, sizeof header_.journalCode);
  const std::string number = Text(header_.transNumber, sizeof header_.transNumber);
  ReportField line1[] = {Label("Journal Code:", 0),
                         Field(kTypeField, "%-6s", 15, code.c_str()),
                         Label("Transaction:", 31),
                         Field(kTypeField, "%-5s", 44, number.c_str()),
                         Label("Date:", 60),
                         Field(3, "%-10s", 67, &header_.transDate),
                         ReportField{}};
  HeaderLine(line1);
  ReportField line2[] = {Label(PostedText(header_.postedFlag), 0), Label("Reverse:", 31),
                         Field(kCharField, "%c", 41, &header_.reversingFlag), ReportField{}};
  HeaderLine(line2);
  return true;
}

bool CLedgersPrintVouchersGL::LedgerPrintTotal() {
  // Must come before the base call, which prints whatever amount_ holds.
  amount_ = header_.total;
  return CLedgersPrintVouchers::LedgerPrintTotal();
}

// Returns false when the report cannot start or when the details were cut short by a read error.
bool CLedgersPrintVouchersGL::LedgerPrint() {
  SetJournalCode(header_.journalCode);
  SetTranNo(header_.transNumber);
  report_.wide = 0;
  report_.lineWidth = 80;
  if (!InitReport() || !CheckFormHeader()) return false;
  LedgerPrintHeader();
  // The result is held back until the end, so a voucher with missing lines still gets its totals
  // and a proper end of page.
  const bool whole = LedgerPrintDetail();
  LedgerPrintTotal();
  // The total ended the page: the next voucher is a report of its own.
  if (EndsEachVoucher()) EndReport();
  return whole;
}

// ---- Payables and receivables ---------------------------------------------------------

void CLedgersPrintVouchersRecPay::SetHeader(const TagRecPayHeader* header) {
  if (header) header_ = *header;
}

// `out` is emptied first, so after a failed lookup the message is shown and the header goes on
// with a blank name. `size` must be at least 1.
void CLedgersPrintVouchersRecPay::PartyName(char* out, size_t size) {
  out[0] = 0;
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, header_.custVendCode, sizeof header_.custVendCode);
  TagCustVend party{};
  NxSetDefaults(custVendFile_, 0, -1);
  const int16_t st = NxRead(nx::kOpGetEqual, custVendFile_, key, &party, sizeof party);
  if (st != 0) {
    // The kind picks the file named in the message; the read itself goes through the one
    // custVendFile_ handle, which must match that kind.
    MsgDbError(st, 1, nx::kOpGetEqual, kind_ == kReceivables ? kCustomerFile : kVendorFile, 0);
    return;
  }
  std::snprintf(out, size, "%s", Text(party.address.name, sizeof party.address.name).c_str());
}

bool CLedgersPrintVouchersRecPay::LedgerPrintTotal() {
  amount_ = header_.transTotal;
  return CLedgersPrintVouchers::LedgerPrintTotal();
}

// The journal code is not taken from the header but fixed by kind, "AR" for receivables and "AP"
// otherwise.
bool CLedgersPrintVouchersRecPay::LedgerPrint() {
  char code[kJournalCodeSize] = {};
  // Padded to the field's width because the detail loop compares every byte of the code.
  PkTextPadCopy(code, kind_ == kReceivables ? "AR" : "AP", kJournalCodeSize - 1);
  SetJournalCode(code);
  SetTranNo(header_.transNumber);
  if (!InitReport() || !CheckFormHeader()) return false;
  LedgerPrintHeader();
  const bool whole = LedgerPrintDetail();
  LedgerPrintTotal();
  if (EndsEachVoucher()) EndReport();
  return whole;
}

// The kind set here decides the report title, the journal code, the party file and the line file
// named in errors.
CLedgersPrintVouchersAP::CLedgersPrintVouchersAP() { kind_ = kPayables; }

// Where the payables and receivables headers differ: labels and columns.
struct RecPayLayout {
  // The format and the columns depend on each other: a number 5 wide at 13 ends at 18, before the
  // date label at 23, while one 10 wide ends at 23 and needs the label at 24.
  const char* numberFormat;
  int numberColumn, dateLabelColumn, dateColumn;
  // Whether the second header line ends with the From Order number.
  bool fromOrder;
  const char* partyLabel;
  const char* typeLabel;
  int typeColumn, originalLabelColumn, originalColumn, dueLabelColumn, dueColumn;
  const char* discountDateLabel;
  const char* availableLabel;
};

constexpr RecPayLayout kPayablesLayout = {"%-5s", 13, 23, 30, true, "Vendor:", "Type:", 6, 16, 32, 47, 66,
                                          "Discount Date:", "Disc.Avail.:"};
// The receivables type label is longer, so the columns after it on that line all sit 4 further
// right than for payables: 6 becomes 10, 16 becomes 20, and so on up to 66 and 70.
constexpr RecPayLayout kReceivablesLayout = {"%-10s", 13, 24, 31, false, "Customer:", "Vendor:", 10, 20, 36, 51, 70,
                                             "Disc. Date:", "Disc.Avail:"};

// Prints the six header lines common to both kinds, taking the differences from the layout. The
// strings, name and rate are locals because the fields hold only their addresses until each line
// is written.
bool CLedgersPrintVouchersRecPay::HeaderLines(const RecPayLayout& l) {
  const TagRecPayHeader& h = header_;
  const std::string number = Text(h.transNumber, sizeof h.transNumber);
  const std::string invoice = Text(h.invoiceNumber, sizeof h.invoiceNumber);
  const std::string reference = Text(h.reference, sizeof h.reference);
  const std::string fromOrder = Text(h.sourceDocNumber, 11);
  const std::string code = Text(h.custVendCode, sizeof h.custVendCode);
  const std::string type = Text(h.salesOrType, sizeof h.salesOrType);
  char name[64];
  // Reads the customer or vendor record, so an error message can appear here before any header
  // line is printed.
  PartyName(name, sizeof name);
  const double rate = h.discountRate;
  ReportField l1[] = {Label("Transaction:", 0), Field(kTypeField, l.numberFormat, l.numberColumn, number.c_str()),
                      Label("Date:", l.dateLabelColumn), Field(12, "%-10s", l.dateColumn, &h.transDate),
                      Label("Type:", 50), Field(kTypeField, "%-10s", 56, TypeText(h.transType)),
                      Label(PostedText(h.posted), 69), ReportField{}};
  HeaderLine(l1);
  ReportField l2[] = {Label("Invoice:", 0), Field(kTypeField, "%-10s", 9, invoice.c_str()), Label("Reference:", 23),
                      Field(kTypeField, "%-10s", 35, reference.c_str()), Label("From Order:", 50),
                      Field(kTypeField, "%-10s", 62, fromOrder.c_str()), ReportField{}};
  // An empty field ends the list, so clearing entry 4, the "From Order:" label, drops both it and
  // the number after it.
  if (!l.fromOrder) l2[4] = ReportField{};
  HeaderLine(l2);
  ReportField l3[] = {Label(l.partyLabel, 0), Field(kTypeField, "%-10s", 11, code.c_str()), Label("Name:", 23),
                      Field(kTypeField, "%-40s", 31, name), ReportField{}};
  HeaderLine(l3);
  ReportField l4[] = {Field(kTypeField, "%s", kRepAlignCentreLine, "--- Invoice Information ---", kRepAlignCentreLine),
                      ReportField{}};
  HeaderLine(l4);
  ReportField l5[] = {Label(l.typeLabel, 0),
                      Field(kTypeField, "%-5s", l.typeColumn, type.c_str()),
                      Label("Original Date:", l.originalLabelColumn),
                      Field(12, "%-10s", l.originalColumn, &h.originalDate),
                      Label("Due Date:", l.dueLabelColumn),
                      Field(12, "%-10s", l.dueColumn, &h.dueDate),
                      ReportField{}};
  HeaderLine(l5);
  ReportField l6[] = {Label(l.discountDateLabel, 0), Field(12, "%-10s", 17, &h.discountDate), Label("Disc.Rate:", 31),
                      Field(kAmountField, "%6.3f", 41, &rate), Label(l.availableLabel, 47),
                      Field(kAmountField, "%12.2f", 64, &h.discountAvailable), ReportField{}};
  HeaderLine(l6);
  return true;
}

bool CLedgersPrintVouchersAP::LedgerPrintHeader() { return HeaderLines(kPayablesLayout); }

CLedgersPrintVouchersAR::CLedgersPrintVouchersAR() { kind_ = kReceivables; }

bool CLedgersPrintVouchersAR::LedgerPrintHeader() { return HeaderLines(kReceivablesLayout); }

}  // namespace ns_LEDGERS_PRINT
