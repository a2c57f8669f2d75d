/*
 * Keeps the default values for new products, which share one preference record with the customer
 * and vendor defaults. EditProductDefaults opens the files and runs a form on which Load shows the
 * stored defaults, F5 runs Lookup and F10 runs Save. Save reads the record afresh and replaces
 * just the product part, so the other two parts survive. ProductDefaults gives other code the same
 * record without a form: it is read first, changed through its pointers and then written whole.
 */
#include "maint/product/product_defaults.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/screenkeys.h"
#include "lookups/flymaster.h"
#include "lookups/flyrestricted.h"
#include "maint/account/account_screen.h"
#include "maint/custvend/custvend_defaults.h"
#include "maint/pricebreak/pricebreak_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/keys.h"
#include "panelkit/text.h"
#include "posting/ledger/interfaceaccts.h"
#include "records/account_record.h"
#include "records/pricebreak_record.h"

namespace {

// Positions in form.handles, which must match the order of the files opened in
// EditProductDefaults.
constexpr int kSlotProduct = 0, kSlotAcct = 1, kSlotGnrl = 2, kSlotBreak = 3;
constexpr char kYesNo[] = "\x01Yes,No";
constexpr char kTypes[] = "\x01Normal,Non-Inventory,Negative";
// In the order of the names in kTypes. TypeKey also relies on this order when it sets choice 2 or
// 3 by number.
constexpr char kTypeCodes[] = {kProdTypeNormal, kProdTypeNonInventory, kProdTypeNegative, 0};
constexpr char kDepartmentModeAccounts = 'I';


// The product member holds the defaults as last loaded or saved, including members the form does
// not show. The account and priceBreak members are just buffers for the lookups.
struct ProductDefaultsScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields;
  TagProduct product{};
  TagAccount account{};
  PriceBreakRec priceBreak{};

  int16_t Handle(int slot) const { return form.handles[slot]; }
  int32_t Load();
  int32_t Save();
  int32_t Lookup();
  int32_t BreakExit();
  int32_t TypeKey();
};

ProductDefaultsScreen* Of(TagForm* form) { return PkController<ProductDefaultsScreen>(form); }
int32_t StartRoutine(TagForm* form) { return Of(form) ? Of(form)->Load() : kPkGoOn; }
int32_t SaveRoutine(TagForm* form) { return Of(form) ? Of(form)->Save() : kPkStay; }
int32_t LookupKeyRoutine(TagForm* form) { return Of(form) ? Of(form)->Lookup() : kPkStay; }
int32_t BreakExitRoutine(TagForm* form) { return Of(form) ? Of(form)->BreakExit() : kPkStay; }
int32_t TypeKeyRoutine(TagForm* form) { return Of(form) ? Of(form)->TypeKey() : kPkStay; }
int32_t AccountHandler(TagLookUp* lookup) { return EditAccount(lookup); }
int32_t BreakHandler(TagLookUp* lookup) { return EditPriceBreaks(lookup); }

bool IsBreakField(int field) { return field >= kProdDefFieldFirstBreak && field <= kProdDefFieldLastBreak; }

FieldBindings Bindings() {
  using K = FieldKind;
  using R = TagProduct;
  FieldBindings t = {
      FieldBind(kProdDefFieldDepartment, K::kText, FIELD_AT(R, departmentCode), "%-5s", 634).Dict(8),
      FieldBind(kProdDefFieldTaxable, K::kYesNo, FIELD_AT(R, taxableFlag), "%-10sm", 635, 0x10)
          .Choices(kYesNo)
          .Dict(26),
      // A type byte of 0 shows Normal.
      FieldBind(kProdDefFieldType, K::kOption, FIELD_AT(R, productType), "%-32sm", 636, 0x10)
          .Choices(kTypes, kTypeCodes, 1)
          .Dict(31),
      FieldBind(kProdDefFieldSecondTotal, K::kYesNo, FIELD_AT(R, secondTotalFlag), "%-10sm", 637, 0x90)
          .Choices(kYesNo)
          .Dict(27),
      FieldBind(kProdDefFieldSerial, K::kYesNo, FIELD_AT(R, serialFlag), "%-10sm", 638, 0x90).Choices(kYesNo).Dict(29),
      FieldBind(kProdDefFieldBuyMeasure, K::kText, FIELD_AT(R, buyMeasure), "%-8s", 639, 0x10).Dict(6),
      FieldBind(kProdDefFieldBuyFraction, K::kInt16, FIELD_AT(R, buyFraction), "%-4u", 640, 0x10).Dict(33),
      FieldBind(kProdDefFieldSellMeasure, K::kText, FIELD_AT(R, sellMeasure), "%-8s", 641, 0x10).Dict(7),
      FieldBind(kProdDefFieldSellFraction, K::kInt16, FIELD_AT(R, sellFraction), "%-4u", 642, 0x10).Dict(34),
  };
  // The six codes lie one after another in the record, and their fields and dictionary numbers run
  // in step: i = 2 is the third code, on field kProdDefFieldFirstBreak + 2 with number 20.
  for (int i = 0; i < 6; ++i) {
    const FieldMember code{uint16_t(offsetof(R, priceBreakCodes) + i * sizeof(R::priceBreakCodes[0])),
                           uint16_t(sizeof(R::priceBreakCodes[0]))};
    t.push_back(FieldBind(kProdDefFieldFirstBreak + i, K::kCode, code, "%-5sC", 643)
                    .Dict(18 + i)
                    .OnExit(&BreakExitRoutine));
  }
  return t;
}

int32_t ProductDefaultsScreen::Load() {
  // If the defaults cannot be read, the form starts from this cleared product.
  product = TagProduct{};
  DefaultsPref defaults{};
  if (DefaultsReadOrCreate(Handle(kSlotGnrl), &defaults) == nx::kOk) {
    product = defaults.product;
    product.buyFraction = ProductFraction(product.buyFraction);
    product.sellFraction = ProductFraction(product.sellFraction);
  }
  ShowFields(fields.data(), ProductDefaultsFieldTable(), &product);
  PkFieldRedisplay(fields.data(), 0);
  return kPkGoOn;
}

int32_t ProductDefaultsScreen::Save() {
  FieldTableEntry* f = fields.data();
  // Puts the cursor on the field at fault; the returned value tells the form that it has been
  // placed.
  auto refuse = [&](int field) {
    PkFieldCursor(f, field);
    return kPkCursorPlaced;
  };
  const std::string department = PkFieldText(f, kProdDefFieldDepartment);
  // The department is checked against the accounts only in this interface mode, and an empty one
  // is accepted.
  if (InterfaceModeGet() == kDepartmentModeAccounts && !department.empty()) {
    TagAccount scratch{};
    if (!DeptAcctCheck(Handle(kSlotAcct), department.c_str(), &scratch)) return refuse(kProdDefFieldDepartment);
  }
  // Starting from the loaded product keeps the members that have no field on the form;
  // CollectFields then overwrites those that have one.
  TagProduct taken = product;
  CollectFields(f, ProductDefaultsFieldTable(), &taken);
  // A fraction is a divisor elsewhere, as in the product balance screen, so zero is not stored.
  if (taken.buyFraction == 0) {
    MsgShow(kMsgFractionZero, 1);
    return refuse(kProdDefFieldBuyFraction);
  }
  if (taken.sellFraction == 0) {
    MsgShow(kMsgFractionZero, 1);
    return refuse(kProdDefFieldSellFraction);
  }
  taken.activeFlag = kItemActive;

  // The customer and vendor parts go back as this read finds them. A record
  // that cannot be read is reported and what was typed stays on the form.
  DefaultsPref defaults{};
  int st = PrefRead(Handle(kSlotGnrl), &defaults);
  if (st != nx::kOk) return kPkStay;
  defaults.product = taken;
  st = NxWrite(nx::kOpUpdate, Handle(kSlotGnrl), nullptr, &defaults, sizeof defaults);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpUpdate, kFileGnrl, 0);
    return kPkStay;
  }
  // Taken over only after the write has succeeded, so a failed save leaves the member matching the
  // last load.
  product = taken;
  return kPkEnd;
}

// Fills the current field from a pick list that starts at the text already typed. On a field
// without a list, or when nothing is picked, the field stays as it is.
int32_t ProductDefaultsScreen::Lookup() {
  FieldTableEntry* f = fields.data();
  const int field = PkFieldCurrent(&form);
  const std::string text = PkFieldText(f, field);
  if (field == kProdDefFieldDepartment) {
    // The buffer works both ways: it carries the typed text into the list and brings the chosen
    // department back.
    char department[sizeof product.departmentCode] = {};
    std::snprintf(department, sizeof department, "%s", text.c_str());
    const uint8_t r = FlyAccountMask(department, 0, Handle(kSlotAcct), &account, 5, 10, 10, 58, &AccountHandler);
    if (r == 0 || r == kPkStay || PkTextIsBlank(department)) return kPkStay;
    PkFieldSet(f, field, FieldTextOf(department, sizeof department).c_str());
  } else if (IsBreakField(field)) {
    priceBreak = PriceBreakRec{};
    if (!FlyPriceBreaks(text.c_str(), 0, Handle(kSlotBreak), &priceBreak, 5, 10, 10, 58, &BreakHandler))
      return kPkStay;
    PkFieldSet(f, field, FieldTextOf(priceBreak.code, sizeof priceBreak.code).c_str());
  } else {
    return kPkStay;
  }
  PkFieldRedisplay(f, field);
  return kPkAccepted;
}

int32_t ProductDefaultsScreen::BreakExit() {
  const int32_t key = form.lastKey;
  // Going back is never blocked, even with a code that is not on file.
  if (key == kPkKeyUp || key == kPkKeyPgUp || key == kPkKeyCtrlHome) return kPkGoOn;
  const std::string text = PkFieldText(fields.data(), PkFieldCurrent(&form));
  if (text.empty()) return kPkGoOn;
  char key6[nx::kMaxKeyLength] = {};
  PriceBreakCodeForm(key6, text);
  PriceBreakRec found{};
  const int16_t st = NxRead(nx::kOpGetEqual, Handle(kSlotBreak), key6, &found, sizeof found);
  // Only the presence of the code matters and the record itself is not used, so a status about the
  // buffer length also counts as found.
  if (st == nx::kOk || st == nx::kDataBufferLength) return kPkGoOn;
  if (st == nx::kKeyNotFound)
    MsgShow(kMsgBreakNotOnFile, 1);
  else
    MsgDbError(st, 1, nx::kOpGetEqual, kPriceBreakFile, 0);
  return kPkStay;
}

// I and G pick Non-Inventory and Negative on the type field (N steps through
// the choices that start with it).
int32_t ProductDefaultsScreen::TypeKey() {
  if (PkFieldCurrent(&form) != kProdDefFieldType) return kPkStay;
  const int key = std::toupper(form.lastKey & 0xFF);
  // Keys above 0xFF are turned away because their low byte can look like a letter: 0x0149 ends in
  // 0x49, which is I.
  if (form.lastKey > 0xFF || (key != 'I' && key != 'G')) return kPkStay;
  PkChoiceSet(fields.data(), kProdDefFieldType, key == 'I' ? 2 : 3);
  PkFieldRedisplay(fields.data(), kProdDefFieldType);
  return kPkGoOn;
}

}  // namespace

// The three pointers lead into record_, so changes made through them are what Write stores. The
// key is set here because the record is read and written under it.
ProductDefaults::ProductDefaults()
    : product(&record_.product), customer(&record_.customer), vendor(&record_.vendor) {
  std::memcpy(record_.key, kPrefKeyDefaults, sizeof record_.key);
}

int ProductDefaults::Read() { return ReadWith(0); }

// Reading is quiet: a failure shows no message and comes back as the status, which the caller has
// to check.
int ProductDefaults::ReadWith(int16_t handle) {
  PrefReadMode quiet;
  quiet.report = false;
  return PrefRead(handle, &record_, quiet);
}

int ProductDefaults::Write() {
  FileHandle gnrl;
  if (const int st = gnrl.Open(kFileGnrl)) return st;
  return WriteWith(gnrl.get());
}

// The stored record is read only to make sure that it is there before the update; its contents are
// not merged. The whole of record_ replaces it, customer and vendor parts included, so Read must
// have filled record_ first or those parts are lost.
int ProductDefaults::WriteWith(int16_t handle) {
  DefaultsPref stored{};
  PrefReadMode quiet;
  quiet.report = false;
  if (const int st = PrefRead(handle, &stored, quiet)) return st;
  return NxWrite(nx::kOpUpdate, handle, nullptr, &record_, sizeof record_);
}

const FieldBindings& ProductDefaultsFieldTable() {
  // Built on first use and kept, so the reference stays valid for the life of the program.
  static const FieldBindings table = Bindings();
  return table;
}

int32_t EditProductDefaults(TagForm*) {
  ProductDefaultsScreen screen;
  screen.fields = FieldTableOf(ProductDefaultsFieldTable());
  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  FileSet files;
  if (files.Open({kProductFile, kAcctFile, kFileGnrl, kPriceBreakFile}) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  // The form works with copies of the handles while files remains their owner, so files must stay
  // in scope until the form has ended.
  std::memcpy(form.handles, files.Handles(), sizeof form.handles);
  if (!PkTemplateLoad(&form, screen.fields.data(), kProdDefFieldDepartment)) {
    PkSessionEnd(&form);
    return 0;
  }
  ScreenColorsGet(form.window.colors, kColorsEntry);
  ScreenKeysInit(&form.keys, kKeysLookup, 0);
  PkKeyBind(&form.keys, kPkKeyF5, &LookupKeyRoutine);
  PkKeyBind(&form.keys, kPkKeyF10, &SaveRoutine);
  PkKeyFinish(&form.keys);
  if (PkWindowOpen(&form.window, 5, 1, 17, 78, kPkFrameDouble, 1, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s", "RSProductDefaults");
  PkWindowPrepare(&form.window);
  form.startRoutine = &StartRoutine;
  form.refuseRoutine = &TypeKeyRoutine;
  PkFormRun(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return 0;
}
