// Vendor 1099 totals and the customer/vendor reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../checkreg_company.h"
#include "bookscheck.h"
#include "fieldtypist.h"
#include "ledger/cash_lines.h"
#include "ledger/cash_tran_screen.h"
#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "glcompany.h"
#include "maint/custvend/custvend_screen.h"
#include "mastertyped.h"
#include "nexdb/nexdb.h"
#include "posting/documents/custvend_reader.h"
#include "posting/cash/vendpmt_post.h"
#include "recpay_keys.h"
#include "screens.h"
#include "syspreftyped.h"

namespace {

// A vendor code in its stored form.
std::string Pad(const char* text) {
  char out[sizeof(TagCustVend::code)] = {};
  CustVendCodeForm(out, text);
  return out;
}

// A vendor who takes 1099 totals (flag Y) or not, typed on the vendor
// screen on payables 2000 with tax T0 and terms N30.
void Vendor(const char* code, char flag) {
  const int32_t level = SharedStateGet()->accessLevel;
  SharedStateGet()->accessLevel = kAccessSupervisor;
  const TagCustVend v = mastertyped::Vendor(code, {{kCVFieldName, code},
                                                   {kVFieldControlAcct, "2000"},
                                                   {kVFieldTax, "T0"},
                                                   {kVFieldTerms, "N30"},
                                                   {kVField1099, std::string(1, flag)}});
  SharedStateGet()->accessLevel = level;
  EXPECT_EQ(v.vendor1099, flag) << code;
}

struct Total {
  std::string code;
  int32_t year;
  double amount;
};
std::vector<Total> Totals() {
  std::vector<Total> out;
  for (const TagVendPmt& r : company::CompanyFolder::All<TagVendPmt>(kVendPaymentFile))
    out.push_back({r.vendorCode, r.year, r.amount});
  return out;
}

// The routine on payments in memory: its edge rules. The ledger company (its
// vendors V1 and V2 among them) with a vendor who takes 1099 totals and one
// who does not.
class VendPmt : public gltest::GLCompany {
 protected:
  void SetUp() override {
    GLCompany::SetUp();
    if (HasFatalFailure()) return;
    Vendor("V1099", 'Y');
    Vendor("VPLAIN", 'N');
  }
  static TagCashHeader Payment(const char* code, int32_t date, double amount, char kind = kCashKindCheck,
                               char payee = kCashPayeeVendor) {
    TagCashHeader h{};
    CustVendCodeForm(h.custVendCode, code);
    h.kind = kind;
    h.payeeType = payee;
    h.transDate = date;
    h.amount = amount;
    return h;
  }
};

TEST_F(VendPmt, PaymentsAddUpPerVendorAndYear) {
  TagCashHeader a = Payment("V1099", 20240310, 100), b = Payment("V1099", 20240720, 50),
                c = Payment("V1099", 20250105, 30);
  for (TagCashHeader* p : {&a, &b, &c}) EXPECT_EQ(VendPmt1099Post(p, nullptr, -1, -1), 0);
  auto t = Totals();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].code, Pad("V1099"));
  EXPECT_EQ(t[0].year, 2024);
  EXPECT_DOUBLE_EQ(t[0].amount, 150);
  EXPECT_EQ(t[1].year, 2025);
  EXPECT_DOUBLE_EQ(t[1].amount, 30);
}

TEST_F(VendPmt, OtherCashLeavesTheTotalsAlone) {
  TagCashHeader customer = Payment("V1099", 20240310, 100, kCashKindCheck, kCashPayeeCustomer);
  TagCashHeader deposit = Payment("V1099", 20240310, 100, kCashKindDeposit);
  TagCashHeader plain = Payment("VPLAIN", 20240310, 100);
  for (TagCashHeader* p : {&customer, &deposit, &plain}) EXPECT_EQ(VendPmt1099Post(p, nullptr, -1, -1), 0);
  TagCashHeader missing = Payment("NOBODY", 20240310, 100);
  EXPECT_EQ(VendPmt1099Post(&missing, nullptr, -1, -1), nx::kKeyNotFound);
  EXPECT_TRUE(Totals().empty());
}

TEST_F(VendPmt, PurgeByVendorYearOrBoth) {
  struct Case {
    const char* code;
    int32_t year;
    std::vector<std::pair<const char*, int32_t>> left;
  } cases[] = {
      {nullptr, -1, {}},
      {"A", -1, {{"B", 2024}, {"B", 2025}}},
      {nullptr, 2024, {{"A", 2023}, {"B", 2025}}},
      {"B", 2025, {{"A", 2023}, {"A", 2024}, {"B", 2024}}},
  };
  for (const Case& c : cases) {
    for (const Total& t : Totals()) VendPmtPurge(t.code.c_str(), t.year, -1);
    ASSERT_TRUE(Totals().empty());
    VendPmtAdd("A", 2023, 1);
    VendPmtAdd("A", 2024, 2);
    VendPmtAdd("B", 2024, 3);
    VendPmtAdd("B", 2025, 4);
    EXPECT_TRUE(VendPmtPurge(c.code, c.year, -1));
    auto t = Totals();
    ASSERT_EQ(t.size(), c.left.size()) << (c.code ? c.code : "null") << " " << c.year;
    for (size_t i = 0; i < t.size(); ++i) {
      EXPECT_EQ(t[i].code, Pad(c.left[i].first));
      EXPECT_EQ(t[i].year, c.left[i].second);
    }
  }
}

TEST_F(VendPmt, ReaderReadsByCode) {
  ns_BASECSVD::CBaseCustVend reader;
  ASSERT_TRUE(reader.TableOpen());
  char key[sizeof(TagCustVend::code)] = {};
  CustVendCodeForm(key, "MISSING");
  EXPECT_FALSE(reader.ReadCust(key));
  EXPECT_EQ(reader.GetResult(), nx::kKeyNotFound);

  FileHandle vend;
  ASSERT_EQ(vend.Open(kVendorFile), 0);
  reader.SetHdl(vend.get());
  CustVendCodeForm(key, "V1099");
  EXPECT_TRUE(reader.ReadCust(key));
  EXPECT_EQ(reader.GetCustPtr()->vendor1099, 'Y');
  reader.TableClose();
  EXPECT_EQ(vend.Close(), 0);  // the caller's handle stayed open
}

// Vendor checks typed on Checks against the vendors' payables invoices and
// posted on the posting screen, with the on-line ledger on, in a company made
// by File > New: the posting brings the 1099 vendor's payments to its total
// for the year, and nothing for the other; a second run adds nothing, and a
// voided check takes its payment off.
class VendPmtWalk : public regtest::RegisterCompany {};

TEST_F(VendPmtWalk, PostedVendorChecksAddToThe1099Total) {
  Parties();
  Vendor("V1099", 'Y');
  Vendor("VPLAIN", 'N');
  const int32_t level = SharedStateGet()->accessLevel;
  SharedStateGet()->accessLevel = kAccessSupervisor;
  settingstyped::Options({{kSysOptGLOnLine, 'Y'}});
  struct Paid {
    const char* vendor;
    const char* invoice;
    const char* amount;
    const char* check;
    const char* row;  // the invoice's row: the one paid first stays listed
  } paid[] = {{"V1099", "INV1", "80", "301", ""},
              {"VPLAIN", "INV2", "70", "302", ""},
              {"V1099", "INV3", "45.50", "303", "Down "}};
  for (const Paid& p : paid) {
    SCOPED_TRACE(p.invoice);
    recpaykeys::Enter({.receivables = false, .party = p.vendor, .invoice = p.invoice, .amount = std::stod(p.amount),
                       .account = "5900"});
    // A check written by hand: its number, the vendor, the amount, then F7
    // applies it to the invoice on its row of the lines.
    const std::string q = "\"";
    fieldtypist::Typist keys({{kCashFieldMode, "\"M\" Enter"},
                              {kCashFieldCheckNumber, q + p.check + q + " Enter"},
                              {kCashFieldPayee, q + p.vendor + q + " Enter"},
                              {kCashFieldAmount, q + p.amount + q + " Enter"},
                              {kCashFieldReference, "\"R1\" Enter"}},
                             std::string(p.row) + "F7 F10 Esc");
    SharedStateGet()->command = kCmdChecks;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    EXPECT_EQ(keys.Missed(), "") << keys.All();
    EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
  }
  SharedStateGet()->accessLevel = level;
  ASSERT_EQ(All<TagCashHeader>(kCashHeaderFile).size(), 3u);
  EXPECT_TRUE(Totals().empty()) << "saving a check adds nothing";
  PostedCash();
  for (const TagCashHeader& h : All<TagCashHeader>(kCashHeaderFile)) EXPECT_EQ(h.posted, 'Y');
  const auto t = Totals();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].code, Pad("V1099"));
  EXPECT_EQ(t[0].year, 2024);
  EXPECT_DOUBLE_EQ(t[0].amount, 125.50);
  // A second run finds nothing left to post.
  PostedCash();
  ASSERT_EQ(Totals().size(), 1u);
  EXPECT_DOUBLE_EQ(Totals()[0].amount, 125.50);

  // The Void Check list opens on the first check (301, 80.00 to V1099):
  // Enter picks it, F10 voids it on the working date, Enter leaves the
  // summary and Esc leaves the list, which no longer offers it. Its payment
  // comes off the vendor's total.
  {
    ScreenRecorder keys("Enter F10 Enter Esc");
    SharedStateGet()->command = kCmdVoidCheck;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    EXPECT_EQ(keys.Count("Transactions posted:"), 1) << keys.All();
    ASSERT_EQ(keys.Waits(), 4u) << keys.All();
    EXPECT_EQ(keys.Seen()[3].find("301"), std::string::npos) << keys.Seen()[3];
    EXPECT_NE(keys.Seen()[3].find("303"), std::string::npos) << keys.Seen()[3];
  }
  ASSERT_EQ(Totals().size(), 1u);
  EXPECT_DOUBLE_EQ(Totals()[0].amount, 45.50);
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace
