// Vendor 1099 totals and the customer/vendor reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "company.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "nexdb/nexdb.h"
#include "posting/documents/custvend_reader.h"
#include "posting/cash/vendpmt_post.h"

namespace {

std::string Pad(const char* text) {
  std::string s(text);
  s.resize(10, ' ');
  return s;
}

class VendPmt : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    Create({kFileGnrl, kVendorFile, kCustomerFile, kVendPaymentFile});
    Vendor("V1099", 'Y');
    Vendor("VPLAIN", 'N');
  }
  void Vendor(const char* code, char flag) {
    TagCustVend v{};
    std::memcpy(v.code, Pad(code).c_str(), 11);
    v.vendor1099 = flag;
    v.activeFlag = 'A';
    Insert(kVendorFile, v);
  }
  static TagCashHeader Payment(const char* code, int32_t date, double amount, char kind = kCashKindCheck,
                               char payee = kCashPayeeVendor) {
    TagCashHeader h{};
    std::memcpy(h.custVendCode, Pad(code).c_str(), 11);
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
  EXPECT_FALSE(reader.ReadCust(Pad("MISSING").c_str()));
  EXPECT_EQ(reader.GetResult(), nx::kKeyNotFound);

  FileHandle vend;
  ASSERT_EQ(vend.Open(kVendorFile), 0);
  reader.SetHdl(vend.get());
  EXPECT_TRUE(reader.ReadCust(Pad("V1099").c_str()));
  EXPECT_EQ(reader.GetCustPtr()->vendor1099, 'Y');
  reader.TableClose();
  EXPECT_EQ(vend.Close(), 0);  // the caller's handle stayed open
}

}  // namespace
