// A text member as stored, every byte of it with its NULs: tests compare
// stored forms, not trimmed text.
#pragma once
#include <cstddef>
#include <string>

#include "core/codekeys.h"
#include "records/product_record.h"

template <size_t N>
std::string MemberBytes(const char (&member)[N]) {
  return std::string(member, N);
}
inline std::string MemberBytes(const char* text, size_t size) { return std::string(text, size); }

// The stored bytes of an item code (products, services, assemblies and
// components, document lines' items) in a member of kItemCodeSize bytes.
inline std::string ItemCodeBytes(const char* code) {
  char member[kItemCodeSize];
  ItemCodeForm(member, code);
  return MemberBytes(member);
}

// A stored item code as typed, or "?" and its bytes when it is not in its
// stored form: lists of rows read plainly and still show a wrong form.
inline std::string ItemCodeShown(const char (&member)[kItemCodeSize]) {
  const std::string typed = FieldTextOf(member, sizeof member);
  return MemberBytes(member) == ItemCodeBytes(typed.c_str()) ? typed : "?" + MemberBytes(member);
}
