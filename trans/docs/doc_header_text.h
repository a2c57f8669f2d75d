// Fixed-width text members of the header's records as strings and back,
// for the header page's checks.
#pragma once
#include <cstring>
#include <string>

// The member's text up to its first NUL.
template <size_t N>
std::string MemberText(const char (&member)[N]) {
  return std::string(member, strnlen(member, N));
}

// The text into the member, cut to leave its NUL, the rest zero.
template <size_t N>
void MemberPut(char (&member)[N], const std::string& text) {
  std::memset(member, 0, N);
  std::memcpy(member, text.data(), text.size() < N - 1 ? text.size() : N - 1);
}

// The text without blanks at either end.
inline std::string TextTrimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}
