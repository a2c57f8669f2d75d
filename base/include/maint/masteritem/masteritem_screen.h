// The master items screen over ZORMITM (data file 84): creates, changes and
// deletes master items, makes a master item's missing products for every
// warehouse with a printed list (F7) and edits the company's product-code
// mask (Shift+F7). A master item some product still names is never deleted.
// Below the form, the master item's products one a line: leaving the last
// field forward saves the master item and enters them; a line adds, attaches
// or changes a product, Shift+F6 detaches or deletes it. Once entered, the
// screen is left only after F10 (or F6, or another master item read).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/export.h"
#include "maint/maintframe.h"
#include "records/masteritem_record.h"
#include "records/product_record.h"

class CMasterItem;
class SubItemList;
struct SubItemRow;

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
inline constexpr int kMsgMasterDepartmentMissing = 29;
inline constexpr int kMsgSubItemLookupQuestion = 1595;
inline constexpr int kMsgSubItemRemoveQuestion = 1607;
inline constexpr int kMsgLeaveScreenQuestion = 1053;
inline constexpr int kHelpProductMask = 8118;
// Numbers of this screen's own where another text holds the usual one: the
// key lines (671) and the generation's heading and too-long line (673).
inline constexpr int kMsgMasterKeys = 6711;
inline constexpr int kMsgMasterListing = 6731;
// Esc while the sub-items were entered and the master item is not saved
// again (275 holds the journal entry's text).
inline constexpr int kMsgMasterSaveToLeave = 2755;

enum MasterItemField : int {
  kMasterFieldCode = 1, kMasterFieldDescription = 2, kMasterFieldDepartment = 3, kMasterFieldType = 4,
  kMasterFieldBin = 5, kMasterFieldCodePrinting = 6, kMasterFieldBuyMeasure = 7, kMasterFieldBuyFraction = 8,
  kMasterFieldSellMeasure = 9, kMasterFieldSellFraction = 10, kMasterFieldMinimum = 11, kMasterFieldReorder = 12,
  kMasterFieldExtraText = 13, kMasterFieldVendor1 = 14, kMasterFieldPrice = 20, kMasterFieldFirstBreak = 21,
  kMasterFieldLastBreak = 26, kMasterFieldAlt1 = 27, kMasterFieldAlt2 = 28, kMasterFieldSecondTotal = 29,
  kMasterFieldSerial = 30, kMasterFieldTaxable = 31,
};

enum SubItemColumn : int {
  kSubItemCode = 1, kSubItemWarehouse = 2, kSubItemDescription = 3, kSubItemDepartment = 4, kSubItemPrice = 5,
  kSubItemBin = 6,
};

// The form's 31 fields and the master-item members they show; the mask
// window's order and separator; the columns of a sub-item row and the
// product members they show.
const FieldBindings& MasterItemFieldTable();
const FieldBindings& ProductMaskFieldTable();
const FieldBindings& SubItemFieldTable();

class MasterItemScreen : public MaintFrame {
 public:
  // Handle slots of the file set; the master-item file first.
  enum Slot : int { kSlotMaster = 0, kSlotProduct, kSlotAcct, kSlotVendor, kSlotBreak, kSlotWarehouse, kSlotService,
                    kSlotGnrl, kSlotAssembly, kSlotItemDetail, kSlotAlt };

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
  void Opened() override;
  void Closing() override;
  int32_t Start() override;
  int32_t CodeExit() override;
  int32_t Lookup() override;
  int32_t Save() override;
  int32_t Delete() override;

  int32_t GenerateKey();  // F7
  int32_t MaskKey();      // Shift+F7
  int32_t RemoveKey();    // Shift+F6: the current row's product detached or deleted
  int32_t Leave();        // Esc
  int32_t DepartmentExit();
  int32_t TaxableExit();  // forward into the sub-item list

  // The sub-item list: its rows and columns.
  int32_t RowEnter();
  int32_t RowShow();
  int32_t RowLeave();
  int32_t CodeColumnExit();
  int32_t WarehouseColumnExit();
  int32_t DepartmentColumnExit();

  // Whether any product, active or not, carries the master code.
  bool HasSubItems(const char* code);
  // The code of the last product this run added to a master item (a new
  // row of the list, or the first F7 made); empty when none.
  const char* Made() const { return made_; }

 private:
  // The master item saved as it stands (the checks and rights of F10),
  // with no clearing of the form: kPkStartOver when saved, else the
  // result the save's refusal leaves.
  int32_t SaveMaster();
  // The grid and the list of rows emptied, then filled with the stored
  // master item's products.
  void LoadList();
  // Back in the form from the list: the code open, F7 on, Shift+F6 off.
  void ListLeft();
  // Checks a department typed in department mode; false after its message.
  bool DepartmentTaken(const std::string& code);
  int RowIndex() const;
  void RowDisplay(const TagProduct& product);
  void FractionsFixed();
  FieldTableEntry* Lines() { return lines_.data(); }

  std::unique_ptr<CMasterItem> item_;
  std::unique_ptr<SubItemList> list_;
  std::unique_ptr<SubItemRow> row_;  // the row under the cursor
  std::vector<FieldTableEntry> lines_;
  bool departmentMode_ = false;
  bool loaded_ = false;   // the grid holds the stored master item's products
  bool entered_ = false;  // the list was entered since the last save, delete or clearing
  char made_[kItemCodeSize] = {};
};

// Runs the screen (the argument is not used). 0.
ZORBASE_API int32_t EditMasterItems(void* unused);
// Runs the screen from a document's line: the code of the product it added
// last goes into made (kItemCodeSize bytes), empty when none. 0.
ZORBASE_API int32_t EditMasterItemsForLine(char* made);
