// The on-the-fly assembly company, headless: products P (an assembly of 3 C
// and a service S, four to the buying measure) and Q (of 3 C), components C
// and D with stock and cost, the inventory and service interface accounts
// and journal AS; the screen run as the document lines call it, and a
// failed posting retried. The items, their stock and bills are typed on
// their screens.
#pragma once
#include "bookscheck.h"
#include "core/codekeys.h"
#include "inventory/assembly_fly_screen.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>
#include "mastertyped.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "records/acctnumber.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "corefiles.h"
#include "docs/doc_guards.h"
#include "formtextout.h"
#include "glcompany.h"
#include "inventory/assembly_screen.h"
#include "journalcompany.h"
#include "layoutcheck.h"
#include "memberbytes.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "peer.h"
#include "posting/assembly/assembly_fly.h"
#include "records/assembly_record.h"
#include "records/bom_record.h"
#include "records/interfacepref_record.h"
#include "records/journal_record.h"
#include "records/prodtran_record.h"
#include "records/systempref_record.h"
#include "screens.h"

namespace assemblyflytest {

using journaltest::Trim;

inline constexpr int kInventorySlot = 3;
inline constexpr int kServiceSlot = 11;

using Posted = gltest::Line;

class AssemblyFly : public journaltest::JournalCompany {
 protected:
  void SetUp() override {
    JournalSetUp(
        {.accounts = {{"1400", "1900", '2', kAcctTypeAsset, 'D'},
                      {"6100", "6900", '2', kAcctTypeExpense, 'D'},
                      {"4000", "", '1', kAcctTypeRevenue, 'D'},
                      {"5000", "", '1', kAcctTypeExpense, 'D'}},
         .counter = 0,
         .interfaceAccounts = false,
         .postAtOnce = false});
    if (HasFatalFailure()) return;
    // Product history is turned on after the opening stock is entered: the
    // opening balances leave no history rows.
    TypedOptions({{kSysOptProductHistory, 'N'}});
    Interface("1400", "6100");
    TypedJournal("AS", 0);
    mastertyped::Product("P", {{kProdFieldDescription, "Item P"}, {kProdFieldBuyFraction, "4"},
                               {kProdFieldSellFraction, "4"}});
    for (const char* code : {"C", "D", "Q"}) mastertyped::Product(code, {{kProdFieldDescription, std::string("Item ") + code}});
    ASSERT_DOUBLE_EQ(mastertyped::Stock("C", "10", "10").averageCost, 10.00);
    ASSERT_DOUBLE_EQ(mastertyped::Stock("D", "5", "2").inventoryValue, 10.00);
    ASSERT_DOUBLE_EQ(mastertyped::Service("S", {{kServFieldDescription, "Service S"}, {kServFieldPrice, "15"}}).retailPrice,
                     15.00);
    mastertyped::Bill("P", {{"C", "3"}, {"S", "1"}});
    mastertyped::Bill("Q", {{"C", "3"}});
    ASSERT_EQ(All<BomComponentRec>(kAssemblyFile).size(), 3u);
    ASSERT_EQ(Prod("P").assemblyFlag, 'Y');
    TypedOptions({{kSysOptProductHistory, 'Y'}});
    setupLines_ = Lines();
    setupHeaders_ = Headers().size();
    corefiles::Reports().clear();
    ASSERT_EQ(products_.Open(kProductFile), 0);
    ASSERT_EQ(services_.Open(kServiceFile), 0);
  }
  // Every walk leaves the books agreeing.
  void TearDown() override {
    products_.Close();
    services_.Close();
    NxFaultClear();
    JournalCompany::TearDown();
  }

  // The inventory and service accounts (blank: none); the sales accounts
  // the product screen asks for.
  void Interface(const char* inventory, const char* service) {
    TypedInterface({{kInventorySlot, inventory},
                    {kIfaceCostOfSales, "5000"},
                    {kIfaceSales, "4000"},
                    {kIfaceSalesReturns, "4000"},
                    {kServiceSlot, service}});
  }
  // A product that is not an assembly's yet typed into its bill, then made
  // non-inventory on its screen, as the bill refuses a non-inventory one.
  void NonInventoryComponent(const char* assembly, const char* code) {
    mastertyped::Product(code, {{kProdFieldDescription, std::string("Item ") + code}});
    mastertyped::Bill(assembly, {{code, "1"}});
    ASSERT_EQ(mastertyped::Product(code, {{kProdFieldType, "I"}}).productType, kProdTypeNonInventory);
  }
  TagProduct Prod(const char* code) {
    for (const TagProduct& p : All<TagProduct>(kProductFile))
      if (MemberBytes(p.code) == ItemCodeBytes(code)) return p;
    ADD_FAILURE() << "no product " << code;
    return TagProduct{};
  }
  std::vector<TagAssmHeader> AssmHeaders() { return All<TagAssmHeader>(kAssemblyHeaderFile); }
  std::vector<TagAssmDetail> AssmLines() { return All<TagAssmDetail>(kAssemblyLineFile); }
  // The ledger lines written since the set-up (its opening stock's entries).
  std::vector<Posted> EntryLines() {
    std::vector<Posted> out;
    for (const TagLedgerDetail& d : Lines())
      if (std::none_of(setupLines_.begin(), setupLines_.end(),
                       [&](const TagLedgerDetail& s) { return std::memcmp(&s, &d, sizeof d) == 0; }))
        out.push_back({Trim(d.account, sizeof d.account), d.side, d.amount});
    return out;
  }

  // The screen as the lines page calls it, for the line's product.
  int Run(const char* code = "P") {
    std::memset(&line_, 0, sizeof line_);
    ItemCodeForm(line_.code, code);
    std::memcpy(number_, "unchanged", 10);
    return AssemblyFlyTranEntry(&line_, products_.get(), services_.get(), journaltest::kToday, number_);
  }
  // The product checked, a reference, the quantity and the build; then keys in the list.
  static std::string Build(int quantity, const std::string& list) {
    return "Enter \"KIT\" Enter \"" + std::to_string(quantity) + "\" Enter " + list;
  }

  void FailedPostingThenRetry(const char* file, int nth);
  // Another unposted transaction, the one a walk past this screen's would
  // find: a build of one Q saved on the assembly transactions screen.
  void OtherUnposted() {
    ScreenRecorder keys("Enter \"BUILD\" Enter Enter Enter \"Q\" Enter \"1\" Enter F10 Esc");
    EXPECT_EQ(AssemblyTranEntry(), 0);
    const auto headers = AssmHeaders();
    ASSERT_EQ(headers.size(), 1u) << Failures() << keys.All();
    ASSERT_EQ(headers[0].PostedFlag, 'N');
  }
  // The transaction of the assembled product code, as stored.
  TagAssmHeader HeaderOf(const char* code) {
    for (const TagAssmHeader& h : AssmHeaders())
      if (MemberBytes(h.AssemblyCode) == ItemCodeBytes(code)) return h;
    ADD_FAILURE() << "no transaction of " << code;
    return TagAssmHeader{};
  }

  FileHandle products_, services_;
  std::vector<TagLedgerDetail> setupLines_;
  size_t setupHeaders_ = 0;
  TagProduct line_{};
  char number_[kAssmTranNumberSize] = {};
};


// A failure inside the posting leaves every file as before; F10 again posts
// this transaction and not the other unposted one the walk would find next.
inline void AssemblyFly::FailedPostingThenRetry(const char* file, int nth) {
  OtherUnposted();
  if (HasFatalFailure()) return;

  std::vector<TagProduct> before, after;
  size_t historyBefore = 0, historyAfter = 99, glAfter = 99;
  bool armed = false, looked = false;
  char postedAfter = 0;
  FormProbe keys(Build(1, "F10 Enter Enter F10 Enter"));
  keys.probe = [&](int, TagForm* form) {
    if (form->mode != 2) return;
    if (!armed) {
      armed = true;
      before = All<TagProduct>(kProductFile);
      historyBefore = All<ProdTranRec>(kProductHistoryFile).size();
      NxFaultSet(file, nx::kFaultWrite, nth, nx::kDiskFull);
    } else if (!looked) {
      looked = true;
      NxFaultClear();
      after = All<TagProduct>(kProductFile);
      historyAfter = All<ProdTranRec>(kProductHistoryFile).size();
      glAfter = Headers().size() + Lines().size();
      postedAfter = HeaderOf("P").PostedFlag;
    }
  };
  Run();
  NxFaultClear();
  ASSERT_TRUE(looked) << keys.All();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i)
    EXPECT_EQ(std::memcmp(&after[i], &before[i], sizeof after[i]), 0) << after[i].code;
  EXPECT_EQ(historyAfter, historyBefore);
  EXPECT_EQ(glAfter, setupHeaders_ + setupLines_.size());
  EXPECT_EQ(postedAfter, 'N');
  ASSERT_EQ(AssmHeaders().size(), 2u) << keys.All();
  const TagAssmHeader mine = HeaderOf("P");
  EXPECT_EQ(mine.PostedFlag, 'Y') << Failures() << keys.All();
  EXPECT_EQ(HeaderOf("Q").PostedFlag, 'N');
  EXPECT_EQ(Trim(number_, sizeof number_), Trim(mine.TranNumber, sizeof mine.TranNumber));
  EXPECT_DOUBLE_EQ(Prod("P").quantityOnHand, 4);
  EXPECT_DOUBLE_EQ(Prod("C").quantityOnHand, 7);
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace assemblyflytest
