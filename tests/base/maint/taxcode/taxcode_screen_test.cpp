// The tax-code screen run headless: the billing total, the distribution
// check of every account, a new account made through the chart of
// accounts, and the history sub-screens.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "callerblock.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "maint/taxcode/taxcode_screen.h"
#include "panelkit/text.h"
#include "posting/ledger/acctutil.h"
#include "records/custvend_record.h"
#include "screens.h"
#include "usersfolder.h"
#include "itemcompany.h"
#include "mastertyped.h"
#include "records/acctnumber.h"
#include "core/codekeys.h"

namespace taxcodescreentest {

// The line of a screen that holds the text, or an empty one.
std::string LineWith(const std::string& screen, const std::string& text) {
  const size_t at = screen.find(text);
  if (at == std::string::npos) return std::string();
  const size_t begin = screen.rfind('\n', at);
  const size_t end = screen.find('\n', at);
  return screen.substr(begin == std::string::npos ? 0 : begin + 1, end == std::string::npos ? end : end - begin - 1);
}

class TaxTest : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    // Receivables 1200 among the interface accounts.
    itemcompany::Made(dir_, "Tax Test Company");
    if (HasFatalFailure()) return;
    mastertyped::Chart({{.number = "2900", .type = "L", .description = "Liabilities", .cls = "G"},
                        {.number = "2200", .type = "L", .description = "Sales tax payable"},
                        {.number = "2210", .type = "L", .description = "Purchase tax"},
                        {.number = "1210", .type = "A", .description = "Customer control"}});
    mastertyped::Customer("C1", {{kCVFieldName, "C1"}, {kCVFieldMethod, "C"}, {kCFieldControlAcct, "1210"}});
    users::Opened();
    ASSERT_EQ(tax_.Open(kTaxFile), 0);
    ASSERT_EQ(acct_.Open(kAcctFile), 0);
    TagAccount d{};
    ASSERT_TRUE(AcctDifferenceGet(acct_.get(), 0, &d));
  }
  void TearDown() override {
    SharedStateGet()->inTransactionCommand = 0;
    tax_.Close();
    acct_.Close();
    CompanyFolder::TearDown();
  }
  // A tax code named State typed on its screen: 3% on 2200, 1% purchasing
  // on 2210, freight taxable as given ("Y" or "N"). The code as stored.
  TagTax Typed(const char* code, const char* freight = "N") {
    Run(std::string("\"") + code + "\" Enter \"State\" Enter \"" + freight + "\" Enter \"2200\" Enter \"3\" Enter " +
        "Ctrl+End Up \"2210\" Enter \"1\" F10 Esc");
    TagTax t{};
    EXPECT_TRUE(Get(code, &t)) << keys_->All();
    EXPECT_FLOAT_EQ(t.billingRate, 3.0f);
    EXPECT_FLOAT_EQ(t.purchaseRate, 1.0f);
    return t;
  }
  bool Get(const char* code, TagTax* out) {
    char key[nx::kMaxKeyLength] = {};
    TaxCodeForm(key, code);
    NxSetDefaults(tax_.get(), 0, -1);
    return NxRead(nx::kOpGetEqual, tax_.get(), key, out, sizeof *out) == 0;
  }
  int32_t Run(const std::string& script) {
    keys_ = std::make_unique<HookRecorder>(script);
    screen_ = std::make_unique<TaxCodeScreen>();
    return screen_->Run(nullptr);
  }
  bool Saw(int message) const { return keys_->SawMessage(message); }

  FileHandle acct_, tax_;
  std::unique_ptr<HookRecorder> keys_;
  std::unique_ptr<TaxCodeScreen> screen_;
};

// From field 4 (the first billing account): an account and its percent.
std::string Entry(const char* account, const char* percent) {
  return std::string("\"") + account + "\" Enter \"" + percent + "\" Enter ";
}
// The purchasing account: the last field is its percent, the one before
// (past its name) the account.
const char kToPurchase[] = "Ctrl+End Up ";

TEST_F(TaxTest, EightBillingPercentsAddUp) {
  std::string script = "\"T8\" Enter \"Eight\" Enter Enter ";
  for (int i = 0; i < kTaxBillingEntries; ++i) script += Entry("2200", "3");
  script += "\"2210\" Enter \"1\" Enter F10 Esc";
  Run(script);
  TagTax t{};
  ASSERT_TRUE(Get("T8", &t)) << keys_->All();
  EXPECT_FLOAT_EQ(t.billingRate, 24.0f);
  EXPECT_FLOAT_EQ(t.purchaseRate, 1.0f);
  EXPECT_FLOAT_EQ(t.purchase.rate, 1.0f);
  for (const TaxDistEntry& e : t.billing) EXPECT_FLOAT_EQ(e.rate, 3.0f);
  EXPECT_TRUE(keys_->Saw("24.000")) << "field 28 shows the total\n" << keys_->All();
  EXPECT_EQ(t.freightTaxable, 'N');
}

TEST_F(TaxTest, APercentTypedZeroShowsBlank) {
  Run("\"Z0\" Enter Enter Enter " + Entry("2200", "0") + "Esc Enter");
  ASSERT_FALSE(keys_->Seen().empty());
  const std::string line = LineWith(keys_->Seen().back(), "Sales tax payable");
  ASSERT_FALSE(line.empty()) << keys_->All();
  EXPECT_EQ(line.find("0.000"), std::string::npos) << line;
}

// Each case types a new code and presses F10: refused with its message and
// nothing written, or written.
struct SaveCase {
  const char* name;
  std::string entries;  // from field 4 on
  int message;          // 0: saved
};

TEST_F(TaxTest, TheDistributionCheck) {
  const SaveCase cases[] = {
      {"a percent without an account gives 27", "Enter \"5\" Enter ", kMsgTaxAccountMissing},
      {"an account with a zero percent passes and counts", Entry("2200", "0") + kToPurchase + "\"2210\" Enter ", 0},
      {"all entries blank give 605", std::string(kToPurchase) + "\"2210\" Enter ", kMsgTaxNoAccount},
      {"no purchasing account gives 605", Entry("2200", "5"), kMsgTaxNoAccount},
      {"a group account gives 145", Entry("2900", "5") + kToPurchase + "\"2210\" Enter ", kMsgTaxGroupAccount},
      {"the difference account gives 137", Entry("D", "5") + kToPurchase + "\"2210\" Enter ", kMsgTaxDifference},
      {"a customer's control account gives 563", Entry("1210", "5") + kToPurchase + "\"2210\" Enter ", 563},
      {"a purchasing group account gives 145", Entry("2200", "5") + kToPurchase + "\"2900\" Enter ",
       kMsgTaxGroupAccount},
  };
  int n = 0;
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string code = "C" + std::to_string(++n);
    Run("\"" + code + "\" Enter Enter Enter " + c.entries + "F10 " + (c.message ? "Enter Esc Enter" : "Esc"));
    TagTax t{};
    if (c.message) {
      EXPECT_TRUE(Saw(c.message)) << keys_->All();
      EXPECT_FALSE(Get(code.c_str(), &t));
    } else {
      EXPECT_TRUE(Get(code.c_str(), &t)) << keys_->All();
    }
  }
}

// An account that cannot be read is refused, not taken on trust.
TEST_F(TaxTest, AnAccountWhoseReadFailsIsRefused) {
  const std::string script =
      "\"RF\" Enter Enter Enter " + Entry("2200", "5") + kToPurchase + "\"2210\" Enter F10 Enter Esc Enter";
  keys_ = std::make_unique<HookRecorder>(script);
  screen_ = std::make_unique<TaxCodeScreen>();
  // The 20th key is F10: the accounts' handle is gone by then.
  keys_->hookAt = 20;
  keys_->hook = [&] { NxClose(screen_->AccountHandle()); };
  corefiles::Reports().clear();
  screen_->Run(nullptr);
  TagTax t{};
  EXPECT_FALSE(Get("RF", &t)) << keys_->All();
  EXPECT_FALSE(corefiles::Reports().empty()) << "the failed read is shown";
}

TEST_F(TaxTest, F8OpensTheChartOfAccountsOnTheTypedNumber) {
  // Field 7 is the second billing account; the account screen takes a
  // name, class, level and type, then F10.
  Run("\"NA\" Enter Enter Enter Enter Enter \"4010\" F8 "
      "Enter \"Freight tax\" Enter Enter \"D\" Enter \"1\" Enter \"L\" Enter F10 "
      "Esc Enter");
  TagAccount a{};
  ASSERT_TRUE(AcctRead(acct_.get(), "4010", &a)) << keys_->All();
  EXPECT_STREQ(a.description, "Freight tax");
  ASSERT_FALSE(keys_->Seen().empty());
  const std::string line = LineWith(keys_->Seen().back(), "4010");
  EXPECT_NE(line.find("Freight tax"), std::string::npos) << keys_->All();
}

// A caller's record given with F9 is shown as stored, its flag included,
// and comes back saved; without the change right nothing is written and the
// caller gets 0.
TEST_F(TaxTest, ACallersRecordIsShownAsStoredAndSavedOnlyWithTheRight) {
  TagTax t = Typed("CB", "Y");
  ASSERT_EQ(t.freightTaxable, 'Y');
  const auto run = [&](const char* script) {
    CallerBlock caller;
    TagLookUp* block = caller.Set(kTaxFile, kTaxRecordSize, tax_.get(), &t, kPkKeyF9);
    keys_ = std::make_unique<HookRecorder>(script);
    return EditTaxCode(block);
  };
  {
    users::SecurityOn();
    AddUser("CLERK", "pw", {kRightAddTax});
    SignedOnAs(0, "CLERK");
    TagTax before{};
    ASSERT_TRUE(Get("CB", &before));
    EXPECT_EQ(run("Enter \"Changed\" F10 Enter Esc Enter"), 0) << keys_->All();
    EXPECT_TRUE(keys_->SawMessage(1865));
    TagTax now{};
    ASSERT_TRUE(Get("CB", &now));
    EXPECT_EQ(std::memcmp(&now, &before, sizeof now), 0);
    users::SecurityOff();
    t = before;
  }
  EXPECT_EQ(run("Enter \"Changed\" F10"), kPkKeyF10) << keys_->All();
  EXPECT_TRUE(keys_->Saw("Freight tax: Yes"));
  EXPECT_STREQ(t.name, "Changed");
  TagTax now{};
  ASSERT_TRUE(Get("CB", &now));
  EXPECT_EQ(now.freightTaxable, 'Y');
  EXPECT_STREQ(now.name, "Changed");
}

// Shift+F3 saves and edits the sales history; twelve periods leave the
// thirteenth row closed, its amount still in the total.
TEST_F(TaxTest, HistoryKeysEditTheirOwnBlocks) {
  TagTax t = Typed("ST");
  // The thirteenth period's amount, closed to typing with twelve periods, as
  // a year of thirteen left it.
  t.salesHistoryA[12] = 5;
  {
    char key[nx::kMaxKeyLength] = {};
    TaxCodeForm(key, "ST");
    TagTax stored{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, tax_.get(), key, &stored, sizeof stored), 0);
    ASSERT_EQ(NxWrite(nx::kOpUpdate, tax_.get(), nullptr, &t, sizeof t), 0);
  }
  std::string script = "\"ST\" Enter Shift+F3 ";
  for (int i = 0; i < 12; ++i) script += "\"1\" Enter ";
  script += "\"7\" Enter F10 \"ST\" Enter Shift+F4 \"9\" Enter F10 Esc Enter";
  Run(script);
  TagTax now{};
  ASSERT_TRUE(Get("ST", &now));
  for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(now.salesHistoryA[i], 1) << i << keys_->All();
  EXPECT_DOUBLE_EQ(now.salesHistoryA[12], 5) << "row 13 is closed";
  EXPECT_DOUBLE_EQ(now.salesHistoryB[0], 7) << "the cursor went past row 13 to the next column";
  EXPECT_DOUBLE_EQ(now.purchaseHistoryA[0], 9);
  EXPECT_DOUBLE_EQ(now.purchaseHistoryB[0], 0);
  EXPECT_DOUBLE_EQ(now.salesHistoryA[13], 0) << "next year's first period";
  EXPECT_TRUE(keys_->Saw("17.00")) << "the total counts row 13";
  EXPECT_TRUE(keys_->Saw("Sales Tax History"));
  EXPECT_TRUE(keys_->Saw("Purchase Tax History"));
}

TEST_F(TaxTest, NoHistoryKeysWhileATransactionCommandRuns) {
  Typed("ST");
  SharedStateGet()->inTransactionCommand = 1;
  Run("\"ST\" Enter Shift+F3 Shift+F4 Esc Enter");
  EXPECT_FALSE(keys_->Saw("Tax History")) << keys_->All();
}

TEST_F(TaxTest, WithoutTheInterfaceRecordTheScreenDoesNotStart) {
  DeletePref(kPrefKeyInterface);
  keys_ = std::make_unique<HookRecorder>("Esc");
  EXPECT_EQ(EditTaxCode(nullptr), 0);
  EXPECT_FALSE(keys_->Saw("Tax Codes")) << keys_->All();
}

}  // namespace taxcodescreentest
