// The remap tables and the texts rewritten through them.
#include "convert/remap.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "import/import_context.h"
#include "import/import_parse.h"

namespace {

// Old field i (from 1) becomes entry i - 1 of its table.
constexpr int16_t kTable70[] = {1, 3, 75, 76, 74, 77, 94, 95, 15, 13, 78, 5, 14, 2, 4, 8, 11, 12, 6, 21, 60,
    47, 22, 61, 48, 23, 62, 49, 24, 63, 50, 25, 64, 51, 26, 65, 52, 27, 66, 53, 28, 67, 54, 29, 68, 55, 30, 69,
    56, 31, 70, 57, 32, 71, 58, 33, 72, 59, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 100, 108, 112,
    101, 109, 113, 102, 110, 114, 103, 111, 115, 104, 105, 106, 107, 10, 7, 93, 92, 87, 88, 91, 86, 90, 89, 96,
    97, 99, 98, 9, 79, 80, 81, 85, 84, 82, 83, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128,
    129, 130, 131, 132, 133, 134, 17, 18};
// Serves codes -2 and -3 alike, so an edit here changes both.
constexpr int16_t kTable71[] = {1, 53, 14, 55, 56, 25, 22, 10, 58, 54, 45, 47, 46, 44, 43, 65, 21, 6, 63, 18,
    30, 32, 30, 29, 28, 27, 26, 20, 19, 4, 61, 62, 13, 23, 24, 50, 52, 51, 49, 48, 35, 37, 36, 34, 33, 40, 42,
    41, 39, 7, 38, 59, 2, 11, 3, 60, 8, 9, 16, 5, 5};
constexpr int16_t kTable72[] = {1, 2, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116,
    117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, 128, 23, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61,
    62, 63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 24, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87,
    88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101, 102, 8, 10, 12, 14, 16, 18, 20, 22, 7, 9, 11, 13,
    15, 17, 19, 21, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
    48, 49, 50, 5};
constexpr int16_t kTable73[] = {1, 2, 8, 5, 6, 7, 4, 3};
constexpr int16_t kTable74[] = {1, 2, 11, 12, 16, 17, 25, 5, 46, 43, 41, 42, 71, 73, 72, 70, 69, 8, 33, 34, 38,
    37, 6, 7, 35, 44, 45, 87, 47, 18, 19, 20, 21, 22, 23, 76, 78, 77, 75, 74, 61, 63, 62, 60, 59, 52, 50, 49,
    51, 53, 36, 66, 68, 67, 65, 64, 39, 57, 55, 54, 56, 58, 26, 31, 14, 15, 10, 13, 9};
constexpr int16_t kTable75[] = {1, 2, 3, 12, 13, 4, 18, 20, 19, 17, 16, 14, 24, 22, 21, 23, 25, 8};
// Old fields 12 and 14 both become 5, so a new number can't be turned back into an old one by
// searching the table.
constexpr int16_t kTable76[] = {1, 16, 12, 17, 10, 9, 15, 2, 4, 6, 11, 5, 7, 5};
constexpr int16_t kTable77[] = {1, 2, 3, 9, 7, 6};
constexpr int16_t kTable78[] = {8, 2, 5, 34, 36, 11, 16, 7, 6, 31, 12, 1, 4, 28, 32, 10, 33, 19, 35};
constexpr int16_t kTable79[] = {1, 2, 6, 4, 3, 5, 13, 14, 23, 22, 26, 15, 16, 8, 9, 10, 24, 25, 17, 20, 19};
constexpr int16_t kTable80[] = {1, 4, 2, 3, 12, 13, 14, 8};

// Holds a pointer to one of the static arrays above and its entry count; nothing is copied or
// freed.
struct RemapTable {
  int code;
  const int16_t* numbers;
  int size;
};
// Takes the length from the array's own type, so adding an entry to a table needs no count changed
// elsewhere.
template <size_t N>
constexpr RemapTable Table(int code, const int16_t (&numbers)[N]) {
  return {code, numbers, static_cast<int>(N)};
}
constexpr RemapTable kTables[] = {
    Table(-1, kTable70),  Table(-2, kTable71),  Table(-3, kTable71),  Table(-4, kTable72),  Table(-5, kTable73),
    Table(-6, kTable74),  Table(-7, kTable75),  Table(-8, kTable76),  Table(-9, kTable76),  Table(-10, kTable77),
    Table(-11, kTable77), Table(-12, kTable78), Table(-13, kTable79), Table(-14, kTable80),
};

// Two files may share one code: 41 and 47 both give -7.
struct FileCode {
  int oldFile;
  int code;
};
// Code -13 (the fixed assets' layouts) has no older file.
constexpr FileCode kFileCodes[] = {{1, -1},  {19, -2}, {48, -3}, {46, -4},  {45, -5},  {38, -6},  {41, -7},
                                   {47, -7}, {5, -8},  {2, -9},  {11, -10}, {34, -11}, {42, -12}, {12, -14}};

constexpr int16_t kInt16Max = 32767;
constexpr int16_t kInt16Min = -32768;

}  // namespace

// A positive file number that isn't listed comes back positive and so matches no table, since all
// table codes are negative; its fields then pass through FieldIdRemap unchanged.
int FileRemapCode(int oldFile) {
  for (const FileCode& f : kFileCodes)
    if (f.oldFile == oldFile) return f.code;
  return oldFile;
}

// On a miss the size is set to 0 as well, so a loop over the table simply doesn't run. The size
// pointer may be null, and the table returned is static and must not be freed.
const int16_t* FieldRemapTable(int code, int* size) {
  for (const RemapTable& t : kTables)
    if (t.code == code) {
      if (size) *size = t.size;
      return t.numbers;
    }
  if (size) *size = 0;
  return nullptr;
}

// Fields count from 1. Under code -14, field 5 reads entry 4 of kTable80 and gives 12, while 0 and
// 9 lie outside its eight entries and come back as they are.
int FieldIdRemap(int code, int field) {
  int size = 0;
  const int16_t* table = FieldRemapTable(code, &size);
  if (!table || field < 1 || field > size) return field;
  return table[field - 1];
}

int ImportLayoutTypeMap(int oldType) {
  switch (oldType) {
    case 10: return kImportAssets;
    case 22: return kImportCustomers;
    case 42: return kImportProducts;
    case 47: return kImportServices;
    case 54: return kImportVendors;
    default: return 0;
  }
}

// Takes the mapped type, not the older one. Customers and vendors share one table.
int ImportLayoutRemapCode(int type) {
  switch (type) {
    case kImportAssets: return -13;
    case kImportCustomers:
    case kImportVendors: return -2;
    case kImportProducts: return -6;
    case kImportServices: return -7;
    default: return 0;
  }
}

int ImportLayoutTextParse(int* type, int length, int16_t* fields, int* count, const char* text) {
  *type = 0;
  *count = 0;
  int32_t number = 0;
  // Tells a written 0, which is a field, from an empty place between two commas, which is skipped.
  bool digits = false;
  bool negative = false;
  bool header = true;
  // Hands out the collected number with its sign, clamped to int16, and resets the state for the
  // next one.
  auto take = [&]() -> int16_t {
    const int32_t v = negative ? -number : number;
    number = 0;
    digits = negative = false;
    return static_cast<int16_t>(v > kInt16Max ? kInt16Max : v < kInt16Min ? kInt16Min : v);
  };
  // The length is tested before the byte is read, so an unterminated text is never read past its
  // end. A last number with no ',' or '.' after it is dropped: "22:3,-,5.7" gives type 22 and the
  // fields 3 and 5.
  for (int i = 0; i < length && text[i]; ++i) {
    const char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits = true;
      // The largest value reached is 32767 * 10 + 9 = 327679; later digits are then passed over.
      if (number <= kInt16Max) number = number * 10 + (c - '0');  // stays within int32, saturates below
    } else if (c == '-' && !digits) {
      negative = true;
    } else if (header && c == ':') {
      *type = digits ? take() : 0;
      // Needed when ':' comes without digits: take() has not run, and a lone '-' would otherwise
      // negate the first field.
      number = 0;
      digits = negative = false;
      header = false;
    } else if (!header && (c == ',' || c == '.')) {
      if (digits) {
        const int16_t v = take();
        // Fields past the limit are read but not stored, so the caller's array can't overflow.
        if (*count < kLayoutFieldsMax) fields[(*count)++] = v;
      }
      negative = false;
      if (c == '.') break;
    }
  }
  return 0;
}

// Keeps the number and order of the fields. Older type 42 with fields 3 and 4 becomes the products
// type with 11 and 12. Code 0 is tested here because FieldIdRemap would return the old numbers
// unchanged for it.
std::string ImportLayoutTextConvert(int oldType, const int16_t* fields, int count) {
  const int type = ImportLayoutTypeMap(oldType);
  const int code = ImportLayoutRemapCode(type);
  std::vector<int32_t> out;
  for (int i = 0; i < count; ++i) out.push_back(code != 0 ? FieldIdRemap(code, fields[i]) : 0);
  return ImportLayoutText(type, out);
}

int FormulaFieldRemap(char* formula, size_t size, int code) {
  if (size == 0) return 0;
  const size_t length = strnlen(formula, size);
  size_t begin = 0, end = length;
  while (begin < end && std::isspace(static_cast<unsigned char>(formula[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(formula[end - 1]))) --end;
  // Built apart from the buffer because a number can grow: under code -4, "F3" becomes "F103",
  // which would overwrite text not yet read.
  std::string out;
  for (size_t i = begin; i < end;) {
    if (formula[i] != 'F') {
      out += formula[i++];
      continue;
    }
    size_t j = i + 1;
    while (j < end && std::isdigit(static_cast<unsigned char>(formula[j]))) ++j;
    out += 'F';
    if (j > i + 1) {
      // Leading zeros are lost on a renumbered field, as "F003" is read as 3. The five-digit limit
      // is tested first and keeps stoi from throwing on a long run of digits.
      const std::string digits(formula + i + 1, j - i - 1);
      // A number too long for any table is no field of one: kept as written.
      if (digits.size() <= 5 && std::stoi(digits) <= kInt16Max)
        out += std::to_string(FieldIdRemap(code, std::stoi(digits)));
      else
        out += digits;
    }
    i = j;
  }
  // size - 1 can't wrap, as size 0 returned at the top. The cut goes by characters and may fall
  // inside a field number.
  const size_t keep = std::min({out.size(), static_cast<size_t>(kFormulaTextMax), size - 1});
  std::memcpy(formula, out.data(), keep);
  // Clears the whole tail, which ends the text and leaves nothing of a longer old formula behind.
  std::memset(formula + keep, 0, size - keep);
  return 0;
}
