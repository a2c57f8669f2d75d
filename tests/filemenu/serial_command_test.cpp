// Edit > Serial Numbers through the command runner: a serial and one
// movement typed in, saved and read back; items refused; rows written as
// they are left, with the serial's flag; the F5 lists; a movement another
// station changed meanwhile; a serial deleted with its movements by F6.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "../trans/docs/doc_session_fixture.h"
#include "bookscheck.h"
#include "core/codekeys.h"
#include "commandtable.h"
#include "core/datafiletable.h"
#include "core/dbtable.h"
#include "core/filehandle.h"
#include "core/screenfields.h"
#include "nexdb/nexdb.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/prodtran_record.h"
#include "records/product_record.h"
#include "records/serial_record.h"
#include "filemenu.h"
#include "itemcompany.h"
#include "maint/masteritem/masteritem_screen.h"
#include "maint/warehouse/warehouse_screen.h"
#include "mastertyped.h"
#include "usersfolder.h"
#include "screens.h"

namespace serialcommandtest {

// A company made by File > New, with the accounts a product asks for; the
// serialised product CAM and the plain BOLT typed on the product screen.
class SerialCommand : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Serial Company");
    if (HasFatalFailure()) return;
    users::Opened();
    SignedOnAs(kAccessSupervisor, nullptr);
    ASSERT_TRUE(FileMenuRegister());
    Product("CAM", "Y");
    Product("BOLT", "N");
    // CAM kept in warehouse W1, as the master item screen lists it there.
    {
      ScreenRecorder typed("\"W1\" Enter \"Warehouse W1\" F10 Esc");
      EXPECT_EQ(EditWarehouses(nullptr), 0);
    }
    ScreenRecorder typed("\"MCAM\" Enter \"Item CAM\" Ctrl+End Enter \"CAM\" Enter \"W1\" Enter Enter Enter Enter "
                         "Enter F10 Esc");
    EXPECT_EQ(EditMasterItems(nullptr), 0);
    char key[kItemCodeSize] = {};
    ItemCodeForm(key, "CAM");
    char wanted[sizeof(TagProduct::warehouseCode)] = {};
    WarehouseCodeForm(wanted, "W1");
    ASSERT_EQ(std::memcmp(ReadBack<TagProduct>(kProductFile, key, sizeof key).warehouseCode, wanted, sizeof wanted), 0)
        << typed.All();
  }
  static void Product(const char* code, const char* serial, const char* inactive = "N") {
    const TagProduct p = mastertyped::Product(
        code, {{kProdFieldDescription, code}, {kProdFieldInactive, inactive}, {kProdFieldSerial, serial}});
    EXPECT_EQ(p.serialFlag, *serial) << code;
  }
  static void Service(const char* code, const char* serial) {
    const ServiceRec v = mastertyped::Service(code, {{kServFieldDescription, code}, {kServFieldSerial, serial}});
    EXPECT_EQ(v.serialFlag, *serial) << code;
  }
  // A serial of CAM typed on the screen with one unit received on document
  // R1 on 5 January 2024: in stock.
  static void StoredSerial() {
    users::Screens screens("\"CAM\" Enter \"SN-1\" Enter Enter Enter \"R1\" Enter Enter \"01/05/24\" Enter Enter F10 Esc Esc");
    EXPECT_EQ(MenuCommandRun(kCmdSerialNumbers, ""), 0);
    bool stored = false;
    for (const SerialNumRec& r : All<SerialNumRec>(kSerialNumberFile))
      if (Text(r.serialNumber, sizeof r.serialNumber) == "SN-1") {
        stored = true;
        EXPECT_EQ(r.inStock, 'Y') << screens.All();
        EXPECT_EQ(r.lastDate, 20240105) << screens.All();
      }
    EXPECT_TRUE(stored) << screens.All();
    int received = 0;
    for (const SerialNumMove& m : All<SerialNumMove>(kSerialDetailFile))
      received += FieldTrimmedOf(m.docNumber, sizeof m.docNumber) == "R1" && m.movement == kSerialMoveIn;
    EXPECT_EQ(received, 1) << screens.All();
  }
  // SN-1 deleted with its movements by F6 on the screen.
  static void Deleted() {
    users::Screens screens("\"CAM\" Enter \"SN-1\" Enter F6 Enter Esc Esc");
    EXPECT_EQ(MenuCommandRun(kCmdSerialNumbers, ""), 0);
    for (const SerialNumRec& r : All<SerialNumRec>(kSerialNumberFile))
      ASSERT_NE(Text(r.serialNumber, sizeof r.serialNumber), "SN-1") << screens.All();
    for (const SerialNumMove& m : All<SerialNumMove>(kSerialDetailFile))
      ASSERT_NE(Text(m.serialNumber, sizeof m.serialNumber), "SN-1") << screens.All();
  }
  static std::string Text(const char* text, size_t size) { return FieldTextOf(text, size); }
};

TEST_F(SerialCommand, ASerialAndItsMovementAreSavedAndReadBack) {
  users::Screens screens(
      "\"CAM\" Enter \"SN-1\" Enter Enter "       // item, serial, in stock: into the grid
      "Enter \"R100\" Enter \"V7\" Enter Enter Enter "  // a received unit, today, added
      "F10 Esc Esc");
  EXPECT_EQ(MenuCommandRun(kCmdSerialNumbers, ""), 0);
  EXPECT_TRUE(screens.Saw("Serial Numbers")) << screens.All();
  EXPECT_TRUE(screens.Saw("W1")) << "the product's warehouse\n" << screens.All();

  const auto serials = All<SerialNumRec>(kSerialNumberFile);
  ASSERT_EQ(serials.size(), 1u) << screens.All();
  EXPECT_EQ(FieldTextOf(serials[0].itemCode, sizeof serials[0].itemCode), "CAM");
  EXPECT_EQ(FieldTextOf(serials[0].serialNumber, sizeof serials[0].serialNumber), "SN-1");
  EXPECT_EQ(serials[0].inStock, 'Y') << "the added unit is in stock";

  const auto moves = All<SerialNumMove>(kSerialDetailFile);
  ASSERT_EQ(moves.size(), 1u) << screens.All();
  const SerialNumMove& m = moves[0];
  EXPECT_EQ(FieldTextOf(m.serialNumber, sizeof m.serialNumber), "SN-1");
  EXPECT_EQ(m.source, 'P');
  EXPECT_EQ(m.docType, 'I');
  // Typed by hand, stored right-aligned as the documents keep their numbers.
  EXPECT_EQ(FieldTrimmedOf(m.docNumber, sizeof m.docNumber), "R100");
  EXPECT_EQ(FieldTextOf(m.custVendCode, sizeof m.custVendCode), "V7");
  EXPECT_EQ(m.movement, kSerialMoveIn);
  EXPECT_EQ(m.link, 0);
  EXPECT_EQ(serials[0].lastDate, m.date);
  EXPECT_NE(m.date, 0);
}

TEST_F(SerialCommand, AnItemWithoutSerialNumbersIsRefused) {
  users::Screens screens("\"BOLT\" Enter Esc Esc Esc");
  EXPECT_EQ(MenuCommandRun(kCmdSerialNumbers, ""), 0);
  EXPECT_TRUE(screens.SawMessage(1339)) << screens.All();
  EXPECT_TRUE(All<SerialNumRec>(kSerialNumberFile).empty());
}

// An inactive product is refused by the active-record read itself; a
// serialised service is taken.
TEST_F(SerialCommand, ItemsAreTakenOnlyWhenActiveAndSerialised) {
  // The service screen refuses a product's code, so no service OLD stands
  // beside the product.
  Product("OLD", "Y", "Y");
  Service("SVC", "Y");
  const struct {
    const char* item;
    int message;     // 0: none
    int reported;    // status reported on ZORPROD, 0: none
    bool saved;
  } cases[] = {
      {"OLD", 0, kStatusInactiveRecord, false},
      {"NONE", 1337, 0, false},
      {"SVC", 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    users::Screens screens(std::string("\"") + c.item + "\" Enter \"SN-9\" Enter Enter F10 Esc Esc Esc");
    EXPECT_EQ(MenuCommandRun(kCmdSerialNumbers, ""), 0);
    EXPECT_TRUE(c.message == 0 || screens.SawMessage(c.message)) << screens.All();
    EXPECT_TRUE(c.reported == 0 || ReportedOn(c.reported, "ZORPROD")) << screens.All();
    bool saved = false;
    for (const SerialNumRec& r : All<SerialNumRec>(kSerialNumberFile))
      saved |= Text(r.itemCode, sizeof r.itemCode) == c.item;
    EXPECT_EQ(saved, c.saved) << screens.All();
  }
}

TEST_F(SerialCommand, ANewRowWithoutADocumentNumberWritesNothing) {
  users::Screens screens(
      "\"CAM\" Enter \"SN-1\" Enter Enter "
      "Enter Enter \"V7\" Enter Enter Enter "  // no document: the row is not left
      "F10 Esc Esc");
  EXPECT_EQ(MenuCommandRun(kCmdSerialNumbers, ""), 0);
  EXPECT_TRUE(All<SerialNumMove>(kSerialDetailFile).empty()) << screens.All();
  ASSERT_EQ(All<SerialNumRec>(kSerialNumberFile).size(), 1u);
  EXPECT_EQ(All<SerialNumRec>(kSerialNumberFile)[0].inStock, 'N');
}

// A unit in stock invoiced: the movement and the serial out of stock are on
// file as soon as the row is left, whether the header is saved or left.
TEST_F(SerialCommand, AnInvoiceRowTakesTheSerialOutOfStockAsItIsLeft) {
  for (const char* ending : {"F10 Esc Esc", "Esc Esc Esc"}) {
    SCOPED_TRACE(ending);
    StoredSerial();
    users::Screens screens(std::string("\"CAM\" Enter \"SN-1\" Enter Enter Down "  // past the stored row
                                       "\"I\" Enter \"INV1\" Enter \"C1\" Enter \"03/01/24\" Enter Enter ") +
                           ending);
    EXPECT_EQ(MenuCommandRun(kCmdSerialNumbers, ""), 0);
    const auto moves = All<SerialNumMove>(kSerialDetailFile);
    ASSERT_EQ(moves.size(), 2u) << screens.All();
    const SerialNumMove& m = moves[1];
    EXPECT_EQ(m.source, 'B');
    EXPECT_EQ(m.docType, 'I');
    EXPECT_EQ(FieldTrimmedOf(m.docNumber, sizeof m.docNumber), "INV1");
    EXPECT_EQ(m.movement, kSerialMoveOut);
    const auto serials = All<SerialNumRec>(kSerialNumberFile);
    ASSERT_EQ(serials.size(), 1u);
    EXPECT_EQ(serials[0].inStock, 'N') << screens.All();
    EXPECT_EQ(serials[0].lastDate, m.date);
    Deleted();
  }
}

// Another station changes the movement while its row is on screen: leaving
// the row reports the conflict and shows their movement, which stays.
TEST_F(SerialCommand, AMovementChangedMeanwhileIsShownNotOverwritten) {
  StoredSerial();
  HookRecorder screens("\"CAM\" Enter \"SN-1\" Enter Enter Enter \"MINE\" Enter Enter Enter Enter Esc Esc Esc");
  screens.hookAt = 11;  // the first key read in the grid, on the stored row
  screens.hook = [] {  // raw: another station's update
    FileHandle h = company::Opened(kSerialDetailFile);
    SerialNumMove m{};
    char key[nx::kMaxKeyLength] = {};
    ASSERT_EQ(NxRead(nx::kOpGetFirst, h.get(), key, &m, sizeof m), 0);
    std::snprintf(m.docNumber, sizeof m.docNumber, "PEER");
    ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &m, sizeof m), 0);
  };
  EXPECT_EQ(MenuCommandRun(kCmdSerialNumbers, ""), 0);
  const auto moves = All<SerialNumMove>(kSerialDetailFile);
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(Text(moves[0].docNumber, sizeof moves[0].docNumber), "PEER");
  EXPECT_TRUE(ReportedOn(nx::kConflict, "ZORSNDT")) << screens.All();
  EXPECT_TRUE(screens.Saw("PEER")) << screens.All();
}

// F5 on each field that has a list: the product and the stored serial in
// the header; an invoice line, a product transaction, a customer and a
// vendor in a new row. The return line and the product transaction are
// typed on their own windows.
class SerialLookups : public SerialCommand {
 protected:
  void SetUp() override {
    SerialCommand::SetUp();
    if (HasFatalFailure()) return;
    // The document window asks for the cash and freight accounts too.
    mastertyped::Chart({{.number = "1010", .type = "A", .bank = true},
                        {.number = "2300", .type = "L"},
                        {.number = "4500", .type = "R"}});
    settingstyped::Interface({{kIfaceCash, "1010"}, {kIfaceFreight, "4500"}});
    mastertyped::Terms("N30", "Net 30 days", 30);
    mastertyped::Tax("STAX", "2300", "0");
    // A cash-only customer cannot return goods: C1 keeps open items, with
    // the tax code and terms they ask for.
    mastertyped::Customer("C1", {{kCVFieldName, "C1"},
                                 {kCVFieldMethod, "O"},
                                 {kCFieldControlAcct, "1200"},
                                 {kCFieldTax, "STAX"},
                                 {kCFieldTerms, "N30"}});
    itemcompany::Vendor("V1");
    // A sales return of one CAM from C1, typed on its window with the unit's
    // number on the line's serial list; a beginning balance of two CAM
    // entered with F7 on the product screen.
    {
      dockeys::DocKeys typed(
          "Enter Enter \"C1\" Enter F10 \"CAM\" Enter Enter \"1\" Enter \"SN-5\" F10 End F10 F10 Esc Esc");
      EXPECT_EQ(DocEntrySession(kDocSalesReturn, {}), 1);
      for (const TagBiPoHeader& h : All<TagBiPoHeader>(kDocInvoiceHeaderFile))
        if (h.docType == kDocTypeReturn) returned_ = Text(h.docNumber, sizeof h.docNumber);
      ASSERT_FALSE(returned_.empty()) << typed.All();
    }
    mastertyped::Stock("CAM", "2", "5");
    for (const ProdTranRec& t : All<ProdTranRec>(kProductHistoryFile))
      if (t.Origin == kProdTranOriginBeginning) opening_ = Text(t.TranNumber, sizeof t.TranNumber);
    ASSERT_FALSE(opening_.empty()) << "the beginning balance's product transaction";
  }
  // The return and the beginning balance went through their saves: the
  // books agree.
  void TearDown() override {
    if (!HasFatalFailure()) EXPECT_BOOKS_AGREE(dir_);
    SerialCommand::TearDown();
  }
  std::string returned_, opening_;
  static SerialNumMove Added(const std::string& keys) {
    StoredSerial();
    users::Screens screens("\"CAM\" Enter \"SN-1\" Enter Enter Down " + keys + " Enter Enter F10 Esc Esc");
    EXPECT_EQ(MenuCommandRun(kCmdSerialNumbers, ""), 0);
    // Besides the movement of the returned unit.
    std::vector<SerialNumMove> moves;
    for (const SerialNumMove& m : All<SerialNumMove>(kSerialDetailFile))
      if (Text(m.serialNumber, sizeof m.serialNumber) == "SN-1") moves.push_back(m);
    EXPECT_EQ(moves.size(), 2u) << screens.All();
    return moves.size() == 2 ? moves[1] : SerialNumMove{};
  }
};

TEST_F(SerialLookups, HeaderListsGiveTheProductAndTheSerial) {
  {
    // Which list: the second button, products; the list starts at "CA".
    users::Screens screens("\"CA\" F5 Right Enter Enter \"SN-2\" Enter Enter F10 Esc Esc");
    EXPECT_EQ(MenuCommandRun(kCmdSerialNumbers, ""), 0);
    EXPECT_TRUE(screens.SawMessage(1331)) << screens.All();
    // Besides the returned unit's SN-5.
    int added = 0;
    for (const SerialNumRec& r : All<SerialNumRec>(kSerialNumberFile))
      added += Text(r.serialNumber, sizeof r.serialNumber) == "SN-2" && Text(r.itemCode, sizeof r.itemCode) == "CAM";
    EXPECT_EQ(added, 1) << screens.All();
  }
  {
    // A product without serial numbers chosen from the list is refused.
    users::Screens screens("\"BO\" F5 Right Enter Enter Esc Esc Esc");
    EXPECT_EQ(MenuCommandRun(kCmdSerialNumbers, ""), 0);
    EXPECT_TRUE(screens.SawMessage(1339)) << screens.All();
  }
  StoredSerial();
  users::Screens screens("\"CAM\" Enter F5 Enter Enter Esc Esc Esc");
  EXPECT_EQ(MenuCommandRun(kCmdSerialNumbers, ""), 0);
  EXPECT_TRUE(screens.Saw("SN-1")) << screens.All();
  EXPECT_TRUE(screens.Saw("R1")) << "the stored serial's movements loaded\n" << screens.All();
}

// The document list follows the row's source: invoice lines for IN (its
// return line turns the row into a sales return, which adds the unit),
// product transactions for II; the party list customers, then vendors.
TEST_F(SerialLookups, TheRowsListsFollowItsSource) {
  const struct {
    const char* source;  // typed on the source column
    char wantSource, wantKind;
    std::string doc;
    const char* party;
    char movement;
  } cases[] = {
      {"I", 'B', 'R', returned_, "C1", kSerialMoveIn},
      {"II", 'I', '1', opening_, "V1", kSerialMoveIn},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    const SerialNumMove m = Added(std::string("\"") + c.source + "\" Enter F5 Enter Enter F5 Enter");
    EXPECT_EQ(m.source, c.wantSource);
    EXPECT_EQ(m.docType, c.wantKind);
    // The number as the chosen document or transaction stores it.
    EXPECT_EQ(Text(m.docNumber, sizeof m.docNumber), c.doc);
    EXPECT_EQ(Text(m.custVendCode, sizeof m.custVendCode), c.party);
    EXPECT_EQ(m.movement, c.movement);
    Deleted();
  }
}

}  // namespace serialcommandtest
