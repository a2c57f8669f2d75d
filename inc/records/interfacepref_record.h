// The "0Interface     " preference record of ZORGNRL: the interface accounts
// and the department mode.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/pref_record.h"

inline constexpr char kPrefKeyInterface[] = "0Interface     ";
static_assert(sizeof(kPrefKeyInterface) == kPrefKeySize);
inline constexpr int kInterfacePrefSize = 182;

inline constexpr int kInterfaceSlots = 14;
inline constexpr int kIfaceCash = 0;          // also the default bank of automatic payments
inline constexpr int kIfaceReceivables = 1;
inline constexpr int kIfacePayables = 2;
inline constexpr int kIfaceInventory = 3;
inline constexpr int kIfaceCostOfSales = 4;   // slots 4 to 6: department account bases
inline constexpr int kIfaceSales = 5;
inline constexpr int kIfaceSalesReturns = 6;
inline constexpr int kIfaceReceiptDiscounts = 8;
inline constexpr int kIfacePaymentDiscounts = 9;
inline constexpr int kIfaceCapital = 10;
inline constexpr int kIfaceAssemblyServices = 11;
inline constexpr int kIfaceFreight = 12;
inline constexpr int kIfaceSecondVendorAccount = 13;  // preset into new vendors

#pragma pack(push, 1)
struct InterfacePref {
  char key[16];
  char departmentMode;   // 'N' none, 'C' customers and vendors, 'I' products and services
  char accounts[kInterfaceSlots][11];  // account numbers, blank-padded to 10, or empty
  uint8_t reserved171[11];
};
#pragma pack(pop)

template <> inline constexpr const char* kPrefKeyOf<InterfacePref> = kPrefKeyInterface;

static_assert(sizeof(InterfacePref) == kInterfacePrefSize);
static_assert(offsetof(InterfacePref, departmentMode) == 16);
static_assert(offsetof(InterfacePref, accounts) == 17);
static_assert(offsetof(InterfacePref, accounts) + 11 * kIfaceReceivables == 28);
static_assert(offsetof(InterfacePref, accounts) + 11 * kIfacePayables == 39);
static_assert(offsetof(InterfacePref, accounts) + 11 * kIfaceInventory == 50);
static_assert(offsetof(InterfacePref, accounts) + 11 * kIfaceCostOfSales == 61);
static_assert(offsetof(InterfacePref, accounts) + 11 * kIfaceSales == 72);
static_assert(offsetof(InterfacePref, accounts) + 11 * kIfaceSalesReturns == 83);
static_assert(offsetof(InterfacePref, accounts) + 11 * kIfaceAssemblyServices == 138);
static_assert(offsetof(InterfacePref, accounts) + 11 * kIfaceSecondVendorAccount == 160);
static_assert(offsetof(InterfacePref, reserved171) == 171);
