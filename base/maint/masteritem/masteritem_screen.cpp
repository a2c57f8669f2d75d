/*
 * Edits master items in a header form with a list of their products, the sub-items, below it.
 * Leaving the last header field forward saves the master item and moves into the list, where a row
 * is copied to row_, checked column by column and written when it is left. F7 generates the
 * products missing for the warehouses, and Shift-F7 opens a window for the mask their codes
 * follow. item_ has to be given the current record with SetItem before codes are formed or the
 * list is loaded. entered_ tells that the list was entered and holds the screen open until a save,
 * a delete or a fresh start.
 */
#include "maint/masteritem/masteritem_screen.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "lookups/flycustvend.h"
#include "lookups/flymaster.h"
#include "lookups/flyrestricted.h"
#include "maint/account/account_screen.h"
#include "maint/masteritem/masteritem.h"
#include "maint/masteritem/masteritem_generate.h"
#include "maint/masteritem/masteritem_subitems.h"
#include "maint/pricebreak/pricebreak_screen.h"
#include "maint/product/product_screen.h"
#include "maint/subform.h"
#include "maint/warehouse/warehouse_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "posting/ledger/interfaceaccts.h"
#include "records/account_record.h"
#include "records/custvend_record.h"
#include "records/pricebreak_record.h"
#include "records/warehouse_record.h"
#include "reports/writer/reportops.h"
#include "reports/writer/writer.h"

namespace {

const int kMasterItemFiles[] = {kMasterItemFile, kProductFile,  kAcctFile,       kVendorFile,     kPriceBreakFile,
                                kWarehouseFile,  kServiceFile,  kFileGnrl,       kAssemblyFile,   kFileItemDetail,
                                kProductAltFile, 0};

constexpr ENTITY_TYPE kEntityMasterItems = 6;
constexpr char kYesNo[] = "\x01Yes,No";
constexpr char kTypes[] = "\x01Normal,Non-Inventory,Negative";
// Parallel to the names in kTypes: the position of a name gives the code stored in the record. The
// closing 0 ends the list.
constexpr char kTypeCodes[] = {char(kProdTypeNormal), char(kProdTypeNonInventory), char(kProdTypeNegative), 0};
constexpr char kPrintings[] = "\x01Your Code,Vendor's Code,Both";
constexpr char kPrintingCodes[] = "YVB";
constexpr char kOrders[] = "\x01Master-Warehouse,Warehouse-Master";
constexpr char kOrderCodes[] = {1, 2, 0};

// The key and field tables take plain routine pointers, so each member that serves as one is
// wrapped here by ScreenRoutine.
constexpr PkRoutine GenerateKeyRoutine = &ScreenRoutine<MasterItemScreen, &MasterItemScreen::GenerateKey>;
constexpr PkRoutine MaskKeyRoutine = &ScreenRoutine<MasterItemScreen, &MasterItemScreen::MaskKey>;
constexpr PkRoutine RemoveKeyRoutine = &ScreenRoutine<MasterItemScreen, &MasterItemScreen::RemoveKey>;
constexpr PkRoutine LeaveRoutine = &ScreenRoutine<MasterItemScreen, &MasterItemScreen::Leave>;
constexpr PkRoutine DepartmentExitRoutine = &ScreenRoutine<MasterItemScreen, &MasterItemScreen::DepartmentExit>;
constexpr PkRoutine TaxableExitRoutine = &ScreenRoutine<MasterItemScreen, &MasterItemScreen::TaxableExit>;
constexpr PkRoutine RowEnterRoutine = &ScreenRoutine<MasterItemScreen, &MasterItemScreen::RowEnter>;
constexpr PkRoutine RowShowRoutine = &ScreenRoutine<MasterItemScreen, &MasterItemScreen::RowShow>;
constexpr PkRoutine RowLeaveRoutine = &ScreenRoutine<MasterItemScreen, &MasterItemScreen::RowLeave>;
constexpr PkRoutine CodeColumnRoutine = &ScreenRoutine<MasterItemScreen, &MasterItemScreen::CodeColumnExit>;
constexpr PkRoutine WarehouseColumnRoutine =
    &ScreenRoutine<MasterItemScreen, &MasterItemScreen::WarehouseColumnExit>;
constexpr PkRoutine DepartmentColumnRoutine =
    &ScreenRoutine<MasterItemScreen, &MasterItemScreen::DepartmentColumnExit>;

// Choices count from 1, so in both lists 3 is Cancel.
constexpr char kRemoveChoices[] = "\x01 Detach,Delete,Cancel";
constexpr char kLookupChoices[] = "\x01 Warehouse,Product,Cancel";

// Keys that leave a field or row backwards. UpAway decides when the cursor goes from the list back
// to the header.
bool UpAway(int32_t key) {
  return key == kPkKeyUp || key == kPkKeyPgUp || key == kPkKeyCtrlHome || key == kPkKeyShiftTab;
}
bool Forward(int32_t key) {
  return key == kPkKeyDown || key == kPkKeyPgDn || key == kPkKeyCtrlEnd || key == kPkKeyEnter || key == kPkKeyTab;
}

// A status about the length of the data buffer still means that the key was found, which is what
// the callers ask.
bool Ok(int16_t st) { return st == nx::kOk || st == nx::kDataBufferLength; }

FieldBindings Bindings() {
  using K = FieldKind;
  using R = TagMasterItem;
  auto text = [](int n, FieldMember m, const char* format, int16_t options = 0x90) {
    return FieldBind(n, K::kText, m, format, 1, options);
  };
  auto code = [](int n, FieldMember m, const char* format, int16_t options = 0x90) {
    return FieldBind(n, K::kCode, m, format, 1, options);
  };
  // Member i of an array inside the record, as an offset and size. For the third vendor code, i =
  // 2 and size 11 give the array's offset plus 22.
  auto slot = [](uint16_t offset, uint16_t size, int i) { return FieldMember{uint16_t(offset + i * size), size}; };
  auto yesNo = [](int n, FieldMember m) { return FieldBind(n, K::kYesNo, m, "%-10sm", 1, 0x90).Choices(kYesNo); };
  const uint16_t vendors = offsetof(R, vendorCodes), vendorCodes = offsetof(R, vendorProductCodes);
  FieldBindings t = {
      code(kMasterFieldCode, FIELD_AT(R, code), "%-10sC", 0x80),
      text(kMasterFieldDescription, FIELD_AT(R, description), "%-26s"),
      code(kMasterFieldDepartment, FIELD_AT(R, departmentCode), "%-5s", 0).OnExit(DepartmentExitRoutine),
      FieldBind(kMasterFieldType, K::kOption, FIELD_AT(R, productType), "%-31sm", 1, 0x90)
          .Choices(kTypes, kTypeCodes, 1),
      code(kMasterFieldBin, FIELD_AT(R, bin), "%-8s"),
      FieldBind(kMasterFieldCodePrinting, K::kOption, FIELD_AT(R, codePrinting), "%-30sm", 1, 0x90)
          .Choices(kPrintings, kPrintingCodes, 1),
      text(kMasterFieldBuyMeasure, FIELD_AT(R, buyMeasure), "%-8s"),
      FieldBind(kMasterFieldBuyFraction, K::kInt16, FIELD_AT(R, buyFraction), "%-4u", 1, 0x90),
      text(kMasterFieldSellMeasure, FIELD_AT(R, sellMeasure), "%-8s"),
      FieldBind(kMasterFieldSellFraction, K::kInt16, FIELD_AT(R, sellFraction), "%-4u", 1, 0x90),
      FieldBind(kMasterFieldMinimum, K::kInt32, FIELD_AT(R, minimumStock), "%6lu", 1, 0x90),
      FieldBind(kMasterFieldReorder, K::kInt32, FIELD_AT(R, reorderLevel), "%6lu", 1, 0x90),
      text(kMasterFieldExtraText, FIELD_AT(R, extraText), "%-10s"),
  };
  // Vendor code and vendor's product code alternate on the form: i = 1 gives fields
  // kMasterFieldVendor1 + 2 and + 3. FieldLookup relies on this spacing.
  for (int i = 0; i < 3; ++i) {
    t.push_back(code(kMasterFieldVendor1 + 2 * i, slot(vendors, 11, i), "%-10sC", 0x80));
    t.push_back(code(kMasterFieldVendor1 + 2 * i + 1, slot(vendorCodes, 15, i), "%-14sC"));
  }
  t.push_back(FieldBind(kMasterFieldPrice, K::kAmount, FIELD_AT(R, salesPrice), "%11.4f", 1, 0x90));
  for (int i = 0; i < 6; ++i)
    t.push_back(FieldBind(kMasterFieldFirstBreak + i, K::kCode, slot(offsetof(R, priceBreakCodes), 6, i), "%-5sC", 1,
                          0x80));
  for (int i = 0; i < 2; ++i)
    t.push_back(code(kMasterFieldAlt1 + i, slot(offsetof(R, altProductCodes), 15, i), "%-14sC", 0x80));
  t.push_back(yesNo(kMasterFieldSecondTotal, FIELD_AT(R, secondTotalFlag)));
  t.push_back(yesNo(kMasterFieldSerial, FIELD_AT(R, serialFlag)));
  // The exit routine of this field is the way into the sub-item list, so it has to stay the last
  // one the cursor reaches going forward.
  t.push_back(yesNo(kMasterFieldTaxable, FIELD_AT(R, taxableFlag)).OnExit(TaxableExitRoutine));
  return t;
}

FieldBindings SubItemBindings() {
  using K = FieldKind;
  using P = TagProduct;
  // The second number of At is the column, and the widths leave a gap between columns: the code
  // takes 1 to 14, the warehouse 16 to 18, the description 20 to 49. Widening one column means
  // moving those to its right.
  return {
      FieldBind(kSubItemCode, K::kCode, FIELD_AT(P, code), "%-14sC", 1, 0x80).At(0, 1).OnExit(CodeColumnRoutine),
      FieldBind(kSubItemWarehouse, K::kCode, FIELD_AT(P, warehouseCode), "%-3sC", 1, 0x80)
          .At(0, 16)
          .OnExit(WarehouseColumnRoutine),
      FieldBind(kSubItemDescription, K::kText, FIELD_AT(P, description), "%-30s", 1, 0x90).At(0, 20),
      FieldBind(kSubItemDepartment, K::kCode, FIELD_AT(P, departmentCode), "%-5s", 1, 0x90)
          .At(0, 51)
          .OnExit(DepartmentColumnRoutine),
      FieldBind(kSubItemPrice, K::kAmount, FIELD_AT(P, salesPrice), "%11.4f", 1, 0x90).At(0, 57).Dict(39),
      FieldBind(kSubItemBin, K::kCode, FIELD_AT(P, bin), "%-8s", 1, 0x90).At(0, 70),
  };
}

FieldBindings MaskBindings() {
  // Fields 1 and 2 are the numbers MaskForm::Save refers to; the separator is field 2.
  return {FieldBind(1, FieldKind::kOption, FIELD_AT(TagProductMask, codeOrder), "%-34sm", 1, 0x90)
              .Choices(kOrders, kOrderCodes, 1),
          FieldBind(2, FieldKind::kChar, FIELD_AT(TagProductMask, separator), "%-1s", 1, 0x90)};
}

MaintFrame::Settings MasterItemSettings() {
  MaintFrame::Settings s;
  s.file = kMasterItemFile;
  s.fileList = kMasterItemFiles;
  s.recordLength = kMasterItemSize;
  s.codeLength = kMasterCodeSize;
  s.padCode = true;
  s.menuCommand = kCmdEditMasterItems;
  s.menuRight = true;
  s.deleteRight = kRightDeleteMasterItem;
  s.addRight = kRightAddMasterItem;
  s.changeRight = kRightChangeMasterItem;
  s.deleteQuestion = kMsgMasterDeleteQuestion;
  s.emptyCodeMessage = kMsgMasterCodeMissing;
  s.entity = kEntityMasterItems;
  s.top = 1;
  s.left = 0;
  s.bottom = kPkLastWindowRow;
  s.right = 79;
  s.resource = "RSEditMasterItems";
  // The table is a static of its function, so the pointer stays valid after these settings are
  // copied.
  s.bindings = &MasterItemFieldTable();
  return s;
}

// The first two lines of the generation's listing message: its heading and
// the line of a code too long for a product.
struct ListingTexts {
  std::string heading, tooLong;
  // True when both texts were loaded. GenerateKey gives up before it starts a report when they
  // were not.
  bool Load() {
    FileHandle messages;
    if (messages.Open(kFileMessages, nx::kModeReadOnly, OpenReport::kAll)) return false;
    char* list[41] = {};
    int width = 0, count = 0;
    if (MsgReadLines(kMsgMasterListing, messages.get(), list, &width, &count, sizeof list) != 0) return false;
    // The strings take copies, because MsgLinesFree releases the lines right after.
    if (count >= 2) heading = list[0], tooLong = list[1];
    MsgLinesFree(list);
    return count >= 2;
  }
};

// The mask window's form: F10 takes order and separator and stores them.
class MaskForm : public SubForm {
 public:
  explicit MaskForm(CMasterItem& item) : SubForm(ProductMaskFieldTable()), item_(item) {}
  // An empty separator is refused with the cursor put back on it. Otherwise the fields go into the
  // item's own mask, which is then written; a failed write keeps the window open.
  int32_t Save() {
    if (PkFieldText(Fields(), 2).empty()) {
      MsgShow(kMsgMasterSeparatorMissing, kHelpProductMask);
      PkFieldCursor(Fields(), 2);
      return kPkCursorPlaced;
    }
    CollectFields(Fields(), ProductMaskFieldTable(), item_.GetProdMaskPtr());
    return item_.WriteProdMask(gnrl) ? kPkEnd : kPkStay;
  }
  // The handle the mask is written through. MaskKey sets it before the window runs.
  int16_t gnrl = 0;

 private:
  CMasterItem& item_;
};

constexpr PkRoutine MaskSaveRoutine = &ScreenRoutine<MaskForm, &MaskForm::Save>;

}  // namespace

// Built at the first call and shared from then on. Callers keep references and pointers to it, so
// it must not be rebuilt.
const FieldBindings& MasterItemFieldTable() {
  static const FieldBindings table = Bindings();
  return table;
}

const FieldBindings& ProductMaskFieldTable() {
  static const FieldBindings table = MaskBindings();
  return table;
}

const FieldBindings& SubItemFieldTable() {
  static const FieldBindings table = SubItemBindings();
  return table;
}

MasterItemScreen::MasterItemScreen()
    : MaintFrame(MasterItemSettings()), item_(std::make_unique<CMasterItem>()),
      row_(std::make_unique<SubItemRow>()) {}

// Defined here, where the types held by the unique_ptr members are complete, as deleting them
// requires.
MasterItemScreen::~MasterItemScreen() = default;

bool MasterItemScreen::Prepare() { return UserCanRunCommand(kCmdEditMasterItems, 1); }

void MasterItemScreen::InitKeys() { ScreenKeysInit(&form.keys, 0x23, kMsgMasterKeys); }

void MasterItemScreen::MoreKeys() {
  PkKeyUnbind(&form.keys, kPkKeyF9);
  ScreenKeyBind(&form.keys, kPkKeyF7, GenerateKeyRoutine);
  ScreenKeyBind(&form.keys, kPkKeyShiftF7, MaskKeyRoutine);
  ScreenKeyBind(&form.keys, kPkKeyShiftF6, RemoveKeyRoutine);
}

// StructInit resets item_ itself and the result is copied out, so item_ no longer holds the form's
// record afterwards. Code that needs it calls SetItem first.
void MasterItemScreen::Defaults(uint8_t* record) {
  item_->StructInit();
  std::memcpy(record, item_->pItem(), kMasterItemSize);
}

// Looks for a product that carries this master code. A blank code has none, which also keeps
// products without a master item from matching.
bool MasterItemScreen::HasSubItems(const char* code) {
  if (PkTextIsBlank(code)) return false;
  const int16_t h = Handle(kSlotProduct);
  // The product handle is switched to the master item key for this one read and put back on the
  // code key below. The other reads by product code share the handle and would search the wrong
  // key if it were left switched.
  NxSetDefaults(h, kProductKeyMasterItem, -1);
  char key[nx::kMaxKeyLength + 1] = {};
  MasterItemCodeForm(key, CodeView(code, kMasterCodeSize - 1));
  TagProduct p{};
  const int16_t st = NxRead(nx::kOpGetEqual, h, key, &p, sizeof p);
  NxSetDefaults(h, kProductKeyCode, -1);
  return Ok(st);
}

// The fractions every sub-item shares are fixed once the master item has one.
void MasterItemScreen::Show() {
  MaintFrame::Show();
  FractionsFixed();
}

// Adds the checks that need other files to the frame's own collecting. 0 lets the save go on;
// kPkCursorPlaced stops it with the cursor on the field at fault.
int32_t MasterItemScreen::Collect() {
  MaintFrame::Collect();
  FieldTableEntry* f = Fields();
  if (departmentMode_) {
    // DepartmentTaken accepts an empty code, so that the cursor can pass the field. In department
    // mode the empty case is therefore tested separately here, and refused.
    const std::string dept = PkFieldText(f, kMasterFieldDepartment);
    if (dept.empty()) MsgShow(kMsgMasterDepartmentMissing, 1);
    if (dept.empty() || !DepartmentTaken(dept)) {
      PkFieldCursor(f, kMasterFieldDepartment);
      return kPkCursorPlaced;
    }
  }
  // Break codes are optional: an empty field is skipped, and a filled one must be on file.
  for (int field = kMasterFieldFirstBreak; field <= kMasterFieldLastBreak; ++field) {
    const std::string code = PkFieldText(f, field);
    if (code.empty()) continue;
    char key[nx::kMaxKeyLength + 1] = {};
    PriceBreakCodeForm(key, code);
    PriceBreakRec b{};
    const int16_t st = NxRead(nx::kOpGetEqual, Handle(kSlotBreak), key, &b, sizeof b);
    if (Ok(st)) continue;
    if (st == nx::kKeyNotFound) MsgShow(kMsgMasterBreakNotOnFile, 1);
    else MsgDbError(st, 1, nx::kOpGetEqual, kPriceBreakFile, 0);
    PkFieldCursor(f, field);
    return kPkCursorPlaced;
  }
  for (int field = kMasterFieldAlt1; field <= kMasterFieldAlt2; ++field) {
    const std::string code = PkFieldText(f, field);
    if (code.empty()) continue;
    char key[nx::kMaxKeyLength + 1] = {};
    ItemCodeForm(key, code);
    TagProduct p{};
    const int16_t st = NxRead(nx::kOpGetEqual, Handle(kSlotProduct), key, &p, sizeof p);
    // An inactive product counts as not on file, so it falls through to the same message as a code
    // that was not found.
    if (Ok(st) && p.activeFlag != kItemInactive) continue;
    if (Ok(st) || st == nx::kKeyNotFound) MsgShow(kMsgMasterAltNotOnFile, 1);
    else MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
    PkFieldCursor(f, field);
    return kPkCursorPlaced;
  }
  return 0;
}

bool MasterItemScreen::PickList(const char* text) {
  const uint8_t r = FlyMasterItems(text, 0, FileHandle(), Record(), 4, 5, 13, 70, nullptr, 0, 0, nullptr);
  // Both 0 and kPkStay mean that nothing was picked.
  return r != 0 && r != kPkStay;
}

int32_t MasterItemScreen::FieldLookup(int field) {
  FieldTableEntry* f = Fields();
  const std::string text = PkFieldText(f, field);
  // Puts a picked code in the field and redraws it. kPkAccepted is the answer that tells Lookup a
  // code was taken.
  auto take = [&](const char* code, size_t size) {
    PkFieldSet(f, field, FieldTextOf(code, size).c_str());
    PkFieldRedisplay(f, field);
    return kPkAccepted;
  };
  if (field == kMasterFieldDepartment) {
    TagAccount a{};
    // Five characters and the terminator; snprintf cuts longer text. The pick list gets this
    // buffer with the typed text in it and leaves the chosen code there.
    char dept[6] = {};
    std::snprintf(dept, sizeof dept, "%s", text.c_str());
    const uint8_t r = FlyAccountMask(dept, 1, Handle(kSlotAcct), &a, 6, 1, 10, 'A', &EditAccount);
    if (r == 0 || r == kPkStay) return kPkStay;
    return take(dept, sizeof dept);
  }
  // Every second field holds a vendor code. The fields between them hold the vendor's own product
  // codes, which have no list and end at the last return.
  if (field == kMasterFieldVendor1 || field == kMasterFieldVendor1 + 2 || field == kMasterFieldVendor1 + 4) {
    TagCustVend v{};
    if (!FlyVendors(text.c_str(), 0, Handle(kSlotVendor), &v, 4, 5, 13, 'D', nullptr, 1)) return kPkStay;
    return take(v.code, sizeof v.code);
  }
  if (field >= kMasterFieldFirstBreak && field <= kMasterFieldLastBreak) {
    PriceBreakRec b{};
    if (!FlyPriceBreaks(text.c_str(), 0, Handle(kSlotBreak), &b, 5, 10, 10, 58, &EditPriceBreaks)) return kPkStay;
    return take(b.code, sizeof b.code);
  }
  if (field == kMasterFieldAlt1 || field == kMasterFieldAlt2) {
    TagProduct p{};
    if (!FlyProducts(text.c_str(), 1, Handle(kSlotProduct), &p, 4, 5, 13, 'D', nullptr, 1)) return kPkStay;
    return take(p.code, sizeof p.code);
  }
  return kPkStay;
}

int32_t MasterItemScreen::DeleteChecks() {
  // Products point to the master item by its code, so deleting it is refused while one still
  // carries that code.
  if (!HasSubItems(Rec().code)) return 0;
  MsgShow(kMsgMasterHasSubItems, 1);
  return kPkStay;
}

// The form is saved first, so the products are made from what is on the
// screen; products are written under the product rights.
int32_t MasterItemScreen::GenerateKey() {
  if (PkFieldText(Fields(), kMasterFieldCode).empty()) return kPkStay;
  // The remaining handles stay 0; generation does not use them.
  const SubItemFiles files{Handle(kSlotProduct), Handle(kSlotWarehouse), Handle(kSlotService)};
  // Nothing to make: no question and no save.
  item_->SetItem(&Rec());
  if (!SubItemsMissing(*item_, files)) return kPkStay;
  int choice = 1;
  if (MsgAsk(kMsgMasterGenerateQuestion, 1, &choice, kButtonsYesNo) != 0 || choice != 1) return kPkStay;
  // SaveMaster answers kPkStartOver on success, and another answer goes straight back to the form.
  // From here on the master item is on file, so every later exit empties the grid and starts the
  // form over, whether or not products are made.
  if (const int32_t saved = SaveMaster(); saved != kPkStartOver) return saved;
  entered_ = false;
  // Asked after the save: a user without the right to add products still keeps the changes to the
  // master item.
  if (!UserHasRight(kRightAddProduct, 0, SignedOnUserId().c_str(), kRightMessageOpen)) return kPkGridEmptyStartOver;
  // Record and warehouses are looked at again, because the save or another station may have
  // changed the answer since the question was asked.
  item_->SetItem(&Rec());
  if (!SubItemsMissing(*item_, files)) return kPkGridEmptyStartOver;
  ListingTexts texts;
  if (!texts.Load()) return kPkGridEmptyStartOver;
  TagRepInfo report;
  // Zeroed first, so the fields not set below start from a known state.
  std::memset(static_cast<void*>(&report), 0, sizeof report);
  report.outputKind = SharedStateGet()->reportOutputKind;
  report.lineWidth = 80;
  report.startPage = 1;
  if (ReportOutputStart(&report, "Assembly") != 1) return kPkGridEmptyStartOver;
  const SubItemsMade made = GenerateSubItems(*item_, files, *Audit(), &report,
                                             {texts.heading.c_str(), texts.tooLong.c_str()});
  // Left as it was when nothing was created, so a code from an earlier row or run is kept.
  if (made.created > 0) std::memcpy(made_, made.first, sizeof made_);
  // The page is closed if something was printed. A run that met two service codes and made nothing
  // has 0 + 0 lines and gets no page.
  if (made.created + made.tooLong > 0) ReportNewPage(&report);
  ReportEnd(&report);
  return kPkGridEmptyStartOver;
}

int32_t MasterItemScreen::MaskKey() {
  // The mask is read afresh into item_ at each opening, so the window shows what is on file.
  if (!item_->ReadProdMask(Handle(kSlotGnrl))) return kPkStay;
  MaskForm mask(*item_);
  mask.gnrl = Handle(kSlotGnrl);
  mask.form.controller = &mask;
  if (!mask.Open(1, kColorsSubEntry, 5, 4, 11, 77, "RSEditMItemPRMask")) return kPkStay;
  ShowFields(mask.Fields(), ProductMaskFieldTable(), item_->GetProdMaskPtr());
  PkFieldRedisplay(mask.Fields(), 0);
  ScreenKeysInit(&mask.form.keys, 0, 0);
  // The standard keys that have no use in a window of two fields are taken off before F10 is bound
  // and the key table is finished.
  for (int32_t key : {kPkKeyF2, kPkKeyF5, kPkKeyF6, kPkKeyF8, kPkKeyF9}) PkKeyUnbind(&mask.form.keys, key);
  ScreenKeyBind(&mask.form.keys, kPkKeyF10, MaskSaveRoutine);
  PkKeyFinish(&mask.form.keys);
  mask.form.leaveRoutine = &ScreenLeaveRoutine;
  // Runs until the window is closed, so the local mask object outlives its use as the form's
  // controller.
  mask.RunAndClose();
  return kPkStay;
}

// ---- the sub-item list ----

void MasterItemScreen::Opened() {
  lines_ = FieldTableOf(SubItemFieldTable());
  PkGridDefine(&form, 1, Lines(), 17, 0, 4, 78, 1);
  form.sections[1].rowEnter = RowEnterRoutine;
  form.sections[1].rowShow = RowShowRoutine;
  form.sections[1].rowLeave = RowLeaveRoutine;
  // The same routine guards the list and the form, so the screen cannot be left from inside the
  // list without passing Leave.
  form.sections[1].leaveCheck = LeaveRoutine;
  form.leaveRoutine = LeaveRoutine;
  SubItemFiles files{Handle(kSlotProduct), Handle(kSlotWarehouse), Handle(kSlotService)};
  files.assembly = Handle(kSlotAssembly);
  files.itemDetail = Handle(kSlotItemDetail);
  files.alt = Handle(kSlotAlt);
  list_ = std::make_unique<SubItemList>(*item_, files, *Audit());
  departmentMode_ = InterfaceModeGet() == 'I';
}

void MasterItemScreen::Closing() { list_.reset(); }

// Brings the form back to the state before a master item was chosen: no rows, nothing entered, the
// code field open. The tests on list_ and lines_ let it run when Opened has not built them.
int32_t MasterItemScreen::Start() {
  const int32_t r = MaintFrame::Start();
  loaded_ = entered_ = false;
  if (list_) list_->Rows().clear();
  if (!lines_.empty()) PkGridClear(Lines());
  ListLeft();
  return r;
}

// Undoes what TaxableExit and RowEnter set for the list. entered_ is deliberately untouched here:
// going back to the header does not lift the need to save.
void MasterItemScreen::ListLeft() {
  PkFieldState(Fields(), kMasterFieldCode, 0);
  PkKeyEnable(&form.keys, kPkKeyF7, true);
  PkKeyEnable(&form.keys, kPkKeyShiftF6, false);
}

void MasterItemScreen::FractionsFixed() {
  // State 1 closes the two fields. A new record cannot have sub-items yet, so the file is not read
  // for it.
  const int state = !NewRecord() && HasSubItems(Rec().code) ? 1 : 0;
  PkFieldState(Fields(), kMasterFieldBuyFraction, state);
  PkFieldState(Fields(), kMasterFieldSellFraction, state);
}

// Fills the grid and list_ together. A grid row carries just the record position, and RowIndex
// finds the listed product by it, so the two must be filled from the same load.
void MasterItemScreen::LoadList() {
  PkGridClear(Lines());
  list_->Rows().clear();
  loaded_ = false;
  // A new master item leaves loaded_ false, which makes TaxableExit load the list once the item
  // has been saved.
  if (!NewRecord()) {
    item_->SetItem(&Rec());
    list_->Load();
    for (const SubItemRow& row : list_->Rows())
      if (PkGridRow* r = PkGridRowCreate(row.position)) PkGridRowAttach(Lines(), r, kPkAttachEnd);
    loaded_ = true;
  }
  PkGridRedraw(Lines());
}

int32_t MasterItemScreen::CodeExit() {
  // Taken before the frame's CodeExit, which may put another record in Rec(); afterwards the old
  // code could not be compared.
  const std::string before = FieldTextOf(Rec().code, kMasterCodeSize);
  const int32_t r = MaintFrame::CodeExit();
  if (r != kPkGoOn) return r;
  // Another master item on the form: the one whose list was entered is left.
  if (FieldTextOf(Rec().code, kMasterCodeSize) != before) entered_ = false;
  LoadList();
  return r;
}

int32_t MasterItemScreen::SaveMaster() { return MaintFrame::Save(); }

int32_t MasterItemScreen::Save() {
  // SaveMaster keeps the frame's plain answer for callers that go on working after the save. As a
  // key of its own, a save also has to empty the grid, hence the other answer.
  const int32_t r = SaveMaster();
  if (r != kPkStartOver) return r;
  entered_ = false;
  return kPkGridEmptyStartOver;
}

int32_t MasterItemScreen::Delete() {
  const int32_t r = MaintFrame::Delete();
  if (r != kPkStartOver) return r;
  entered_ = false;
  return kPkGridEmptyStartOver;
}

bool MasterItemScreen::DepartmentTaken(const std::string& code) {
  // Outside department mode any code passes, and an empty one passes in either mode.
  if (!departmentMode_ || code.empty()) return true;
  TagAccount account{};
  return DeptAcctCheck(Handle(kSlotAcct), code.c_str(), &account);
}

int32_t MasterItemScreen::DepartmentExit() {
  return DepartmentTaken(PkFieldText(Fields(), kMasterFieldDepartment)) ? kPkGoOn : kPkStay;
}

// Leaving the last field forward saves the master item and enters its list.
int32_t MasterItemScreen::TaxableExit() {
  // Going backwards, or leaving by another key, just moves on; the save belongs to the forward
  // keys.
  if (!Forward(form.lastKey)) return kPkGoOn;
  if (const int32_t saved = SaveMaster(); saved != kPkStartOver) return saved;
  if (!loaded_) LoadList();
  // The list works through item_, so it gets the record as saved before a row is entered.
  item_->SetItem(&Rec());
  entered_ = true;
  // While the list is active the master code must not change under it, and generation is off.
  // ListLeft reverses both.
  PkFieldState(Fields(), kMasterFieldCode, 1);
  PkKeyEnable(&form.keys, kPkKeyF7, false);
  return kPkGridEnter;
}

// Matches the grid's current row to list_ by record position, which does not change when rows
// above are removed. -1 means that no listed product belongs to the row.
int MasterItemScreen::RowIndex() const {
  const uint32_t at = PkGridRowPosition(lines_.data());
  const std::vector<SubItemRow>& rows = list_->Rows();
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].position == at) return int(i);
  return -1;
}

void MasterItemScreen::RowDisplay(const TagProduct& product) {
  ShowFields(Lines(), SubItemFieldTable(), &product);
  PkFieldRedisplay(Lines(), 0);
}

// Makes row_ the working copy of the row. The column checks and RowLeave change row_, and the
// listed entry changes when the row has been saved.
int32_t MasterItemScreen::RowEnter() {
  const bool stored = PkGridRowStored(Lines());
  const int at = stored ? RowIndex() : -1;
  if (at >= 0) {
    // The product as stored now: another station may have changed it.
    SubItemRow& listed = list_->Rows()[size_t(at)];
    // A copy, so that the read cannot alter the listed position.
    uint32_t position = listed.position;
    TagProduct now{};
    const int16_t st = NxRead(nx::kOpGetDirect, Handle(kSlotProduct), &position, &now, sizeof now);
    // If the read fails the error is shown and the row opens with the product as last listed.
    if (Ok(st)) listed.product = listed.stored = now;
    else MsgDbError(st, 1, nx::kOpGetDirect, kProductFile, 0);
    *row_ = listed;
  } else {
    *row_ = list_->NewRow();
  }
  // Only a product on file can be detached or deleted, so the key is off on a new row.
  PkKeyEnable(&form.keys, kPkKeyShiftF6, at >= 0);
  RowDisplay(row_->product);
  return kPkGoOn;
}

// Draws a row from list_ without reading the file; the fresh read is left to RowEnter.
int32_t MasterItemScreen::RowShow() {
  const int at = RowIndex();
  if (at >= 0) ShowFields(Lines(), SubItemFieldTable(), &list_->Rows()[size_t(at)].product);
  return kPkGoOn;
}

// An empty code on a new row is a way out of the list: Enter or Tab goes to the master code, and a
// backward key goes to the serial field if the list has no rows. With rows present, backward keys,
// F10 and F6 pass on to RowLeave. Other keys get the message that a code is missing.
int32_t MasterItemScreen::CodeColumnExit() {
  const std::string code = PkFieldText(Lines(), kSubItemCode);
  const int32_t key = form.lastKey;
  const bool listed = row_->Listed();
  if (code.empty() && !listed) {
    auto toField = [&](int field) {
      // ListLeft comes first, because it reopens the code field that one of these calls places the
      // cursor on.
      ListLeft();
      PkFieldCursor(Fields(), field);
      return kPkCursorPlaced;
    };
    if (key == kPkKeyEnter || key == kPkKeyTab) return toField(kMasterFieldCode);
    if (list_->Rows().empty() && UpAway(key)) return toField(kMasterFieldSerial);
    if (UpAway(key) || key == kPkKeyF10 || key == kPkKeyF6) return kPkGoOn;
  }
  if (code.empty()) {
    MsgShow(kMsgSubItemCodeMissing, 1);
    return kPkStay;
  }
  if (list_->TakeCode(*row_, code)) {
    // Taking a code may fill in the rest of the product, so the whole row is drawn again.
    RowDisplay(row_->product);
    return kPkGoOn;
  }
  // A listed row keeps its code.
  if (listed) {
    PkFieldSet(Lines(), kSubItemCode, FieldTextOf(row_->product.code, sizeof row_->product.code).c_str());
    PkFieldRedisplay(Lines(), kSubItemCode);
  }
  return kPkStay;
}

int32_t MasterItemScreen::WarehouseColumnExit() {
  const std::string code = PkFieldText(Lines(), kSubItemWarehouse);
  // An unchanged warehouse is not checked again, so passing through the column costs nothing.
  if (code == FieldTextOf(row_->product.warehouseCode, sizeof row_->product.warehouseCode)) return kPkGoOn;
  return list_->TakeWarehouse(*row_, code) ? kPkGoOn : kPkStay;
}

int32_t MasterItemScreen::DepartmentColumnExit() {
  return DepartmentTaken(PkFieldText(Lines(), kSubItemDepartment)) ? kPkGoOn : kPkStay;
}

// The row's columns into its product and the product onto file; a new row
// saved joins the list.
int32_t MasterItemScreen::RowLeave() {
  const int32_t key = form.lastKey;
  // F6 drops the typed changes: the listed entry was not touched, only row_ was.
  if (key == kPkKeyF6) return kPkStartOver;
  // Moving up leaves the list from its first row alone; lower down it goes to the row above.
  const bool up = PkGridCurrentIndex(Lines()) == 0 && UpAway(key);
  auto moved = [&]() {
    if (!up) return kPkStartOver;
    ListLeft();
    return kPkToHeader;
  };
  const bool listed = row_->Listed();
  // A new row without a code, or a row nobody changed, is left without writing.
  if (!listed && PkFieldText(Lines(), kSubItemCode).empty()) return moved();
  if (!form.sections[1].sectionChanged) return moved();
  // Starts from the row's product, so the fields that have no column keep their values when the
  // columns are collected.
  TagProduct typed = row_->product;
  CollectFields(Lines(), SubItemFieldTable(), &typed);
  // Code and warehouse are the ones their checks took.
  std::memcpy(typed.code, row_->product.code, sizeof typed.code);
  // Warehouse text that was typed but not taken by TakeWarehouse is thus not saved.
  std::memcpy(typed.warehouseCode, row_->product.warehouseCode, sizeof typed.warehouseCode);
  row_->product = typed;
  if (!list_->SaveRow(*row_, departmentMode_)) {
    // The typed values stay in row_ and are drawn again, so the user can correct them and try once
    // more.
    RowDisplay(row_->product);
    return kPkStay;
  }
  if (listed) {
    // The listed entry follows the saved row, otherwise RowShow would draw the old values.
    if (const int at = RowIndex(); at >= 0) list_->Rows()[size_t(at)] = *row_;
  } else {
    // The new grid row carries the position of the saved record, the same one pushed to the list,
    // so RowIndex can find it later.
    PkGridRow* r = PkGridRowCreate(row_->position);
    if (!r) return kPkStay;
    PkGridRowAttach(Lines(), r, kPkAttachHere);
    list_->Rows().push_back(*row_);
    std::memcpy(made_, row_->product.code, sizeof made_);
    // The first sub-item closes the fraction fields.
    FractionsFixed();
  }
  return moved();
}

int32_t MasterItemScreen::RemoveKey() {
  if (form.currentSlot != 1 || !PkGridRowStored(Lines())) return kPkStay;
  const int at = RowIndex();
  if (at < 0) return kPkStay;
  // Preset to Cancel, so that confirming the question without choosing removes nothing.
  int choice = 3;
  if (MsgAsk(kMsgSubItemRemoveQuestion, 1, &choice, kRemoveChoices) != 0 || choice == 3) return kPkStay;
  const bool removed = choice == 1 ? list_->Detach(size_t(at)) : list_->Delete(size_t(at));
  if (!removed) return kPkStay;
  // The grid row goes after the list reports success, so a failed removal leaves it on the screen.
  PkGridRowRemove(Lines());
  // Removing the last sub-item opens the fraction fields again.
  FractionsFixed();
  return kPkGridRedraw;
}

int32_t MasterItemScreen::Lookup() {
  if (form.currentSlot != 1) {
    // Noted before the frame's lookup runs, since the current field may be another one afterwards.
    // A picked master code brings its own list, which is loaded here because CodeExit has not run
    // for it.
    const bool code = PkFieldCurrent(&form) == kMasterFieldCode;
    const int32_t r = MaintFrame::Lookup();
    if (code && r == kPkAccepted) LoadList();
    return r;
  }
  const int field = PkFieldCurrent(&form);
  const std::string typed = PkFieldText(Lines(), field);
  TagWarehouse wh{};
  auto pickWarehouse = [&]() {
    return FlyWarehouses(typed.c_str(), 0, Handle(kSlotWarehouse), &wh, 5, 10, 10, 58, &EditWarehouses);
  };
  if (field == kSubItemWarehouse) {
    if (!pickWarehouse()) return kPkStay;
    const std::string code = FieldTextOf(wh.code, sizeof wh.code);
    if (!list_->TakeWarehouse(*row_, code)) return kPkStay;
    PkFieldSet(Lines(), kSubItemWarehouse, code.c_str());
    PkFieldRedisplay(Lines(), kSubItemWarehouse);
    // The field was filled by the program and not typed, so the change is marked here. RowLeave
    // would otherwise take the row as unchanged and not save it.
    form.sections[1].sectionChanged = 1;
    return kPkAccepted;
  }
  if (field != kSubItemCode) return kPkStay;
  int choice = 1;
  if (MsgAsk(kMsgSubItemLookupQuestion, 1, &choice, kLookupChoices) != 0 || choice == 3) return kPkStay;
  std::string code;
  if (choice == 1) {
    if (!pickWarehouse()) return kPkStay;
    // The code the mask forms, as generation would make it.
    item_->SetItem(&Rec());
    const int length = item_->FormProductCode(wh.code);
    // 0 means that no code was formed, and a code over the limit would not fit a product; both
    // leave the row as it was.
    if (length <= 0 || length > kMasterItemProductCodeMax) return kPkStay;
    code = FieldTextOf(item_->GetProductCode(), kItemCodeSize);
  } else {
    TagProduct p{};
    if (!FlyProducts(typed.c_str(), 1, Handle(kSlotProduct), &p, 4, 5, 13, 'D', &EditProduct, 1)) return kPkStay;
    code = FieldTextOf(p.code, sizeof p.code);
  }
  PkFieldSet(Lines(), kSubItemCode, code.c_str());
  form.sections[1].fieldChanged = form.sections[1].sectionChanged = 1;
  // Called directly to run the same checks as for a typed code. It reads the code from the field,
  // so the field has to be set first.
  if (CodeColumnExit() != kPkGoOn) return kPkStay;
  if (choice == 1) {
    // Follows the code check, because TakeCode may have changed the product in row_.
    if (!list_->TakeWarehouse(*row_, FieldTextOf(wh.code, sizeof wh.code))) return kPkStay;
    // A product not on file yet takes the description generation gives.
    if (PkTextIsBlank(row_->product.description))
      item_->SubItemDescription(row_->product.warehouseCode, row_->product.description);
    RowDisplay(row_->product);
  }
  return kPkAccepted;
}

// Once the list was entered the master item is saved (or deleted, or the
// form cleared) before the screen is left.
int32_t MasterItemScreen::Leave() {
  if (entered_) {
    MsgShow(kMsgMasterSaveToLeave, 1);
    return kPkStay;
  }
  // With no master item on the form there is nothing to lose, and the screen closes without a
  // question.
  if (PkFieldText(Fields(), kMasterFieldCode).empty()) return kPkEnd;
  int choice = 1;
  // If the question could not be answered the screen closes too; otherwise choice 1, Yes, closes
  // it.
  if (MsgAsk(kMsgLeaveScreenQuestion, 1, &choice, kButtonsYesNo) != 0) return kPkEnd;
  return choice == 1 ? kPkEnd : kPkStay;
}

int32_t EditMasterItems(void*) {
  MasterItemScreen screen;
  screen.Run(nullptr);
  return 0;
}

// Runs the screen for a caller that wants the product made there; the buffer must hold
// kItemCodeSize bytes, and null is accepted. Generation leaves the first code it made and a saved
// new row its own, the later one winning: if F7 makes A and B and row C is then added, the caller
// gets C.
int32_t EditMasterItemsForLine(char* made) {
  MasterItemScreen screen;
  screen.Run(nullptr);
  if (made) std::memcpy(made, screen.Made(), kItemCodeSize);
  return 0;
}
