// The "0Defaults      " preference record of ZORGNRL.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/pref_record.h"
#include "records/custvend_record.h"
#include "records/product_record.h"

// Stores whole customer, vendor and product records behind one key, so a change to the size of any
// of them changes this record too and fails the assertions.
inline constexpr char kPrefKeyDefaults[] = "0Defaults      ";
static_assert(sizeof(kPrefKeyDefaults) == kPrefKeySize);
inline constexpr int kDefaultsPrefSize = 2274;

#pragma pack(push, 1)
// The starting values of new customers, vendors and products.
struct DefaultsPref {
  char key[16];
  TagCustVend customer;
  TagCustVend vendor;
  TagProduct product;
};
#pragma pack(pop)

template <> inline constexpr const char* kPrefKeyOf<DefaultsPref> = kPrefKeyDefaults;

static_assert(sizeof(DefaultsPref) == kDefaultsPrefSize);
static_assert(offsetof(DefaultsPref, customer) == 16);
static_assert(offsetof(DefaultsPref, vendor) == 811);
// 16 + 2 x 795 = 1606, which leaves 2274 - 1606 = 668 bytes for the product.
static_assert(offsetof(DefaultsPref, product) == 1606);
