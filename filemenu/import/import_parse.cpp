/*
 * Turns text into record bytes and layout text into field numbers, and back. For an import line,
 * ImportLineFields takes one text per descriptor from ImportTokenize, converts it and stores it at
 * the descriptor's offset; ImportFieldsMerge later moves just those fields into a stored record.
 * For layouts, ImportLayoutScan reads the type and then number after number, handing each to a
 * callback, and ImportLayoutText writes the same format. Nothing is kept between calls: the
 * reading position, the record and the notes belong to the caller.
 */
#include "import/import_parse.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "panelkit/text.h"
#include "panelkit/util.h"

namespace {

constexpr int kNumberTextMax = 60;  // longer number texts are refused
constexpr int kDateTextMax = 10;
constexpr int kLayoutNumberMax = 10;

// The test of c comes first because strchr also finds a string's terminator, which would make the
// end of a line count as a delimiter.
bool In(char c, const char* set) { return c && set && std::strchr(set, c); }

// The text cut to kNumberTextMax characters and trimmed of white space;
// false when it had to be cut.
bool NumberText(const char* text, char* out) {
  // The output needs room for 61 bytes. The length is judged before trimming, so surrounding
  // blanks count towards the 60 characters.
  const size_t n = text ? std::strlen(text) : 0;
  const size_t take = n > size_t(kNumberTextMax) ? size_t(kNumberTextMax) : n;
  if (take) std::memcpy(out, text, take);
  out[take] = 0;
  PkTextNormalize(out, kPkTrimSpace);
  return n <= size_t(kNumberTextMax);
}

// A whole number read from trimmed text and whether it prints back the same.
template <typename T>
int ParseWhole(T* out, const char* text) {
  char t[kNumberTextMax + 1];
  NumberText(text, t);
  // "40000" read as a short wraps to -25536, which does not print back as "40000", so it is
  // refused. The same comparison refuses "007", "+5" and "1.0".
  const long long wide = std::strtoll(t, nullptr, 10);
  // Out of range wraps as the stored width does; printing back catches it.
  const T value = static_cast<T>(wide);
  // Stored even when the text is refused; callers must go by the result, not by the value.
  if (out) *out = value;
  char back[32];
  std::snprintf(back, sizeof back, "%lld", static_cast<long long>(value));
  // An empty text is no whole number here, whereas ParseReal accepts it as 0.
  return *t && std::strcmp(back, t) == 0;
}

int ParseReal(double* out, const char* text) {
  char t[kNumberTextMax + 1];
  const bool whole = NumberText(text, t);
  const double value = *t ? std::strtod(t, nullptr) : 0.0;
  if (out) *out = value;
  // strtod also understands forms such as "1e5"; ImportIsNumber limits the text to a sign, digits
  // and one point.
  return whole && ImportIsNumber(t);
}

int32_t Int32At(const uint8_t* record, int offset) {
  int32_t v = 0;
  // Copied byte by byte because a field's offset need not be aligned for an int32.
  std::memcpy(&v, record + offset, sizeof v);
  return v;
}

bool Fits(int offset, int bytes, int recordLength) {
  // Subtracting from the record length avoids an overflow with a large offset. In a record of 795
  // bytes an 8-byte field fits at 787 but not at 788. A width of 0, given for unknown types, does
  // not fit anywhere.
  return offset >= 0 && bytes > 0 && offset <= recordLength - bytes;
}

// True for a quantity whose units factor, a 4-byte integer, lies inside the same record. A
// fraction without one is handled as a plain double.
bool HasCompanion(const DictFieldDesc& f, int recordLength) {
  return f.type == kLookFraction && f.assocOffset >= 0 && Fits(f.assocOffset, 4, recordLength);
}

// A quantity typed in the form a units factor shows, into single units.
bool QuantityConvert(const char* text, int32_t factor, double* units) {
  return PkQtyParse(text, factor, units, 0) == kPkQtyOk;
}

// The text a quantity was typed as, given the factor it was read with.
std::string QuantityText(double units, int32_t factor) {
  char buf[64];
  // Factors below 2 have no units to split, so the number is printed plainly and shortened:
  // 12.5000 becomes "12.5" and 3.0000 becomes "3".
  if (factor >= 2) {
    PkQtyFormat(units, factor, "%30.4fF", buf, sizeof buf, 0);
    PkTextTrim(buf);
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%.4f", units);
  std::string t = buf;
  if (t.find('.') != std::string::npos) {
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
  }
  return t;
}

// One field's text into the record; false when it does not convert. A text
// cut to its field's width leaves what did not fit in *dropped.
bool Convert(const DictFieldDesc& f, const char* text, uint8_t* record, std::string* dropped) {
  // The caller has already checked with Fits that the whole field lies within the record.
  uint8_t* at = record + f.offset;
  switch (f.type) {
    case kLookChar: {
      char c = text[0];
      if (f.flags & kDictFlagUpper) c = char(std::toupper(static_cast<unsigned char>(c)));
      *at = uint8_t(c);
      return true;
    }
    case kLookText: {
      const int width = ImportFieldWidth(f);
      char buf[kImportFieldTextMax + 1];
      PkTextCopy(buf, sizeof buf, text);
      // Trailing blanks go before the length is compared, so they are not reported as cut text.
      PkTextNormalize(buf, kPkTrimTrailing);
      if (std::strlen(buf) > size_t(width)) {
        if (dropped) *dropped = buf + width;
        buf[width] = 0;
      }
      if (f.flags & kDictFlagUpper) PkTextUpper(buf);
      const size_t n = std::strlen(buf);
      std::memcpy(at, buf, n);
      // The record's text is padded with blanks to its full width; no terminator is written here.
      std::memset(at + n, ' ', size_t(width) - n);
      return true;
    }
    case kLookDate:
    case kLookExtDate: {
      int32_t v = 0;
      const int ok = ImportParseDate(&v, text);
      // The value is stored even when the conversion fails, so an unreadable date leaves -1 in the
      // record. The numeric cases below store their result in the same way.
      std::memcpy(at, &v, sizeof v);
      return ok;
    }
    case kLookUChar:
      *at = uint8_t(std::strtol(text, nullptr, 10));
      return true;
    case kLookShort:
    case kLookUShort: {
      int16_t v = 0;
      const int ok = ImportParseShort(&v, text);
      std::memcpy(at, &v, sizeof v);
      return ok;
    }
    case kLookLong:
    case kLookULong: {
      int32_t v = 0;
      const int ok = ImportParseLong(&v, text);
      std::memcpy(at, &v, sizeof v);
      return ok;
    }
    case kLookFloat: {
      float v = 0;
      const int ok = ImportParseFloat(&v, text);
      std::memcpy(at, &v, sizeof v);
      return ok;
    }
    case kLookDouble:
    case kLookFraction: {
      double v = 0;
      const int ok = ImportParseDouble(&v, text);
      std::memcpy(at, &v, sizeof v);
      return ok;
    }
    default:
      return true;
  }
}

}  // namespace

// Copies one field to out, which needs maximum + 1 bytes, and returns its length; a maximum of 0
// or less means no limit. The position ends up behind the delimiter, ready for the next call. With
// comma and double quote, the text "a ""b"", c",5 gives a "b", c and leaves 5 to be read.
int ImportTokenize(char* out, const char* text, const char* delimiters, const char* quotes, int maximum,
                   char* delimiterOut, char* quoteOut, int* position) {
  int pos = position ? *position : 0;
  int n = 0;
  char found = 0, quote = 0;
  // A quote opens a quoted field only as its first character; elsewhere it is ordinary text.
  if (In(text[pos], quotes)) quote = text[pos++];
  bool inside = quote != 0;
  for (;;) {
    const char c = text[pos];
    if (!c) break;
    if (inside && c == quote) {
      if (text[pos + 1] != quote) {  // the closing quote
        // Text between the closing quote and the delimiter is still added to the field.
        inside = false;
        ++pos;
        continue;
      }
      if (maximum > 0 && n >= maximum) break;
      out[n++] = quote;  // a doubled quote stands for one
      pos += 2;
      continue;
    }
    if (!inside && In(c, delimiters)) {
      found = c;
      ++pos;
      break;
    }
    // The delimiter is tested first, so a field of exactly maximum characters is complete. A
    // longer one stops here with no delimiter found and text left at the position, which is how
    // callers recognise it.
    if (maximum > 0 && n >= maximum) break;
    out[n++] = c;
    ++pos;
  }
  out[n] = 0;
  if (delimiterOut) *delimiterOut = found;
  if (quoteOut) *quoteOut = quote;
  if (position) *position = pos;
  return n;
}

// No text at all passes, so a blank field reads as zero. At least one digit is needed otherwise:
// "-" and "." fail, ".5" and "5." pass.
bool ImportIsNumber(const char* text) {
  if (!text || !*text) return true;
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  int digits = 0, points = 0;
  for (; *p; ++p) {
    if (*p == '.') {
      if (++points > 1) return false;
    } else if (*p >= '0' && *p <= '9') {
      ++digits;
    } else {
      return false;
    }
  }
  return digits > 0;
}

int ImportParseShort(int16_t* out, const char* text) { return ParseWhole(out, text); }
int ImportParseInt(int32_t* out, const char* text) { return ParseWhole(out, text); }
int ImportParseLong(int32_t* out, const char* text) { return ParseWhole(out, text); }

int ImportParseDouble(double* out, const char* text) { return ParseReal(out, text); }

int ImportParseFloat(float* out, const char* text) {
  double v = 0;
  int ok = ParseReal(&v, text);
  // A value beyond the single-precision range cannot be stored as it is.
  if (!(std::fabs(v) <= double(FLT_MAX))) {
    // The negated test also leads here for a NaN, which strtod makes of the text "nan".
    ok = 0;
    v = 0;
  }
  if (out) *out = static_cast<float>(v);
  return ok;
}

int ImportParseDate(int32_t* out, const char* text) {
  char t[kNumberTextMax + 1];
  const bool whole = NumberText(text, t);
  int32_t v = 0;
  bool ok = whole && std::strlen(t) <= size_t(kDateTextMax);
  if (ok && *t) {
    v = PkDateFromText(t);
    // 0 is kept for a blank date, which is accepted; a text that gives no date becomes -1 and is
    // refused.
    if (!v) v = -1;
  } else if (!ok) {
    v = -1;
  }
  if (out) *out = v;
  return ok && v != -1;
}

// Bytes the field takes up in the record. A text's width comes from its display format and is held
// to 254, which Convert's buffer relies on. 0 means that the field cannot be stored, and Fits then
// turns it away.
int ImportFieldWidth(const DictFieldDesc& field) {
  switch (field.type) {
    case kLookChar:
    case kLookUChar:
      return 1;
    case kLookText: {
      char format[sizeof field.format + 1] = {};
      std::memcpy(format, field.format, sizeof field.format);
      const int w = PkFormatWidth(format);
      return w > 0 ? (w > kImportFieldTextMax ? kImportFieldTextMax : w) : 0;
    }
    case kLookShort:
    case kLookUShort:
      return 2;
    case kLookDate:
    case kLookLong:
    case kLookULong:
    case kLookFloat:
    case kLookExtDate:
      return 4;
    case kLookDouble:
    case kLookFraction:
      return 8;
    default:
      return 0;
  }
}

// Splits a line and fills the record. A line of the wrong shape returns its message at once, with
// the fields before that point already stored. A field that does not convert does not stop the
// line: the result is still 0, and the caller has to look at badIndex.
int ImportLineFields(const char* line, const char* delimiter, const char* quote, const DictFieldDesc* fields,
                     int count, uint8_t* record, int recordLength, int32_t* badIndex, char* badText,
                     std::vector<ImportCut>* cuts) {
  if (badIndex) *badIndex = kImportNoBadField;
  if (badText) badText[0] = 0;
  if (cuts) cuts->clear();
  // A blank delimiter never ends a field: the whole line would be one.
  if (!delimiter || PkTextIsBlank(delimiter)) return kMsgImportTooManyFields;
  const char* quotes = quote && !PkTextIsBlank(quote) ? quote : "";
  if (!line) line = "";
  auto note = [&](int index, const char* text) {
    if (badIndex) *badIndex = index;
    if (badText) PkTextCopy(badText, kImportBadTextSize, text);
  };
  struct Later {
    int index;
    std::string text;
  };
  // Quantities wait until the other fields are stored, because their units factor may stand later
  // on the same line.
  std::vector<Later> quantities;
  int pos = 0;
  char text[kImportFieldTextMax + 1];
  for (int i = 0; i < count; ++i) {
    char found = 0, q = 0;
    ImportTokenize(text, line, delimiter, quotes, kImportFieldTextMax, &found, &q, &pos);
    // Tested before the count of fields, since a field that was cut short also comes back without
    // a delimiter.
    if (!found && line[pos]) return kMsgImportFieldTooLong;
    const bool last = i == count - 1;
    if (!last && !found) return kMsgImportTooFewFields;
    if (last && found) return kMsgImportTooManyFields;
    const DictFieldDesc& f = fields[i];
    // The field's text has been consumed by now, so skipping it keeps the following fields in
    // step.
    if (!Fits(f.offset, ImportFieldWidth(f), recordLength)) continue;
    if (HasCompanion(f, recordLength)) {
      quantities.push_back({i, text});
      continue;
    }
    std::string dropped;
    if (!Convert(f, text, record, &dropped)) note(i, text);
    if (cuts && !dropped.empty()) cuts->push_back({i, int32_t(std::strlen(text)), dropped});
  }
  for (const Later& l : quantities) {
    const DictFieldDesc& f = fields[l.index];
    double units = 0;
    // The factor is read from the record: the line's own value if the layout has that field,
    // otherwise what the caller put there before.
    const bool ok = QuantityConvert(l.text.c_str(), Int32At(record, f.assocOffset), &units);
    std::memcpy(record + f.offset, &units, sizeof units);
    // Quantities are noted after the other fields, so a bad one replaces an earlier note even if
    // it stands further left on the line.
    if (!ok) note(l.index, l.text.c_str());
  }
  return 0;
}

// Copies the layout's fields from the fresh record over the stored one; fields the layout does not
// name keep their stored values.
int ImportFieldsMerge(uint8_t* stored, const uint8_t* fresh, const DictFieldDesc* fields, int count,
                      int recordLength) {
  for (int i = 0; i < count; ++i) {
    const DictFieldDesc& f = fields[i];
    int bytes = ImportFieldWidth(f);
    // A text field takes its terminator along when the record holds it.
    if (f.type == kLookText && f.offset + bytes < recordLength) ++bytes;
    if (!Fits(f.offset, bytes, recordLength)) continue;
    std::memcpy(stored + f.offset, fresh + f.offset, size_t(bytes));
    if (!HasCompanion(f, recordLength)) continue;
    double units = 0;
    std::memcpy(&units, fresh + f.offset, sizeof units);
    // The fresh units were computed with the fresh record's factor. If the layout does not supply
    // the factor, the stored one applies, so the quantity is turned back into its typed form and
    // read again. Should that fail, the plain copy made above stays.
    const std::string typed = QuantityText(units, Int32At(fresh, f.assocOffset));
    const uint8_t* factorFrom = ImportLayoutHasOffset(f.assocOffset, fields, count) ? fresh : stored;
    if (QuantityConvert(typed.c_str(), Int32At(factorFrom, f.assocOffset), &units))
      std::memcpy(stored + f.offset, &units, sizeof units);
  }
  return 1;
}

int ImportLayoutHasField(int field, const DictFieldDesc* fields, int count) {
  for (int i = 0; i < count; ++i)
    if (fields[i].fieldNumber == field) return 1;
  return 0;
}

// Compares offsets instead of field numbers because a quantity knows its factor only by its place
// in the record.
int ImportLayoutHasOffset(int offset, const DictFieldDesc* fields, int count) {
  for (int i = 0; i < count; ++i)
    if (fields[i].offset == offset) return 1;
  return 0;
}

bool ImportLayoutHeaderRead(int type, const char* text, int* position) {
  char number[kLayoutNumberMax + 1];
  char found = 0;
  int pos = *position;
  // For type 22, "22:1,53,54." passes and moves the position to 3. On a refusal the caller's
  // position is left alone.
  ImportTokenize(number, text, ":", "", kLayoutNumberMax, &found, nullptr, &pos);
  int32_t value = 0;
  if (found != ':' || !ImportParseInt(&value, number) || value != type) return false;
  *position = pos;
  return true;
}

int ImportLayoutIdRead(int32_t* field, const char* text, int* position, bool* last) {
  char number[kLayoutNumberMax + 1];
  char found = 0;
  int pos = *position;
  ImportTokenize(number, text, ",.", "", kLayoutNumberMax, &found, nullptr, &pos);
  // A number cut at ten characters, or one the text ends without '.', is
  // refused rather than read in parts.
  if (!found) return 0;
  int32_t value = 0;
  // An empty number, as between the commas of "1,,2", is refused too. The outputs are set only
  // after this test.
  if (!ImportParseInt(&value, number)) return 0;
  *field = value;
  *last = found == '.';
  *position = pos;
  return 1;
}

// Hands each field number to take, which steers the scan: 0 goes on, -1 stops with success, and
// any other value stops and becomes the result. Text after the closing '.' is not looked at.
int ImportLayoutScan(int type, const char* text, const std::function<int(int32_t)>& take) {
  std::string t = text ? text : "";
  // Trimming works in place, so it is given a terminated copy of the caller's text.
  std::vector<char> buf(t.begin(), t.end());
  buf.push_back(0);
  PkTextNormalize(buf.data(), kPkTrimSpace);
  int pos = 0;
  if (!ImportLayoutHeaderRead(type, buf.data(), &pos)) return kMsgLayoutOtherType;
  if (std::strcmp(buf.data() + pos, ".") == 0) return 0;  // a layout of no field
  for (;;) {
    int32_t field = 0;
    bool last = false;
    if (!ImportLayoutIdRead(&field, buf.data(), &pos, &last)) return kMsgLayoutBadNumber;
    const int r = take(field);
    if (r == -1) return 0;
    if (r != 0) return r;
    if (last) return 0;
  }
}

int ImportLayoutParse(int type, const char* text, std::vector<int32_t>* fields) {
  std::vector<int32_t> got;
  const int r = ImportLayoutScan(type, text, [&](int32_t f) {
    got.push_back(f);
    return 0;
  });
  // Numbers collected before an error are discarded, so the caller gets a whole layout or none.
  if (fields) *fields = r == 0 ? got : std::vector<int32_t>{};
  return r;
}

// Type 22 with fields 1, 53 and 54 gives "22:1,53,54."; without fields it gives "22:.", which
// ImportLayoutScan accepts as a layout of no field.
std::string ImportLayoutText(int type, const std::vector<int32_t>& fields) {
  std::string t = std::to_string(type) + ":";
  for (size_t i = 0; i < fields.size(); ++i) t += std::to_string(fields[i]) + (i + 1 < fields.size() ? "," : "");
  return t + ".";
}

// An upper bound from the index of the last field: seven characters hold any int16 number with its
// separator, one such share is for the type, and one byte is for the terminator. A last index of 2
// gives 4 * 7 + 1 = 29.
int ImportLayoutTextSize(int lastIndex) { return (lastIndex + 2) * 7 + 1; }

int ImportLayoutDefaultName(int type, char* out) {
  const char* prefix = nullptr;
  switch (type) {
    case kImportCustomers: prefix = "CUS"; break;
    case kImportVendors: prefix = "VEN"; break;
    case kImportProducts: prefix = "PRD"; break;
    case kImportServices: prefix = "SER"; break;
    case kImportAssets: prefix = "AST"; break;
    default:
      out[0] = 0;
      return 0;
  }
  // out must hold 13 bytes: "CUSIMPDF.IPT" is twelve characters and a terminator.
  std::snprintf(out, 13, "%sIMPDF.IPT", prefix);
  return 1;
}

int ImportPathStripExt(char* path) {
  if (!path || !*path) return 0;
  // The search starts at the second character, so a name such as ".IPT" is not reduced to nothing.
  char* dot = std::strrchr(path + 1, '.');
  if (!dot) return 0;
  *dot = 0;
  return 1;
}

// Splits in place: "/data/X.IPT" leaves "/data/" in path and "X.IPT" in name. Without a separator
// the whole text is the name and path becomes empty.
void ImportPathSplitName(char* name, size_t size, char* path) {
  char* cut = nullptr;
  for (char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') cut = p;
  if (!cut) {
    PkTextCopy(name, size, path);
    path[0] = 0;
    return;
  }
  // The name is copied first, because the next line overwrites its first character in path.
  PkTextCopy(name, size, cut + 1);
  cut[1] = 0;
}
