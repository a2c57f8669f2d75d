// Vendor 1099 totals and the customer/vendor reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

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

namespace {

// A vendor code in its stored form.
std::string Pad(const char* text) {
  char out[sizeof(TagCustVend::code)] = {};
  CustVendCodeForm(out, text);
  return out;
}

// The ledger company (its vendors V1 and V2 among them) with a vendor who
// takes 1099 totals and one who does not, typed on the vendor screen.
class VendPmt : public gltest::GLCompany {
 protected:
  void SetUp() override {
    GLCompany::SetUp();
    if (HasFatalFailure()) return;
    Vendor("V1099", 'Y');
    Vendor("VPLAIN", 'N');
  }
  static void Vendor(const char* code, char flag) {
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
  struct Total {
    std::string code;
    int32_t year;
    double amount;
  };
  std::vector<Total> Totals() {
    std::vector<Total> out;
    for (const TagVendPmt& r : All<TagVendPmt>(kVendPaymentFile)) out.push_back({r.vendorCode, r.year, r.amount});
    return out;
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

}  // namespace
