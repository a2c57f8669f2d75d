// A text member as stored, every byte of it with its NULs: tests compare
// stored forms, not trimmed text.
#pragma once
#include <cstddef>
#include <string>

template <size_t N>
std::string MemberBytes(const char (&member)[N]) {
  return std::string(member, N);
}
inline std::string MemberBytes(const char* text, size_t size) { return std::string(text, size); }
