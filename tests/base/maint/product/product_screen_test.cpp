// The product screen run headless: a new product from the template, a
// second new code keeping what was typed, the refusals of the field and save
// checks, a refused right, the purge of products not in use and a failed
// picture write undoing the whole save.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "core/codekeys.h"
#include "core/auditlog.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/productpicture.h"
#include "core/udflabels.h"
#include "maint/product/product_defaults.h"
#include "maint/product/product_init.h"
#include "core/weightunit_table.h"
#include "maint/product/product_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "peer.h"
#include "corefiles.h"
#include "records/gltran_record.h"
#include "records/periodspref_record.h"
#include "records/prodtran_record.h"
#include "core/sessiondates.h"
#include "panelkit/util.h"
#include "settings/udfsettings.h"
#include "fieldtypist.h"
#include "gnrlfile.h"
#include "itemcompany.h"
#include "mastertyped.h"
#include "memberbytes.h"
#include "records/interfacepref_record.h"
#include "records/itemmsg_record.h"
#include "records/udf_record.h"
#include "records/udflabelspref_record.h"
#include "records/weightunit_record.h"
#include "screens.h"
#include "storedforms.h"
#include "usersfolder.h"
#include "records/acctnumber.h"

namespace productscreentest {

class ProductTest : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Product Test Company");
    if (HasFatalFailure()) return;
    users::Opened();
  }
  void TearDown() override {
    NxFaultClear();
    CKyUDFSMngr::ResetForTests();
    storedforms::ExpectStoredForms(dir_);
    // Beginning balances keep the books; a product rewritten says it does not.
    if (!HasFatalFailure() && !rewritten_) EXPECT_BOOKS_AGREE(dir_);
    rewritten_ = false;
    CompanyFolder::TearDown();
  }

  // A product typed on its screen, described "<code> item". The product as
  // stored.
  static TagProduct Typed(const char* code, std::vector<mastertyped::Typed> fields = {}) {
    fields.push_back({kProdFieldDescription, std::string(code) + " item"});
    return mastertyped::Product(code, fields);
  }
  // The product deleted on its screen (F6, Yes).
  void Deleted(const char* code) {
    Run(std::string("\"") + code + "\" Enter F6 Enter Esc");
    EXPECT_EQ(keys_->KeysLeft(), 0u) << keys_->All();
    ASSERT_FALSE(Get(code, nullptr)) << keys_->All();
  }
  static bool Get(const char* code, TagProduct* out) {
    for (const TagProduct& p : All<TagProduct>(kProductFile))
      if (MemberBytes(p.code) == ItemCodeBytes(code)) {
        if (out) *out = p;
        return true;
      }
    return false;
  }
  // The plain screen; hook runs at the hookAt-th key read with the screen waiting.
  int32_t Run(const std::string& script, size_t hookAt = 0, std::function<void()> hook = nullptr) {
    keys_ = std::make_unique<HookRecorder>(script);
    keys_->hookAt = hookAt;
    keys_->hook = std::move(hook);
    screen_ = std::make_unique<ProductScreen>();
    return screen_->Run(nullptr);
  }
  // The list's handle on key path `path` (-1: as opened); pathAfter_ is the
  // path it is on once the screen has ended.
  int32_t RunWithCaller(const std::string& script, int32_t key, TagProduct* record, int16_t path = -1,
                        size_t hookAt = 0, std::function<void()> hook = nullptr) {
    keys_ = std::make_unique<HookRecorder>(script);
    keys_->hookAt = hookAt;
    keys_->hook = std::move(hook);
    EXPECT_EQ(h_.Open(kProductFile), 0);
    if (path >= 0) NxSetDefaults(h_.get(), path, -1);
    data_ = LookupDataBlock{};
    data_.fileNumber = static_cast<int16_t>(kProductFile);
    data_.dataLength = kProductRecordSize;
    data_.handle = h_.get();
    data_.record = record;
    std::memset(work_, 0, sizeof work_);
    std::memcpy(work_, &key, sizeof key);
    block_ = TagLookUp{};
    block_.data = &data_;
    block_.work = work_;
    screen_ = std::make_unique<ProductScreen>();
    const int32_t r = screen_->Run(&block_);
    int16_t lock = 0;
    NxGetDefaults(h_.get(), &pathAfter_, &lock);
    h_.Close();
    return r;
  }
  int32_t KeyCell() const {
    int32_t k = 0;
    std::memcpy(&k, work_, sizeof k);
    return k;
  }
  // The first text label of products and the second date label typed on the
  // user-defined field settings.
  void ProductLabels(const char* text, const char* date) {
    ScreenRecorder typed(std::string("PgDn \"") + text + "\" Down*11 \"" + date + "\" F10");
    EXPECT_EQ(EditUDFSettings(), 1);
    EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
    CKyUDFSMngr::ResetForTests();
    CKyUDFSMngr::SetGrlTableId(kFileGnrl);
  }
  // An item description, values, a picture and an alternative (B1, typed
  // here) of the product on file, typed on its screen.
  void RelatedRows(const std::string& code) {
    ProductLabels("Colour", "");
    if (!Get("B1", nullptr)) Typed("B1");
    Run("\"" + code + "\" Enter Alt+A Enter Enter \"About\" F10 Alt+P \"B1\" Enter F10 PgDn \"x\" F10 F10 Esc", 0);
    ASSERT_EQ(keys_->KeysLeft(), 0u) << keys_->All();
    TypedOver(code, {{kProdFieldPicture, "\"" + code + ".png\""}});
    struct Alt { uint8_t bytes[63]; };
    ASSERT_FALSE(All<ItemMsgRow>(kFileItemDetail).empty() || All<TagUDFProdServRecord>(kUDFProductFile).empty() ||
                 All<TagProductPicture>(kProductPictureFile).empty() || All<Alt>(kProductAltFile).empty());
  }
  // The product on file rewritten with a state no screen of this program
  // makes.
  static void Rewritten(const TagProduct& p) {
    Rewrite(kProductFile, p.code, sizeof p.code, p);
    rewritten_ = true;
  }
  static inline bool rewritten_ = false;
  // Fields of the product on file typed over (each field's keys) and saved.
  void TypedOver(const std::string& code, std::vector<std::pair<int, std::string>> fields) {
    fieldtypist::Typist typed("\"" + code + "\" Enter", std::move(fields), "F10 Esc");
    ProductScreen screen;
    screen.Run(nullptr);
    EXPECT_EQ(typed.Missed(), "") << typed.All();
    EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
  }
  bool Saw(int message) const { return keys_ && keys_->SawMessage(message); }
  FieldTableEntry* F() { return screen_->Fields(); }

  FileHandle h_;
  std::unique_ptr<HookRecorder> keys_;
  std::unique_ptr<ProductScreen> screen_;
  LookupDataBlock data_{};
  TagLookUp block_{};
  uint8_t work_[kFdWorkSize] = {};
  int16_t pathAfter_ = -1;
};

TEST_F(ProductTest, ANewProductFromATemplateOfTypeZeroIsSavedAsNormalWithOneAuditEntry) {
  users::SecurityOn();
  SignedOnAs(kAccessSupervisor, nullptr);
  auto defaults = Keyed<DefaultsPref>(kPrefKeyDefaults);
  ProductRecPreset(&defaults.product, nullptr);
  defaults.product.productType = 0;
  std::snprintf(defaults.product.bin, sizeof defaults.product.bin, "B7");
  Put(defaults);
  EXPECT_EQ(EditProductByParams(""), 0);
  Run("\"WIDGET\" Enter F10 Esc");
  TagProduct p{};
  ASSERT_TRUE(Get("WIDGET", &p)) << keys_->All();
  EXPECT_EQ(p.productType, kProdTypeNormal);
  char bin[sizeof p.bin];
  CodeStoredForm(bin, "B7", int(sizeof bin) - 1);
  EXPECT_EQ(MemberBytes(p.bin), MemberBytes(bin)) << "the template's values";
  EXPECT_EQ(p.activeFlag, kItemActive);
  const auto audit = All<AuditEntry>(kAuditFile);
  EXPECT_EQ(audit.size(), 1u);
}

// The second code not on file keeps the description, values and picture typed.
TEST_F(ProductTest, ASecondNewCodeKeepsWhatWasTypedValuesAndPictureIncluded) {
  Run("\"W1\" Enter F10 Esc", 4, [this] {
    PkFieldSet(F(), kProdFieldDescription, "Typed");
    PkFieldSet(F(), kProdFieldUdfValues, "Blue");
    PkFieldSet(F(), kProdFieldPicture, "w.png");
    PkFieldSet(F(), kProdFieldCode, "W2");
    EXPECT_EQ(screen_->CodeExit(), kPkGoOn);
  });
  TagProduct p{};
  EXPECT_FALSE(Get("W1", &p));
  ASSERT_TRUE(Get("W2", &p)) << keys_->All();
  EXPECT_STREQ(p.description, "Typed");
  const auto values = All<TagUDFProdServRecord>(kUDFProductFile);
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(FieldTextOf(values[0].code, sizeof values[0].code), "W2");
  EXPECT_STREQ(values[0].values.texts[0], "Blue");
  const auto pictures = All<TagProductPicture>(kProductPictureFile);
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_EQ(FieldTextOf(pictures[0].code, sizeof pictures[0].code), "W2");
  EXPECT_STREQ(pictures[0].fileName, "w.png");
}

// PgDn: the user-defined fields under their labels in a window of their
// own; F10 there keeps what was typed for the product's save, Esc drops it.
TEST_F(ProductTest, TheUserDefinedFieldsAreReachedInAWindowOfTheirOwn) {
  ProductLabels("Colour", "Launched");
  Typed("P1");
  Typed("P2");
  Run("\"P1\" Enter PgDn \"Blue\" F10 F10 \"P2\" Enter PgDn \"Red\" Esc F10 Esc");
  ASSERT_TRUE(keys_->Saw(" User-Defined Fields ")) << keys_->All();
  EXPECT_TRUE(keys_->Saw("Colour"));
  EXPECT_TRUE(keys_->Saw("Launched"));
  std::vector<std::string> texts;
  for (const TagUDFProdServRecord& r : All<TagUDFProdServRecord>(kUDFProductFile))
    texts.push_back(FieldTextOf(r.code, sizeof r.code) + "=" + r.values.texts[0]);
  EXPECT_EQ(texts, std::vector<std::string>{"P1=Blue"}) << keys_->All();
}

// Each check refuses, shows its message and writes nothing.
TEST_F(ProductTest, FieldChecksRefuseWithTheirMessages) {
  mastertyped::Service("SVC", {});
  Typed("PART");
  const struct {
    const char* name;
    std::function<TagProduct(const char*)> make;  // the case's product as it needs it
    std::function<int32_t(ProductScreen&, FieldTableEntry*)> act;
    int32_t result;
    int message;
  } cases[] = {
      {"service code", [](const char* k) { return Typed(k); }, [](ProductScreen& s, FieldTableEntry* f) {
         PkFieldSet(f, kProdFieldCode, "SVC");
         return s.CodeExit();
       }, kPkStay, kMsgItemCodeTaken},
      {"negative to normal",
       [](const char* k) {
         // Committed stock comes from sales orders, which this program has not linked.
         Typed(k, {{kProdFieldType, "G"}});
         TagProduct p = mastertyped::Stock(k, "5", "2");
         p.quantityCommitted = 7;
         Rewritten(p);
         return p;
       },
       [](ProductScreen& s, FieldTableEntry* f) {
         PkChoiceSet(f, kProdFieldType, 1);
         return s.TypeExit();
       }, kPkStay, kMsgProdNegativeStock},
      {"non-inventory with stock", [](const char* k) { return Typed(k), mastertyped::Stock(k, "5", "2"); }, [](ProductScreen& s, FieldTableEntry* f) {
         PkChoiceSet(f, kProdFieldType, 2);
         return s.TypeExit();
       }, kPkStay, kMsgProdNonInventoryStock},
      {"non-inventory with bill lines",
       [](const char* k) {
         Typed(k);
         mastertyped::Bill(k, {{"PART", "1"}});
         TagProduct p{};
         Get(k, &p);
         return p;
       },
       [](ProductScreen& s, FieldTableEntry* f) {
         PkChoiceSet(f, kProdFieldType, 2);
         return s.TypeExit();
       }, kPkStay, kMsgProdBomNonInventoryLines},
      {"negative weight", [](const char* k) { return Typed(k); }, [](ProductScreen& s, FieldTableEntry* f) {
         PkFieldSetNumber(f, kProdFieldWeight, -1);
         return s.WeightExit();
       }, kPkStay, kMsgProdWeightNegative},
      {"unit not on file", [](const char* k) { return Typed(k); }, [](ProductScreen& s, FieldTableEntry* f) {
         PkFieldSetNumber(f, kProdFieldWeight, 2);
         PkFieldSet(f, kProdFieldWeightUnit, "xx");
         return s.WeightUnitExit();
       }, kPkStay, kMsgProdWeightUnitNotOnFile},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A product of its own for each case: one with stock is not deleted.
    const std::string code = "KIT" + std::to_string(++n);
    const TagProduct p = c.make(code.c_str());
    int32_t result = -1;
    // The hook at the key read after the code's letters and Enter.
    Run("\"" + code + "\" Enter Esc Esc Enter", code.size() + 2, [&] { result = c.act(*screen_, F()); });
    EXPECT_EQ(result, c.result) << keys_->All();
    EXPECT_TRUE(Saw(c.message)) << keys_->All();
    if (c.message == kMsgItemCodeTaken) {
      EXPECT_EQ(PkFieldText(F(), kProdFieldCode), "");
    }
    TagProduct now{};
    ASSERT_TRUE(Get(code.c_str(), &now));
    EXPECT_EQ(std::memcmp(&now, &p, sizeof p), 0) << "nothing written";
  }
}

TEST_F(ProductTest, WeightZeroEmptiesTheUnitAndAWeightWithoutOneTakesTheDefault) {
  // A new company's units: "lb" the default.
  std::string filled, emptied;
  Run("\"P1\" Enter Esc Esc Enter", 4, [&] {
    PkFieldSetNumber(F(), kProdFieldWeight, 2);
    EXPECT_EQ(screen_->WeightExit(), kPkGoOn);
    filled = PkFieldText(F(), kProdFieldWeightUnit);
    PkFieldSetNumber(F(), kProdFieldWeight, 0);
    EXPECT_EQ(screen_->WeightExit(), kPkGoOn);
    emptied = PkFieldText(F(), kProdFieldWeightUnit);
  });
  EXPECT_EQ(filled.substr(0, 2), "lb");
  EXPECT_EQ(emptied, "");
}

// The type and code-printing fields take a letter of each choice.
TEST_F(ProductTest, TheTypeAndCodePrintingFieldsTakeTheirHotKeys) {
  const struct {
    const char* type;
    const char* printing;
    uint8_t storedType;
    char storedPrinting;
  } cases[] = {{"G", "V", kProdTypeNegative, 'V'}, {"I", "B", kProdTypeNonInventory, 'B'}, {"N", "Y", kProdTypeNormal, 'Y'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    Run(std::string("\"P1\" Enter Enter Enter Enter \"") + c.type + "\" Enter Enter \"" + c.printing +
        "\" F10 Esc");
    TagProduct p{};
    ASSERT_TRUE(Get("P1", &p)) << keys_->All();
    EXPECT_EQ(p.productType, c.storedType);
    EXPECT_EQ(p.codePrinting, c.storedPrinting);
    Deleted("P1");
  }
}

// Save refusals on a list's record: nothing is written and the list hears
// of no save.
TEST_F(ProductTest, SaveRefusalsWriteNothing) {
  const struct {
    const char* name;
    std::function<void(TagProduct&)> set;
    int message;
  } cases[] = {
      {"inactive with stock", [](TagProduct& p) { p.activeFlag = kItemInactive, p.quantityOnHand = 5; }, kMsgProdHasValue},
      {"fraction 0", [](TagProduct& p) { p.buyFraction = 0; }, kMsgProdFractionZero},
      {"alternative not on file", [](TagProduct& p) { std::snprintf(p.altProductCodes[0], 15, "NOPE"); },
       kMsgProdAltNotOnFile},
      {"price break not on file", [](TagProduct& p) { std::snprintf(p.priceBreakCodes[2], 6, "PB9"); },
       kMsgProdBreakNotOnFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TagProduct p = Typed("P1");
    TagProduct shown = p;
    c.set(shown);
    RunWithCaller("F10 Enter Esc Enter", kPkKeyF9, &shown);
    EXPECT_TRUE(Saw(c.message)) << keys_->All();
    EXPECT_EQ(KeyCell(), 0);
    TagProduct now{};
    ASSERT_TRUE(Get("P1", &now));
    EXPECT_EQ(std::memcmp(&now, &p, sizeof p), 0);
    Deleted("P1");
  }
  EXPECT_TRUE(All<AuditEntry>(kAuditFile).empty());
}

// Run from a list the dates of the last purchase and sale are left out and
// the rows below them move up into their place.
TEST_F(ProductTest, FromAListTheRowsBelowTheDatesMoveUpIntoTheirPlace) {
  // The row of each label on the last screen shown.
  auto rows = [this] {
    std::istringstream lines(keys_->Seen().back());
    std::map<std::string, int> at;
    int row = 0;
    for (std::string line; std::getline(lines, line); ++row)
      for (const char* label : {"Price:", "Last purchase:", "Weight:", "Taxable:"})
        if (line.find(label) != std::string::npos) at[label] = row;
    return at;
  };
  Typed("P1");
  // A sale's date comes from posted invoices, which this program has not linked.
  TagProduct p{};
  ASSERT_TRUE(Get("P1", &p));
  p.lastSaleDate = 20260105;
  Rewritten(p);
  Run("\"P1\" Enter");
  const auto plain = rows();
  ASSERT_EQ(plain.count("Last purchase:"), 1u) << keys_->All();
  EXPECT_EQ(plain.at("Weight:"), plain.at("Price:") + 2);
  TagProduct shown = p;
  RunWithCaller("Tab", kPkKeyF9, &shown);
  const auto listed = rows();
  EXPECT_EQ(listed.count("Last purchase:"), 0u) << keys_->All();
  EXPECT_EQ(listed.at("Weight:"), plain.at("Price:") + 1);
  EXPECT_EQ(listed.at("Taxable:"), plain.at("Taxable:") - 1);
  EXPECT_FALSE(keys_->Saw("01/05/26")) << "the list's dates are not shown";
}

TEST_F(ProductTest, FromAListF8StartsOnTheTemplateAndASaveReportsF10) {
  auto defaults = Keyed<DefaultsPref>(kPrefKeyDefaults);
  ProductRecPreset(&defaults.product, nullptr);
  std::snprintf(defaults.product.sellMeasure, sizeof defaults.product.sellMeasure, "BOX");
  Put(defaults);
  TagProduct rec{};
  // The list reads on key path 1; the screen works on key 0 and hands the list its path back.
  int16_t pathDuring = -1;
  EXPECT_EQ(RunWithCaller("\"NEW1\" Enter F10", kPkKeyF8, &rec, 1, 1,
                          [&] {
                            int16_t lock = 0;
                            NxGetDefaults(h_.get(), &pathDuring, &lock);
                          }),
            kPkKeyF10)
      << keys_->All();
  EXPECT_EQ(pathDuring, 0);
  EXPECT_EQ(pathAfter_, 1);
  EXPECT_STREQ(rec.sellMeasure, "BOX");
  TagProduct p{};
  ASSERT_TRUE(Get("NEW1", &p));
  EXPECT_EQ(std::memcmp(&p, &rec, sizeof p), 0) << "the list's record as written";
}

TEST_F(ProductTest, WithoutTheChangeRightNothingIsWrittenAndTheKeyCellStaysZero) {
  const TagProduct p = Typed("P1");
  users::SecurityOn();
  AddUser("CLERK", "pw", {kRightAddProduct});
  SignedOnAs(0, "CLERK");
  TagProduct rec = p;
  std::snprintf(rec.description, sizeof rec.description, "Changed");
  EXPECT_EQ(RunWithCaller("F10 Enter Esc Enter", kPkKeyF9, &rec), 0) << keys_->All();
  EXPECT_TRUE(Saw(1865)) << "the change right's refusal";
  TagProduct now{};
  ASSERT_TRUE(Get("P1", &now));
  EXPECT_STREQ(now.description, p.description);
  EXPECT_TRUE(All<AuditEntry>(kAuditFile).empty());
  // The plain screen: the keys that would save first write nothing either.
  for (const char* key : {"F10", "Shift+F3", "Alt+P", "F7"}) {
    SCOPED_TRACE(key);
    Run(std::string("\"P1\" Enter \"Changed\" ") + key + " Enter Esc Esc Enter");
    ASSERT_TRUE(Get("P1", &now));
    EXPECT_STREQ(now.description, p.description) << keys_->All();
    EXPECT_TRUE(All<AuditEntry>(kAuditFile).empty());
  }
}

TEST_F(ProductTest, APictureWriteThatFailsLeavesNoProductAndNoAuditEntry) {
  ASSERT_EQ(NxFaultSet("ZORPBMP.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  Run("\"W1\" Enter F10 Enter Esc Esc Enter", 4,
      [this] { PkFieldSet(F(), kProdFieldPicture, "w.png"); });
  TagProduct p{};
  EXPECT_FALSE(Get("W1", &p)) << keys_->All();
  EXPECT_TRUE(All<AuditEntry>(kAuditFile).empty());
  EXPECT_TRUE(All<TagProductPicture>(kProductPictureFile).empty());
}

// Inactive products with stock or in a bill of materials stay; the one free
// goes with its descriptions, values, picture and alternatives.
TEST_F(ProductTest, ThePurgeKeepsProductsInUseAndTakesTheRestWithTheirRows) {
  Typed("A1");
  mastertyped::Stock("A1", "5", "2");
  Typed("A2");
  Typed("KIT");
  mastertyped::Bill("KIT", {{"A2", "1"}});
  // The screen refuses to make a stocked product or a component inactive;
  // an older file's may be.
  for (const char* code : {"A1", "A2"}) {
    TagProduct p{};
    ASSERT_TRUE(Get(code, &p));
    p.activeFlag = kItemInactive;
    Rewritten(p);
  }
  Typed("A3");
  RelatedRows("A3");
  TypedOver("A3", {{kProdFieldInactive, "\"Y\""}});

  Run("Alt+U Left Enter Enter Esc");
  TagProduct p{};
  EXPECT_FALSE(Get("A3", &p)) << keys_->All();
  EXPECT_TRUE(Get("A1", &p));
  EXPECT_TRUE(Get("A2", &p));
  EXPECT_TRUE(Get("B1", &p));
  EXPECT_TRUE(Get("KIT", &p));
  EXPECT_EQ(screen_->Kept(), (std::vector<std::string>{"A1", "A2"}));
  EXPECT_TRUE(keys_->Saw("A1, A2")) << "the kept ones are listed";
  EXPECT_TRUE(All<ItemMsgRow>(kFileItemDetail).empty());
  EXPECT_TRUE(All<TagUDFProdServRecord>(kUDFProductFile).empty());
  EXPECT_TRUE(All<TagProductPicture>(kProductPictureFile).empty());
  struct Alt { uint8_t bytes[63]; };
  EXPECT_TRUE(All<Alt>(kProductAltFile).empty());
}

// F6 asks about the history slots, the delete itself and the history rows;
// the product goes with its descriptions, values, picture and alternatives.
TEST_F(ProductTest, F6DeletesTheProductWithItsRowsAsTheAnswersSay) {
  const struct {
    const char* name;
    const char* answers;  // 1141 history slots, 1143 delete, 1541 history rows
    bool deleted, historyRowsGone;
  } cases[] = {
      {"all yes", "Enter Enter Enter", true, true},
      {"history rows kept", "Enter Enter Right Enter", true, false},
      {"delete refused", "Enter Right Enter", false, false},
      {"history slots cancel", "Right Enter", false, false},
  };
  users::SecurityOn();
  SignedOnAs(kAccessSupervisor, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Typed("P1");
    RelatedRows("P1");
    // History rows from a beginning balance and its taking back, which
    // leave no stock to refuse the delete.
    mastertyped::Stock("P1", "1", "10");
    Run("\"P1\" Enter F7 Enter \"BACK\" Enter \"-1\" Enter \"10\" Enter Enter F10 Esc");  // Continue: it has stock
    EXPECT_EQ(keys_->KeysLeft(), 0u) << keys_->All();
    ASSERT_FALSE(All<ProdTranRec>(kProductHistoryFile).empty());
    // Three sold in the first history slot, typed on the history window
    // (Shift+F3; field 3 is the slot's quantity sold).
    {
      fieldtypist::Typist typed("\"P1\" Enter Shift+F3", {{3, "\"3\" Enter"}}, "F10 Esc");
      ProductScreen screen;
      screen.Run(nullptr);
      EXPECT_EQ(typed.Missed(), "") << typed.All();
    }
    TagProduct p{};
    ASSERT_TRUE(Get("P1", &p));
    ASSERT_DOUBLE_EQ(p.quantityOnHand, 0);
    ASSERT_DOUBLE_EQ(p.inventoryValue, 0);
    ASSERT_DOUBLE_EQ(p.historyQtySold[0], 3);

    const size_t audited = All<AuditEntry>(kAuditFile).size();
    Run(std::string("\"P1\" Enter F6 ") + c.answers + " Esc Esc Enter");
    TagProduct now{};
    EXPECT_EQ(!Get("P1", &now), c.deleted) << keys_->All();
    EXPECT_EQ(All<ItemMsgRow>(kFileItemDetail).empty(), c.deleted);
    EXPECT_EQ(All<TagUDFProdServRecord>(kUDFProductFile).empty(), c.deleted);
    EXPECT_EQ(All<TagProductPicture>(kProductPictureFile).empty(), c.deleted);
    struct Alt { uint8_t bytes[63]; };
    EXPECT_EQ(All<Alt>(kProductAltFile).empty(), c.deleted);
    EXPECT_EQ(All<ProdTranRec>(kProductHistoryFile).empty(), c.historyRowsGone);
    EXPECT_EQ(All<AuditEntry>(kAuditFile).size(), audited + (c.deleted ? 1u : 0u));
    // Clean for the next case.
    for (int file : {kProductFile, kFileItemDetail, kUDFProductFile, kProductPictureFile, kProductAltFile,
                     kProductHistoryFile, kAuditFile})
      ASSERT_EQ(FileCreate(file, 0, nullptr, nullptr, nullptr), 0) << file;
  }
}

// A quote would end the code's value early in the report's parameter string.
TEST_F(ProductTest, AltBRefusesACodeHoldingAQuote) {
  Typed("O'NEIL");
  Run("\"O'NEIL\" Enter Alt+B Enter Esc Esc Enter");
  EXPECT_TRUE(Saw(kMsgProdCodeNotPassable)) << keys_->All();
}

// ---- Two stations ---------------------------------------------------------------------

// A product another station holds locked is not opened: the lock is
// reported, the code field emptied and the cursor kept on it.
TEST_F(ProductTest, AProductAPeerHoldsLockedIsNotOpened) {
  Typed("P1");
  const std::string path = FilePath(kProductFile);
  Peer peer([path](Peer& self) {
    FileHandle h;
    PEER_CHECK(h.OpenPath(path.c_str()) == 0);
    TagProduct r{};
    char key[nx::kMaxKeyLength] = {};
    ItemCodeForm(key, "P1");
    PEER_CHECK(NxRead(nx::kOpGetEqual + nx::kLockSingleNoWait, h.get(), key, &r, sizeof r) == 0);
    self.Send('L');
    PEER_CHECK(self.Recv() == 'D');
    h.Close();
    return 0;
  });
  ASSERT_EQ(peer.Recv(), 'L');
  corefiles::Reports().clear();
  std::string code, screen;
  int field = 0;
  Run("\"P1\" Enter Enter Esc Esc Enter", 4, [&] {
    code = PkFieldText(F(), kProdFieldCode);
    field = PkFieldCurrent(&screen_->form);
    screen = PkScreenDump();
  });
  peer.Send('D');
  EXPECT_EQ(peer.Join(), 0);
  bool locked = false;
  for (const auto& r : corefiles::Reports()) locked = locked || nx::IsContended(r.status);
  EXPECT_TRUE(locked) << keys_->All();
  EXPECT_EQ(code, "");
  EXPECT_EQ(field, kProdFieldCode);
  EXPECT_EQ(screen.find("P1 item"), std::string::npos) << "the product is not shown\n" << screen;
}

// A product a peer changed since it was read: F10 reports 80, writes
// nothing of its own and shows the product as stored now.
TEST_F(ProductTest, AProductAPeerChangedGives80AndIsReloaded) {
  Typed("P1");
  const std::string path = FilePath(kProductFile);
  corefiles::Reports().clear();
  // Reads 1-3 the code and Enter, 4-7 the description, 8 F10.
  Run("\"P1\" Enter \"Mine\" F10 Esc Esc Enter", 8, [path] {
    Peer peer([path](Peer&) {
      FileHandle h;
      PEER_CHECK(h.OpenPath(path.c_str()) == 0);
      TagProduct r{};
      char key[nx::kMaxKeyLength] = {};
      ItemCodeForm(key, "P1");
      PEER_CHECK(NxRead(nx::kOpGetEqual, h.get(), key, &r, sizeof r) == 0);
      std::snprintf(r.description, sizeof r.description, "Changed by peer");
      PEER_CHECK(NxWrite(nx::kOpUpdate, h.get(), nullptr, &r, sizeof r) == 0);
      h.Close();
      return 0;
    });
    EXPECT_EQ(peer.Join(), 0);
  });
  bool reported = false;
  for (const auto& r : corefiles::Reports()) reported = reported || r.status == kMaintResultStatusChanged;
  EXPECT_TRUE(reported) << keys_->All();
  EXPECT_TRUE(keys_->Saw("Changed by peer")) << "shown as now on file\n" << keys_->All();
  TagProduct now{};
  ASSERT_TRUE(Get("P1", &now));
  EXPECT_STREQ(now.description, "Changed by peer");
  EXPECT_TRUE(All<AuditEntry>(kAuditFile).empty());
}

}  // namespace productscreentest

namespace productscreentest {

TEST_F(ProductTest, F7EntersABeginningBalanceTheStoredProductThenHoldsAndEscLeavesItAsStored) {
  // Two cases of twelve at 24.00 a case.
  Typed("P1", {{kProdFieldBuyFraction, "12"}});
  const TagProduct p = mastertyped::Stock("P1", "2", "24");
  ASSERT_DOUBLE_EQ(p.quantityOnHand, 24);
  ASSERT_DOUBLE_EQ(p.inventoryValue, 48);
  // Esc on the balance, then a save: the preview must not be what is saved.
  Run("\"P1\" Enter F7 Enter \"R1\" Enter \"2\" Enter \"30\" Enter Esc F10 Esc Esc Enter");
  TagProduct now{};
  ASSERT_TRUE(Get("P1", &now));
  EXPECT_DOUBLE_EQ(now.quantityOnHand, 24) << keys_->All();
  EXPECT_DOUBLE_EQ(now.inventoryValue, 48.00);
  EXPECT_DOUBLE_EQ(now.averageCost, 24.0);
  EXPECT_DOUBLE_EQ(now.lastCost, p.lastCost);
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 1u) << "the first balance's alone";

  Run("\"P1\" Enter F7 Enter \"R1\" Enter \"2\" Enter \"30\" Enter Enter F10 Esc Esc Enter");
  ASSERT_TRUE(Get("P1", &now));
  EXPECT_DOUBLE_EQ(now.quantityOnHand, 48) << keys_->All();
  EXPECT_DOUBLE_EQ(now.inventoryValue, 108.00);
  EXPECT_DOUBLE_EQ(now.averageCost, 27.0);
  EXPECT_DOUBLE_EQ(now.lastCost, 30.0);
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 2u);
}

}  // namespace productscreentest
