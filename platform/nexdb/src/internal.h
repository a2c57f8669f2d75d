// Internal structures of the record manager. Not installed.
#pragma once
#include <sqlite3.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "nexdb/nexdb.h"

namespace nx::detail {

inline constexpr uint32_t kApplicationId = 0x4E584442;  // "NXDB"
inline constexpr int kFormatVersion = 1;
// The form of the folder's database, in its header's user version: 3 packs
// runs of blanks in records as well as runs of zeros. One of a newer form is
// refused at open. An older one keeps its form: records written to it pack
// zeros only, so a station still on the older build reads what this one
// writes; it never holds blank runs, and 3 only ever comes with creation.
inline constexpr int kFolderFormat = 3;
inline constexpr int kBlankRunsFormat = 3;
inline constexpr int kMaxKeys = 119;

// Internal segment types after the flags are resolved.
enum class SegType : uint8_t { String, ZString, Integer, Unsigned, Float, AutoInc };

struct Segment {
  int16_t position = 0;  // from 1
  int16_t length = 0;
  int16_t flags = 0;
  uint8_t rawType = 0;   // as the key segment gave it
  SegType type = SegType::String;
  bool descending = false;
  bool caseInsensitive = false;
  bool acs = false;
};

struct KeyDef {
  int number = 0;  // the key number callers use; stays when another key is dropped
  int col = 0;     // column id: k<col>, s<col>, index <table>_i<col>
  std::vector<Segment> segs;
  bool duplicates = false;
  bool modifiable = false;
  bool supplemental = false;
  bool usesAcs = false;
  bool autoInc = false;  // first segment is autoincrement
  int length = 0;
};

// What a file's meta table holds.
struct Meta {
  NxFileSpec spec{};
  std::vector<KeyDef> keys;
  std::vector<uint8_t> acs;  // 265 bytes or empty
  int nextCol = 0;
};

// Validates count keys from raw 16-byte segments. Returns a status; bytesUsed
// receives the bytes consumed.
int16_t ParseKeys(const uint8_t* specs, int nbytes, int count, int recordLength, const uint8_t* acs,
                  std::vector<KeyDef>& out, int& bytesUsed);
// The memcmp-ordered form of a key (key.length bytes).
void EncodeKey(const KeyDef& key, const uint8_t* rec, const uint8_t* acsTable, uint8_t* out);
// The same from the key bytes as a caller passes them (segments back to back).
void EncodePackedKey(const KeyDef& key, const uint8_t* raw, const uint8_t* acsTable, uint8_t* out);
// The key bytes as they stand in the record.
void RawKey(const KeyDef& key, const uint8_t* rec, uint8_t* out);
// Value of an encoded autoincrement first segment.
int64_t DecodeAutoInc(const Segment& seg, const uint8_t* enc);
void StoreAutoInc(const Segment& seg, uint8_t* rec, int64_t v);
int64_t LoadAutoInc(const Segment& seg, const uint8_t* rec);
// Key definitions as stored in the meta table and returned by statistics.
std::vector<uint8_t> SerializeKeys(const std::vector<KeyDef>& keys);
bool DeserializeKeys(const uint8_t* p, int n, std::vector<KeyDef>& out);
// Writes one key's segments as NxKeySpec records (keyNumber filled).
void KeySpecsOut(const KeyDef& key, int keyNumber, uint8_t* out);

// The sequence that follows the key segments (specs[used..n)), or the
// default one when none follows; 48 when what follows is not a sequence but
// a key needs one.
int16_t TrailingSequence(const uint8_t* specs, int n, int used, bool needed, const uint8_t** acs);
// Index in meta.keys of key number, or -1.
int KeyIndex(const Meta& meta, int number);
// The sequence an alternate-collating key gets when its caller names none.
const uint8_t* DefaultCollatingSequence();

int16_t MapSqlite(int rc);
int64_t NowMs();

}  // namespace nx::detail
