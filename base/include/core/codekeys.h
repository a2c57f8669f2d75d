// Short codes (terms, tax, message and ship-via codes) are kept and looked
// up in one key form, CodeKeyForm's: blank-padded to their width. The reader
// of a record a code names, and the one-time re-keying of a company whose
// codes were written as typed.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/export.h"
#include "core/screenfields.h"

// The widths of the codes a record names: a member wider than its code's
// width keeps zeros after the code's NUL.
inline constexpr int kCustVendCodeChars = 10;
inline constexpr int kItemCodeChars = 14;  // products, services, assemblies, components
inline constexpr int kMasterItemCodeChars = 10;
inline constexpr int kTaxCodeChars = 5;
inline constexpr int kTermsCodeChars = 5;
inline constexpr int kShipViaCodeChars = 15;
inline constexpr int kSalesPersonCodeChars = 5;
inline constexpr int kWarehouseCodeChars = 3;
inline constexpr int kPriceBreakCodeChars = 5;
inline constexpr int kBiPoCodeChars = 5;  // billing and purchase codes
inline constexpr int kDepartmentCodeChars = 5;
inline constexpr int kCodeLineChars = 14;  // a code line's item: "C " and the code
inline constexpr int kFixedAssetChars = 8;

// Text of at most size bytes up to its NUL (none for a null pointer): a
// stored member or a typed C string as the form routines take it.
inline std::string_view CodeView(const char* text, size_t size) {
  return text ? std::string_view(text, strnlen(text, size)) : std::string_view();
}

// The stored form of a code of width characters in a member of N bytes,
// from typed or stored text: CodeKeyForm's, zeros after.
template <size_t N>
void CodeStoredForm(char (&member)[N], std::string_view typed, int width) {
  static_assert(N >= 2);
  std::memset(member, 0, N);
  CodeKeyForm(member, typed, std::min(width, int(N) - 1));
}
// The same into a key buffer of at least width + 1 bytes.
inline void CodeStoredForm(char* key, std::string_view typed, int width) { CodeKeyForm(key, typed, width); }

template <size_t N>
void CustVendCodeForm(char (&m)[N], std::string_view typed) { CodeStoredForm(m, typed, kCustVendCodeChars); }
template <size_t N>
void ItemCodeForm(char (&m)[N], std::string_view typed) { CodeStoredForm(m, typed, kItemCodeChars); }
inline void ItemCodeForm(char* key, std::string_view typed) { CodeStoredForm(key, typed, kItemCodeChars); }
template <size_t N>
void TaxCodeForm(char (&m)[N], std::string_view typed) { CodeStoredForm(m, typed, kTaxCodeChars); }
template <size_t N>
void TermsCodeForm(char (&m)[N], std::string_view typed) { CodeStoredForm(m, typed, kTermsCodeChars); }
template <size_t N>
void ShipViaCodeForm(char (&m)[N], std::string_view typed) { CodeStoredForm(m, typed, kShipViaCodeChars); }
template <size_t N>
void SalesPersonCodeForm(char (&m)[N], std::string_view typed) { CodeStoredForm(m, typed, kSalesPersonCodeChars); }
inline void SalesPersonCodeForm(char* key, std::string_view typed) { CodeStoredForm(key, typed, kSalesPersonCodeChars); }
template <size_t N>
void FixedAssetCodeForm(char (&m)[N], std::string_view typed) { CodeStoredForm(m, typed, kFixedAssetChars); }
inline void FixedAssetCodeForm(char* key, std::string_view typed) { CodeStoredForm(key, typed, kFixedAssetChars); }
template <size_t N>
void WarehouseCodeForm(char (&m)[N], std::string_view typed) { CodeStoredForm(m, typed, kWarehouseCodeChars); }
inline void WarehouseCodeForm(char* key, std::string_view typed) { CodeStoredForm(key, typed, kWarehouseCodeChars); }
template <size_t N>
void MasterItemCodeForm(char (&m)[N], std::string_view typed) { CodeStoredForm(m, typed, kMasterItemCodeChars); }
inline void MasterItemCodeForm(char* key, std::string_view typed) { CodeStoredForm(key, typed, kMasterItemCodeChars); }
template <size_t N>
void DepartmentCodeForm(char (&m)[N], std::string_view typed) { CodeStoredForm(m, typed, kDepartmentCodeChars); }
template <size_t N>
void PriceBreakCodeForm(char (&m)[N], std::string_view typed) { CodeStoredForm(m, typed, kPriceBreakCodeChars); }
inline void PriceBreakCodeForm(char* key, std::string_view typed) { CodeStoredForm(key, typed, kPriceBreakCodeChars); }

// A code line's item: "C ", the billing or purchase code (leading and
// trailing blanks off), the whole blank-padded to 14, NUL after.
template <size_t N>
void CodeLineItemForm(char (&item)[N], std::string_view code) {
  while (!code.empty() && code.front() == ' ') code.remove_prefix(1);
  const size_t end = code.find_last_not_of('\0');
  code = end == std::string_view::npos ? std::string_view() : code.substr(0, end + 1);
  char text[kCodeLineChars + 1] = {'C', ' '};
  std::memcpy(text + 2, code.data(), std::min(code.size(), size_t(kCodeLineChars - 2)));
  CodeStoredForm(item, std::string_view(text, std::strlen(text)), kCodeLineChars);
}

// The record of the code on handle (key path 0), read get-equal by the
// code's key form of width characters: the read's status.
ZORBASE_API int16_t CodeRead(int16_t handle, std::string_view code, int width, void* record, uint16_t length);

// Brings the open company's short codes into their key form: every code
// record keyed otherwise is re-keyed, and every customer, vendor, default,
// ship-to address and document that names a code names it in that form, all
// in one write transaction. A code whose key form is already on file keeps
// its record; the one keyed otherwise is left as it is. The company is marked
// when done, and a marked company is not looked through again until a data
// file comes into its folder or ShortCodesKeyFormOwed is called; a company
// folder that keeps no marks is looked through at each call, and written only
// when something needs it. 0, or the status of the failure (reported;
// nothing kept).
ZORBASE_API int ShortCodesKeyForm();
// For a writer that stores codes as they came (an import, a conversion),
// inside its own transaction: the open company's codes are looked through
// again at the next ShortCodesKeyForm. 0, or the status (reported).
ZORBASE_API int ShortCodesKeyFormOwed();
