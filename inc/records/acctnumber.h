// The one form of an account number wherever it names an account: as a key
// of ZORACCT and in every record field that holds one.
#pragma once
#include <cstddef>
#include <cstring>

inline constexpr int kAcctNumberChars = 10;

// Up to 10 characters of the typed text without surrounding blanks,
// blank-padded to 10, NUL in the 11th byte; a blank text gives ten blanks.
// out holds 11 bytes.
inline char* AcctNumberPut(char* out, const char* typed) {
  size_t len = typed ? strnlen(typed, 64) : 0;
  size_t from = 0;
  while (from < len && typed[from] == ' ') ++from;
  while (len > from && typed[len - 1] == ' ') --len;
  const size_t n = len - from < size_t(kAcctNumberChars) ? len - from : size_t(kAcctNumberChars);
  if (n) std::memmove(out, typed + from, n);
  std::memset(out + n, ' ', kAcctNumberChars - n);
  out[kAcctNumberChars] = '\0';
  return out;
}
