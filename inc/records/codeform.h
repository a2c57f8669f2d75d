// The one stored form of a code of a record: the text with the blanks at
// both its ends off (a blank typed first would hide the code from whoever
// types it without), cut to width characters and blank-padded to width, a
// NUL after; an empty code stays zeros. Screens, key builders and the record
// layouts' own key makers all come here.
#pragma once
#include <cstddef>
#include <cstring>
#include <string_view>

// out holds width + 1 bytes.
inline void CodeFormPut(char* out, std::string_view code, int width) {
  if (width <= 0) return;
  const size_t begin = code.find_first_not_of(' ');
  const size_t end = code.find_last_not_of(' ');
  code = end == std::string_view::npos ? std::string_view() : code.substr(begin, end + 1 - begin);
  std::memset(out, 0, size_t(width) + 1);
  if (code.empty()) return;
  const size_t n = code.size() < size_t(width) ? code.size() : size_t(width);
  std::memcpy(out, code.data(), n);
  std::memset(out + n, ' ', size_t(width) - n);
}
