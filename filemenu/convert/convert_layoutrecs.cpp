// Converters of the records that name fields by number (graph definitions,
// report headers and details), of the note-file names kept apart by the
// older release, and of open items, physical counts, price breaks and
// products.
#include <algorithm>
#include <iterator>
#include <string>
#include <strings.h>
#include <cstring>

#include "convert/convert.h"
#include "convert/convert_frame.h"
#include "convert/convert_layoutrecs.h"
#include "convert/remap.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "maint/notes/notes.h"
#include "nexdb/nexdb.h"
#include "records/openinvoice_record.h"
#include "records/physcount_record.h"
#include "records/pricebreak_record.h"
#include "records/product_record.h"

namespace {

// Goes through memcpy because the packed records put values at positions such as 35 or 341, which
// need not be aligned for T.
template <class T>
T Get(const uint8_t* p, int at) {
  T v;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}
template <class T>
void Put(uint8_t* p, int at, T v) {
  std::memcpy(p + at, &v, sizeof v);
}
char* TextAt(uint8_t* p, int at) { return reinterpret_cast<char*>(p + at); }
const char* TextAt(const uint8_t* p, int at) { return reinterpret_cast<const char*>(p + at); }

// Remaps the int16 field number at `at` under code, leaving 0 alone.
void RemapAt(uint8_t* p, int at, int code) {
  const int16_t field = Get<int16_t>(p, at);
  if (field != 0) Put<int16_t>(p, at, static_cast<int16_t>(FieldIdRemap(code, field)));
}

void CodePrintingDefault(uint8_t* product) {
  // Everything but 'Y', 'V' and 'B' becomes 'Y', the zero of a cleared record included.
  char& c = reinterpret_cast<TagProduct*>(product)->codePrinting;
  if (c != 'Y' && c != 'V' && c != 'B') c = 'Y';
}

// The two totals a later release kept among the quantities move to their
// own place: the on-hand quantity and the inventory value.
void TotalsMove(uint8_t* product, const uint8_t* older) {
  // Reads from the older record, where the value (330) comes before the quantity (338). Callers
  // copy the record first and call this afterwards, so that the copy cannot overwrite the two
  // totals.
  std::memcpy(product + offsetof(TagProduct, historyBaseQuantity), older + 338, sizeof(double));
  std::memcpy(product + offsetof(TagProduct, historyBaseValue), older + 330, sizeof(double));
}

// Report headers: where the older record keeps what, and the new one.
namespace rephold {
inline constexpr int kSize = 1313;
inline constexpr int kFileNumber = 34;
inline constexpr int kColumns = 38;
}  // namespace rephold
namespace rephnew {
// From position 32 on, the new header lies one byte behind the older one, because a flag is added
// at 32: the file number goes from 34 to 35, the columns from 38 to 39.
inline constexpr int kCode = 35;
inline constexpr int kValue = 37;
inline constexpr int kColumns = 39;
}  // namespace rephnew
// The first byte of a column is its kind: 0 for an unused column, this value for one with a
// formula text, anything else for one with a field number.
inline constexpr int kColumnKindFormula = 1;
inline constexpr int kColumnField = 1;
inline constexpr int kColumnFormula = 24;

// Report details: the fields the converter renumbers.
inline constexpr int kDetailLength = 938;
// Five field numbers spaced 183 bytes apart: 158, 341, 524, 707 and 890.
inline constexpr int kDetailFields[] = {158, 341, 524, 524 + 183, 524 + 2 * 183};

// Graph definitions.
inline constexpr int kGraxRecordSize = 3039;
inline constexpr int kGraxFileNumber = 40;
// The field number of entry i is at 58 + i * 18, so the eighth and last is at 184.
inline constexpr int kGraxEntries = 58;
inline constexpr int kGraxEntryCount = 8;
inline constexpr int kGraxEntrySize = 18;

// Note-file names: the older index files hold the code and, at 15, the name.
inline constexpr int kOldNoteName = 15;
inline constexpr int kOldNoteNameSize = 16;

}  // namespace


int ConvertGraphDefinitions(int16_t newHandle, int16_t oldHandle) {
  // The new record gets the full buffer size here, since an older record may be longer than 3039
  // bytes; the length really inserted is set in the filler.
  return ConvertFrame(newHandle, oldHandle, kOldRecordMax, [](const uint8_t* older, uint8_t* r, ConvertRecord* out) {
    // Pads short records and never cuts long ones: 3000 bytes are inserted as 3039 with zeros at
    // the end, 3100 bytes stay 3100.
    out->length = std::max(out->olderLength, kGraxRecordSize);
    std::memcpy(r, older, static_cast<size_t>(out->olderLength));
    // The code has to come from the older file number, and it is also what selects the renumbering
    // of the eight entries below.
    const int code = FileRemapCode(Get<int16_t>(r, kGraxFileNumber));
    Put<int16_t>(r, kGraxFileNumber, static_cast<int16_t>(code));
    for (int i = 0; i < kGraxEntryCount; ++i) RemapAt(r, kGraxEntries + i * kGraxEntrySize, code);
    return 0;
  });
}

// Renumbers the fields of one details record in place, in the older file itself. Nothing is
// returned: a record that cannot be read is passed over silently, and a failed update is reported
// but does not stop the conversion of the headers.
void ConvertReportDetails(int16_t oldDetails, const char* reportName, int code) {
  uint8_t record[kOldRecordMax] = {};
  uint8_t key[nx::kMaxKeyLength + 1] = {};
  // The key is the report name, zero-filled to kReportNameSize, followed by the 32-bit number 1.
  // strnlen keeps the copy inside the name field when the name fills it without a NUL.
  std::memcpy(key, reportName, strnlen(reportName, kReportNameSize));
  const int32_t one = 1;
  std::memcpy(key + kReportNameSize, &one, sizeof one);
  NxSetDefaults(oldDetails, 0, -1);
  // Read whole, so the update never cuts a record longer than the fields.
  if (NxRead(nx::kOpGetEqual, oldDetails, key, record, sizeof record) != 0) return;
  const int32_t length = NxLastLength(oldDetails);
  for (int at : kDetailFields)
    if (at + 2 <= std::min<int32_t>(length, kDetailLength)) RemapAt(record, at, code);
  int status = NxWrite(nx::kOpUpdate, oldDetails, nullptr, record, length);
  if (status != 0) MsgDbError(status, 0, nx::kOpUpdate, kReportDetailFile, 0);
}

int ConvertReportHeaders(int16_t newHandle, int16_t oldHandle, int16_t oldDetails) {
  return ConvertFrame(newHandle, oldHandle, kReportHeaderSize, [&](const uint8_t* o, uint8_t* r, ConvertRecord*) {
    ConvertText(TextAt(r, 0), kReportNameSize, TextAt(o, 0), kReportNameSize);
    ConvertText(TextAt(r, 15), 15, TextAt(o, 15), 15);
    r[30] = o[30];
    r[31] = o[31];
    // The added flag has no counterpart in the older record and starts as 'N' for every report.
    r[32] = 'N';
    r[33] = o[32];
    r[34] = o[33];
    const int code = FileRemapCode(Get<int16_t>(o, rephold::kFileNumber));
    Put<int16_t>(r, rephnew::kCode, static_cast<int16_t>(code));
    std::memcpy(r + rephnew::kValue, o + 36, sizeof(int16_t));
    // The columns have the same layout in both records, so they are copied as one block and only
    // their field references are rewritten in place.
    std::memcpy(r + rephnew::kColumns, o + rephold::kColumns, kReportColumns * kReportColumnSize);
    for (int i = 0; i < kReportColumns; ++i) {
      uint8_t* column = r + rephnew::kColumns + i * kReportColumnSize;
      if (column[0] == 0) continue;
      // A formula names its fields inside its text, which runs from byte 24 to the end of the
      // column; the size passed keeps the rewriting from running into the next column.
      if (column[0] == kColumnKindFormula)
        FormulaFieldRemap(reinterpret_cast<char*>(column + kColumnFormula), kReportColumnSize - kColumnFormula, code);
      else
        RemapAt(column, kColumnField, code);
    }
    // The details take the code of their header's file, which is known only here. This happens
    // while the header is being filled, so before it is inserted; a handle of 0 leaves the details
    // out.
    if (oldDetails != 0) ConvertReportDetails(oldDetails, TextAt(o, 0), code);
    return 0;
  });
}

// ---- Note-file names -------------------------------------------------------------

namespace {

// The trimmed older name with the file's extension, in the 16 bytes of the
// master record; a name that has the extension already keeps it once.
void NoteNameSet(char* target, const char* olderName, int dataFile) {
  // One byte more than the older field, so a name that uses all 16 bytes is still terminated
  // uncut.
  char name[kOldNoteNameSize + 1] = {};
  ConvertText(name, sizeof name, olderName, kOldNoteNameSize);
  size_t begin = 0, end = std::strlen(name);
  while (begin < end && name[begin] == ' ') ++begin;
  while (end > begin && name[end - 1] == ' ') --end;
  std::string text(name + begin, end - begin);
  const char* ext = NoteFileExt(dataFile);
  const size_t extLength = ext ? std::strlen(ext) : 0;
  // The comparison ignores case, so an extension already there keeps its spelling. A file for
  // which NoteFileExt gives null keeps the bare name.
  const bool hasExt = ext && text.size() >= extLength && strcasecmp(text.c_str() + text.size() - extLength, ext) == 0;
  // The name gives way, not the extension: with 16 bytes and a 4-character extension, at most 11
  // characters of the name remain, which leaves room for the NUL.
  if (ext && !hasExt) text = text.substr(0, kNoteNameSize - 1 - extLength) + ext;
  ConvertText(target, kNoteNameSize, text.c_str(), text.size() + 1);
}

}  // namespace

void NoteFileNameAsset(void* master, const char* olderName) {
  NoteNameSet(static_cast<TagFixedAsset*>(master)->noteFile, olderName, kFixedAssetFile);
}
// Customers and vendors share one record layout, so the caller has to say which of the two files
// it is for the extension to be right.
void NoteFileNameCustVend(void* master, const char* olderName, int dataFile) {
  NoteNameSet(static_cast<TagCustVend*>(master)->noteFileName, olderName, dataFile);
}
void NoteFileNameProduct(void* master, const char* olderName) {
  NoteNameSet(static_cast<TagProduct*>(master)->noteFileName, olderName, kProductFile);
}
void NoteFileNameService(void* master, const char* olderName) {
  NoteNameSet(static_cast<ServiceRec*>(master)->noteFileName, olderName, kServiceFile);
}

// The number of key bytes that hold the code in the master file. 0 marks a data file without note
// names, which ConvertNoteFileNames treats as nothing to do.
int NoteCodeLength(int dataFile) {
  switch (dataFile) {
    case kFixedAssetFile: return 9;
    case kCustomerFile:
    case kVendorFile: return 11;
    case kProductFile:
    case kServiceFile: return 15;
    default: return 0;
  }
}

// Uses the frame only to read the older index: nothing is inserted, hence the record length of 1,
// and each name is written into the master record already in the new file. The masters must
// therefore be converted before this runs, or their names are not found and are lost.
int ConvertNoteFileNames(int16_t newHandle, int16_t oldHandle, int dataFile) {
  const int codeLength = NoteCodeLength(dataFile);
  if (codeLength == 0) return 0;
  NxSetDefaults(newHandle, 0, -1);
  return ConvertFrame(newHandle, oldHandle, 1, [&](const uint8_t* older, uint8_t*, ConvertRecord* out) -> int {
    out->insert = false;
    uint8_t master[kOldRecordMax] = {};
    uint8_t key[nx::kMaxKeyLength + 1] = {};
    // A code is at most 15 bytes long and the name starts at 15, so no part of the name gets into
    // the key. The rest of the key stays zero.
    std::memcpy(key, older, static_cast<size_t>(codeLength));
    int status = NxRead(nx::kOpGetEqual, newHandle, key, master, sizeof master);
    // A name whose master record does not exist is skipped; any other failure ends the conversion.
    if (status == nx::kKeyNotFound) return 0;
    if (status != 0) return status;
    const char* name = TextAt(older, kOldNoteName);
    switch (dataFile) {
      case kFixedAssetFile: NoteFileNameAsset(master, name); break;
      case kProductFile: NoteFileNameProduct(master, name); break;
      case kServiceFile: NoteFileNameService(master, name); break;
      // Only customers and vendors get here, as files without a code length have already returned.
      default: NoteFileNameCustVend(master, name, dataFile); break;
    }
    // Writes back the length just read, so the update does not change the size of the master
    // record.
    return NxWrite(nx::kOpUpdate, newHandle, nullptr, master, NxLastLength(newHandle));
  });
}

// ---- Open items, counts, price breaks --------------------------------------------

int ConvertOpenItems(int16_t newHandle, int16_t oldHandle) {
  // Counts only the items kept: the kinds 'P', 'X', 'O' give number 1, no record, number 2. Each
  // run starts again at 1 without looking at what the new file holds.
  int32_t sequence = 0;
  return ConvertFrame(newHandle, oldHandle, sizeof(TagOpenInvoice),
                      [&](const uint8_t* older, uint8_t* record, ConvertRecord* out) {
                        const char kind = static_cast<char>(older[kOldOpenItemKind]);
                        if (kind != 'P' && kind != 'F' && kind != 'O') {
                          out->insert = false;
                          return 0;
                        }
                        // The result needs no test, since -1 is returned only for a variant other
                        // than the two known ones.
                        ConvertOpenItemBuild(record, older, kConvertVariantMain);
                        reinterpret_cast<TagOpenInvoice*>(record)->recordId = ++sequence;
                        return 0;
                      });
}

int ConvertPhysicalCounts(int16_t newHandle, int16_t oldHandle) {
  return ConvertFrame(newHandle, oldHandle, kPhysCountSize, [](const uint8_t* older, uint8_t* r, ConvertRecord*) {
    auto& c = ConvertNew<TagPhysCount>(r);
    // The product code is blank-padded rather than just copied, because short codes are keyed that
    // way.
    ConvertCode(c.ProductCode, sizeof c.ProductCode, TextAt(older, 0), sizeof c.ProductCode);
    c.Flag = static_cast<char>(older[15]);
    // Two 32-bit halves of the counted quantity, moved as they are.
    std::memcpy(&c.Counted, older + 16, sizeof c.Counted);
    return 0;
  });
}

int ConvertPriceBreaks(int16_t newHandle, int16_t oldHandle) {
  return ConvertFrame(newHandle, oldHandle, kPriceBreakRecordSize,
                      [](const uint8_t* older, uint8_t* r, ConvertRecord*) {
                        auto& b = ConvertNew<PriceBreakRec>(r);
                        ConvertText(b.code, sizeof b.code, TextAt(older, 0), sizeof b.code);
                        ConvertText(b.description, sizeof b.description, TextAt(older, 6), sizeof b.description);
                        b.rounding = static_cast<char>(older[37]);
                        std::memcpy(b.levels, older + 38, sizeof b.levels);
                        // The older record has no kind, so every converted price break becomes a
                        // quantity break.
                        b.kind = kBreakQuantity;
                        return 0;
                      });
}

// ---- Products --------------------------------------------------------------------

namespace {

// One field's way from the older product record to the new one, all in bytes from the start of the
// record.
struct Move {
  int from;
  int to;
  int size;
};
// Texts: older position, new position, older width (the new width is the
// new field's).
constexpr Move kProductTexts[] = {
    {0, 0, 15},      {15, 15, 37},    {52, 58, 9},     {61, 67, 9},     {70, 76, 9},     {79, 85, 6},
    {85, 91, 11},    {96, 102, 11},   {107, 113, 11},  {118, 124, 11},  {129, 135, 15},  {144, 150, 15},
    {159, 165, 15},  {174, 180, 15},  {189, 195, 15},  {204, 210, 6},   {210, 216, 6},   {216, 222, 6},
    {222, 228, 6},   {228, 234, 6},   {234, 240, 6},
};
// Runs parallel to kProductTexts, entry by entry. Only the second width differs from the older
// one: the text at 15 shrinks from 37 to 31 bytes, so at most 30 characters of it survive.
constexpr int kProductTextWidths[] = {15, 31, 9, 9, 9, 6, 11, 11, 11, 11, 15, 15, 15, 15, 15, 6, 6, 6, 6, 6, 6};
static_assert(std::size(kProductTexts) == std::size(kProductTextWidths));
// Raw moves: bytes, int16 values, 4-byte values (two of them together carry
// one 8-byte amount) and the 40-byte history blocks.
constexpr Move kProductRaw[] = {
    {240, 262, 1}, {241, 263, 1}, {242, 264, 1}, {243, 265, 1}, {245, 268, 1}, {246, 269, 1},
    {247, 270, 2}, {249, 272, 2},
    {251, 274, 4}, {255, 278, 4}, {259, 282, 4}, {263, 286, 4}, {271, 290, 4}, {275, 294, 4},
    {279, 306, 4}, {283, 310, 4}, {287, 314, 4}, {291, 318, 4}, {295, 322, 4}, {299, 326, 4},
    {303, 330, 4}, {307, 334, 4}, {327, 338, 4}, {331, 342, 4}, {335, 346, 4}, {339, 350, 4},
    {343, 354, 4}, {347, 358, 4},
    {351, 370, 40}, {391, 410, 40}, {431, 450, 40}, {471, 490, 40}, {511, 530, 40}, {551, 570, 40},
};
// The raw moves leave this byte out because it is not copied as it is but reduced to 'Y' or 'N'.
inline constexpr int kOldProductTaxable = 244;

}  // namespace

// Fills a whole record of kProductRecordSize bytes and clears it first, so it also works on a
// buffer the caller has not cleared. Older bytes that neither table lists, such as 311 to 326, are
// not carried over.
int ProductRecordFromOld(void* record, const void* older) {
  auto* r = static_cast<uint8_t*>(record);
  const auto* o = static_cast<const uint8_t*>(older);
  std::memset(r, 0, kProductRecordSize);
  for (size_t i = 0; i < std::size(kProductTexts); ++i) {
    const Move& m = kProductTexts[i];
    ConvertText(TextAt(r, m.to), static_cast<size_t>(kProductTextWidths[i]), TextAt(o, m.from),
                static_cast<size_t>(m.size));
  }
  for (const Move& m : kProductRaw) std::memcpy(r + m.to, o + m.from, static_cast<size_t>(m.size));
  auto& p = *static_cast<TagProduct*>(record);
  // 'N', 'n' and zero give 'N'; every other byte, a blank included, gives 'Y'.
  p.serialFlag = ConvertYesNo(!ConvertFlagOff(static_cast<char>(o[kOldProductTaxable])));
  p.kitFlag = 'N';
  // The history base values (610 to 625) start at zero: the clear above.
  return 0;
}

// The product's codes in their stored form, as the product screen keeps them.
static void ProductCodesForm(uint8_t* r) {
  auto& p = *reinterpret_cast<TagProduct*>(r);
  // Takes the member by reference so that sizeof gives the size of the array itself. The text is
  // copied into a string first, because the same member is then overwritten with its stored form.
  auto form = [](auto& member, int width) {
    const std::string text(CodeView(member, sizeof member - 1));
    CodeStoredForm(member, text, width);
  };
  form(p.code, kItemCodeChars);
  form(p.bin, int(sizeof p.bin) - 1);
  form(p.departmentCode, kDepartmentCodeChars);
  for (auto& v : p.vendorCodes) form(v, kCustVendCodeChars);
  for (auto& v : p.vendorProductCodes) form(v, kItemCodeChars);
  for (auto& a : p.altProductCodes) form(a, kItemCodeChars);
  form(p.masterItemCode, kMasterItemCodeChars);
  form(p.warehouseCode, kWarehouseCodeChars);
}

int ConvertProducts(int16_t newHandle, int16_t oldHandle) {
  return ConvertFrame(newHandle, oldHandle, kProductRecordSize, [](const uint8_t* older, uint8_t* r, ConvertRecord*) {
    // This must come first: it clears the whole record, and the two steps after it correct fields
    // that it has filled.
    ProductRecordFromOld(r, older);
    ProductCodesForm(r);
    CodePrintingDefault(r);
    return 0;
  });
}

int ConvertProductsMoveTotals(int16_t newHandle, int16_t oldHandle) {
  return ConvertFrame(newHandle, oldHandle, kProductRecordSize, [](const uint8_t* older, uint8_t* r, ConvertRecord* out) {
    // The older layout already matches except for the fields set below. A shorter record leaves
    // zeros at the end, a longer one is cut to the new size.
    std::memcpy(r, older, static_cast<size_t>(std::min(out->olderLength, kProductRecordSize)));
    auto& p = ConvertNew<TagProduct>(r);
    // Takes the department code again from the older record, this time blank-padded, before the
    // codes get their stored form.
    ConvertCode(p.departmentCode, sizeof p.departmentCode, TextAt(older, 85), sizeof p.departmentCode);
    ProductCodesForm(r);
    CodePrintingDefault(r);
    TotalsMove(r, older);
    return 0;
  });
}

int ConvertProductsWiden(int16_t newHandle, int16_t oldHandle) {
  return ConvertFrame(newHandle, oldHandle, kProductRecordSize, [](const uint8_t* older, uint8_t* r, ConvertRecord*) {
    // Stops right before the two history totals: nothing behind that point is taken from the older
    // record at its old place, and TotalsMove then fills both totals.
    std::memcpy(r, older, offsetof(TagProduct, historyBaseQuantity));
    TotalsMove(r, older);
    ProductCodesForm(r);
    CodePrintingDefault(r);
    return 0;
  });
}

namespace {
// Length is the number of leading bytes that the older layout shares with the new record; what
// lies behind them stays zero.
template <int Length>
int ProductsCopy(int16_t newHandle, int16_t oldHandle) {
  return ConvertFrame(newHandle, oldHandle, kProductRecordSize, [](const uint8_t* older, uint8_t* r, ConvertRecord*) {
    std::memcpy(r, older, Length);
    // Set after the copy so that every product ends up active, whatever the copied bytes hold at
    // that position.
    ConvertNew<TagProduct>(r).activeFlag = kItemActive;
    ProductCodesForm(r);
    return 0;
  });
}
}  // namespace

// 626 bytes reach exactly to the end of the history base values at 610 to 625, so these are taken
// over unchanged and need no TotalsMove.
int ConvertProductsCopy626(int16_t newHandle, int16_t oldHandle) { return ProductsCopy<626>(newHandle, oldHandle); }
int ConvertProductsCopy652(int16_t newHandle, int16_t oldHandle) { return ProductsCopy<652>(newHandle, oldHandle); }
