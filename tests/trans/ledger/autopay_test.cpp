// The AutoPay engine over typed payables invoices: the selection of due
// invoices into the work file, and the payment amounts of its lines.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "autopay_typed.h"

namespace autopaytest {
namespace {

class AutoPaySelect : public AutoPayTyped {
 protected:
  void SetUp() override {
    AutoPayTyped::SetUp();
    if (HasFatalFailure()) return;
    Vendor("A1", "Acme");
    Vendor("B1", "Baker");
    Vendor("M1", "Mason");
    Vendor("Z1", "Zeta");
    Vendor("C1", "Credits Only");
    Vendor("D1", "Delta");
    Put({{"A1", "101", 120, 20240320, 20240310},  // due by its discount date only
         {"A1", "102", 100, 20240310, 20240325},  // due by its due date only
         {"B1", "201", 130, 20240320, 20240312},
         {"M1", "301", 140, 20240320, 20240301},
         {"Z1", "401", 150, 20240320, 20240301},
         {"C1", "CR1", -40, 20240301, 20240301},
         {"D1", "501", 200, 20240315, 20240301},  // due on the through date
         {"D1", "502", 210, 20240316, 20240301},  // a day later
         {"D1", "CR2", -25, 20240301, 20240301}});
  }
  std::vector<std::string> Sorted() {
    std::vector<std::string> n = Names();
    std::sort(n.begin(), n.end());
    return n;
  }
};

TEST_F(AutoPaySelect, SettingsTextChoosesDateRangeAndCredits) {
  struct Case {
    const char* settings;
    std::vector<std::string> lines;
  } cases[] = {
      // By discount date, vendor names from "A" to "M" ("Mason" is above "M").
      {"selectby='1' rankby='1' rankbeg='A' rankend='M'", {"A1/101", "B1/201", "D1/501", "D1/502", "D1/CR2"}},
      // From "B" up, no upper bound.
      {"selectby='1' rankby='1' rankbeg='B'", {"B1/201", "D1/501", "D1/502", "D1/CR2", "M1/301", "Z1/401"}},
      // By due date through 03/15/2024: due on the day, not the day after.
      {"selectby='0' throughdate='03/15/2024'", {"A1/102", "D1/501", "D1/CR2"}},
      // Keys are taken only as written.
      {"SelectBy='1' selectby='0'", {"A1/102", "D1/501", "D1/CR2"}},
      // Neither date.
      {"selectby='2'", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    Select(c.settings);
    EXPECT_EQ(Sorted(), c.lines);
    EXPECT_EQ(AutoPayCountInvoices(&s_), int(c.lines.size()));
  }
}

TEST_F(AutoPaySelect, CreditsComeAfterTheInvoicesOfTheirVendor) {
  Select("selectby='1'");
  std::vector<AutoPayLine> lines = Lines();
  int32_t lastInvoice = 0, credit = 0;
  for (const AutoPayLine& l : lines) {
    EXPECT_NE(Trim(l.vendorCode), "C1");  // a vendor with only credits
    if (Trim(l.invoiceNumber) == "CR2")
      credit = l.lineNumber;
    else
      lastInvoice = std::max(lastInvoice, l.lineNumber);
  }
  EXPECT_GT(credit, lastInvoice);
  AutoPayLine cr = LineOf("CR2");
  EXPECT_EQ(std::string(cr.vendorName), "Delta");  // from the vendor's invoice line
  EXPECT_DOUBLE_EQ(cr.balance, -25.00);
  EXPECT_EQ(cr.selected, 0);
}

TEST_F(AutoPaySelect, SortOrdersAndAnOrderOutsideThemChangesNothing) {
  Select("selectby='1'");
  ASSERT_EQ(AutoPaySortInvoices(&s_, kAutoPaySortDiscountDate), 0);
  std::vector<AutoPayLine> byDiscount = Lines();
  for (size_t i = 1; i < byDiscount.size(); ++i)
    EXPECT_LE(byDiscount[i - 1].discountDate, byDiscount[i].discountDate);
  std::vector<std::string> names = Names();
  EXPECT_EQ(AutoPaySortInvoices(&s_, 3), nx::kInvalidKeyNumber);
  EXPECT_EQ(Names(), names);
  ASSERT_EQ(AutoPaySortInvoices(&s_, kAutoPaySortVendor), 0);
  EXPECT_EQ(Names().front(), "A1/101");
}

// Another session's work file names the invoices to take.
class AutoPayPreselect : public AutoPaySelect {
 protected:
  void TearDown() override {
    AutoPayFinalize(&other_);
    AutoPaySelect::TearDown();
  }
  // The first session's lines (by due date) with only those named selected;
  // the base name of its work file.
  std::string Preselect(std::initializer_list<const char*> selected) {
    Select("selectby='0'");
    for (AutoPayLine l : Lines()) {
      AutoPayClearPayment(&s_, &l);
      for (const char* n : selected)
        if (Trim(l.invoiceNumber) == n) l.selected = 1;
      EXPECT_EQ(AutoPayUpdateInvoice(&s_, &l), 0);
    }
    const char* slash = std::strrchr(s_.workPath, '/');
    return slash ? slash + 1 : s_.workPath;
  }
  std::vector<std::string> OtherNames() {
    std::vector<std::string> out;
    AutoPayLine l;
    for (int st = AutoPayGetFirstInvoice(&other_, &l); st == 0; st = AutoPayGetNextInvoice(&other_, &l))
      out.push_back(Trim(l.vendorCode) + "/" + Trim(l.invoiceNumber));
    std::sort(out.begin(), out.end());
    return out;
  }
  int SelectOther(const std::string& preselect) {
    std::string settings = "selectby='0' preselect='" + preselect + "'";
    int st = AutoPayInitialize(&other_, kAutoPayReadOnly, settings.c_str());
    if (st != 0) return st;
    return AutoPaySelectInvoices(&other_, nullptr);
  }
  AutoPaySession other_{};
};

TEST_F(AutoPayPreselect, OnlySelectedLinesAreTaken) {
  std::string name = Preselect({"102"});
  ASSERT_EQ(SelectOther(name), 0) << recorder_.All();
  // Delta has no line, so its credit is not taken either.
  EXPECT_EQ(OtherNames(), (std::vector<std::string>{"A1/102"}));
}

TEST_F(AutoPayPreselect, AllLinesUnselectedLeaveTheWorkFileEmpty) {
  std::string name = Preselect({});
  ASSERT_EQ(SelectOther(name), 0) << recorder_.All();
  EXPECT_EQ(AutoPayCountInvoices(&other_), 0);
}

TEST_F(AutoPayPreselect, AnInvoiceGoneSinceIsPassedOverAndTheRestTaken) {
  std::string name = Preselect({"102", "501"});
  // 102 was deleted meanwhile on the payables screen: its header is gone. It
  // is read before 501.
  std::string number;
  for (const TagRecPayHeader& h : All<TagRecPayHeader>(kPayHeaderFile))
    if (Trim(h.invoiceNumber) == "102") number = Trim(h.transNumber, sizeof h.transNumber);
  number.erase(0, number.find_first_not_of(' '));
  ASSERT_FALSE(number.empty());
  ScreenRecorder del("\"" + number + "\" Enter F10 F6 Enter Esc");
  SharedStateGet()->command = kCmdPayablesTransactions;
  ASSERT_EQ(TransMenuDispatch(""), 0);
  for (const TagOpenInvoiceHdr& h : All<TagOpenInvoiceHdr>(kOIHdrFilePayables))
    ASSERT_NE(Trim(h.invoiceNumber), "102") << del.All();
  ASSERT_EQ(SelectOther(name), 0) << recorder_.All();
  EXPECT_EQ(OtherNames(), (std::vector<std::string>{"D1/501", "D1/CR2"}));
}

TEST_F(AutoPayPreselect, APathOutsideTheCompanyWorkFilesIsRefusedAndNotOpened) {
  std::string name = Preselect({});
  const std::string full = std::string(s_.workPath);
  for (const std::string& path : {full, std::string("../") + name, std::string("sub/") + name,
                                  std::string("autopay.026"), std::string("other.001")}) {
    SCOPED_TRACE(path);
    AutoPayFinalize(&other_);
    corefiles::Reports().clear();
    ASSERT_EQ(SelectOther(path), 0) << recorder_.All();
    // The refusal was shown, naming the file.
    ASSERT_EQ(corefiles::Reports().size(), 1u);
    EXPECT_EQ(corefiles::Reports()[0].status, nx::kInvalidFileName);
    EXPECT_NE(corefiles::Reports()[0].path.find(path.substr(path.rfind('/') + 1)), std::string::npos);
    // The empty preselection was not read: the selection is the full one.
    EXPECT_EQ(OtherNames(), (std::vector<std::string>{"A1/102", "D1/501", "D1/CR2"}));
  }
}

// ---- Payment amounts -------------------------------------------------------------------

TEST_F(AutoPayTyped, CashIsSpentInDueDateOrder) {
  Vendor("V1", "Vendor One");
  Put({{"V1", "I1", 300, 20240301, 20240301}, {"V1", "I2", 400, 20240305, 20240301}});
  Select();
  ASSERT_DOUBLE_EQ(s_.cashAvailable, 500.00);
  struct Case {
    const char* name;
    uint8_t partial;
    int32_t mode;
    double second;
  } cases[] = {{"partial off", 0, kAutoPayAccountBalance, 0.00},
               {"partial on", 1, kAutoPayAccountBalance, 200.00},
               {"no limit", 0, kAutoPayNoLimit, 400.00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SelectAll(false);
    s_.partialPayments = c.partial;
    s_.amountMode = c.mode;
    ASSERT_EQ(AutoPayApplyPayments(&s_, nullptr), 0);
    AutoPayLine first = LineOf("I1"), second = LineOf("I2");
    EXPECT_DOUBLE_EQ(first.payment, 300.00);
    EXPECT_EQ(first.selected, 1);
    EXPECT_DOUBLE_EQ(second.payment, c.second);
    EXPECT_EQ(second.selected, c.second > 0 ? 1 : 0);
  }
}

TEST_F(AutoPayTyped, IncludedCreditRaisesTheCashLeft) {
  Vendor("V1", "Vendor One");
  Put({{"V1", "I1", 300, 20240301, 20240301},
       {"V1", "CR", -50, 20240302, 20240301},
       {"V1", "I2", 250, 20240305, 20240301}});
  Select();
  for (uint8_t credits : {0, 1}) {
    SCOPED_TRACE(credits);
    SelectAll(false);
    s_.includeCredits = credits;
    ASSERT_EQ(AutoPayApplyPayments(&s_, nullptr), 0);
    AutoPayLine cr = LineOf("CR"), second = LineOf("I2");
    EXPECT_DOUBLE_EQ(cr.payment, credits ? -50.00 : 0.00);
    EXPECT_EQ(cr.selected, credits);
    // 500 - 300 leaves 200; the credit adds 50.
    EXPECT_DOUBLE_EQ(second.payment, credits ? 250.00 : 0.00);
  }
}

TEST_F(AutoPayTyped, SelectionTakesBalanceAndDiscountLessWhatWasTaken) {
  Vendor("V1", "Vendor One");
  Put({{"V1", "I1", 100, 20240301, 20240320, 3.00}});
  // A payment of 40 with a discount of 1 taken.
  PaidMeanwhile("V1", "I1", 40, "1");
  Select();
  AutoPayLine l = LineOf("I1");
  EXPECT_DOUBLE_EQ(l.balance, 59.00);
  EXPECT_DOUBLE_EQ(l.discountAvailable, 2.00);
  EXPECT_EQ(std::string(l.vendorName), "Vendor One");
  EXPECT_EQ(l.dueDate, 20240301);
  EXPECT_EQ(l.discountDate, 20240320);
}

// An invoice settled by a payment and the discount it took owes nothing,
// though its balance before discounts is that discount: it gets no line, and
// so its vendor's credit is not taken either (a check of the credit alone
// would be negative and refused).
TEST_F(AutoPayTyped, AnInvoiceSettledWithItsDiscountGetsNoLineNorBringsItsVendorsCredit) {
  Vendor("V1", "Vendor One");
  Vendor("V2", "Vendor Two");
  Put({{"V1", "I1", 100, 20240301, 20240320, 3.00},
       {"V1", "CR", -20, 20240302, 20240301},
       {"V2", "I2", 50, 20240301, 20240301}});
  PaidMeanwhile("V1", "I1", 97);
  ASSERT_DOUBLE_EQ(HeaderOf("V1", "I1").discountsTaken, 3.00);
  Select();
  EXPECT_EQ(Names(), (std::vector<std::string>{"V2/I2"}));
}

// ---- Session -------------------------------------------------------------------------

TEST_F(AutoPayTyped, FinalizeDeletesTheWorkFile) {
  Vendor("V1", "Vendor One");
  Put({{"V1", "I1", 100, 20240301}});
  Select();
  const std::string path = s_.workPath;
  ASSERT_FALSE(path.empty());
  FileHandle h;
  ASSERT_EQ(h.OpenPath(path.c_str()), 0);
  h.Close();
  EXPECT_EQ(AutoPayFinalize(&s_), 0);
  EXPECT_NE(h.OpenPath(path.c_str()), 0);
  h.Close();
  AutoPaySession zero{};
  EXPECT_EQ(std::memcmp(&s_, &zero, sizeof s_), 0);
}

}  // namespace
}  // namespace autopaytest
