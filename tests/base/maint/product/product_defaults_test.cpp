// The product template: the presets of a new product, the item code checks,
// and the product defaults screen run headless over "0Defaults".
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/codekeys.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "gnrlfile.h"
#include "maint/custvend/custvend_defaults.h"
#include "maint/product/product_defaults.h"
#include "maint/product/product_init.h"
#include "memberbytes.h"
#include "nexdb/nexdb.h"
#include "records/interfacepref_record.h"
#include "records/pricebreak_record.h"
#include "screens.h"
#include "storedforms.h"
#include "usersfolder.h"
#include "maint/pricebreak/pricebreak_screen.h"
#include "itemcompany.h"
#include "mastertyped.h"
#include "settings/interface_screen.h"

namespace productdefaultstest {

// Checks what a new product starts with and how the stored defaults supply it. The preset tests
// call InitProductRec and ProductRecPreset on records in memory, some of them read by byte offset
// through Bytes. The fixture's tests store a DefaultsPref, run EditProductDefaults with scripted
// keys and compare the record read back with the one before. That record also holds the customer
// and vendor parts, so a save has to leave these alone. The last test covers the checks for item
// codes already on file.
const uint8_t* Bytes(const void* p) { return static_cast<const uint8_t*>(p); }

// ---- Presets -------------------------------------------------------------------------

TEST(ProductPresets, InitProductRecOnZeroes) {
  TagProduct p{};
  EXPECT_EQ(InitProductRec(&p), 0);
  // Read by offset, so the test fixes the place of these five flags in the record as well as their
  // values.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Bytes(&p) + 262), 5), "NYNNN");
  EXPECT_EQ(p.productType, kProdTypeNormal);
  EXPECT_EQ(p.buyFraction, 1);
  EXPECT_EQ(p.sellFraction, 1);
  EXPECT_EQ(p.activeFlag, kItemActive);
  // InitProductRec gives these two bytes no value: they keep the 0 the record came with.
  EXPECT_EQ(Bytes(&p)[267], 0) << "kit";
  EXPECT_EQ(Bytes(&p)[269], 0) << "code printing";
}

TEST(ProductPresets, ANewProductWithAndWithoutATemplate) {
  TagProduct out{};
  // Every byte is set, so a field the preset neither clears nor fills would show as 'x'.
  std::memset(&out, 'x', sizeof out);
  ProductRecPreset(&out, nullptr);
  // Unlike InitProductRec above, a preset without a template sets code printing to 'Y' and leaves
  // the product type at 0.
  EXPECT_EQ(out.codePrinting, 'Y');
  EXPECT_EQ(out.productType, 0) << "shows as Normal";
  EXPECT_EQ(out.taxableFlag, 'Y');
  EXPECT_EQ(out.assemblyFlag, 'N');
  EXPECT_EQ(out.buyFraction, 1);
  EXPECT_EQ(out.code[0], 0) << "cleared first";

  TagProduct templ{};
  InitProductRec(&templ);
  // Differs from the 'Y' given without a template, so the 'V' expected below can only have been
  // copied.
  templ.codePrinting = 'V';
  std::snprintf(templ.buyMeasure, sizeof templ.buyMeasure, "CASE");
  // From here on come values that belong to one product and must not pass to a new one: history
  // base, weight and its unit, and the inactive flag.
  templ.historyBaseQuantity = 4;
  templ.historyBaseValue = 40;
  std::snprintf(templ.weightUnit, sizeof templ.weightUnit, "lb");
  templ.weight = 2.5;
  templ.activeFlag = kItemInactive;
  ProductRecPreset(&out, &templ);
  EXPECT_EQ(out.codePrinting, 'V') << "the template's choice";
  EXPECT_STREQ(out.buyMeasure, "CASE");
  EXPECT_EQ(out.historyBaseQuantity, 0);
  EXPECT_EQ(out.historyBaseValue, 0);
  EXPECT_EQ(out.weightUnit[0], 0);
  EXPECT_EQ(out.weight, 0);
  EXPECT_EQ(out.activeFlag, kItemActive);
}

// A stored fraction of 0 counts as 1, so a record that never had one set still gives a usable
// factor.
TEST(ProductPresets, TheFractionReaderTakesZeroAsOne) {
  EXPECT_EQ(ProductFraction(0), 1);
  EXPECT_EQ(ProductFraction(1), 1);
  EXPECT_EQ(ProductFraction(12), 12);
}

// ---- The company -------------------------------------------------------------------

class ProductDefaultsTest : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Defaults Test Company");
    if (HasFatalFailure()) return;
    users::Opened();
    // A price break typed on its screen: a quantity break with one level.
    ScreenRecorder typed("\"PB1\" Enter Enter Enter Enter \"10\" Enter \"1\" Enter F10 Esc");
    EditPriceBreaks(nullptr);
    // Tests below rely on PB1 being the only break: the list opened by F5 starts with it.
    ASSERT_EQ(All<PriceBreakRec>(kPriceBreakFile).size(), 1u) << typed.All();
  }
  void TearDown() override {
    NxFaultClear();
    storedforms::ExpectStoredForms(dir_);
    CompanyFolder::TearDown();
  }
  void Run(const std::string& script) {
    keys_ = std::make_unique<HookRecorder>(script);
    EXPECT_EQ(EditProductDefaults(nullptr), 0);
  }
  static DefaultsPref Stored() {
    DefaultsPref d{};
    // If the read fails, the test goes on with a zeroed record and the failure noted, as a
    // function returning a value cannot use ASSERT.
    EXPECT_TRUE(gnrlfile::Stored(kPrefKeyDefaults, &d));
    return d;
  }
  // A record with something in every part, and a product part of fraction 0.
  static DefaultsPref Filled() {
    DefaultsPref d{};
    // The presets come first, as the lines below replace some of them. The buy fraction of 0 is
    // there to be corrected by a save, the 6 to be kept.
    PresetDefaults(&d);
    std::snprintf(d.customer.code, sizeof d.customer.code, "CUST");
    std::snprintf(d.vendor.code, sizeof d.vendor.code, "VEND");
    d.product.buyFraction = 0;
    d.product.sellFraction = 6;
    std::snprintf(d.product.description, sizeof d.product.description, "kept");
    return d;
  }
  static bool Stored(int file, const char* code, PriceBreakRec* out) {
    FileHandle h;
    char key[nx::kMaxKeyLength] = {};
    PriceBreakCodeForm(key, code);
    return h.Open(file) == 0 && NxRead(nx::kOpGetEqual, h.get(), key, out, sizeof *out) == 0;
  }
  std::unique_ptr<HookRecorder> keys_;
};

// From field 1: Enter n times.
std::string To(int field) {
  std::string s;
  for (int i = 1; i < field; ++i) s += "Enter ";
  return s;
}

TEST_F(ProductDefaultsTest, AMissingRecordIsMadeAtFirstDisplay) {
  // Nothing is stored beforehand and Esc saves nothing, so the record found afterwards was written
  // when the screen opened.
  Run("Esc");
  const DefaultsPref d = Stored();
  EXPECT_EQ(d.product.productType, kProdTypeNormal);
  EXPECT_EQ(d.product.buyFraction, 1);
  EXPECT_EQ(d.product.sellFraction, 1);
  // Four flag bytes of the customer part, checked by offset. The vendor part must then equal the
  // customer part byte for byte.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Bytes(&d.customer) + 117), 4), "NOYN");
  EXPECT_EQ(std::memcmp(&d.customer, &d.vendor, sizeof d.vendor), 0);
  EXPECT_TRUE(keys_->Saw("Normal")) << keys_->All();
}

TEST_F(ProductDefaultsTest, ASaveChangesTheProductPartOnlyAndAZeroFractionBecomesOne) {
  const DefaultsPref before = Filled();
  Put(before);
  Run(To(kProdDefFieldSellMeasure) + "\"BOX\" F10");
  const DefaultsPref after = Stored();
  // The product part is the end of this comparison: everything stored ahead of it, customer and
  // vendor included, must be unchanged.
  EXPECT_EQ(std::memcmp(&before, &after, offsetof(DefaultsPref, product)), 0) << "bytes 0-1605 as stored";
  // The script passes the buy fraction with Enter and types nothing there, so the 0 became 1
  // without an entry.
  EXPECT_EQ(after.product.buyFraction, 1) << keys_->All();
  EXPECT_EQ(after.product.sellFraction, 6);
  EXPECT_STREQ(after.product.sellMeasure, "BOX");
  EXPECT_STREQ(after.product.description, "kept") << "what the screen does not show stays";
  EXPECT_EQ(after.product.activeFlag, kItemActive);
}

struct Refusal {
  const char* name;
  std::string keys;
  int message;
};

TEST_F(ProductDefaultsTest, RefusedEntries) {
  // The fractions are refused on F10 straight from the field; the unknown break is refused as soon
  // as Enter leaves it.
  const Refusal cases[] = {
      {"a buy fraction of 0", To(kProdDefFieldBuyFraction) + "\"0\" F10", kMsgFractionZero},
      {"a sell fraction of 0", To(kProdDefFieldSellFraction) + "\"0\" F10", kMsgFractionZero},
      {"a price break not on file", To(kProdDefFieldFirstBreak + 2) + "\"XX\" Enter", kMsgBreakNotOnFile},
  };
  Put(Filled());
  // Taken once for all cases: as none of them may save, each must find the same record.
  const DefaultsPref before = Stored();
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    Run(c.keys);
    EXPECT_TRUE(keys_->SawMessage(c.message)) << keys_->All();
    const DefaultsPref after = Stored();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof after), 0);
  }
  // The same field with a code that is on file, which shows that the refusal was about the code.
  // Field kProdDefFieldFirstBreak + 2 is priceBreakCodes[2], and it is stored padded to five
  // characters and a zero.
  Run(To(kProdDefFieldFirstBreak + 2) + "\"PB1\" F10");
  EXPECT_EQ(MemberBytes(Stored().product.priceBreakCodes[2]), MemberBytes("PB1  ", 6)) << keys_->All();
}

TEST_F(ProductDefaultsTest, AnEmptyDepartmentPassesInProductDepartmentMode) {
  // Departments of products take group accounts for the cost of sales,
  // sales and sales returns.
  mastertyped::Chart({{.number = "4500", .type = "R", .cls = "G"},
                      {.number = "4600", .type = "R", .cls = "G"},
                      {.number = "5500", .type = "E", .cls = "G"}});
  {
    // P is typed and 'I' is what the record keeps. The block ends this recorder before Run makes
    // another.
    ScreenRecorder typed("\"P\" Enter*5 \"5500\" Enter \"4500\" Enter \"4600\" F10");
    EditInterface();
    InterfacePref iface{};
    ASSERT_TRUE(gnrlfile::Stored(kPrefKeyInterface, &iface));
    ASSERT_EQ(iface.departmentMode, 'I') << typed.All();
  }
  Put(Filled());
  // Filled gives the product no department, and the save must still go through in this mode.
  Run(To(kProdDefFieldBuyMeasure) + "\"EACH\" F10");
  EXPECT_STREQ(Stored().product.buyMeasure, "EACH") << keys_->All();
}

// The record cannot be read when F10 comes: reported, and the entries stay
// on the form, so that the next F10 saves them.
TEST_F(ProductDefaultsTest, AFailedReadAtSaveKeepsTheEntries) {
  Put(Filled());
  const std::string keys = To(kProdDefFieldBuyMeasure) + "\"PALLET\" F10 F10";
  keys_ = std::make_unique<HookRecorder>(keys);
  // Each character is a read of its own, so the 6 is PALLET and the sum has to follow any change
  // of the word or of the field's place.
  keys_->hookAt = 5 + 6;  // before the first F10
  // The fault is set only at this read, so reads made while the screen opened do not count towards
  // its 2.
  keys_->hook = [] {
    // The department mode's read, then the record's.
    ASSERT_EQ(NxFaultSet(nullptr, nx::kFaultRead, 2, nx::kIoError), 0);
  };
  // Called directly, because Run would put a recorder without the hook in its place.
  EditProductDefaults(nullptr);
  bool reported = false;
  for (const auto& r : corefiles::Reports()) reported = reported || r.status == nx::kIoError;
  EXPECT_TRUE(reported) << keys_->All();
  // The script types PALLET once, so the second F10 can only have saved it from the entries still
  // on the form.
  EXPECT_STREQ(Stored().product.buyMeasure, "PALLET") << "saved by the second F10\n" << keys_->All();
}

// F5 on a price-break field lists the breaks; F8 there adds one and F9
// changes the one under the bar, through the price-break screen. The list
// stays open after the save, and the row taken from it goes to the field
// (read there on the key path the list left).
TEST_F(ProductDefaultsTest, F8AndF9OfTheBreakListRunThePriceBreakScreen) {
  Put(Filled());
  // F5 opens the list and F8 the break screen, where PB2 gets levels of 10 and 20. F10 saves it
  // and returns to the list, Down and Enter take its row, and the last F10 saves the defaults.
  Run(To(kProdDefFieldFirstBreak + 1) + "F5 F8 \"PB2\" Enter \"Two\" Enter Enter Enter " +
      "\"10\" Enter \"1\" Enter \"20\" Enter \"2\" Enter F10 Down Enter F10");
  PriceBreakRec added{};
  ASSERT_TRUE(Stored(kPriceBreakFile, "PB2", &added)) << keys_->All();
  EXPECT_STREQ(added.description, "Two");
  EXPECT_EQ(added.levels[1].quantity, 20);
  EXPECT_EQ(MemberBytes(Stored().product.priceBreakCodes[1]), MemberBytes("PB2  ", 6)) << keys_->All();

  // Home puts the bar on PB1 and F9 opens it. Enter passes the code, and the text typed replaces
  // the description. After F10 the Enter takes the row, which fills the first break field.
  Run(To(kProdDefFieldFirstBreak) + "F5 Home F9 Enter \"Changed\" F10 Enter F10");
  PriceBreakRec changed{};
  ASSERT_TRUE(Stored(kPriceBreakFile, "PB1", &changed));
  EXPECT_STREQ(changed.description, "Changed") << keys_->All();
  EXPECT_EQ(MemberBytes(Stored().product.priceBreakCodes[0]), MemberBytes("PB1  ", 6)) << keys_->All();
}

// ---- Item codes ---------------------------------------------------------------------

TEST_F(ProductDefaultsTest, ProductAndServiceCodesOnFile) {
  mastertyped::Product("WIDGET", {});
  mastertyped::Service("LABOUR", {});
  FileHandle products, services;
  ASSERT_EQ(products.Open(kProductFile), 0);
  ASSERT_EQ(services.Open(kServiceFile), 0);
  users::Screens screens{kPkKeyEnter, kPkKeyEnter, kPkKeyEnter, kPkKeyEnter};
  TagProduct pb{};
  ServiceRec sb{};
  // 1 means the code is taken and has been reported, 0 that it is free, and anything else is the
  // status of a failed read.
  EXPECT_EQ(ProductCodeExists(products.get(), "WIDGET", &pb), 1);
  EXPECT_TRUE(screens.SawMessage(kMsgItemCodeTaken)) << screens.All();
  EXPECT_EQ(ServiceCodeExists(services.get(), "LABOUR", &sb), 1);
  // Each check looks in its own file only, so a service's code is free as a product code and the
  // other way round.
  EXPECT_EQ(ProductCodeExists(products.get(), "LABOUR", &pb), 0);
  EXPECT_EQ(ServiceCodeExists(services.get(), "WIDGET", &sb), 0);
  // The code is on file, but a failed read must come back as its own status. Taken for 0, it would
  // let the code be used twice.
  ASSERT_EQ(NxFaultSet(nullptr, nx::kFaultRead, 1, nx::kIoError), 0);
  EXPECT_EQ(ProductCodeExists(products.get(), "WIDGET", &pb), nx::kIoError);
  ASSERT_EQ(NxFaultSet(nullptr, nx::kFaultRead, 1, nx::kIoError), 0);
  EXPECT_EQ(ServiceCodeExists(services.get(), "LABOUR", &sb), nx::kIoError);
}

}  // namespace productdefaultstest
