// Assembly posting: the checks, the component and assembled-product updates
// with their history rows, and the "AS" summary entry, driven in the order
// of the on-the-fly assembly posting inside one record-manager transaction.
#include "memberbytes.h"
#include "core/codekeys.h"
#include "posting/assembly/assembly_post.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/txnscope.h"
#include "glpost_company.h"
#include "posting/ledger/glpost.h"
#include "posting/documents/prodhist.h"
#include "records/interfacepref_record.h"
#include "records/prodtran_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"

namespace assembly_post_test {

using glposttest::GLPostFolder;

PeriodInfo March2024() {
  PeriodInfo p{};
  p.start = 20240301;
  p.end = 20240331;
  p.index = 2;
  p.number = 3;
  return p;
}

TagProduct Product(const char* code, int16_t unitsPerItem, double onHand, double value) {
  TagProduct p{};
  ProdInitRecord(&p);
  ItemCodeForm(p.code, code);
  p.buyFraction = unitsPerItem;
  p.quantityOnHand = onHand;
  p.quantityCommitted = onHand;
  p.inventoryValue = value;
  DepartmentCodeForm(p.departmentCode, "D1");
  return p;
}

struct Posted {
  std::string account;
  char side;
  double amount;
  bool operator==(const Posted& o) const {
    return account == o.account && side == o.side && std::fabs(amount - o.amount) < 0.005;
  }
};
std::ostream& operator<<(std::ostream& os, const Posted& p) {
  return os << p.account << ' ' << p.side << ' ' << p.amount;
}

class AssmPost : public GLPostFolder {
 protected:
  void SetUp() override {
    GLPostFolder::SetUp();
    if (HasFatalFailure()) return;
    Create({kProductFile, kServiceFile, kAssemblyLineFile, kAssemblyHeaderFile, kProductHistoryFile});
    if (HasFatalFailure()) return;
    TransInfoPref info{};
    std::memcpy(info.key, kPrefKeyTransInfo, sizeof info.key);
    PutPref(kPrefKeyTransInfo, &info, sizeof info);
    SystemOptions({{kSysOptProductHistory, 'Y'}});
    std::memcpy(iface_.key, kPrefKeyInterface, sizeof iface_.key);
    PkTextPadCopy(iface_.accounts[kAssmInventorySlot], "1400", 10);
    PkTextPadCopy(iface_.accounts[kAssmServiceSlot], "4900", 10);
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

  void PutProduct(const TagProduct& p) {
    TagProduct copy = p;
    ASSERT_EQ(NxWrite(nx::kOpInsert, products_.get(), nullptr, &copy, sizeof copy), 0);
  }
  void PutService(const char* code) {
    ServiceRec s{};
    ItemCodeForm(s.code, code);
    DepartmentCodeForm(s.departmentCode, "SV");
    ASSERT_EQ(NxWrite(nx::kOpInsert, services_.get(), nullptr, &s, sizeof s), 0);
  }
  TagAssmHeader PutHeader(const char* number, const char* product, double qty, double value, char dir = 'A') {
    TagAssmHeader h{};
    std::strcpy(h.TranNumber, number);
    ItemCodeForm(h.AssemblyCode, product);
    std::strcpy(h.Reference, "Build kits");
    h.TranDate = 20240310;
    h.PeriodDate = 20240301;
    h.PostedFlag = 'N';
    h.DeletedFlag = 'N';
    h.Quantity = qty;
    h.Amount = value;
    h.BuyFraction = 1;
    h.Direction = dir;
    EXPECT_EQ(NxWrite(nx::kOpInsert, asmHeaders_.get(), nullptr, &h, sizeof h), 0);
    return h;
  }
  void PutLine(const char* number, int16_t seq, const char* item, double qty, double value, char dir = 'A',
               double shortQty = 0, char override = 'N') {
    TagAssmDetail d{};
    std::strcpy(d.TranNumber, number);
    d.Sequence = seq;
    ItemCodeForm(d.ComponentCode, item);
    d.ShortOverride = override;
    d.Direction = dir;
    d.Needed = qty;
    d.ShortQty = shortQty;
    d.AmountShifted = value;
    d.BuyFraction = 1;
    ASSERT_EQ(NxWrite(nx::kOpInsert, asmLines_.get(), nullptr, &d, sizeof d), 0);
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
  std::vector<Posted> EntryLines() {
    std::vector<Posted> out;
    for (const TagLedgerDetail& d : All<TagLedgerDetail>(kGLLineFile)) {
      std::string account(d.account, strnlen(d.account, sizeof d.account));
      while (!account.empty() && account.back() == ' ') account.pop_back();
      out.push_back({account, d.side, d.amount});
    }
    return out;
  }

  // The on-the-fly posting's calling order, all in one transaction. 0 when
  // posted, else the step that stopped it.
  int Post(const char* number, int32_t mode = 0) {
    TxnScope txn(kAssemblyHeaderFile);
    if (txn.Begin()) return 100;
    PeriodInfo period = March2024();
    PostResult r{};
    char key[256] = {};
    std::strcpy(key, number);
    TagAssmHeader header{};
    if (PostGetNextUnposted('N', nx::kOpGetEqual, asmHeaders_.get(), kAssemblyHeaderFile, key, &header, &period, &r))
      return 1;
    TagAccount acct{};
    if (InterfaceAcctsVerify(1, acct_.get(), &acct, &iface_, &r, kAssmInventorySlot, -1)) return 2;
    int32_t serviceChecked = 0;
    if (Verify(number, &serviceChecked, &r)) return 3;
    TagGLHeader gl{};
    AssmGLHeaderInit(header.Reference, header.TranDate, &gl);
    if (PostJournalNextNumber(jrnl_.get(), gl.journalCode, gl.transNumber, &r)) return 4;
    if (PostGLHeaderInsert(headers_.get(), &gl, &r)) return 5;
    double services = 0;
    if (AssmPostItems(mode, asmLines_.get(), products_.get(), services_.get(), &services, &header, &r)) return 6;
    TagProduct assembled{};
    if (PostReadRecord(products_.get(), kProductFile, header.AssemblyCode, &assembled, &r)) return 7;
    if (AssmProdUpdate(products_.get(), &assembled, &header)) return 8;
    header.PostedFlag = 'Y';
    TagAssmHeader current{};
    if (NxRead(nx::kOpGetEqual, asmHeaders_.get(), key, &current, sizeof current) ||
        NxWrite(nx::kOpUpdate, asmHeaders_.get(), nullptr, &header, sizeof header))
      return 9;
    if (AssmGLLinesWrite(lines_.get(), services, header.Amount - services, &iface_, &gl, &r)) return 10;
    double debits = 0, credits = 0;
    if (PostGLToAccounts(headers_.get(), lines_.get(), acct_.get(), &debits, &credits, &period, &gl, &r, 0)) return 11;
    return txn.Commit() ? 12 : 0;
  }

  InterfacePref iface_{};
  FileHandle products_, services_, asmLines_, asmHeaders_;
};

TEST_F(AssmPost, AssemblyPostsProductsHistoryAndTheSummaryEntry) {
  PutProduct(Product("KIT", 4, 0, 0));
  PutProduct(Product("BOLT", 1, 10, 100));
  PutService("LABOR");
  PutHeader("A1", "KIT", 2, 100);
  PutLine("A1", 1, "BOLT", 3, 30);
  PutLine("A1", 2, "LABOR", 1, 15);

  ASSERT_EQ(Post("A1"), 0) << recorder_.All();

  TagProduct kit = Prod("KIT"), bolt = Prod("BOLT");
  EXPECT_DOUBLE_EQ(kit.quantityOnHand, 8.0);
  EXPECT_DOUBLE_EQ(kit.inventoryValue, 100.0);
  EXPECT_DOUBLE_EQ(kit.averageCost, 50.0);  // per buying measure of 4
  EXPECT_DOUBLE_EQ(kit.lastCost, 50.0);
  EXPECT_EQ(kit.lastPurchaseDate, 20240310);
  EXPECT_DOUBLE_EQ(bolt.quantityOnHand, 7.0);
  EXPECT_DOUBLE_EQ(bolt.quantityCommitted, 7.0);
  EXPECT_DOUBLE_EQ(bolt.inventoryValue, 70.0);

  std::vector<ProdTranRec> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  const ProdTranRec& out = rows[0];  // BOLT sorts first
  const ProdTranRec& in = rows[1];
  EXPECT_EQ(MemberBytes(out.ProductCode), ItemCodeBytes("BOLT"));
  EXPECT_EQ(out.TranType, '5');
  EXPECT_DOUBLE_EQ(out.Quantity, -3.0);
  EXPECT_DOUBLE_EQ(out.Amount, -30.0);
  EXPECT_DOUBLE_EQ(out.UnitCost, 10.0);
  EXPECT_EQ(MemberBytes(in.ProductCode), ItemCodeBytes("KIT"));
  EXPECT_EQ(in.TranType, '1');
  EXPECT_DOUBLE_EQ(in.Quantity, 8.0);
  EXPECT_DOUBLE_EQ(in.Amount, 100.0);
  EXPECT_DOUBLE_EQ(in.UnitCost, 50.0);
  EXPECT_DOUBLE_EQ(in.QtyAsTyped, 2.0);
  EXPECT_EQ(in.BuyFraction, 4);
  for (const ProdTranRec& r : rows) {
    EXPECT_EQ(r.Origin, 'A');
    EXPECT_EQ(r.Status, 'A');
    EXPECT_EQ(r.SourceKind, 'P');
    EXPECT_EQ(r.TranDate, 20240310);
    EXPECT_EQ(r.PeriodDate, 20240301);
    EXPECT_STREQ(reinterpret_cast<const char*>(r.AssmReference), "A1");
    EXPECT_STREQ(r.Reference, "Build kits");
    EXPECT_EQ(r.Posted, 'Y');
  }

  EXPECT_EQ(EntryLines(), (std::vector<Posted>{{"1400", 'D', 100.0}, {"4900", 'C', 15.0}, {"1400", 'C', 85.0}}));
  TagGLHeader gl{};
  ASSERT_TRUE(Stored("AS", 1, &gl));
  EXPECT_EQ(gl.postedFlag, 'Y');
  EXPECT_STREQ(gl.reference, "Build kits");
  EXPECT_DOUBLE_EQ(Get("4900").yearCredits, 15.0);
  char key[256] = "A1";
  TagAssmHeader h{};
  ASSERT_EQ(NxRead(nx::kOpGetEqual, asmHeaders_.get(), key, &h, sizeof h), 0);
  EXPECT_EQ(h.PostedFlag, 'Y');
}

TEST_F(AssmPost, WithoutAServiceTheEntryHasTwoLines) {
  PutProduct(Product("KIT", 1, 0, 0));
  PutProduct(Product("BOLT", 1, 10, 100));
  PutHeader("A2", "KIT", 1, 30);
  PutLine("A2", 1, "BOLT", 3, 30);
  ASSERT_EQ(Post("A2"), 0) << recorder_.All();
  EXPECT_EQ(EntryLines(), (std::vector<Posted>{{"1400", 'D', 30.0}, {"1400", 'C', 30.0}}));
}

TEST_F(AssmPost, AFailedProductUpdateLeavesEverythingAsItWas) {
  PutProduct(Product("KIT", 4, 1, 10));
  PutProduct(Product("BOLT", 1, 10, 100));
  PutService("LABOR");
  PutHeader("A1", "KIT", 2, 100);
  PutLine("A1", 1, "BOLT", 3, 30);
  PutLine("A1", 2, "LABOR", 1, 15);
  const std::vector<TagProduct> before = All<TagProduct>(kProductFile);

  // The second product write is the assembled product's.
  ASSERT_EQ(NxFaultSet("ZORPROD.DB", nx::kFaultWrite, 2, nx::kDiskFull), 0);
  EXPECT_EQ(Post("A1"), 8);
  NxFaultClear();

  const std::vector<TagProduct> after = All<TagProduct>(kProductFile);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i)
    EXPECT_EQ(std::memcmp(&after[i], &before[i], sizeof after[i]), 0) << after[i].code;
  EXPECT_TRUE(Rows().empty());
  EXPECT_TRUE(EntryLines().empty());
  TagGLHeader gl{};
  EXPECT_FALSE(Stored("AS", 1, &gl));
  char key[256] = "A1";
  TagAssmHeader h{};
  ASSERT_EQ(NxRead(nx::kOpGetEqual, asmHeaders_.get(), key, &h, sizeof h), 0);
  EXPECT_EQ(h.PostedFlag, 'N');

  // Nothing was taken: posting again gives the first numbers.
  ASSERT_EQ(Post("A1"), 0) << recorder_.All();
  EXPECT_TRUE(Stored("AS", 1, &gl));
  EXPECT_STREQ(Rows().at(0).TranNumber, "         1");
}

TEST_F(AssmPost, ChecksStopOnBadLines) {
  PutProduct(Product("KIT", 1, 0, 0));
  PutProduct(Product("BOLT", 1, 10, 100));
  PutService("LABOR");
  PostResult r{};
  int32_t serviceChecked = -1;

  EXPECT_EQ(Verify("NONE", &serviceChecked, &r), 2);

  PutLine("A3", 1, "BOLT", 3, 30);
  PutLine("A3", 2, "GHOST", 1, 5);
  recorder_.Clear();
  EXPECT_EQ(Verify("A3", &serviceChecked, &r), 1);
  EXPECT_TRUE(recorder_.SawMessage(kMsgAssmItemMissing)) << recorder_.All();
  {
    ScreenRecorder goOn("Enter");  // Continue: the problem is noted and the check goes on
    EXPECT_EQ(Verify("A3", &serviceChecked, &r), 2);
    EXPECT_EQ(goOn.KeysLeft(), 0u);
  }
  double services = 0;
  TagAssmHeader h = PutHeader("A3", "KIT", 1, 35);
  recorder_.Clear();
  EXPECT_EQ(AssmPostItems(0, asmLines_.get(), products_.get(), services_.get(), &services, &h, &r), 1);
  EXPECT_TRUE(recorder_.SawMessage(kMsgAssmItemMissing));
  EXPECT_DOUBLE_EQ(Prod("BOLT").quantityOnHand, 10.0) << "the lines before are not kept";
  EXPECT_TRUE(Rows().empty());

  PutLine("A4", 1, "BOLT", 3, 30, 'A', 2.0, 'N');  // short, not overridden
  recorder_.Clear();
  EXPECT_EQ(Verify("A4", &serviceChecked, &r), 1);
  EXPECT_TRUE(recorder_.SawMessage(kMsgAssmShort));

  PutLine("A5", 1, "LABOR", 1, 5);
  std::memset(iface_.accounts[kAssmServiceSlot], 0, sizeof iface_.accounts[0]);
  PkTextPadCopy(iface_.accounts[kAssmServiceSlot], "4999", 10);
  recorder_.Clear();
  EXPECT_EQ(Verify("A5", &serviceChecked, &r), 1);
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TagProduct p = Product("BOLT", 2, 10, 100);
    TagAssmDetail line{};
    ItemCodeForm(line.ComponentCode, "BOLT");
    line.Direction = c.direction;
    line.ShortOverride = c.override;
    line.ShortQty = c.shortQty;
    line.Needed = 4;
    line.AmountShifted = 40;
    TagAssmHeader h{};
    std::strcpy(h.TranNumber, "A9");
    PutProduct(p);
    TagProduct read = Prod("BOLT");
    ASSERT_EQ(AssmComponentUpdate(c.mode, products_.get(), &read, &line, &h), 0);
    TagProduct stored = Prod("BOLT");
    EXPECT_DOUBLE_EQ(stored.quantityOnHand, c.onHand);
    EXPECT_DOUBLE_EQ(stored.quantityCommitted, c.committed);
    EXPECT_DOUBLE_EQ(stored.inventoryValue, c.value);
    if (c.direction != 'A') {
      EXPECT_DOUBLE_EQ(stored.averageCost, 20.0);  // 140 / (14 / 2)
    }
    std::vector<ProdTranRec> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].TranType, c.type);
    EXPECT_DOUBLE_EQ(rows[0].Quantity, c.type == '5' ? -4.0 : 4.0);
    EXPECT_DOUBLE_EQ(rows[0].UnitCost, 20.0);  // per buying measure of 2
    ASSERT_EQ(NxWrite(nx::kOpDelete, products_.get(), nullptr, &stored, sizeof stored), 0);
    ProdHistDelete("BOLT", -1);
  }
}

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
  std::memcpy(h.transNumber, "         7", 11);
  TagLedgerDetail d;
  std::memset(&d, 0x55, sizeof d);
  EXPECT_EQ(AssmGLLineBuild('C', "1400", 12.5, &d, &h), 0);
  EXPECT_EQ(std::memcmp(d.journalCode, h.journalCode, kGLTranKeySize), 0);
  EXPECT_STREQ(d.account, "1400      ") << "the account in its key form";
  EXPECT_STREQ(d.description, "Summary Assembly Post");
  EXPECT_EQ(d.side, 'C');
  EXPECT_DOUBLE_EQ(d.amount, 12.5);
  EXPECT_EQ(d.date, 20240310);
  EXPECT_EQ(d.registerKey, 0);
}

}  // namespace assembly_post_test
