// CP437, the character set of every text on the screen, shown as Unicode.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <string>

#include "internal.h"
#include "panelkit/frontend.h"

namespace {

// Indexed by the byte itself. Bytes 0 to 31 stand for pictures here, not for controls, and byte 0
// shows as a blank just as byte 32 does.
const char16_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640,
    0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC,
    0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF,
    0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C,
    0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584,
    0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,
    0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

}  // namespace

// A uint8_t reaches exactly the 256 entries, so no range check is needed.
char16_t PkCp437Char(uint8_t ch) { return kCp437[ch]; }

// Writes one to three bytes, enough for a 16-bit value. For example 0x00E9 gives C3 A9 and 0x2502
// gives E2 94 82. Surrogate halves are not joined into pairs.
void pk::AppendUtf8(std::string& out, char16_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

// The reserved size is a lower bound, since bytes from 128 up become two or three bytes each.
std::string PkCp437ToUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char ch : text) {
    // A newline has to stay a line break; the table would turn byte 10 into the picture 0x25D9.
    pk::AppendUtf8(out, ch == '\n' ? u'\n' : kCp437[ch]);
  }
  return out;
}

// Does not fail: whatever has no CP437 byte becomes '?', which is also the mark PkScreenPath later
// resolves. Control bytes and 127 become '?' too.
std::string PkUtf8ToCp437(const std::string& text) {
  // Characters 128..255 only: the control pictures of bytes below 32 are not
  // what a folder name means by them.
  static const std::map<char32_t, uint8_t> bytes = [] {
    std::map<char32_t, uint8_t> m;
    for (int i = 255; i >= 128; --i) m[kCp437[i]] = static_cast<uint8_t>(i);
    return m;
  }();
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
      ++i;
      continue;
    }
    // The number of bytes that must follow the lead byte. Stray continuation bytes, C0, C1 and F5
    // upwards get 0 and so count as invalid.
    size_t more = c >= 0xC2 && c < 0xE0 ? 1 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xF0 && c < 0xF5 ? 3 : 0;
    char32_t u = c & (more == 1 ? 0x1F : more == 2 ? 0x0F : 0x07);
    // The last byte needed sits at i + more, so this refuses a character cut off by the end of the
    // text.
    bool ok = more > 0 && i + more < text.size();
    // Each continuation byte adds six bits. For C3 A9, u starts as 3 and becomes (3 << 6) | 0x29 =
    // 0xE9, which the map turns into byte 0x82.
    for (size_t k = 1; ok && k <= more; ++k) {
      unsigned char cc = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
      ok = (cc & 0xC0) == 0x80;
      u = (u << 6) | (cc & 0x3F);
    }
    // Overlong forms and surrogates are not characters.
    if (ok && more == 2 && (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF))) ok = false;
    if (ok && more == 3 && (u < 0x10000 || u > 0x10FFFF)) ok = false;
    if (!ok) {
      out += '?';
      // Just the lead byte is skipped, so the bytes after a broken start are examined again and
      // may give further '?' marks.
      ++i;
      continue;
    }
    auto it = bytes.find(u);
    out += it != bytes.end() ? static_cast<char>(it->second) : '?';
    i += more + 1;
  }
  return out;
}

// The strict counterpart of PkUtf8ToCp437: it stops at the first bad or unmappable character, puts
// that character's byte offset into at, and returns a code telling the two cases apart. ASCII
// passes unchanged, control bytes included.
int PkUtf8ToStored(const std::string& text, std::string* out, size_t* at) {
  static const std::map<char32_t, uint8_t> bytes = [] {
    std::map<char32_t, uint8_t> m;
    for (int i = 255; i >= 128; --i) m[kCp437[i]] = static_cast<uint8_t>(i);
    return m;
  }();
  std::string made;
  made.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      made += static_cast<char>(c);
      ++i;
      continue;
    }
    const size_t more = c >= 0xC2 && c < 0xE0 ? 1 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xF0 && c < 0xF5 ? 3 : 0;
    char32_t u = c & (more == 1 ? 0x1F : more == 2 ? 0x0F : 0x07);
    bool ok = more > 0 && i + more < text.size();
    for (size_t k = 1; ok && k <= more; ++k) {
      const unsigned char cc = static_cast<unsigned char>(text[i + k]);
      ok = (cc & 0xC0) == 0x80;
      u = (u << 6) | (cc & 0x3F);
    }
    if (ok && more == 2 && (u < 0x800 || (u >= 0xD800 && u <= 0xDFFF))) ok = false;
    if (ok && more == 3 && (u < 0x10000 || u > 0x10FFFF)) ok = false;
    if (!ok) {
      if (at) *at = i;
      return kPkTextNotUtf8;
    }
    const auto it = bytes.find(u);
    if (it == bytes.end()) {
      if (at) *at = i;
      return kPkTextNotStored;
    }
    made += static_cast<char>(it->second);
    i += more + 1;
  }
  // Handed over after the whole text has converted, so a failed call leaves the caller's string as
  // it was.
  if (out) *out = std::move(made);
  return 0;
}

namespace {

// Bytes of the UTF-8 character at text[i] (1 for a byte that starts none).
size_t CharLength(const std::string& text, size_t i) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  // A looser reading than the converters use: a name on disk may hold any bytes, and a length
  // running past the end falls back to 1 so that the caller still advances.
  size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  return i + n <= text.size() ? n : 1;
}

// A name against a typed one in which each '?' is any one character.
bool Fits(const std::string& name, const std::string& typed) {
  size_t i = 0, j = 0;
  while (i < name.size() && j < typed.size()) {
    const size_t n = CharLength(name, i);
    // One '?' takes a whole UTF-8 character of the name, since the conversion to CP437 makes one
    // '?' of a character it cannot hold, however many bytes it had.
    if (typed[j] == '?') {
      i += n;
      ++j;
      continue;
    }
    if (name[i] != typed[j]) return false;
    ++i;
    ++j;
  }
  // Both must be used up: "ab?" does not fit "ab", nor does "a?" fit "abc".
  return i == name.size() && j == typed.size();
}

}  // namespace

// Turns screen text into a path on disk. The path is taken as it stands when it has no '?' or when
// a file with a real '?' in its name exists.
std::string PkScreenPath(const std::string& text) {
  const std::string path = PkCp437ToUtf8(text);
  struct stat st;
  if (path.find('?') == std::string::npos || ::stat(path.c_str(), &st) == 0) return path;
  // Part by part: a part with '?' takes the one name in its folder it fits.
  std::string found;
  size_t at = 0;
  // The equality lets an empty part after a final slash through, so that slash is kept in the
  // result.
  while (at <= path.size()) {
    size_t slash = path.find('/', at);
    if (slash == std::string::npos) slash = path.size();
    const std::string part = path.substr(at, slash - at);
    std::string take = part;
    if (part.find('?') != std::string::npos) {
      int fits = 0;
      if (DIR* d = ::opendir(found.empty() ? "." : found.c_str())) {
        while (dirent* e = ::readdir(d))
          if (Fits(e->d_name, part) && ++fits == 1) take = e->d_name;
        ::closedir(d);
      }
      // No fit or several fits would mean guessing, so the unresolved path goes back to the
      // caller.
      if (fits != 1) return path;
    }
    // For "/d?ta" the first part is empty and found becomes "/"; the second is looked up in "/"
    // and joined without doubling the slash.
    found = at == 0 ? take : (found == "/" ? "/" : found + "/") + take;
    if (at == 0 && take.empty()) found = "/";
    at = slash + 1;
  }
  return found;
}
