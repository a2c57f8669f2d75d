// Transaction Viewing: the journal lines listed and one removed from the
// list with its header, No changing nothing, the file-status counts after
// the list, and the function reached from the utilities screen; every
// family's list and removal from its list, and the columns each list names
// held by the dictionary.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "builders.h"
#include "commandtable.h"
#include "core/codekeys.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dictionary.h"
#include "core/filehandle.h"
#include "core/filestatus.h"
#include "gnrlfile.h"
#include "maint/product/product_init.h"
#include "mastertyped.h"
#include "menucompany.h"
#include "nexdb/nexdb.h"
#include "peer.h"
#include "posting/assembly/assembly_lines.h"
#include "records/acctnumber.h"
#include "records/assembly_record.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"
#include "records/interfacepref_record.h"
#include "records/product_record.h"
#include "records/recpay_record.h"
#include "utilities/tranview.h"
#include "utilities/utility_screen.h"

namespace tranviewscreentest {

// This program holds no transaction screens (they are the Transactions
// library's): the journal entries, receivables, documents, assembly builds,
// back orders, register entries and counts the lists show are put in place,
// as are the posted marks only a posting run sets. The kit's products and
// bill are typed; the parties' addresses, whose screens want a chart, tax
// and terms this company lacks, are put in place too.
class TranView : public MenuCompany {
 public:
  using company::CompanyFolder::Insert;

 protected:
  void SetUp() override {
    SetUpWith({kGLHeaderFile, kGLLineFile, kCashHeaderFile, kCashLineFile, kOIFileReceivables, kOIFilePayables,
               kRecHeaderFile, kRecLineFile, kAssemblyFile, kAssemblyHeaderFile, kAssemblyLineFile, kBackOrderFile,
               kCheckRegFile, kCustAddressFile, kVendAddressFile, kDocInvoiceHeaderFile, kDocInvoiceLineFile,
               kDocReceivingHeaderFile, kDocReceivingLineFile, kDocOrderHeaderFile, kDocOrderLineFile,
               kPhysicalCountFile, kProductFile, kOIHdrFileReceivables, kOIHdrFilePayables});
    if (HasFatalFailure()) return;
    Put(gnrlfile::TwelvePeriods(2024));
    TagGLHeader h{};
    const GLTranKey key = GLTranKeyMake("GJ", "1");
    std::memcpy(&h, &key, sizeof key);
    std::strcpy(h.reference, "RENT-MAR");
    Insert(kGLHeaderFile, h);
    TagLedgerDetail d{};
    std::memcpy(&d, &key, sizeof key);
    AcctNumberPut(d.account, "6100");
    d.amount = 1200;
    Insert(kGLLineFile, d);
    ASSERT_EQ(FileStatusCheck(nullptr), 1);
  }
  void TearDown() override {
    FileStatusRelease();
    MenuCompany::TearDown();
  }
  static int32_t Count(int file) {
    FileStatusEntry e{};
    return FileStatusGet(file, &e) ? e.records : -2;
  }
 public:
  // Records on file, read through a handle of its own.
  size_t Records(int file) {
    FileHandle h = company::Opened(file);
    std::vector<char> buffer(4096);
    char key[nx::kMaxKeyLength] = {};
    size_t n = 0;
    for (int st = NxRead(nx::kOpGetFirst, h.get(), key, buffer.data(), uint16_t(buffer.size())); st == 0;
         st = NxRead(nx::kOpGetNext, h.get(), key, buffer.data(), uint16_t(buffer.size())))
      ++n;
    return n;
  }
  // What the product screen reads; it opens once the sales interface
  // accounts are set.
  void ProductScreen() {
    Create({kAcctFile, kVendorFile, kServiceFile, kWeightUnitFile, kPriceBreakFile, kProductAltFile,
            kProductHistoryFile, kFileItemDetail, kUDFProductFile, kProductPictureFile});
    InterfaceAccounts({{kIfaceCostOfSales, "5000"}, {kIfaceSales, "4000"}, {kIfaceSalesReturns, "4000"}});
  }
  // KIT1 of one C1, the products and the bill typed on the product screen.
  void Kit() {
    ProductScreen();
    for (const char* code : {"KIT1", "C1"}) mastertyped::Product(code, {{kProdFieldDescription, std::string("Item ") + code}});
    mastertyped::Bill("KIT1", {{"C1", "1"}});
    ASSERT_EQ(Records(kAssemblyFile), 1u);
  }
  // A record of the file's length with text at the start.
  void Raw(int file, const char* text) {
    std::vector<char> r(size_t(kDataFiles[file].recordLength), 0);
    std::memcpy(r.data(), text, std::strlen(text));
    Insert(file, r.data(), int(r.size()));
  }
};

TEST_F(TranView, NoKeepsTheLineAndYesTakesItWithItsHeader) {
  {
    users::Screens screens("F6 \"n\" Esc");
    EXPECT_EQ(TranViewFileDispatch(kGLLineFile), 0);
    EXPECT_TRUE(screens.SawMessage(kMsgViewRemoveLine)) << screens.All();
    EXPECT_TRUE(screens.Saw("6100")) << screens.All();
  }
  EXPECT_EQ(All<TagLedgerDetail>(kGLLineFile).size(), 1u);
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 1u);
  users::Screens screens("F6 Enter Esc");
  EXPECT_EQ(TranViewFileDispatch(kGLLineFile), 0);
  EXPECT_TRUE(All<TagLedgerDetail>(kGLLineFile).empty()) << screens.All();
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
  EXPECT_EQ(Count(kGLLineFile), 0);
  EXPECT_EQ(Count(kGLHeaderFile), 0);
}

TEST_F(TranView, FunctionFourOfTheUtilitiesListsTheJournalEntries) {
  users::Screens screens("\"" + std::to_string(int(kGLHeaderFile)) + "\" Tab \"T\" F10 F6 Enter Esc Esc");
  EXPECT_EQ(MenuCommandRun(kCmdFileUtilities, ""), 0);
  EXPECT_TRUE(screens.Saw("RENT-MAR")) << screens.All();
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty()) << screens.All();
  EXPECT_TRUE(All<TagLedgerDetail>(kGLLineFile).empty());
  users::Screens other("\"22\" Tab \"T\" F10 Enter Esc");
  EXPECT_EQ(MenuCommandRun(kCmdFileUtilities, ""), 0);
  EXPECT_TRUE(other.SawMessage(kMsgViewNotListed)) << other.All();
}

// Without the system's flag 0 the family's files open exclusive: another
// process holding the header file gets its status and no list.
TEST_F(TranView, AHeaderFileOpenElsewhereIsReportedAndNothingListed) {
  const std::string path = FilePath(kGLHeaderFile);
  NxIdle();
  Peer peer([path](Peer& self) {
    int16_t h = 0;
    PEER_CHECK(NxOpen(&h, path.c_str(), nx::kModeNormal) == 0);
    self.Send('o');
    self.Recv(30000);
    return 0;
  });
  ASSERT_EQ(peer.Recv(), 'o');
  corefiles::Reports().clear();
  users::Screens screens("Enter Esc");
  EXPECT_EQ(TranViewFileDispatch(kGLLineFile), 0);
  bool locked = false;
  for (const auto& r : corefiles::Reports()) locked = locked || r.status == nx::kFileLocked;
  EXPECT_TRUE(locked) << screens.All();
  EXPECT_FALSE(screens.Saw("6100")) << screens.All();
  peer.Send('x');
  EXPECT_EQ(peer.Join(), 0);
  EXPECT_EQ(All<TagLedgerDetail>(kGLLineFile).size(), 1u);
}

// The record lengths the lists read, and every column they name found in
// the dictionary. Sales details have no layout in the dictionary: their
// list ends at once.
TEST_F(TranView, EveryListsColumnsAreInTheDictionary) {
  const struct {
    int file, length;
  } lists[] = {{4, 135},  {7, 135},  {3, 84},  {6, 84},   {8, 40},   {11, 70},   {10, 72},  {13, 145}, {14, 120},
               {18, 525}, {17, 112}, {21, 401}, {61, 401}, {27, 79}, {26, 84},   {32, 1311}, {39, 1311}, {41, 1311},
               {31, 261}, {38, 261}, {40, 261}, {36, 24}, {53, 259}};
  for (const auto& l : lists) {
    SCOPED_TRACE(l.file);
    EXPECT_TRUE(TranViewListed(l.file));
    EXPECT_EQ(kDataFiles[l.file].recordLength, l.length);
    const TranViewColumns* c = TranViewColumnsOf(l.file);
    ASSERT_NE(c, nullptr);
    if (l.file == kSalesDetailFile) continue;
    for (int i = 0; i < kTranViewFields && c->fields[i]; ++i) {
      TagLookUpField rows[2] = {};
      EXPECT_EQ(DictFieldsGet(FileName(c->dictFile), int(sizeof rows), rows, c->fields[i], 0), 0)
          << "field " << c->fields[i];
      EXPECT_NE(rows[0].heading[0], 0) << "field " << c->fields[i];
    }
  }
  for (int other : {1, 5, 22, 43, 60})
    EXPECT_FALSE(TranViewListed(other)) << other;
}

// Each family from its list: what F6 asks, what No keeps and what Yes takes.
TEST_F(TranView, EachFamilyRemovesFromItsList) {
  const struct {
    const char* name;
    int file;
    std::function<void(TranView&)> make;
    int question;
    std::vector<std::pair<int, size_t>> after;  // records left per file after Yes
    const char* shown;                         // text the list shows
  } cases[] = {
      {"assembly definitions", kAssemblyFile, [](TranView& t) { t.Kit(); }, 1313,
       {{kAssemblyFile, 0}}, "KIT1"},
      {"back orders", kBackOrderFile, [](TranView& t) { t.Raw(kBackOrderFile, "BO-77"); }, 1313,
       {{kBackOrderFile, 0}}, "BO-77"},
      {"check register", kCheckRegFile, [](TranView& t) { t.Raw(kCheckRegFile, "BANK1"); }, 1313,
       {{kCheckRegFile, 0}}, "BANK1"},
      {"physical counts", kPhysicalCountFile, [](TranView& t) { t.Raw(kPhysicalCountFile, "WIDGET"); }, 1313,
       {{kPhysicalCountFile, 0}}, "WIDGET"},
      {"customer addresses", kCustAddressFile, [](TranView& t) { t.Raw(kCustAddressFile, "ACME"); },
       kMsgViewRemoveAddress, {{kCustAddressFile, 0}}, "ACME"},
      {"vendor addresses", kVendAddressFile, [](TranView& t) { t.Raw(kVendAddressFile, "SUPPLY"); },
       kMsgViewRemoveAddress, {{kVendAddressFile, 0}}, "SUPPLY"},
      {"receivables header", kRecHeaderFile,
       [](TranView& t) {
         TagRecPayHeader h{};
         GLNumberAlign(h.transNumber, "55");
         std::strcpy(h.reference, "REC-55");  // as typed: the screen keeps a reference unpadded
         h.posted = 'Y';
         t.Insert(kRecHeaderFile, h);
         TagLedgerDetail d{};
         CodeStoredForm(d.journalCode, "AR", kJournalCodeChars);
         std::memcpy(d.transNumber, h.transNumber, 11);
         t.Insert(kRecLineFile, d);
       },
       kMsgViewRemoveHeader, {{kRecHeaderFile, 0}, {kRecLineFile, 0}}, "REC-55"},
      {"invoice line", kDocInvoiceLineFile,
       [](TranView& t) {
         TagBiPoHeader h = build::DocHeaderOf('I', "INV9", 0);
         h.posted = 'Y';
         t.Insert(kDocInvoiceHeaderFile, h);
         t.Insert(kDocInvoiceLineFile, build::DocLineOf(h, 1, "P1", 2));
       },
       kMsgViewRemoveLine, {{kDocInvoiceHeaderFile, 0}, {kDocInvoiceLineFile, 0}}, "- Viewbp"},
      {"assembly header", kAssemblyHeaderFile,
       [](TranView& t) {
         TagAssmHeader h{};
         AssmTranNumberForm("3", h.TranNumber);
         std::strcpy(h.Reference, "ASM-3");  // as typed: the screen keeps a reference unpadded
         h.PostedFlag = 'Y';
         t.Insert(kAssemblyHeaderFile, h);
         TagAssmDetail d{};
         std::memcpy(d.TranNumber, h.TranNumber, 11);
         d.Sequence = 1;
         t.Insert(kAssemblyLineFile, d);
       },
       kMsgViewRemoveHeader, {{kAssemblyHeaderFile, 0}, {kAssemblyLineFile, 0}}, "ASM-3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.make(*this);
    std::vector<size_t> before;
    for (const auto& [file, left] : c.after) before.push_back(Records(file));
    {
      users::Screens screens("F6 \"n\" Esc");
      EXPECT_EQ(TranViewFileDispatch(c.file), 0);
      EXPECT_TRUE(screens.SawMessage(c.question)) << screens.All();
      EXPECT_TRUE(screens.Saw(c.shown)) << screens.All();
    }
    for (size_t i = 0; i < c.after.size(); ++i) EXPECT_EQ(Records(c.after[i].first), before[i]) << "after No";
    users::Screens screens("F6 Enter Esc");
    EXPECT_EQ(TranViewFileDispatch(c.file), 0);
    for (const auto& [file, left] : c.after) {
      EXPECT_EQ(Records(file), left) << file << screens.All();
      EXPECT_EQ(Count(file), int32_t(left)) << "file-status count of " << file;
    }
  }
}

// A receiving line whose stock is committed elsewhere: message 347 and the
// line stays.
TEST_F(TranView, AReceivingLineTheStockCannotSpareIsRefused) {
  TagBiPoHeader recv = build::DocHeaderOf('I', "PO7", 1);
  Insert(kDocReceivingHeaderFile, recv);
  Insert(kDocReceivingLineFile, build::DocLineOf(recv, 1, "P1", 4));
  ProductScreen();
  mastertyped::Product("P1", {{kProdFieldDescription, "Item P1"}});
  // Five on hand, three committed, as the Transactions library's receivings
  // and orders leave them.
  {
    FileHandle h = company::Opened(kProductFile);
    char key[nx::kMaxKeyLength] = {};
    ItemCodeKey(key, "P1");
    TagProduct p{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &p, sizeof p), 0);
    p.quantityOnHand = 5;
    p.quantityCommitted = 3;
    ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &p, sizeof p), 0);
  }
  users::Screens screens("F6 Enter Esc");
  EXPECT_EQ(TranViewFileDispatch(kDocReceivingLineFile), 0);
  EXPECT_TRUE(screens.SawMessage(kMsgViewShortStock)) << screens.All();
  EXPECT_EQ(Records(kDocReceivingLineFile), 1u);
  EXPECT_EQ(Records(kDocReceivingHeaderFile), 1u);
}

// A document list marks the rows of documents not posted; the highlighted
// row is drawn as every list draws it.
TEST_F(TranView, DocumentListsMarkTheDocumentsNotPosted) {
  TagBiPoHeader open = build::DocHeaderOf('I', "A-OPEN", 0);
  TagBiPoHeader posted = build::DocHeaderOf('I', "B-POSTED", 0);
  posted.posted = 'Y';
  TagBiPoHeader third = build::DocHeaderOf('I', "C-OPEN", 0);
  for (const TagBiPoHeader& h : {open, posted, third}) Insert(kDocInvoiceHeaderFile, h);
  std::map<std::string, uint8_t> colour;
  HookRecorder screens("Esc");
  screens.hookAt = 1;
  screens.hook = [&] {
    for (int row = 0; row < 25; ++row) {
      const std::string text = PkScreenRow(row);
      for (const char* number : {"A-OPEN", "B-POSTED", "C-OPEN"}) {
        const size_t at = text.find(number);
        if (at != std::string::npos) colour[number] = PkScreenAttr(row, int(at));
      }
    }
  };
  EXPECT_EQ(TranViewFileDispatch(kDocInvoiceHeaderFile), 0);
  ASSERT_EQ(colour.size(), 3u) << screens.All();
  EXPECT_NE(colour["B-POSTED"], colour["C-OPEN"]) << "a posted document is not marked";
  EXPECT_NE(colour["A-OPEN"], colour["C-OPEN"]) << "the highlighted row keeps its own colour";
}

}  // namespace tranviewscreentest
