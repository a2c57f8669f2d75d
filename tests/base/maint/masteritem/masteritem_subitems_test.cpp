// The sub-item list of a master item: its rows on the master-item key path,
// the checks of a row's code and warehouse, the row's save (insert, attach,
// update, another station's change) and detaching.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "core/codekeys.h"
#include "core/auditlog.h"
#include "core/filehandle.h"
#include "maint/masteritem/masteritem_subitems.h"
#include "maint/product/product_screen.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "core/productpicture.h"
#include "records/audit_record.h"
#include "records/itemmsg_record.h"
#include "records/udf_record.h"
#include "bookscheck.h"
#include "masteritem_fixture.h"
#include "records/warehouse_record.h"
#include "screens.h"
#include "usersfolder.h"
#include "fieldtypist.h"
#include "itemcompany.h"
#include "mastertyped.h"
#include "settings/udfsettings.h"
#include "core/udflabels.h"

namespace masteritemsubitemstest {

using masteritemfixture::MasterCodeBytes;
using masteritemfixture::WarehouseCodeBytes;

// Tests a master item's sub-item list against the files of a company folder made for each test.
// SetUp files warehouses W1 and W2 and master AB, fills item_ from AB and opens the handles the
// list works through. A test makes products with the fixture or the product screen, queues the
// answers to the list's messages with Keys, calls the list and reads the result back from the
// files. The list is built at the first List() call, so security and sign-on must be set before
// it.
class SubItems : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so the failure is looked
    // for here and after each step that the rest depends on.
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Sub-item Test Company");
    if (HasFatalFailure()) return;
    users::Opened();
    masteritemfixture::Warehouses({"W1", "W2"});
    masteritemfixture::Master("AB", "Shirt");
    masteritemfixture::Stored(item_, "AB");
    // The order counts: List() passes files_[0] as the product handle, files_[1] as the warehouse
    // handle and files_[2] as the service handle.
    files_.Open({kProductFile, kWarehouseFile, kServiceFile});
  }
  // The product on file typed over on its screen (each field's keys) and saved.
  static void TypedOver(const char* code, std::vector<std::pair<int, std::string>> fields, std::string tail = "") {
    fieldtypist::Typist typed(std::string("\"") + code + "\" Enter", std::move(fields), tail + "F10 Esc");
    ProductScreen screen;
    screen.Run(nullptr);
    // A field not reached or a key left over means the screen did not follow the script, and the
    // caller's later checks would rest on a product that was never changed.
    EXPECT_EQ(typed.Missed(), "") << typed.All();
    EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
  }
  // A product with no master item but a warehouse: no screen makes one; an
  // outside program's product may hold it.
  static void FreeInWarehouse(const char* code, const char* wh) {
    TagProduct p = mastertyped::Product(code, {});
    // The warehouse is set only in this copy of the record; the update below is what puts it on
    // file.
    WarehouseCodeForm(p.warehouseCode, wh);
    FileHandle h;
    ASSERT_EQ(h.Open(kProductFile), 0);
    char key[nx::kMaxKeyLength + 1] = {};
    std::memcpy(key, p.code, sizeof p.code);
    TagProduct now{};
    // The update writes over the record this read has made current. The read goes into now, since
    // reading into p would undo the warehouse just set.
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &now, sizeof now), 0);
    ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &p, sizeof p), 0);
  }
  // Made on first use: the audit log takes the security set by then.
  SubItemList& List() {
    if (!list_) {
      // The log is made first because the list is handed a reference to it.
      audit_ = std::make_unique<AuditLog>();
      list_ = std::make_unique<SubItemList>(item_, SubItemFiles{files_[0], files_[1], files_[2]}, *audit_);
    }
    return *list_;
  }
  void TearDown() override {
    // The list goes first because it was built on the log and on the handles, then the log, then
    // the files.
    list_.reset();
    audit_.reset();
    files_.Close();
    // What the list and the screens saved keeps the books.
    if (!HasFatalFailure()) EXPECT_BOOKS_AGREE(dir_);
    // This comes last because the books check above still needs the company folder.
    CompanyFolder::TearDown();
  }
  // Codes are compared in their full stored form, so AB-W1 does not match a longer code that
  // begins with it. When no product has the code, out is left as it was.
  static bool Get(const char* code, TagProduct* out) {
    for (const TagProduct& p : All<TagProduct>(kProductFile))
      if (MemberBytes(p.code) == ItemCodeBytes(code)) return *out = p, true;
    return false;
  }
  void Keys(const std::string& script) { keys_ = std::make_unique<ScreenRecorder>(script); }
  // Keys must have been called before, as keys_ is null until then. Only the latest recorder is
  // asked, so a message seen under an earlier script does not count.
  bool Saw(int message) const { return keys_->SawMessage(message); }

  // The order of these members matters: they are destroyed last to first, so the list goes before
  // the log, the files and the item it was built on.
  CMasterItem item_;
  company::OpenedFiles files_;
  std::unique_ptr<AuditLog> audit_;
  std::unique_ptr<SubItemList> list_;
  std::unique_ptr<ScreenRecorder> keys_;
};

// Of the five products made here, only AB-W1 may be listed: AB-W2 is inactive, ABC-W1 and CD-W1
// belong to other masters, and PLAIN has none.
TEST_F(SubItems, TheListHoldsTheActiveProductsOfThisMasterOnly) {
  masteritemfixture::Master("AB", "", {{"AB-W1", "W1"}, {"AB-W2", "W2"}});
  TypedOver("AB-W2", {{kProdFieldInactive, "\"Y\""}});
  // ABC begins with AB, so a walk along the master-item key that compared just those two letters
  // would take in ABC-W1 as well.
  masteritemfixture::Master("ABC", "Shirts", {{"ABC-W1", "W1"}});
  masteritemfixture::Master("CD", "Socks", {{"CD-W1", "W1"}});
  mastertyped::Product("PLAIN", {});
  ASSERT_EQ(List().Load(), 0);
  ASSERT_EQ(List().Rows().size(), 1u);
  EXPECT_EQ(MemberBytes(List().Rows()[0].product.code), ItemCodeBytes("AB-W1"));
  EXPECT_TRUE(List().Rows()[0].Listed());
  // The product handle is back on the code path.
  char key[nx::kMaxKeyLength + 1] = {};
  ItemCodeForm(key, "CD-W1");
  TagProduct p{};
  EXPECT_EQ(NxRead(nx::kOpGetEqual, files_[0], key, &p, sizeof p), nx::kOk);
}

TEST_F(SubItems, ACodeTypedInARowIsCheckedAsItsMessagesSay) {
  masteritemfixture::Master("AB", "", {{"AB-W1", "W1"}});
  masteritemfixture::Master("CD", "Socks", {{"CD-W1", "W1"}});
  mastertyped::Product("HALF", {{kProdFieldSellFraction, "2"}});
  FreeInWarehouse("FREE", "W2");
  mastertyped::Service("LABOUR", {});
  ASSERT_EQ(List().Load(), 0);

  // A message of 0 means that none is looked for. The two CD-W1 cases differ only in their keys:
  // Enter alone leaves the product with its master, Right Enter moves it to AB.
  const struct {
    const char* name;
    bool listed;
    const char* code;
    const char* keys;
    bool taken;
    int message;
  } cases[] = {
      {"a listed row keeps its code", true, "AB-W9", "Enter", false, kMsgSubItemCodeFixed},
      {"a service", false, "LABOUR", "Enter", false, kMsgSubItemIsService},
      {"already this master's", false, "AB-W1", "Enter", false, kMsgSubItemListed},
      {"another master's, left there", false, "CD-W1", "Enter", false, kMsgSubItemOtherMaster},
      {"another master's, moved", false, "CD-W1", "Right Enter", true, kMsgSubItemOtherMaster},
      {"other fractions", false, "HALF", "Enter", false, kMsgSubItemFractions},
      {"a free product", false, "FREE", "", true, 0},
      {"a code not on file", false, "AB-NEW", "", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Keys(c.keys);
    // The row is a copy, so a case cannot change the list's own row for the cases after it.
    SubItemRow row = c.listed ? List().Rows()[0] : List().NewRow();
    // W1 is put in the row before the code is taken. FREE is in W2 on file, so the last check of
    // the loop shows that TakeCode does not bring the product's own warehouse into the row.
    WarehouseCodeForm(row.product.warehouseCode, "W1");
    const SubItemRow before = row;
    EXPECT_EQ(List().TakeCode(row, c.code), c.taken) << keys_->All();
    if (c.message) {
      EXPECT_TRUE(Saw(c.message)) << keys_->All();
    }
    if (!c.taken) {
      // A refused code must leave the whole product record as it was, not just its code, so every
      // byte is compared.
      EXPECT_EQ(std::memcmp(&row.product, &before.product, sizeof row.product), 0);
      continue;
    }
    EXPECT_EQ(MemberBytes(row.product.code), ItemCodeBytes(c.code));
    EXPECT_EQ(MemberBytes(row.product.masterItemCode), MasterCodeBytes("AB"));
    EXPECT_EQ(MemberBytes(row.product.warehouseCode), WarehouseCodeBytes("W1")) << "the row's warehouse stays";
  }
}

// The script's one Enter answers the message for W9. The blank at the end must clear the W2 taken
// just before it.
TEST_F(SubItems, AWarehouseMustBeOnFileOrBlank) {
  SubItemRow row = List().NewRow();
  Keys("Enter");
  EXPECT_FALSE(List().TakeWarehouse(row, "W9"));
  EXPECT_TRUE(Saw(kMsgSubItemWarehouseUnknown));
  EXPECT_TRUE(List().TakeWarehouse(row, "W2"));
  EXPECT_EQ(MemberBytes(row.product.warehouseCode), WarehouseCodeBytes("W2"));
  EXPECT_TRUE(List().TakeWarehouse(row, ""));
  EXPECT_EQ(MemberBytes(row.product.warehouseCode), WarehouseCodeBytes(""));
}

TEST_F(SubItems, ANewRowIsInsertedWithItsEntryThenUpdatedInPlace) {
  // Security and sign-on come before the first List() call, because the log that call creates is
  // the one whose entries are counted at the end.
  users::SecurityOn();
  SignedOnAs(kAccessSupervisor, nullptr);
  Keys("Enter");
  SubItemRow row = List().NewRow();
  ASSERT_TRUE(List().TakeCode(row, "AB-W1"));
  // TakeWarehouse accepts a blank, so it is the save that has to stop a new row without a
  // warehouse.
  EXPECT_FALSE(List().SaveRow(row, false)) << "no warehouse";
  EXPECT_TRUE(Saw(kMsgSubItemWarehouseMissing));
  ASSERT_TRUE(List().TakeWarehouse(row, "W1"));
  ASSERT_TRUE(List().SaveRow(row, false)) << keys_->All();
  EXPECT_TRUE(row.Listed());
  TagProduct p{};
  ASSERT_TRUE(Get("AB-W1", &p)) << "keyed as the product screen types it";
  EXPECT_EQ(MemberBytes(p.masterItemCode), MasterCodeBytes("AB"));
  EXPECT_EQ(MemberBytes(p.warehouseCode), WarehouseCodeBytes("W1"));

  std::snprintf(row.product.description, sizeof row.product.description, "Changed");
  // The row is listed since its first save, so this save must update the record and not insert a
  // second one.
  ASSERT_TRUE(List().SaveRow(row, false));
  ASSERT_TRUE(Get("AB-W1", &p));
  EXPECT_STREQ(p.description, "Changed");
  EXPECT_EQ(All<TagProduct>(kProductFile).size(), 1u);
  const auto entries = All<AuditEntry>(kAuditFile);
  // Three saves were tried and two succeeded: the refused one leaves no entry, the others one
  // insert and one update, in that order.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].changeType, nx::kOpInsert);
  EXPECT_EQ(entries[1].changeType, nx::kOpUpdate);
}

TEST_F(SubItems, AnotherStationsChangeIsReportedAndShownNotWrittenOver) {
  masteritemfixture::Master("AB", "", {{"AB-W1", "W1"}});
  ASSERT_EQ(List().Load(), 0);
  // This is a reference into the list, not a copy, so what SaveRow puts in the row shows up here.
  SubItemRow& row = List().Rows()[0];
  std::snprintf(row.product.description, sizeof row.product.description, "Mine");
  {
    // A second handle on the product file plays the other station. It changes the record after
    // Load has read it and before the row is saved.
    FileHandle other;
    ASSERT_EQ(other.Open(kProductFile), 0);
    char key[nx::kMaxKeyLength + 1] = {};
    ItemCodeForm(key, "AB-W1");
    TagProduct p{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, other.get(), key, &p, sizeof p), nx::kOk);
    std::snprintf(p.description, sizeof p.description, "Theirs");
    ASSERT_EQ(NxWrite(nx::kOpUpdate, other.get(), key, &p, sizeof p), nx::kOk);
  }
  Keys("Enter");
  // The save fails with a conflict and the row takes the record now on file, so "Mine" is lost
  // from the row and "Theirs" stays in the file.
  EXPECT_FALSE(List().SaveRow(row, false));
  EXPECT_TRUE(ReportedOn(nx::kConflict, "ZORPROD")) << keys_->All();
  EXPECT_STREQ(row.product.description, "Theirs");
  TagProduct p{};
  ASSERT_TRUE(Get("AB-W1", &p));
  EXPECT_STREQ(p.description, "Theirs");
  // Saved again from what is now shown, the row writes.
  std::snprintf(row.product.description, sizeof row.product.description, "Mine");
  EXPECT_TRUE(List().SaveRow(row, false));
  ASSERT_TRUE(Get("AB-W1", &p));
  EXPECT_STREQ(p.description, "Mine");
}

TEST_F(SubItems, AProductOfAnotherWarehouseIsAttachedOnlyOnYes) {
  FreeInWarehouse("FREE", "W2");
  // The refusal has to run first: it leaves FREE in W2 with no master, which is the state the
  // second pass starts from. After a yes the product would already be AB's in W1.
  for (const char* answer : {"Enter", "Left Enter"}) {
    SCOPED_TRACE(answer);
    Keys(answer);
    SubItemRow row = List().NewRow();
    ASSERT_TRUE(List().TakeCode(row, "FREE"));
    ASSERT_TRUE(List().TakeWarehouse(row, "W1"));
    const bool yes = std::string(answer) != "Enter";
    // The row says W1 and the file W2, so the save asks first. Enter alone declines and returns
    // false with the record unchanged; Left Enter accepts, and both master and warehouse are
    // written.
    EXPECT_EQ(List().SaveRow(row, false), yes) << keys_->All();
    EXPECT_TRUE(Saw(kMsgSubItemOtherWarehouse));
    TagProduct p{};
    ASSERT_TRUE(Get("FREE", &p));
    EXPECT_EQ(MemberBytes(p.masterItemCode), MasterCodeBytes(yes ? "AB" : ""));
    EXPECT_EQ(MemberBytes(p.warehouseCode), WarehouseCodeBytes(yes ? "W1" : "W2"));
  }
}

TEST_F(SubItems, WithoutTheAddRightNoProductIsMade) {
  users::SecurityOn();
  // The clerk may change products but not add them. Taking a code and a warehouse still works, so
  // it is the save that must refuse.
  AddUser("CLERK", "pw", {kRightChangeProduct});
  SignedOnAs(0, "CLERK");
  Keys("Enter Enter");
  SubItemRow row = List().NewRow();
  ASSERT_TRUE(List().TakeCode(row, "AB-W1"));
  ASSERT_TRUE(List().TakeWarehouse(row, "W1"));
  EXPECT_FALSE(List().SaveRow(row, false));
  EXPECT_TRUE(All<TagProduct>(kProductFile).empty());
  EXPECT_TRUE(All<AuditEntry>(kAuditFile).empty());
}

TEST_F(SubItems, DetachingKeepsTheProductWithNoMasterOrWarehouse) {
  masteritemfixture::Master("AB", "", {{"AB-W1", "W1"}, {"AB-W2", "W2"}});
  ASSERT_EQ(List().Load(), 0);
  ASSERT_EQ(List().Rows().size(), 2u);
  // Detach takes a position in Rows(). Once AB-W1 is gone the later rows move up, so AB-W2 is then
  // at 0.
  ASSERT_TRUE(List().Detach(0));
  ASSERT_EQ(List().Rows().size(), 1u);
  EXPECT_EQ(MemberBytes(List().Rows()[0].product.code), ItemCodeBytes("AB-W2"));
  TagProduct p{};
  ASSERT_TRUE(Get("AB-W1", &p));
  EXPECT_EQ(MemberBytes(p.masterItemCode), MasterCodeBytes(""));
  EXPECT_EQ(MemberBytes(p.warehouseCode), WarehouseCodeBytes(""));
  // Loading again shows that the product has left the master on file, not just the list in memory.
  ASSERT_EQ(List().Load(), 0);
  EXPECT_EQ(List().Rows().size(), 1u);
}

TEST_F(SubItems, DeletingTakesOnlyAFreeProductAndItsRelatedRows) {
  company::OpenedFiles more({kAssemblyFile, kFileItemDetail, kProductAltFile, kProductHistoryFile});
  list_ = nullptr;
  audit_ = std::make_unique<AuditLog>();
  // List() would build a list with three handles only. This one also gets the assembly, item
  // detail, alternative and history files, and List() returns it from here on because list_ is
  // set.
  SubItemFiles files{files_[0], files_[1], files_[2]};
  files.assembly = more[0];
  files.itemDetail = more[1];
  files.alt = more[2];
  files.history = more[3];
  list_ = std::make_unique<SubItemList>(item_, files, *audit_);

  masteritemfixture::Warehouses({"W3", "W4"});
  // Each product gets its own case: AB-W1 has stock, AB-W2 a bill of components, AB-W3 sales
  // history, and AB-W4 only related rows that should go with it.
  masteritemfixture::Master("AB", "", {{"AB-W1", "W1"}, {"AB-W2", "W2"}, {"AB-W3", "W3"}, {"AB-W4", "W4"}});
  mastertyped::Stock("AB-W1", "3", "1");
  mastertyped::Product("PART", {});
  mastertyped::Bill("AB-W2", {{"PART", "1"}});
  // AB-W3's sales history: 10 sold in the first slot, typed on the product
  // screen's history (Shift+F3; field 4 is the slot's sales).
  {
    fieldtypist::Typist typed("\"AB-W3\" Enter Shift+F3", {{4, "\"10\" Enter"}}, "F10 Esc");
    ProductScreen screen;
    screen.Run(nullptr);
    EXPECT_EQ(typed.Missed(), "") << typed.All();
    TagProduct sold{};
    ASSERT_TRUE(Get("AB-W3", &sold));
    // Without this history the question expected for AB-W3 would have no ground, so the setup is
    // checked before Delete is tried.
    ASSERT_DOUBLE_EQ(sold.historySales[0], 10) << typed.All();
  }
  // AB-W4's item description, alternative (B1), values (under a label typed
  // on the settings screen) and picture typed on the product screen.
  mastertyped::Product("B1", {});
  {
    ScreenRecorder typed("PgDn \"Colour\" F10");
    EXPECT_EQ(EditUDFSettings(), 1);
    CKyUDFSMngr::ResetForTests();
    CKyUDFSMngr::SetGrlTableId(kFileGnrl);
  }
  {
    ScreenRecorder typed("\"AB-W4\" Enter Alt+A Enter Enter \"About\" F10 Alt+P \"B1\" Enter F10 PgDn \"x\" F10 F10 Esc");
    ProductScreen screen;
    screen.Run(nullptr);
    EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
  }
  TypedOver("AB-W4", {{kProdFieldPicture, "\"AB-W4.png\""}});
  // The test asks only whether there are rows, so a plain block of bytes does for the record.
  struct Alt { uint8_t bytes[63]; };
  // All four files must hold rows now, or the checks at the end that they are empty would pass
  // without Delete having removed anything.
  ASSERT_FALSE(All<ItemMsgRow>(kFileItemDetail).empty() || All<TagUDFProdServRecord>(kUDFProductFile).empty() ||
               All<TagProductPicture>(kProductPictureFile).empty() || All<Alt>(kProductAltFile).empty());

  // The keys answer each message so that the product stays: Right Enter declines the history
  // question for AB-W3. AB-W4 needs no answer.
  const struct {
    const char* code;
    const char* keys;
    int message;
    bool deleted;
  } cases[] = {
      {"AB-W1", "Enter", kMsgProdHasValue, false},
      {"AB-W2", "Enter", kMsgProdAssembly, false},
      {"AB-W3", "Right Enter", kMsgProdHistoryQuestion, false},
      {"AB-W4", "", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // Delete takes a position, so the list is loaded afresh and the code looked up in it for each
    // case.
    ASSERT_EQ(List().Load(), 0);
    size_t at = 0;
    while (at < List().Rows().size() && MemberBytes(List().Rows()[at].product.code) != ItemCodeBytes(c.code)) ++at;
    // If the code is not found, at equals the number of rows, and Delete must not be called with
    // that.
    ASSERT_LT(at, List().Rows().size());
    Keys(c.keys);
    EXPECT_EQ(List().Delete(at), c.deleted) << keys_->All();
    if (c.message) {
      EXPECT_TRUE(Saw(c.message)) << keys_->All();
    }
    TagProduct p{};
    EXPECT_EQ(Get(c.code, &p), !c.deleted);
  }
  EXPECT_TRUE(All<ItemMsgRow>(kFileItemDetail).empty());
  EXPECT_TRUE(All<TagUDFProdServRecord>(kUDFProductFile).empty());
  EXPECT_TRUE(All<TagProductPicture>(kProductPictureFile).empty());
  EXPECT_TRUE(All<Alt>(kProductAltFile).empty());
  // Six products were made, the four of AB, PART and B1, and only AB-W4 was deleted.
  EXPECT_EQ(All<TagProduct>(kProductFile).size(), 5u) << "AB-W1 to AB-W3, the component and B1";
}

}  // namespace masteritemsubitemstest
