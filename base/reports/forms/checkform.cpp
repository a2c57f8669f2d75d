/*
 * Prints checks and deposit receipts on a text form whose codes are replaced by values from a cash
 * transaction, its lines and the company record. The two entries at the end build a path, and
 * PrintOnForm gives one printer its report and header, sets it up and prints the copies. Setup
 * cuts the form into header, detail and trailer sections; the section printers then read the form
 * lines again and pass them through FillLine, which asks FieldValue for the check and stub values.
 * detailStatus_ and cashLine_ carry the current cash line between them, and result_ carries an
 * abandoned print back up.
 */
#include "reports/forms/checkform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/files.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/account_record.h"
#include "records/custvend_record.h"
#include "reports/forms/docform.h"
#include "reports/forms/formfiles.h"
#include "reports/forms/formprinter.h"
#include "reports/forms/formvalues.h"
#include "reports/forms/numberwords.h"
#include "reports/writer/reportops.h"
#include "reports/writer/writer.h"

namespace {

constexpr const char* kMonthsShort[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Several names stay cut here too: month 9 gives "Sept" against "Sep" in the short table, and
// month 1 gives "Jan" in both.
constexpr const char* kMonthsLong[12] = {"Jan",  "Feb",  "March", "April", "May", "June",
                                         "July", "Aug", "Sept",  "Oct",   "Nov", "Dec"};
constexpr char kFirstCheckVoid[] = "PRIMER CHEQUE ANULADO";
constexpr char kCheckVoid[] = "***** NULO - NULO *****";
constexpr char kCheckNumberText[] = "***** NUMERO DE CHEQUE : %s  *****";
constexpr char kAsterisks[] = "**************";
constexpr int kAmountStarsWidth = 14;

// The slots of the printer's files, in the order they open.
enum CheckFileSlot { kSlotHeaders, kSlotLines, kSlotAccounts, kSlotCustomers, kSlotVendors };

// Strips blanks at both ends and keeps those inside; a text of nothing but blanks comes back
// empty. Other white space, such as a tab, is kept.
std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The length stops at N, so a field filled to its last character with no terminator is still read
// within its bounds.
template <size_t N>
std::string FieldOf(const char (&field)[N]) {
  return Trimmed(std::string_view(field, strnlen(field, N)));
}

// An empty line counts as blank as well.
bool IsBlank(const char* line) {
  for (const char* p = line; *p; ++p)
    if (*p != ' ') return false;
  return true;
}

void Copy(char* out, const std::string& text) { PkTextCopy(out, kFormValueSize, text.c_str()); }

// "%14.2f" with its digits grouped, filled on the left with '*'.
std::string AmountStars(double amount) {
  char plain[64], grouped[80];
  PkNumberFormat(amount, 2, 0, plain, sizeof plain);
  PkNumberGroup(plain, grouped, sizeof grouped, ',', '.');
  std::string text = Trimmed(grouped);
  // 1234.5 becomes "1,234.50", eight characters, so six stars go in front to make 14. An amount
  // already longer than 14 is left whole rather than cut.
  if (text.size() < size_t(kAmountStarsWidth)) text.insert(0, size_t(kAmountStarsWidth) - text.size(), '*');
  return text;
}

// Stops at the first step that fails. ParseForm comes last because it reads the lines of the
// opened form and looks their codes up in the dictionary.
bool SetUp(CheckFormPrinter* printer) {
  return printer->OpenFiles() && printer->OpenForm() && printer->LoadDictionary() && printer->ParseForm();
}

// Returns 0 so that an entry can show the message and leave with its failure value in one
// statement.
uint8_t SetUpFailed() {
  PkMessageBoxAnswer(nullptr, kCheckFormSetupError, "Error", kPkFlagsOk, 0);
  return 0;
}

}  // namespace

// ---- The check printer --------------------------------------------------------------

CheckFormPrinter::CheckFormPrinter() : FormPrinter(kCheckFormLineWidth, kCheckFormBufferSize) {}

CheckFormPrinter::~CheckFormPrinter() { CloseFiles(); }

// Without a cash line the status must read kFormNoMoreLines: FinishValue then empties the values
// taken from the cash line file, and SL holds nothing back.
void CheckFormPrinter::ClearRecord() {
  cashLine_ = TagCashDetail{};
  detailStatus_ = kFormNoMoreLines;
}

bool CheckFormPrinter::OpenFiles() {
  if (files_.IsOpen()) return true;
  // The names must stand in the order of CheckFileSlot, since files_ is indexed by those slots
  // everywhere else.
  if (files_.Open({kCashHeaderFile, kCashLineFile, kAcctFile, kCustomerFile, kVendorFile}) != 0) return false;
  // The later NxRead calls pass no key number, so the key each file is read by is settled here:
  // the transaction key for the cash lines, key 0 for the three lookup files.
  NxSetDefaults(files_[kSlotLines], kCashLineKeyTran, -1);
  for (int slot : {kSlotAccounts, kSlotCustomers, kSlotVendors}) NxSetDefaults(files_[slot], 0, -1);
  return true;
}

void CheckFormPrinter::CloseFiles() { files_.Close(); }

bool CheckFormPrinter::LoadDictionary() {
  // The new-page code stays out: a check ends its own pages.
  if (FormDictLoad(0, kDictGroupCtrl, kDictGroupCheck, kDictGroupCheckStub, kDictGroupCompany, kDictEndOfGroups) ==
      0)
    return true;
  // Setup has already opened the form by now, so a failed load closes it again before reporting
  // failure.
  CloseForm();
  return false;
}

bool CheckFormPrinter::ParseForm() {
  FormPrinter::ParseForm();
  // The lines are counted from 0 below, so reading has to start at the top of the form again.
  if (PkTextFileRewind(reader_) != 0) return false;
  bool begun = false, lastPlain = false;
  int lastCodeLine = -1, newPageLine = -1, index = 0;
  auto begin = [&](uint8_t kind, int first) {
    FormSection& s = sections_[sectionIndex_];
    s.kind = kind;
    s.used = 1;
    s.first = first;
    s.last = first;
    begun = true;
  };
  // Ends the current section at line `last` and moves to the next entry.
  auto close = [&](int last) {
    // The count of a detail section is the number of cash lines it can print. Reaching
    // kFormSectionsMax returns false and the form is refused, so begin does not write past the
    // table.
    FormSection& s = sections_[sectionIndex_];
    s.last = last;
    s.count = s.last - s.first + 1;
    return ++sectionIndex_ < kFormSectionsMax;
  };
  while (ReadLine() == kPkTextOk) {
    // Blank lines are counted too, because section bounds are line numbers that SeekLine and
    // AdvanceTo later use. They leave lastPlain alone, so blank lines below the last code do not
    // make a trailer.
    const int at = index++;
    if (IsBlank(line_)) continue;
    int16_t position = 0, start = 0, length = 0, error = 0;
    TagColumnVar entry{};
    if (!FormCodeFind(0, &position, &start, &length, &error, line_, &entry)) {
      lastPlain = true;  // code errors are shown when the line prints
      continue;
    }
    lastPlain = false;
    // Codes of any group move this mark, even those that start no section, so a trailer begins
    // below the last line with a code.
    lastCodeLine = at;
    if (entry.group == kDictGroupCtrl && entry.fieldNumber == kDictNewPageField) newPageLine = at;
    uint8_t kind = kSectionNone;
    if (entry.group == kDictGroupCtrl || entry.group == kDictGroupCompany || entry.group == kDictGroupCheck)
      kind = kSectionHeader;
    else if (entry.group == kDictGroupCheckStub)
      kind = kSectionDetail;
    if (kind == kSectionNone) continue;
    if (!begun) {
      begin(kind, 0);  // lines above the first code print with its section
    } else if (sections_[sectionIndex_].kind != kind) {
      // Plain and blank lines between two kinds stay with the section above them; the new one
      // starts exactly at its first code.
      if (!close(at - 1)) return false;
      begin(kind, at);
    }
    sections_[sectionIndex_].last = at;
  }
  // The loop also ends on a read error, and half a form must not pass for a whole one.
  if (readerStatus_ != kPkTextEnd) return false;
  totalLines_ = index;
  if (lastPlain) {
    if (!begun) {
      begin(kSectionTrailer, 0);
    } else {
      if (!close(lastCodeLine)) return false;
      begin(kSectionTrailer, lastCodeLine + 1);
    }
    sections_[sectionIndex_].last = totalLines_ - 1;
  }
  // A form of blank lines starts no section and is refused.
  if (!begun) return false;
  if (!close(sections_[sectionIndex_].last)) return false;
  if (newPageLine >= 0 && newPageLine == totalLines_ - 1) endsWithNewPage_ = 1;
  return true;
}

// Leaves the decision in result_, so callers can return that field and the print stops at each
// level above.
bool CheckFormPrinter::Abandoned() {
  char keyRecord[32];
  if (!ReportCheckAbort(keyRecord)) return false;
  result_ = kFormAbandoned;
  return true;
}

// Prints a section line for line as the form has it. The flag sets whether the abort key is looked
// at before a form line is read, as for trailers, or after, as for headers; either way an abort
// stops the section before that line prints.
int CheckFormPrinter::PrintTextSection(bool keyBeforeRead) {
  const FormSection s = Current();
  wrapped_ = 0;
  if (!SeekLine(s.first)) return result_;
  AdvanceTo(s.first);
  for (int index = s.first; index <= s.last; ++index) {
    if (keyBeforeRead && Abandoned()) return result_;
    const int st = ReadLine();
    // A form that ends inside the section is not a failure: wrapped_ records it and result_ stays
    // as it was. Any other bad read abandons the print.
    if (st == kPkTextEnd) {
      wrapped_ = kFormWrapped;
      break;
    }
    if (st != kPkTextOk) {
      result_ = kFormAbandoned;
      break;
    }
    if (!keyBeforeRead && Abandoned()) return result_;
    if (!IsBlank(line_)) {
      FillLine(line_);
      FormLineWrite(report_, line_);
    }
    // Blank lines are not written but still counted, so the line position keeps step with the
    // form.
    CountLine();
  }
  return result_;
}

int CheckFormPrinter::PrintHeaderSection() { return PrintTextSection(false); }

int CheckFormPrinter::PrintTrailerSection() { return PrintTextSection(true); }

// Prints the cash lines on the stub, using the section's first form line as the pattern for every
// row. With 10 rows and 23 cash lines, a pass with pageFirstLine_ at 0 prints ten and sets
// nextPageLine_ to 10; a pass from 10 skips ten and sets 20; a pass from 20 prints the last three
// and asks for no further check.
int CheckFormPrinter::PrintDetailSection() {
  const FormSection s = Current();
  wrapped_ = 0;
  if (!SeekLine(s.first)) return result_;
  if (ReadLine() != kPkTextOk) {
    result_ = kFormAbandoned;
    return result_;
  }
  // Kept apart from line_, because FillLine overwrites the codes and each row needs them whole.
  const std::string line = line_;
  AdvanceTo(s.first);
  int st = ReadDetail(nx::kOpGetGreaterOrEqual);
  for (int skipped = 0; st == 0 && skipped < pageFirstLine_; ++skipped) st = ReadDetail(nx::kOpGetNext);
  int printed = 0;
  while (st == 0) {
    // This is tested only after another line has been read, so a stub filled exactly by its last
    // cash line does not call for another check.
    if (printed == s.count) {
      // Full with lines left: they go on the stub of the next check.
      const int next = pageFirstLine_ + printed;
      // With several detail sections of different depth the lowest line number wins, so the next
      // check does not start beyond what the shortest one printed.
      if (nextPageLine_ < 0 || next < nextPageLine_) nextPageLine_ = next;
      PrintExtraSection();
      break;
    }
    if (PrintDetailLine(line) != 0) break;
    ++printed;
    // Reading ahead leaves detailStatus_ at 0 when the stub is full with lines left, which is how
    // SL in a section further down knows to hold its values back.
    st = ReadDetail(nx::kOpGetNext);
  }
  // Running out of lines is the normal end; any other status is a database error and abandons the
  // print.
  if (st != 0 && st != kFormNoMoreLines) result_ = kFormAbandoned;
  if (result_ == kFormAbandoned) {
    // An abandoned stub ends its page, so later output does not continue on the half-printed
    // check.
    ReportNewPage(report_);
    return result_;
  }
  // Passes over the unused rows, so a stub with fewer cash lines than rows still ends where the
  // form says.
  AdvanceTo(s.last + 1);
  return result_;
}

// Reads the first or the next cash line of the header into cashLine_. Returns 0, kFormNoMoreLines,
// or the database status of a real error, which has then been shown already.
int CheckFormPrinter::ReadDetail(int operation) {
  char key[nx::kMaxKeyLength] = {};
  const CashDetailKey start = CashLinesStart(header_);
  std::memcpy(key, &start, sizeof start);
  TagCashDetail line{};
  int st = NxRead(int16_t(operation), files_[kSlotLines], key, &line, sizeof line);
  // The file holds the lines of other transactions too, so reading on can succeed with a line that
  // is not this header's; that counts as the end.
  if (st == 0 && !CashLineOfHeader(line, header_)) st = kFormNoMoreLines;
  if (st == nx::kEndOfFile || st == nx::kKeyNotFound) st = kFormNoMoreLines;
  else if (st != 0 && st != kFormNoMoreLines) MsgDbError(st, 1, operation, kCashLineFile, 0);
  if (st != 0) {
    // After an error the line is cleared as well, so no value of an earlier cash line can print;
    // only the returned status tells an error from the end.
    detailStatus_ = kFormNoMoreLines;
    cashLine_ = TagCashDetail{};
    return st;
  }
  cashLine_ = line;
  detailStatus_ = 0;
  return 0;
}

// Works on its own copy of the pattern. A nonzero return means the print was abandoned and stops
// the caller's loop.
int CheckFormPrinter::PrintDetailLine(const std::string& line) {
  if (Abandoned()) return result_;
  char copy[kFormLineMax + 1];
  PkTextCopy(copy, sizeof copy, line.c_str());
  // A {BLANK} line keeps its place on the stub, empty.
  if (!IsBlank(copy) && !FormCodeLocate("{BLANK", copy, nullptr)) {
    FillLine(copy);
    FormLineWrite(report_, copy);
  }
  CountLine();
  return result_;
}

// Writes each value to the report at its code's place and leaves blanks for it in the line, which
// the caller writes afterwards. Returns false when a code was in error; without a report or a line
// it does nothing and returns true.
bool CheckFormPrinter::FillLine(char* line) {
  if (!report_ || !line) return true;
  ReportSetFont(report_, report_->wide ? kRepFontBody136 : kRepFontBody80);
  // SL holds back every value of its line, wherever it stands in it, while
  // cash lines remain for a later check.
  bool untilLast = false;
  {
    // The scan runs ahead on a copy, since SL may stand behind the values it governs and these
    // would already be written by the time it was met.
    char scan[kFormLineMax + 1];
    PkTextCopy(scan, sizeof scan, line);
    int16_t position = 0, start = 0, length = 0, error = 0;
    TagColumnVar entry{};
    while (FormCodeFind(0, &position, &start, &length, &error, scan, &entry))
      if (entry.group == kDictGroupCtrl && entry.fieldNumber == 7) untilLast = true;
  }
  bool suppress = untilLast && detailStatus_ != kFormNoMoreLines;
  bool clean = true;
  int16_t position = 0, start = 0, length = 0, error = 0;
  TagColumnVar entry{};
  for (;;) {
    if (!FormCodeFind(1, &position, &start, &length, &error, line, &entry)) {
      // No code and no error means that the line is done.
      if (error == 0) break;
      clean = false;
      char code[kCodeScanSize];
      int16_t n = 0;
      FormCodeScan(start, &n, code, line);
      FormCodeError(1, error, report_->lineCounter, start, code);
      // An unknown code prints as it stands; the codes after it still print.
      if (error != kCodeUnknown || n <= 0) break;
      // Stepping past the code keeps the next search from finding the same one again.
      position = int16_t(start + n);
      continue;
    }
    char value[kFormValueSize] = {};
    switch (entry.group) {
      case kDictGroupCtrl:
        switch (entry.fieldNumber) {
          case 7: suppress = suppress || detailStatus_ != kFormNoMoreLines; break;  // SL
          case 8: break;  // SLF
          // BLANK holds back only the values after it on the line; those before it have been
          // written.
          case 9: suppress = true; break;  // BLANK
          case 10: FormFieldText(value, length, report_->company, sizeof report_->company, &entry); break;
          default: FormFieldControl(value, report_->pageNumber, &entry, report_); break;
        }
        break;
      case kDictGroupCompany: FormFieldText(value, length, &company_, sizeof company_, &entry); break;
      case kDictGroupCheck: case kDictGroupCheckStub: FieldValue(value, length, entry); break;
      default: break;
    }
    const size_t size = std::strlen(value);
    if (size == 0) continue;
    const size_t lineSize = std::strlen(line);
    // A value of 8 characters starting at 20 clears 20 to 27, so that form text does not print
    // over it. The space is cleared for a suppressed value too, and the line's length limits it.
    for (size_t i = size_t(start); i < size_t(start) + size && i < lineSize; ++i) line[i] = ' ';
    if (!suppress) WriteField(value, start, FormJustifyCode(entry), entry.type);
  }
  return clean;
}

// Breaks a text at the last blank that leaves at most `position` characters in front. "ONE HUNDRED
// TWENTY" at 11 gives "ONE HUNDRED" and "TWENTY", as the blank at 11 itself counts; at 10 it gives
// "ONE" and "HUNDRED TWENTY". A text that fits, or a negative position, leaves the text whole and
// the second part empty.
void CheckFormPrinter::SplitWords(char* text, std::string* second, int position) {
  if (second) second->clear();
  if (!text) return;
  const std::string words = text;
  if (position < 0 || words.size() <= size_t(position)) return;
  size_t cut = words.rfind(' ', size_t(position));
  size_t rest = cut == std::string::npos ? size_t(position) : cut + 1;
  if (cut == std::string::npos) cut = size_t(position);  // one word longer than the room
  std::string first = words.substr(0, cut);
  while (!first.empty() && first.back() == ' ') first.pop_back();
  const size_t from = words.find_first_not_of(' ', rest);
  if (second && from != std::string::npos) *second = words.substr(from);
  // The first part is never longer than the text it came from, so it fits back in place.
  std::memcpy(text, first.c_str(), first.size() + 1);
}

void CheckFormPrinter::Words(char* out, int room, bool spanish) {
  char words[kWordsSize];
  const char* currency = currencySet_ ? currency_ : "";
  if (spanish) SpanNumberToWords(words, header_.amount, currency);
  else NumberToWords(words, header_.amount, currency);
  // The rest goes to wordsSecond_, which the second-line codes print. They therefore need a words
  // code filled before them, and each words code replaces what the previous one left.
  SplitWords(words, &wordsSecond_, room);
  Copy(out, words);
}

// A line from the general ledger names its account itself. The others take the control account of
// their customer or vendor, which costs one more read. If the account is not found, `out` stays
// empty as FieldValue left it.
void CheckFormPrinter::AccountDescription(char* out) {
  char account[sizeof cashLine_.account] = {};
  if (cashLine_.source == kCashSourceGL) {
    std::memcpy(account, cashLine_.account, sizeof account);
  } else {
    const int16_t file = files_[cashLine_.source == kCashSourceReceivables ? kSlotCustomers : kSlotVendors];
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, cashLine_.custVendCode, sizeof cashLine_.custVendCode);
    TagCustVend party{};
    if (NxRead(nx::kOpGetEqual, file, key, &party, sizeof party) == 0)
      std::memcpy(account, party.controlAccount, sizeof account);
  }
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, account, sizeof account);
  TagAccount record{};
  if (NxRead(nx::kOpGetEqual, files_[kSlotAccounts], key, &record, sizeof record) == 0)
    Copy(out, FieldOf(record.description));
}

// Cuts the value to its space before justifying it. With room for 20 and a print width of 12 the
// span is 12, so a value of 15 characters loses its last three; a print width of 0 sets no limit.
void CheckFormPrinter::FinishValue(char* out, int room, const TagColumnVar& entry) {
  if (detailStatus_ == kFormNoMoreLines && entry.sourceFile == kCashLineFile) {
    out[0] = 0;
    return;
  }
  int span = std::clamp(room, 0, kFormValueSize - 1);
  if (entry.printWidth > 0) span = std::min<int>(span, entry.printWidth);
  if (int(std::strlen(out)) > span) out[span] = 0;
  FormValueJustify(out, span, &entry);
  FormValueZeroRule(out, span, &entry);
}

// Field numbers mean different things in the two groups: the starred amount is 20 for the check
// and 16 for the stub. Codes with no case of their own are read straight from a record by their
// dictionary entry.
void CheckFormPrinter::FieldValue(char* out, int room, const TagColumnVar& entry) {
  out[0] = 0;
  int year = 0, month = 0, day = 0;
  // A transaction without a date leaves all three at 0: the month names are then empty, while the
  // numeric codes format a 0.
  if (header_.transDate) PkDateSplit(header_.transDate, &year, &month, &day);
  const char* shortMonth = month >= 1 && month <= 12 ? kMonthsShort[month - 1] : "";
  const char* longMonth = month >= 1 && month <= 12 ? kMonthsLong[month - 1] : "";
  auto dated = [&](int format) { FormDateText(header_.transDate, format, out, kFormValueSize); };
  auto number = [&](const char* format, int value) { std::snprintf(out, kFormValueSize, format, value); };
  auto headerField = [&] { FormFieldText(out, room, &header_, sizeof header_, &entry); };
  auto lineField = [&] { FormFieldText(out, room, &cashLine_, sizeof cashLine_, &entry); };
  const std::string checkNumber = FieldOf(header_.checkNumber);
  const std::string currency(currencySet_ ? std::string(currency_, strnlen(currency_, sizeof currency_)) : "");
  const int f = entry.fieldNumber;
  if (entry.group == kDictGroupCheck) {
    switch (f) {
      case 5: {
        // A zip typed without its extension keeps the mask's '-', which no
        // printed address shows.
        std::string zip = FieldOf(header_.payee.zipCode);
        if (!zip.empty() && zip.back() == '-') zip.pop_back();
        // The separating blanks are added even when the city or the state is empty.
        Copy(out, FieldOf(header_.payee.city) + " " + FieldOf(header_.payee.state) + " " + zip);
        break;
      }
      case 6: dated(1); break;
      case 7: dated(4); break;
      case 8: dated(5); break;
      case 9: dated(2); break;
      case 10: number("%02d", day); break;
      case 11: number("%02d", month); break;
      // 2005 gives "05".
      case 12: number("%02d", year % 100); break;
      case 13: number("%4d", year); break;
      case 14: Copy(out, shortMonth); break;
      case 15: Copy(out, longMonth); break;
      case 20: Copy(out, AmountStars(header_.amount)); break;
      case 21: Copy(out, currency); break;
      case 22: Copy(out, Trimmed(currency)); break;
      case 23: Words(out, room, true); break;
      case 24: Words(out, room, false); break;
      case 25: Copy(out, wordsSecond_); break;
      case 26: Copy(out, kFirstCheckVoid); break;
      case 27: Copy(out, kCheckVoid); break;
      case 28: std::snprintf(out, kFormValueSize, kCheckNumberText, checkNumber.c_str()); break;
      case 29: Copy(out, kAsterisks); break;
      case 31: Copy(out, header_.depositType == 'K' ? "Check" : "Cash"); break;
      default: headerField(); break;
    }
  } else if (entry.group == kDictGroupCheckStub) {
    switch (f) {
      case 6: dated(1); break;
      case 7: dated(4); break;
      case 8: dated(5); break;
      case 9: dated(2); break;
      case 10: Copy(out, shortMonth); break;
      case 11: Copy(out, longMonth); break;
      case 16: Copy(out, AmountStars(header_.amount)); break;
      case 17: Copy(out, currency); break;
      case 18: Copy(out, Trimmed(currency)); break;
      case 19: Words(out, room, true); break;
      case 20: Words(out, room, false); break;
      case 21: Copy(out, wordsSecond_); break;
      case 22: Copy(out, kFirstCheckVoid); break;
      case 23: std::snprintf(out, kFormValueSize, kCheckNumberText, checkNumber.c_str()); break;
      case 24: Copy(out, kCheckVoid); break;
      case 25: Copy(out, kAsterisks); break;
      case 33: AccountDescription(out); break;
      case 34: Copy(out, AmountStars(cashLine_.amount)); break;
      // Stub codes that belong to the header must be listed here, because the default below reads
      // the cash line.
      case 1: case 2: case 3: case 4: case 5: case 12: case 13: case 14: case 15: case 36: headerField(); break;
      default: lineField(); break;
    }
  }
  FinishValue(out, room, entry);
}

// ---- The two entries -------------------------------------------------------------------

namespace {

// One printer for the call: set up on the form file, then the copies; it is
// destroyed on every way out.
uint8_t PrintOnForm(TagRepInfo* report, const TagCashHeader& header, const char* path, int copies) {
  CheckFormPrinter printer;
  printer.SetPath(path);
  printer.ReadCompany();
  printer.SetReport(report);
  printer.SetHeader(header);
  if (!SetUp(&printer)) return SetUpFailed();
  int result = 0;
  // The first copy that fails ends the run, so 1 is returned only when all copies printed.
  for (int copy = 0; copy < copies && result == 0; ++copy) result = printer.PrintCopy();
  return result == 0 ? 1 : 0;
}

}  // namespace

// Missing arguments or a copy count below 1 return 0 silently; a name that gives no path shows the
// setup message.
uint8_t PrintCustomCheck(TagRepInfo* report, const TagCashHeader* header, int copies, const char* formName) {
  if (!report || !header || copies < 1) return 0;
  const std::string name = Trimmed(formName ? formName : "");
  char path[kFormPathSize];
  if (!FormNamePath(name.c_str(), ".FMT", path, sizeof path)) return SetUpFailed();
  return PrintOnForm(report, *header, path, copies);
}

uint8_t PrintReceipt(TagRepInfo* report, const TagCashHeader* header, const char* formFile) {
  // Only deposits have a receipt; other kinds return 0 without a message.
  if (!report || !header || header->kind != kCashKindDeposit) return 0;
  const std::string name = Trimmed(formFile ? formFile : "");
  if (name.empty()) return 0;
  char path[kFormPathSize];
  // A name without a dot gets the .FMT extension, so "RECEIPT" is looked up as a form name, while
  // "RECEIPT.FMT" is taken as a file name as it stands.
  const bool named = name.find('.') == std::string::npos ? FormNamePath(name.c_str(), ".FMT", path, sizeof path)
                                                         : FormFilePathOf(name.c_str(), path, sizeof path);
  if (!named) return SetUpFailed();
  return PrintOnForm(report, *header, path, 1);
}
