// Bill-of-materials work files: fresh names in the data folder, the explosion
// of a bill for a quantity (available, short, left and the cost of every
// component) and of a recorded assembly transaction, and the failures that
// must leave no header behind.
#include "memberbytes.h"
#include "core/codekeys.h"
#include "reports/forms/bomwork.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "builders.h"
#include "company.h"
#include "core/auditlog.h"
#include "core/filehandle.h"
#include "core/syspref.h"
#include "doc_keys.h"
#include "docs/doc_session.h"
#include "itemcompany.h"
#include "posting/assembly/assembly_lines.h"
#include "records/systempref_record.h"
#include "syspreftyped.h"
#include "maint/product/product_screen.h"
#include "formtextout.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/bom_record.h"
#include "screens.h"

namespace bomwork_test {

class BomWork : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Bill Test Company");
    if (HasFatalFailure()) return;
    Costing('A');
  }
  void TearDown() override {
    if (work_.headerHandle || work_.componentHandle) BomWorkRemove(&work_);
    NxFaultClear();
    CompanyFolder::TearDown();
  }

  // The costing method typed on System Preferences.
  static void Costing(char method) { syspreftyped::Change({{kSysOptCostingMethod, method}}); }
  static std::string Text(double v) {
    char out[32];
    std::snprintf(out, sizeof out, "%.2f", v);
    return out;
  }
  // A product typed on its screen (standard cost 9, last cost 8, units per
  // buying measure), its stock a beginning balance of the amount at the
  // average cost (F7; no unit cost typed, so the last cost stays), and what
  // unposted assembly transactions hold of it.
  static void Put(const char* code, double onHand, double committed, double average, int16_t buy = 1) {
    std::vector<mastertyped::Typed> fields = {{kProdFieldStandardCost, "9"}, {kProdFieldLastCost, "8"}};
    if (buy != 1) fields.push_back({kProdFieldBuyFraction, std::to_string(buy)});
    mastertyped::Product(code, fields);
    if (onHand) {
      char key[kItemCodeSize] = {};
      ItemCodeForm(key, code);
      ProductScreen screen;
      const TagProduct stocked = mastertyped::SavedBy<TagProduct>(
          screen,
          std::string("\"") + code + "\" Enter F7 \"OPENING\" Enter \"" + Text(onHand) + "\" Enter Enter \"" +
              Text(onHand * average) + "\" Enter F10",
          kProductFile, key);
      EXPECT_DOUBLE_EQ(stocked.quantityOnHand, onHand) << code;
      EXPECT_DOUBLE_EQ(stocked.averageCost, average) << code;
      EXPECT_DOUBLE_EQ(stocked.lastCost, 8) << code;
    }
    if (committed) Held(code, committed);
  }
  // An assembly of its components' bill typed on the product screen.
  static void Assembly(const char* code, const std::vector<mastertyped::Component>& bill, int16_t buy = 1) {
    Put(code, 0, 0, 0, buy);
    if (!bill.empty()) mastertyped::Bill(code, bill);
  }
  // units of the product held by a build of as many holding assemblies
  // ("H" and its code, one of it each), saved unposted as the assembly
  // transactions command saves one.
  static void Held(const char* code, double units) {
    const std::string holder = std::string("H") + code;
    mastertyped::Product(holder.c_str(), {});
    mastertyped::Bill(holder.c_str(), {{code, "1"}});
    Saved(holder.c_str(), static_cast<int>(units), 1, "");
  }
  // A build of units of the assembly saved unposted as the assembly
  // transactions command saves one (units per measure as its product's,
  // the reference as typed). The header as stored.
  static TagAssmHeader Saved(const char* code, int units, int16_t buy, const char* reference) {
    company::OpenedFiles f(
        {kAssemblyFile, kAssemblyHeaderFile, kAssemblyLineFile, kProductFile, kServiceFile, kFileGnrl});
    const AssmTranFiles files{f[0], f[1], f[2], f[3], f[4], f[5]};
    char item[15] = {};
    ItemCodeForm(item, code);
    std::vector<AssmTranRow> rows;
    TagAssmHeader h{};
    EXPECT_EQ(AssmRowsBuild(files, item, units, kAssmDirectionAssemble, nullptr, &rows), 0);
    EXPECT_TRUE(AssmTranNumberNext(files.gnrl, true, h.TranNumber));
    std::memcpy(h.AssemblyCode, item, sizeof h.AssemblyCode);
    std::snprintf(h.Reference, sizeof h.Reference, "%s", reference);
    h.TranDate = 20240310;
    h.Direction = kAssmDirectionAssemble;
    h.Quantity = units;
    h.BuyFraction = buy;
    AuditLog audit;
    EXPECT_EQ(AssmTranSave(files, &audit, &h, rows, nullptr), 0);
    TagAssmHeader stored{};
    EXPECT_EQ(AssmHeaderRead(f[1], h.TranNumber, &stored), 0);
    return stored;
  }
  template <typename F>
  static void ChangeProduct(const char* code, F change) {
    char key[kItemCodeSize] = {};
    ItemCodeForm(key, code);
    FileHandle h;
    ASSERT_EQ(h.Open(kProductFile), 0);
    TagProduct p{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &p, sizeof p), 0);
    change(p);
    ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &p, sizeof p), 0);
  }
  // The golden bill: A at 1, B at 5 and the service S at 1 per assembly.
  void Golden() {
    Put("A", 10, 3, 2.50);
    Put("B", 4, 0, 1.00);
    mastertyped::Service("S", {{kServFieldDescription, "Labour"}, {kServFieldUnit, "HOUR"}, {kServFieldPrice, "3"}});
    Assembly("K", {{"A", "1"}, {"B", "5"}, {"S", "1"}});
  }
  void Select(const char* code, double quantity) {
    ASSERT_EQ(BomWorkCreate(&work_, dir_.c_str()), 1);
    ItemCodeForm(work_.assemblyCode, code);
    std::strcpy(work_.reference, "BUILD");
    work_.date = 20240315;
    work_.quantity = quantity;
  }
  // The records of a work file in the order they were written.
  template <typename T>
  static std::vector<T> Records(int16_t handle) {
    std::vector<T> out;
    T r{};
    char key[nx::kMaxKeyLength] = {};
    for (int st = NxRead(nx::kOpGetGreaterOrEqual, handle, key, &r, sizeof r); st == 0;
         st = NxRead(nx::kOpGetNext, handle, key, &r, sizeof r))
      out.push_back(r);
    return out;
  }
  std::vector<BomComponentWork> Components() { return Records<BomComponentWork>(work_.componentHandle); }
  std::vector<BomHeaderWork> Headers() { return Records<BomHeaderWork>(work_.headerHandle); }

  BomWorkFiles work_;
};

TEST_F(BomWork, FilesAreFreshInTheDataFolderAndGoAway) {
  BomWorkFiles second;
  ASSERT_EQ(BomWorkCreate(&work_, dir_.c_str()), 1);
  ASSERT_EQ(BomWorkCreate(&second, (" " + dir_ + " ").c_str()), 1);
  const std::string header = work_.headerPath, lines = work_.componentPath;
  EXPECT_EQ(header.rfind(dir_ + "/IF", 0), 0u) << header;
  EXPECT_EQ(header, lines + ".db");
  EXPECT_NE(header, second.headerPath);
  EXPECT_EQ(NxExists(header.c_str()), 0);
  EXPECT_EQ(NxExists(lines.c_str()), 0);
  EXPECT_EQ(BomWorkRemove(&work_), 1);
  EXPECT_EQ(BomWorkRemove(&second), 1);
  EXPECT_EQ(NxExists(header.c_str()), nx::kFileNotFound);
  EXPECT_EQ(NxExists(lines.c_str()), nx::kFileNotFound);
  EXPECT_FALSE(formtextout::WorkFilesLeft(dir_));
}

// The same name drawn twice: the second create finds the first's files and
// takes another name, leaving them alone.
TEST_F(BomWork, ANameTakenIsDrawnAgain) {
  BomWorkNamesSeed(7);
  ASSERT_EQ(BomWorkCreate(&work_, dir_.c_str()), 1);
  BomWorkFiles second;
  BomWorkNamesSeed(7);
  ASSERT_EQ(BomWorkCreate(&second, dir_.c_str()), 1);
  EXPECT_STRNE(second.headerPath, work_.headerPath);
  EXPECT_STRNE(second.componentPath, work_.componentPath);
  BomWorkRemove(&second);
  EXPECT_EQ(NxExists(work_.headerPath), 0) << "the first's files stay its own";
  EXPECT_EQ(NxExists(work_.componentPath), 0);
}

TEST_F(BomWork, AFolderWithoutADatabaseGivesNoWorkFiles) {
  ScreenRecorder screens({kPkKeyEnter, kPkKeyEnter});
  EXPECT_EQ(BomWorkCreate(&work_, (dir_ + "/missing").c_str()), 0);
  EXPECT_EQ(work_.headerHandle, 0);
  EXPECT_EQ(work_.headerPath[0], 0);
}

TEST_F(BomWork, ExplosionGolden) {
  Golden();
  ASSERT_NO_FATAL_FAILURE(Select("K", 2));
  ScreenRecorder screens;
  ASSERT_TRUE(BomExplodeProduct(&work_));
  EXPECT_EQ(screens.Waits(), 0u) << screens.All();
  const auto lines = Components();
  ASSERT_EQ(lines.size(), 3u);
  struct Want {
    const char* code;
    int16_t sequence;
    char flag;
    double available, needed, shortQty, left, amount;
  } want[] = {{"A", 0, 'N', 7, 2, 0, 5, 5.00}, {"B", 1, 'Y', 4, 10, 6, 0, 4.00}, {"S", 2, 0, 2, 2, 0, 0, 6.00}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(want[i].code);
    const TagAssmDetail& l = lines[i].line;
    EXPECT_EQ(MemberBytes(l.ComponentCode), ItemCodeBytes(want[i].code));
    EXPECT_EQ(MemberBytes(lines[i].product.code), ItemCodeBytes(want[i].code));
    EXPECT_EQ(l.TranNumber[0], 0);
    EXPECT_EQ(l.Sequence, want[i].sequence);
    EXPECT_EQ(l.ShortOverride, want[i].flag);
    EXPECT_DOUBLE_EQ(l.Available, want[i].available);
    EXPECT_DOUBLE_EQ(l.Needed, want[i].needed);
    EXPECT_DOUBLE_EQ(l.ShortQty, want[i].shortQty);
    EXPECT_DOUBLE_EQ(l.NewOnHand, want[i].left);
    EXPECT_DOUBLE_EQ(l.AmountShifted, want[i].amount);
    EXPECT_EQ(l.BuyFraction, 1);
  }
  EXPECT_STREQ(lines[2].product.description, "Labour");
  const auto headers = Headers();
  ASSERT_EQ(headers.size(), 1u);
  const TagAssmHeader& h = headers[0].header;
  EXPECT_EQ(MemberBytes(h.AssemblyCode), ItemCodeBytes("K"));
  EXPECT_STREQ(h.Reference, "BUILD");
  EXPECT_EQ(h.TranDate, 20240315);
  EXPECT_DOUBLE_EQ(h.Quantity, 2);
  EXPECT_DOUBLE_EQ(h.Amount, 15.00);
  EXPECT_EQ(h.BuyFraction, 1);
  EXPECT_EQ(MemberBytes(headers[0].product.code), ItemCodeBytes("K"));
}

TEST_F(BomWork, CostingAndStockEdges) {
  // Costing other than A, S, L is the average; on hand all committed is
  // nothing available; a unit factor of 0 costs as 1. An invoice of eight A
  // typed on the document window takes the five on hand and back-orders the
  // rest (no screen leaves less on hand than committed, as was once set here).
  Put("A", 5, 0, 4.00);
  // An open-item customer (its screen asks for terms and a tax code); the
  // document window asks for the cash account, a bank account.
  mastertyped::Accounts({{"1010", "Cash in bank", "A"}, {"2300", "Sales tax", "L"}});
  mastertyped::Terms("N30", "Net 30 days", 30);
  mastertyped::Tax("T0", "2300", "0");
  mastertyped::Customer("C1", {{kCVFieldName, "C1"}, {kCFieldControlAcct, "1200"}, {kCFieldTax, "T0"},
                               {kCFieldTerms, "N30"}});
  mastertyped::BankAccount("1010", 1);
  settingstyped::Interface({{kIfaceCash, "1010"}});
  {
    dockeys::DocKeys keys("Enter Enter \"C1\" Enter F10 " + dockeys::Row("A", 8) + " F10 F10 Esc Esc");
    EXPECT_EQ(DocEntrySession(kDocInvoice, {}), 1);
    ASSERT_EQ(All<TagBiPoHeader>(kDocInvoiceHeaderFile).size(), 1u) << keys.All();
  }
  {
    char key[kItemCodeSize] = {};
    ItemCodeForm(key, "A");
    const TagProduct a = ReadBack<TagProduct>(kProductFile, key, sizeof key);
    ASSERT_DOUBLE_EQ(a.quantityOnHand, 5);
    ASSERT_DOUBLE_EQ(a.quantityCommitted, 5);
  }
  Put("Z", 10, 0, 6.00);
  // A unit factor of 0 only an older file holds: the screen refuses it.
  ChangeProduct("Z", [](TagProduct& p) { p.buyFraction = 0; });
  Assembly("K", {{"A", "1"}, {"Z", "1"}});
  for (auto [costing, amount] : {std::pair{'X', 6.00}, {'S', 9.00}, {'L', 8.00}}) {
    SCOPED_TRACE(costing);
    // No screen takes a method other than A, S or L: an older file's.
    if (costing == 'X') {
      TagSystemPref pref = syspreftyped::Stored();
      pref.options[kSysOptCostingMethod] = costing;
      PutPref(kPrefKeySystem, &pref, sizeof pref);
      SysPrefLoad(0, nullptr);
    } else {
      Costing(costing);
    }
    ASSERT_NO_FATAL_FAILURE(Select("K", 1));
    ASSERT_TRUE(BomExplodeProduct(&work_));
    const auto lines = Components();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_DOUBLE_EQ(lines[0].line.Available, 0);
    EXPECT_EQ(lines[0].line.ShortOverride, 'Y');
    EXPECT_DOUBLE_EQ(lines[0].line.ShortQty, 1);
    EXPECT_DOUBLE_EQ(lines[0].line.AmountShifted, 0);
    EXPECT_DOUBLE_EQ(lines[1].line.AmountShifted, amount);
    EXPECT_DOUBLE_EQ(Headers().at(0).header.Amount, amount);
    BomWorkRemove(&work_);
  }
}

TEST_F(BomWork, ExplosionFailures) {
  Golden();
  Put("M", 0, 0, 0);
  {
    // No bill at or after the code: 87 and nothing written.
    ASSERT_NO_FATAL_FAILURE(Select("ZZ", 1));
    ScreenRecorder screens({kPkKeyEnter});
    EXPECT_FALSE(BomExplodeProduct(&work_));
    EXPECT_TRUE(screens.SawMessage(87)) << screens.All();
    EXPECT_TRUE(Headers().empty());
    EXPECT_TRUE(Components().empty());
    BomWorkRemove(&work_);
  }
  {
    // The first bill record at or after J is K's: a header, no components.
    ASSERT_NO_FATAL_FAILURE(Select("J", 1));
    ScreenRecorder screens({kPkKeyEnter});
    Put("J", 0, 0, 0);
    EXPECT_TRUE(BomExplodeProduct(&work_));
    EXPECT_EQ(Headers().size(), 1u);
    EXPECT_TRUE(Components().empty());
    BomWorkRemove(&work_);
  }
  {
    // A component neither product nor service: 293, no header.
    mastertyped::Bill("M", {{"A", "1"}});
    // A component gone from the files since, as an older file holds it: the
    // bill screen takes only products and services on file.
    Insert(kAssemblyFile, build::BomLine("M", 1, "GONE", 1));
    ASSERT_NO_FATAL_FAILURE(Select("M", 1));
    ScreenRecorder screens({kPkKeyEnter});
    EXPECT_FALSE(BomExplodeProduct(&work_));
    EXPECT_TRUE(screens.SawMessage(293)) << screens.All();
    EXPECT_TRUE(Headers().empty());
    BomWorkRemove(&work_);
  }
  {
    // A component that cannot be written fails the explosion: no header.
    ASSERT_NO_FATAL_FAILURE(Select("K", 1));
    const std::string name = work_.componentPath;
    NxFaultSet(name.substr(name.rfind('/') + 1).c_str(), nx::kFaultWrite, 2, 18);
    ScreenRecorder screens({kPkKeyEnter, kPkKeyEnter});
    EXPECT_FALSE(BomExplodeProduct(&work_));
    NxFaultClear();
    EXPECT_TRUE(Headers().empty());
    EXPECT_EQ(Components().size(), 1u);
  }
}

TEST_F(BomWork, TransactionLinesAreCopiedAsRecorded) {
  Golden();
  Assembly("F", {{"B", "1"}, {"S", "1"}}, 4);
  // A build of three F recorded; since then another build holds two of B:
  // the lines' figures are copied as recorded, not worked out again.
  const TagAssmHeader h = Saved("F", 3, 4, "REC");
  const std::vector<TagAssmDetail> recorded = All<TagAssmDetail>(kAssemblyLineFile);
  Held("B", 2);
  auto line = [&](const char* code) {
    for (const TagAssmDetail& d : recorded)
      if (std::memcmp(d.TranNumber, h.TranNumber, sizeof h.TranNumber) == 0 &&
          MemberBytes(d.ComponentCode) == ItemCodeBytes(code))
        return d;
    ADD_FAILURE() << "no recorded line of " << code;
    return TagAssmDetail{};
  };
  const TagAssmDetail b = line("B");
  ASSERT_EQ(BomWorkCreate(&work_, dir_.c_str()), 1);
  std::memcpy(work_.header.header.TranNumber, h.TranNumber, sizeof h.TranNumber);
  ASSERT_TRUE(BomExplodeTransaction(&work_));
  auto lines = Components();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(MemberBytes(lines[0].line.ComponentCode), ItemCodeBytes("B"));
  EXPECT_DOUBLE_EQ(lines[0].line.Available, b.Available);
  EXPECT_DOUBLE_EQ(lines[0].line.Needed, b.Needed);
  EXPECT_DOUBLE_EQ(lines[0].line.AmountShifted, b.AmountShifted);
  EXPECT_EQ(lines[0].line.ShortOverride, b.ShortOverride);
  EXPECT_DOUBLE_EQ(b.Available, 4) << "B's stock when it was recorded";
  EXPECT_EQ(MemberBytes(lines[1].product.code), ItemCodeBytes("S"));
  auto headers = Headers();
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_STREQ(headers[0].header.Reference, "REC");
  EXPECT_DOUBLE_EQ(headers[0].header.Quantity, 12) << "three of four units each";
  EXPECT_DOUBLE_EQ(headers[0].header.Amount, h.Amount);
  EXPECT_EQ(headers[0].header.BuyFraction, 4);
  BomWorkRemove(&work_);

  // The caller's header is used as given, ZORASTH never read.
  ASSERT_EQ(BomWorkCreate(&work_, dir_.c_str()), 1);
  TagAssmHeader caller = h;
  std::strcpy(caller.Reference, "MEMORY");
  caller.Quantity = 1;
  work_.header.header = caller;
  NxFaultSet("ZORASTH", nx::kFaultRead, 1, 18);
  ASSERT_TRUE(BomExplodeTransaction(&work_));
  NxFaultClear();
  headers = Headers();
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_STREQ(headers[0].header.Reference, "MEMORY");
  EXPECT_DOUBLE_EQ(headers[0].header.Quantity, 4);
  EXPECT_EQ(Components().size(), 2u);
  BomWorkRemove(&work_);

  // No such transaction: 87, nothing written.
  ASSERT_EQ(BomWorkCreate(&work_, dir_.c_str()), 1);
  AssmTranNumberForm("99", work_.header.header.TranNumber);
  ScreenRecorder screens({kPkKeyEnter});
  EXPECT_FALSE(BomExplodeTransaction(&work_));
  EXPECT_TRUE(screens.SawMessage(87));
  EXPECT_TRUE(Headers().empty());
}

TEST(BomServiceForm, FieldsMoveIntoTheProductForm) {
  ServiceRec s{};
  ItemCodeForm(s.code, "S");
  std::strcpy(s.description, "Labour");
  std::strcpy(s.sellMeasure, "HOUR");
  TaxCodeForm(s.taxCode1, "T1");
  TaxCodeForm(s.taxCode2, "T2");
  s.taxableFlag = 'Y';
  s.unitsCount = 3;
  s.lastSaleDate = 20240101;
  s.retailPrice = 3;
  s.wholesalePrice = 2;
  s.historyAmounts[4] = 5;
  s.historyQuantities[1] = 6;
  TagProduct p;
  std::memset(static_cast<void*>(&p), 0x55, sizeof p);
  BomServiceAsProduct(s, &p);
  EXPECT_EQ(MemberBytes(p.code), ItemCodeBytes("S"));
  EXPECT_STREQ(p.description, "Labour");
  EXPECT_STREQ(p.sellMeasure, "HOUR");
  EXPECT_STREQ(p.buyMeasure, "HOUR");
  EXPECT_EQ(MemberBytes(p.taxCode1), MemberBytes(s.taxCode1));
  EXPECT_EQ(MemberBytes(p.taxCode2), MemberBytes(s.taxCode2));
  EXPECT_EQ(p.taxableFlag, 'Y');
  EXPECT_EQ(p.buyFraction, 3);
  EXPECT_EQ(p.sellFraction, 3);
  EXPECT_EQ(p.lastSaleDate, 20240101);
  EXPECT_DOUBLE_EQ(p.salesPrice, 3);
  EXPECT_DOUBLE_EQ(p.wholesalePrice, 2);
  EXPECT_DOUBLE_EQ(p.historySales[4], 5);
  EXPECT_DOUBLE_EQ(p.historyQtySold[1], 6);
  EXPECT_DOUBLE_EQ(p.quantityOnHand, 0);
  EXPECT_EQ(p.assemblyFlag, 0);
}

}  // namespace bomwork_test
