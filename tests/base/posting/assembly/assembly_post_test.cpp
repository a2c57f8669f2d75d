// Assembly posting: the checks over lines no screen leaves, the component
// and assembled-product updates of single records, and the builders of the
// "AS" summary entry. Posting typed builds is tested in the Transactions
// tests (tests/trans/inventory/assembly_post_test.cpp).
#include "memberbytes.h"
#include "core/codekeys.h"
#include "posting/assembly/assembly_post.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/txnscope.h"
#include "glpost_company.h"
#include "core/sessiondates.h"
#include "core/sharedstate.h"
#include "transmenu.h"  // the Transactions library's export macro, before its screens
#include "inventory/assembly_screen.h"
#include "mastertyped.h"
#include "settingstyped.h"
#include "posting/ledger/glpost.h"
#include "posting/documents/prodhist.h"
#include "records/acctnumber.h"
#include "records/interfacepref_record.h"
#include "records/prodtran_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"

namespace assembly_post_test {

using glposttest::GLPostFolder;

// A product as an older file holds it (a unit factor the product screen
// refuses is the point of its test).
TagProduct Product(const char* code, int16_t unitsPerItem, double onHand, double value) {
  TagProduct p{};
  ProdInitRecord(&p);
  ItemCodeForm(p.code, code);
  p.buyFraction = unitsPerItem;
  p.quantityOnHand = onHand;
  p.inventoryValue = value;
  DepartmentCodeForm(p.departmentCode, "D1");
  return p;
}

// A company made as File > New makes it (product history kept), the
// assembly accounts typed on the account screen.
class AssmPost : public GLPostFolder {
 protected:
  AssmPost() : GLPostFolder(true) {}
  void SetUp() override {
    GLPostFolder::SetUp();
    if (HasFatalFailure()) return;
    std::memcpy(iface_.key, kPrefKeyInterface, sizeof iface_.key);
    AcctNumberPut(iface_.accounts[kAssmInventorySlot], "1400");
    AcctNumberPut(iface_.accounts[kAssmServiceSlot], "4900");
    Add("1400", "", '1', kAcctTypeAsset);
    Add("4900", "", '1', kAcctTypeRevenue);
    for (auto [h, file] : {std::pair{&products_, kProductFile}, {&services_, kServiceFile},
                           {&asmLines_, kAssemblyLineFile}, {&asmHeaders_, kAssemblyHeaderFile}})
      *h = company::Opened(file);
  }
  void TearDown() override {
    for (FileHandle* h : {&products_, &services_, &asmLines_, &asmHeaders_}) h->Close();
    GLPostFolder::TearDown();
  }

  // An older file's product, put as it comes.
  void PutProduct(const TagProduct& p) {
    TagProduct copy = p;
    ASSERT_EQ(NxWrite(nx::kOpInsert, products_.get(), nullptr, &copy, sizeof copy), 0);  // the older file's
  }
  int Verify(const char* number, int32_t* serviceChecked, PostResult* r) {
    return AssmPostVerify(asmLines_.get(), acct_.get(), products_.get(), services_.get(), serviceChecked, &iface_,
                          number, r);
  }
  TagProduct Prod(const char* code) {
    char key[256] = {};
    ItemCodeForm(key, code);
    TagProduct p{};
    EXPECT_EQ(NxRead(nx::kOpGetEqual, products_.get(), key, &p, sizeof p), 0) << code;
    return p;
  }
  std::vector<ProdTranRec> Rows() { return All<ProdTranRec>(kProductHistoryFile); }
  InterfacePref iface_{};
  FileHandle products_, services_, asmLines_, asmHeaders_;
};

// Lines that no screen leaves: a component not on file, a short line saved
// without its override, a service line whose account is gone (the screens
// refuse each), planted on builds typed on the assembly screen as older files
// or a crash leave them.
TEST_F(AssmPost, ChecksStopOnBadLines) {
  // The items typed on their screens, ten BOLT at 10.00 as its beginning
  // balance, a KIT of three BOLT and a JOB of one LABOR.
  mastertyped::Accounts({{"4000", "Sales", "R"}, {"4100", "Returns", "R"}, {"5000", "Cost of sales", "E"}});
  settingstyped::Interface({{kIfaceInventory, "1400"}, {kIfaceCostOfSales, "5000"}, {kIfaceSales, "4000"},
                            {kIfaceSalesReturns, "4100"}});
  for (const char* code : {"KIT", "JOB", "BOLT"}) mastertyped::Product(code, {{kProdFieldDescription, code}});
  mastertyped::Service("LABOR", {{kServFieldDescription, "Labour"}});
  mastertyped::Bill("KIT", {{"BOLT", "3"}});
  mastertyped::Bill("JOB", {{"LABOR", "1"}});
  // The stock, and builds 1 and 2 of a KIT and 3 of a JOB, unposted.
  double value = 0;
  BuildsTyped({"KIT", "KIT", "JOB"}, [&] { value = mastertyped::Stock("BOLT", "10", "10").inventoryValue; });
  ASSERT_DOUBLE_EQ(value, 100);
  const std::vector<TagAssmHeader> builds = All<TagAssmHeader>(kAssemblyHeaderFile);
  ASSERT_EQ(builds.size(), 3u);
  const std::vector<TagAssmDetail> lines = All<TagAssmDetail>(kAssemblyLineFile);
  ASSERT_EQ(lines.size(), 3u);
  PostResult r{};
  int32_t serviceChecked = -1;

  EXPECT_EQ(Verify("NONE", &serviceChecked, &r), 2);

  // Planted: a second line of build 1 on a component not on file.
  TagAssmDetail ghost = lines[0];
  ghost.Sequence = int16_t(lines[0].Sequence + 1);
  ItemCodeForm(ghost.ComponentCode, "GHOST");
  ASSERT_EQ(NxWrite(nx::kOpInsert, asmLines_.get(), nullptr, &ghost, sizeof ghost), 0);  // planted
  recorder_.Clear();
  EXPECT_EQ(Verify(builds[0].TranNumber, &serviceChecked, &r), 1);
  EXPECT_TRUE(recorder_.SawMessage(kMsgAssmItemMissing)) << recorder_.All();
  {
    ScreenRecorder goOn("Enter");  // Continue: the problem is noted and the check goes on
    EXPECT_EQ(Verify(builds[0].TranNumber, &serviceChecked, &r), 2);
    EXPECT_EQ(goOn.KeysLeft(), 0u);
  }
  double services = 0;
  const size_t rows = Rows().size();  // the beginning balance's
  TagAssmHeader h = builds[0];
  recorder_.Clear();
  EXPECT_EQ(AssmPostItems(0, asmLines_.get(), products_.get(), services_.get(), &services, &h, &r), 1);
  EXPECT_TRUE(recorder_.SawMessage(kMsgAssmItemMissing));
  EXPECT_DOUBLE_EQ(Prod("BOLT").quantityOnHand, 10.0) << "the lines before are not kept";
  EXPECT_EQ(Rows().size(), rows);

  // Planted: build 2's line short and not overridden.
  {
    char key[256] = {};
    std::memcpy(key, &lines[1], sizeof lines[1].TranNumber + sizeof lines[1].Sequence);
    TagAssmDetail d{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, asmLines_.get(), key, &d, sizeof d), 0);
    d.ShortQty = 2.0;
    d.ShortOverride = 'N';
    ASSERT_EQ(NxWrite(nx::kOpUpdate, asmLines_.get(), nullptr, &d, sizeof d), 0);  // planted
  }
  recorder_.Clear();
  EXPECT_EQ(Verify(builds[1].TranNumber, &serviceChecked, &r), 1);
  EXPECT_TRUE(recorder_.SawMessage(kMsgAssmShort));

  // Build 3's service line, the service account gone from the interface.
  std::memset(iface_.accounts[kAssmServiceSlot], 0, sizeof iface_.accounts[0]);
  AcctNumberPut(iface_.accounts[kAssmServiceSlot], "4999");
  recorder_.Clear();
  EXPECT_EQ(Verify(builds[2].TranNumber, &serviceChecked, &r), 1);
  EXPECT_TRUE(recorder_.SawMessage(kMsgAssmAccountMissing));
  EXPECT_EQ(serviceChecked, 1);
}

TEST_F(AssmPost, ComponentLinesByDirectionAndOverride) {
  struct Case {
    const char* name;
    char direction, override;
    double shortQty;
    int32_t mode;
    double onHand, committed, value;
    char type;
  };
  // 10 on hand and committed, value 100; a line of 4 worth 40.
  const Case cases[] = {
      {"out", 'A', 'N', 0, 0, 6, 6, 60, '5'},
      {"out short, mode 0", 'A', 'Y', 1, 0, 7, 7, 60, '5'},
      {"out short, mode 1", 'A', 'Y', 1, 1, 7, 6, 60, '5'},
      {"back in", 'D', 'N', 0, 0, 14, 10, 140, '1'},
  };
  // The items typed on their screens on a day of the company's year.
  mastertyped::Accounts({{"4000", "Sales", "R"}, {"4100", "Returns", "R"}, {"5000", "Cost of sales", "E"}});
  settingstyped::Interface({{kIfaceInventory, "1400"}, {kIfaceCostOfSales, "5000"}, {kIfaceSales, "4000"},
                            {kIfaceSalesReturns, "4100"}});
  const int32_t start = SharedStateGet()->startDate, working = SharedStateGet()->workingDate, today = PkProgramDate();
  SessionDatesSet(PkDayNumber(20240315), PkDayNumber(20240315));
  PkProgramDateSet(20240315);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case its own component: two units to the buying measure, five
    // measures at 20.00 as its beginning balance, all ten committed to an
    // unposted build of one KIT (ten to a kit) saved on the assembly
    // transactions screen.
    const std::string bolt = "BOLT" + std::to_string(++n), kit = "KIT" + std::to_string(n);
    mastertyped::Product(bolt.c_str(), {{kProdFieldDescription, bolt}, {kProdFieldBuyFraction, "2"}});
    mastertyped::Product(kit.c_str(), {{kProdFieldDescription, kit}});
    ASSERT_DOUBLE_EQ(mastertyped::Stock(bolt.c_str(), "5", "20").inventoryValue, 100);
    mastertyped::Bill(kit.c_str(), {{bolt.c_str(), "10"}});
    {
      ScreenRecorder keys("Enter \"BUILD\" Enter Enter Enter \"" + kit + "\" Enter \"1\" Enter F10 Esc");
      EXPECT_EQ(AssemblyTranEntry(), 0);
      ASSERT_DOUBLE_EQ(Prod(bolt.c_str()).quantityCommitted, 10) << keys.All();
    }
    TagProduct read = Prod(bolt.c_str());
    ASSERT_DOUBLE_EQ(read.quantityOnHand, 10);
    ASSERT_DOUBLE_EQ(read.buyFraction, 2);
    TagAssmDetail line{};
    ItemCodeForm(line.ComponentCode, bolt);
    line.Direction = c.direction;
    line.ShortOverride = c.override;
    line.ShortQty = c.shortQty;
    line.Needed = 4;
    line.AmountShifted = 40;
    TagAssmHeader h{};
    std::strcpy(h.TranNumber, "A9");
    const std::vector<ProdTranRec> before = Rows();
    ASSERT_EQ(AssmComponentUpdate(c.mode, products_.get(), &read, &line, &h), 0);
    TagProduct stored = Prod(bolt.c_str());
    EXPECT_DOUBLE_EQ(stored.quantityOnHand, c.onHand);
    EXPECT_DOUBLE_EQ(stored.quantityCommitted, c.committed);
    EXPECT_DOUBLE_EQ(stored.inventoryValue, c.value);
    if (c.direction != 'A') {
      EXPECT_DOUBLE_EQ(stored.averageCost, 20.0);  // 140 / (14 / 2)
    }
    std::vector<ProdTranRec> rows;
    for (const ProdTranRec& r : Rows())
      if (std::none_of(before.begin(), before.end(),
                       [&](const ProdTranRec& b) { return std::memcmp(&b, &r, sizeof r) == 0; }))
        rows.push_back(r);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].TranType, c.type);
    EXPECT_DOUBLE_EQ(rows[0].Quantity, c.type == '5' ? -4.0 : 4.0);
    EXPECT_DOUBLE_EQ(rows[0].UnitCost, 20.0);  // per buying measure of 2
  }
  SharedStateGet()->startDate = start;
  SharedStateGet()->workingDate = working;
  PkProgramDateSet(today);
}

// A unit factor of 0: older files carry one, the product screen refuses it.
TEST_F(AssmPost, UnitsPerItemOfZeroCountsAsOne) {
  for (char direction : {'A', 'D'}) {
    SCOPED_TRACE(direction);
    PutProduct(Product("KIT", 0, 10, 100));
    TagProduct kit = Prod("KIT");
    TagAssmHeader h{};
    std::strcpy(h.TranNumber, "A7");
    h.Quantity = 2;
    h.Amount = 20;
    h.Direction = direction;
    ASSERT_EQ(AssmProdUpdate(products_.get(), &kit, &h), 0);
    TagProduct stored = Prod("KIT");
    EXPECT_DOUBLE_EQ(stored.quantityOnHand, direction == 'A' ? 12.0 : 8.0);
    EXPECT_DOUBLE_EQ(stored.averageCost, 10.0);
    EXPECT_TRUE(std::isfinite(stored.lastCost));
    ProdTranRec row = Rows().at(0);
    EXPECT_DOUBLE_EQ(row.Quantity, direction == 'A' ? 2.0 : -2.0);
    EXPECT_DOUBLE_EQ(row.UnitCost, 10.0);
    // The older file's product taken away for the next direction's.
    ASSERT_EQ(NxWrite(nx::kOpDelete, products_.get(), nullptr, &stored, sizeof stored), 0);
    ProdHistDelete("KIT", -1);
  }
}

TEST_F(AssmPost, HeaderAndLineBuilders) {
  TagGLHeader h{};
  EXPECT_EQ(AssmGLHeaderInit("Kits for March", 20240310, &h), 0);
  EXPECT_STREQ(h.journalCode, "AS");
  EXPECT_STREQ(h.reference, "Kits for M");
  EXPECT_EQ(h.transDate, 20240310);
  EXPECT_EQ(h.secondDate, 20240310);
  EXPECT_EQ(std::string({h.postedFlag, h.deletedFlag, h.reversingFlag}), "NNN");
  GLNumberAlign(h.transNumber, "7");
  TagLedgerDetail d;
  std::memset(&d, 0x55, sizeof d);
  EXPECT_EQ(AssmGLLineBuild('C', "1400", 12.5, &d, &h), 0);
  EXPECT_EQ(std::memcmp(d.journalCode, h.journalCode, kGLTranKeySize), 0);
  char account[kAcctNumberChars + 1];
  EXPECT_STREQ(d.account, AcctNumberPut(account, "1400")) << "the account in its key form";
  EXPECT_STREQ(d.description, "Summary Assembly Post");
  EXPECT_EQ(d.side, 'C');
  EXPECT_DOUBLE_EQ(d.amount, 12.5);
  EXPECT_EQ(d.date, 20240310);
  EXPECT_EQ(d.registerKey, 0);
}

}  // namespace assembly_post_test
