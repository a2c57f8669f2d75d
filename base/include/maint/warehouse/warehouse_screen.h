// The warehouse screen (ZORWHSE, data file 83): a warehouse's name and
// address. A warehouse that a product names is never deleted.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "findery/findery.h"
#include "maint/maintframe.h"
#include "records/warehouse_record.h"

inline constexpr int kMsgWarehouseCodeMissing = 1589;
inline constexpr int kMsgWarehouseDeleteQuestion = 1591;
inline constexpr int kMsgWarehouseInUse = 1677;
inline constexpr int kEditWarehousesCommand = 135;

class WarehouseScreen : public MaintFrame {
 public:
  WarehouseScreen();

  TagWarehouse& Warehouse() { return *reinterpret_cast<TagWarehouse*>(Record()); }

  int32_t CodeExit() override;
  bool PickList(const char* text) override;
  int32_t DeleteChecks() override;
  int32_t Lookup() override;
  int32_t Start() override;
};

// Whether a product of ZORPROD names the warehouse (code as stored). A
// product file that cannot be opened or read counts as naming it: the error
// is shown. Message 1677 is shown when one does.
bool WarehouseInUse(const char* code);

// The screen's fields and the record members they show.
const FieldBindings& WarehouseFieldTable();

// With a caller's block the final key cell (0x4400, 0x4000 or 0), else 0.
ZORBASE_API int32_t EditWarehouses(TagLookUp* caller);
