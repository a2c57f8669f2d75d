// Selection ranges.
#include "reports/writer/selrange.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "panelkit/util.h"

namespace {

// The whole field is cleared first, so nothing of a longer earlier text remains. The text must
// therefore not lie inside the field being set.
void Put(char* field, size_t width, const char* text) {
  std::memset(field, 0, width);
  if (text) std::memcpy(field, text, strnlen(text, width - 1));
}

// Null and empty count as blank. Only the space does, so a tab makes the text not blank.
bool Blank(const char* text) {
  if (!text) return true;
  for (; *text; ++text)
    if (*text != ' ') return false;
  return true;
}

// Changes only a to z and does not ask the locale, so other bytes compare by their value.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// strcmp of the two texts with ASCII letters compared as capitals.
int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(Upper(a[i]));
    const unsigned char y = static_cast<unsigned char>(Upper(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // When one text begins the other, the shorter sorts first: "AB" comes before "abc".
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// The view points into the field and is valid only as long as the field is. A field without a NUL
// ends at its width.
std::string_view Text(const char* field, size_t width) { return {field, strnlen(field, width)}; }

// A length of 0 or less gives an empty text instead of turning into a huge size.
std::string_view FieldText(const SelRange& r, const uint8_t* value) {
  return Text(reinterpret_cast<const char*>(value), static_cast<size_t>(r.fieldLength > 0 ? r.fieldLength : 0));
}

// Copies the bytes because a field can lie at any offset in a record, where a direct read might
// not be aligned.
template <typename T>
T Read(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

// A new range has both sides open, so RangeTest accepts any record until bounds are set.
int RangeInit(SelRange* range) {
  if (!range) return 0;
  std::memset(static_cast<void*>(range), 0, sizeof *range);
  range->lowerOpen = 1;
  range->upperOpen = 1;
  range->mode = kRangeModeRange;
  return 0;
}

int RangeSetName(SelRange* range, const char* text) {
  if (range) Put(range->name, sizeof range->name, text);
  return 0;
}

int RangeSetFieldId(SelRange* range, int32_t id) {
  if (range) range->fieldId = id;
  return 0;
}

// Comes before RangeSetBounds, which needs the field type to decide whether a bound is open.
int RangeSetField(SelRange* range, const SelRangeFieldSpec* spec) {
  if (!range || !spec) return 0;
  // One byte longer than the name in the spec, so that a name filling its whole field still ends
  // in a NUL.
  char name[kRangeNameSize + 1] = {};
  std::memcpy(name, spec->name, kRangeNameSize);
  Put(range->name, sizeof range->name, name);
  range->fieldId = spec->fieldId;
  range->fieldOffset = spec->offset;
  range->fieldLength = spec->length;
  range->fieldType = spec->type;
  // Bounds are parsed by field type, so an earlier parse no longer counts.
  range->prepared = 0;
  return 0;
}

int RangeSetBounds(SelRange* range, const char* lower, const char* upper) {
  if (!range) return 0;
  // A date bound is open when its text gives no date; for other types only a blank text leaves it
  // open.
  auto open = [&](const char* text) {
    if (range->fieldType == kRangeDate) return !text || PkDateFromText(text) == 0;
    return Blank(text);
  };
  range->lowerOpen = open(lower) ? 1 : 0;
  range->upperOpen = open(upper) ? 1 : 0;
  // An open side stores a word in place of the bound. RangeBoundClear turns such a word back into
  // an empty text.
  Put(range->lower, sizeof range->lower, range->lowerOpen ? "FIRST" : lower);
  Put(range->upper, sizeof range->upper, range->upperOpen ? "LAST " : upper);
  range->mode = kRangeModeRange;
  // New bounds are parsed again.
  range->prepared = 0;
  return 0;
}

int RangeSetMatch(SelRange* range, const char* text) {
  if (!range) return 0;
  Put(range->match, sizeof range->match, text);
  range->mode = kRangeModeMatch;
  // Judged on the stored text, after it has been cut to the field.
  range->matchBlank = Blank(range->match) ? 1 : 0;
  return 0;
}

// Turns the bound texts into numbers once, so testing many records does not parse them again.
// Character and text fields compare the texts directly and need nothing here.
int RangePrepare(SelRange* range) {
  if (!range || range->prepared) return 0;
  const char* lo = range->lower;
  const char* hi = range->upper;
  switch (range->fieldType) {
    case kRangeDate:
      range->dateBounds[0] = range->lowerOpen ? 0 : PkDateFromText(lo);
      range->dateBounds[1] = range->upperOpen ? kRangeOpenUpperLong : PkDateFromText(hi);
      break;
    case kRangeInt:
      // Parsing stops at the first character that is no digit: "12abc" gives 12, and a text
      // without a number gives 0.
      range->intBounds[0] = range->lowerOpen ? 0 : static_cast<int32_t>(std::strtol(lo, nullptr, 10));
      range->intBounds[1] = range->upperOpen ? kRangeOpenUpperInt : static_cast<int32_t>(std::strtol(hi, nullptr, 10));
      break;
    case kRangeLong:
      range->longBounds[0] = range->lowerOpen ? 0 : static_cast<int32_t>(std::strtol(lo, nullptr, 10));
      range->longBounds[1] = range->upperOpen ? kRangeOpenUpperLong : static_cast<int32_t>(std::strtol(hi, nullptr, 10));
      break;
    case kRangeFloat:
      // Open sides are parsed as well. Their words give 0, which does no harm because RangeTest
      // goes by the open flags.
      range->floatBounds[0] = std::strtof(lo, nullptr);
      range->floatBounds[1] = std::strtof(hi, nullptr);
      break;
    case kRangeDouble:
    case kRangeDouble2:
      range->doubleBounds[0] = std::strtod(lo, nullptr);
      range->doubleBounds[1] = std::strtod(hi, nullptr);
      break;
    default:
      break;
  }
  range->prepared = 1;
  return 0;
}

// Both bounds belong to the range: with 10 and 20, the values 10 and 20 pass and 21 does not. A
// null record fails.
bool RangeTest(SelRange* range, const void* record) {
  if (!range || !record) return false;
  if (range->mode == kRangeModeMatch) {
    if (range->matchBlank) return true;
  } else if (range->lowerOpen && range->upperOpen) {
    return true;
  }
  RangePrepare(range);
  // The range keeps pointers into the caller's record, which it does not own; they hold only as
  // long as that record.
  range->record = static_cast<const uint8_t*>(record);
  range->fieldValue = range->record + range->fieldOffset;
  const uint8_t* v = range->fieldValue;
  // An open side starts out as met, so its bound is not looked at below.
  bool lower = range->lowerOpen != 0, upper = range->upperOpen != 0;
  switch (range->fieldType) {
    case kRangeChar: {
      // Characters compare as signed, so bytes from 0x80 up sort below the ASCII ones.
      // RangeIsValid uses the same order.
      const auto c = static_cast<signed char>(v[0]);
      if (!lower) lower = static_cast<signed char>(range->lower[0]) <= c;
      if (!upper) upper = c <= static_cast<signed char>(range->upper[0]);
      break;
    }
    case kRangeText: {
      const std::string_view t = FieldText(*range, v);
      if (!lower) lower = CompareNoCase(Text(range->lower, sizeof range->lower), t) <= 0;
      if (!upper) upper = CompareNoCase(t, Text(range->upper, sizeof range->upper)) <= 0;
      break;
    }
    case kRangeDate:
    case kRangeInt:
    case kRangeLong: {
      // The three types all read four bytes and differ only in which pair of bounds they use.
      const int32_t x = Read<int32_t>(v);
      const int32_t* b = range->fieldType == kRangeDate ? range->dateBounds
                         : range->fieldType == kRangeInt ? range->intBounds
                                                         : range->longBounds;
      if (!lower) lower = b[0] <= x;
      if (!upper) upper = x <= b[1];
      break;
    }
    case kRangeFloat: {
      const float x = Read<float>(v);
      if (!lower) lower = range->floatBounds[0] <= x;
      if (!upper) upper = x <= range->floatBounds[1];
      break;
    }
    case kRangeDouble:
    case kRangeDouble2: {
      const double x = Read<double>(v);
      if (!lower) lower = range->doubleBounds[0] <= x;
      if (!upper) upper = x <= range->doubleBounds[1];
      break;
    }
    // For a type not listed a closed side stays unmet, so the record fails.
    default:
      break;
  }
  return lower && upper;
}

// Compares only the range's field in the two records, with the same type rules as RangeTest. A
// null argument or an unlisted type counts as unchanged.
int RangeFieldChanged(const SelRange* range, const void* previous, const void* record) {
  if (!range || !previous || !record) return 0;
  const uint8_t* a = static_cast<const uint8_t*>(previous) + range->fieldOffset;
  const uint8_t* b = static_cast<const uint8_t*>(record) + range->fieldOffset;
  switch (range->fieldType) {
    case kRangeChar:
      return a[0] != b[0] ? 1 : 0;
    case kRangeText:
      // A change of case alone is no change: "Smith" and "SMITH" are equal here.
      return CompareNoCase(FieldText(*range, a), FieldText(*range, b)) != 0 ? 1 : 0;
    case kRangeDate:
    case kRangeInt:
    case kRangeLong:
      return Read<int32_t>(a) != Read<int32_t>(b) ? 1 : 0;
    case kRangeFloat:
      return Read<float>(a) != Read<float>(b) ? 1 : 0;
    case kRangeDouble:
    case kRangeDouble2:
      // Doubles are compared through PkEqual, while floats above need to be exactly equal.
      return PkEqual(Read<double>(a), Read<double>(b)) ? 0 : 1;
    default:
      return 0;
  }
}

bool RangeIsValid(SelRange* range) {
  if (!range) return false;
  // A blank match text is not valid here, although RangeTest lets records pass with it.
  if (range->mode == kRangeModeMatch) return !range->matchBlank;
  // A range with an open side cannot have its bounds the wrong way round.
  if (range->lowerOpen || range->upperOpen) return true;
  // Forces a new parse, so the answer rests on the bound texts as they are now.
  range->prepared = 0;
  RangePrepare(range);
  switch (range->fieldType) {
    case kRangeChar:
      return static_cast<signed char>(range->lower[0]) <= static_cast<signed char>(range->upper[0]);
    case kRangeText:
      return CompareNoCase(Text(range->lower, sizeof range->lower), Text(range->upper, sizeof range->upper)) <= 0;
    case kRangeDate:
      return range->dateBounds[0] <= range->dateBounds[1];
    case kRangeInt:
      return range->intBounds[0] <= range->intBounds[1];
    case kRangeLong:
      return range->longBounds[0] <= range->longBounds[1];
    case kRangeFloat:
      return range->floatBounds[0] <= range->floatBounds[1];
    case kRangeDouble:
    case kRangeDouble2:
      return range->doubleBounds[0] <= range->doubleBounds[1];
    default:
      return true;
  }
}

// Case and surrounding blanks do not matter: " first " is emptied, "FIRSTS" stays. The work is
// done on a copy, so any other text keeps its case and blanks.
void RangeBoundClear(char* text) {
  if (!text) return;
  std::string copy(text, strnlen(text, 999));
  for (char& c : copy) c = Upper(c);
  const size_t b = copy.find_first_not_of(' ');
  copy = b == std::string::npos ? std::string() : copy.substr(b, copy.find_last_not_of(' ') - b + 1);
  if (copy == "FIRST" || copy == "LAST") text[0] = 0;
}
