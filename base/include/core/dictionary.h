// The column dictionary WZORCCOL.DB (data file 92, in the dictionary folder):
// one 130-byte entry per field of a data file, keyed by the file's 12-character
// table name and the field number. Supplemental indexes over arbitrary fields,
// list columns, field masks and the blank-padding of text fields are built
// from it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/datafiletable.h"
#include "core/export.h"
#include "nexdb/nexdb.h"
#include "records/dict_record.h"

inline constexpr int kDictFieldDescSize = 85;
inline constexpr int kLookUpFieldSize = 103;
inline constexpr int kDictKeySegmentsMax = 24;  // fields one supplemental index takes

// Value types of descriptors and list columns (the screen run-time's typed
// formatter numbers them the same way).
inline constexpr int16_t kLookChar = 1;
inline constexpr int16_t kLookText = 2;
inline constexpr int16_t kLookDate = 3;
inline constexpr int16_t kLookUChar = 4;
inline constexpr int16_t kLookShort = 5;
inline constexpr int16_t kLookUShort = 6;
inline constexpr int16_t kLookLong = 7;
inline constexpr int16_t kLookULong = 8;
inline constexpr int16_t kLookFloat = 9;
inline constexpr int16_t kLookDouble = 10;
inline constexpr int16_t kLookFraction = 11;
inline constexpr int16_t kLookExtDate = 12;
inline constexpr int16_t kLookTime = 13;

#pragma pack(push, 1)
// A field as lists, reports and supplemental indexes take it.
struct DictFieldDesc {
  char fileName[16];     // data-file name with the running product's prefix and ".DB", blank-padded
  int16_t fieldNumber;
  int16_t offset;
  int16_t assocOffset;
  int16_t type;          // kLook...
  int16_t flags;         // kDictFlag...
  char heading[40];
  char format[19];
};

// One list column, as DictFieldsGet fills it.
struct TagLookUpField {
  char heading[40];
  char format[19];
  int32_t type;          // kLook...; a date column is given as kLookExtDate
  int32_t offset;
  int32_t assocOffset;
  char tableName[12];
  char fieldName[16];
  int32_t alignment;     // list printing: 2 centred, 3 right, else left
};
#pragma pack(pop)

static_assert(sizeof(DictFieldDesc) == kDictFieldDescSize);
static_assert(offsetof(DictFieldDesc, fieldNumber) == 16);
static_assert(offsetof(DictFieldDesc, type) == 22);
static_assert(offsetof(DictFieldDesc, heading) == 26);
static_assert(offsetof(DictFieldDesc, format) == 66);
static_assert(sizeof(TagLookUpField) == kLookUpFieldSize);
static_assert(offsetof(TagLookUpField, type) == 59);
static_assert(offsetof(TagLookUpField, tableName) == 71);
static_assert(offsetof(TagLookUpField, fieldName) == 83);
static_assert(offsetof(TagLookUpField, alignment) == 99);

// Opens WZORCCOL.DB into *handle when it is 0 (else 0 at once). A failure is
// reported and returned.
ZORBASE_API int DictOpen(int16_t* handle);

// The entry of field fieldNumber of the data file named fileName (a name or
// path; its table name comes from DictTableName), read by get-equal on the
// handle's key path (key 0). A failure is reported and returned.
ZORBASE_API int DictFieldRead(int16_t handle, int fieldNumber, const char* fileName, DictFieldDesc* desc);

// The entry by table name and field name (key 1; the handle's key path is put
// back). A failure is reported and returned.
int DictFieldFind(int16_t handle, const char* tableName, const char* fieldName, DictFieldDesc* desc);

// One row per field number into buffer (bufferSize / 103 - 1 rows: the last
// row stays empty), the list ended by 0 or -1. The buffer is cleared first.
// A read failure is reported and returned; -1 after a warning when the fields
// do not fit.
int DictFieldsGet(const char* fileName, int bufferSize, void* buffer, ...);

// A supplemental index over fields of data file N on handle, in order, which
// becomes the handle's key path. SupIndexCreate takes up to three fields (-1
// for none); SupIndexCreateFields any number, ended by a value of 0 or less.
// Failures are reported and returned.
ZORBASE_API int SupIndexCreate(int fileNumber, int16_t handle, int field1, int field2, int field3);
int SupIndexCreateFields(int fileNumber, int16_t handle, ...);
// The same over a list of count field numbers.
int SupIndexCreateList(int fileNumber, int16_t handle, const int* fields, int count);
// The key specification such an index is created with: the segments, then
// the collating sequence when a text segment uses it. spec holds
// kSupIndexSpecMax bytes; *length receives the bytes used. Dictionary
// failures are reported and returned.
inline constexpr int kSupIndexSpecMax = kDictKeySegmentsMax * 16 + 265;
int SupIndexSpecBuild(int fileNumber, const int* fields, int count, uint8_t* spec, int* length);

// The key segment of a field: sets *alternate to 1 when the segment uses the
// alternate collating sequence.
void DictKeySegmentFill(nx::NxKeySpec* segment, const DictFieldDesc* desc, int* alternate);

// The collating sequence of text segments: upper case, 265 bytes.
const uint8_t* DictCollatingSequence();

// The display format of a descriptor, trimmed. Returns 0.
int DictFieldFormat(char* out, const DictFieldDesc* desc);
// The entry mask of a dictionary entry: its trimmed format, or "C",
// "(nnn) nnn-nnnn", "ccccc-cccc", "nn/nn/nn" for the typed fields. Returns 0.
int DictFieldMask(char* out, const TagDictRecord* record);

// The entry of field fieldNumber of data file N (or of the file whose layout
// it shares), read without a message: 0, or the read's status.
int DictEntryOf(int fileNumber, int fieldNumber, TagDictRecord* out);

// A read with the caller's operation and key into a 130-byte entry; on
// success the descriptor is filled, else cleared. Nothing is shown.
int DictRecordRead(int operation, int16_t handle, void* key, DictFieldDesc* desc);

// Entries of data file N whose offset lies inside its record; 0 on any
// failure.
int DictFieldCount(int fileNumber);

// Blank-pads every text field of a record of data file N to its width:
// 1, or 0 on a dictionary error.
ZORBASE_API int DictRecordPad(int fileNumber, void* record, int recordLength);

// The data file whose dictionary entries describe data file N: files that
// share another's record layout use its entries (ZORVEND those of ZORCUST).
ZORBASE_API int DictLayoutFile(int fileNumber);
