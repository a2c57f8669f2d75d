// The column dictionary WZORCCOL.DB (data file 92, in the dictionary folder):
// one entry per field of a data file, keyed by the file's 12-character table
// name and the field number.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kDictRecordSize = 130;
inline constexpr int kDictTableNameSize = 12;
inline constexpr int kDictFieldNameSize = 16;

// Dictionary types (TagDictRecord::dictType). DictLookupType maps them to the
// value types of lists and descriptors.
inline constexpr int16_t kDictChar = 1;       // one character, mask "C"
inline constexpr int16_t kDictByte = 2;       // one-byte number
inline constexpr int16_t kDictFlag = 3;       // one character, 'Y' / 'N' and the like
inline constexpr int16_t kDictUByte = 4;      // one-byte unsigned number
inline constexpr int16_t kDictUpperChar = 5;  // one upper-case character, mask "C"
inline constexpr int16_t kDictText = 6;       // NUL-terminated text of the format's width
inline constexpr int16_t kDictPhone = 7;      // text, mask "(nnn) nnn-nnnn"
inline constexpr int16_t kDictCode = 8;       // text code
inline constexpr int16_t kDictZip = 9;        // text, mask "ccccc-cccc"
inline constexpr int16_t kDictTime = 10;      // int32 hhmmss
inline constexpr int16_t kDictShort = 11;     // int16
inline constexpr int16_t kDictUShort = 12;    // uint16
inline constexpr int16_t kDictLong = 13;      // int32
inline constexpr int16_t kDictULong = 14;     // uint32
inline constexpr int16_t kDictDate = 15;      // int32 yyyymmdd, mask "nn/nn/nn"
inline constexpr int16_t kDictFloat = 16;     // 4-byte floating point
inline constexpr int16_t kDictDouble = 17;    // 8-byte floating point
inline constexpr int16_t kDictQuantity = 18;  // 8-byte floating point through a companion factor
inline constexpr int16_t kDictAmount = 19;    // 8-byte floating point, 2 decimals
inline constexpr int16_t kDictCost = 20;      // 8-byte floating point, 4 decimals

// DictFieldDesc::flags, from the entry's flag byte.
inline constexpr int16_t kDictFlagUpper = 0x01;
inline constexpr int16_t kDictFlagDescending = 0x02;

inline constexpr int16_t kDictKeyNumber = 0;  // table name, field number
inline constexpr int16_t kDictKeyName = 1;    // table name, field name

#pragma pack(push, 1)
// One entry of WZORCCOL.DB. Texts are blank-padded (names) or NUL-terminated
// inside their width (description, format, heading).
struct TagDictRecord {
  char tableName[12];    // key 0 with fieldNumber, key 1 with fieldName
  char fieldName[16];
  int16_t fieldNumber;   // 1, 2, ... in record order
  int16_t dictType;      // kDict...
  int16_t length;        // bytes in the record
  int16_t reserved34;
  int16_t offset;        // in the data record
  uint8_t listGroup;     // 0 for every field the column lists offer; key 4 begins with it
  uint8_t flags;         // kDictFlagUpper, kDictFlagDescending
  char description[32];
  char format[16];       // display format: "%-10sC", "%12.2f", "nn/nn/nn", ...
  int16_t assocOffset;   // offset of a value shown with this one; -1 none
  char heading[40];      // column heading; blank: the description is used
};
#pragma pack(pop)

static_assert(sizeof(TagDictRecord) == kDictRecordSize);
static_assert(offsetof(TagDictRecord, fieldNumber) == 28);
static_assert(offsetof(TagDictRecord, dictType) == 30);
static_assert(offsetof(TagDictRecord, length) == 32);
static_assert(offsetof(TagDictRecord, offset) == 36);
static_assert(offsetof(TagDictRecord, listGroup) == 38);
static_assert(offsetof(TagDictRecord, flags) == 39);
static_assert(offsetof(TagDictRecord, description) == 40);
static_assert(offsetof(TagDictRecord, format) == 72);
static_assert(offsetof(TagDictRecord, assocOffset) == 88);
static_assert(offsetof(TagDictRecord, heading) == 90);
