/*
 * Reads field descriptions from the dictionary file and turns them into descriptors, look-up rows,
 * masks, key segments, field counts and blank-padded records. Entries are found by table name with
 * either a field number or a field name, each on its own key. Functions that take a dictionary
 * handle expect it to be open, while the others open the file for the length of the call. For a
 * supplementary index, the two SupIndexCreate front ends collect field numbers, SupIndexCreateList
 * has the specification built from the dictionary, and the finished key is then created on the
 * data file's handle.
 */
#include "core/dictionary.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/lookupdict.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"

namespace {

#pragma pack(push, 1)
// Packed because the struct is copied byte for byte into the key buffer; padding before the number
// would spoil the match.
struct FieldKey {
  char table[kDictTableNameSize];
  int16_t field;
};
// Both parts are blank-padded to full width by PadInto, with no terminator, to match the stored
// key.
struct NameKey {
  char table[kDictTableNameSize];
  char field[kDictFieldNameSize];
};
#pragma pack(pop)

// Blank-padded copy of text into a fixed field without a terminator.
void PadInto(char* field, const char* text, int width) {
  // Longer text is cut at width and null text leaves all blanks: "AB" in a width of 4 becomes AB
  // and two blanks.
  std::memset(field, ' ', width);
  if (!text) return;
  for (int i = 0; i < width && text[i]; ++i) field[i] = text[i];
}

// The stored format is copied out to get a terminator. The buffer takes 31 characters at most, so
// a wider field is measured by its first 31.
int FormatWidth(const char* format, int width) {
  char text[32];
  PkTextFromField(text, format, width < int(sizeof text) ? width : int(sizeof text) - 1);
  return PkFormatWidth(text);
}

// The entry of a field by table name and number on key 0.
int16_t EntryRead(int16_t handle, const char* table, int field, TagDictRecord* rec) {
  // The handle must already stand on key 0, and table must hold the full kDictTableNameSize bytes,
  // since that many are copied.
  uint8_t key[nx::kMaxKeyLength + 1] = {};
  FieldKey k;
  std::memcpy(k.table, table, kDictTableNameSize);
  k.field = int16_t(field);
  std::memcpy(key, &k, sizeof k);
  return NxRead(nx::kOpGetEqual, handle, key, rec, sizeof *rec);
}

// Key 0 is the one these reads are keyed for; the dictionary's handle is our
// own in every walk here, but a caller's handle may stand on another path.
int16_t EntryReadOnKey0(int16_t handle, const char* table, int field, TagDictRecord* rec) {
  int16_t path = 0, bias = 0;
  NxGetDefaults(handle, &path, &bias);
  // A handle already on key 0 is left alone. Otherwise its path is put back after the read,
  // whatever the status.
  if (path != kDictKeyNumber) NxSetDefaults(handle, kDictKeyNumber, -1);
  int16_t st = EntryRead(handle, table, field, rec);
  if (path != kDictKeyNumber) NxSetDefaults(handle, path, -1);
  return st;
}

// Clearing the row first supplies the terminators for heading and format, which are copied one
// byte short. The text buffer serves both names, so kDictTableNameSize must not exceed
// kDictFieldNameSize.
void RowFill(TagLookUpField* row, const TagDictRecord& rec, const DictFieldDesc& desc) {
  std::memset(row, 0, sizeof *row);
  std::memcpy(row->heading, desc.heading, sizeof row->heading - 1);
  std::memcpy(row->format, desc.format, sizeof row->format - 1);
  row->type = desc.type == kLookDate ? kLookExtDate : desc.type;
  row->offset = desc.offset;
  row->assocOffset = desc.assocOffset;
  char text[kDictFieldNameSize + 1];
  PkTextFromField(text, rec.tableName, kDictTableNameSize);
  PkTextCopy(row->tableName, sizeof row->tableName, text);
  PkTextFromField(text, rec.fieldName, kDictFieldNameSize);
  PkTextCopy(row->fieldName, sizeof row->fieldName, text);
  row->alignment = 0;
}

// Record length of data file N from its statistics; 0 on any failure.
int RecordLengthOf(int fileNumber) {
  FileHandle file;
  if (file.Open(fileNumber, nx::kModeReadOnly) != 0) return 0;
  uint8_t buf[4096];
  uint16_t got = 0;
  int16_t st = NxStat(file.get(), buf, sizeof buf, &got);
  // A status of kDataBufferLength is accepted because the file specification comes first in the
  // buffer, and got shows whether it arrived whole.
  if ((st != 0 && st != nx::kDataBufferLength) || got < sizeof(nx::NxFileSpec)) return 0;
  nx::NxFileSpec spec;
  std::memcpy(&spec, buf, sizeof spec);
  // Read as unsigned, so a length of 40000, held in 16 signed bits as -25536, comes out as 40000.
  return uint16_t(spec.recordLength);
}

}  // namespace

// Maps a file to the one whose dictionary entries describe its layout. SupIndexSpecBuild and
// DictEntryOf go through it; DictFieldCount and DictRecordPad look under the file's own name.
int DictLayoutFile(int fileNumber) {
  switch (fileNumber) {
    case kOIFileReceivables: return kOIFilePayables;
    case kRecLineFile: return kPayLineFile;
    case kRecHeaderFile: return kPayHeaderFile;
    case kPurchaseCodeFile: return kBillingCodeFile;
    case kDocReceivingLineFile: return kDocInvoiceLineFile;
    case kDocReceivingHeaderFile: return kDocInvoiceHeaderFile;
    case kVendHistoryFile: return kCustHistoryFile;
    case kVendHistorySummaryFile: return kCustHistorySummaryFile;
    case kVendAddressFile: return kCustAddressFile;
    case kVendorFile: return kCustomerFile;
    default: return fileNumber;
  }
}

// Filled on the first call and kept for the life of the program, so callers may hold the pointer
// but must not free it.
const uint8_t* DictCollatingSequence() {
  static const auto acs = [] {
    std::vector<uint8_t> v(nx::kCollatingSequenceSize);
    NxCollatingSequence(v.data());
    return v;
  }();
  return acs.data();
}

// A nonzero handle counts as already open. Otherwise Release hands the new handle to the caller,
// who then has to close it.
int DictOpen(int16_t* handle) {
  if (*handle != 0) return 0;
  FileHandle dict;
  if (int st = dict.Open(kFileDictionary, nx::kModeReadOnly, OpenReport::kAll)) return st;
  *handle = dict.Release();
  return 0;
}

// Expects the handle on key 0, because EntryRead does not switch paths. On failure the status is
// reported and desc is left untouched.
int DictFieldRead(int16_t handle, int fieldNumber, const char* fileName, DictFieldDesc* desc) {
  char table[kDictTableNameSize + 1];
  DictTableName(fileName, table);
  TagDictRecord rec;
  int16_t st = EntryRead(handle, table, fieldNumber, &rec);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, kFileDictionary, 0);
    return st;
  }
  DictFieldDescFill(desc, &rec);
  return 0;
}

// Moves the handle to the name key for one read and puts its path back on failure too. desc is
// filled on success alone.
int DictFieldFind(int16_t handle, const char* tableName, const char* fieldName, DictFieldDesc* desc) {
  int16_t path = 0, bias = 0;
  NxGetDefaults(handle, &path, &bias);
  NxSetDefaults(handle, kDictKeyName, -1);
  uint8_t key[nx::kMaxKeyLength + 1] = {};
  NameKey k;
  PadInto(k.table, tableName, kDictTableNameSize);
  PadInto(k.field, fieldName, kDictFieldNameSize);
  std::memcpy(key, &k, sizeof k);
  TagDictRecord rec;
  int16_t st = NxRead(nx::kOpGetEqual, handle, key, &rec, sizeof rec);
  if (st != 0)
    MsgDbError(st, 1, nx::kOpGetEqual, kFileDictionary, 0);
  else
    DictFieldDescFill(desc, &rec);
  NxSetDefaults(handle, path, -1);
  return st;
}

// Makes one step of a caller's walk. Failures are not reported, so reaching the end stays quiet,
// and desc is cleared rather than left with the previous field.
int DictRecordRead(int operation, int16_t handle, void* key, DictFieldDesc* desc) {
  TagDictRecord rec;
  int16_t st = NxRead(int16_t(operation), handle, key, &rec, sizeof rec);
  if (st == 0)
    DictFieldDescFill(desc, &rec);
  else
    std::memset(desc, 0, sizeof *desc);
  return st;
}

// The arguments after buffer are int field numbers ended by 0 or -1; without that end the loop
// would read past the arguments. One row is held back and stays zero to close the list, so a
// buffer for ten rows takes nine fields. A tenth beeps and returns -1, with the nine rows left
// filled.
int DictFieldsGet(const char* fileName, int bufferSize, void* buffer, ...) {
  int rows = bufferSize / kLookUpFieldSize - 1;
  if (bufferSize > 0) std::memset(buffer, 0, bufferSize);
  // Before the open: fileName may be the path buffer that the open reuses.
  char table[kDictTableNameSize + 1];
  DictTableName(fileName, table);
  FileHandle dict;
  int st = dict.Open(kFileDictionary, nx::kModeReadOnly, OpenReport::kAll);
  if (st != 0) return st;
  auto* out = static_cast<TagLookUpField*>(buffer);
  va_list ap;
  va_start(ap, buffer);
  for (int index = 0;; ++index) {
    int field = va_arg(ap, int);
    if (field == 0 || field == -1) break;
    TagDictRecord rec;
    st = EntryRead(dict.get(), table, field, &rec);
    if (st != 0) {
      MsgDbError(st, 1, nx::kOpGetEqual, kFileDictionary, 0);
      break;
    }
    if (index >= rows) {
      PkBeep();
      st = -1;
      break;
    }
    DictFieldDesc desc;
    DictFieldDescFill(&desc, &rec);
    RowFill(&out[index], rec, desc);
  }
  va_end(ap);
  return st;
}

// Fills one segment from a field description. alternate is set for text and not cleared otherwise,
// so one variable can gather the answer over several segments.
void DictKeySegmentFill(nx::NxKeySpec* segment, const DictFieldDesc* desc, int* alternate) {
  std::memset(segment, 0, sizeof *segment);
  // Key positions count from 1, so a field at offset 0 starts at position 1.
  segment->position = int16_t(desc->offset + 1);
  int flags = nx::kKeyDuplicates | nx::kKeyModifiable;
  int length = 0;
  int type = -1;
  switch (desc->type) {
    case kLookText: {
      char format[sizeof desc->format + 1] = {};
      std::memcpy(format, desc->format, sizeof desc->format);
      PkTextTrim(format);
      // The extra byte is the terminator: a format 30 wide gives a segment of 31.
      length = PkFormatWidth(format) + 1;
      flags |= nx::kKeyAltCollating;
      if (alternate) *alternate = 1;
      break;
    }
    case kLookChar:
    case kLookUChar:
      length = 1;
      break;
    case kLookDate:
    case kLookExtDate:
    case kLookLong:
    case kLookULong:
    case kLookTime:  // an hhmmss number
      length = 4;
      type = nx::kTypeInteger;
      break;
    case kLookShort:
    case kLookUShort:
      length = 2;
      type = nx::kTypeInteger;
      break;
    case kLookFloat:
      length = 4;
      type = nx::kTypeFloat;
      break;
    case kLookDouble:
    case kLookFraction:
      length = 8;
      type = nx::kTypeFloat;
      break;
  }
  // Numeric types alone reach this, so the descending flag has no effect on text and character
  // fields.
  if (type >= 0) {
    flags |= nx::kKeyExtendedType;
    if (desc->flags & kDictFlagDescending) flags |= nx::kKeyDescending;
    segment->type = uint8_t(type);
  }
  segment->length = int16_t(length);
  segment->flags = int16_t(flags);
}

// Writes the segments one after another, then a single collating sequence if a text field needs
// it. spec must have room for count segments and that sequence. On failure length stays 0.
int SupIndexSpecBuild(int fileNumber, const int* fields, int count, uint8_t* spec, int* length) {
  *length = 0;
  if (count < 1 || count > kDictKeySegmentsMax) return nx::kInvalidKeyLength;
  char name[64];
  // Copied before the dictionary is opened, so that a path buffer reused by the open can't change
  // the name.
  std::snprintf(name, sizeof name, "%s", FileName(DictLayoutFile(fileNumber)));
  FileHandle dict;
  int st = dict.Open(kFileDictionary, nx::kModeReadOnly, OpenReport::kAll);
  if (st != 0) return st;
  auto* segs = reinterpret_cast<nx::NxKeySpec*>(spec);
  int alternate = 0;
  for (int i = 0; i < count; ++i) {
    DictFieldDesc desc;
    st = DictFieldRead(dict.get(), fields[i], name, &desc);
    if (st != 0) return st;
    nx::NxKeySpec seg;
    DictKeySegmentFill(&seg, &desc, &alternate);
    // Marks the previous segment as continued once another follows. With three fields the first
    // two carry the flag and the last does not, which ends the key.
    if (i > 0) segs[i - 1].flags = int16_t(segs[i - 1].flags | nx::kKeySegmented);
    std::memcpy(&segs[i], &seg, sizeof seg);
  }
  dict.Close();
  int used = count * int(sizeof(nx::NxKeySpec));
  if (alternate) {
    std::memcpy(spec + used, DictCollatingSequence(), nx::kCollatingSequenceSize);
    used += nx::kCollatingSequenceSize;
  }
  *length = used;
  return 0;
}

// Dictionary failures were reported while the specification was built, so the message here is for
// index creation alone. A bad field count comes back as a status with no message.
int SupIndexCreateList(int fileNumber, int16_t handle, const int* fields, int count) {
  uint8_t spec[kSupIndexSpecMax];
  int length = 0;
  int st = SupIndexSpecBuild(fileNumber, fields, count, spec, &length);
  if (st != 0) return st;
  // The new key becomes the handle's key path; it is the handle's own, so
  // other stations never meet it and a crash leaves nothing in the file.
  st = NxTempIndexCreate(handle, int16_t(length), spec);
  if (st != 0) MsgDbError(st, 1, 23, fileNumber, 0);
  return st;
}

// The first -1 ends the list, so 5, -1, 7 indexes field 5 alone. With -1 in front the count is 0,
// which SupIndexSpecBuild refuses.
int SupIndexCreate(int fileNumber, int16_t handle, int field1, int field2, int field3) {
  int fields[3];
  int n = 0;
  for (int f : {field1, field2, field3}) {
    if (f == -1) break;
    fields[n++] = f;
  }
  return SupIndexCreateList(fileNumber, handle, fields, n);
}

// The list must be ints ended by 0 or a negative number. The array has one place more than a key
// allows, so an overlong list arrives with too high a count and is refused instead of being cut
// short.
int SupIndexCreateFields(int fileNumber, int16_t handle, ...) {
  int fields[kDictKeySegmentsMax + 1];
  int n = 0;
  va_list ap;
  va_start(ap, handle);
  for (;;) {
    int f = va_arg(ap, int);
    if (f <= 0) break;
    if (n == kDictKeySegmentsMax + 1) break;  // more than a key holds: refused below
    fields[n++] = f;
  }
  va_end(ap);
  return SupIndexCreateList(fileNumber, handle, fields, n);
}

// out needs sizeof desc->format bytes; the last one is given up for the terminator.
int DictFieldFormat(char* out, const DictFieldDesc* desc) {
  std::memcpy(out, desc->format, sizeof desc->format);
  out[sizeof desc->format - 1] = 0;
  PkTextTrim(out);
  return 0;
}

// These types get a fixed mask whatever format is stored. The phone mask needs 15 bytes with its
// terminator, and out must also have room for the full stored format.
int DictFieldMask(char* out, const TagDictRecord* record) {
  switch (record->dictType) {
    case kDictChar:
    case kDictUpperChar:
      std::strcpy(out, "C");
      break;
    case kDictPhone:
      std::strcpy(out, "(nnn) nnn-nnnn");
      break;
    case kDictZip:
      std::strcpy(out, "ccccc-cccc");
      break;
    case kDictDate:
      std::strcpy(out, "nn/nn/nn");
      break;
    default:
      PkTextFromField(out, record->format, sizeof record->format);
      break;
  }
  return 0;
}

// Reports nothing; out holds an entry when the status is 0.
int DictEntryOf(int fileNumber, int fieldNumber, TagDictRecord* out) {
  FileHandle dict;
  if (int st = dict.Open(kFileDictionary, nx::kModeReadOnly)) return st;
  char table[kDictTableNameSize + 1];
  DictTableName(FilePath(DictLayoutFile(fileNumber)), table);
  return EntryRead(dict.get(), table, fieldNumber, out);
}

// Counts the entries whose offset lies inside the file's actual record length. The walk stops at
// the first one beyond it, so it relies on offsets rising with field numbers. A result of 0 also
// stands for a failure to open or read.
int DictFieldCount(int fileNumber) {
  int recordLength = RecordLengthOf(fileNumber);
  if (recordLength <= 0) return 0;
  FileHandle dict;
  if (dict.Open(kFileDictionary, nx::kModeReadOnly) != 0) return 0;
  char table[kDictTableNameSize + 1];
  DictTableName(FilePath(fileNumber), table);
  uint8_t key[nx::kMaxKeyLength + 1] = {};
  FieldKey k;
  std::memcpy(k.table, table, kDictTableNameSize);
  // The lowest 16-bit number makes the read land on the table's first entry, whatever that entry's
  // number is.
  k.field = INT16_MIN;
  std::memcpy(key, &k, sizeof k);
  int count = 0;
  TagDictRecord rec;
  for (int16_t st = NxRead(nx::kOpGetGreaterOrEqual, dict.get(), key, &rec, sizeof rec); st == 0;
       st = NxRead(nx::kOpGetNext, dict.get(), key, &rec, sizeof rec)) {
    // After the table's last entry the walk runs into the next table, and the name comparison ends
    // it there.
    if (std::memcmp(rec.tableName, table, kDictTableNameSize) != 0 || rec.offset >= recordLength) break;
    ++count;
  }
  return count;
}

// Fills text fields with blanks up to their format width. Fields are taken from 1 upwards until a
// number is missing or a field doesn't fit the record, so a gap in the numbering ends the work.
// Returns 0 if the dictionary can't be opened or read, with any fields already padded left so.
int DictRecordPad(int fileNumber, void* record, int recordLength) {
  FileHandle dict;
  if (dict.Open(kFileDictionary, nx::kModeReadOnly) != 0) return 0;
  char table[kDictTableNameSize + 1];
  DictTableName(FilePath(fileNumber), table);
  auto* bytes = static_cast<char*>(record);
  int result = 1;
  for (int field = 1; field < INT16_MAX; ++field) {
    TagDictRecord rec;
    int16_t st = EntryReadOnKey0(dict.get(), table, field, &rec);
    if (st != 0) {
      // A missing number is the normal end of the table; other statuses are failures.
      if (st != nx::kKeyNotFound && st != nx::kEndOfFile) result = 0;
      break;
    }
    if (rec.offset < 0 || rec.offset + rec.length > recordLength) break;
    if (rec.dictType != kDictText) continue;
    // The text and its terminator stay inside the field.
    int width = FormatWidth(rec.format, sizeof rec.format);
    // One byte is kept for the terminator: a format 30 wide in a field of 25 bytes is cut to 24.
    if (width > rec.length - 1) width = rec.length - 1;
    if (width <= 0) continue;
    char* text = bytes + rec.offset;
    int n = 0;
    while (n < width && text[n]) ++n;
    // With a width of 5, "AB" stops n at 2, gets three blanks and has its terminator at byte 5.
    std::memset(text + n, ' ', width - n);
    text[width] = 0;
  }
  return result;
}
