// Deposit slips: the selection through the DEPINDX work file and the slips
// with their summaries through the report writer.
#include "ledger/deposit_slip.h"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "reports/writer/repoutput.h"
#include "reports/writer/reportops.h"
#include "reports/writer/writer.h"
#include "records/acctnumber.h"

namespace {

// Selects the deposits of one bank account and prints them as slips with a summary each.
// DepSlipPrintRun drives the path: Select walks the cash headers, writes checks to a work file and
// adds cash to a total, PageNext takes up to 18 record positions at a time, and PrintSlip prints
// such a page once per copy. PageItemRead loads one slot into the single work, header and payee
// buffers of DepSlipSel, so what Work, Header and Payee refer to changes with each call. SlipGrid
// also adds up the Slip totals and has to run before the lines that print them.
constexpr int16_t kDepSlipKeyPath = 4;  // ZORCHTH: kind, bank account, deposit number
// Shared by PrintSlip and DepSlipAlignmentPrint, so that the test page keeps the spacing of a real
// slip.
constexpr int kSlipFeedAfterGrid = 30;
constexpr int kSlipFeedAfterCount = 60;
constexpr int kFontStamp = 5;
constexpr int kFontTitle = 8;

// Bounded by size because record fields may fill their bytes without a terminator. A field of
// blanks gives an empty string.
std::string Trimmed(const char* field, size_t size) {
  std::string s(field, strnlen(field, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
  return s;
}

bool Blank(const char* text, size_t size) { return Trimmed(text, size).empty(); }

// Key positions count from 1 while offsetof counts from 0: transNumber at offset 9 becomes
// position 10.
nx::NxKeySpec Segment(size_t offset, int length, int16_t flags) {
  nx::NxKeySpec k{};
  k.position = int16_t(offset + 1);
  k.length = int16_t(length);
  k.flags = int16_t(flags | nx::kKeyExtendedType);
  k.type = nx::kTypeString;
  return k;
}

std::string Money(const char* format, double amount) {
  char text[40];
  std::snprintf(text, sizeof text, format, amount);
  return text;
}

std::string DateText(int32_t date) {
  char out[16] = {};
  PkDateText(date, out, false);
  return out;
}

// ---- The report's lines -----------------------------------------------------------

// One row of the slip grid: the date and three cells of a check number and
// an amount, each hidden until it takes a value.
struct SlipRow {
  char date[16] = {};
  char numbers[kDepSlipCells][16] = {};
  char amounts[kDepSlipCells][24] = {};
  ReportField fields[2 + 2 * kDepSlipCells] = {};

  SlipRow() {
    // The middle number ends before its amount (at 43 its last digit would
    // be overwritten by the amount's leading blank).
    static const int numberColumns[kDepSlipCells] = {23, 42, 62};
    static const int amountColumns[kDepSlipCells] = {30, 49, 69};
    Set(&fields[0], "%-9s", 4, date);
    for (int c = 0; c < kDepSlipCells; ++c) {
      Set(&fields[1 + 2 * c], "%7s", numberColumns[c], numbers[c]);
      Set(&fields[2 + 2 * c], "%11s", amountColumns[c], amounts[c]);
    }
  }
  // Copying is barred because the copy's fields would still point into the arrays of the original
  // row.
  SlipRow(const SlipRow&) = delete;
  static void Set(ReportField* f, const char* format, int column, const char* value) {
    f->type = 2;
    // Hidden at first; the Show methods clear skip once there is text, so an unused cell prints
    // nothing.
    f->skip = 1;
    std::snprintf(f->format, sizeof f->format, "%s", format);
    f->column = column;
    f->value = value;
  }
  void ShowDate(const std::string& text) {
    std::snprintf(date, sizeof date, "%s", text.c_str());
    fields[0].skip = 0;
  }
  void ShowNumber(int cell, const std::string& text) {
    std::snprintf(numbers[cell], sizeof numbers[cell], "%s", text.c_str());
    fields[1 + 2 * cell].skip = 0;
  }
  void ShowAmount(int cell, const std::string& text) {
    std::snprintf(amounts[cell], sizeof amounts[cell], "%s", text.c_str());
    fields[2 + 2 * cell].skip = 0;
  }
};

// Writes the pieces at their columns on one line and then feeds a line, so each call makes one
// complete line.
void Line(TagRepInfo* report, std::initializer_list<std::pair<int, std::string>> pieces) {
  for (const auto& [column, text] : pieces) ReportWriteText(report, text.c_str(), column, 0);
  ReportLineFeed(report, 1);
}

// The format must take exactly one string. The result is cut at 95 characters.
std::string Fmt(const char* format, const std::string& text) {
  char out[96];
  std::snprintf(out, sizeof out, format, text.c_str());
  return out;
}

void SummaryHeadings(TagRepInfo* report) {
  Line(report, {{1, "Tran # "}, {12, "Cust/Vend #"}, {23, "Cust/Vend Name "}, {49, "Dep. No."}, {58, "Chk. No."},
                {69, "Amount"}});
  Line(report, {{1, std::string(79, '-')}});
}

void DepSlipAmountRule(TagRepInfo* report, char fill) { Line(report, {{69, std::string(12, fill)}}); }

void TotalLine(TagRepInfo* report, const char* label, const std::string& amount) {
  Line(report, {{58, Fmt("%-8s", label)}, {69, amount}});
}

void SummaryTop(TagRepInfo* report) {
  ReportBlockBegin(report, kFontStamp);
  ReportWriteDate(report, 1, 0);
  ReportWritePageNo(report, -6, 2);
  const int left = ReportBlockEnd(report);
  ReportBlockBegin(report, kFontTitle);
  ReportWriteText(report, "Deposit Slip Summary", kRepAlignCentreLine, 2);
  const int right = ReportBlockEnd(report);
  (void)left;
  (void)right;
}

// What one slip shows.
struct Slip {
  double cash = 0;
  double total = 0;
  double checks = 0;
  int items = 0;
};

// Prints the grid of the page's checks; fill: every cell as 'X'.
void SlipGrid(TagRepInfo* report, DepSlipSel* sel, Slip* slip, double grandTotal, bool fill) {
  int slot = 0;
  for (int r = 0; r < kDepSlipRows; ++r) {
    SlipRow row;
    // Five rows of three cells and two rows of two make 19. The first cell is for cash, which
    // leaves 18 for checks, the same as kDepSlipPageSlots; change these numbers together.
    const int cells = r < 5 ? kDepSlipCells : kDepSlipCells - 1;
    for (int c = 0; c < cells; ++c) {
      if (fill) {
        if (!(r == 0 && c == 0)) row.ShowNumber(c, std::string(7, 'X'));
        row.ShowAmount(c, std::string(11, 'X'));
        continue;
      }
      if (r == 0 && c == 0) {
        row.ShowAmount(0, Money("%11.2f", slip->cash));
        slip->total += slip->cash;
        // Cash counts as one deposited item, and only when there is some.
        if (slip->cash != 0) ++slip->items;
        continue;
      }
      // Beyond the last used slot PageItemRead returns the end status, and the cell stays hidden.
      if (sel->PageItemRead(slot) != 0) continue;
      ++slot;
      const DepSlipWork& w = sel->Work();
      // One byte longer than the record's check number, so the copied text is terminated.
      char number[9] = {};
      std::memcpy(number, w.checkNumber, sizeof w.checkNumber);
      row.ShowNumber(c, Trimmed(number, sizeof number));
      row.ShowAmount(c, Money("%11.2f", w.amount));
      ++slip->items;
      slip->total += w.amount;
      slip->checks += w.amount;
    }
    if (r == 4) row.ShowDate(fill ? std::string(9, 'X') : DateText(sel->Date()));
    // The last two rows have no third check; their right-hand amount shows the grand total and
    // then 0.00. The total must be passed in, because slip->total still lacks the checks of these
    // rows when row 5 prints.
    if (r >= 5) row.ShowAmount(2, fill ? std::string(11, 'X') : Money("%11.2f", r == 5 ? grandTotal : 0.0));
    ReportWriteFields(report, row.fields, 1);
  }
}

void SummaryLines(TagRepInfo* report, DepSlipSel* sel) {
  // Reads the page's slots again, since the selection holds only the record read last.
  for (int slot = 0; slot < sel->PageCount(); ++slot) {
    if (sel->PageItemRead(slot) != 0) continue;
    // Both references are to buffers inside sel and hold this slot's data only until the next
    // PageItemRead.
    const DepSlipWork& w = sel->Work();
    const TagCashHeader& h = sel->Header();
    Line(report, {{1, Fmt("%-10s", Trimmed(w.transNumber, sizeof w.transNumber))},
                  {12, Fmt("%-10s", Trimmed(h.custVendCode, sizeof h.custVendCode))},
                  {23, Fmt("%-25.25s", std::string(sel->Payee().address.name,
                                                   strnlen(sel->Payee().address.name,
                                                           sizeof sel->Payee().address.name)))},
                  {49, Fmt("%-8s", Trimmed(w.depositNumber, sizeof w.depositNumber))},
                  {58, Fmt("%-10s", Trimmed(w.checkNumber, sizeof w.checkNumber))},
                  {69, Money("%-12.2f", w.amount)}});
  }
}

void SummaryTotals(TagRepInfo* report, const Slip& slip, bool fill) {
  // Without cash the split into checks and cash is left out, as the deposit total would equal the
  // checks.
  if (slip.cash != 0 || fill) {
    DepSlipAmountRule(report, '-');
    TotalLine(report, "Checks:", fill ? std::string(12, 'X') : Money("%-12.2f", slip.checks));
    TotalLine(report, "Cash:", fill ? std::string(12, 'X') : Money("%-12.2f", slip.cash));
  }
  DepSlipAmountRule(report, '=');
  char items[8];
  std::snprintf(items, sizeof items, "%-2d", slip.items);
  Line(report, {{16, Fmt("%-32s", "Total number of deposited items:")},
                {49, fill ? std::string("XX") : items},
                {58, Fmt("%-8s", "Deposit:")},
                {69, fill ? std::string(12, 'X') : Money("%-12.2f", slip.total)}});
}

void CountLine(TagRepInfo* report, const Slip& slip, bool fill) {
  char items[8];
  std::snprintf(items, sizeof items, "%-3d", slip.items);
  Line(report, {{54, fill ? std::string("XXX") : items}, {68, fill ? std::string(12, 'X') : Money("%12.2f", slip.total)}});
}

// Prints one copy of the current page. The Slip is local, so each copy starts its totals from
// zero.
void PrintSlip(TagRepInfo* report, DepSlipSel* sel, double cash) {
  Slip slip;
  slip.cash = cash;
  // A first pass over the page adds up the grand total, for example cash 50 and checks 100 and 25
  // give 175, before the grid prints it among its last rows.
  double grand = cash;
  for (int slot = 0; slot < sel->PageCount(); ++slot)
    if (sel->PageItemRead(slot) == 0) grand += sel->Work().amount;
  SlipGrid(report, sel, &slip, grand, false);
  ReportLineFeed(report, kSlipFeedAfterGrid);
  CountLine(report, slip, false);
  ReportLineFeed(report, kSlipFeedAfterCount);
  SummaryTop(report);
  SummaryHeadings(report);
  SummaryLines(report, sel);
  SummaryTotals(report, slip, false);
  ReportNewPage(report);
}

// Fits the alignment print to the hook's signature. The argument is ignored, because the test page
// needs no selection.
int TestPrintHook(TagRepInfo* report, void*) { return DepSlipAlignmentPrint(*report); }

int ReportStart(const DepSlipRun& run, TagRepInfo* report) {
  std::memset(static_cast<void*>(report), 0, sizeof *report);
  // A starter given by the caller replaces the rest, including the test print hook, and its result
  // is returned as it is. It receives a zeroed report.
  if (run.starter) return run.starter(report, run.starterArgument);
  report->testPrintHook = &TestPrintHook;
  report->testPrintArgument = run.sel;
  ReportSetupSave(report, kDepSlipTitle, kRepSaveMargin2);
  // Only the low 16 bits of the result decide whether the report started.
  return ReportOutputStart(report, kDepSlipTitle) & 0xFFFF ? 1 : 0;
}

// Drops the run's work file however the run ends.
struct WorkFileGuard {
  DepSlipSel* sel;
  ~WorkFileGuard() { sel->WorkFileDrop(); }
};

}  // namespace

// ---- Numbers ----------------------------------------------------------------------

void DepSlipNumberAlign(const char* typed, char (&out)[9]) {
  std::memset(out, 0, sizeof out);
  const std::string t = Trimmed(typed ? typed : "", 255);
  if (t.empty()) return;
  bool digits = true;
  // The cast keeps characters above 127 from reaching isdigit as negative values, which is
  // undefined.
  for (char c : t) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  if (!digits || t.size() > 8) {
    std::snprintf(out, sizeof out, "%.8s", t.c_str());
    return;
  }
  std::snprintf(out, sizeof out, "%8s", t.c_str());
}

// ---- The selection ----------------------------------------------------------------

DepSlipSel::~DepSlipSel() {
  WorkFileDrop();
  FilesClose();
}

int DepSlipSel::FilesOpen() {
  // The file order must match the Slot enum, which indexes files_. The leading :: is needed
  // because the member function hides the global one of the same name.
  const int st = ::FilesOpen(files_, kCashHeaderFile, kAcctFile, kCustomerFile, kVendorFile, 0);
  filesOpen_ = st == 0;
  return st;
}

void DepSlipSel::FilesClose() {
  // The flag makes a second call harmless, so an explicit close followed by the destructor is
  // fine.
  if (filesOpen_) ::FilesClose(files_);
  filesOpen_ = false;
}

void DepSlipSel::SetAccount(const char* account) {
  std::memset(accountNumber_, 0, sizeof accountNumber_);
  AcctNumberPut(accountNumber_, Trimmed(account ? account : "", 64).c_str());
}

void DepSlipSel::SetRange(const char* from, const char* to) {
  // Both bounds take the stored form of a deposit number, because Select compares them with the
  // records byte by byte.
  DepSlipNumberAlign(from, from_);
  DepSlipNumberAlign(to, to_);
}

int DepSlipSel::WorkFileCreate(const char* base) {
  WorkFileDrop();
  nx::NxFileSpec spec{};
  spec.recordLength = sizeof(DepSlipWork);
  spec.pageSize = 4096;
  spec.keyCount = 1;
  // Two segments form one key: kKeySegmented on the first joins it to the second. The work file is
  // therefore read by deposit number and, within a deposit, by transaction number.
  const nx::NxKeySpec keys[] = {
      Segment(offsetof(DepSlipWork, depositNumber), 9, nx::kKeyDuplicates | nx::kKeyModifiable | nx::kKeySegmented),
      Segment(offsetof(DepSlipWork, transNumber), 11, nx::kKeyDuplicates | nx::kKeyModifiable),
  };
  const int st = TempFileCreate(nx::kModeNormal, &workHandle_, workPath_, base, &spec, keys, sizeof workPath_);
  if (st != 0) {
    // A failed creation may leave a handle or a path behind; both are cleared so that WorkFileDrop
    // finds nothing to do later.
    if (workHandle_) NxClose(workHandle_);
    workHandle_ = 0;
    if (workPath_[0]) NxDelete(workPath_);
    workPath_[0] = 0;
  }
  return st;
}

// Can be called at any time and repeatedly. The file is closed before it is deleted, and the page
// is cleared because its positions belong to that file.
void DepSlipSel::WorkFileDrop() {
  if (workHandle_) NxClose(workHandle_);
  workHandle_ = 0;
  if (workPath_[0]) NxDelete(workPath_);
  workPath_[0] = 0;
  workMade_ = false;
  PageClear();
}

int DepSlipSel::Select() {
  int st = WorkFileCreate("DEPINDX.TMP");
  if (st != 0) return st;
  cashTotal_ = 0;
  checkCount_ = 0;
  const int16_t file = files_[kSlotHeader];
  NxSetDefaults(file, kDepSlipKeyPath, -1);
  char key[nx::kMaxKeyLength] = {};
  // The search key is the kind in byte 0, the 11 account bytes from 1 and the deposit number from
  // 12 (1 + 11). With an empty lower bound the walk starts at the account's first deposit.
  key[0] = kCashKindDeposit;
  std::memcpy(key + 1, accountNumber_, sizeof accountNumber_);
  std::memcpy(key + 12, from_, sizeof from_);
  const bool toBound = !Blank(to_, sizeof to_);
  const std::string account = Trimmed(accountNumber_, sizeof accountNumber_);
  for (st = NxRead(nx::kOpGetGreaterOrEqual, file, key, &header_, sizeof header_); st == 0;
       st = NxRead(nx::kOpGetNext, file, key, &header_, sizeof header_)) {
    // The key path keeps a kind and account together, so the first record outside them ends the
    // walk.
    if (header_.kind != kCashKindDeposit || Trimmed(header_.bankAccount, sizeof header_.bankAccount) != account) break;
    // Right-aligned numbers compare correctly as bytes, since a blank sorts before a digit: 95
    // comes before 120. An empty upper bound sets no limit.
    if (toBound && std::memcmp(header_.checkNumber, to_, 8) > 0) break;
    const bool live = Trimmed(header_.reference, sizeof header_.reference) != kCashDeletedReference &&
                      header_.checkMode == kCashModeDeposit;
    if (live && header_.amount != 0 && header_.depositType == 'K') {
      DepSlipWork w{};
      std::memcpy(w.depositNumber, header_.checkNumber, sizeof w.depositNumber);
      std::memcpy(w.transNumber, header_.transNumber, sizeof w.transNumber);
      std::memcpy(w.checkNumber, header_.depositCheckNo, sizeof w.checkNumber);
      w.amount = header_.amount;
      // The position lets PageItemRead find this header again. 0 marks that it could not be taken,
      // and that method then leaves the header zeroed.
      if (NxPosition(nx::kOpGetPosition, file, &w.position) != 0) w.position = 0;
      const int ins = NxWrite(nx::kOpInsert, workHandle_, nullptr, &w, sizeof w);
      if (ins != 0) {
        MsgDbError(ins, 1, nx::kOpInsert, kCashHeaderFile, 0);
        // The file's default key path is put back to the transaction key here as well as at the
        // normal end.
        NxSetDefaults(file, kCashHeaderKeyTran, -1);
        return ins;
      }
      ++checkCount_;
    } else if (live && header_.depositType == 'C') {
      cashTotal_ += header_.amount;
    }
  }
  // A break leaves st at 0 and running out of records gives the end status; both mean a complete
  // selection. Finding nothing at all is turned into the end status, so callers see two good
  // results.
  if (st == 0 || st == nx::kEndOfFile || st == nx::kKeyNotFound) {
    workMade_ = true;
    if (st == nx::kKeyNotFound) st = nx::kEndOfFile;
  }
  NxSetDefaults(file, kCashHeaderKeyTran, -1);
  return st;
}

void DepSlipSel::PageClear() {
  std::memset(page_, 0, sizeof page_);
  pageUsed_ = 0;
}

int DepSlipSel::ReadWork(int16_t op) {
  char key[nx::kMaxKeyLength] = {};
  return NxRead(op, workHandle_, key, &work_, sizeof work_);
}

int DepSlipSel::PageNext() {
  if (!workHandle_) return nx::kEndOfFile;
  int16_t op = nx::kOpGetFirst;
  if (pageUsed_ > 0) {
    // A page that was not full was the last one, so the end is reported without another read. The
    // page is empty afterwards, and a further call would start again at the first record.
    if (pageUsed_ < kDepSlipPageSlots) {
      PageClear();
      return nx::kEndOfFile;
    }
    // PageItemRead has moved the work file's position while printing. It is put back on the page's
    // last record so that the next read follows it: 20 checks give pages of 18 and 2.
    uint32_t last = page_[pageUsed_ - 1];
    NxPosition(nx::kOpRestorePosition, workHandle_, &last);
    op = nx::kOpGetNext;
  }
  PageClear();
  int st = 0;
  while (pageUsed_ < kDepSlipPageSlots) {
    st = ReadWork(op);
    op = nx::kOpGetNext;
    if (st != 0) break;
    uint32_t at = 0;
    NxPosition(nx::kOpGetPosition, workHandle_, &at);
    page_[pageUsed_++] = at;
  }
  // An error is shown, but positions already gathered stay in the page and are still returned.
  if (st != 0 && st != nx::kEndOfFile) MsgDbError(st, 1, op, kCashHeaderFile, 0);
  return pageUsed_ > 0 ? 0 : nx::kEndOfFile;
}

int DepSlipSel::PageItemRead(int slot) {
  if (slot < 0 || slot >= kDepSlipPageSlots || slot >= pageUsed_) return nx::kEndOfFile;
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, &page_[slot], sizeof page_[slot]);
  int st = NxRead(nx::kOpGetDirect, workHandle_, key, &work_, sizeof work_);
  if (st != 0) return st;
  // Cleared so that no header from an earlier slot remains when this record has no position.
  std::memset(&header_, 0, sizeof header_);
  if (work_.position) {
    std::memset(key, 0, sizeof key);
    std::memcpy(key, &work_.position, sizeof work_.position);
    st = NxRead(nx::kOpGetDirect, files_[kSlotHeader], key, &header_, sizeof header_);
    if (st != 0) return st;
  }
  return PayeeRead();
}

int DepSlipSel::PayeeRead() {
  std::memset(&payee_, 0, sizeof payee_);
  const bool customer = header_.payeeType == kCashPayeeCustomer;
  // A payee that is neither customer nor vendor gets the fixed G/L text as its name, with no file
  // read.
  if (!customer && header_.payeeType != kCashPayeeVendor) {
    PkTextCopy(payee_.address.name, sizeof payee_.address.name, kDepSlipGLPayee);
    return 0;
  }
  const int16_t file = files_[customer ? kSlotCustomer : kSlotVendor];
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, header_.custVendCode, sizeof header_.custVendCode);
  NxSetDefaults(file, 0, -1);
  const int st = NxRead(nx::kOpGetEqual, file, key, &payee_, sizeof payee_);
  if (st != 0) MsgDbError(st, 1, nx::kOpGetEqual, customer ? kCustomerFile : kVendorFile, 0);
  return st;
}

// ---- Printing -----------------------------------------------------------------------

int DepSlipPrintRun(const DepSlipRun& run) {
  DepSlipSel* sel = run.sel;
  // Declared before Select so that each return below, early ones included, drops the work file.
  WorkFileGuard guard{sel};
  const int st = sel->Select();
  if (st != 0 && st != nx::kEndOfFile) {
    MsgDbError(st, 1, nx::kOpGetNext, kCashHeaderFile, 0);
    return 1;
  }
  if (sel->CheckCount() == 0 && sel->CashTotal() == 0) {
    MsgShow(kMsgDepSlipNothing, kMsgOwnHelp);
    return 1;
  }
  // An empty page makes PageNext begin at the first work record.
  sel->PageClear();
  sel->PageNext();
  if (sel->PageCount() == 0 && sel->CashTotal() == 0) return 0;
  TagRepInfo report;
  if (!ReportStart(run, &report)) return 0;
  // Cash alone is enough for one slip, even when there are no checks to print.
  while (sel->PageCount() > 0 || sel->CashTotal() != 0) {
    for (int copy = 0; copy < sel->Copies(); ++copy) PrintSlip(&report, sel, sel->CashTotal());
    // Cleared only after the copies, so that each copy of the first slip shows the cash and later
    // slips do not. It also ends the loop when there was only cash.
    sel->CashTotalClear();
    sel->PageNext();
  }
  ReportEnd(&report);
  return 1;
}

int DepSlipAlignmentPrint(const TagRepInfo& chosen) {
  TagRepInfo report;
  std::memset(static_cast<void*>(&report), 0, sizeof report);
  // Only the chosen set-up and output kind are taken over; the report being set up is left
  // unchanged. An output kind of 0 falls back to the printer.
  std::memcpy(report.setup, chosen.setup, sizeof report.setup);
  report.direct = 1;
  report.outputKind = chosen.outputKind ? chosen.outputKind : kRepPrinter;
  if (!(ReportOutputStart(&report, "") & 0xFFFF)) return 1;
  // Has no open files and no page, which is enough because fill mode reads no records.
  DepSlipSel none;
  Slip slip;
  SlipGrid(&report, &none, &slip, 0, true);
  ReportLineFeed(&report, kSlipFeedAfterGrid);
  CountLine(&report, slip, true);
  ReportLineFeed(&report, kSlipFeedAfterCount);
  SummaryHeadings(&report);
  // Fills the summary with 18 lines, as on a full page, so the test page shows its greatest
  // length.
  for (int i = 0; i < kDepSlipPageSlots; ++i)
    Line(&report, {{1, std::string(10, 'X')}, {12, std::string(10, 'X')}, {23, std::string(25, 'X')},
                   {49, std::string(8, 'X')}, {58, std::string(10, 'X')}, {69, std::string(12, 'X')}});
  SummaryTotals(&report, slip, true);
  ReportNewPage(&report);
  ReportEnd(&report);
  return 1;
}
