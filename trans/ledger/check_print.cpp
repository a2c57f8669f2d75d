// Check printing: texts, layouts and the runs that number checks.
#include "ledger/check_print.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/syspref.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/register/checkreg.h"
#include "regstash/regstash.h"
#include "reports/forms/amountwords.h"
#include "reports/forms/checkform.h"
#include "reports/forms/checkform_settings.h"
#include "reports/writer/reportops.h"
#include "reports/writer/writer.h"
#include "records/acctnumber.h"

namespace {

// Prints checks with their stubs and gives them their numbers. A run first locks the bank account,
// then picks cash headers, puts the next number and the print date into each, and lets the layout
// functions place the texts on a CheckPage, which goes to the report writer line by line. Paper
// comes before file: only after the copies are out does RecordPrinted write the header, the
// register entry and the account's next number in one transaction. The CheckRun carries what the
// steps share: the next number, the file handles, the count printed and the flag for locked
// records. The alignment check works the other way round and uses up its number on file before it
// prints.
constexpr int kMsgAccountMissing = 69;
constexpr int kMsgAccountGroup = 145;
// Slots for detail lines on the normal stub, counted from two rows below its base: rows 2 to 15 on
// the upper stub, 42 to 55 on the lower one.
constexpr int kStubLines = 14;
constexpr int kOcrStubFirstSlotLimit = 16;  // OCR stub lines stop above the summary line
constexpr int kLowerStubPageLength = 50;    // a longer page carries the lower stub

// Reads a fixed-width field that may fill its array without a terminator: the array size bounds
// the scan. Trailing blanks go, leading ones stay. A plain pointer has no size to deduce, so code
// that holds one gives the width to strnlen itself.
template <size_t N>
std::string Field(const char (&field)[N]) {
  std::string s(field, strnlen(field, N));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Strips blanks at both ends. An all-blank text must return early, since there is no last
// character to measure up to.
std::string Trimmed(const std::string& text) {
  const size_t a = text.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return text.substr(a, text.find_last_not_of(' ') - a + 1);
}

// The width in the format is a minimum that right-aligns the figure: 5.5 under "%8.2f" becomes
// four blanks and "5.50".
std::string Format(const char* format, double value) {
  char out[64];
  std::snprintf(out, sizeof out, format, value);
  return out;
}

// Date zero prints as a row of nines; the alignment check, whose header has no date, relies on
// this to fill the date's place.
std::string DateText(int32_t date) {
  if (date == 0) return "99/99/99";
  char out[16] = {};
  PkDateText(date, out, false);
  return out;
}

// A check page composed at fixed (line, column) places, then written line by
// line: a text file cannot go back up, so nothing is written out of order.
class CheckPage {
 public:
  // A second text at the same line and column replaces the first. Empty text and negative lines
  // are dropped, so callers may pass an empty field without testing it.
  void Put(int line, int column, const std::string& text) {
    if (line < 0 || text.empty()) return;
    lines_[line][column] = text;
  }
  // Only marks the line; the mark has no effect unless some text is also put there.
  void Wide(int line) { wide_[line] = true; }
  void Emit(TagRepInfo* report) const {
    int current = 0;
    for (const auto& [line, pieces] : lines_) {
      if (line > current) ReportLineFeed(report, line - current);
      current = line;
      const bool wide = wide_.count(line) && !report->wide;
      if (wide) ReportToggleWidth(report);
      for (const auto& [column, text] : pieces) ReportWriteText(report, text.c_str(), column, 0);
      ReportLineFeed(report, 1);
      if (wide) ReportToggleWidth(report);
      current = line + 1;
    }
  }

 private:
  std::map<int, std::map<int, std::string>> lines_;
  std::map<int, bool> wide_;
};

// The lines of the header's transaction, comment lines kept (they take
// their slot on the normal stub). False at the end of the lines.
class LineCursor {
 public:
  // Keeps a reference, not a copy: the header must outlive the cursor and stay unchanged while
  // lines are read.
  LineCursor(int16_t file, const TagCashHeader& header) : file_(file), header_(header) {}
  // The first call looks up the transaction's starting key, later ones step on from the place the
  // file handle holds, hence their empty key buffer. Another read on the same handle in between
  // would move that place. Callers stop at the first false.
  bool Next(TagCashDetail* line) {
    if (file_ <= 0) return false;
    int st;
    if (!started_) {
      started_ = true;
      NxSetDefaults(file_, kCashLineKeyTran, -1);
      CashDetailKey key = CashLinesStart(header_);
      char buffer[nx::kMaxKeyLength] = {};
      std::memcpy(buffer, &key, sizeof key);
      st = NxRead(nx::kOpGetGreaterOrEqual, file_, buffer, line, sizeof *line);
    } else {
      char buffer[nx::kMaxKeyLength] = {};
      st = NxRead(nx::kOpGetNext, file_, buffer, line, sizeof *line);
    }
    // Running out of records is a normal end and is not reported.
    if (st == nx::kKeyNotFound || st == nx::kEndOfFile) return false;
    if (st != 0) {
      MsgDbError(st, 1, started_ ? nx::kOpGetNext : nx::kOpGetGreaterOrEqual, kCashLineFile, 0);
      return false;
    }
    // The step may land on the next transaction's first line; this test is what ends the cursor
    // there.
    return CashLineOfHeader(*line, header_);
  }
  // The first line that is no comment.
  bool First(TagCashDetail* line) {
    // Comment lines ahead of the first real line are skipped here, so they take no slot; those met
    // later through Next do.
    while (Next(line))
      if (!CashLineIsComment(*line)) return true;
    return false;
  }

 private:
  int16_t file_;
  const TagCashHeader& header_;
  bool started_ = false;
};

// Ledger checks show the line's account, the others its description.
std::string LineReference(const TagCashHeader& header, const TagCashDetail& line) {
  return header.source == kCashSourceGL ? Field(line.account) : Field(line.description);
}

// Places one detail row. The 16-byte buffer cuts a long reference to 15 characters, columns 37 to
// 51, just short of the amount at 52.
void PutStubLine(CheckPage* page, int at, const TagCashHeader& header, const TagCashDetail& line) {
  char text[16];
  std::snprintf(text, sizeof text, "%-10s", Field(line.invoiceNumber).c_str());
  page->Put(at, 24, text);
  std::snprintf(text, sizeof text, "%-10s", LineReference(header, line).c_str());
  page->Put(at, 37, text);
  page->Put(at, 52, Format("%8.2f", line.grossAmount));
  page->Put(at, 61, Format("%8.2f", line.discount));
  page->Put(at, 70, Format("%10.2f", line.amount));
}

// Takes two rows, headings and rule; the rule runs from column 24 to 79. The detail rows start at
// base + 2 whether or not these are printed.
void StubHeadings(CheckPage* page, int at) {
  page->Put(at, 24, "INVOICE NO.");
  page->Put(at, 37, "REFERENCE");
  page->Put(at, 53, "AMOUNT");
  page->Put(at, 61, "DISCOUNT");
  page->Put(at, 73, "NET AMT.");
  page->Put(at + 1, 24, std::string(56, '='));
}

// The left column of a stub and its labels; fill: the values as 'X'.
void StubLeftColumn(CheckPage* page, int base, bool captions, bool labels, const TagCashHeader& header, bool fill) {
  if (labels) {
    if (captions) {
      page->Put(base + 5, 9, "Date");
      page->Put(base + 8, 5, "Check Number");
      page->Put(base + 11, 5, "Check Amount");
    }
    // The dollar sign depends on labels alone, not on captions, and stands right before the amount
    // at column 4.
    page->Put(base + 12, 3, "$");
  }
  // The X's take the same places as the values, eleven of them for the "%11.2f" amount. The header
  // is not read on this path, so a blank one will do.
  if (fill) {
    page->Put(base + 6, 7, "XXXXXXXX");
    page->Put(base + 9, 7, "XXXXXXXX");
    page->Put(base + 12, 4, std::string(11, 'X'));
    return;
  }
  page->Put(base + 6, 7, DateText(header.printDate));
  char number[16];
  std::snprintf(number, sizeof number, "%-8s", Field(header.checkNumber).c_str());
  page->Put(base + 9, 7, number);
  page->Put(base + 12, 4, Format("%11.2f", header.amount));
}

// Puts one normal stub on the page, with base as its top row. If the transaction has nothing but
// comment lines, or no lines, the left column stays off as well, and only the headings and the
// lower stub's payee remain.
void StubOnPage(CheckPage* page, int base, bool lower, bool labels, const CheckLayout& layout,
                const TagCashHeader& header) {
  if (layout.captions) StubHeadings(page, base);
  LineCursor cursor(layout.lineFile, header);
  TagCashDetail line{};
  if (cursor.First(&line)) {
    StubLeftColumn(page, base, layout.captions, labels, header, false);
    bool have = true;
    // Each line read uses a slot, but a comment leaves its row blank: an item, a comment and an
    // item print on rows base + 2 and base + 4. Lines beyond the fourteenth slot are not printed.
    for (int slot = 0; slot < kStubLines && have; ++slot) {
      if (!CashLineIsComment(line)) PutStubLine(page, base + 2 + slot, header, line);
      have = cursor.Next(&line);
    }
  }
  // Rows 57 and 58 are counted from the top of the page, not from base; they fit below the slots
  // only with the lower stub's base of 40.
  if (lower) {
    if (layout.captions) page->Put(57, 7, "Payee");
    page->Put(58, 7, Field(header.payee.name));
  }
}

// Rows of the check body, counted from zero at the top of the page.
struct BodyLines {
  int number, words, date, payee, memo;
};
constexpr BodyLines kBodyLines{23, 26, 29, 30, 34};

// Places the check itself between the stubs. All rows come from the page top, so it can be
// composed together with the stubs or alone.
void BodyOnPage(CheckPage* page, const CheckLayout& layout, const TagCashHeader& header, const BodyLines& at) {
  // Takes all eight characters with their leading blanks, so that right-justified numbers stay
  // aligned from column 62.
  page->Put(at.number, 62, Field(header.checkNumber).empty() ? "" : std::string(header.checkNumber, 8));
  const std::string words = CheckAmountWords(header.amount, true);
  page->Put(at.words, 9, words);
  // The words start at column 9, so from 70 characters on the line is printed in the wide setting.
  if (words.size() >= 70) page->Wide(at.words);
  page->Put(at.date, 50, DateText(header.printDate));
  page->Put(at.date, 62, CheckAmountStars(header.amount));
  // With SelectChecks on, payee and memo both move up one row. Off: the name is on row 30, three
  // address lines and the city fill 31 to 34, and the memo is on 35. On: 29, 30 to 33, and 34. A
  // full address therefore never reaches the memo, and both shifts have to change together.
  int line = at.payee - (layout.selectChecks ? 1 : 0);
  page->Put(line++, 7, Field(header.payee.name));
  for (const char* address : {header.payee.addressLine1, header.payee.addressLine2, header.payee.addressLine3}) {
    const std::string text = Trimmed(std::string(address, strnlen(address, 41)));
    // A blank address line takes no row, so the city moves up to close the gap.
    if (!text.empty()) page->Put(line++, 7, text);
  }
  char city[kAddressCityLineSize] = {};
  AddressCityLine(&header.payee, city);
  page->Put(line, 7, Trimmed(city));
  const std::string memo = Field(header.memo);
  if (!memo.empty()) {
    const int memoLine = at.memo + (layout.selectChecks ? 0 : 1);
    page->Put(memoLine, 2, "MEMO:");
    page->Put(memoLine, 7, memo);
  }
}

// Puts one OCR stub on the page: detail rows from base, then a summary row at a fixed distance
// below. Unlike the normal stub, the summary is printed even when the transaction has no lines.
void OcrStubOnPage(CheckPage* page, int base, bool lower, const CheckLayout& layout, const TagCashHeader& header) {
  int at = base;
  if (layout.captions) {
    page->Put(at, 0, "INVOICE NO.");
    page->Put(at, 10, " REFERENCE");
    page->Put(at, 32, "DATE");
    page->Put(at, 47, "AMOUNT");
    page->Put(at, 56, "DISCOUNT");
    page->Put(at, 72, "NET AMT.");
    page->Put(at + 1, 0, std::string(80, '='));
    at += 2;
  }
  LineCursor cursor(layout.lineFile, header);
  TagCashDetail line{};
  bool have = cursor.First(&line);
  // The limit counts from base, not from the first detail row: 16 rows without captions, 14 when
  // the headings have taken two. Comment lines use up a row here too, and lines that do not fit
  // are left out.
  for (; have && at < base + kOcrStubFirstSlotLimit; ++at) {
    if (!CashLineIsComment(line)) {
      char text[16];
      std::snprintf(text, sizeof text, "%-10s", Field(line.invoiceNumber).c_str());
      page->Put(at, 0, text);
      std::snprintf(text, sizeof text, "%-10s", LineReference(header, line).c_str());
      page->Put(at, 10, text);
      // The date is the transaction's own, so it is the same on each row.
      page->Put(at, 32, DateText(header.transDate));
      page->Put(at, 41, Format("%12.2f", line.grossAmount));
      page->Put(at, 52, Format("%12.2f", line.discount));
      page->Put(at, 68, Format("%12.2f", line.amount));
    }
    have = cursor.Next(&line);
  }
  // The summary stays on this row however few lines came before it: row 16 on the upper stub, row
  // 60 on the lower one, whose base is 44.
  const int summary = base + kOcrStubFirstSlotLimit;
  page->Put(summary, 0, DateText(header.printDate));
  char text[48];
  std::snprintf(text, sizeof text, "%-8s", Field(header.checkNumber).c_str());
  page->Put(summary, 12, text);
  std::snprintf(text, sizeof text, "%-35.35s", Field(header.payee.name).c_str());
  page->Put(summary, 21, text);
  page->Put(summary, 52, Format("%12.2f", header.discount));
  page->Put(summary, 68, Format("%12.2f", header.amount));
  (void)lower;
}

// The OCR body, between the upper stub's summary on row 16 and the lower stub on row 44. It
// differs from the normal body in having no stars around the words, the payee's name turned to
// natural order, and only the first address line.
void OcrBodyOnPage(CheckPage* page, const TagRepInfo* report, const TagCashHeader& header) {
  constexpr int base = 22;
  page->Put(base, 68, DateText(header.printDate));
  page->Put(base + 3, 62, Trimmed(Format("%12.2f", header.amount)));
  const std::string words = CheckAmountWords(header.amount, false);
  page->Put(base + 6, 5, words);
  if (words.size() > 70 && !report->wide) page->Wide(base + 6);
  page->Put(base + 8, 7, PayeeNameNatural(header.payee.name));
  page->Put(base + 9, 7, Field(header.payee.addressLine1));
  page->Put(base + 10, 7, CityStateZipText(header.payee));
}

// A page of exactly 50 lines gets no lower stub; one of 51 does.
bool LowerStubFits(const TagRepInfo* report) { return report->linesPerPage > kLowerStubPageLength; }

// Compares account numbers without the blanks on either side, so differently justified copies of
// one number still match. At most 11 characters of each are looked at.
bool SameAccount(const char* a, const char* b) {
  return Trimmed(std::string(a, strnlen(a, 11))) == Trimmed(std::string(b, strnlen(b, 11)));
}

// Statuses that mean another station holds the record. They raise a flag instead of a message for
// each check.
bool IsLockStatus(int st) { return st == nx::kConflict || st == nx::kRecordLocked; }

// The bank account, locked for the run on a handle of its own so that a
// second station's run on it is refused while this one numbers checks.
class AccountLock {
 public:
  // 0 held; 84 another station holds it; another status as read.
  int Take(const char* account, TagAccount* record) {
    // The lock is asked for without waiting, so a busy account comes back at once as a status. The
    // lock lasts as long as this object, which is why the runs declare it before they touch a
    // number and keep it until they return.
    int st = handle_.Open(kAcctFile);
    if (st != 0) return st;
    char key[nx::kMaxKeyLength] = {};
    AcctNumberPut(key, Trimmed(std::string(account, strnlen(account, 11))).c_str());
    NxSetDefaults(handle_.get(), 0, -1);
    return NxRead(nx::kOpGetEqual + nx::kLockSingleNoWait, handle_.get(), key, record, sizeof *record);
  }

 private:
  FileHandle handle_;  // closing it lets the lock go
};

// The account's next check number. 0, or the failing status.
int StoreNextNumber(int16_t accounts, const char* account, int32_t next) {
  char key[nx::kMaxKeyLength] = {};
  AcctNumberPut(key, Trimmed(std::string(account, strnlen(account, 11))).c_str());
  NxSetDefaults(accounts, 0, -1);
  TagAccount record{};
  // Reads the record afresh so that the update changes the next number and leaves the other fields
  // as they are on file. The read also makes it the record the update applies to.
  int st = NxRead(nx::kOpGetEqual, accounts, key, &record, sizeof record);
  if (st != 0) return st;
  record.nextCheckNumber = next;
  return NxWrite(nx::kOpUpdate, accounts, nullptr, &record, sizeof record);
}

// Passes the status through so that calls can be chained on st. A lock status only sets the flag,
// which the caller turns into one message later; other failures are shown at once.
int Report(int st, int operation, int file, bool* lockFlag) {
  if (st == 0) return 0;
  if (IsLockStatus(st))
    *lockFlag = true;
  else
    MsgDbError(st, 1, operation, file, 0);
  return st;
}

// Records one printed check: the void entry of its old number (reprint),
// its header, its register number and the account's next number land
// together. When they cannot, the next number alone still moves past the
// printed check, so that no later run prints the same number again.
// False when even that failed.
bool RecordPrinted(CheckRun* run, TagCashHeader* header, const TagCashHeader* old, bool headerCurrent) {
  CBaseCheckReg reg;
  reg.SetOnLine();
  int st = 0;
  {
    // The block closes the transaction's scope before the fallback below, so the number stored
    // there does not belong to the transaction that failed.
    TxnScope txn(kCashHeaderFile);
    st = txn.Begin();
    if (st == 0 && old)
      st = CheckRegisterVoid(old->bankAccount, old->checkNumber, run->checkDate, old, &run->lockFlag);
    // The update needs the header to be the handle's current record. The batch run has just read
    // it there; the on-line run's header comes from its caller, so it is looked up by transaction
    // key first. What is read goes into stored and is dropped, since the caller's header is what
    // gets written. The batch run must not come through here, because changing the key would
    // disturb its walk through the file.
    if (st == 0 && !headerCurrent) {
      char key[nx::kMaxKeyLength] = {};
      std::memcpy(key, header, kCashKeySize);
      TagCashHeader stored{};
      NxSetDefaults(run->files.header, kCashHeaderKeyTran, -1);
      st = Report(NxRead(nx::kOpGetEqual, run->files.header, key, &stored, sizeof stored), nx::kOpGetEqual,
                  kCashHeaderFile, &run->lockFlag);
    }
    if (st == 0)
      st = Report(NxWrite(nx::kOpUpdate, run->files.header, nullptr, header, sizeof *header), nx::kOpUpdate,
                  kCashHeaderFile, &run->lockFlag);
    if (st == 0 && !reg.Update(header->regTranKey, header->checkNumber)) {
      // A failure without a status becomes -1; a zero would let the commit go ahead.
      st = reg.GetResult() ? reg.GetResult() : -1;
      Report(st, nx::kOpUpdate, kCheckRegFile, &run->lockFlag);
    }
    // Callers have already moved run->nextNumber past the printed check: after number 1001 the
    // value stored here is 1002.
    if (st == 0)
      st = Report(StoreNextNumber(run->files.account, run->bankAccount, run->nextNumber), nx::kOpUpdate, kAcctFile,
                  &run->lockFlag);
    if (st == 0) st = txn.Commit();
  }
  if (st == 0) return true;
  const int alone = StoreNextNumber(run->files.account, run->bankAccount, run->nextNumber);
  if (alone != 0) Report(alone, nx::kOpUpdate, kAcctFile, &run->lockFlag);
  return alone == 0;
}

// Called from the print dialog, which knows only an untyped pointer; ReportStart put the run
// there.
int TestPrintHook(TagRepInfo* report, void* argument) {
  return CheckAlignmentPrint(static_cast<CheckRun*>(argument), *report);
}

// Clears the report and starts its output, returning 1 when started and 0 when not. A starter
// supplied by the run replaces the dialog, and then no alignment check is offered. The hooks must
// be set before the dialog opens, as it is the dialog that calls them.
int ReportStart(CheckRun* run, TagRepInfo* report) {
  std::memset(static_cast<void*>(report), 0, sizeof *report);
  if (run->starter) return run->starter(report, run->starterArgument);
  report->testPrintHook = &TestPrintHook;
  report->testPrintArgument = run;
  // Only the low 16 bits of the result count: zero there means not started, whatever stands above
  // them.
  return ReportOutputStart(report, "Checks") & 0xFFFF ? 1 : 0;
}

// Asks the run's own poll if it has one, otherwise the keyboard.
bool BrokenOff(CheckRun* run) {
  if (run->breakPoll) return run->breakPoll(run->breakArgument) != 0;
  char keys[32] = {};
  return ReportCheckAbort(keys) != 0;
}

// A custom form takes over entirely and is told the number of copies; the built-in layouts are
// printed once per copy. A count below 1 still gives one copy, and all copies bear the same
// number.
void PrintCopies(CheckRun* run, TagRepInfo* report, const TagCashHeader& header, const CheckLayout& layout) {
  if (run->customForm[0]) {
    PrintCustomCheck(report, &header, run->copies < 1 ? 1 : run->copies, run->customForm);
    return;
  }
  for (int copy = 0; copy < (run->copies < 1 ? 1 : run->copies); ++copy)
    CheckPrintCopy(report, layout, header, run->form);
}

// Refused with its message when another station's run holds the account.
bool AccountTaken(CheckRun* run, AccountLock* lock) {
  TagAccount account{};
  const int st = lock->Take(run->bankAccount, &account);
  if (st == 0) return true;
  // Only a lock held elsewhere sets refused, which is how CheckPrintRun tells a busy account from
  // a missing or unreadable one.
  if (st == nx::kRecordLocked) {
    run->refused = true;
    MsgShow(kMsgCheckAccountBusy, kMsgOwnHelp);
  } else if (st == nx::kKeyNotFound) {
    MsgShow(kMsgAccountMissing, kMsgOwnHelp);
  } else {
    MsgDbError(st, 1, nx::kOpGetEqual, kAcctFile, 0);
  }
  return false;
}

// Settings are read once for the whole run, so all its checks share one layout.
CheckLayout LayoutOf(const CheckRun& run, bool captions) {
  CheckLayout layout;
  layout.captions = captions;
  layout.selectChecks = SelectChecksGet();
  layout.lineFile = run.files.lines;
  return layout;
}

}  // namespace

// ---- Texts ------------------------------------------------------------------------

std::string CheckAmountWords(double amount, bool stars) {
  // Cents are always two digits, so 5 cents reads "DOLLARS AND 05 CENTS". No blank is added before
  // DOLLARS; the whole-dollar words have to end with one.
  const AmountCents split = AmountCentsSplit(amount);
  char cents[4];
  std::snprintf(cents, sizeof cents, "%02d", split.cents);
  std::string out = stars ? "** " : "";
  out += AmountWholeWords(split.whole) + "DOLLARS AND " + cents + (stars ? " CENTS **" : " CENTS");
  return out;
}

// Inserts commas from the right, then fills up to 12 characters with stars: 1234.50 becomes
// "1,234.50" and then "****1,234.50". A longer amount gets no stars, and a minus sign stands
// directly before the digits.
std::string CheckAmountStars(double amount) {
  const AmountCents split = AmountCentsSplit(amount);
  std::string whole = std::to_string(split.whole);
  for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<size_t>(at), ",");
  char cents[4];
  std::snprintf(cents, sizeof cents, "%02d", split.cents);
  std::string text = (PkIsNegative(amount) ? "-" : "") + whole + "." + cents;
  if (text.size() < 12) text.insert(0, 12 - text.size(), '*');
  return text;
}

// Turns "Last, First" into "First Last" by swapping the parts around the first comma. A name
// without a comma is returned trimmed but otherwise unchanged.
std::string PayeeNameNatural(const char* name) {
  const std::string text = Trimmed(std::string(name, strnlen(name, 41)));
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return text;
  return Trimmed(text.substr(comma + 1)) + " " + Trimmed(text.substr(0, comma));
}

// Drops the third character of a state that fills three, and the dash left at the end of a zip
// code without its extension: "12345-" becomes "12345".
std::string CityStateZipText(const NameAddressBlock& block) {
  std::string state = Field(block.state);
  if (state.size() == 3) state.pop_back();
  std::string zip = Field(block.zipCode);
  if (!zip.empty() && zip.back() == '-') zip.pop_back();
  return Field(block.city) + ", " + state + " " + zip;
}

// A missing value counts as "0", and text that is no number also gives 0, which keeps the payee
// and memo on their lower rows.
int SelectChecksGet() {
  char value[32] = {};
  RsValueGet("Forms", "SelectChecks", "0", value, sizeof value);
  return std::atoi(value);
}

// Right-justifies to exactly eight characters: 1001 becomes four blanks and "1001". The runs copy
// eight bytes from it without checking, and the reprint range compares numbers in this form.
std::string CheckNumberText(int32_t number) {
  char text[16];
  std::snprintf(text, sizeof text, "%8d", number);
  return std::string(text).substr(0, 8);
}

// ---- Layouts ------------------------------------------------------------------------

void CheckStubPrint(TagRepInfo* report, const CheckLayout& layout, const TagCashHeader& header, bool lower) {
  CheckPage page;
  const int base = lower ? 40 : 0;
  // The upper stub always has its labels; the lower one loses them when the page is too short.
  StubOnPage(&page, base, lower, !lower || LowerStubFits(report), layout, header);
  page.Emit(report);
}

void CheckBodyPrint(TagRepInfo* report, const CheckLayout& layout, const TagCashHeader& header) {
  CheckPage page;
  // The rows are those of the full page, so printing the body alone first feeds the paper down to
  // row 23.
  BodyOnPage(&page, layout, header, kBodyLines);
  page.Emit(report);
}

void CheckOcrStubPrint(TagRepInfo* report, const CheckLayout& layout, const TagCashHeader& header, bool lower) {
  CheckPage page;
  OcrStubOnPage(&page, lower ? 44 : 0, lower, layout, header);
  page.Emit(report);
}

void CheckOcrBodyPrint(TagRepInfo* report, const CheckLayout& layout, const TagCashHeader& header) {
  (void)layout;
  CheckPage page;
  OcrBodyOnPage(&page, report, header);
  page.Emit(report);
}

// Composes stub, body and lower stub on one page before anything is written, then ends the page,
// so each copy starts on a new one. The lower stub is left out on short pages.
void CheckPrintCopy(TagRepInfo* report, const CheckLayout& layout, const TagCashHeader& header, CheckForm form) {
  CheckPage page;
  const bool lower = LowerStubFits(report);
  if (form == CheckForm::kOcr) {
    OcrStubOnPage(&page, 0, false, layout, header);
    OcrBodyOnPage(&page, report, header);
    if (lower) OcrStubOnPage(&page, 44, true, layout, header);
  } else {
    StubOnPage(&page, 0, false, true, layout, header);
    BodyOnPage(&page, layout, header, kBodyLines);
    if (lower) StubOnPage(&page, 40, true, true, layout, header);
  }
  page.Emit(report);
  ReportNewPage(report);
}

// ---- Runs ---------------------------------------------------------------------------

bool CheckSelectForPrint(const CheckRun& run, TagCashHeader* header, bool* stop) {
  *stop = header->kind != kCashKindCheck;
  // The walk is ordered by kind first, so the first header of another kind means there are no more
  // checks, and the run can stop rather than skip.
  if (*stop) return false;
  if (CashIsDeleted(*header) || CashIsPosted(*header)) return false;
  if (header->checkMode == kCashModeManual || header->checkMode == kCashModeDeposit) return false;
  // A check without a bank account takes the run's. This changes only the header in memory; it
  // reaches the file if the check is printed, and otherwise the next read overwrites it.
  if (PkTextIsBlank(std::string(header->bankAccount, strnlen(header->bankAccount, 11)).c_str()))
    AcctNumberPut(header->bankAccount, Trimmed(std::string(run.bankAccount, strnlen(run.bankAccount, 11))).c_str());
  else if (!SameAccount(header->bankAccount, run.bankAccount))
    return false;
  // A first printing takes checks without a print date, a reprint only those that have one.
  if (!run.reprint) return header->printDate == 0;
  if (header->printDate == 0) return false;
  char number[9] = {};
  // Right-justified texts compare in numeric order because a blank sorts before a digit: "
  // 999" comes before "    1001", while "999" would come after "1001". The bounds are compared as
  // given, so they must be justified in the same way. Both ends are included, and a blank bound
  // leaves its side open.
  PkTextPadCopy(number, Trimmed(std::string(header->checkNumber, strnlen(header->checkNumber, 9))).c_str(), 8);
  PkTextRightJustify(number, 8);
  const auto bound = [](const char* b) { return std::string(b, strnlen(b, 8)); };
  const std::string from = bound(run.fromNumber), to = bound(run.toNumber), n = number;
  if (!Trimmed(from).empty() && n < from) return false;
  if (!Trimmed(to).empty() && n > to) return false;
  return true;
}

// Adds a register entry of amount zero for a number that is given up. With a header the entry
// carries its transaction, payee and reference; null is for the alignment check, which has no
// transaction. It opens no transaction itself: both callers here have one running, so the void
// stands or falls with their other writes.
int CheckRegisterVoid(const char* bankAccount, const char* checkNumber, int32_t date, const TagCashHeader* header,
                      bool* lockFlag) {
  TagCheckRegister e{};
  std::memcpy(e.bankAccount, bankAccount, sizeof e.bankAccount);
  PkTextCopy(e.checkNumber, sizeof e.checkNumber, std::string(checkNumber, strnlen(checkNumber, 9)).c_str());
  e.typeLetter = kCheckRegTypeVoid;
  e.typeDigit = '5';
  e.status = kCheckRegOutstanding;
  e.date = date;
  e.amount = 0;
  e.sourceLetter = kCheckRegSourceCashHeader;
  e.postedFlag = kCheckRegPosted;
  if (header) {
    std::memcpy(e.tranReference, header->transNumber, sizeof header->transNumber - 1);
    std::memcpy(e.custVend, header->custVendCode, sizeof e.custVend);
    std::memcpy(e.payee, header->payee.name, sizeof e.payee);
    std::memcpy(e.reference, header->reference, sizeof e.reference);
  } else {
    PkTextCopy(e.reference, sizeof e.reference, "FIRST VOID");
  }
  CBaseCheckReg reg;
  reg.SetReg(e);
  if (reg.InsertReg()) return 0;
  const int st = reg.GetResult() ? reg.GetResult() : -1;
  return Report(st, nx::kOpInsert, kCheckRegFile, lockFlag);
}

// A custom form wins only if it verifies and has a name; otherwise the choice falls back to the
// OCR or normal layout. The name is cleared first because PrintCopies goes by its first character,
// and an earlier choice would otherwise stay in force.
void CheckFormChoose(CheckRun* run) {
  ns_BASECHKFORM::CBaseChkForm settings;
  settings.SetAccount(run->bankAccount);
  std::memset(run->customForm, 0, sizeof run->customForm);
  if (settings.IsCustom() && settings.Verify(false)) {
    std::snprintf(run->customForm, sizeof run->customForm, "%s", settings.CheckFormat());
    if (run->customForm[0]) return;
  }
  run->form = settings.IsOCR() ? CheckForm::kOcr : CheckForm::kNormal;
}

// Prints and numbers the account's waiting checks, or reprints a range. Returns 32 when the
// account is missing or cannot be read. All other endings return 1, including a busy account, a
// cancelled dialog and nothing to print; refused and printed tell these apart.
int CheckPrintRun(CheckRun* run) {
  run->lockFlag = false;
  run->refused = false;
  run->printed = 0;
  AccountLock lock;
  if (!AccountTaken(run, &lock)) return run->refused ? 1 : 32;
  const CheckLayout layout = LayoutOf(*run, SysPrefIsYes(5));
  const int16_t headers = run->files.header;
  NxSetDefaults(headers, run->order == 'C' ? 6 : 5, -1);
  char key[nx::kMaxKeyLength] = {};
  // Only the kind is filled in and the rest stays zero, so the read lands on the first check in
  // the chosen order.
  key[0] = kCashKindCheck;
  TagCashHeader header{};
  int st = NxRead(nx::kOpGetGreaterOrEqual, headers, key, &header, sizeof header);
  TagRepInfo report;
  bool started = false;
  bool stopped = false;
  while (st == 0 && !stopped) {
    // Keys typed ahead before the report started belong to its dialog.
    if (started && BrokenOff(run)) break;
    bool stop = false;
    if (CheckSelectForPrint(*run, &header, &stop)) {
      // The report starts with the first check that qualifies, so a run with nothing to print
      // opens no dialog. The dialog may also print alignment checks and move run->nextNumber, so
      // the number must be taken after it.
      if (!started) {
        if (!ReportStart(run, &report)) return 1;
        started = true;
      }
      // Kept from before the new number and date go in: on a reprint the void entry needs the old
      // number. The bank account is already filled in by the selection.
      const TagCashHeader old = header;
      const int32_t number = run->nextNumber;
      const std::string text = CheckNumberText(number);
      std::memset(header.checkNumber, 0, sizeof header.checkNumber);
      std::memcpy(header.checkNumber, text.data(), 8);
      std::memcpy(header.bankAccount, old.bankAccount, sizeof header.bankAccount);
      header.printDate = run->checkDate;
      PrintCopies(run, &report, header, layout);
      // Moved on before recording, because RecordPrinted stores this value as the account's next
      // number.
      run->nextNumber = number + 1;
      ++run->printed;
      // The run goes on after a check that could not be recorded, as long as the account's number
      // moved past it. If even that failed, it stops rather than print more.
      stopped = !RecordPrinted(run, &header, run->reprint ? &old : nullptr, true);
    } else if (stop) {
      break;
    }
    st = NxRead(nx::kOpGetNext, headers, key, &header, sizeof header);
  }
  if (st != 0 && st != nx::kEndOfFile && st != nx::kKeyNotFound) MsgDbError(st, 1, nx::kOpGetNext, kCashHeaderFile, 0);
  if (started) ReportEnd(&report);
  if (!started) MsgShow(kMsgCheckNothing, kMsgOwnHelp);
  // One message for the whole run, however many records were found locked.
  if (run->lockFlag) MsgShow(kMsgCheckRecordLocked, kMsgOwnHelp);
  return 1;
}

// Prints the one check the caller holds, without the selection tests. The caller's header receives
// the number, account and print date. Returns 0 when the account could not be taken or the output
// did not start; 1 says that the check was printed, not that it was recorded.
int CheckPrintOnlineRun(CheckRun* run, TagCashHeader* header) {
  run->lockFlag = false;
  run->refused = false;
  run->printed = 0;
  AccountLock lock;
  if (!AccountTaken(run, &lock)) return 0;
  const CheckLayout layout = LayoutOf(*run, SysPrefIsYes(5));
  TagRepInfo report;
  if (!ReportStart(run, &report)) return 0;
  const std::string text = CheckNumberText(run->nextNumber);
  std::memset(header->checkNumber, 0, sizeof header->checkNumber);
  std::memcpy(header->checkNumber, text.data(), 8);
  AcctNumberPut(header->bankAccount, Trimmed(std::string(run->bankAccount, strnlen(run->bankAccount, 11))).c_str());
  header->printDate = run->checkDate;
  PrintCopies(run, &report, *header, layout);
  ++run->nextNumber;
  run->printed = 1;
  RecordPrinted(run, header, nullptr, false);
  ReportEnd(&report);
  if (run->lockFlag) MsgShow(kMsgCheckRecordLocked, kMsgOwnHelp);
  return 1;
}

// Prints a voided sample for lining up the paper, and uses up a real number for it: with 1001
// next, the sample takes 1001 and the first check gets 1002. Returns 1 when printed and 0 when
// not.
int CheckAlignmentPrint(CheckRun* run, const TagRepInfo& chosen) {
  const std::string number = CheckNumberText(run->nextNumber);
  bool lockFlag = false;
  {
    // The void entry and the account's next number go in together, so the number cannot be skipped
    // without an entry in the register.
    TxnScope txn(kCheckRegFile);
    int st = txn.Begin();
    if (st == 0) st = CheckRegisterVoid(run->bankAccount, number.c_str(), run->checkDate, nullptr, &lockFlag);
    if (st == 0)
      st = Report(StoreNextNumber(run->files.account, run->bankAccount, run->nextNumber + 1), nx::kOpUpdate,
                  kAcctFile, &lockFlag);
    if (st == 0) st = txn.Commit();
    if (st != 0) {
      // The flag is local to this call, so its message must be shown here; other failures have
      // already been reported.
      if (lockFlag) MsgShow(kMsgCheckRecordLocked, kMsgOwnHelp);
      return 0;
    }
  }
  // Follows the commit, so a failed transaction leaves the run on the same number.
  ++run->nextNumber;
  // A report of its own on the printer set up so far: the dialog's report
  // owns its run state, which a copy would end twice.
  TagRepInfo report;
  std::memset(static_cast<void*>(&report), 0, sizeof report);
  int started;
  if (run->starter) {
    started = run->starter(&report, run->starterArgument);
  } else {
    // Takes over only the printer setup, font and line spacing. The test print hook stays unset,
    // so the sample cannot offer another sample.
    std::memcpy(report.setup, chosen.setup, sizeof report.setup);
    report.font = chosen.font;
    report.lineSpacing = chosen.lineSpacing;
    report.direct = 1;
    report.outputKind = kRepPrinter;
    started = ReportOutputStart(&report, "Checks") & 0xFFFF ? 1 : 0;
  }
  if (!started) return 0;
  CheckLayout layout = LayoutOf(*run, SysPrefIsYes(5));
  CheckPage page;
  TagCashHeader blank{};
  StubLeftColumn(&page, 0, layout.captions, true, blank, true);
  if (layout.captions) StubHeadings(&page, 0);
  page.Put(2, 24, std::string(10, 'X'));
  page.Put(2, 37, std::string(10, 'X'));
  page.Put(2, 52, std::string(8, 'X'));
  page.Put(2, 61, std::string(8, 'X'));
  page.Put(2, 70, std::string(10, 'X'));
  page.Put(20, 24, "***** VOID - VOID *****");
  page.Put(21, 24, "***** VOID - VOID *****");
  page.Put(22, 21, "***** CHECK NUMBER : " + Trimmed(number) + "  *****");
  page.Put(23, 24, "***** VOID - VOID *****");
  const std::string fill(41, 'X');
  // Filling the header rather than the page sends the sample through BodyOnPage, so its rows shift
  // with SelectChecks just as on a real check. Forty X's leave room for the terminator in the
  // 41-byte fields. The amount stays zero and prints as "********0.00".
  for (char* line : {blank.payee.name, blank.payee.addressLine1, blank.payee.addressLine2, blank.payee.addressLine3})
    PkTextCopy(line, 41, fill.substr(0, 40).c_str());
  PkTextCopy(blank.memo, sizeof blank.memo, fill.substr(0, 40).c_str());
  layout.lineFile = 0;
  BodyOnPage(&page, layout, blank, kBodyLines);
  StubLeftColumn(&page, 40, layout.captions, true, blank, true);
  if (layout.captions) StubHeadings(&page, 40);
  page.Put(42, 24, std::string(10, 'X'));
  page.Emit(&report);
  ReportEnd(&report);
  return 1;
}
