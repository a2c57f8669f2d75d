/*
 * Turns one dictionary entry and a source record into the text a form prints, and prints form
 * files as test patterns. The value functions clear the output, settle special fields by number or
 * group and leave the rest to a typed formatter that reads at the entry's offset. That read goes
 * through a bounds check, so a missing record or a bad offset gives empty text instead of a stray
 * read. The text is then justified within the caller's room; output buffers must hold
 * kFormValueSize characters. For a pattern, codes in braces are masked, and each line is split
 * into tokens that are written at their own columns.
 */
#include "reports/forms/formvalues.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "core/codekeys.h"
#include "core/messages.h"
#include "core/utilities.h"
#include "core/weightunit_table.h"
#include "panelkit/files.h"
#include "panelkit/memory.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/terms_record.h"
#include "reports/forms/formdict.h"
#include "reports/forms/formfiles.h"
#include "reports/forms/outside.h"
#include "reports/writer/reportops.h"
#include "reports/writer/writer.h"

namespace {

// Texts of entry fields that nobody filled in. The whole text is compared, so a partly filled mask
// still prints.
constexpr char kEmptyZip[] = "ccccc-cccc";
constexpr char kEmptyPhone[] = "(nnn) nnn-nnnn";
// Room in which each value set into a salutation is prepared before its blanks are trimmed off.
constexpr int kSalutationRoom = 41;
constexpr int kPatternLineLength = 140;
constexpr int kTermsCodeWidth = 5;
constexpr int kRuleMin = 3;  // a shorter run of '-', '=' or the mask prints as text

// A source record and its size: no value is read outside it.
struct Source {
  const void* record;
  size_t size;
};

const char* At(const Source& s, int offset, size_t need) {
  // With a size of 8, offset 4 and need 4 pass, while offset 5 and need 4 fail. The negative test
  // must come before the cast: size_t(-1) plus 4 wraps round to 3 and would pass.
  if (!s.record || offset < 0 || size_t(offset) + need > s.size) return nullptr;
  return static_cast<const char*>(s.record) + offset;
}

// Bytes the formatter reads for a value of fixed size. A result of 0 tells Formatted to leave the
// output empty.
size_t TypeSize(int type) {
  switch (type) {
    case kFormTypeChar: case kFormTypeUnsChar: return 1;
    case kFormTypeInt: case kFormTypeUnsInt: return 2;
    case kFormTypeDate: case kFormTypeLong: case kFormTypeUnsLong: case kFormTypeFloat: case kFormTypeExtDate: case kFormTypeTime: return 4;
    case kFormTypeDouble: case kFormTypeFraction: return 8;
    default: return 0;
  }
}

bool IsDate(const TagColumnVar& e) { return e.type == kFormTypeDate || e.type == kFormTypeExtDate; }

// Accepts null because the entry points clear the output before they test their arguments.
void Clear(char* out) {
  if (out) out[0] = 0;
}

// Strips blanks only, not tabs; a text of nothing but blanks comes back empty.
std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// The entry's print format, the picture the typed formatter reads.
std::string Picture(const TagColumnVar& e) {
  // The length is bounded by the array, since a format that fills it leaves no room for a NUL.
  return Trimmed(std::string_view(e.printFormat, strnlen(e.printFormat, sizeof e.printFormat)));
}

std::string Description(const TagColumnVar& e) {
  return Trimmed(std::string_view(e.description, strnlen(e.description, sizeof e.description)));
}

// A fixed text the entry prints: trimmed, one leading blank when shorter
// than three characters.
void LabelText(char* out, const TagColumnVar& e) {
  std::string text = Description(e);
  // "%" prints as " %", and an empty description becomes a single blank.
  if (text.size() < 3) text = " " + text;
  PkTextCopy(out, kFormValueSize, text.c_str());
}

void Copy(char* out, const std::string& text) { PkTextCopy(out, kFormValueSize, text.c_str()); }

// The value is handed over as a double whatever type the entry declares, because the callers
// compute it as one.
void Amount(char* out, double value, const TagColumnVar& e) {
  PkFormatTyped(&value, kFormTypeDouble, Picture(e).c_str(), out, kFormValueSize);
}

void Dated(char* out, const Source& s, const TagColumnVar& e) {
  const char* p = At(s, e.offset, 4);
  int32_t date = 0;
  // Copied byte by byte, since the offset need not be aligned for an int32_t. A date outside the
  // record stays 0 and prints as blanks.
  if (p) std::memcpy(&date, p, sizeof date);
  FormDateText(date, e.dateFormat, out, kFormValueSize);
}

// The quantity at the entry's offset with its fraction at the entry's
// fraction offset, in decimals or as a fraction by the caller's mode.
void FractionFormatted(char* out, const Source& s, const TagColumnVar& e, int fractionMode) {
  Clear(out);
  const char* p = At(s, e.offset, 8);
  if (!p) return;
  // A fraction of 1 applies when the entry names no fraction offset or one outside the record. The
  // max below gives the same result for a stored zero or negative fraction.
  int16_t fraction = 1;
  if (const char* f = e.fractionOffset > 0 ? At(s, e.fractionOffset, 2) : nullptr) std::memcpy(&fraction, f, 2);
  PkFormatTyped(p, kFormTypeFraction, Picture(e).c_str(), out, kFormValueSize, std::max<int>(fraction, 1), fractionMode);
}

// The value at the entry's offset printed by its data type.
void Formatted(char* out, const Source& s, const TagColumnVar& e, int fractionMode = 0) {
  Clear(out);
  // Dates leave first because they print by the entry's date format and not by its picture.
  if (IsDate(e)) return Dated(out, s, e);
  switch (e.type) {
    case kFormTypeFraction: return FractionFormatted(out, s, e, fractionMode);
    // Unlike LabelText, this adds no leading blank to a short description.
    case kFormTypeTextLabel: return Copy(out, Description(e));
    case kFormTypeString: case kFormTypeMenu: case kFormTypeLogo: {
      // A text field ends at its NUL or its printed width, never past the record.
      const char* p = At(s, e.offset, 1);
      if (!p) return;
      // The subtraction cannot wrap, because At has just proved that the offset lies inside the
      // record. With a record of 100 bytes, offset 90 and print width 20, the limit is 10.
      size_t limit = s.size - size_t(e.offset);
      if (e.printWidth > 0) limit = std::min(limit, size_t(e.printWidth));
      limit = std::min(limit, size_t(kFormValueSize - 1));
      const std::string text(p, strnlen(p, limit));
      PkFormatTyped(text.c_str(), kFormTypeString, Picture(e).c_str(), out, kFormValueSize);
      return;
    }
    default: {
      // A type without a fixed size, or a value that runs past the record, leaves the output
      // empty.
      const size_t need = TypeSize(e.type);
      const char* p = need ? At(s, e.offset, need) : nullptr;
      if (p) PkFormatTyped(p, e.type, Picture(e).c_str(), out, kFormValueSize);
      return;
    }
  }
}

// Cut, justified and zero-ruled within the output buffer.
void Finish(char* out, int room, const TagColumnVar& e) {
  // The entry is const, so its width is clamped in a copy. Both calls below work in a buffer of
  // kFormValueSize characters, and neither width nor room may exceed it.
  TagColumnVar entry = e;
  entry.printWidth = int16_t(std::clamp<int>(entry.printWidth, 0, kFormValueSize - 1));
  room = std::clamp(room, 0, kFormValueSize - 1);
  const size_t n = std::strlen(out);
  // A fraction shorter than its width loses one leading blank if it ends in a visible character.
  // With width 5, " 12" becomes "12"; moving n bytes brings the NUL along.
  if (entry.type == kFormTypeFraction && n > 0 && int(n) < entry.printWidth && out[0] == ' ' && out[n - 1] != ' ')
    std::memmove(out, out + 1, n);
  FormValueJustify(out, room, &entry);
  FormValueZeroRule(out, room, &entry);
}

bool Masked(const char* value, const char* mask) { return std::strcmp(value, mask) == 0; }

// The address fields a document or customer leaves as their bare entry masks.
void DropEmptyMask(char* out, int group, int field) {
  const std::string text = Trimmed(out);
  // A field number has meaning only within its group, so each test names both. Other groups pass
  // through unchanged.
  const bool zip = (group == kDictGroupCustVend && field == kFieldZip) ||
                   (group == kDictGroupDocAddress && (field == 9 || field == 28));
  const bool phone = (group == kDictGroupCustVend && (field == 12 || field == 14)) ||
                     (group == kDictGroupDocAddress && (field == 11 || field == 13 || field == 30 || field == 32));
  if ((zip && Masked(text.c_str(), kEmptyZip)) || (phone && Masked(text.c_str(), kEmptyPhone))) Clear(out);
}

// Treats the entry's description as a small template: text between codes is copied as it stands
// and each code gives way to its trimmed customer value. The variable last marks the end of the
// previous code. With one code in "Dear {X}," the pieces are "Dear ", the value and ",".
void Salutation(char* out, const TagCustVend* record, const FormAgingBlock* aging, const TagColumnVar& e) {
  const std::string description = Description(e);
  char text[kFormValueSize];
  PkTextCopy(text, sizeof text, description.c_str());
  std::string result;
  int16_t position = 0, last = 0;
  for (;;) {
    int16_t start = 0, length = 0, error = 0;
    TagColumnVar found{};
    bool ok = FormCodeFind(0, &position, &start, &length, &error, text, &found);
    // The salutation inside its own description would never end.
    if (ok && found.group == kDictGroupCustVend && found.fieldNumber == kFieldSalutation) {
      ok = false;
      error = kCodeUnknown;
    }
    if (!ok) {
      // Error 0 means that there are no further codes. Any other error is reported, and the raw
      // description is printed instead of a half-replaced text.
      if (error == 0) break;
      char code[kCodeScanSize] = {};
      int16_t n = 0;
      FormCodeScan(start, &n, code, text);
      FormCodeError(1, error, 1, start, code);
      Copy(out, description);
      return;
    }
    char value[kFormValueSize];
    FormFieldCustVendValue(value, kSalutationRoom, record, aging, &found);
    result.append(text + last, size_t(start - last));
    // Trimmed, so that blanks from justification do not open gaps in the sentence.
    result += Trimmed(value);
    last = int16_t(start + length);
  }
  // Adds the text behind the last code. The min keeps the pointer inside the text even if that
  // code was reported as ending beyond it.
  result += text + std::min<size_t>(size_t(last), std::strlen(text));
  Copy(out, result);
}

// The terms discount percent of the document's terms code; 0 without one.
float TermsPercent(int16_t termsHandle, const TagBiPoHeader& header) {
  // A missing handle, a blank code and a failed read all count as no discount, and the footer then
  // shows the full net amount.
  if (termsHandle <= 0) return 0;
  const std::string code = Trimmed(std::string_view(header.termsCode, strnlen(header.termsCode, sizeof header.termsCode)));
  if (code.empty()) return 0;
  TermsRec terms{};
  if (CodeRead(termsHandle, code, kTermsCodeWidth, &terms, sizeof terms) != 0) return 0;
  return terms.discountPercent;
}

// Handles the line fields that need more than a read at an offset. The label fields print only
// when the value they accompany is present; otherwise they write nothing and rely on the caller
// having cleared the output.
void LineValue(char* out, int fractionMode, const TagBiPoDetail& line, const TagColumnVar& e) {
  const Source s{&line, sizeof line};
  switch (e.fieldNumber) {
    case 2:  // I_TXT
      // Copied into a string first, because a code that fills its field has no NUL for
      // PkTextIsBlank to stop at.
      if (!PkTextIsBlank(std::string(line.VendorProductCode, strnlen(line.VendorProductCode, sizeof line.VendorProductCode)).c_str()))
        LabelText(out, e);
      return;
    case 6: case 7: case 8: return FractionFormatted(out, s, e, fractionMode);
    case 9:  // B_TXT
      if (!PkIsZero(line.QtyBackOrdered, 4)) LabelText(out, e);
      return;
    case 11: {  // PRICE_D: the extended amount over the quantity in selling units
      double price = 0;
      const uint8_t kind = line.LineKind;
      // Lines of other kinds keep a price of 0.
      if (kind == kLineProduct || kind == kLineNonInventory || kind == kLineNegativeStock || kind == kLineService) {
        // Orders are priced on the quantity ordered, other documents on the quantity shipped.
        const double quantity = line.DocType == kDocTypeOrder ? line.QtyOrdered : line.QtyShipped;
        // Both divisors are tested here; if either is zero the price stays 0. With 24 shipped, a
        // selling fraction of 12 and an extended amount of 50.00, the quantity is 2 selling units
        // and the price 25.00.
        if (line.SellFraction != 0 && !PkIsZero(quantity, 4))
          price = line.ExtendedAmount / (quantity / double(line.SellFraction));
      }
      return Amount(out, price, e);
    }
    case 12: {  // @PRICE/MSR
      char price[64];
      PkNumberFormat(line.UnitPrice, 4, 0, price, sizeof price);
      const std::string measure = Trimmed(std::string_view(line.Measure, strnlen(line.Measure, sizeof line.Measure)));
      // Both parts are trimmed so that the slash sits tight between them. The entry's picture
      // plays no part in this field.
      return Copy(out, "@ " + Trimmed(price) + "/" + measure);
    }
    case 14:  // %
      if (!PkIsZero(line.DiscountPct, 3)) LabelText(out, e);
      return;
    default: return Formatted(out, s, e, fractionMode);
  }
}

void FooterValue(char* out, int16_t termsHandle, const TagBiPoHeader& header, const TagColumnVar& e) {
  switch (e.fieldNumber) {
    case kFieldDiscountTotal: {
      const double percent = TermsPercent(termsHandle, header);
      // The discount is taken on the taxable total, not on the net. A net of 108.00 with a taxable
      // total of 100.00 and 2 percent prints 106.00.
      return Amount(out, header.netToPay - percent / 100.0 * header.taxableTotal2, e);
    }
    case kFieldTotalWeight: {
      // Converted here only: the caller's header keeps the stored weight.
      const std::string unit = std::string(header.weightUnit, strnlen(header.weightUnit, sizeof header.weightUnit));
      return Amount(out, WUnitConvert(unit.c_str(), header.totalWeight, -1), e);
    }
    default: return Formatted(out, Source{&header, sizeof header}, e);
  }
}

// Only the name, the contact and the two address lines are looked at. A ship-to with something in
// its other fields alone still counts as blank and gives way to the bill-to.
bool ShipToBlank(const TagBiPoHeader& h) {
  const AddressBlock& a = h.shipTo;
  for (const char* line : {a.name, a.contact, a.addressLine1, a.addressLine2})
    if (!PkTextIsBlank(std::string(line, strnlen(line, sizeof a.name)).c_str())) return false;
  return true;
}

// Every code of a form line, braces included, as the mask character.
void MaskCodes(char* line) {
  // The line keeps its length, so text behind a code stays in its column: in "AB {QTY} C" five
  // characters are masked and C remains at column 9. An opening brace without a closing one ends
  // the search and stays as text.
  for (char* open = std::strchr(line, '{'); open; open = std::strchr(open, '{')) {
    char* close = std::strchr(open, '}');
    if (!close) return;
    std::memset(open, char(kFormMask), size_t(close - open + 1));
    open = close + 1;
  }
}

// Returns the character to fill with, or 0 when the token prints as text. "---" gives '-', while
// "--" and "--=" give 0; a long enough mask run gives 'X'.
char RuleOf(const std::string& token, bool mask) {
  if (token.size() < size_t(kRuleMin)) return 0;
  if (mask) return 'X';
  for (char c : {'-', '='})
    if (token.find_first_not_of(c) == std::string::npos) return c;
  return 0;
}

void WriteToken(TagRepInfo* report, char* buffer, size_t column, std::string token, bool mask) {
  const char rule = RuleOf(token, mask);
  // Cut to leave room for the NUL in the shared token buffer, which the memcpy below fills without
  // a check of its own.
  if (token.size() > size_t(kFormTokenSize - 1)) token.resize(size_t(kFormTokenSize - 1));
  std::memcpy(buffer, token.c_str(), token.size() + 1);
  ReportField fields[2] = {};
  fields[0].type = 2;
  fields[0].column = int32_t(column);
  fields[0].width = int16_t(token.size());
  // A token of five characters gets the format "%-6s": left-justified, with one blank behind it.
  std::snprintf(fields[0].format, sizeof fields[0].format, "%%-%ds", int(token.size()) + 1);
  fields[0].value = buffer;
  fields[0].alignment = -2;
  if (rule) ReportWriteFieldFill(report, fields, 0, rule);
  else ReportWriteFields(report, fields, 0);
}

}  // namespace

void FormDateText(int32_t date, int format, char* out, size_t size) {
  if (!out || !size) return;
  // An unknown format number becomes 1, month/day/two-digit year, which also keeps the index into
  // kWidths in range.
  if (format < 1 || format > kDictDateFormats) format = 1;
  // Widths of the printed texts, indexed by format; entry 0 is not reached. "Jan. 05, 2024" in
  // format 3 is 13 characters, so a missing date takes up the same space as a real one.
  static const int kWidths[kDictDateFormats + 1] = {8, 8, 10, 13, 8, 10, 13, 8, 10, 13};
  if (date == 0) {
    std::string blanks(size_t(kWidths[format]), ' ');
    PkTextCopy(out, size, blanks.c_str());
    return;
  }
  int y = 0, m = 0, d = 0;
  PkDateSplit(date, &y, &m, &d);
  const char* month = DateMonthAbbr(date);
  char text[40];
  switch (format) {
    case 2: std::snprintf(text, sizeof text, "%02d/%02d/%04d", m, d, y); break;
    case 3: std::snprintf(text, sizeof text, "%s. %02d, %04d", month, d, y); break;
    case 4: std::snprintf(text, sizeof text, "%02d/%02d/%02d", d, m, y % 100); break;
    case 5: std::snprintf(text, sizeof text, "%02d/%02d/%04d", d, m, y); break;
    case 6: std::snprintf(text, sizeof text, "%02d %s., %04d", d, month, y); break;
    case 7: std::snprintf(text, sizeof text, "%02d/%02d/%02d", y % 100, m, d); break;
    case 8: std::snprintf(text, sizeof text, "%04d/%02d/%02d", y, m, d); break;
    case 9: std::snprintf(text, sizeof text, "%04d %s., %02d", y, month, d); break;
    default: std::snprintf(text, sizeof text, "%02d/%02d/%02d", m, d, y % 100); break;
  }
  PkTextCopy(out, size, text);
}

// The plain case, without rules for single fields. Reads are bounded by recordSize, so it must be
// the true size of the record.
int FormFieldText(char* out, int room, const void* record, size_t recordSize, const TagColumnVar* entry) {
  Clear(out);
  if (!out || !entry) return 1;
  Formatted(out, Source{record, recordSize}, *entry);
  TagColumnVar e = *entry;
  e.wordsOrFigures = ' ';  // no zero rule here
  Finish(out, room, e);
  return 1;
}

// Serves codes that belong to the page and not to a record. True means there is text to print; the
// page feed and the font changes act on the report at once and return false with an empty output.
bool FormFieldControl(char* out, int page, const TagColumnVar* entry, TagRepInfo* report) {
  Clear(out);
  if (!out || !entry) return false;
  switch (entry->fieldNumber) {
    case 1: FormDateText(PkToday(), entry->dateFormat, out, kFormValueSize); return true;
    case 2: {
      const std::time_t now = std::time(nullptr);
      std::tm t{};
      localtime_r(&now, &t);
      std::snprintf(out, kFormValueSize, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
      return true;
    }
    case 3: std::snprintf(out, kFormValueSize, "%d", page); return true;
    case 4: if (report) ReportNewPage(report); return false;
    case 5: if (report) ReportSetFont(report, kRepFontBody80); return false;
    case 6: if (report) ReportSetFont(report, kRepFontBody136); return false;
    default: return false;
  }
}

int FormFieldCustVendValue(char* out, int room, const TagCustVend* record, const FormAgingBlock* aging,
                           const TagColumnVar* entry) {
  Clear(out);
  if (!out || !entry) return 1;
  const TagColumnVar& e = *entry;
  // Without an aging block the amounts count as 0 and the dates print as blanks.
  const FormAgingBlock none{};
  const FormAgingBlock& a = aging ? *aging : none;
  // Dates come from the aging block alone, not from the customer record, so a date entry with
  // another number prints blank. They return before Finish because FormDateText already gives them
  // a fixed width.
  if (IsDate(e)) {
    const int32_t date = e.fieldNumber == 28 ? a.lastInvoiceDate
                         : e.fieldNumber == 29 ? a.lastPaymentDate
                         : e.fieldNumber == 30 ? a.closingDate
                                               : 0;
    FormDateText(date, e.dateFormat, out, kFormValueSize);
    return 1;
  }
  if (e.fieldNumber == kFieldSalutation) {
    Salutation(out, record, aging, e);
    return 1;
  }
  // The order must follow field numbers 21 to 27, since the number is the index: field 24 prints
  // amounts[3], the past due amount.
  const double amounts[] = {a.creditAvailable, a.totalBalance, a.currentDue, a.pastDue,
                            a.due1to30,        a.due31to60,    a.dueOver60};
  if (e.fieldNumber >= 21 && e.fieldNumber <= 27) Amount(out, amounts[e.fieldNumber - 21], e);
  else Formatted(out, Source{record, record ? sizeof *record : 0}, e);
  // Must come before Finish, so that a dropped mask is justified as an empty value.
  DropEmptyMask(out, kDictGroupCustVend, e.fieldNumber);
  Finish(out, room, e);
  return 1;
}

int FormFieldStatementValue(char* out, int room, const FormAgingBlock* aging, const StatementsPref* settings,
                            const TagOpenInvoice* item, const TagColumnVar* entry) {
  Clear(out);
  if (!out || !entry) return 1;
  const TagColumnVar& e = *entry;
  const Source itemSource{item, item ? sizeof *item : 0};
  if (IsDate(e)) {
    Dated(out, itemSource, e);
    return 1;
  }
  const FormAgingBlock none{};
  const FormAgingBlock& a = aging ? *aging : none;
  const char letter = item ? item->type : ' ';
  switch (e.fieldNumber) {
    case 3: {
      // Names are padded to ten characters so that a column of them lines up. A letter not listed
      // prints nothing.
      const char* text = letter == 'C'   ? "Credit    "
                         : letter == 'D' ? "Debit     "
                         : letter == 'F' ? "Fin. Chg. "
                         : letter == 'I' ? "Invoice   "
                         : letter == 'P' ? "Payment   "
                         : letter == 'T' ? "Discount  "
                                         : "";
      Copy(out, text);
      break;
    }
    // A zero letter would end the text after its first blank, so a blank takes its place.
    case 4: std::snprintf(out, kFormValueSize, " %c ", letter ? letter : ' '); break;
    case 10: {
      // Held in an int16_t because the formatter reads two bytes for kFormTypeInt.
      const int16_t days = a.daysPastDue;
      PkFormatTyped(&days, kFormTypeInt, Picture(e).c_str(), out, kFormValueSize);
      break;
    }
    case 11: Amount(out, a.balanceDue, e); break;
    case 15: Amount(out, a.totalBalance, e); break;
    case 16: Amount(out, a.currentDue, e); break;
    case 17: Amount(out, a.pastDue, e); break;
    case 18: Amount(out, a.due1to30, e); break;
    case 19: Amount(out, a.due31to60, e); break;
    case 20: Amount(out, a.dueOver60, e); break;
    // These two entries are read from the settings record, so their offsets count from its start
    // and not from that of the open invoice.
    case 21: case 22: Formatted(out, Source{settings, settings ? sizeof *settings : 0}, e); break;
    default: Formatted(out, itemSource, e); break;
  }
  Finish(out, room, e);
  return 1;
}

// The entry's group decides the source: line fields read the document line, the others the header.
// A missing record leaves the value empty but still passes through Finish.
int FormFieldBillingValue(char* out, int fractionMode, int room, int16_t termsHandle, const TagBiPoHeader* header,
                          const TagBiPoDetail* line, const TagColumnVar* entry) {
  Clear(out);
  if (!out || !entry) return 1;
  const TagColumnVar& e = *entry;
  const Source headerSource{header, header ? sizeof *header : 0};
  // Tested before the group, so a date is read from the header whichever group its entry belongs
  // to.
  if (IsDate(e)) {
    Dated(out, headerSource, e);
    return 1;
  }
  switch (e.group) {
    case kDictGroupDocHeader:
      if (e.fieldNumber == kFieldDocNumber && header) DocNumberTrimZeros(header, out);
      else Formatted(out, headerSource, e);
      break;
    case kDictGroupDocLine:
      if (line) LineValue(out, fractionMode, *line, e);
      break;
    case kDictGroupDocFooter:
      if (header) FooterValue(out, termsHandle, *header, e);
      break;
    default:
      Formatted(out, headerSource, e);
      DropEmptyMask(out, e.group, e.fieldNumber);
      break;
  }
  Finish(out, room, e);
  return 1;
}

int FormFieldAddressValue(char* out, int room, const TagBiPoHeader* header, const TagColumnVar* entry) {
  Clear(out);
  if (!out || !entry || !header) return 1;
  const TagColumnVar& e = *entry;
  // The ship-to block may be overwritten below, so the work is done on a copy and the caller's
  // header stays as it was.
  TagBiPoHeader copy = *header;
  if (IsDate(e)) {
    Dated(out, Source{&copy, sizeof copy}, e);
    return 1;
  }
  // Copying the bill-to over the ship-to lets the entry's own offset find it. Modes N and R do
  // this even when a ship-to is filled in; other modes only when it is blank.
  if (e.fieldNumber >= kFieldShipToFirst &&
      (copy.shipToMode == 'N' || copy.shipToMode == 'R' || ShipToBlank(copy)))
    copy.shipTo = copy.billTo;
  Formatted(out, Source{&copy, sizeof copy}, e);
  DropEmptyMask(out, e.group, e.fieldNumber);
  Finish(out, room, e);
  return 1;
}

// Leaves the text unjustified, because FormFieldValue runs Finish after calling this. A direct
// caller has to do that itself if the text must fit a room.
int FormBomDetailValue(char* out, int fractionMode, int room, const TagAssmHeader* header,
                       const TagAssmDetail* component, const TagColumnVar* entry) {
  Clear(out);
  if (!out || !entry || !component) return 0;
  const Source s{component, sizeof *component};
  switch (entry->fieldNumber) {
    // These quantities print with their fraction whatever type the entry declares.
    case 2: case 3: case 4: case 5: FractionFormatted(out, s, *entry, fractionMode); break;
    case 7:
      if (!PkTextIsBlank(std::string(component->ComponentCode, strnlen(component->ComponentCode, sizeof component->ComponentCode)).c_str()))
        LabelText(out, *entry);
      break;
    default: Formatted(out, s, *entry, fractionMode); break;
  }
  return 0;
}

int FormFieldValue(char* out, int fractionMode, int room, const TagAssmHeader* header, const TagAssmDetail* component,
                   const TagColumnVar* entry) {
  Clear(out);
  if (!out || !entry) return 1;
  const TagColumnVar& e = *entry;
  const Source headerSource{header, header ? sizeof *header : 0};
  if (e.group == kDictGroupBomHeader) {
    if (IsDate(e)) {
      Dated(out, headerSource, e);
      return 1;
    }
    if (e.fieldNumber == 4) FractionFormatted(out, headerSource, e, fractionMode);
    else Formatted(out, headerSource, e, fractionMode);
  } else if (e.group == kDictGroupBomDetail) {
    // A null component is harmless here: the call returns with the output cleared, and Finish then
    // handles an empty value.
    FormBomDetailValue(out, fractionMode, room, header, component, entry);
  }
  Finish(out, room, e);
  return 1;
}

void FormValueWrite(TagRepInfo* report, const char* text, int column, int alignment, int type) {
  if (!report || !text) return;
  ReportField fields[2] = {};
  // The value is already text, so any type other than the logo is written as a string.
  fields[0].type = type == kFormTypeLogo ? kFormTypeLogo : kFormTypeString;
  std::memcpy(fields[0].format, "%s", 3);
  fields[0].column = column;
  fields[0].width = int16_t(std::strlen(text));
  fields[0].value = text;
  fields[0].alignment = alignment;
  ReportWriteFields(report, fields, 0);
}

// Returns 1 when tokens were written, and 0 for a null or blank line or when the buffer cannot be
// had. Placing each token at its starting column keeps the form's spacing without printing the
// blanks.
int FormLineWrite(TagRepInfo* report, const char* line) {
  if (!report || !line) return 0;
  const std::string text(line, strnlen(line, kFormLineMax));
  if (text.find_first_not_of(' ') == std::string::npos) return 0;
  char* buffer = static_cast<char*>(PkMemGet(1, kFormTokenSize));
  if (!buffer) return 0;
  // The cast matters where char is signed: a mask code above 127 would otherwise compare as a
  // negative number.
  const auto mask = [](char c) { return static_cast<unsigned char>(c) == kFormMask; };
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    const size_t start = i;
    // Text and mask separate even without a blank between them: "Total:" directly followed by a
    // masked code gives tokens at columns 0 and 6. Masks that touch form one token.
    const bool masked = mask(text[i]);
    if (masked) {
      while (i < text.size() && mask(text[i])) ++i;
    } else {
      while (i < text.size() && text[i] != ' ' && !mask(text[i])) ++i;
    }
    std::string token = text.substr(start, i - start);
    // Hard blanks keep words together while the line is split and become ordinary blanks only now.
    // Replacing them earlier would break the token apart.
    if (!masked) std::replace(token.begin(), token.end(), char(kFormHardBlank), ' ');
    WriteToken(report, buffer, start, token, masked);
  }
  PkMemFree(buffer);
  return 1;
}

// Prints from the file's current position until a read returns something other than kPkTextOk, or
// until the user aborts.
int FormPrintPattern(TagRepInfo* report, int formFile) {
  if (!report) return 1;
  char line[kFormLineMax + 1];
  char keyRecord[32];
  while (PkTextFileReadLine(formFile, line) == kPkTextOk) {
    if (ReportCheckAbort(keyRecord)) break;
    // An empty line prints nothing but is still fed below, so the pattern keeps the height of the
    // form.
    if (line[0]) {
      MaskCodes(line);
      FormLineWrite(report, line);
    }
    ReportLineFeed(report, 1);
  }
  return 1;
}

// Opens the file before starting any output, so a missing form gives a message and no empty
// report. The result is 0 whether or not anything was printed.
int FormPatternPrint(TagRepInfo* report, int laserFlag, const char* formFile) {
  char path[kFormPathSize];
  if (!report || !FormFilePathOf(formFile, path, sizeof path)) return 0;
  int handle = -1;
  const int opened = PkTextFileOpen(&handle, path, kPatternLineLength);
  if (opened != kPkTextOk) {
    MsgShow(opened == kPkTextMissing ? kMsgFormFileMissing : kMsgFormFileUnreadable, kMsgOwnHelp);
    return 0;
  }
  // ReportEnd belongs only to an output that did start, while the file is closed either way.
  if (ReportOutputStart(report, "Custom Format") == 1) {
    // A laser pattern prints on its compiled form or not at all.
    if (laserFlag && !LaserFormStart(report, formFile)) report->failed = 1;
    else FormPrintPattern(report, handle);
    ReportEnd(report);
  }
  PkTextFileClose(handle);
  return 0;
}

int FormPrintCustom(int laserFlag, const char* formFile, int wideFlag) {
  TagRepInfo report;
  std::memset(static_cast<void*>(&report), 0, sizeof report);
  report.lineWidth = 80;
  report.lineSpacing = 6;
  report.wide = uint8_t(wideFlag ? 1 : 0);
  // The report gets the address of this list and no count, so the list ends with -1.
  static const int32_t kFonts[] = {kRepFontBody136, kRepFontBody80, -1};
  report.layoutFonts = kFonts;
  return FormPatternPrint(&report, laserFlag, formFile);
}
