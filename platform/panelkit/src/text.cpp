// Blank tests, normalisation, padding, case and path helpers.
#include <algorithm>
#include <cstring>
#include <string>

#include "panelkit/text.h"

namespace {

inline bool IsBlank(unsigned char c) { return c == ' '; }
// White space and control characters (mode 7); 127 and CP437 255 (a no-break
// blank) count as well.
inline bool IsSpaceOrControl(unsigned char c) { return c <= ' ' || c == 127 || c == 255; }

// Trims in place. The end goes first, so the leading scan stops at the new length, and the move of
// n - start + 1 bytes takes the terminator along. Text made up wholly of dropped characters
// becomes empty.
template <typename Pred>
char* Trim(char* text, bool leading, bool trailing, Pred drop) {
  size_t n = std::strlen(text);
  if (trailing)
    while (n && drop(static_cast<unsigned char>(text[n - 1]))) --n;
  text[n] = 0;
  if (leading) {
    size_t start = 0;
    while (start < n && drop(static_cast<unsigned char>(text[start]))) ++start;
    if (start) std::memmove(text, text + start, n - start + 1);
  }
  return text;
}

}  // namespace

bool PkTextIsBlank(const char* text) {
  if (!text) return true;
  for (; *text; ++text)
    if (!IsBlank(static_cast<unsigned char>(*text))) return false;
  return true;
}

// ch is used only by kPkTrimLeading; the other modes have their own test. An unknown mode leaves
// the text as it is.
char* PkTextNormalize(char* text, int mode, char ch) {
  if (!text) return text;
  switch (mode) {
    case kPkTrimLeading: {
      const unsigned char c = static_cast<unsigned char>(ch);
      return Trim(text, true, false, [c](unsigned char x) { return x == c; });
    }
    case kPkTrimTrailing: return Trim(text, false, true, IsBlank);
    case kPkTrimBoth: return Trim(text, true, true, IsBlank);
    case kPkTrimSpace: return Trim(text, true, true, IsSpaceOrControl);
    default: return text;
  }
}

// out needs count + 1 bytes.
char* PkTextFill(char* out, char ch, int count) {
  if (!out) return out;
  if (count < 0) count = 0;
  std::memset(out, ch, count);
  out[count] = 0;
  return out;
}

// The buffer must hold width + 1 bytes. Longer text is cut at width.
char* PkTextPad(char* text, int width) {
  if (!text || width < 0) return text;
  size_t n = strnlen(text, width);
  std::memset(text + n, ' ', width - n);
  text[width] = 0;
  return text;
}

char* PkTextPadCopy(char* dst, const char* src, int width) {
  if (!dst || width < 0) return dst;
  size_t n = src ? strnlen(src, width) : 0;
  // memmove, since src may overlap dst.
  if (n) std::memmove(dst, src, n);
  std::memset(dst + n, ' ', width - n);
  dst[width] = 0;
  return dst;
}

char* PkTextRightJustify(char* text, int width) {
  if (!text || width < 0) return text;
  PkTextNormalize(text, kPkTrimBoth);
  size_t n = std::strlen(text);
  if (n >= static_cast<size_t>(width)) {
    text[width] = 0;
    return text;
  }
  // The text moves before the blanks are written, as both ranges can overlap: "ab" in width 5 goes
  // to offset 3, then offsets 0 to 2 are filled.
  std::memmove(text + (width - n), text, n);
  std::memset(text, ' ', width - n);
  text[width] = 0;
  return text;
}

// Changes ASCII letters only, whatever the locale; bytes above 127 stay.
char* PkTextUpper(char* text) {
  if (text)
    for (char* p = text; *p; ++p)
      if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  return text;
}

char* PkTextLower(char* text) {
  if (text)
    for (char* p = text; *p; ++p)
      if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
  return text;
}

bool PkPathEnsureSeparator(char* path, size_t size) {
  if (!path || !size) return false;
  size_t n = strnlen(path, size);
  if (n == size) return false;  // not terminated inside the buffer
  // An empty path is left empty and counts as success, so it does not turn into "/".
  if (n == 0 || path[n - 1] == '/') return true;
  if (n + 2 > size) return false;
  path[n] = '/';
  path[n + 1] = 0;
  return true;
}

std::string PkTextShorten(const std::string& text, size_t width) {
  static constexpr char kDots[] = "...";
  constexpr size_t kDotsLength = sizeof kDots - 1;
  if (text.size() <= width) return text;
  if (width <= kDotsLength) return std::string(width, '.');
  // Text of 40 in width 20 has room 17: the end takes 12, from 28, and the start 5. A '/' at 31
  // shortens the end to 9 and the start grows to 8, so 8 + 3 + 9 is still 20.
  size_t room = width - kDotsLength;
  // Two thirds for the end, which names the file; a '/' inside that window
  // starts it, unless that would leave the start nothing.
  size_t from = text.size() - (room - room / 3);
  size_t slash = text.find('/', from);
  if (slash != std::string::npos && slash + 1 < text.size()) from = slash;
  return text.substr(0, room - (text.size() - from)) + kDots + text.substr(from);
}

char* PkTextCopy(char* dst, size_t size, const char* src) {
  if (!dst || size == 0) return dst;
  // The whole of dst is zeroed before src is read, so src must not lie inside it.
  std::memset(dst, 0, size);
  if (src) std::memcpy(dst, src, std::min(std::strlen(src), size - 1));
  return dst;
}

// The field may fill its width with no terminator; out needs width + 1 bytes.
char* PkTextFromField(char* out, const char* field, int width) {
  int n = 0;
  while (n < width && field[n]) ++n;
  std::memcpy(out, field, static_cast<size_t>(n));
  out[n] = 0;
  return PkTextTrim(out);
}
