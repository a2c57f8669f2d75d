/*
 * Turns an open record-manager file into readable text: its statistics, its key layout and its
 * records in hex. ReadStats must run first, because PrintStats and DumpRecords both work from the
 * FileStats it fills. DumpRecords walks the file along one key and passes each record to HexDump,
 * while the naming functions put types and flags into words for the key table. Failures come back
 * as status codes, which StatusText can word. The handle belongs to the caller: nothing here opens
 * or closes it.
 */
#include "dump.h"

#include <cstring>

namespace nxdump {

namespace {

// Largest record we are prepared to hold when a variable-length record keeps
// asking for more room.
constexpr size_t kMaxRecordBuffer = size_t{64} << 20;

// fmt must take exactly one unsigned value. Results over 15 characters are cut; the longest used
// here, "%08x ", gives 9.
void AppendFormat(std::string* s, const char* fmt, unsigned value) {
  char tmp[16];
  std::snprintf(tmp, sizeof tmp, fmt, value);
  *s += tmp;
}

}  // namespace

// Splits the NxStat reply into the file spec, the key segments after it and an optional collating
// table at the end. out is left untouched on failure, since it is first written after both checks.
int16_t ReadStats(int16_t handle, FileStats* out) {
  // 65535 is the largest size the 16-bit length argument can carry.
  std::vector<uint8_t> buf(65535);
  uint16_t len = 0;
  int16_t st = NxStat(handle, buf.data(), static_cast<uint16_t>(buf.size()), &len);
  if (st != nx::kOk) return st;
  if (len < sizeof(nx::NxFileSpec)) return nx::kNotRecordManagerFile;
  *out = FileStats{};
  std::memcpy(&out->spec, buf.data(), sizeof out->spec);
  size_t rest = len - sizeof(nx::NxFileSpec);
  // An odd remainder is the sign of a collating table. Its size comes off before the segments are
  // counted, or its bytes would be read as key specs.
  if (rest % 2 == 1 && rest >= nx::kCollatingSequenceSize) {
    const uint8_t* acs = buf.data() + len - nx::kCollatingSequenceSize;
    out->hasCollating = true;
    // The name is the 8 bytes after the table's first byte, padded with blanks or zeros that the
    // loop below trims.
    out->collatingName.assign(reinterpret_cast<const char*>(acs + 1), 8);
    while (!out->collatingName.empty() &&
           (out->collatingName.back() == ' ' || out->collatingName.back() == '\0'))
      out->collatingName.pop_back();
    rest -= nx::kCollatingSequenceSize;
  }
  size_t n = rest / sizeof(nx::NxKeySpec);
  out->segments.resize(n);
  std::memcpy(out->segments.data(), buf.data() + sizeof(nx::NxFileSpec), n * sizeof(nx::NxKeySpec));

  // Key numbers follow from the segment chaining; the stored key number is
  // taken instead when it agrees with that chaining (it can skip a number
  // after a supplemental key was dropped).
  std::vector<int> chained(n), stored(n);
  // Three segments of which only the first has the segmented flag chain to keys 0, 0, 1. Stored
  // numbers 0, 0, 2 agree, since the second key merely starts higher, and are used. Stored 0, 0, 0
  // do not, as a new key must have a larger number, so the chained ones are used.
  int key = 0;
  bool storedOk = true;
  for (size_t i = 0; i < n; ++i) {
    chained[i] = key;
    stored[i] = out->segments[i].keyNumber;
    bool first = i == 0 || chained[i] != chained[i - 1];
    if (i > 0) {
      if (first && stored[i] <= stored[i - 1]) storedOk = false;
      if (!first && stored[i] != stored[i - 1]) storedOk = false;
    }
    // The last segment of a key lacks the segmented flag, so the next segment begins a new key.
    if (!(out->segments[i].flags & nx::kKeySegmented)) ++key;
  }
  out->keyOf = storedOk ? stored : chained;
  return nx::kOk;
}

const char* StatusText(int16_t status) {
  switch (status) {
    case nx::kOk: return "success";
    case nx::kInvalidOperation: return "invalid operation";
    case nx::kIoError: return "I/O error";
    case nx::kFileNotOpen: return "file not open";
    case nx::kKeyNotFound: return "key not found";
    case nx::kInvalidKeyNumber: return "no such key";
    case nx::kInvalidPositioning: return "no current record";
    case nx::kEndOfFile: return "end of file";
    case nx::kInvalidFileName: return "invalid file name";
    case nx::kFileNotFound: return "file not found";
    case nx::kDataBufferLength: return "record longer than the buffer";
    case nx::kNotRecordManagerFile: return "not a record-manager file";
    case nx::kAccessDenied: return "access denied";
    case nx::kRecordLocked: return "record locked";
    case nx::kFileLocked: return "file locked by another process";
    case nx::kHandleTableFull: return "too many open files";
    case nx::kIncompatibleMode: return "incompatible open mode";
    case nx::kPermissionDenied: return "permission denied";
    case nx::kForeignEngine: return "file belongs to another engine";
    case nx::kFileDamaged: return "damaged";
    case nx::kNewerFormat: return "written by a newer version";
    default: return "record-manager error";
  }
}

// The type field counts only when the extended-type flag is set; without it the binary flag alone
// decides.
std::string TypeName(const nx::NxKeySpec& seg) {
  if (!(seg.flags & nx::kKeyExtendedType)) return (seg.flags & nx::kKeyBinary) ? "unsigned" : "string";
  switch (seg.type) {
    case nx::kTypeString: return "string";
    case nx::kTypeInteger: return "integer";
    case nx::kTypeFloat: return "float";
    case nx::kTypeZString: return "zstring";
    case nx::kTypeUnsignedBinary: return "unsigned";
    case nx::kTypeAutoIncrement: return "autoinc";
    default: return "type " + std::to_string(seg.type);
  }
}

// Each named bit is cleared from rest as it is written, and what remains is shown in hex so that
// no unknown bit is lost. Duplicates plus modifiable gives "dup,mod"; a key with only the binary
// bit gives "-".
std::string KeyFlagNames(int16_t flags) {
  static const struct { int16_t bit; const char* name; } kNames[] = {
      {nx::kKeyDuplicates, "dup"},       {nx::kKeyModifiable, "mod"},
      {nx::kKeySegmented, "seg"},        {nx::kKeyDescending, "desc"},
      {nx::kKeyCaseInsensitive, "nocase"}, {nx::kKeyAltCollating, "alt"},
      {nx::kKeySupplemental, "sup"},
  };
  // Binary and extended-type bits are already told by the type column.
  int16_t rest = flags & ~(nx::kKeyBinary | nx::kKeyExtendedType);
  std::string s;
  for (const auto& n : kNames) {
    if (!(flags & n.bit)) continue;
    if (!s.empty()) s += ',';
    s += n.name;
    rest &= ~n.bit;
  }
  if (rest) {
    if (!s.empty()) s += ',';
    // The cast stops sign extension: with the top bit set, a negative int16_t would otherwise
    // print as eight hex digits.
    AppendFormat(&s, "0x%04x", static_cast<uint16_t>(rest));
  }
  return s.empty() ? "-" : s;
}

std::string FileFlagNames(int16_t flags) {
  std::string s;
  AppendFormat(&s, "0x%04x", static_cast<uint16_t>(flags));
  if (flags & nx::kFileVariableLength) s += " (variable-length)";
  return s;
}

// Sixteen bytes to a row, each with its offset, hex and text. Twenty bytes give two rows, the
// second at 00000010 with 4 bytes and 12 blank cells. No bytes give an empty string.
std::string HexDump(const uint8_t* data, size_t length) {
  std::string s;
  for (size_t row = 0; row < length; row += 16) {
    AppendFormat(&s, "%08x ", static_cast<unsigned>(row));
    std::string text;
    for (size_t i = 0; i < 16; ++i) {
      if (i == 8) s += ' ';
      if (row + i < length) {
        uint8_t b = data[row + i];
        AppendFormat(&s, " %02x", b);
        // Bytes are CP437: only plain ASCII is shown as itself.
        text += (b >= 0x20 && b < 0x7f) ? static_cast<char>(b) : '.';
      } else {
        // As wide as one " %02x" cell, which keeps the text column aligned on a short last row.
        s += "   ";
      }
    }
    s += "  |" + text + "|\n";
  }
  return s;
}

void PrintStats(std::FILE* out, const char* path, const FileStats& st) {
  int keys = st.spec.keyCount;
  std::fprintf(out, "File:           %s\n", path);
  std::fprintf(out, "Record length:  %d\n", st.spec.recordLength);
  std::fprintf(out, "Page size:      %d\n", st.spec.pageSize);
  std::fprintf(out, "File flags:     %s\n", FileFlagNames(st.spec.flags).c_str());
  std::fprintf(out, "Records:        %d\n", static_cast<int>(st.spec.recordCount));
  std::fprintf(out, "Keys:           %d\n", keys);
  if (st.hasCollating) std::fprintf(out, "Collating:      %s\n", st.collatingName.c_str());
  std::fprintf(out, "\n%-4s %-4s %-8s %-6s %-9s %s\n", "Key", "Seg", "Position", "Length", "Type", "Flags");
  int seg = 0;
  for (size_t i = 0; i < st.segments.size(); ++i) {
    // Numbering restarts at 1 when the key number changes, so keys 0, 0, 2 show segments 1, 2, 1.
    // Comparing neighbours is enough because a key's segments are adjacent.
    seg = (i > 0 && st.keyOf[i] == st.keyOf[i - 1]) ? seg + 1 : 1;
    const nx::NxKeySpec& k = st.segments[i];
    std::fprintf(out, "%-4d %-4d %-8d %-6d %-9s %s\n", st.keyOf[i], seg, k.position, k.length,
                 TypeName(k).c_str(), KeyFlagNames(k.flags).c_str());
  }
}

// Returns kOk at the end of the file, so an empty file succeeds with a count of 0. On failure
// count still tells how many records were printed before it.
int16_t DumpRecords(std::FILE* out, int16_t handle, const FileStats& st, int key, long* count) {
  *count = 0;
  // The reads below name no key, so the order of the walk is chosen here.
  int16_t stt = NxSetDefaults(handle, static_cast<int16_t>(key), -1);
  if (stt != nx::kOk) return stt;
  // Starts at the fixed length; variable-length records grow it on demand.
  std::vector<uint8_t> data(st.spec.recordLength > 0 ? st.spec.recordLength : 4096);
  std::vector<uint8_t> keyBuf(1024);
  int16_t op = nx::kOpGetFirst;
  for (;;) {
    stt = NxRead(op, handle, keyBuf.data(), data.data(), static_cast<int32_t>(data.size()));
    while (stt == nx::kDataBufferLength) {
      // The short read left the record current: fetch it again by position.
      size_t want = static_cast<size_t>(NxLastLength(handle));
      // When the reported length is no larger than the buffer, the buffer doubles, so each turn
      // grows it and the loop must end. From 100 bytes, a reported 300 gives 300 and a reported 80
      // gives 200. Past the limit the buffer-length status is returned.
      size_t grown = want > data.size() ? want : data.size() * 2;
      if (grown > kMaxRecordBuffer) return stt;
      data.resize(grown);
      uint32_t pos = 0;
      int16_t ps = NxPosition(nx::kOpGetPosition, handle, &pos);
      if (ps != nx::kOk) return ps;
      stt = NxRead(nx::kOpGetDirect, handle, &pos, data.data(), static_cast<int32_t>(data.size()));
    }
    if (stt == nx::kEndOfFile) return nx::kOk;
    if (stt != nx::kOk) return stt;
    uint32_t pos = 0;
    int16_t ps = NxPosition(nx::kOpGetPosition, handle, &pos);
    if (ps != nx::kOk) return ps;
    int32_t len = NxLastLength(handle);
    // Keeps HexDump inside the buffer if the reported length is negative or larger than what was
    // read into.
    if (len < 0 || static_cast<size_t>(len) > data.size()) len = static_cast<int32_t>(data.size());
    ++*count;
    std::fprintf(out, "Record %ld  position %u  length %d\n", *count, pos, static_cast<int>(len));
    std::string rows = HexDump(data.data(), static_cast<size_t>(len));
    std::fwrite(rows.data(), 1, rows.size(), out);
    std::fputc('\n', out);
    // Only the first read uses kOpGetFirst; repeating it would print the same record forever.
    op = nx::kOpGetNext;
  }
}

}  // namespace nxdump
