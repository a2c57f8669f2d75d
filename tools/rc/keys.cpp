// zorrc keys SOURCE OUTPUT: compiles the key definitions of the data files
// into WZORIDX.DB, one 36-byte record per key segment.
//
//   file ZORACCT            a section per file, named as the data-file table writes it
//   key 0                   keys numbered from 0 without gaps; "dup" allows
//     0 11 string nocase    duplicates, "fixed" makes the key not modifiable;
//                           segment: offset length type [desc] [nocase] [alt]
//
// Types: string, zstring, int, uint, float, autoinc. '#' starts a comment.
// Nothing is written unless the whole source is valid.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "nexdb/nexdb.h"
#include "rc.h"
#include "records/keydef_record.h"

namespace {

// One segment line of the source. The offset counts from 0 as written there; SegmentSpec turns it
// into the 1-based position the database engine takes.
struct Segment {
  int line;
  int offset;
  int length;
  uint8_t type;
  bool desc, nocase, alt;
};

// Attributes that hold for the whole key; SegmentSpec repeats them in the flags of each of its
// segments.
struct Key {
  int line;
  bool dup, fixed;
  std::vector<Segment> segments;
  bool badSegment = false;  // a rejected segment line: "no segments" would only repeat it
};

// The position in the keys vector is the key's number, which is why KeyLine insists on numbering
// without gaps.
struct Section {
  int line;
  std::string name;
  int recordLength;  // 0 when the table does not give one
  std::vector<Key> keys;
};

// A type word of the source with its engine type code. The lengths text is wording for the error
// message, so it has to be changed together with the lengthOk check.
struct TypeInfo {
  const char* name;
  uint8_t type;
  bool (*lengthOk)(int);
  const char* lengths;
};

bool AnyLength(int n) { return n >= 1 && n <= nx::kMaxKeyLength; }
bool IntLength(int n) { return n == 1 || n == 2 || n == 4 || n == 8; }
bool FloatLength(int n) { return n == 4 || n == 8; }
bool AutoincLength(int n) { return n == 2 || n == 4; }

const TypeInfo kTypes[] = {
    {"string", nx::kTypeString, AnyLength, "1 to 255"},
    {"zstring", nx::kTypeZString, AnyLength, "1 to 255"},
    {"int", nx::kTypeInteger, IntLength, "1, 2, 4 or 8"},
    {"uint", nx::kTypeUnsignedBinary, IntLength, "1, 2, 4 or 8"},
    {"float", nx::kTypeFloat, FloatLength, "4 or 8"},
    {"autoinc", nx::kTypeAutoIncrement, AutoincLength, "2 or 4"},
};

bool StringType(uint8_t type) { return type == nx::kTypeString || type == nx::kTypeZString; }

// Compares the way the index key of WZORIDX.DB does, without regard to case. The casts keep
// toupper's argument in the range it is defined for.
bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A non-negative decimal number of at most six digits.
bool ParseNumber(const std::string& s, int* out) {
  // Six digits keep the value at or below 999999, so the multiplication below cannot overflow an
  // int. Leading zeros count as digits: "0000011" is refused.
  if (s.empty() || s.size() > 6) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *out = v;
  return true;
}

// Reads the source line by line into sections, keys and segments. Errors are printed and counted
// rather than ending the run, so one pass reports several. The sections may be used only after
// Parse has returned true; then each has at least one key and each key at least one segment.
class Parser {
 public:
  explicit Parser(std::string source) : source_(std::move(source)) {}

  bool Parse(std::istream& in) {
    std::string text;
    int line = 0;
    while (std::getline(in, text) && errors_ < kMaxErrors) {
      ++line;
      ParseLine(line, text);
    }
    // The last section has no following "file" line to close it, so its closing checks run here.
    EndSection(line);
    // Said only when nothing else was reported: with earlier errors the lack of sections is
    // probably just their consequence.
    if (sections_.empty() && errors_ == 0) Error(line, "no file sections");
    return errors_ == 0;
  }

  const std::vector<Section>& sections() const { return sections_; }

 private:
  static constexpr int kMaxErrors = 30;

  void Error(int line, const std::string& message) {
    std::fprintf(stderr, "%s:%d: %s\n", source_.c_str(), line, message.c_str());
    ++errors_;
  }

  void ParseLine(int line, std::string text) {
    if (!text.empty() && text.back() == '\r') text.pop_back();
    for (unsigned char c : text) {
      if (c >= 0x80 || (c < 0x20 && c != '\t')) {
        Error(line, "only printable ASCII is allowed");
        return;
      }
    }
    // Comments are cut after the character check, so they too must be plain ASCII.
    size_t hash = text.find('#');
    if (hash != std::string::npos) text.erase(hash);
    std::istringstream words(text);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty()) return;
    // After a rejected line, what belongs to it is skipped rather than
    // reported again or attached to the previous key.
    const int before = errors_;
    if (w[0] == "file") {
      skipKey_ = false;
      FileLine(line, w);
      // FileLine leaves the section open only if it accepted the line. After a refusal the keys
      // and segments up to the next "file" line are passed over silently.
      skipFile_ = !open_;
    } else if (w[0] == "key") {
      if (skipFile_) return;
      size_t keys = open_ ? sections_.back().keys.size() : 0;
      KeyLine(line, w);
      // KeyLine returns nothing, so a refused key is recognised by the number of keys not having
      // grown. Its segments would otherwise end up in the key before it.
      skipKey_ = !open_ || sections_.back().keys.size() == keys;
    } else if (std::isdigit(static_cast<unsigned char>(w[0][0]))) {
      if (skipFile_ || skipKey_) return;
      SegmentLine(line, w);
      // Marks the key so that EndKey does not also complain of missing segments when its only
      // segment line was refused.
      if (errors_ > before && open_ && !sections_.back().keys.empty()) sections_.back().keys.back().badSegment = true;
    } else {
      Error(line, "expected 'file', 'key' or a segment (offset length type), found '" + w[0] + "'");
    }
  }

  // Checks that the open section ends well; line is where the next begins.
  void EndSection(int line) {
    if (!open_) return;
    Section& s = sections_.back();
    if (s.keys.empty()) Error(s.line, "file " + s.name + " has no keys");
    else EndKey();
    open_ = false;
  }

  void EndKey() {
    Section& s = sections_.back();
    // Looks at the last key alone: earlier ones were checked when the key after them began.
    if (!s.keys.empty() && s.keys.back().segments.empty() && !s.keys.back().badSegment)
      Error(s.keys.back().line, "key " + std::to_string(s.keys.size() - 1) + " of " + s.name + " has no segments");
  }

  void FileLine(int line, const std::vector<std::string>& w) {
    // The previous section is closed before the new name is looked at. If this line is then
    // refused, no section is open, which is what ParseLine tests.
    EndSection(line);
    if (w.size() != 2) {
      Error(line, "expected 'file NAME'");
      return;
    }
    const std::string& name = w[1];
    // Write copies the name into a fixed field of the record without a check of its own and relies
    // on this limit.
    if (name.size() > size_t(kKeyDefNameSize)) {
      Error(line, "file name " + name + " is longer than 16 characters");
      return;
    }
    // The index key ignores case and numbers the segments of a file from 0, so two sections
    // differing only in case would produce the same unique keys.
    for (const Section& s : sections_) {
      if (SameNoCase(s.name, name)) {
        Error(line, "second section for file " + name + " (the first is at line " + std::to_string(s.line) + ")");
        return;
      }
    }
    int recordLength = 0;
    // The exact spelling is tried first; the second lookup serves to tell a wrongly written name
    // from an unknown one. An unknown name is accepted with record length 0, which turns off the
    // record bounds check in SegmentLine.
    if (const DataFileEntry* e = DataFileByName(name.c_str(), true)) {
      recordLength = e->recordLength;
    } else if (const DataFileEntry* ci = DataFileByName(name.c_str(), false)) {
      Error(line, "write the file name as the data-file table does: " + std::string(ci->name));
      return;
    }
    sections_.push_back(Section{line, name, recordLength, {}});
    open_ = true;
  }

  void KeyLine(int line, const std::vector<std::string>& w) {
    if (!open_) {
      Error(line, "'key' outside a file section");
      return;
    }
    Section& s = sections_.back();
    int number;
    if (w.size() < 2 || !ParseNumber(w[1], &number)) {
      Error(line, "expected 'key NUMBER [dup] [fixed]'");
      return;
    }
    // The key before this one is complete now, whether or not the new line is accepted.
    EndKey();
    // With keys 0 and 1 present the size is 2, so the line must say "key 2"; a repeated or skipped
    // number is refused.
    if (number != int(s.keys.size())) {
      Error(line, "key " + w[1] + " of " + s.name + ": expected key " + std::to_string(s.keys.size()) +
                      " (keys are numbered from 0 without gaps)");
      return;
    }
    if (int(s.keys.size()) >= kMaxKeysPerFile) {
      Error(line, "more than " + std::to_string(kMaxKeysPerFile) + " keys for " + s.name);
      return;
    }
    Key k{line, false, false, {}, false};
    for (size_t i = 2; i < w.size(); ++i) {
      bool* flag = w[i] == "dup" ? &k.dup : w[i] == "fixed" ? &k.fixed : nullptr;
      if (!flag) {
        Error(line, "unknown key attribute '" + w[i] + "' (dup, fixed)");
        return;
      }
      if (*flag) {
        Error(line, "'" + w[i] + "' given twice");
        return;
      }
      *flag = true;
    }
    // Added only after all attributes were accepted, because ParseLine takes a grown vector as the
    // sign of success.
    s.keys.push_back(k);
  }

  // Checks one segment against its type, the record and the limits of the key and the file. The
  // segment is appended as the last step, so a refused line leaves the key as it was.
  void SegmentLine(int line, const std::vector<std::string>& w) {
    if (!open_ || sections_.back().keys.empty()) {
      Error(line, "segment outside a key");
      return;
    }
    Section& s = sections_.back();
    Key& k = s.keys.back();
    Segment seg{line, 0, 0, 0, false, false, false};
    if (w.size() < 3 || !ParseNumber(w[0], &seg.offset) || !ParseNumber(w[1], &seg.length)) {
      Error(line, "expected a segment: OFFSET LENGTH TYPE [desc] [nocase] [alt]");
      return;
    }
    const TypeInfo* type = nullptr;
    for (const TypeInfo& t : kTypes)
      if (w[2] == t.name) type = &t;
    if (!type) {
      Error(line, "unknown segment type '" + w[2] + "' (string, zstring, int, uint, float, autoinc)");
      return;
    }
    seg.type = type->type;
    if (!type->lengthOk(seg.length)) {
      Error(line, "'" + std::string(type->name) + "' segments are " + type->lengths + " bytes long, not " + w[1]);
      return;
    }
    for (size_t i = 3; i < w.size(); ++i) {
      bool* flag = w[i] == "desc" ? &seg.desc : w[i] == "nocase" ? &seg.nocase : w[i] == "alt" ? &seg.alt : nullptr;
      if (!flag) {
        Error(line, "unknown segment attribute '" + w[i] + "' (desc, nocase, alt)");
        return;
      }
      if (*flag) {
        Error(line, "'" + w[i] + "' given twice");
        return;
      }
      *flag = true;
    }
    if ((seg.nocase || seg.alt) && !StringType(seg.type)) {
      Error(line, "nocase and alt apply to string and zstring segments only");
      return;
    }
    // A segment may end exactly at the end of the record: in an 18-byte record 16+2 passes, while
    // 17+2 gives 19 and is refused.
    if (s.recordLength > 0 && seg.offset + seg.length > s.recordLength) {
      Error(line, "segment " + w[0] + "+" + w[1] + " lies outside the " + std::to_string(s.recordLength) +
                      "-byte record of " + s.name);
      return;
    }
    // The length limit holds for the key as a whole, so the segments already accepted are added to
    // this one.
    int keyLength = seg.length;
    for (const Segment& o : k.segments) keyLength += o.length;
    if (keyLength > nx::kMaxKeyLength) {
      Error(line, "key longer than " + std::to_string(nx::kMaxKeyLength) + " bytes");
      return;
    }
    if (int(k.segments.size()) >= kMaxSegmentsPerKey) {
      Error(line, "more than " + std::to_string(kMaxSegmentsPerKey) + " segments in one key");
      return;
    }
    // This limit is per file and counts the segments of all its keys, beside the limit per key
    // above.
    int total = 0;
    for (const Key& o : s.keys) total += int(o.segments.size());
    if (total >= kMaxKeySegments) {
      Error(line, "more than " + std::to_string(kMaxKeySegments) + " segments for " + s.name);
      return;
    }
    k.segments.push_back(seg);
  }

  std::string source_;
  std::vector<Section> sections_;
  bool open_ = false;
  bool skipFile_ = false;
  bool skipKey_ = false;
  int errors_ = 0;
};

// Translates a parsed segment into the engine's form. Offset 16 with length 2 becomes position 17,
// length 2.
nx::NxKeySpec SegmentSpec(const Key& k, size_t index) {
  const Segment& s = k.segments[index];
  nx::NxKeySpec spec{};
  spec.position = int16_t(s.offset + 1);
  spec.length = int16_t(s.length);
  int flags = nx::kKeyExtendedType;
  if (k.dup) flags |= nx::kKeyDuplicates;
  // The sense is reversed: keys are modifiable unless the source says "fixed".
  if (!k.fixed) flags |= nx::kKeyModifiable;
  if (s.desc) flags |= nx::kKeyDescending;
  if (s.nocase) flags |= nx::kKeyCaseInsensitive;
  if (s.alt) flags |= nx::kKeyAltCollating;
  // Set on all segments but the last, which is how the end of a key is recognised in a flat list
  // of segments. A key of three segments carries it on the first two.
  if (index + 1 < k.segments.size()) flags |= nx::kKeySegmented;
  spec.flags = int16_t(flags);
  spec.type = s.type;
  return spec;
}

// WZORIDX.DB's own key: the file name without regard to case, then the
// segment's sequence number; the reader depends on exactly this order.
const nx::NxKeySpec kIndexKey[2] = {
    {1, 16, int16_t(nx::kKeyExtendedType | nx::kKeyCaseInsensitive | nx::kKeySegmented), 0, nx::kTypeString, 0, 0, 0, 0},
    {17, 2, int16_t(nx::kKeyExtendedType), 0, nx::kTypeUnsignedBinary, 0, 0, 0, 0},
};

// A section for WZORIDX.DB itself must describe the key the file is built with.
bool IndexSectionAgrees(const std::string& source, const Section& s) {
  if (!SameNoCase(s.name, "WZORIDX.DB")) return true;
  // Parse refuses a section without keys, so the first element exists.
  const Key& k = s.keys[0];
  bool same = s.keys.size() == 1 && k.segments.size() == 2 && !k.dup;
  for (size_t i = 0; same && i < 2; ++i) {
    nx::NxKeySpec a = SegmentSpec(k, i);
    // The modifiable flag is left out of the comparison, so the section may be written with or
    // without "fixed".
    const int mask = ~(nx::kKeyModifiable);
    same = a.position == kIndexKey[i].position && a.length == kIndexKey[i].length && a.type == kIndexKey[i].type &&
           (a.flags & mask) == (kIndexKey[i].flags & mask);
  }
  if (!same)
    std::fprintf(stderr,
                 "%s:%d: WZORIDX.DB has one unique key: the file name (0 16 string nocase) then the sequence "
                 "number (16 2 uint)\n",
                 source.c_str(), s.line);
  return same;
}

// Creates the file and inserts one record per segment in source order. Returns the exit code; a
// file that could not be filled completely is deleted again.
int Write(const std::vector<Section>& sections, const char* out) {
  nx::NxFileSpec file{};
  file.recordLength = sizeof(KeyDefRecord);
  file.pageSize = 4096;
  file.keyCount = 1;
  int16_t st = NxCreate(out, &file, kIndexKey, sizeof kIndexKey, 1);
  if (st) {
    std::fprintf(stderr, "zorrc keys: cannot create %s (status %d)\n", out, st);
    return 1;
  }
  int16_t h = 0;
  st = NxOpen(&h, out, nx::kModeExclusive);
  // Remembered separately because st is overwritten by the inserts, and the handle must be closed
  // even when one of them fails.
  const bool opened = st == 0;
  for (const Section& s : sections) {
    // The number starts at 0 for each file and runs on across its keys: keys of two and one
    // segments get 0, 1 and 2. Reading by this index therefore returns the segments in key order.
    uint16_t sequence = 0;
    for (size_t k = 0; st == 0 && k < s.keys.size(); ++k) {
      for (size_t i = 0; st == 0 && i < s.keys[k].segments.size(); ++i) {
        KeyDefRecord rec{};
        // Names are padded with blanks, not NULs; ReadKeySpecs builds its search key and strips
        // the names accordingly.
        std::memset(rec.fileName, ' ', sizeof rec.fileName);
        std::memcpy(rec.fileName, s.name.data(), s.name.size());
        rec.sequence = sequence++;
        rec.keyNumber = int16_t(k);
        rec.segment = SegmentSpec(s.keys[k], i);
        st = NxWrite(nx::kOpInsert, h, nullptr, &rec, sizeof rec);
      }
    }
  }
  // Closed before the deletion below, since the file was opened exclusively.
  if (opened) NxClose(h);
  if (st) {
    std::fprintf(stderr, "zorrc keys: cannot write %s (status %d)\n", out, st);
    NxDelete(out);
    return 1;
  }
  return 0;
}

int CompileKeys(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: zorrc keys SOURCE OUTPUT\n");
    return 2;
  }
  std::ifstream in(args[0]);
  if (!in) {
    std::fprintf(stderr, "zorrc keys: cannot read %s: %s\n", args[0].c_str(), std::strerror(errno));
    return 1;
  }
  Parser parser(args[0]);
  // The parser and the check of the WZORIDX.DB section both finish before Write, which replaces
  // the output, is reached.
  if (!parser.Parse(in)) return 1;
  for (const Section& s : parser.sections())
    if (!IndexSectionAgrees(args[0], s)) return 1;
  return Write(parser.sections(), args[1].c_str());
}

const bool kRegistered = rc::Register({"keys", "SOURCE OUTPUT   key definitions into WZORIDX.DB", &CompileKeys});

}  // namespace
