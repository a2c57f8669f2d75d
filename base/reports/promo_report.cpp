// The promotional price report through the report writer.
#include "reports/promo_report.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/dictionary.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/promo_record.h"
#include "reports/writer/reportops.h"
#include "reports/writer/writer.h"

namespace {

constexpr int kFontTitle = 8;
constexpr int kFontSelection = 9;
constexpr int kFontColumns = 13;
constexpr int kNotFound = 4;
constexpr int kEndOfFile = 9;

enum Column { kNumber, kProduct, kBegin, kEnd, kType, kPrice, kAmount, kPromo, kLowest, kCustomer, kColumns };
// One entry for each Column value in the enum's order, because Row and Heading index the table by
// it. A column's detail format has to agree with IsNumberColumn: the %f formats read a double, the
// %s formats a text.
constexpr struct {
  int column;
  const char* format;       // of the detail
  const char* heading1;
  const char* heading2;
  const char* headFormat;
} kLayout[kColumns] = {
    {9, "%-10s", "", "Transaction", "%-10s"},
    {20, "%-20s", "", "Product Code", "%-20s"},
    {41, "%-10s", "Beginning", "Date", "%-10s"},
    {52, "%-10s", "Ending", "Date", "%-10s"},
    {63, "%-10s", "Discount", "Type", "%-10s"},
    {74, "%12.4f", "", "Price", "%-12s"},
    {87, "%7.3f", "Amount", "Percent", "%-7s"},
    {95, "%12.4f", "Promotional", "Price", "%-12s"},
    {108, "%-8s", "", "Lowest", "%-8s"},
    {117, "%-10s", "", "Customer", "%-10s"},
};

bool IsNumberColumn(int c) { return c == kPrice || c == kAmount || c == kPromo; }

// One row's descriptors over its own buffers.
struct Row {
  // Set cuts a text to 47 characters to fit here; the format then pads it but does not shorten it.
  char texts[kColumns][48] = {};
  double numbers[kColumns] = {};
  // The extra last field stays zeroed, since the writer walks a field list until it meets type 0.
  ReportField fields[kColumns + 1] = {};
  explicit Row(bool heading) {
    for (int c = 0; c < kColumns; ++c) {
      const bool number = !heading && IsNumberColumn(c);
      // Type 10 makes the writer read a double, type 2 a zero-terminated text. Heading rows are
      // text in all columns, so they take headFormat even over the numbers.
      fields[c].type = number ? 10 : 2;
      std::snprintf(fields[c].format, sizeof fields[c].format, "%s", heading ? kLayout[c].headFormat : kLayout[c].format);
      fields[c].column = kLayout[c].column;
      fields[c].value = number ? static_cast<const void*>(&numbers[c]) : texts[c];
    }
  }
  // The fields point into this object's own buffers, so a copy would print the texts of the row it
  // was copied from.
  Row(const Row&) = delete;
  void Set(int c, const std::string& text) { std::snprintf(texts[c], sizeof texts[c], "%s", text.c_str()); }
};

// Reads at most width bytes, so a record field filled to its last byte without a closing zero can
// be passed. A text of blanks gives an empty string.
std::string Trimmed(const char* text, size_t width) {
  std::string s(text, strnlen(text, width));
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::string DateText(int32_t date) {
  char out[16] = {};
  PkDateText(date, out, false);
  return out;
}

int DictionaryField(int kind) {
  switch (kind) {
    case kPromoKeyProduct: return kPromoLineFieldProduct;
    case kPromoKeyBegin: return kPromoLineFieldBegin;
    case kPromoKeyEnd: return kPromoLineFieldEnd;
    default: return kPromoLineFieldNumber;
  }
}

bool ByDay(int kind) { return kind == kPromoKeyBegin || kind == kPromoKeyEnd; }

// <0, 0 or >0: the line's field of the key against a bound of the selection.
int Compare(const PromoLineRec& line, const PromoReportSelection& key, bool against_to) {
  // Days are compared as integers, as the text form of a date need not sort by time. The bounds
  // come from PromoSelectionSet.
  if (ByDay(key.kind)) {
    const int32_t day = key.kind == kPromoKeyBegin ? line.beginDate : line.endDate;
    const int32_t bound = against_to ? key.toDay : key.fromDay;
    return day < bound ? -1 : day > bound ? 1 : 0;
  }
  const char* bound = against_to ? key.to : key.from;
  if (key.kind == kPromoKeyProduct) return std::strncmp(line.product, bound, sizeof line.product);
  // PromoSelectionSet right-aligns a number bound in ten places, which lets a text comparison
  // follow the numeric order: 99 with eight leading blanks comes before 100 with seven.
  return std::strncmp(line.number, bound, 10);
}

std::string SelectionText(const char* lead, const PromoReportSelection& key) {
  std::string s = lead;
  s += Trimmed(key.choice, sizeof key.choice);
  s += " from ";
  s += key.first ? std::string("FIRST") : Trimmed(key.from, sizeof key.from);
  s += " to ";
  s += key.last ? std::string("LAST ") : Trimmed(key.to, sizeof key.to);
  return s;
}

// The run's supplementary index goes with the run, however the run ends.
struct IndexGuard {
  int16_t handle = 0;
  bool made = false;
  // Runs on each return after the guard is set up. The index is dropped only if this run made it,
  // but the file's defaults are put back in either case.
  ~IndexGuard() {
    if (made) SupIndexDrop(kPromoDetailFile, handle);
    NxSetDefaults(handle, 0, -1);
  }
};

struct Printer {
  TagRepInfo* report;
  std::string sorted, ranked;
  // False until the first heading is out. Write relies on it to start the first page, so a run
  // without a matching line prints no heading at all.
  bool pageOpen = false;

  void Heading() {
    // The caller's font is put back at the end, because Write sends the detail row straight after
    // the heading and it must not come out in a heading font.
    const TagRepFont kept = report->font;
    ReportPageHeader(report, 0, 2);
    ReportSetFont(report, kFontTitle);
    ReportWriteText(report, "Promotional Price Listing", kRepAlignCentreLine, 2);
    ReportSetFont(report, kFontSelection);
    ReportWriteText(report, sorted.c_str(), kRepAlignCentreLine, 1);
    ReportWriteText(report, ranked.c_str(), kRepAlignCentreLine, 1);
    ReportBlockBegin(report, kFontColumns);
    Row one(true), two(true);
    for (int c = 0; c < kColumns; ++c) {
      one.Set(c, kLayout[c].heading1);
      two.Set(c, kLayout[c].heading2);
    }
    ReportWriteFields(report, one.fields, 1);
    ReportWriteFields(report, two.fields, 1);
    // The underline takes its widths from the formats of the second heading row, so each dash rule
    // is as wide as its column.
    ReportWriteFieldFill(report, two.fields, 1, '-');
    ReportBlockEnd(report);
    ReportSetFont(report, kept);
    pageOpen = true;
  }
  void Write(Row& row) {
    if (!pageOpen) {
      Heading();
    } else if (report->linesPerPage > 0 && report->lineCounter + 1 >= report->linesPerPage) {
      // The break comes one line early: with linesPerPage at 60, a row that finds lineCounter at
      // 59 goes to a new page. A linesPerPage of 0 turns page breaks off.
      ReportNewPage(report);
      Heading();
    }
    ReportWriteFields(report, row.fields, 1);
  }
};

bool BrokenOff(const PromoReportRun& run) {
  // A poll given by the caller replaces the check for the user's abort; the two are not combined.
  if (run.breakPoll) return run.breakPoll(run.breakArgument) != 0;
  char keys[32] = {};
  return ReportCheckAbort(keys) != 0;
}

const char* TypeText(uint8_t kind) {
  switch (kind) {
    case kPromoKindPrice: return "Price";
    case kPromoKindFlat: return "Flat";
    case kPromoKindPercent: return "Percent";
    default: return "";
  }
}

}  // namespace

int PromoKeyKindOfChoice(int choice) {
  // The order of the choices, which differs from the order of the names in PromoSelectionSet. A
  // choice outside 0 to 3 falls back to the transaction number.
  static const int kinds[] = {kPromoKeyNumber, kPromoKeyBegin, kPromoKeyEnd, kPromoKeyProduct};
  return choice >= 0 && choice < 4 ? kinds[choice] : kPromoKeyNumber;
}

bool PromoSelectionSet(PromoReportSelection* s, int kind, const char* from, const char* to) {
  // Indexed directly by kind, so kind must be 0 to 3 and the key constants must follow this order.
  static const char* names[] = {"Transaction Number", "Product Code", "Begin Date", "End Date"};
  *s = PromoReportSelection{};
  s->kind = kind;
  std::snprintf(s->choice, sizeof s->choice, "%s", names[kind]);
  const std::string f = Trimmed(from, 40), t = Trimmed(to, 40);
  // A blank bound leaves that side open: Compare is then not called for it and SelectionText
  // prints FIRST or LAST.
  s->first = f.empty();
  s->last = t.empty();
  // Brings a bound into the form the record fields are compared in. A number such as 123 gets
  // seven leading blanks to fill ten places, and a product code is padded by PkTextPadCopy. An
  // empty text stays empty.
  auto put = [&](char* out, const std::string& text) {
    if (kind == kPromoKeyNumber && !text.empty())
      std::snprintf(out, 41, "%10s", text.c_str());
    else if (kind == kPromoKeyProduct && !text.empty())
      PkTextPadCopy(out, text.c_str(), 14);  // as codes are filed
    else
      std::snprintf(out, 41, "%s", text.c_str());
  };
  put(s->from, f);
  put(s->to, t);
  if (ByDay(kind)) {
    // Day 0 is the sign of a text that is no date. Open sides are skipped, so blank bounds are
    // accepted for the date keys too.
    if (!s->first && (s->fromDay = PkDateFromText(s->from)) == 0) return false;
    if (!s->last && (s->toDay = PkDateFromText(s->to)) == 0) return false;
  }
  return true;
}

// Returns 1 when the run ended normally, which includes finding nothing and being broken off by
// the user. It returns 0 when the output did not start, the index could not be made or a read
// failed.
int PromoReportPrint(PromoReportRun* run, const int16_t files[kPromoRepFiles]) {
  TagRepInfo report;
  std::memset(static_cast<void*>(&report), 0, sizeof report);
  report.wide = 1;
  const int started = run->starter ? run->starter(&report, run->starterArgument)
                                   : ReportOutputStart(&report, kPromoReportTitle) & 0xFFFF;
  run->indexed = false;
  if (!started) return 0;

  const int16_t lines = files[kPromoRepLines];
  // Set up before the index is made, so that the early return below also restores the file's
  // defaults.
  IndexGuard index{lines};
  const PromoReportSelection& sort = run->sort;
  const PromoReportSelection& rank = run->rank;
  // Sorted and ranked by number, the lines need no extra index. Any other pair gets a
  // supplementary index with the sort field first and the rank field second.
  if (sort.kind == kPromoKeyNumber && rank.kind == kPromoKeyNumber) {
    NxSetDefaults(lines, 0, -1);
  } else {
    if (SupIndexCreateFwd(kPromoDetailFile, lines, DictionaryField(sort.kind), DictionaryField(rank.kind), -1) != 0) {
      ReportEnd(&report);
      return 0;
    }
    index.made = run->indexed = true;
  }

  uint8_t key[255] = {};
  // Only the sort bound goes into the start key. The rank bounds cannot limit the range read and
  // are tested line by line in the loop.
  if (!sort.first) {
    if (ByDay(sort.kind))
      std::memcpy(key, &sort.fromDay, sizeof sort.fromDay);
    else
      std::memcpy(key, sort.from, std::strlen(sort.from));
  }
  PromoLineRec line{};
  // op and failedFile follow the reads that can end the run, so that the message after the loop
  // names the operation and file that failed. A new read in the loop has to keep them up to date.
  int16_t op = nx::kOpGetGreaterOrEqual;
  int st = NxRead(op, lines, key, &line, sizeof line);
  int failedFile = kPromoDetailFile;

  Printer printer{&report, SelectionText("Sorted by ", sort), SelectionText("Ranked by ", rank)};
  bool printed = false;
  CDbTblActiveProd products(files[kPromoRepProducts]);
  CDbTblActiveCustVend customers(files[kPromoRepCustomers]);
  // Lines come in sort order, so the first one beyond the upper sort bound ends the run. The poll
  // is asked once for each line, before that line is handled.
  while (st == 0 && !BrokenOff(*run) && (sort.last || Compare(line, sort, true) <= 0)) {
    TagProduct product{};
    char code[sizeof product.code] = {};
    std::memcpy(code, line.product, sizeof line.product);
    const int found = products.Read(nx::kOpGetEqual, code, &product, sizeof product);
    // A missing or inactive product only leaves its line out. Any other status ends the run as an
    // error on the product file.
    if (found != 0 && found != kNotFound && found != kStatusInactiveRecord) {
      st = found;
      op = nx::kOpGetEqual;
      failedFile = kProductFile;
      break;
    }
    const bool passes = (rank.first || Compare(line, rank, false) >= 0) && (rank.last || Compare(line, rank, true) <= 0);
    // A line outside the rank bounds is passed over without ending the loop, because a later sort
    // value can bring lines back inside them.
    if (found == 0 && passes) {
      Row row(false);
      row.Set(kNumber, Trimmed(line.number, sizeof line.number));
      row.Set(kProduct, Trimmed(line.product, sizeof line.product));
      row.Set(kBegin, DateText(line.beginDate));
      row.Set(kEnd, DateText(line.endDate));
      row.Set(kType, TypeText(line.priceKind));
      row.numbers[kPrice] = line.regularPrice;
      row.numbers[kAmount] = line.amount;
      row.numbers[kPromo] = line.promoPrice;
      row.Set(kLowest, line.lowest == 'Y' || line.lowest == 'y' ? "Yes" : "No");
      PromoHeaderRec header{};
      char number[sizeof header.number];
      std::memcpy(number, line.number, sizeof number);
      st = NxRead(nx::kOpGetEqual, files[kPromoRepHeaders], number, &header, sizeof header);
      if (st == 0 && PromoForAllCustomers(header.allCustomers)) {
        row.Set(kCustomer, "All");
        printer.Write(row);
        printed = true;
      } else if (st == 0) {
        uint8_t ckey[13] = {};
        std::memcpy(ckey, line.number, sizeof line.number);
        PromoCustomerRec listed{};
        // Starts at the first list entry at or after this transaction number; the loop goes on
        // while the number stays the same. A promotion with three readable customers prints three
        // rows that differ only in the last column.
        st = NxRead(nx::kOpGetGreaterOrEqual, files[kPromoRepCustomerList], ckey, &listed, sizeof listed);
        while (st == 0 && std::memcmp(listed.number, line.number, sizeof line.number) == 0) {
          TagCustVend customer{};
          char ccode[sizeof customer.code] = {};
          std::memcpy(ccode, listed.customer, sizeof listed.customer);
          // A customer that cannot be read, for whatever reason, is left out and the list goes on.
          if (customers.Read(nx::kOpGetEqual, ccode, &customer, sizeof customer) == 0) {
            row.Set(kCustomer, Trimmed(listed.customer, sizeof listed.customer));
            printer.Write(row);
            printed = true;
          }
          st = NxRead(nx::kOpGetNext, files[kPromoRepCustomerList], ckey, &listed, sizeof listed);
        }
        // The end of the customer list is no error, and st must be 0 again for the outer loop to
        // go on to the next line.
        if (st == kEndOfFile || st == kNotFound || st == 0) st = 0;
        else {
          op = nx::kOpGetNext;
          failedFile = kPromoCustomerFile;
          break;
        }
      } else if (st == kNotFound) {
        // A line without its header is left out; clearing st keeps the run going.
        st = 0;
      } else {
        op = nx::kOpGetEqual;
        failedFile = kPromoHeaderFile;
        break;
      }
    }
    op = nx::kOpGetNext;
    failedFile = kPromoDetailFile;
    st = NxRead(op, lines, key, &line, sizeof line);
  }

  // A status of 0 here means the loop stopped at the sort bound or was broken off; not found and
  // end of file mean the lines ran out. The rest are errors.
  const bool failed = st != 0 && st != kNotFound && st != kEndOfFile;
  if (failed)
    MsgDbError(st, 1, op, failedFile, 0);
  else if (printed)
    ReportNewPage(&report);
  else
    MsgShow(kMsgPromoReportNothing, kMsgOwnHelp);
  // Rows printed before a failing read still get their page ended, after the message is shown.
  if (printed && failed) ReportNewPage(&report);
  ReportEnd(&report);
  return failed ? 0 : 1;
}
