// The user-defined field labels of ZORGNRL: one record under each of the four
// keys, for customers, vendors, products and services.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/pref_record.h"

inline constexpr char kPrefKeyUDFCustomer[] = "0UDFCustomer   ";
inline constexpr char kPrefKeyUDFVendor[] = "0UDFVendor     ";
inline constexpr char kPrefKeyUDFProduct[] = "0UDFProduct    ";
inline constexpr char kPrefKeyUDFService[] = "0UDFService    ";
static_assert(sizeof(kPrefKeyUDFCustomer) == kPrefKeySize);
static_assert(sizeof(kPrefKeyUDFVendor) == kPrefKeySize);
static_assert(sizeof(kPrefKeyUDFProduct) == kPrefKeySize);
static_assert(sizeof(kPrefKeyUDFService) == kPrefKeySize);
inline constexpr int kUDFSettingsSize = 388;

inline constexpr int kUDFLabelSize = 31;  // 30 characters blank-padded, NUL

#pragma pack(push, 1)
struct TagUDFSettings {
  char key[16];           // "0UDFCustomer   ", "0UDFVendor     ", "0UDFProduct    " or "0UDFService    "
  char textLabels[6][kUDFLabelSize];
  char amountLabels[4][kUDFLabelSize];
  char dateLabels[2][kUDFLabelSize];
};
#pragma pack(pop)

static_assert(sizeof(TagUDFSettings) == kUDFSettingsSize);
static_assert(offsetof(TagUDFSettings, textLabels) == 16);
static_assert(offsetof(TagUDFSettings, amountLabels) == 202);
static_assert(offsetof(TagUDFSettings, dateLabels) == 326);
