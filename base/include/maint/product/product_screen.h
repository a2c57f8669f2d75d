// The product screen over ZORPROD (data file 43): creates, changes, deletes
// and purges products with their user-defined values and picture. It runs
// plain from the Edit menu, on a pick list's record behind the list's F8 and
// F9, and by code for command 250 ("cdno").
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/export.h"
#include "core/udfvalues.h"
#include "maint/maintframe.h"
#include "panelkit/panelkit.h"
#include "records/product_record.h"

class CProductBitmapTbl;
class UdfLabels;

inline constexpr int kCmdEditProducts = 250;
inline constexpr int kCmdProductReport = 340;

inline constexpr int kRightAddProduct = 19;
inline constexpr int kRightChangeProduct = 212;
inline constexpr int kRightDeleteProduct = 213;
inline constexpr int kRightProductInactive = 229;
inline constexpr int kRightPurgeProducts = 231;

// Messages. Where another screen holds the number with a text of its own,
// this screen's text has a number of its own (75 -> 7501).
inline constexpr int kMsgProdInterfaceMissing = 9;
inline constexpr int kMsgProdDepartmentMissing = 29;
inline constexpr int kMsgProdCodeMissing = 35;
inline constexpr int kMsgProdFractionZero = 61;
inline constexpr int kMsgProdAltNotOnFile = 7501;
inline constexpr int kMsgProdBreakNotOnFile = 83;
inline constexpr int kMsgProdHasValue = 115;
inline constexpr int kMsgProdAssembly = 117;
inline constexpr int kMsgProdBomNonInventory = 127;
inline constexpr int kMsgProdBalanceNonInventory = 129;
inline constexpr int kMsgProdNonInventoryStock = 131;
inline constexpr int kMsgProdNotAssembly = 287;
inline constexpr int kMsgProdNegativeStock = 299;
inline constexpr int kMsgProdKeys = 328;
inline constexpr int kMsgProdKeysReduced = 329;
inline constexpr int kMsgProdHistoryQuestion = 1141;
inline constexpr int kMsgProdDeleteQuestion = 1143;
inline constexpr int kMsgProdBomNonInventoryLines = 1533;
inline constexpr int kMsgProdHistRowsQuestion = 1541;
inline constexpr int kMsgProdWeightUnitMissing = 17471;
inline constexpr int kMsgProdWeightUnitNotOnFile = 1749;
inline constexpr int kMsgProdWeightNegative = 1769;
inline constexpr int kMsgProdPurgeQuestion = 18737;
inline constexpr int kMsgProdPurgeKept = 18739;
inline constexpr int kMsgProdCodeNotPassable = 1899;

enum ProductField : int {
  kProdFieldCode = 1, kProdFieldDescription = 2, kProdFieldInactive = 3, kProdFieldDepartment = 4,
  kProdFieldType = 5, kProdFieldBin = 6, kProdFieldCodePrinting = 7, kProdFieldMinimum = 8,
  kProdFieldReorder = 9, kProdFieldExtraText = 10, kProdFieldPicture = 11, kProdFieldStandardCost = 12,
  kProdFieldAverageCost = 13, kProdFieldLastCost = 14, kProdFieldBuyMeasure = 15, kProdFieldBuyFraction = 16,
  kProdFieldVendor1 = 17, kProdFieldVendorCode1 = 18, kProdFieldLastPurchase = 19, kProdFieldVendor2 = 20,
  kProdFieldVendorCode2 = 21, kProdFieldVendor3 = 22, kProdFieldVendorCode3 = 23, kProdFieldSellMeasure = 24,
  kProdFieldSellFraction = 25, kProdFieldPrice = 26, kProdFieldLastSale = 27, kProdFieldWeight = 28,
  kProdFieldWeightUnit = 29, kProdFieldFirstBreak = 30, kProdFieldLastBreak = 35, kProdFieldAlt1 = 36,
  kProdFieldAlt2 = 37, kProdFieldSecondTotal = 38, kProdFieldSerial = 39, kProdFieldKit = 40,
  kProdFieldTaxable = 41, kProdFieldUdfLabels = 42, kProdFieldUdfValues = 54, kProdFieldUdfDate1 = 64,
  kProdFieldUdfDate2 = 65, kProdFieldValue = 66, kProdFieldOnHandBuy = 67, kProdFieldOnHandSell = 68,
  kProdFieldCommitted = 69, kProdFieldOnOrder = 70, kProdFieldWarehouse = 71, kProdFieldMasterItem = 72,
};

// The screen's fields and the product members they show; run from a list,
// without the dates of the last purchase and sale.
const FieldBindings& ProductFieldTable();
const FieldBindings& ProductLookupFieldTable();
// The user-defined labels and values, in a window of their own over the
// form (PgDn): the window's fields, and its key.
const FieldBindings& ProductUdfFieldTable();
int32_t ProductUdfKey(TagForm* form);

class ProductScreen : public MaintFrame {
 public:
  // Handle slots of the file set; the product file first.
  enum Slot : int { kSlotProduct = 0, kSlotAcct, kSlotVendor, kSlotBreak, kSlotAssembly, kSlotService, kSlotGnrl,
                    kSlotAlt, kSlotHistory, kSlotWeightUnit, kSlotItemDetail };

  ProductScreen();
  ~ProductScreen() override;

  TagProduct& Rec() { return *reinterpret_cast<TagProduct*>(Record()); }
  const TagProduct& Template() const { return template_; }
  CKyUDFDPS& Udf() { return udf_; }
  CProductBitmapTbl& Picture() { return *picture_; }
  int16_t Handle(int slot) const { return form.handles[slot]; }
  // The restricted launch: no sub-screens but the lists.
  bool Reduced() const { return reduced_; }

  void Defaults(uint8_t* record) override;
  void Show() override;
  int32_t Collect() override;
  bool PickList(const char* text) override;
  int32_t FieldLookup(int field) override;
  int32_t DeleteChecks() override;
  int16_t DeleteRelated() override;
  int16_t SaveRelated() override;
  void InitKeys() override;
  void MoreKeys() override;
  bool Prepare() override;
  void Opened() override;
  void SetRoutines(std::vector<FieldTableEntry>& fields) override;
  void Closing() override;

  int32_t CodeExit() override;
  int32_t Delete() override;
  bool PurgeKeeps() override;
  int16_t PurgeRelated() override;
  void PurgeDone() override;
  void PurgeKept(const std::vector<std::string>& codes) override;
  int32_t Start() override;

  // Field routines.
  int32_t TypeExit();
  int32_t WeightExit();
  int32_t WeightUnitExit();

  // Keys.
  int32_t EditCodeKey();      // F8
  int32_t NotesKey();         // F3
  int32_t NoteNameKey();      // Shift+F4
  int32_t ChangeCodeKey();    // Shift+F6
  int32_t BomPrintKey();      // Shift+F7
  int32_t TransListKey();     // Shift+F8
  int32_t DefaultsKey();      // Shift+F9
  int32_t ReportKey();        // Alt+B
  int32_t BomKey();           // Shift+F5
  int32_t AltKey();           // Alt+P
  int32_t HistoryKey();       // Shift+F3
  int32_t BalanceKey();       // F7
  int32_t ItemDescrKey();     // Alt+A

  // The delete-or-inactivate check: true when the product may go (or be
  // kept inactive). ask false: no message and no question.
  bool Removable(bool ask = true);
  // The record's related rows go, in the caller's transaction: 0 or the
  // failing status (reported).
  int16_t DeleteRowsOf(const TagProduct& product, bool history);
  // The product codes the last purge kept.
  const std::vector<std::string>& Kept() const { return kept_; }

 private:
  void ToScreen();
  void FromScreen();
  // Fields whose state follows the record: Inactive, costs, fractions,
  // weight unit and kit.
  void Protect();
  void UdfFor(const char* code);
  void LoadTemplate(int16_t gnrlHandle);
  std::string CodeField();
  void EnableReport();

  TagProduct template_{};
  CKyUDFDPS udf_;
  CProductBitmapTbl* picture_;
  std::string pictureShown_;
  bool reduced_ = false;
  bool lacksInactiveRight_ = false;
  bool deleted_ = false;
  bool deleteHistory_ = false;
  TagProduct deletedRecord_{};
  std::vector<std::string> kept_;
  std::vector<AutoFill*> lookups_;
  std::unique_ptr<UdfLabels> labels_;
};

// Whether a product may be deleted or made inactive: no value or
// quantities (115), neither an assembly nor a component of one (117), and,
// with history amounts, 1141 answered Continue. ask false: no message and no
// question.
bool ProductRemovable(const TagProduct& product, int16_t assemblyHandle, bool ask = true);

// The handles of the files a product's related rows are kept in.
struct ProductRowFiles {
  int16_t itemDetail = 0;  // ZORITMD
  int16_t alt = 0;         // ZORPALT
  int16_t history = 0;     // product history rows
};
// A deleted product's item descriptions, values, picture and alternatives go
// (its history rows too when asked), in the caller's transaction: 0 or the
// failing status (reported).
int16_t ProductRowsDelete(const TagProduct& product, const ProductRowFiles& files, CKyUDFDPS& udf,
                          CProductBitmapTbl& picture, bool history);

// Runs the screen; with a pick list's block the block's final key cell.
ZORBASE_API int32_t EditProduct(TagLookUp* caller);
// Command 250: "cdno='code'" opens that product; an empty string the plain
// screen. 0.
ZORBASE_API int32_t EditProductByParams(const char* params);
