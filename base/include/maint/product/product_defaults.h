// The template of new products: the product part of the "0Defaults" record of
// ZORGNRL, its screen (command 146), and ProductDefaults, which holds the
// whole record for the screens that start new items from it.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "core/screenfields.h"
#include "panelkit/panelkit.h"
#include "records/defaultspref_record.h"

inline constexpr int kMsgFractionZero = 61;
inline constexpr int kMsgBreakNotOnFile = 83;

inline constexpr int kProdDefFieldDepartment = 1;
inline constexpr int kProdDefFieldTaxable = 2;
inline constexpr int kProdDefFieldType = 3;        // choices Normal, Non-Inventory, Negative (keys N, I, G)
inline constexpr int kProdDefFieldSecondTotal = 4;
inline constexpr int kProdDefFieldSerial = 5;
inline constexpr int kProdDefFieldBuyMeasure = 6;
inline constexpr int kProdDefFieldBuyFraction = 7;
inline constexpr int kProdDefFieldSellMeasure = 8;
inline constexpr int kProdDefFieldSellFraction = 9;
inline constexpr int kProdDefFieldFirstBreak = 10;  // six price-break codes, 10 to 15
inline constexpr int kProdDefFieldLastBreak = 15;

// The whole "0Defaults" record and its three parts.
class ProductDefaults {
 public:
  ProductDefaults();
  virtual ~ProductDefaults() = default;
  ProductDefaults(const ProductDefaults&) = delete;
  ProductDefaults& operator=(const ProductDefaults&) = delete;

  // ZORGNRL opened, the record read, the file closed: the read's status (the
  // open's when it fails). Nothing is reported.
  int Read();
  // The same read on an open ZORGNRL handle.
  int ReadWith(int16_t handle);
  // ZORGNRL opened, WriteWith, closed: its status (the open's when it fails).
  int Write();
  // The stored record read again and, when found, updated from this one.
  int WriteWith(int16_t handle);

  DefaultsPref& Record() { return record_; }
  TagProduct* product;
  TagCustVend* customer;
  TagCustVend* vendor;

 private:
  DefaultsPref record_{};
};

// The screen's fields and the product members they show.
const FieldBindings& ProductDefaultsFieldTable();

// Runs the product defaults screen; the form block is not used. Returns 0.
ZORBASE_API int32_t EditProductDefaults(TagForm* unused);
