// The sales-person screen (ZORSPER, data file 56) and its history sub-screen,
// which shows and corrects the two period amounts of this year and next.
#pragma once
#include <bitset>
#include <cstdint>
#include <vector>

#include "core/export.h"
#include "findery/findery.h"
#include "maint/maintframe.h"
#include "records/periodspref_record.h"
#include "records/salesperson_record.h"

inline constexpr int kSalesPersonHistoryDefinition = 236;
inline constexpr int kMsgSalesPersonCodeMissing = 21;
inline constexpr int kMsgSalesPersonKeys = 504;
inline constexpr int kMsgSalesPersonDeleteQuestion = 1123;
inline constexpr int kEditSalesPersonsCommand = 128;
inline constexpr ENTITY_TYPE kEntitySalesPersons = 10;

// History fields: column c (0 to 3) of period row j (0 to 12) is field
// 3 + 13 * c + j; the column totals are fields 55 to 58.
inline constexpr int kSPHistoryFirstAmount = 3;
inline constexpr int kSPHistoryLastAmount = 54;
inline constexpr int kSPHistoryFirstTotal = 55;

// The screen's fields and the record members they show.
const FieldBindings& SalesPersonFieldTable();

class SalesPersonScreen : public MaintFrame {
 public:
  SalesPersonScreen();

  SalesPersonRec& Person() { return *reinterpret_cast<SalesPersonRec*>(Record()); }

  void Defaults(uint8_t* record) override;
  void Show() override;
  int32_t Collect() override;
  int32_t CodeExit() override;
  bool PickList(const char* text) override;
  void MoreKeys() override;
  void Opened() override;
  int32_t Start() override;
  int32_t HistoryKey();

 private:
  PeriodsRec periods_{};
};

// The history form of one run; EditSalesPersonHistory runs one.
class SalesPersonHistoryScreen : public PkFormController {
 public:
  SalesPersonHistoryScreen(int16_t handle, SalesPersonRec* record, const PeriodsRec* periods);
  int32_t Run();
  // Whether period row j (0 to 12) was disabled.
  bool RowDisabled(int row) const { return row >= 0 && row < 13 && disabled_[row]; }

  int32_t Start();
  int32_t AmountEntry();
  int32_t AmountExit();
  int32_t Save();

  TagForm form{};

 private:
  double* Amount(int field);
  int16_t handle_;
  SalesPersonRec* record_;
  const PeriodsRec* periods_;
  std::vector<FieldTableEntry> fields_;
  std::bitset<13> disabled_;
  double kept_ = 0;
};

// With a caller's block the final key cell (0x4400 after a save, 0x4000 after
// a delete, else 0), else 0; 0 also when the caller lacks command 128.
ZORBASE_API int32_t EditSalesPerson(TagLookUp* caller);
// 32 when left with Esc, 2 after a save, 0 when the form cannot start. The
// record is edited in place; the write makes no audit entry.
int32_t EditSalesPersonHistory(int16_t handle, SalesPersonRec* record, const PeriodsRec* periods);
