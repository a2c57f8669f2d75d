// Key specifications and the key encoding: every key is stored in a form whose
// byte order (memcmp) is the key's order.
#include <cstring>

#include "internal.h"

namespace nx::detail {

namespace {

// A length from the plain binary flag may be any size up to the key limit, while the extended
// unsigned type must be a machine integer size. Autoincrement has to stay at 2 or 4, because
// LoadAutoInc and StoreAutoInc treat whatever is not 2 as 4.
bool LengthOk(SegType t, int len, bool fromBinaryFlag) {
  switch (t) {
    case SegType::String:
    case SegType::ZString:
      return len >= 1 && len <= kMaxKeyLength;
    case SegType::Integer:
      return len == 1 || len == 2 || len == 4 || len == 8;
    case SegType::Unsigned:
      if (fromBinaryFlag) return len >= 1 && len <= kMaxKeyLength;
      return len == 1 || len == 2 || len == 4 || len == 8;
    case SegType::Float:
      return len == 4 || len == 8;
    case SegType::AutoInc:
      return len == 2 || len == 4;
  }
  return false;
}

// Only ASCII a to z change, so bytes from 0x80 up pass through whatever the character set.
inline uint8_t Upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? uint8_t(c - 32) : c; }

}  // namespace

// Each key takes one 16-byte spec per segment. On an error out may already hold the keys before
// the bad one and bytesUsed is not set, so neither may be used unless kOk comes back.
int16_t ParseKeys(const uint8_t* specs, int nbytes, int count, int recordLength, const uint8_t* acs,
                  std::vector<KeyDef>& out, int& bytesUsed) {
  out.clear();
  int off = 0;
  for (int k = 0; k < count; ++k) {
    KeyDef key;
    int16_t keyFlags = 0;
    for (bool more = true; more;) {
      // Checked before each spec, so a last segment that still announces another one ends here
      // instead of reading past nbytes.
      if (specs == nullptr || off + 16 > nbytes) return kNumberOfKeys;
      NxKeySpec s;
      std::memcpy(&s, specs + off, sizeof s);
      off += 16;
      more = (s.flags & kKeySegmented) != 0;
      if (s.flags & (0x0008 | 0x0200)) return kInconsistentKeyFlags;  // null keys are not kept
      Segment seg;
      seg.position = s.position;
      seg.length = s.length;
      // These two bits are dropped because KeySpecsOut derives them again from the segment's place
      // and the key. The others stay as given, so that a stored key takes the same type branch
      // when it is parsed again.
      seg.flags = int16_t(s.flags & ~(kKeySegmented | kKeySupplemental));
      seg.rawType = s.type;
      bool fromBinaryFlag = false;
      if (s.flags & kKeyExtendedType) {
        switch (s.type) {
          case kTypeString: seg.type = SegType::String; break;
          case kTypeInteger: seg.type = SegType::Integer; break;
          case kTypeFloat: seg.type = SegType::Float; break;
          case kTypeZString: seg.type = SegType::ZString; break;
          case kTypeUnsignedBinary: seg.type = SegType::Unsigned; break;
          case kTypeAutoIncrement: seg.type = SegType::AutoInc; break;
          default: return kKeyTypeError;
        }
      } else if (s.flags & kKeyBinary) {
        seg.type = SegType::Unsigned;
        seg.rawType = kTypeUnsignedBinary;
        fromBinaryFlag = true;
      } else {
        seg.type = SegType::String;
        seg.rawType = kTypeString;
      }
      if (!LengthOk(seg.type, seg.length, fromBinaryFlag)) return kInvalidKeyLength;
      // Positions count from 1: a segment at 5 of length 4 covers bytes 5 to 8 and fits a record
      // of 8.
      if (seg.position < 1 || int(seg.position) + seg.length - 1 > recordLength) return kInvalidKeyPosition;
      seg.descending = (s.flags & kKeyDescending) != 0;
      bool text = seg.type == SegType::String || seg.type == SegType::ZString;
      seg.caseInsensitive = text && (s.flags & kKeyCaseInsensitive) != 0;
      seg.acs = text && (s.flags & kKeyAltCollating) != 0;
      // Encode indexes the table without testing it, so a key that needs one must not get past
      // this point without it.
      if (seg.acs && acs == nullptr) return kInvalidCollatingSequence;
      int16_t kf = int16_t(s.flags & (kKeyDuplicates | kKeyModifiable));
      // Duplicates and modifiable belong to the whole key, so the first segment sets them and the
      // later ones must agree.
      if (key.segs.empty()) {
        keyFlags = kf;
      } else if (kf != keyFlags) {
        return kInconsistentKeyFlags;
      }
      // DecodeAutoInc reads from the start of the encoded key, which works only while the counter
      // is the first segment.
      if (seg.type == SegType::AutoInc && !key.segs.empty()) return kKeyTypeError;
      key.length += seg.length;
      key.usesAcs = key.usesAcs || seg.acs;
      key.segs.push_back(seg);
    }
    // Segments that pass one by one can still add up to too long a key.
    if (key.length > kMaxKeyLength) return kInvalidKeyLength;
    key.duplicates = (keyFlags & kKeyDuplicates) != 0;
    key.modifiable = (keyFlags & kKeyModifiable) != 0;
    key.autoInc = key.segs[0].type == SegType::AutoInc;
    // The number is the place in this call; DeserializeKeys parses one key at a time and replaces
    // it with the stored number.
    key.number = k;
    out.push_back(std::move(key));
  }
  bytesUsed = off;
  return kOk;
}

namespace {
// Writes exactly key.length bytes, each segment keeping its length, so no separators are needed.
// acsTable is indexed by the byte itself and so must point at the 256 mapped values, past the 9
// bytes that lead a sequence.
void Encode(const KeyDef& key, const uint8_t* rec, bool packed, const uint8_t* acsTable, uint8_t* out) {
  const uint8_t* next = rec;
  for (const Segment& seg : key.segs) {
    const uint8_t* in = packed ? next : rec + seg.position - 1;
    // In packed form segments follow each other whatever their record positions: lengths 4 and 2
    // are read at offsets 0 and 4.
    next += seg.length;
    const int n = seg.length;
    switch (seg.type) {
      case SegType::String:
        std::memcpy(out, in, n);
        break;
      case SegType::ZString: {
        // Bytes after the terminator are cleared, so leftovers there cannot make two equal texts
        // differ. Without a terminator the whole segment is text.
        const void* z = std::memchr(in, 0, n);
        int used = z ? int(static_cast<const uint8_t*>(z) - in) : n;
        std::memcpy(out, in, used);
        std::memset(out + used, 0, n - used);
        if (seg.caseInsensitive || seg.acs) {
          // Padding stays 0 so that a shorter text sorts first.
          for (int i = 0; i < used; ++i) {
            uint8_t c = out[i];
            if (seg.caseInsensitive) c = Upper(c);
            if (seg.acs) c = acsTable[c];
            out[i] = c;
          }
        }
        break;
      }
      case SegType::Integer:
      case SegType::AutoInc:
        // Low byte first becomes high byte first, and the flipped sign bit puts negatives below
        // positives: in two bytes -1 gives 7F FF, 0 gives 80 00 and 1 gives 80 01.
        for (int i = 0; i < n; ++i) out[i] = in[n - 1 - i];
        out[0] ^= 0x80;
        break;
      case SegType::Unsigned:
        for (int i = 0; i < n; ++i) out[i] = in[n - 1 - i];
        break;
      case SegType::Float: {
        for (int i = 0; i < n; ++i) out[i] = in[n - 1 - i];
        bool negZero = out[0] == 0x80;
        for (int i = 1; negZero && i < n; ++i) negZero = out[i] == 0;
        if (negZero) out[0] = 0;  // -0 equals +0
        // A larger magnitude must sort lower among negatives, so all their bits are inverted;
        // positives only get the top bit. In four bytes -2 gives 3F FF FF FF, -1 gives 40 7F FF FF
        // and 1 gives BF 80 00 00.
        if (out[0] & 0x80) {
          for (int i = 0; i < n; ++i) out[i] = uint8_t(~out[i]);
        } else {
          out[0] ^= 0x80;
        }
        break;
      }
    }
    // Case folding comes before the table, so the table sees only upper case letters. Unlike a
    // ZString, the full length is mapped, padding included.
    if (seg.type == SegType::String && (seg.caseInsensitive || seg.acs)) {
      for (int i = 0; i < n; ++i) {
        uint8_t c = out[i];
        if (seg.caseInsensitive) c = Upper(c);
        if (seg.acs) c = acsTable[c];
        out[i] = c;
      }
    }
    // Has to come last, since it reverses the finished ascending form. ZString padding turns into
    // FF, so a shorter text then sorts after a longer one it begins.
    if (seg.descending) {
      for (int i = 0; i < n; ++i) out[i] = uint8_t(~out[i]);
    }
    out += n;
  }
}
}  // namespace

void EncodeKey(const KeyDef& key, const uint8_t* rec, const uint8_t* acsTable, uint8_t* out) {
  Encode(key, rec, false, acsTable, out);
}

void EncodePackedKey(const KeyDef& key, const uint8_t* raw, const uint8_t* acsTable, uint8_t* out) {
  Encode(key, raw, true, acsTable, out);
}

// Gives the back-to-back layout that EncodePackedKey takes, so the two together yield the same
// bytes as EncodeKey.
void RawKey(const KeyDef& key, const uint8_t* rec, uint8_t* out) {
  for (const Segment& seg : key.segs) {
    std::memcpy(out, rec + seg.position - 1, seg.length);
    out += seg.length;
  }
}

int64_t DecodeAutoInc(const Segment& seg, const uint8_t* enc) {
  uint8_t b[8] = {};
  const int n = seg.length;
  for (int i = 0; i < n; ++i) b[i] = seg.descending ? uint8_t(~enc[i]) : enc[i];
  b[0] ^= 0x80;
  // Starting from all ones extends the sign: 7F FF becomes FF FF and decodes to -1. The shift is
  // done unsigned because v may be negative.
  int64_t v = (b[0] & 0x80) ? -1 : 0;
  for (int i = 0; i < n; ++i) v = int64_t(uint64_t(v) << 8) | b[i];
  return v;
}

int64_t LoadAutoInc(const Segment& seg, const uint8_t* rec) {
  const uint8_t* in = rec + seg.position - 1;
  if (seg.length == 2) {
    int16_t v;
    // Copied rather than read through a pointer, as the field may stand at an odd address in the
    // record.
    std::memcpy(&v, in, 2);
    return v;
  }
  int32_t v;
  std::memcpy(&v, in, 4);
  return v;
}

void StoreAutoInc(const Segment& seg, uint8_t* rec, int64_t v) {
  uint8_t* out = rec + seg.position - 1;
  if (seg.length == 2) {
    // Only the low bytes are kept: 32768 stored in two bytes loads back as -32768.
    int16_t x = int16_t(v);
    std::memcpy(out, &x, 2);
  } else {
    int32_t x = int32_t(v);
    std::memcpy(out, &x, 4);
  }
}

// Stored form: for every key its segments as NxKeySpec (0x10 between the
// segments of a key, 0x80 on supplemental keys), with the column id in the
// reserved field.
std::vector<uint8_t> SerializeKeys(const std::vector<KeyDef>& keys) {
  std::vector<uint8_t> out;
  for (size_t k = 0; k < keys.size(); ++k) {
    size_t at = out.size();
    out.resize(at + 16 * keys[k].segs.size());
    KeySpecsOut(keys[k], keys[k].number, out.data() + at);
    for (size_t i = 0; i < keys[k].segs.size(); ++i) {
      int16_t col = int16_t(keys[k].col);
      // Goes in after KeySpecsOut, which writes the whole spec and would clear it. Every segment
      // carries the column id, but DeserializeKeys takes it from the first.
      std::memcpy(out.data() + at + 16 * i + 12, &col, 2);
    }
  }
  return out;
}

void KeySpecsOut(const KeyDef& key, int keyNumber, uint8_t* out) {
  for (size_t i = 0; i < key.segs.size(); ++i) {
    const Segment& seg = key.segs[i];
    NxKeySpec s{};
    s.position = seg.position;
    s.length = seg.length;
    s.flags = seg.flags;
    // Set on all but the last segment, which is how ParseKeys finds the end of the key.
    if (i + 1 < key.segs.size()) s.flags |= kKeySegmented;
    if (key.supplemental) s.flags |= kKeySupplemental;
    s.type = seg.rawType;
    s.keyNumber = uint8_t(keyNumber);
    std::memcpy(out + 16 * i, &s, 16);
  }
}

bool DeserializeKeys(const uint8_t* p, int n, std::vector<KeyDef>& out) {
  out.clear();
  if (n % 16) return false;
  int off = 0;
  while (off < n) {
    // The stored keys were validated at creation; parse them again with a
    // generous record length so that a damaged meta row cannot crash us.
    std::vector<KeyDef> one;
    int used = 0;
    // ParseKeys only tests this pointer for null, so the contents do not matter.
    static const uint8_t dummyAcs[kCollatingSequenceSize] = {};
    // Position and length are 16-bit and cannot reach past 65533, so the upper bound never rejects
    // a key here. Whether it fits the file's real record length is not checked.
    if (ParseKeys(p + off, n - off, 1, 65535, dummyAcs, one, used) != kOk) return false;
    NxKeySpec s;
    std::memcpy(&s, p + off, 16);
    one[0].col = s.reserved;
    one[0].number = s.keyNumber;
    one[0].supplemental = (s.flags & kKeySupplemental) != 0;
    out.push_back(std::move(one[0]));
    off += used;
  }
  return true;
}

int16_t TrailingSequence(const uint8_t* specs, int n, int used, bool needed, const uint8_t** acs) {
  *acs = DefaultCollatingSequence();
  int rest = n - used;
  if (rest <= 0) return kOk;
  if (rest >= kCollatingSequenceSize && specs[used] == 0xAC) {
    *acs = specs + used;
    return kOk;
  }
  // Trailing bytes that are no sequence are ignored when no key needs one, and the default set
  // above stands.
  return needed ? kInvalidCollatingSequence : kOk;
}

// Index and number part once a key is dropped: with keys 0 and 2 left, number 2 is at index 1.
int KeyIndex(const Meta& meta, int number) {
  for (size_t i = 0; i < meta.keys.size(); ++i) {
    if (meta.keys[i].number == number) return int(i);
  }
  return -1;
}

// Letters compare without regard to case; every other byte as it is.
const uint8_t* DefaultCollatingSequence() {
  // Built once and kept for the life of the program, so callers may hold the pointer.
  static const auto acs = [] {
    std::vector<uint8_t> v(kCollatingSequenceSize);
    v[0] = 0xAC;
    std::memcpy(&v[1], "UPPER   ", 8);
    // The map starts after the lead byte and the 8-byte name: 'a' is 97, so entry 106 holds 'A'.
    for (int c = 0; c < 256; ++c) v[9 + c] = Upper(uint8_t(c));
    return v;
  }();
  return acs.data();
}

}  // namespace nx::detail
