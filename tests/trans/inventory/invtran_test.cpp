// Inventory transactions through command 205, headless: the stock figures,
// the "IA" entry and the records of each kind of movement, the numbers the
// screen proposes and accepts, saves that fail half-way, and two stations
// saving on one product.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/sharedstate.h"
#include "core/syspref.h"
#include "inventory/invtran_post.h"
#include "inventory/invtran_screen.h"
#include "journalcompany.h"
#include "memberbytes.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "peer.h"
#include "processes.h"
#include "records/audit_record.h"
#include "records/interfacepref_record.h"
#include "records/masteritem_record.h"
#include "records/prodtran_record.h"
#include "records/product_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"
#include "screens.h"
#include "settingstyped.h"
#include "transmenu.h"
#include "zormenu.h"

namespace invtrantest {

using journaltest::Trim;

struct Line {
  int16_t number;
  std::string account;
  char side;
  double amount;
  bool operator==(const Line& o) const {
    return number == o.number && account == o.account && side == o.side && std::fabs(amount - o.amount) < 0.005;
  }
};
std::ostream& operator<<(std::ostream& os, const Line& l) {
  return os << l.number << ' ' << l.account << ' ' << l.side << ' ' << l.amount;
}

// Inventory 1400 and the offset account 5100 beside the journal's chart; the
// product files; counter 15 at `counter`.
class InvTran : public journaltest::JournalCompany {
 protected:
  void SetUp() override {
    JournalSetUp({.accounts = {{"1400", "1900", '2', kAcctTypeAsset, 'D'},
                               {"5100", "6900", '2', kAcctTypeExpense, 'D'}},
                  .counter = 0,
                  .interfaceAccounts = true,
                  .postAtOnce = false});
    if (HasFatalFailure()) return;
    TypedInterface({{kIfaceInventory, "1400"}});
    Options('Y');
  }

  // Option 20 as given (the audit trail is on).
  void Options(char lastCost) { TypedOptions({{kSysOptLastCostFromInventory, lastCost}}); }
  static void Counter(uint32_t last) { settingstyped::JournalCounter('I', kProdTranCounter, 1, last); }
  static uint32_t CounterNow() {
    TransInfoPref info{};
    char key[64] = {};
    std::memcpy(key, kPrefKeyTransInfo, 16);
    info = ReadBack<TransInfoPref>(kFileGnrl, key, 16);
    return info.lastNumbers[kProdTranCounter];
  }

  static TagProduct Product(const char* code, double onHand, double value, double committed = 0,
                            int16_t buy = 1, int16_t sell = 1) {
    TagProduct p{};
    ItemCodeForm(p.code, code);
    std::snprintf(p.description, sizeof p.description, "Item %s", code);
    DepartmentCodeForm(p.departmentCode, "D1");
    MasterItemCodeForm(p.masterItemCode, "MASTER");
    WarehouseCodeForm(p.warehouseCode, "W1");
    p.productType = kProdTypeNormal;
    p.serialFlag = 'N';
    p.buyFraction = buy;
    p.sellFraction = sell;
    p.quantityOnHand = onHand;
    p.inventoryValue = value;
    p.quantityCommitted = committed;
    p.averageCost = onHand ? value / onHand : 0;
    p.lastCost = 2;
    p.activeFlag = kItemActive;
    Insert(kProductFile, p);
    return p;
  }
  static TagProduct Prod(const char* code) {
    char key[kItemCodeSize] = {};
    ItemCodeForm(key, code);
    return ReadBack<TagProduct>(kProductFile, key, sizeof key);
  }
  static ProdTranRec Stored(const char* number, char type, double qty, double amount, const char* product = "A") {
    ProdTranRec r{};
    ItemCodeForm(r.ProductCode, product);
    std::snprintf(r.TranNumber, sizeof r.TranNumber, "%10s", number);
    r.TranType = type;
    r.TranDate = journaltest::kToday;
    r.Quantity = qty;
    r.Amount = amount;
    r.UnitCost = qty ? std::fabs(amount / qty) : 0;
    r.BuyFraction = r.SellFraction = 1;
    r.Origin = kProdTranOriginCommand;
    r.Status = kProdTranStatusCommand;
    r.Posted = 'Y';
    r.GLFlag = 'Y';
    std::strcpy(r.Account, "5100      ");
    std::strcpy(r.Description, "Stored");
    Insert(kProductHistoryFile, r);
    return r;
  }
  // Every record of the files gone, between the cases of one test.
  static void Empty(std::initializer_list<int> files) {
    for (int file : files) {
      FileHandle h = company::Opened(file);
      char key[nx::kMaxKeyLength + 1] = {};
      std::vector<uint8_t> record(4096);
      while (NxRead(nx::kOpGetFirst, h.get(), key, record.data(), int32_t(record.size())) == 0)
        ASSERT_EQ(NxWrite(nx::kOpDelete, h.get(), nullptr, nullptr, 0), 0);
    }
  }
  // A stored record changed in place.
  template <class Change>
  static ProdTranRec Changed(const char* number, Change change) {
    FileHandle h = company::Opened(kProductHistoryFile);
    NxSetDefaults(h.get(), kProdTranKeyTranNumber, -1);
    char key[64] = {};
    std::snprintf(key, 11, "%10s", number);
    ProdTranRec r{};
    EXPECT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &r, sizeof r), 0);
    change(r);
    EXPECT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &r, sizeof r), 0);
    return r;
  }
  std::vector<ProdTranRec> Records() { return All<ProdTranRec>(kProductHistoryFile, kProdTranKeyTranNumber); }
  std::vector<Line> IALines() {
    std::vector<Line> out;
    for (const TagLedgerDetail& d : Lines())
      if (std::strncmp(d.journalCode, "IA", 2) == 0)
        out.push_back({d.lineNumber, Trim(d.account, sizeof d.account), d.side, d.amount});
    return out;
  }

  static void Run(const std::string& params = "") {
    SharedStateGet()->command = kCmdInventoryTransactions;
    EXPECT_EQ(TransMenuDispatch(params.c_str()), 0);
  }
  // A new transaction of the type letter: number proposed, date kept, the
  // item, reference R1, then the keys of the rest.
  static std::string New(const char* letter, const char* item, const std::string& rest) {
    return std::string("Enter Enter \"") + letter + "\" Enter \"" + item + "\" Enter Enter \"R1\" Enter " + rest;
  }
};

TEST_F(InvTran, AnIncreaseMovesStockPostsTheEntryAndStoresThePostedRecord) {
  for (char option : {'Y', 'N'}) {
    SCOPED_TRACE(option);
    Options(option);
    Empty({kProductFile, kProductHistoryFile, kGLHeaderFile, kGLLineFile, kAuditFile});
    Product("A", 20, 40);
    const double before = Acct("1400").balance;
    ScreenRecorder keys(New("I", "A", "\"10\" Enter \"3.00\" Enter \"5100\" Enter F10 Esc"));
    Run();
    const TagProduct a = Prod("A");
    EXPECT_DOUBLE_EQ(a.quantityOnHand, 30) << keys.All();
    EXPECT_DOUBLE_EQ(a.inventoryValue, 70);
    EXPECT_DOUBLE_EQ(a.averageCost, 2.3333);
    EXPECT_DOUBLE_EQ(a.lastCost, option == 'Y' ? 3.0 : 2.0);
    const std::vector<TagGLHeader> headers = Headers();
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(Trim(headers[0].journalCode, 6), "IA");
    EXPECT_DOUBLE_EQ(headers[0].total, 30);
    EXPECT_EQ(headers[0].postedFlag, 'Y');
    EXPECT_EQ(Trim(headers[0].reference, 10), "R1");
    EXPECT_EQ(IALines(), (std::vector<Line>{{1, "1400", 'D', 30}, {10000, "5100", 'C', 30}}));
    EXPECT_DOUBLE_EQ(Acct("1400").balance, before + 30);
    const std::vector<ProdTranRec> rows = Records();
    ASSERT_EQ(rows.size(), 1u);
    const ProdTranRec& r = rows[0];
    EXPECT_EQ(std::string(r.TranNumber), "         1");
    EXPECT_EQ(r.TranType, '1');
    EXPECT_DOUBLE_EQ(r.Quantity, 10);
    EXPECT_DOUBLE_EQ(r.Amount, 30);
    EXPECT_DOUBLE_EQ(r.QtyAsTyped, 10);
    EXPECT_EQ(r.Status, 'T');
    EXPECT_EQ(r.Posted, 'Y');
    EXPECT_EQ(r.GLFlag, 'Y');
    EXPECT_EQ(r.Origin, 'T');
    EXPECT_EQ(std::string(r.Department), "D1   ");
    EXPECT_EQ(std::string(r.ProductLinkCode), "MASTER    ");
    EXPECT_EQ(std::string(r.Warehouse), "W1 ");
    EXPECT_EQ(Trim(r.Account, 11), "5100");
    const std::vector<AuditEntry> audit = All<AuditEntry>(kAuditFile);
    ASSERT_FALSE(audit.empty());
    EXPECT_EQ(audit.back().entity, kProdTranAuditEntity);
    Counter(0);
  }
}

TEST_F(InvTran, DecreasesAreStoredNegativeAndShownPositive) {
  Product("A", 20, 50);
  ScreenRecorder keys(New("D", "A", "\"5\" Enter \"5100\" Enter F10 Esc"));
  Run();
  const std::vector<ProdTranRec> rows = Records();
  ASSERT_EQ(rows.size(), 1u) << keys.All();
  EXPECT_EQ(rows[0].TranType, '5');
  EXPECT_DOUBLE_EQ(rows[0].Quantity, -5);
  EXPECT_DOUBLE_EQ(rows[0].Amount, -12.5);
  EXPECT_DOUBLE_EQ(rows[0].QtyAsTyped, -5);
  const TagProduct a = Prod("A");
  EXPECT_DOUBLE_EQ(a.quantityOnHand, 15);
  EXPECT_DOUBLE_EQ(a.inventoryValue, 37.5);
  EXPECT_DOUBLE_EQ(a.averageCost, 2.5) << "a decrease keeps the average";
  EXPECT_EQ(IALines(), (std::vector<Line>{{1, "5100", 'D', 12.5}, {10000, "1400", 'C', 12.5}}));

  // Called up by number: positive figures, posted, nothing but the number open.
  FormProbe shown("Enter Enter Enter Enter Esc");
  Run("cdno='1'");
  EXPECT_TRUE(shown.Saw("Posted")) << shown.All();
  EXPECT_TRUE(shown.Saw("Decrease Quantity"));
  EXPECT_TRUE(shown.Saw("5.0000")) << shown.All();
  EXPECT_TRUE(shown.Saw("12.50"));
  EXPECT_FALSE(shown.Saw("-5.0000"));
  for (size_t i = 1; i < shown.visited.size(); ++i)
    if (shown.visited[i] >= 0) {
      EXPECT_EQ(shown.visited[i], kInvTranNumber) << i;
    }
}

// A type no writer stores shows as an increase and stays read-only even
// unposted; a deleted record does not open.
TEST_F(InvTran, UnknownTypesAreReadOnlyAndDeletedRecordsStayShut) {
  Stored("9", '4', 3, 6);
  Changed("9", [](ProdTranRec& r) { r.Posted = 'N'; });
  FormProbe shown("Enter Enter Enter Esc");
  Run("cdno='9'");
  EXPECT_TRUE(shown.Saw("Increase Quantity")) << shown.All();
  EXPECT_TRUE(shown.Saw("Not Posted"));
  EXPECT_EQ(shown.Seen().back().find("F10 Save"), std::string::npos) << shown.All();
  for (size_t i = 1; i < shown.visited.size(); ++i) {
    if (shown.visited[i] >= 0) {
      EXPECT_EQ(shown.visited[i], kInvTranNumber) << i;
    }
  }

  Stored("8", '1', 1, 2);
  Changed("8", [](ProdTranRec& r) { r.Status = kProdTranStatusDeleted; });
  ScreenRecorder keys("\"8\" Enter Esc Esc");
  Run();
  EXPECT_TRUE(keys.SawMessage(255)) << keys.All();
}

TEST_F(InvTran, ADecreaseBeyondWhatIsFreeIsRefusedWithNothingWritten) {
  Product("A", 12, 24, 8);
  ScreenRecorder keys(New("D", "A", "\"5\" Enter \"5100\" Enter F10 Esc Esc"));
  Run();
  EXPECT_TRUE(keys.SawMessage(kMsgInvTranShort)) << keys.All();
  EXPECT_DOUBLE_EQ(Prod("A").quantityOnHand, 12);
  EXPECT_TRUE(Records().empty());
  EXPECT_TRUE(Headers().empty());
  EXPECT_EQ(CounterNow(), 0u);
}

TEST_F(InvTran, ADecreaseOfValueLowersValueAndRecomputesTheAverage) {
  Product("A", 10, 50);
  ScreenRecorder keys(New("E", "A", "\"15.00\" Enter \"5100\" Enter F10 Esc"));
  Run();
  const TagProduct a = Prod("A");
  EXPECT_DOUBLE_EQ(a.quantityOnHand, 10) << keys.All();
  EXPECT_DOUBLE_EQ(a.inventoryValue, 35);
  EXPECT_DOUBLE_EQ(a.averageCost, 3.5);
  EXPECT_EQ(IALines(), (std::vector<Line>{{1, "5100", 'D', 15}, {10000, "1400", 'C', 15}}));
  const std::vector<ProdTranRec> rows = Records();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].TranType, '8');
  EXPECT_DOUBLE_EQ(rows[0].Quantity, 0);
  EXPECT_DOUBLE_EQ(rows[0].Amount, -15);
}

TEST_F(InvTran, ATransferMovesQuantityAndValueBetweenTwoProductsWithoutAnEntry) {
  // The last cost travels only with option 20 and a date after the
  // receiving product's.
  const struct {
    char option;
    int32_t lastPurchase;
    double lastCost;
  } cases[] = {{'Y', 20240101, 2.75}, {'N', 20240101, 2.0}, {'Y', 20240401, 2.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.option) + " " + std::to_string(c.lastPurchase));
    Options(c.option);
    Empty({kProductFile, kProductHistoryFile});
    Counter(0);
    Product("A", 10, 25);
    Product("B", 6, 18);
    // B's date and A's last cost, set on file.
    {
      FileHandle h = company::Opened(kProductFile);
      char key[64] = {};
      TagProduct p{};
      ItemCodeForm(key, "B");
      ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &p, sizeof p), 0);
      p.lastPurchaseDate = c.lastPurchase;
      ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &p, sizeof p), 0);
      std::memset(key, 0, sizeof key);
      ItemCodeForm(key, "A");
      ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &p, sizeof p), 0);
      p.lastCost = 2.75;
      ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &p, sizeof p), 0);
    }
    ScreenRecorder keys("Enter Enter \"T\" Enter \"A\" Enter \"B\" Enter Enter \"R1\" Enter \"4\" Enter F10 Esc");
    Run();
    const std::vector<ProdTranRec> rows = Records();
    ASSERT_EQ(rows.size(), 2u) << keys.All();
    EXPECT_EQ(std::string(rows[0].TranNumber), "         1");
    EXPECT_EQ(std::string(rows[1].TranNumber), "         2");
    EXPECT_EQ(rows[0].TranType, '6');
    EXPECT_EQ(MemberBytes(rows[0].ProductCode), ItemCodeBytes("A"));
    EXPECT_DOUBLE_EQ(rows[0].Quantity, -4);
    EXPECT_DOUBLE_EQ(rows[0].Amount, -10);
    EXPECT_EQ(rows[1].TranType, '2');
    EXPECT_EQ(MemberBytes(rows[1].ProductCode), ItemCodeBytes("B"));
    EXPECT_DOUBLE_EQ(rows[1].Quantity, 4);
    EXPECT_DOUBLE_EQ(rows[1].Amount, 10);
    for (const ProdTranRec& r : rows) {
      EXPECT_EQ(r.GLFlag, 'N');
      EXPECT_EQ(r.Posted, 'Y');
      EXPECT_EQ(Trim(r.Account, 11), "1400");
    }
    EXPECT_TRUE(Headers().empty());
    EXPECT_TRUE(IALines().empty());
    const TagProduct fromA = Prod("A"), toB = Prod("B");
    EXPECT_DOUBLE_EQ(fromA.quantityOnHand, 6);
    EXPECT_DOUBLE_EQ(fromA.inventoryValue, 15);
    EXPECT_DOUBLE_EQ(fromA.averageCost, 2.5) << "the giving product keeps its average";
    EXPECT_DOUBLE_EQ(toB.quantityOnHand, 10);
    EXPECT_DOUBLE_EQ(toB.inventoryValue, 28);
    EXPECT_DOUBLE_EQ(toB.averageCost, 2.8);
    EXPECT_DOUBLE_EQ(toB.lastCost, c.lastCost);
  }
}

// A transfer refused for what is committed leaves both products free for
// the other stations while its refusal is still on screen.
TEST_F(InvTran, ARefusedTransferReleasesTheProducts) {
  Product("A", 10, 25, 8);
  Product("B", 6, 18);
  Peer station([](Peer& self) {
    HookRecorder keys("Enter Enter \"T\" Enter \"A\" Enter \"B\" Enter Enter \"R1\" Enter \"4\" Enter F10 Enter Esc Esc");
    keys.hookAt = 16;  // the refusal's box waits
    keys.hook = [&] {
      self.Send(PkScreenContains("not enough stock of this product") ? 'H' : 'X');
      self.Recv();
    };
    SharedStateGet()->command = kCmdInventoryTransactions;
    TransMenuDispatch("");
    return 0;
  });
  ASSERT_EQ(station.Recv(), 'H');
  {
    FileHandle h = company::Opened(kProductFile);
    for (const char* code : {"A", "B"}) {
      char key[64] = {};
      ItemCodeForm(key, code);
      TagProduct p{};
      EXPECT_EQ(NxRead(nx::kOpGetEqual + nx::kLockSingleNoWait, h.get(), key, &p, sizeof p), 0) << code;
      NxUnlock(nx::kOpUnlockAll, h.get(), 0);
    }
  }
  station.Send('R');
  EXPECT_EQ(station.Join(), 0);
  EXPECT_DOUBLE_EQ(Prod("A").quantityOnHand, 10);
  EXPECT_DOUBLE_EQ(Prod("B").quantityOnHand, 6);
}

TEST_F(InvTran, TheTransferRefusesTheSameProductDifferentMeasuresAndNoStock) {
  Product("A", 10, 25);
  Product("C", 10, 25, 0, 12, 1);
  TagProduct none{};
  ItemCodeForm(none.code, "S");
  none.productType = kProdTypeNonInventory;
  none.buyFraction = none.sellFraction = 1;
  none.activeFlag = kItemActive;
  Insert(kProductFile, none);
  const struct {
    const char* to;
    int message;
  } cases[] = {{"A", 1657}, {"C", 1661}, {"S", 1655}, {"ZZ", kMsgInvTranProductMissing}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    ScreenRecorder keys(std::string("Enter Enter \"T\" Enter \"A\" Enter \"") + c.to + "\" Enter Esc Esc Esc");
    Run();
    EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
  }
  EXPECT_TRUE(Records().empty());
}

TEST_F(InvTran, TheProposedNumberIsPeekedAndAcceptedAgain) {
  Counter(14);
  Product("A", 20, 40);
  ScreenRecorder keys("Enter Up Enter Esc");
  Run();
  EXPECT_TRUE(keys.Saw("15")) << keys.All();
  EXPECT_FALSE(keys.SawMessage(9751)) << "the number just proposed is taken again";
  EXPECT_EQ(CounterNow(), 14u) << "a proposal uses nothing up";

  // Another station stored the proposal's number: 1681.
  Stored("15", '1', 1, 2);
  ScreenRecorder used("Enter Esc Esc");
  Run();
  EXPECT_TRUE(used.SawMessage(1681)) << used.All();
  // A number neither on file nor proposed.
  ScreenRecorder unknown("\"77\" Enter Esc Esc");
  Run();
  EXPECT_TRUE(unknown.SawMessage(9751)) << unknown.All();
}

TEST_F(InvTran, ASaveSkipsNumbersStoredMeanwhile) {
  Product("A", 20, 40);
  // Enter past the account goes round to the number, which stays the
  // entry's own proposal.
  HookRecorder keys(New("I", "A", "\"10\" Enter \"3.00\" Enter \"5100\" Enter F10 Esc"));
  keys.hookAt = 3;
  keys.hook = [&] { Stored("1", '1', 1, 2); };
  Run();
  const std::vector<ProdTranRec> rows = Records();
  ASSERT_EQ(rows.size(), 2u) << keys.All();
  EXPECT_EQ(std::string(rows[1].TranNumber), "         2");
  EXPECT_EQ(std::string(rows[1].Description), "Item A");
  EXPECT_EQ(CounterNow(), 2u);
}

TEST_F(InvTran, SwitchingToTransferClearsTheEntryAndLocksTheInventoryAccount) {
  Product("A", 20, 40);
  FormProbe keys("Enter Enter \"I\" Enter \"A\" Enter Up Up \"T\" Enter Enter Enter Enter Enter Enter Enter Esc Esc");
  Run();
  EXPECT_TRUE(keys.Saw("From Item:")) << keys.All();
  EXPECT_TRUE(keys.Saw("1400"));
  EXPECT_TRUE(keys.Saw("Account 1400"));
  for (int f : keys.visited) EXPECT_NE(f, kInvTranAccount) << "the account is locked";
}

TEST_F(InvTran, AFailedRecordWriteLeavesEverythingAsBefore) {
  Product("A", 20, 40);
  Product("B", 6, 18);
  const std::string plain = New("I", "A", "\"10\" Enter \"3.00\" Enter \"5100\" Enter F10 Esc Esc");
  const std::string transfer = "Enter Enter \"T\" Enter \"A\" Enter \"B\" Enter Enter \"R1\" Enter \"4\" Enter F10 Esc Esc";
  for (const std::string& script : {plain, transfer}) {
    SCOPED_TRACE(script);
    NxFaultSet("ZORPRTD.DB", nx::kFaultWrite, 1, 18);
    ScreenRecorder keys(script);
    Run();
    NxFaultClear();
    EXPECT_TRUE(keys.SawMessage(kMsgInvTranNotSaved)) << keys.All();
    EXPECT_TRUE(ReportedOn(18, "ZORPRTD")) << Failures();
    EXPECT_DOUBLE_EQ(Prod("A").quantityOnHand, 20);
    EXPECT_DOUBLE_EQ(Prod("A").inventoryValue, 40);
    EXPECT_DOUBLE_EQ(Prod("B").quantityOnHand, 6);
    EXPECT_TRUE(Records().empty());
    EXPECT_TRUE(Headers().empty());
    EXPECT_TRUE(Lines().empty());
    EXPECT_DOUBLE_EQ(Acct("1400").balance, 0);
    EXPECT_EQ(CounterNow(), 0u);
  }
  // The products are free again: a save goes through.
  ScreenRecorder keys(plain);
  Run();
  EXPECT_DOUBLE_EQ(Prod("A").quantityOnHand, 30) << keys.All();
}

// Security is on and the audit trail is lost: the record cannot be audited,
// so nothing of the transaction is written, and the one report names the
// audit trail, not the product history.
TEST_F(InvTran, WithTheAuditTrailGoneASaveWritesNothingAndNamesOnlyIt) {
  Product("A", 20, 40);
  Product("B", 6, 18);
  auto files = [&] {
    return std::vector<std::string>{RecordBytes<TagProduct>(kProductFile),
                                    RecordBytes<ProdTranRec>(kProductHistoryFile),
                                    RecordBytes<TagGLHeader>(kGLHeaderFile), RecordBytes<TagLedgerDetail>(kGLLineFile),
                                    RecordBytes<TagAccount>(kAcctFile)};
  };
  const std::vector<std::string> before = files();
  AuditFileRemove();
  const struct {
    const char* name;
    std::string typed;
  } cases[] = {
      {"increase", New("I", "A", "\"10\" Enter \"3.00\" Enter \"5100\" Enter")},
      {"transfer", "Enter Enter \"T\" Enter \"A\" Enter \"B\" Enter Enter \"R1\" Enter \"4\" Enter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportsAfter keys(c.typed, "F10 Esc Esc");
    // As the menu runs it, without the company banner shown after.
    EXPECT_EQ(InvTranRun(""), 0);
    EXPECT_TRUE(keys.SawMessage(kMsgInvTranNotSaved)) << keys.All();
    EXPECT_EQ(ReportsNamed(), " status 12 on ZORAULG.DB") << keys.All();
    EXPECT_EQ(files(), before);
    EXPECT_EQ(CounterNow(), 0u);
  }
}

TEST_F(InvTran, TwoStationsSavingOnOneProductKeepBoth) {
  Product("A", 20, 40);
  const std::string script = New("I", "A", "\"5\" Enter \"3.00\" Enter \"5100\" Enter F10 Esc");
  ASSERT_TRUE(testproc::InProcesses(2, [&](int) {
    ScreenRecorder keys(script);
    SharedStateGet()->command = kCmdInventoryTransactions;
    TransMenuDispatch("");
    return keys.SawMessage(kMsgInvTranNotSaved) ? 1 : 0;
  }));
  EXPECT_DOUBLE_EQ(Prod("A").quantityOnHand, 30);
  EXPECT_DOUBLE_EQ(Prod("A").inventoryValue, 70);
  const std::vector<ProdTranRec> rows = Records();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(std::string(rows[0].TranNumber), std::string(rows[1].TranNumber));
  EXPECT_EQ(Headers().size(), 2u);
}

// What the fields and F10 refuse, each with its message.
TEST_F(InvTran, FieldsAndTheSaveRefuseWithTheirMessages) {
  Product("A", 20, 40);
  TagProduct none{};
  ItemCodeForm(none.code, "S");
  none.productType = kProdTypeNonInventory;
  none.buyFraction = none.sellFraction = 1;
  none.activeFlag = kItemActive;
  Insert(kProductFile, none);
  Product("DOZ", 24, 48, 0, 12, 12);
  const struct {
    const char* keys;
    int message;
  } cases[] = {
      {"Enter \"01/01/2030\" Enter Esc Esc Esc", 19},
      {"Enter Enter Enter Enter Esc Esc", 35},
      {"Enter Enter Enter \"NOPE\" Enter Esc Esc", kMsgInvTranProductMissing},
      {"Enter Enter Enter \"S\" Enter Esc Esc", 1655},
      {"Enter Enter Enter \"A\" Enter Enter Enter \"-1\" Enter Esc Esc", 487},
      {"Enter Enter Enter \"DOZ\" Enter Enter Enter \"1.12\" Enter Esc Esc", 9755},
      {"Enter Enter Enter \"A\" Enter Enter Enter \"1\" Enter \"-2\" Enter Esc Esc", 487},
      {"Enter Enter \"N\" Enter \"A\" Enter Enter Enter \"0\" Enter Esc Esc", 1793},
      {"Enter Enter Enter \"A\" Enter Enter Enter Enter Enter \"6900\" Enter Esc Esc", 145},
      {"Enter Enter Enter \"A\" Enter Enter Enter Enter Enter \"9999\" Enter Esc Esc", 69},
      {"Enter Enter Enter \"A\" Enter F10 Esc Esc", 291},
      {"Enter Enter Enter \"A\" Enter Enter Enter \"2\" Enter F10 Esc Esc", 27},
      {"Enter Enter \"N\" Enter \"A\" Enter Enter Enter F10 Esc Esc", 1793},
      {"Enter Enter \"T\" Enter \"A\" Enter Enter Enter Enter \"2\" F10 Esc Esc", 35},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ScreenRecorder keys(c.keys);
    Run();
    EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
  }
  EXPECT_TRUE(Records().empty());
  EXPECT_DOUBLE_EQ(Prod("A").quantityOnHand, 20);
}

// F5: the stored transactions on the number, the products (after the
// question of the list) on the item, the accounts on the account.
TEST_F(InvTran, ListsFillTheFieldTheyAreOpenedOn) {
  Product("A", 20, 40);
  Stored("1", '5', -5, -12.5);
  Counter(1);
  ScreenRecorder called("F5 Enter Esc");
  Run();
  EXPECT_TRUE(called.Saw("Decrease Quantity")) << called.All();
  EXPECT_TRUE(called.Saw("12.50"));
  ScreenRecorder picked("Enter Enter Enter F5 Enter Enter Enter Enter \"4\" Enter Enter F5 Enter F10 Esc");
  Run();
  ASSERT_EQ(Records().size(), 2u) << picked.All();
  const ProdTranRec saved = Records()[1];
  EXPECT_EQ(MemberBytes(saved.ProductCode), ItemCodeBytes("A"));
  EXPECT_FALSE(Trim(saved.Account, 11).empty());
}

// The second list of the question: a master item, then one of its products.
TEST_F(InvTran, AMasterItemsProductFillsTheItem) {
  Create({kMasterItemFile});
  TagMasterItem m{};
  MasterItemCodeForm(m.code, "MASTER");
  std::strcpy(m.description, "Widgets");
  Insert(kMasterItemFile, m);
  Product("A", 20, 40);
  ScreenRecorder keys("Enter Enter Enter F5 Right Enter Enter Enter Esc Esc Esc");
  Run();
  EXPECT_TRUE(keys.Saw("Widgets")) << keys.All();
  EXPECT_TRUE(keys.Saw("Description: Item A")) << keys.All();
}

// A record of this command that is not posted yet may be saved again: the
// stock it moved is taken back before the new figures go on, and the record
// keeps its number.
TEST_F(InvTran, SavingAStoredRecordAgainTakesBackWhatItMoved) {
  Product("A", 30, 70);
  Stored("4", '1', 10, 30);
  const ProdTranRec loaded = Changed("4", [](ProdTranRec& r) { r.Posted = 'N'; });
  company::OpenedFiles files({kProductHistoryFile, kProductFile, kAcctFile, kServiceFile, kGLHeaderFile, kGLLineFile,
                              kJournalFile});
  NxSetDefaults(files[0], kProdTranKeyTranNumber, -1);
  InterfacePref iface{};
  PkTextPadCopy(iface.accounts[kIfaceInventory], "1400", 10);
  AuditLog audit;
  InvTranWork work;
  work.handles = files.data();
  work.iface = &iface;
  work.audit = &audit;
  work.isNew = false;
  work.loaded = loaded;
  work.rec = loaded;
  work.rec.Quantity = 4;
  work.rec.Amount = 12;
  InvTranStored stored;
  ScreenRecorder keys;
  ASSERT_EQ(InvTranSavePlain(&work, &stored), 0) << keys.All();
  files.Close();
  const TagProduct a = Prod("A");
  EXPECT_DOUBLE_EQ(a.quantityOnHand, 24);
  EXPECT_DOUBLE_EQ(a.inventoryValue, 52);
  const std::vector<ProdTranRec> rows = Records();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::string(rows[0].TranNumber), "         4");
  EXPECT_DOUBLE_EQ(rows[0].Quantity, 4);
  EXPECT_EQ(rows[0].Posted, 'Y');
  EXPECT_EQ(CounterNow(), 0u) << "a stored record keeps its number";
}

TEST(InvTranRecord, StoredTypesShowTheirChoiceAndQuantitiesReadAsTyped) {
  const std::pair<char, int> choices[] = {{'1', 1}, {'2', 1}, {'3', 2}, {'5', 3}, {'6', 3},
                                          {'7', 4}, {'8', 5}, {'4', 1}, {0, 1}};
  for (const auto& [type, choice] : choices) EXPECT_EQ(ProdTranChoiceOf(type), choice) << type;
  EXPECT_FALSE(ProdTranTypeKnown('4'));
  EXPECT_TRUE(ProdTranStoredNegative('6'));
  EXPECT_FALSE(ProdTranStoredNegative('2'));
  EXPECT_DOUBLE_EQ(InvTranQtyAsTyped(38, 12), 3.02);
  EXPECT_DOUBLE_EQ(InvTranQtyAsTyped(-38, 12), -3.02);
  EXPECT_DOUBLE_EQ(InvTranQtyAsTyped(10, 1), 10);
  EXPECT_DOUBLE_EQ(InvTranAverageCost(70, 30, 1), 2.3333);
  EXPECT_DOUBLE_EQ(InvTranAverageCost(70, 30, 12), 28);
  EXPECT_DOUBLE_EQ(InvTranAverageCost(5, 0, 1), 0);
}

}  // namespace invtrantest
