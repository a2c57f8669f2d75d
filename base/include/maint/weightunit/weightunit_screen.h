// The weight-unit screen (ZORWUNI, data file 73): one unit with its factor
// and the default mark. The built-in unit "gm" keeps its factor and stays.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "core/screenfields.h"
#include "findery/findery.h"
#include "maint/maintframe.h"
#include "core/weightunit_table.h"

inline constexpr int kWUnitFieldCode = 1;
inline constexpr int kWUnitFieldDescription = 2;
inline constexpr int kWUnitFieldFactor = 3;
inline constexpr int kWUnitFieldDefault = 4;
inline constexpr int kMsgWUnitDeleteEmpty = 39;
inline constexpr int kEditWeightUnitsCommand = 137;

class WeightUnitScreen : public MaintFrame {
 public:
  WeightUnitScreen();

  TagWeightUnit& Unit() { return *reinterpret_cast<TagWeightUnit*>(Record()); }
  bool FactorProtected() const { return factorProtected_; }

  void Defaults(uint8_t* record) override;
  int32_t Collect() override;
  bool PickList(const char* text) override;
  int32_t DeleteChecks() override;

  int32_t CodeExit() override;
  int32_t Lookup() override;
  int32_t Delete() override;
  int32_t Start() override;
  int32_t FactorExit();

 private:
  // "gm": F6 off and the factor protected; any other unit the factor open.
  void BuiltInState();

  bool factorProtected_ = false;
  bool lookupRunning_ = false;
};

// The screen's fields and the record members they show.
const FieldBindings& WeightUnitFieldTable();

// With a caller's block the final key cell (0x4400, 0x4000 or 0), else 0.
ZORBASE_API int32_t EditWUCode(TagLookUp* caller);
