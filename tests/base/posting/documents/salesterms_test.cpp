// Payment terms (due dates, discount dates and discounts, days of the month)
// and the salesperson period totals on file.
#include "posting/documents/salesterms.h"
#include "core/codekeys.h"
#include "core/filehandle.h"

#include <cstring>

#include "company.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "filenew.h"
#include "syspreftyped.h"
#include "core/datafiles.h"
#include "glpost_company.h"
#include "nexdb/nexdb.h"
#include "panelkit/util.h"
#include "records/periodspref_record.h"
#include "records/systempref_record.h"
#include "screens.h"

namespace salestermstest {

TermsRec Terms(char kind, float percent, int16_t discount, int16_t net, int16_t cut = 0, char next = 'N') {
  TermsRec t{};
  std::strcpy(t.code, "T1");
  t.kind = kind;
  t.nextMonth = next;
  t.discountPercent = percent;
  t.discountDays = discount;
  t.netDays = net;
  t.cutOffDay = cut;
  return t;
}

// A company made as File > New makes it, the salesperson totals switched on
// on System Preferences.
class SalesFolder : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Sales Test Company");
    if (HasFatalFailure()) return;
    SharedStateGet()->accessLevel = kAccessSupervisor;
    periods_ = glposttest::TwelvePeriods(2024);
    Totals('Y');
    ASSERT_EQ(handle_.Open(kSalesPersonFile), 0);
  }
  void TearDown() override {
    handle_.Close();
    CompanyFolder::TearDown();
  }
  static void Totals(char on) { syspreftyped::Change({{kSysOptSalesPersonTotals, on}}); }
  SalesPersonRec Read(const char* code) {
    SalesPersonRec rec{};
    EXPECT_EQ(SalesPersonRead(handle_.get(), code, &rec), 0) << code;
    return rec;
  }
  static TagBiPoHeader Doc(char type, const char* person, int32_t date, double sales) {
    TagBiPoHeader h{};
    h.docType = type;
    SalesPersonCodeForm(h.salesPerson, person);
    h.docDate = date;
    h.subtotal = sales;
    return h;
  }

  PeriodsRec periods_{};
  FileHandle handle_;
  EscRecorder recorder_;
};

}  // namespace salestermstest

namespace {

using salestermstest::Terms;

TEST(Terms, DueDatesDiscountDatesAndDiscounts) {
  struct Case {
    const char* what;
    TermsRec terms;
    int32_t date;
    int32_t due, discountDate;
    double discount;
  };
  const Case cases[] = {
      {"net 30, 2% in 10", Terms('N', 2.0f, 10, 30), 20240605, 20240705, 20240615, 20.0},
      {"net 30 without discount days", Terms('N', 0.0f, 0, 30), 20240605, 20240705, 20240605, 0.0},
      {"due day 99 in a leap February", Terms('D', 0.0f, 0, 99, 99), 20240205, 20240229, 20240205, 0.0},
      {"10th of next month before the cut-off", Terms('D', 0.0f, 0, 10, 25), 20240620, 20240710, 20240620, 0.0},
      {"after the cut-off: the next cycle", Terms('D', 0.0f, 0, 10, 25), 20240627, 20240810, 20240627, 0.0},
      {"discount on the 10th, due the 30th", Terms('D', 1.0f, 10, 30, 25), 20240605, 20240730, 20240710, 10.0},
      {"next-month flag", Terms('D', 0.0f, 0, 15, 10, 'Y'), 20240605, 20240715, 20240605, 0.0},
      {"due day past a short month's end", Terms('D', 0.0f, 0, 31, 99), 20240410, 20240430, 20240410, 0.0},
      {"discount date before the invoice", Terms('N', 5.0f, -3, 30), 20240605, 20240705, 20240602, 0.0},
  };
  for (const Case& c : cases) {
    int32_t due = 0, disc = 0;
    double amount = -1;
    EXPECT_EQ(TermsDueDates(&c.terms, c.date, 1000.0, &due, &disc, &amount), 0);
    EXPECT_EQ(due, c.due) << c.what;
    EXPECT_EQ(disc, c.discountDate) << c.what;
    EXPECT_NEAR(amount, c.discount, 1e-6) << c.what;
    EXPECT_TRUE(PkDateValid(due)) << c.what;
  }
}

TEST(Terms, DayOfMonthIsAlwaysADayOfThatMonth) {
  EXPECT_EQ(TermsDayOfMonth(99, 20240210), 29);
  EXPECT_EQ(TermsDayOfMonth(99, 20230210), 28);
  EXPECT_EQ(TermsDayOfMonth(29, 20230210), 28);  // never February 29 of a common year
  EXPECT_EQ(TermsDayOfMonth(31, 20240410), 30);
  EXPECT_EQ(TermsDayOfMonth(0, 20240410), 1);
  EXPECT_EQ(TermsDayOfMonth(15, 20240410), 15);
}

TEST(Terms, DiscountSignRule) {
  EXPECT_TRUE(TermsDiscountApplies(1, 'I', 10));
  EXPECT_FALSE(TermsDiscountApplies(0, 'I', -10));
  EXPECT_TRUE(TermsDiscountApplies(1, 'D', 0));
  EXPECT_TRUE(TermsDiscountApplies(0, 'D', -1));
  EXPECT_FALSE(TermsDiscountApplies(0, 'D', 1));
  EXPECT_TRUE(TermsDiscountApplies(1, 'C', -1));
  EXPECT_TRUE(TermsDiscountApplies(0, 'C', 1));
  EXPECT_FALSE(TermsDiscountApplies(1, 'P', 1));
}

class SalesPerson : public salestermstest::SalesFolder {};

TEST_F(SalesPerson, InvoicesAddReturnsSubtractAndAChangeMovesTheAmounts) {
  TagBiPoHeader inv = Doc('I', "ann", 20240315, 500.0);
  TagOpenInvoice item{};
  SalesPersonCodeForm(item.salesperson, "ann");
  item.documentDate = 20240315;
  item.amount2 = 40.0;
  // A salesperson not on file is made (in capitals when made here).
  ASSERT_EQ(SalesPersonPeriodUpdate(handle_.get(), kSalesPersonAdd, &periods_, &item, &inv), 0);
  SalesPersonRec ann = Read("ann");
  EXPECT_DOUBLE_EQ(ann.sales[2], 500.0);
  EXPECT_DOUBLE_EQ(ann.second[2], 40.0);
  // Next year's slots for a date in next year; a return subtracts.
  TagBiPoHeader ret = Doc('R', "ann", 20250110, 120.0);
  ASSERT_EQ(SalesPersonPeriodUpdate(handle_.get(), kSalesPersonAdd, &periods_, &item, &ret), 0);
  EXPECT_DOUBLE_EQ(Read("ann").salesNextYear[0], -120.0);

  // The invoice moves to bob: out of ann's March, into bob's.
  ASSERT_EQ(SalesPersonChange(handle_.get(), "bob", &periods_, &item, &inv), 0);
  EXPECT_DOUBLE_EQ(Read("ann").sales[2], 0.0);
  EXPECT_DOUBLE_EQ(Read("ann").second[2], 0.0);
  EXPECT_DOUBLE_EQ(Read("bob").sales[2], 500.0);
  EXPECT_DOUBLE_EQ(Read("bob").second[2], 40.0);
  // A blank new code only takes them out.
  TagBiPoHeader bobs = Doc('I', "bob", 20240315, 500.0);
  SalesPersonCodeForm(item.salesperson, "bob");
  ASSERT_EQ(SalesPersonChange(handle_.get(), "", &periods_, &item, &bobs), 0);
  EXPECT_DOUBLE_EQ(Read("bob").sales[2], 0.0);
  // The same code changes nothing.
  ASSERT_EQ(SalesPersonChange(handle_.get(), "bob", &periods_, &item, &bobs), 0);
  EXPECT_DOUBLE_EQ(Read("bob").sales[2], 0.0);
}

TEST_F(SalesPerson, ADateInNoPeriodChangesNothing) {
  TagBiPoHeader inv = Doc('I', "CAT", 20300101, 500.0);
  EXPECT_EQ(SalesPersonPeriodUpdate(handle_.get(), kSalesPersonAdd, &periods_, nullptr, &inv), kSalesPersonNoPeriod);
  EXPECT_EQ(NxRecordCount(handle_.get()), 0);
  // Nothing without a code, a handle or the option.
  TagBiPoHeader blank = Doc('I', "", 20240315, 500.0);
  EXPECT_EQ(SalesPersonPeriodUpdate(handle_.get(), kSalesPersonAdd, &periods_, nullptr, &blank), 0);
  TagBiPoHeader ok = Doc('I', "CAT", 20240315, 500.0);
  EXPECT_EQ(SalesPersonPeriodUpdate(0, kSalesPersonAdd, &periods_, nullptr, &ok), 0);
  Totals('N');
  EXPECT_FALSE(SalesPersonApplies(4));
  EXPECT_EQ(SalesPersonPeriodUpdate(handle_.get(), kSalesPersonAdd, &periods_, nullptr, &ok), 0);
  EXPECT_EQ(NxRecordCount(handle_.get()), 0);
  Totals('Y');
  EXPECT_TRUE(SalesPersonApplies(4));
  EXPECT_TRUE(SalesPersonApplies(5));
  EXPECT_FALSE(SalesPersonApplies(1));
}

TEST_F(SalesPerson, ReadAndCreate) {
  SalesPersonRec rec{};
  EXPECT_EQ(SalesPersonRead(handle_.get(), "  ", &rec), 0);
  EXPECT_EQ(SalesPersonRead(0, "ZED", &rec), 0);
  EXPECT_EQ(SalesPersonRead(handle_.get(), "ZED", &rec), nx::kKeyNotFound);
  EXPECT_TRUE(recorder_.Saw("salesperson is not on file"));
  char code[6] = "zed";
  ASSERT_EQ(SalesPersonCreate(handle_.get(), code, &rec), 0);
  EXPECT_STREQ(code, "ZED");
  const SalesPersonRec made = Read("ZED");
  EXPECT_EQ(std::string(made.code, sizeof made.code), std::string("ZED  ", 6)) << "keyed as the screen keys it";
  EXPECT_EQ(SalesPersonCreate(handle_.get(), code, &rec), nx::kDuplicateKey);
}

}  // namespace
