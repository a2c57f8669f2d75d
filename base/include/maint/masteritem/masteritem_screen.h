// The master items screen over ZORMITM (data file 84): creates, changes and
// deletes master items, makes a master item's missing products for every
// warehouse with a printed list (F7) and edits the company's product-code
// mask (Shift+F7). A master item some product still names is never deleted.
#pragma once
#include <cstdint>
#include <memory>

#include "core/export.h"
#include "maint/maintframe.h"
#include "records/masteritem_record.h"

class CMasterItem;

inline constexpr int kCmdEditMasterItems = 123;
inline constexpr int kRightAddMasterItem = 159;
inline constexpr int kRightChangeMasterItem = 210;
inline constexpr int kRightDeleteMasterItem = 211;

inline constexpr int kMsgMasterCodeMissing = 1593;
inline constexpr int kMsgMasterAltNotOnFile = 7501;
inline constexpr int kMsgMasterBreakNotOnFile = 83;
inline constexpr int kMsgMasterGenerateQuestion = 1611;
inline constexpr int kMsgMasterHasSubItems = 1671;
inline constexpr int kMsgMasterDeleteQuestion = 1673;
inline constexpr int kMsgMasterSeparatorMissing = 1675;
inline constexpr int kHelpProductMask = 8118;
// Numbers of this screen's own where another text holds the usual one: the
// key lines (671) and the generation's heading and too-long line (673).
inline constexpr int kMsgMasterKeys = 6711;
inline constexpr int kMsgMasterListing = 6731;

enum MasterItemField : int {
  kMasterFieldCode = 1, kMasterFieldDescription = 2, kMasterFieldDepartment = 3, kMasterFieldType = 4,
  kMasterFieldBin = 5, kMasterFieldCodePrinting = 6, kMasterFieldBuyMeasure = 7, kMasterFieldBuyFraction = 8,
  kMasterFieldSellMeasure = 9, kMasterFieldSellFraction = 10, kMasterFieldMinimum = 11, kMasterFieldReorder = 12,
  kMasterFieldExtraText = 13, kMasterFieldVendor1 = 14, kMasterFieldPrice = 20, kMasterFieldFirstBreak = 21,
  kMasterFieldLastBreak = 26, kMasterFieldAlt1 = 27, kMasterFieldAlt2 = 28, kMasterFieldSecondTotal = 29,
  kMasterFieldSerial = 30, kMasterFieldTaxable = 31,
};

// The form's 31 fields and the master-item members they show; the mask
// window's order and separator.
const FieldBindings& MasterItemFieldTable();
const FieldBindings& ProductMaskFieldTable();

class MasterItemScreen : public MaintFrame {
 public:
  // Handle slots of the file set; the master-item file first.
  enum Slot : int { kSlotMaster = 0, kSlotProduct, kSlotAcct, kSlotVendor, kSlotBreak, kSlotWarehouse, kSlotService,
                    kSlotGnrl };

  MasterItemScreen();
  ~MasterItemScreen() override;

  TagMasterItem& Rec() { return *reinterpret_cast<TagMasterItem*>(Record()); }
  int16_t Handle(int slot) const { return form.handles[slot]; }

  void Defaults(uint8_t* record) override;
  void Show() override;
  int32_t Collect() override;
  bool PickList(const char* text) override;
  int32_t FieldLookup(int field) override;
  int32_t DeleteChecks() override;
  void InitKeys() override;
  void MoreKeys() override;
  bool Prepare() override;

  int32_t GenerateKey();  // F7
  int32_t MaskKey();      // Shift+F7

  // Whether any product, active or not, carries the master code.
  bool HasSubItems(const char* code);

 private:
  std::unique_ptr<CMasterItem> item_;
};

// Runs the screen (the argument is not used). 0.
ZORBASE_API int32_t EditMasterItems(void* unused);
