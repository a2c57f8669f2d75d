// The price-break screen (ZORPRBK, data file 42): a rule of up to five
// quantity levels, or one percentage, dollar amount or flat price, with its
// rounding. It runs as command 251 on a record of its own, or as the editor
// behind F8 and F9 of the price-break pick list on the list's record.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "core/screenfields.h"
#include "findery/findery.h"
#include "maint/maintframe.h"
#include "records/pricebreak_record.h"

inline constexpr int kMsgBreakCodeMissing = 47;
inline constexpr int kMsgBreakQuantityZero = 59;
inline constexpr int kMsgBreakLevelsOrder = 213;
inline constexpr int kMsgBreakDeleteQuestion = 1117;
inline constexpr int kMsgBreakPercentLimit = 1459;

inline constexpr int kBreakFieldCode = 1;
inline constexpr int kBreakFieldDescription = 2;
inline constexpr int kBreakFieldKind = 3;      // choices Quantity, Percentage, Dollar, Flat Price
inline constexpr int kBreakFieldRounding = 4;  // choices None, Penny, Nickel, Dime, Dollar
inline constexpr int kBreakFieldAmount = 15;
// Level i (0-4): its quantity at 5 + 2i, its value at 6 + 2i.
constexpr int BreakQuantityField(int level) { return 5 + 2 * level; }
constexpr int BreakValueField(int level) { return 6 + 2 * level; }

class PriceBreakScreen : public MaintFrame {
 public:
  PriceBreakScreen();
  PriceBreakRec& Break() { return *reinterpret_cast<PriceBreakRec*>(Record()); }

  void Defaults(uint8_t* record) override;
  void Show() override;
  int32_t Collect() override;
  bool PickList(const char* text) override;
  void MoreKeys() override;

  int32_t KindEntry();
  int32_t KindExit();
  int32_t QuantityExit();
  int32_t AmountExit();

 private:
  // The level and amount fields open or protected for the kind.
  void FieldStates(char kind);
  // The quantities on the form rise up to the last level in use: 0, or the
  // quantity field of the first that does not.
  int LevelsOutOfOrder();
  char KindOnForm();

  char enteredKind_ = kBreakQuantity;
};

// The screen's fields and the record members they show.
const FieldBindings& PriceBreakFieldTable();

// With a caller's block (which first needs the right to command 251): the
// caller's record edited, cleared first when the block's key is F8, and the
// key that ended it (0x4400 after a save, else 0). Without one, 0.
ZORBASE_API int32_t EditPriceBreaks(TagLookUp* caller);
