/*
 * Maintains product records on a form that MaintFrame runs, together with each product's
 * user-defined values, picture and related rows. Prepare reads the template and opens the value
 * and picture files; CodeExit checks a typed code and fetches its values and picture; ToScreen
 * fills the fields, and Collect checks them before FromScreen takes them into the record.
 * SaveRelated, DeleteRelated and PurgeRelated carry the rows of the other files. Keys that open
 * the balance, history, alternates or bill save first and call Remember afterwards, since those
 * screens may write the same record.
 */
#include "maint/product/product_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/paramstring.h"
#include "core/productpicture.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "core/udflabels.h"
#include "core/txnscope.h"
#include "core/users.h"
#include "core/weightunit_table.h"
#include "lookups/autolookup.h"
#include "lookups/flycustvend.h"
#include "lookups/flyframe.h"
#include "lookups/flymaster.h"
#include "lookups/flyrestricted.h"
#include "lookups/flytrans.h"
#include "maint/account/account_screen.h"
#include "maint/bom/bom_screen.h"
#include "maint/itemdescr/itemdescr_screen.h"
#include "maint/altproduct/altproduct_screen.h"
#include "maint/changecode/changecode_screen.h"
#include "maint/notename/notename_screen.h"
#include "maint/notes/notes.h"
#include "maint/pricebreak/pricebreak_screen.h"
#include "maint/product/product_balance_screen.h"
#include "maint/product/product_defaults.h"
#include "maint/product/product_history_screen.h"
#include "maint/product/product_init.h"
#include "maint/subform.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/documents/prodhist.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/interfaceaccts.h"
#include "records/account_record.h"
#include "records/pricebreak_record.h"
#include "records/weightunit_record.h"
#include "settings/systemdate.h"
#include "maint/bom/bomprint_screen.h"
#include "records/acctnumber.h"

namespace {

const int kProductFiles[] = {kProductFile,  kAcctFile,       kVendorFile,     kPriceBreakFile,
                             kAssemblyFile, kServiceFile,    kFileGnrl,       kProductAltFile,
                             kProductHistoryFile, kWeightUnitFile, kFileItemDetail, 0};

constexpr ENTITY_TYPE kEntityProduct = 4;
constexpr int kCmdPurchaseItemList = 391;  // the product screen opened from a purchase item list
constexpr int kCodeChars = kItemCodeSize - 1;
constexpr char kContinueCancel[] = "\x01 Continue,Cancel";
constexpr char kYesNo[] = "\x01Yes,No";
constexpr char kTypes[] = "\x01Normal,Non-Inventory,Negative";
// One code for each label of kTypes, in the same order, so the position of the choice finds the
// byte to store.
constexpr char kTypeCodes[] = {char(kProdTypeNormal), char(kProdTypeNonInventory), char(kProdTypeNegative), 0};
constexpr char kPrintings[] = "\x01Your Code,Vendor's Code,Both";
constexpr char kPrintingCodes[] = "YVB";
// The field asks whether the product is inactive, so Yes, the first choice, stores the inactive
// code.
constexpr char kInactiveCodes[] = {kItemInactive, kItemActive, 0};

// A record longer or shorter than the buffer still counts as read; the callers need the key match
// or the leading part.
bool Ok(int16_t st) { return st == nx::kOk || st == nx::kDataBufferLength; }
bool Missing(int16_t st) { return st == nx::kKeyNotFound || st == nx::kEndOfFile; }

// The buffer must hold nx::kMaxKeyLength bytes. All of it is cleared first, so a key reused for a
// shorter code keeps no tail of the longer one.
void KeyOf(char* key, const std::string& code) {
  std::memset(key, 0, nx::kMaxKeyLength);
  ItemCodeForm(key, code);
}

// Field and key tables take plain routines, so each method is wrapped in one that takes the method
// as a template argument.
constexpr PkRoutine TypeExitRoutine = &ScreenRoutine<ProductScreen, &ProductScreen::TypeExit>;
constexpr PkRoutine WeightExitRoutine = &ScreenRoutine<ProductScreen, &ProductScreen::WeightExit>;
constexpr PkRoutine WeightUnitExitRoutine = &ScreenRoutine<ProductScreen, &ProductScreen::WeightUnitExit>;
constexpr PkRoutine EditCodeKeyRoutine = &ScreenRoutine<ProductScreen, &ProductScreen::EditCodeKey>;
constexpr PkRoutine NotesKeyRoutine = &ScreenRoutine<ProductScreen, &ProductScreen::NotesKey>;
constexpr PkRoutine NoteNameKeyRoutine = &ScreenRoutine<ProductScreen, &ProductScreen::NoteNameKey>;
constexpr PkRoutine ChangeCodeKeyRoutine = &ScreenRoutine<ProductScreen, &ProductScreen::ChangeCodeKey>;
constexpr PkRoutine BomPrintKeyRoutine = &ScreenRoutine<ProductScreen, &ProductScreen::BomPrintKey>;
constexpr PkRoutine TransListKeyRoutine = &ScreenRoutine<ProductScreen, &ProductScreen::TransListKey>;
constexpr PkRoutine DefaultsKeyRoutine = &ScreenRoutine<ProductScreen, &ProductScreen::DefaultsKey>;
constexpr PkRoutine ReportKeyRoutine = &ScreenRoutine<ProductScreen, &ProductScreen::ReportKey>;
constexpr PkRoutine PurgeKeyRoutine = &ScreenRoutine<ProductScreen, &ProductScreen::Purge>;
constexpr PkRoutine BalanceKeyRoutine = &ScreenRoutine<ProductScreen, &ProductScreen::BalanceKey>;
constexpr PkRoutine HistoryKeyRoutine = &ScreenRoutine<ProductScreen, &ProductScreen::HistoryKey>;
constexpr PkRoutine BomKeyRoutine = &ScreenRoutine<ProductScreen, &ProductScreen::BomKey>;
constexpr PkRoutine AltKeyRoutine = &ScreenRoutine<ProductScreen, &ProductScreen::AltKey>;
constexpr PkRoutine ItemDescrKeyRoutine = &ScreenRoutine<ProductScreen, &ProductScreen::ItemDescrKey>;

FieldBindings Bindings() {
  using K = FieldKind;
  using R = TagProduct;
  auto text = [](int n, FieldMember m, const char* format, int16_t help, int dict, int16_t options = 0x90) {
    return FieldBind(n, K::kText, m, format, help, options).Dict(dict);
  };
  auto code = [](int n, FieldMember m, const char* format, int16_t help, int dict, int16_t options = 0x90) {
    return FieldBind(n, K::kCode, m, format, help, options).Dict(dict);
  };
  // Addresses element i of an array inside the record: the third vendor code, i = 2 with 11 bytes
  // each, starts 22 bytes after the first.
  auto slot = [](uint16_t offset, uint16_t size, int i) { return FieldMember{uint16_t(offset + i * size), size}; };
  auto yesNo = [](int n, FieldMember m, int16_t help, int dict) {
    return FieldBind(n, K::kYesNo, m, "%-10sm", help, 0x90).Choices(kYesNo).Dict(dict);
  };
  const uint16_t vendors = offsetof(R, vendorCodes), vendorCodes = offsetof(R, vendorProductCodes);
  FieldBindings t = {
      code(kProdFieldCode, FIELD_AT(R, code), "%-14sC", 77, 1, 0x80),
      text(kProdFieldDescription, FIELD_AT(R, description), "%-30s", 78, 2),
      // An input field the right to change it protects.
      FieldBind(kProdFieldInactive, K::kOption, FIELD_AT(R, activeFlag), "%-10sm", 1276, 0x10)
          .Choices(kYesNo, kInactiveCodes)
          .Dict(86),
      code(kProdFieldDepartment, FIELD_AT(R, departmentCode), "%-5s", 79, 8, 0),
      // A type byte of 0 shows Normal and is saved as Normal.
      FieldBind(kProdFieldType, K::kOption, FIELD_AT(R, productType), "%-32sm", 82, 0x90)
          .Choices(kTypes, kTypeCodes, 1)
          .Dict(31)
          .OnExit(TypeExitRoutine),
      code(kProdFieldBin, FIELD_AT(R, bin), "%-8s", 81, 5),
      FieldBind(kProdFieldCodePrinting, K::kOption, FIELD_AT(R, codePrinting), "%-29sm", 589, 0x90)
          .Choices(kPrintings, kPrintingCodes, 1)
          .Dict(32),
      FieldBind(kProdFieldMinimum, K::kInt32, FIELD_AT(R, minimumStock), "%6lu", 83, 0x90).Dict(35),
      FieldBind(kProdFieldReorder, K::kInt32, FIELD_AT(R, reorderLevel), "%6lu", 84, 0x90).Dict(36),
      text(kProdFieldExtraText, FIELD_AT(R, extraText), "%-10s", 590, 9),
      FieldUnbound(kProdFieldPicture, "%-40s", 1332, 0x90),
      FieldBind(kProdFieldStandardCost, K::kAmount, FIELD_AT(R, standardCost), "%11.4f", 89, 0x90).Dict(42),
      FieldBind(kProdFieldAverageCost, K::kAmount, FIELD_AT(R, averageCost), "%11.4f", 1158, 0x90).Dict(43),
      FieldBind(kProdFieldLastCost, K::kAmount, FIELD_AT(R, lastCost), "%11.4f", 1159, 0x90).Dict(41),
      text(kProdFieldBuyMeasure, FIELD_AT(R, buyMeasure), "%-8s", 85, 6),
      FieldBind(kProdFieldBuyFraction, K::kInt16, FIELD_AT(R, buyFraction), "%-4u", 86, 0x90).Dict(33),
      code(kProdFieldVendor1, slot(vendors, 11, 0), "%-10sC", 87, 10, 0x80),
      code(kProdFieldVendorCode1, slot(vendorCodes, 15, 0), "%-14sC", 88, 13),
      FieldBind(kProdFieldLastPurchase, K::kDate, FIELD_AT(R, lastPurchaseDate), "nn/nn/nn", 1, 0)
          .Display()
          .Dict(38),
      code(kProdFieldVendor2, slot(vendors, 11, 1), "%-10sC", 90, 11, 0x80),
      code(kProdFieldVendorCode2, slot(vendorCodes, 15, 1), "%-14sC", 90, 14),
      code(kProdFieldVendor3, slot(vendors, 11, 2), "%-10sC", 90, 12, 0x80),
      code(kProdFieldVendorCode3, slot(vendorCodes, 15, 2), "%-14sC", 90, 15),
      text(kProdFieldSellMeasure, FIELD_AT(R, sellMeasure), "%-8s", 91, 7),
      FieldBind(kProdFieldSellFraction, K::kInt16, FIELD_AT(R, sellFraction), "%-4u", 92, 0x90).Dict(34),
      FieldBind(kProdFieldPrice, K::kAmount, FIELD_AT(R, salesPrice), "%11.4f", 93, 0x90).Dict(39),
      FieldBind(kProdFieldLastSale, K::kDate, FIELD_AT(R, lastSaleDate), "nn/nn/nn", 1, 0x90).Display().Dict(37),
      FieldBind(kProdFieldWeight, K::kAmount, FIELD_AT(R, weight), "%12.4f", 1226, 0x90)
          .Dict(85)
          .OnExit(WeightExitRoutine),
      text(kProdFieldWeightUnit, FIELD_AT(R, weightUnit), "%-6s", 1227, 84, 0x80).OnExit(WeightUnitExitRoutine),
  };
  // Six codes of 6 bytes each, with dictionary numbers 18 to 23 in step with the field numbers.
  for (int i = 0; i < 6; ++i)
    t.push_back(FieldBind(kProdFieldFirstBreak + i, K::kCode, slot(offsetof(R, priceBreakCodes), 6, i), "%-5sC", 94, 0)
                    .Dict(18 + i));
  for (int i = 0; i < 2; ++i)
    t.push_back(code(kProdFieldAlt1 + i, slot(offsetof(R, altProductCodes), 15, i), "%-14sC", 95, 16 + i, 0x80));
  t.push_back(yesNo(kProdFieldSecondTotal, FIELD_AT(R, secondTotalFlag), 981, 27));
  t.push_back(yesNo(kProdFieldSerial, FIELD_AT(R, serialFlag), 493, 29));
  t.push_back(yesNo(kProdFieldKit, FIELD_AT(R, kitFlag), 495, 30));
  t.push_back(yesNo(kProdFieldTaxable, FIELD_AT(R, taxableFlag), 80, 26));
  // The user-defined labels and values have no room on the form: they carry
  // the values between the value file and the record's save, and PgDn shows
  // them in a window of their own.
  auto hidden = [](FieldBinding b) {
    b.mode = kPkModeHidden;
    return b;
  };
  for (int n = kProdFieldUdfLabels; n < kProdFieldUdfValues; ++n) t.push_back(hidden(FieldUnbound(n, "%-30s", 1, 0x90)));
  // The value fields follow one another without a gap: six texts, then numbers up to the first
  // date, then the dates. Moving one of these limits shifts the format of its neighbours.
  for (int n = kProdFieldUdfValues; n < kProdFieldUdfValues + 6; ++n)
    t.push_back(hidden(FieldUnbound(n, "%-40s", 1174, 0x90)));
  for (int n = kProdFieldUdfValues + 6; n < kProdFieldUdfDate1; ++n)
    t.push_back(hidden(FieldUnbound(n, "%10.2f", 1174, 0x90)));
  for (int n = kProdFieldUdfDate1; n <= kProdFieldUdfDate2; ++n)
    t.push_back(hidden(FieldUnbound(n, "nn/nn/nnnn", 1174, 0x90)).OnExit(&DateFieldValid));
  t.push_back(FieldBind(kProdFieldValue, K::kAmount, FIELD_AT(R, inventoryValue), "%12.2f", 1, 0).Display().Dict(44));
  // Unbound because the same stored units are shown through different fractions; ToScreen sets
  // them.
  for (int n = kProdFieldOnHandBuy; n <= kProdFieldOnOrder; ++n) t.push_back(FieldUnbound(n, "%11.4fF", 1, 0).Display());
  t.push_back(code(kProdFieldWarehouse, FIELD_AT(R, warehouseCode), "%-3sC", 1, 82, 0).Display());
  t.push_back(code(kProdFieldMasterItem, FIELD_AT(R, masterItemCode), "%-10sC", 1, 81, 0).Display());
  return t;
}

MaintFrame::Settings ProductSettings() {
  MaintFrame::Settings s;
  s.file = kProductFile;
  s.fileList = kProductFiles;
  s.recordLength = kProductRecordSize;
  s.codeLength = kItemCodeSize;
  s.padCode = true;
  s.menuCommand = kCmdEditProducts;
  s.menuRight = true;
  s.deleteRight = kRightDeleteProduct;
  s.addRight = kRightAddProduct;
  s.changeRight = kRightChangeProduct;
  s.purgeRight = 0;  // bound by the screen
  s.purgeKey = kPkKeyAltU;
  s.statusOffset = offsetof(TagProduct, activeFlag);
  s.purgeQuestion = kMsgProdPurgeQuestion;
  s.deleteQuestion = 0;  // asked by the screen's checks
  s.emptyCodeMessage = kMsgProdCodeMissing;
  s.entity = kEntityProduct;
  s.colorsKind = 2;
  s.top = 1;
  s.left = 1;
  s.bottom = kPkLastWindowRow;
  s.right = 78;
  s.resource = "RSEditProduct";
  s.callerResource = "RSEditProductLookup";
  // The table is a static object, so this pointer stays valid after the settings are returned.
  s.bindings = &ProductFieldTable();
  return s;
}

// One nonzero quantity or amount, bought or sold, in any slot up to kItemThisYearSlot is enough.
// Cost of sales and profit are not looked at.
bool HasHistory(const TagProduct& r) {
  for (int i = 0; i <= kItemThisYearSlot; ++i)
    if (!PkIsZero(r.historyQtyPurchased[i]) || !PkIsZero(r.historyQtySold[i]) || !PkIsZero(r.historyPurchases[i]) ||
        !PkIsZero(r.historySales[i]))
      return true;
  return false;
}

}  // namespace

const FieldBindings& ProductFieldTable() {
  static const FieldBindings table = Bindings();
  return table;
}

// The list's dates are not the screen's to show: the list's layout leaves
// them out and closes their row.
const FieldBindings& ProductLookupFieldTable() {
  static const FieldBindings table = [] {
    // Works on a copy, so hiding the dates here leaves them visible in the table of the plain
    // screen.
    FieldBindings t = ProductFieldTable();
    for (FieldBinding& b : t)
      if (b.number == kProdFieldLastPurchase || b.number == kProdFieldLastSale) b.mode = kPkModeHidden;
    return t;
  }();
  return table;
}

ProductScreen::ProductScreen()
    : MaintFrame(ProductSettings()),
      udf_(kProductFile),
      picture_(new CProductBitmapTbl()),
      labels_(std::make_unique<UdfLabels>(kUDFProduct)) {}

ProductScreen::~ProductScreen() {
  // Closing still uses the labels and the picture object, so it must run before the delete.
  Closing();
  delete picture_;
}

std::string ProductScreen::CodeField() { return PkFieldText(Fields(), kProdFieldCode); }

void ProductScreen::LoadTemplate(int16_t gnrlHandle) {
  ProductDefaults defaults;
  // Without a usable handle or a stored set of defaults, the built-in preset becomes the template,
  // so new products have one in either case.
  if (gnrlHandle > 0 && defaults.ReadWith(gnrlHandle) == nx::kOk) {
    template_ = *defaults.product;
  } else {
    ProductRecPreset(&template_, nullptr);
  }
  ProdFlagsNormalize(&template_);
  // A template kept with a 0 fraction starts new products at 1.
  template_.buyFraction = ProductFraction(template_.buyFraction);
  template_.sellFraction = ProductFraction(template_.sellFraction);
}

bool ProductScreen::Prepare() {
  if (!InterfaceAcctsSet(0, 5, 6, 4, 0)) return false;
  reduced_ = SharedStateGet()->reducedProductScreen != 0;
  int16_t handles[kFileSetSize] = {};
  // This file is opened just long enough to read the template. Failing to open it does not stop
  // the screen: handle 0 makes LoadTemplate take the preset.
  const bool gnrl = FilesOpen(handles, kFileGnrl, 0) == 0;
  LoadTemplate(gnrl ? handles[0] : 0);
  if (gnrl) FilesClose(handles);
  if (!udf_.Open()) return false;
  if (!picture_->Open()) {
    // The value file is already open at this point and must be closed again, because a false
    // result means that nothing was prepared.
    udf_.Close();
    return false;
  }
  labels_->Load();
  kept_.clear();
  return true;
}

void ProductScreen::Defaults(uint8_t* record) {
  ProductRecPreset(reinterpret_cast<TagProduct*>(record), &template_);
}

void ProductScreen::UdfFor(const char* code) {
  // Where the file has no row for the code, an empty one is set up under it, so the values on the
  // form do not stay those of the product shown before. The picture below is handled the same way.
  if (!udf_.Find(code)) udf_.InitStruct(code);
  char key[kItemCodeSize] = {};
  ItemCodeForm(key, CodeView(code, kCodeChars));
  if (!picture_->Find(key)) picture_->InitDataBuffer(key);
}

void ProductScreen::Show() { ToScreen(); }

void ProductScreen::ToScreen() {
  FieldTableEntry* f = Fields();
  TagProduct& r = Rec();
  // A kit is an assembly billed as its parts: no assembly, no kit.
  if (r.assemblyFlag == 'N' || r.assemblyFlag == 'n' || r.assemblyFlag == 0) r.kitFlag = 'N';
  ShowFields(f, ProductFieldTable(), &r);
  // On-hand stock is shown twice from one number of units: 24 units are 2 buying measures at a
  // fraction of 12 and 24 selling measures at 1.
  const int buy = ProductFraction(r.buyFraction), sell = ProductFraction(r.sellFraction);
  PkFieldSetQuantity(f, kProdFieldOnHandBuy, r.quantityOnHand, buy);
  PkFieldSetQuantity(f, kProdFieldOnHandSell, r.quantityOnHand, sell);
  PkFieldSetQuantity(f, kProdFieldCommitted, r.quantityCommitted, sell);
  PkFieldSetQuantity(f, kProdFieldOnOrder, r.quantityOnOrder, buy);
  // Zero means that no level is set, so the field is left blank instead of showing 0.
  if (r.minimumStock == 0) PkFieldSet(f, kProdFieldMinimum, "");
  if (r.reorderLevel == 0) PkFieldSet(f, kProdFieldReorder, "");
  labels_->Show(&form, kProdFieldUdfLabels);
  udf_.StructToScreen(&form, kProdFieldUdfValues);
  // Set first to the stored name and then read back from the field, so it ends as the field holds
  // it, possibly cut. FromScreen compares with this text to tell whether a name was typed.
  pictureShown_ = FieldTextOf(picture_->Record().fileName, sizeof picture_->Record().fileName);
  PkFieldSet(f, kProdFieldPicture, pictureShown_.c_str());
  pictureShown_ = PkFieldText(f, kProdFieldPicture);
  // Must follow the filling of the fields, because Protect reads the type and the weight from the
  // form.
  Protect();
  EnableReport();
  PkFieldRedisplay(f, 0);
}

void ProductScreen::FromScreen() {
  FieldTableEntry* f = Fields();
  TagProduct& r = Rec();
  CollectFields(f, ProductFieldTable(), &r);
  // Kept in lower case, the same form in which WeightUnitExit looks the unit up.
  for (char* unit = r.weightUnit; *unit; ++unit) *unit = char(std::tolower(static_cast<unsigned char>(*unit)));
  // The values and the picture follow the code finally typed.
  const TagUDFData values = *udf_.Values();
  // The values are set aside and put back around this call, so that setting up the row for the
  // final code does not lose them.
  udf_.InitStruct(r.code);
  *udf_.Values() = values;
  udf_.ScreenToStruct(&form, kProdFieldUdfValues);
  TagProductPicture picture = picture_->Record();
  // The whole code is cleared first, so a shorter new code leaves no end of the old one behind it.
  std::memset(picture.code, 0, sizeof picture.code);
  ItemCodeForm(picture.code, CodeView(r.code, kCodeChars));
  picture_->SetDataInfo(&picture);
  // The field shows a long name cut: only a name typed there replaces it.
  std::string typed = PkFieldText(f, kProdFieldPicture);
  if (typed != pictureShown_) {
    // The trim works inside the string's own buffer and leaves its length alone, so the string is
    // cut to the new end before the test for empty.
    PkTextTrimRight(typed.data());
    typed.resize(std::strlen(typed.c_str()));
    if (typed.empty()) {
      // A name blanked by the user clears the folder as well, or the row would keep a folder
      // without a file.
      std::memset(picture_->Record().folder, 0, sizeof picture.folder);
      std::memset(picture_->Record().fileName, 0, sizeof picture.fileName);
    } else {
      picture_->SetPathFileName(typed.c_str());
    }
  }
}

void ProductScreen::Protect() {
  FieldTableEntry* f = Fields();
  const TagProduct& r = Rec();
  auto state = [&](int field, bool protect) {
    PkFieldState(f, field, protect ? kPkStateProtected : kPkStateOpen);
  };
  // Choice 2 is Non-Inventory in kTypes. It is read from the field and not from the record, so it
  // follows what is on the form.
  const bool nonInventory = PkChoiceGet(f, kProdFieldType) == 2;
  const bool stockless = PkIsZero(r.quantityOnHand) && PkIsZero(r.quantityCommitted) && PkIsZero(r.quantityOnOrder);
  state(kProdFieldInactive, lacksInactiveRight_);
  // Average and last cost can be typed while on hand, committed and on order are all zero and the
  // type carries stock. One unit on order is enough to protect both.
  state(kProdFieldAverageCost, !stockless || nonInventory);
  state(kProdFieldLastCost, !stockless || nonInventory);
  state(kProdFieldStandardCost, nonInventory);
  // Stock is kept in units and shown by dividing through the fractions, so a new fraction would
  // restate quantities already held: 24 units are 2 measures at 12 but 4 at 6. The master item
  // code may fill its member without an end byte, hence the bounded length.
  const bool fixedFractions = r.quantityOnHand > 0 || r.quantityCommitted > 0 || r.quantityOnOrder > 0 ||
                              !PkTextIsBlank(std::string(r.masterItemCode, strnlen(r.masterItemCode, 10)).c_str());
  state(kProdFieldBuyFraction, fixedFractions);
  state(kProdFieldSellFraction, fixedFractions);
  state(kProdFieldWeightUnit, PkIsZero(PkFieldNumber(f, kProdFieldWeight)));
  // A product without a bill cannot be made a kit, yet a kit flag other than 'N' leaves the field
  // open so that it can be changed.
  state(kProdFieldKit, r.kitFlag == 'N' && (r.assemblyFlag == 'N' || r.assemblyFlag == 'n' || r.assemblyFlag == 0));
}

void ProductScreen::InitKeys() { ScreenKeysInit(&form.keys, 0x23, reduced_ ? kMsgProdKeysReduced : kMsgProdKeys); }

void ProductScreen::MoreKeys() {
  PkKeyTable* keys = &form.keys;
  // Keys fall into three groups: those bound in every case, those for a screen not opened from a
  // lookup, and those that also need the full, not reduced, screen.
  const bool plain = Caller() == nullptr;
  const bool full = plain && !reduced_;
  const bool notes = SharedStateGet()->command != kCmdPurchaseItemList;
  auto bind = [&](int32_t key, PkRoutine routine, bool on) {
    if (on) ScreenKeyBind(keys, key, routine);
    else PkKeyUnbind(keys, key);
  };
  bind(kPkKeyF3, NotesKeyRoutine, notes);
  bind(kPkKeyShiftF4, NoteNameKeyRoutine, notes);
  bind(kPkKeyF7, BalanceKeyRoutine, true);
  bind(kPkKeyF8, EditCodeKeyRoutine, full);
  bind(kPkKeyShiftF3, HistoryKeyRoutine, full);
  bind(kPkKeyShiftF5, BomKeyRoutine, full);
  bind(kPkKeyShiftF6, ChangeCodeKeyRoutine, full);
  bind(kPkKeyShiftF7, BomPrintKeyRoutine, full);
  bind(kPkKeyShiftF8, TransListKeyRoutine, full);
  bind(kPkKeyShiftF9, DefaultsKeyRoutine, full);
  bind(kPkKeyAltA, ItemDescrKeyRoutine, full);
  bind(kPkKeyAltB, ReportKeyRoutine, full);
  bind(kPkKeyAltP, AltKeyRoutine, plain);
  // The user-defined fields have no room on the form: a window of their own.
  UdfWindowKeyBind(keys, &ProductUdfKey);
  bind(kPkKeyAltU, PurgeKeyRoutine,
       full && UserHasRight(kRightPurgeProducts, 0, SignedOnUserId().c_str(), kRightNoMessage));
}

void ProductScreen::Opened() {
  FieldTableEntry* f = Fields();
  // One lookup object may serve several fields, as the vendor lookup serves three. The fields just
  // point at it; lookups_ owns it until Closing deletes it.
  auto attach = [&](AutoFill* lookup, std::initializer_list<int> fields) {
    lookups_.push_back(lookup);
    for (FieldTableEntry* e = f; e->number; ++e)
      for (int n : fields)
        if (e->number == n) e->lookup = lookup;
  };
  attach(new AutoLookupProduct(FileHandle()), {kProdFieldCode});
  attach(new AutoLookupActiveVend(Handle(kSlotVendor)), {kProdFieldVendor1, kProdFieldVendor2, kProdFieldVendor3});
  attach(new AutoLookupWeightUnit(Handle(kSlotWeightUnit)), {kProdFieldWeightUnit});
  attach(new AutoLookupPriceBreak(Handle(kSlotBreak)),
         {kProdFieldFirstBreak, kProdFieldFirstBreak + 1, kProdFieldFirstBreak + 2, kProdFieldFirstBreak + 3,
          kProdFieldFirstBreak + 4, kProdFieldLastBreak});
  attach(new AutoLookupActiveProd(FileHandle()), {kProdFieldAlt1, kProdFieldAlt2});
  if (Caller()) {
    // Opened from a lookup, the record may already carry a code, whose values and picture are
    // needed at once. Start does the same with an empty code when there is no caller.
    if (Rec().code[0]) UdfFor(Rec().code);
    else UdfFor("");
  }
}

void ProductScreen::SetRoutines(std::vector<FieldTableEntry>& fields) {
  // A screen opened from a lookup takes its field modes from the lookup's table, which hides the
  // two dates.
  if (!Caller()) return;
  for (FieldTableEntry& e : fields)
    for (const FieldBinding& b : ProductLookupFieldTable())
      if (b.number == e.number) e.mode = b.mode;
}

void ProductScreen::Closing() {
  labels_->Release();
  // No lookups means that the screen was never opened or is already closed. This lets the
  // destructor call Closing again without deleting or closing twice.
  if (lookups_.empty()) return;
  // The fields let go of their lookups before these are deleted, so no entry points at freed
  // memory.
  for (FieldTableEntry* e = Fields(); e && e->number; ++e) e->lookup = nullptr;
  for (AutoFill* l : lookups_) delete l;
  lookups_.clear();
  udf_.Close();
  picture_->Close();
}

int32_t ProductScreen::Start() {
  // With a caller, Opened has already fetched the values, and an empty code here would replace
  // them.
  if (!Caller()) UdfFor("");
  lacksInactiveRight_ = !UserHasRight(kRightProductInactive, 0, SignedOnUserId().c_str(), kRightNoMessage);
  // Three types begin with N: each has a letter of its own.
  PkFieldChoiceKeys(Fields(), kProdFieldType, "NIG");
  PkFieldChoiceKeys(Fields(), kProdFieldCodePrinting, kPrintingCodes);
  return MaintFrame::Start();
}

int32_t ProductScreen::CodeExit() {
  const std::string code = CodeField();
  if (code.empty()) return MaintFrame::CodeExit();
  FieldTableEntry* f = Fields();
  // Empties the code field as well, so a refused code cannot be carried into a save.
  auto refuse = [&]() {
    PkFieldSet(f, kProdFieldCode, "");
    PkFieldRedisplay(f, kProdFieldCode);
    return kPkStay;
  };
  char key[nx::kMaxKeyLength];
  KeyOf(key, code);
  TagProduct found{};
  int16_t st = NxRead(nx::kOpGetEqual, FileHandle(), key, &found, sizeof found);
  if (Ok(st)) {
    // Free of other users' locks: taken and let go at once.
    KeyOf(key, code);
    // This read does not wait: if the record is held elsewhere the status is an error, and the
    // code is refused before the frame goes on with it.
    st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, FileHandle(), key, &found, sizeof found);
    // The lock was just a test; kept, it would block other users while the product is merely
    // looked at.
    if (Ok(st)) NxUnlock(nx::kOpUnlockAll, FileHandle(), 0);
    if (!Ok(st)) {
      MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
      return refuse();
    }
    UdfFor(code.c_str());
  } else if (st == nx::kKeyNotFound) {
    // Products and services share one set of codes. ServiceCodeExists shows its own message, and a
    // read error is not 0 either, so that refuses the code too.
    if (ServiceCodeExists(Handle(kSlotService), code.c_str(), nullptr) != 0) return refuse();
    // A second new code keeps what was typed, values and picture included.
    if (!NewRecord()) UdfFor(code.c_str());
  } else {
    // On a failed read the typed code stays in the field, unlike a refusal, so the user can try it
    // again.
    MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
    return kPkStay;
  }
  return MaintFrame::CodeExit();
}

bool ProductScreen::PickList(const char* text) {
  if (!FlyProducts(text, 0, FileHandle(), Record(), 4, 5, 13, 'D', &EditProduct, 0)) return false;
  // The list has put the chosen product straight into the screen's record, so the values and the
  // picture must be brought to the same code.
  UdfFor(Rec().code);
  return true;
}

int32_t ProductScreen::FieldLookup(int field) {
  FieldTableEntry* f = Fields();
  const std::string text = PkFieldText(f, field);
  // Puts the chosen code into the field that asked, cut at the member's size because the code need
  // not end in a zero byte.
  auto take = [&](const char* code, size_t size) {
    PkFieldSet(f, field, FieldTextOf(code, size).c_str());
    PkFieldRedisplay(f, field);
    return kPkAccepted;
  };
  if (field == kProdFieldDepartment) {
    TagAccount a{};
    // Room for five characters and the end byte, as wide as the department field; a longer text is
    // cut.
    char dept[6] = {};
    std::snprintf(dept, sizeof dept, "%s", text.c_str());
    const uint8_t r = FlyAccountMask(dept, 1, Handle(kSlotAcct), &a, 6, 1, 10, 'A', &EditAccount);
    // Two results mean that nothing was chosen, 0 and kPkStay, and both leave the field as it was.
    if (r == 0 || r == kPkStay) return kPkStay;
    return take(dept, sizeof dept);
  }
  if (field == kProdFieldVendor1 || field == kProdFieldVendor2 || field == kProdFieldVendor3) {
    TagCustVend v{};
    if (!FlyVendors(text.c_str(), 0, Handle(kSlotVendor), &v, 4, 5, 13, 'D', nullptr, 1)) return kPkStay;
    return take(v.code, sizeof v.code);
  }
  if (field == kProdFieldWeightUnit) {
    TagWeightUnit w{};
    if (!FlyWUCodes(text.c_str(), kWeightUnitFile, 0, Handle(kSlotWeightUnit), &w, 5, 10, 10, 40)) return kPkStay;
    take(w.code, sizeof w.code);
    // A chosen unit passes the same check as a typed one, which also puts it into lower case.
    return WeightUnitExit() == kPkGoOn ? kPkAccepted : kPkStay;
  }
  if (field >= kProdFieldFirstBreak && field <= kProdFieldLastBreak) {
    PriceBreakRec b{};
    if (!FlyPriceBreaks(text.c_str(), 0, Handle(kSlotBreak), &b, 5, 10, 10, 58, &EditPriceBreaks)) return kPkStay;
    return take(b.code, sizeof b.code);
  }
  // Any other field takes a product code; the file keeps its place.
  TagProduct p{};
  if (!FlyProducts(text.c_str(), 1, FileHandle(), &p, 4, 5, 13, 'D', nullptr,
                   field == kProdFieldAlt1 || field == kProdFieldAlt2 ? 1 : 0))
    return kPkStay;
  return take(p.code, sizeof p.code);
}

int32_t ProductScreen::TypeExit() {
  FieldTableEntry* f = Fields();
  TagProduct& r = Rec();
  const int chosen = PkChoiceGet(f, kProdFieldType);
  // A stored type of 0 counts as Normal, just as the field shows it, so it is not taken for a
  // change.
  const int stored = r.productType == 0 ? kProdTypeNormal : r.productType;
  // Tested when the type changes to Non-Inventory; a product that already has this type passes
  // without the stock and bill checks.
  if (chosen == kProdTypeNonInventory && stored != kProdTypeNonInventory) {
    if (!PkIsZero(r.quantityOnHand)) {
      MsgShow(kMsgProdNonInventoryStock, 1);
      return kPkStay;
    }
    // Bill-of-materials lines of its own: key 0 of ZORASSM begins with the assembly code.
    char key[nx::kMaxKeyLength];
    const std::string code = CodeField();
    KeyOf(key, code);
    char line[512] = {};
    // Lands on the first line at or after the code. If the product has no bill, that is a line of
    // another assembly, so the code in the line is compared before it counts.
    const int16_t st = NxRead(nx::kOpGetGreaterOrEqual, Handle(kSlotAssembly), key, line, sizeof line);
    if (Ok(st) && std::strncmp(line, r.code, kItemCodeSize) == 0 && !code.empty()) {
      MsgShow(kMsgProdBomNonInventoryLines, 1);
      return kPkStay;
    }
  }
  if ((chosen == kProdTypeNormal || chosen == kProdTypeNonInventory) && stored == kProdTypeNegative &&
      (r.quantityOnHand < 0 || r.quantityCommitted > r.quantityOnHand)) {
    MsgShow(kMsgProdNegativeStock, 1);
    return kPkStay;
  }
  if (chosen == kProdTypeNonInventory) {
    // Cleared in the record and in the fields alike, or the next collection from the form would
    // bring the old costs back.
    r.standardCost = r.averageCost = r.lastCost = 0;
    for (int field : {kProdFieldStandardCost, kProdFieldAverageCost, kProdFieldLastCost}) {
      PkFieldSetNumber(f, field, 0);
      PkFieldRedisplay(f, field);
    }
  }
  // Stored at once, so the next exit compares with this choice and not with the type that was
  // loaded.
  r.productType = static_cast<uint8_t>(chosen);
  Protect();
  return kPkGoOn;
}

int32_t ProductScreen::WeightExit() {
  FieldTableEntry* f = Fields();
  const double weight = PkFieldNumber(f, kProdFieldWeight);
  if (weight < 0) {
    MsgShow(kMsgProdWeightNegative, 1);
    return kPkStay;
  }
  if (PkIsZero(weight)) {
    // Without a weight the unit has no meaning, so it is emptied and protected together.
    PkFieldSet(f, kProdFieldWeightUnit, "");
    PkFieldState(f, kProdFieldWeightUnit, kPkStateProtected);
  } else {
    PkFieldState(f, kProdFieldWeightUnit, kPkStateOpen);
    TagWeightUnit unit{};
    // The default unit is fetched when the field is blank; a unit already chosen stays.
    if (PkFieldText(f, kProdFieldWeightUnit).empty() && GetWUnitDefault(&unit, Handle(kSlotWeightUnit), 1) == 1)
      PkFieldSet(f, kProdFieldWeightUnit, FieldTextOf(unit.code, sizeof unit.code).c_str());
  }
  PkFieldRedisplay(f, kProdFieldWeightUnit);
  return kPkGoOn;
}

int32_t ProductScreen::WeightUnitExit() {
  FieldTableEntry* f = Fields();
  std::string text = PkFieldText(f, kProdFieldWeightUnit);
  // Units are keyed in lower case here, so typing KG finds the same row as kg.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (text.empty()) {
    // A blank unit is accepted when the weight is zero. With a weight of 2.5 and no unit the exit
    // refuses.
    if (PkIsZero(PkFieldNumber(f, kProdFieldWeight))) return kPkGoOn;
    MsgShow(kMsgProdWeightUnitMissing, 1);
    return kPkStay;
  }
  char key[nx::kMaxKeyLength] = {};
  WUnitCodeKey(key, text.c_str());
  TagWeightUnit unit{};
  const int16_t st = NxRead(nx::kOpGetEqual, Handle(kSlotWeightUnit), key, &unit, sizeof unit);
  if (!Ok(st)) {
    if (Missing(st)) MsgShow(kMsgProdWeightUnitNotOnFile, 1);
    else MsgDbError(st, 1, nx::kOpGetEqual, kWeightUnitFile, 0);
    return kPkStay;
  }
  // The field gets the text in the form that was found on file.
  PkFieldSet(f, kProdFieldWeightUnit, text.c_str());
  PkFieldRedisplay(f, kProdFieldWeightUnit);
  return kPkGoOn;
}

// Returns 0 once the record holds the form's values. A field at fault gets the cursor and
// kPkCursorPlaced; an inactive product that may not be removed gives kPkStay.
int32_t ProductScreen::Collect() {
  FieldTableEntry* f = Fields();
  // A message of 0 means that the check itself has already told the user, so just the cursor is
  // placed.
  auto refuse = [&](int message, int field) {
    if (message) MsgShow(message, 1);
    PkFieldCursor(f, field);
    return kPkCursorPlaced;
  };
  if (InterfaceModeGet() == 'I') {
    // In this mode a department is compulsory and must pass the account check; in other modes it
    // is not looked at.
    const std::string dept = PkFieldText(f, kProdFieldDepartment);
    if (dept.empty()) return refuse(kMsgProdDepartmentMissing, kProdFieldDepartment);
    TagAccount a{};
    if (!DeptAcctCheck(Handle(kSlotAcct), dept.c_str(), &a)) return refuse(0, kProdFieldDepartment);
  }
  // Quantities are divided by these fractions, so both must be at least 1 before anything is
  // saved.
  for (int field : {kProdFieldBuyFraction, kProdFieldSellFraction})
    if (PkFieldNumber(f, field) < 1) return refuse(kMsgProdFractionZero, field);
  // The weight's and unit's checks again: the cursor may never have left them.
  if (PkFieldNumber(f, kProdFieldWeight) < 0) return refuse(kMsgProdWeightNegative, kProdFieldWeight);
  if (!PkIsZero(PkFieldNumber(f, kProdFieldWeight)) && WeightUnitExit() != kPkGoOn)
    return refuse(0, kProdFieldWeightUnit);
  char key[nx::kMaxKeyLength];
  // Both alternates may be blank, but a code typed there must belong to a product on file. Reading
  // into a record of its own keeps the one being edited intact.
  for (int field : {kProdFieldAlt1, kProdFieldAlt2}) {
    const std::string code = PkFieldText(f, field);
    if (code.empty()) continue;
    KeyOf(key, code);
    TagProduct other{};
    const int16_t st = NxRead(nx::kOpGetEqual, FileHandle(), key, &other, sizeof other);
    if (Ok(st)) continue;
    if (Missing(st)) MsgShow(kMsgProdAltNotOnFile, 1);
    else MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
    return refuse(0, field);
  }
  for (int field = kProdFieldFirstBreak; field <= kProdFieldLastBreak; ++field) {
    const std::string code = PkFieldText(f, field);
    if (code.empty()) continue;
    // The buffer serves up to six codes in turn, and bytes left from one would spoil the key of
    // the next.
    std::memset(key, 0, sizeof key);
    PriceBreakCodeForm(key, code);
    PriceBreakRec b{};
    const int16_t st = NxRead(nx::kOpGetEqual, Handle(kSlotBreak), key, &b, sizeof b);
    if (Ok(st)) continue;
    if (Missing(st)) MsgShow(kMsgProdBreakNotOnFile, 1);
    else MsgDbError(st, 1, nx::kOpGetEqual, kPriceBreakFile, 0);
    return refuse(0, field);
  }
  // Comes after the field checks, so a refusal by any of them leaves the record without a
  // half-taken form.
  FromScreen();
  if (Rec().productType == 0) Rec().productType = kProdTypeNormal;
  // Every save of an inactive product, not only the one that sets the flag.
  if (Rec().activeFlag == kItemInactive && !Removable()) return kPkStay;
  return 0;
}

// Tells whether a product may be deleted, purged or kept inactive: it needs a code, no value or
// quantities, no bill of its own and no use as a component. With ask false it shows nothing and
// does not ask about history, which suits a purge running over many products.
bool ProductRemovable(const TagProduct& r, int16_t assemblyHandle, bool ask) {
  const std::string code = FieldTextOf(r.code, sizeof r.code);
  if (code.empty()) {
    if (ask) MsgShow(kMsgProdCodeMissing, 1);
    return false;
  }
  if (!PkIsZero(r.inventoryValue) || !PkIsZero(r.quantityOnHand) || !PkIsZero(r.quantityCommitted) ||
      !PkIsZero(r.quantityOnOrder)) {
    if (ask) MsgShow(kMsgProdHasValue, 1);
    return false;
  }
  if (r.assemblyFlag == 'Y' || AssmComponentExists(code.c_str(), assemblyHandle) == 1) {
    if (ask) MsgShow(kMsgProdAssembly, 1);
    return false;
  }
  // History does not forbid removal; it merely asks for consent. Without ask the question is
  // skipped and the history counts as no obstacle.
  if (ask && HasHistory(r)) {
    int choice = 1;
    // Needs both an answered question and the first button, Continue; closing the box in another
    // way refuses.
    if (MsgAsk(kMsgProdHistoryQuestion, 1, &choice, kContinueCancel) != 0 || choice != 1) return false;
  }
  return true;
}

bool ProductScreen::Removable(bool ask) { return ProductRemovable(Rec(), Handle(kSlotAssembly), ask); }

int32_t ProductScreen::DeleteChecks() {
  // Cleared at the start, so a yes given for an earlier product cannot delete this one's history
  // rows.
  deleteHistory_ = false;
  if (!Removable()) return kPkStay;
  int choice = 1;
  if (MsgAsk(kMsgProdDeleteQuestion, 1, &choice, kButtonsYesNo) != 0 || choice != 1) return kPkStay;
  // Asked before the delete: no question waits inside its transaction.
  if (ProdHistExists(Rec().code, Handle(kSlotHistory)) == 1) {
    choice = 1;
    // A No here still lets the product go; it merely leaves its history rows on file.
    deleteHistory_ = MsgAsk(kMsgProdHistRowsQuestion, 1, &choice, kButtonsYesNo) == 0 && choice == 1;
  }
  return 0;
}

// Deletes the rows that hang on a product and stops at the first failure, with its message shown
// and its status returned; 0 means that all went through. It opens no transaction itself, so
// undoing the rows already deleted is up to the caller.
int16_t ProductRowsDelete(const TagProduct& product, const ProductRowFiles& files, CKyUDFDPS& udf,
                          CProductBitmapTbl& picture, bool history) {
  const std::string code = FieldTextOf(product.code, sizeof product.code);
  int16_t st = static_cast<int16_t>(ItemMsgDeleteAll(files.itemDetail, code.c_str()));
  // A product without description lines is no error, so a missing key passes like success.
  if (st != 0 && !Missing(st)) {
    MsgDbError(st, 1, nx::kOpDelete, kFileItemDetail, 0);
    return st;
  }
  // Looked for first, since a product need not have a value row; just a row that is found and
  // cannot be deleted is a failure.
  if (udf.Find(code.c_str()) && !udf.Delete()) {
    // A failure without a status of its own becomes -1, because 0 would tell the caller that the
    // delete worked.
    st = static_cast<int16_t>(udf.GetResult() ? udf.GetResult() : -1);
    MsgDbError(st, 1, nx::kOpDelete, kUDFProductFile, 0);
    return st;
  }
  char key[kItemCodeSize] = {};
  ItemCodeForm(key, code);
  // Same rule as for the values: a product without a picture passes.
  if (picture.Find(key) && !picture.Delete()) {
    st = static_cast<int16_t>(picture.GetResult() ? picture.GetResult() : -1);
    MsgDbError(st, 1, nx::kOpDelete, kProductPictureFile, 0);
    return st;
  }
  st = AltProductsDelete(files.alt, code.c_str());
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpDelete, kProductAltFile, 0);
    return st;
  }
  if (history) ProdHistDelete(code.c_str(), files.history);
  return 0;
}

int16_t ProductScreen::DeleteRowsOf(const TagProduct& product, bool history) {
  return ProductRowsDelete(product, {Handle(kSlotItemDetail), Handle(kSlotAlt), Handle(kSlotHistory)}, udf_, *picture_,
                           history);
}

int16_t ProductScreen::DeleteRelated() {
  // Delete needs the name of the note file after the frame has finished, when the screen's record
  // may hold something else, so the record is copied here.
  deletedRecord_ = Rec();
  const int16_t st = DeleteRowsOf(deletedRecord_, deleteHistory_);
  deleted_ = st == 0;
  return st;
}

// The values and the picture go with the product in the save's transaction.
int16_t ProductScreen::SaveRelated() {
  if (!udf_.Save()) {
    // As in the deletes, -1 stands in for a missing status, so a failed save is not returned as 0.
    const int16_t st = static_cast<int16_t>(udf_.GetResult() ? udf_.GetResult() : -1);
    MsgDbError(st, 1, nx::kOpUpdate, kUDFProductFile, 0);
    return st;
  }
  if (!picture_->Save()) {
    const int16_t st = static_cast<int16_t>(picture_->GetResult() ? picture_->GetResult() : -1);
    MsgDbError(st, 1, nx::kOpUpdate, kProductPictureFile, 0);
    return st;
  }
  return 0;
}

int32_t ProductScreen::Delete() {
  deleted_ = false;
  const int32_t r = MaintFrame::Delete();
  // Both conditions are needed: deleted_ says that the related rows went, and the frame's result
  // says that the delete as a whole was finished.
  if (deleted_ && (r == kPkEnd || r == kPkStartOver)) {
    // The note file is no record: it goes once the delete is kept.
    char name[kNoteNameSize + 1] = {};
    std::memcpy(name, deletedRecord_.noteFileName, sizeof deletedRecord_.noteFileName);
    NoteFileDeleteAsk(name);
  }
  // Reset on the way out as well, so the flag does not outlast the delete it belongs to.
  deleted_ = false;
  return r;
}

// Inactive products still carrying value, quantities or a bill of
// materials, or used as a component, are kept and listed.
bool ProductScreen::PurgeKeeps() { return !Removable(false); }

// A purge asks no question for each product, so the history rows stay on file; a single delete
// lets the user choose.
int16_t ProductScreen::PurgeRelated() { return DeleteRowsOf(Rec(), false); }

void ProductScreen::PurgeDone() {
  char name[kNoteNameSize + 1] = {};
  std::memcpy(name, Rec().noteFileName, sizeof Rec().noteFileName);
  // Removed without asking, unlike the note of a single delete, because a purge may go through
  // many products.
  NoteFileDelete(name);
}

void ProductScreen::PurgeKept(const std::vector<std::string>& codes) {
  kept_ = codes;
  if (!kept_.empty()) {
    std::vector<std::string> lines = {"Kept: these inactive products still carry stock, value,",
                                      "or a bill of materials, or are a component:"};
    std::string line;
    for (const std::string& code : kept_) {
      // Breaks the list into lines of at most 60 characters, counting 2 for the separator: after
      // 50 characters a code of 9 would make 61 and starts a new line.
      if (line.size() + code.size() + 2 > 60) {
        lines.push_back(line);
        line.clear();
      }
      line += (line.empty() ? "" : ", ") + code;
    }
    if (!line.empty()) lines.push_back(line);
    PkMessageBox(lines, nullptr, 0, kPkBoxPlain, nullptr);
  }
}

// ---- keys

void ProductScreen::EnableReport() {
  // The report needs a product that is on file, so a blank code or a new record disables the key,
  // as does a missing right to run the command.
  PkKeyEnable(&form.keys, kPkKeyAltB,
              !CodeField().empty() && !NewRecord() && UserCanRunCommand(kCmdProductReport, kRightNoMessage));
}

// Saved first: the lines belong to a product on file.
int32_t ProductScreen::ItemDescrKey() {
  // Taken before the save, so the code is at hand whatever the save does to the form.
  const std::string code = CodeField();
  const int32_t r = Save();
  // These two results mean that the save went through. Anything else goes back unchanged, so a
  // cursor placed on a faulty field stays there.
  if (r != kPkEnd && r != kPkStartOver) return r;
  EditItemDescr(code.c_str(), kProductFile);
  return kPkStay;
}

// The product is saved first: the balance writes it with its own entry.
int32_t ProductScreen::BalanceKey() {
  const int32_t r = Save();
  if (r != kPkEnd && r != kPkStartOver) return r;
  // Runs the exit of the code again, so that the balance starts from the product just saved and
  // the file handle has read it.
  CodeExit();
  EditProdBal(Handle(kSlotAcct), FileHandle(), &Rec(), Fields());
  // Posted: the record holds what was written; not posted: the stored
  // record comes back over the preview.
  Remember();
  Show();
  return kPkStay;
}

int32_t ProductScreen::HistoryKey() {
  const int32_t r = Save();
  if (r != kPkEnd && r != kPkStartOver) return r;
  // This screen finds the product by the position of the file handle, not by its code, so nothing
  // may move the handle between the save and this call.
  const int32_t shown = EditProdHist(FileHandle(), &Rec());
  // The history screen may have rewritten the product.
  Remember();
  return shown;
}

int32_t ProductScreen::AltKey() {
  const int32_t r = Save();
  if (r != kPkEnd && r != kPkStartOver) return r;
  // The product is on file by now, so the alternates belong to a code that exists.
  EditAltProduct(FileHandle(), Handle(kSlotAlt), &Rec());
  // The screen wrote the product back: a later save compares with it.
  Remember();
  return kPkStay;
}

// Opens the account or price break behind the current field for editing, starting from the text
// typed there, and puts the resulting code back into the field. Just an edit ended with F10
// changes the field.
int32_t ProductScreen::EditCodeKey() {
  FieldTableEntry* f = Fields();
  const int field = PkFieldCurrent(&form);
  const std::string text = PkFieldText(f, field);
  if (field == kProdFieldDepartment) {
    TagAccount a{};
    AcctInitRecord(&a);
    AcctNumberPut(a.accountNumber, text.c_str());
    if (FlyEditRow(&EditAccount, kAcctFile, kAccountRecordSize, Handle(kSlotAcct), &a) != kPkKeyF10) return kPkStay;
    // Without a department the check turns the account into its department code.
    if (!DeptAcctCheck(Handle(kSlotAcct), nullptr, &a)) return kPkStay;
    // The department is the first 6 characters of the account number, as the check above has left
    // it.
    PkFieldSet(f, field, FieldTextOf(a.accountNumber, 6).c_str());
    PkFieldRedisplay(f, field);
    return kPkAccepted;
  }
  // Only a price-break field takes a price-break code.
  if (field < kProdFieldFirstBreak || field > kProdFieldLastBreak) return kPkStay;
  PriceBreakRec b{};
  b.description[0] = 0;
  // The byte is addressed by its offset, so a change in the layout of PriceBreakRec must be
  // followed here.
  reinterpret_cast<char*>(&b)[37] = kBreakPercent;
  PriceBreakCodeForm(b.code, text);
  if (FlyEditRow(&EditPriceBreaks, kPriceBreakFile, sizeof b, Handle(kSlotBreak), &b) != kPkKeyF10) return kPkStay;
  PkFieldSet(f, field, FieldTextOf(b.code, sizeof b.code).c_str());
  PkFieldRedisplay(f, field);
  return kPkAccepted;
}

int32_t ProductScreen::NotesKey() {
  const int32_t r = Save();
  // A field at fault stops the key before the note opens. A plain kPkStay does not: the note can
  // still be edited, but its name is then not put into the record.
  if (r == kPkCursorPlaced) return kPkStay;
  char name[kNoteNameSize + 1] = {};
  std::memcpy(name, Rec().noteFileName, sizeof Rec().noteFileName);
  // Noted before the editor runs, because afterwards a name formed now looks the same as one that
  // was there before.
  const bool formed = PkTextIsBlank(name);
  NoteFileEdit(name, CodeField().c_str(), kProductFile);
  if (r == kPkStay) return kPkStay;
  CodeExit();
  // The name goes in after CodeExit, which may load the record afresh and would otherwise
  // overwrite it.
  std::memcpy(Rec().noteFileName, name, sizeof Rec().noteFileName);
  // A name formed now is saved at once, or the next note would start a second file.
  if (formed && !PkTextIsBlank(name)) Save();
  return kPkStay;
}

int32_t ProductScreen::NoteNameKey() {
  const int32_t r = Save();
  if (r != kPkEnd && r != kPkStartOver) return r;
  CodeExit();
  EditNoteName(Rec().noteFileName, CodeField().c_str(), kProductFile);
  return kPkStay;
}

int32_t ProductScreen::ChangeCodeKey() {
  const int32_t r = Save();
  if (r != kPkEnd && r != kPkStartOver) return r;
  SearchReplaceCode(kProductFile, FileHandle(), CodeField().c_str());
  // The code on the form may no longer be on file after the change, so the screen starts over.
  return kPkStartOver;
}

int32_t ProductScreen::BomKey() {
  FieldTableEntry* f = Fields();
  // Judged by the type on the form, so a choice not yet saved counts too.
  if (PkChoiceGet(f, kProdFieldType) == kProdTypeNonInventory) {
    MsgShow(kMsgProdBomNonInventory, 1);
    return kPkStay;
  }
  const int32_t r = Save();
  if (r != kPkEnd && r != kPkStartOver) return kPkStay;
  CodeExit();
  TagProduct& p = Rec();
  // Kept to tell later whether the bill was removed in this visit or had never been there.
  const char before = p.assemblyFlag;
  ServiceRec unused{};
  EditProdAssm(FileHandle(), Handle(kSlotService), Handle(kSlotAssembly), &p, &unused);
  // The bill wrote the product's assembly flag: the record as it stands now
  // is what a later save compares with the file.
  Remember();
  // A kit is an assembly billed as its parts: no bill, no kit.
  const bool assembly = p.assemblyFlag == 'Y';
  if (!assembly) {
    p.kitFlag = 'N';
    // Choice 2 is No in kYesNo; the field must agree with the record, or the save below would
    // collect the old answer.
    PkChoiceSet(f, kProdFieldKit, 2);
    PkFieldRedisplay(f, kProdFieldKit);
    // Losing the bill also changed the kit flag, which must reach the file. A product that had no
    // bill before needs no second save.
    if (before == 'Y') Save();
  }
  PkFieldState(f, kProdFieldKit, assembly ? 0 : 1);
  // The kit field has just been protected, so a cursor standing in it is moved on to an open
  // field.
  if (!assembly && PkFieldCurrent(&form) == kProdFieldKit) {
    PkFieldCursor(f, kProdFieldSecondTotal);
    return kPkCursorPlaced;
  }
  return kPkStay;
}

int32_t ProductScreen::BomPrintKey() {
  const std::string code = CodeField();
  if (code.empty() || Rec().assemblyFlag == 'N' || Rec().assemblyFlag == 0) {
    MsgShow(kMsgProdNotAssembly, 1);
    return kPkStay;
  }
  uint32_t at = 0;
  // Printing may move the product file, so its place is noted here and put back afterwards,
  // provided that it could be noted.
  const bool kept = NxPosition(nx::kOpGetPosition, FileHandle(), &at) == nx::kOk;
  BomPrintScreen(code.c_str());
  if (kept) NxPosition(nx::kOpRestorePosition, FileHandle(), &at);
  return kPkStay;
}

int32_t ProductScreen::TransListKey() {
  uint8_t row[1024] = {};
  FlyProductTrans(CodeField().c_str(), 1, Handle(kSlotHistory), row, 4, 1, 13, 78);
  return kPkStay;
}

int32_t ProductScreen::DefaultsKey() {
  EditProductDefaults(&form);
  // The template is read again, so new products in this same screen start from the defaults just
  // edited.
  LoadTemplate(Handle(kSlotGnrl));
  return kPkGoOn;
}

int32_t ProductScreen::ReportKey() {
  const std::string code = CodeField();
  char params[kParamStringSize + 1] = {};
  // Beginning and end of the range get the same code, so the report covers this one product. The
  // chain stops at the first parameter that cannot be added, and the report is then not run.
  ReportParams p(params, sizeof params);
  // A quote would end the value early and hand the command another product.
  const bool built = code.find_first_of("'\"") == std::string::npos && p.Add("output", "screen", true) &&
                     p.Add("input", "default", false) && p.AddNumber("sortby", 1, false) &&
                     p.Add("cpbeg", code.c_str(), false) && p.Add("cpend", code.c_str(), false);
  if (!built) {
    MsgShow(kMsgProdCodeNotPassable, 1);
    return kPkStay;
  }
  return MenuCommandRun(kCmdProductReport, params) == -1 ? kPkStay : kPkGoOn;
}

// Each call has a screen of its own, and the caller decides between the plain form and the lookup
// form. Because the lookups also open this function, one product screen can run above another.
int32_t EditProduct(TagLookUp* caller) {
  ProductScreen screen;
  return screen.Run(caller);
}

int32_t EditProductByParams(const char* params) {
  ProductScreen screen;
  return screen.RunLaunch(params);
}
