// File > Setup Wizard from the menus as a new user meets it: the company
// information, fiscal periods and account balances steps run one after the
// other and each is marked finished.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "hostprog.h"
#include "records/account_record.h"
#include "records/custvend_record.h"
#include "records/gltran_record.h"
#include "records/openinvoice_record.h"
#include "records/product_record.h"
#include "records/setuppref_record.h"
#include "panelkit/text.h"
#include "records/taxcode_record.h"
#include "run.h"

namespace setupwizardhosttest {

class SetupWizardWalk : public hostprog::CompanyTest {
 protected:
  SetupWizardWalk() : CompanyTest("wizard") {}
  // The finished marks as the company keeps them.
  SetupPref Marks() {
    SetupPref marks{};
    FileHandle gnrl;
    EXPECT_EQ(gnrl.OpenPath((company_ + "/ZORGNRL.DB").c_str()), 0);
    char key[nx::kMaxKeyLength + 1] = {};
    std::memcpy(key, kPrefKeySetup, sizeof kPrefKeySetup);
    EXPECT_EQ(NxRead(nx::kOpGetEqual, gnrl.get(), key, &marks, sizeof marks), 0);
    return marks;
  }
};

TEST_F(SetupWizardWalk, ThreeStepsFromTheMenusEachMarkedFinished) {
  // Each stage's screen, then the whole walk.
  const struct {
    const char* keys;
    const char* shown;
  } stages[] = {
      {"Alt+F \"s\"", "Vantrel Setup"},
      {"Alt+F \"s\" Enter", "Company Information"},
      {"Alt+F \"s\" Enter \"Acme Hardware\" F10", "company information finished"},
      {"Alt+F \"s\" Enter \"Acme Hardware\" F10 Enter Enter", "Accounting Periods"},
      {"Alt+F \"s\" Enter \"Acme Hardware\" F10 Enter Enter F10 Enter Enter", "System Date"},
      {"Alt+F \"s\" Enter \"Acme Hardware\" F10 Enter Enter F10 Enter Enter F10", "Account Balances"},
  };
  for (const auto& stage : stages) {
    const testrun::Result r = testrun::Run({Vantrel(), "--keys", stage.keys, company_});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(stage.shown), std::string::npos) << stage.keys << "\n" << r.out;
  }
  ASSERT_TRUE(LedgerOnLine());
  const std::string script =
      "Alt+F \"s\" "
      // Company information: a new name, saved, finished.
      "Enter \"Acme Hardware\" F10 Enter "
      // Fiscal periods: the year saved as built, finished.
      "Enter F10 Enter "
      // Account balances: the date taken, the first balance typed, booked, finished.
      "Enter F10 Tab \"250\" F10 Enter "
      // Out of the wizard.
      "F10";
  const testrun::Result r = testrun::Run({Vantrel(), "--keys", script, company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const SetupPref marks = Marks();
  EXPECT_NE(marks.stepDone[0], 0) << r.out;
  EXPECT_NE(marks.stepDone[1], 0);
  EXPECT_NE(marks.stepDone[2], 0);
  bool booked = false;
  for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB")) booked = booked || std::strncmp(h.journalCode, "SU", 2) == 0;
  EXPECT_TRUE(booked) << r.out;
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace setupwizardhosttest

namespace setupwizardhosttest {

// A company made with "Run Setup Wizard" Yes and opened from the list: the
// wizard follows at once, on the new company.
TEST_F(SetupWizardWalk, ANewCompanyAskingForItGetsTheWizard) {
  const std::string folder = dir_ + "/NEWBOOKS";
  const std::string create = "Alt+F Enter F8 \"New Books\" Enter \"" + folder + "\" Enter Space F10 Enter";
  const testrun::Result r = testrun::Run({Vantrel(), "--keys", create, company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Vantrel Setup"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Add company information"), std::string::npos) << r.out;
}

}  // namespace setupwizardhosttest

namespace setupwizardhosttest {

// The customers, vendors, products and services steps one after the other,
// each marked finished, the customer and vendor each with a beginning
// balance typed with F7; the customer and vendor are then on the Edit menu's
// screens, and the books agree.
TEST_F(SetupWizardWalk, TheLastFourStepsFromTheMenusAndTheirRecordsOnTheEditMenu) {
  ASSERT_TRUE(LedgerOnLine());
  // Code, name, then Tab over the address block and control account to the
  // tax code and the terms (STAX and N30 come with the template).
  const std::string toTax = " Tab*11 \"STAX\" Tab \"N30\" ";
  // Each party saved, taken up again by its code, and an invoice of its
  // beginning balance typed with F7 and posted.
  const auto balance = [](const char* code, const char* amount) {
    return std::string("\"") + code + "\" Tab F7 \"INV1\" Enter Enter Enter Enter Enter \"" + amount +
           "\" Enter Enter F10 ";
  };
  const std::string script =
      "Alt+F \"s\" Tab*3 "
      "Enter \"C100\" Tab \"Acme Ltd\"" + toTax + "F10 " + balance("C100", "100") + "Esc Enter "
      "Enter \"V100\" Tab \"Supply Co\"" + toTax + "F10 " + balance("V100", "40") + "Esc Enter "
      // Products: the date taken, a product of 5 at 2.
      "Enter F10 \"P100\" Tab \"Widget\" Tab*5 \"5\" Tab \"2\" Tab F10 Esc Enter "
      "Enter \"S100\" Tab \"Repairs\" F10 Esc Enter "
      "F10";
  const testrun::Result r = testrun::Run({Vantrel(), "--keys", script, company_});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const SetupPref marks = Marks();
  for (int step = 3; step <= 6; ++step) EXPECT_NE(marks.stepDone[step], 0) << step << "\n" << r.out;
  const auto customers = All<TagCustVend>("ZORCUST.DB");
  ASSERT_EQ(customers.size(), 1u) << r.out;
  EXPECT_STREQ(customers[0].address.name, "Acme Ltd");
  EXPECT_NEAR(customers[0].balance, 100, 0.005) << r.out;
  const auto vendors = All<TagCustVend>("ZORVEND.DB");
  ASSERT_EQ(vendors.size(), 1u) << r.out;
  EXPECT_NEAR(vendors[0].balance, 40, 0.005) << r.out;
  EXPECT_EQ(All<TagOpenInvoice>("ZORAROP.DB").size(), 1u) << r.out;
  EXPECT_EQ(All<TagOpenInvoice>("ZORAPOP.DB").size(), 1u) << r.out;
  size_t su = 0;
  for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB")) su += std::strncmp(h.journalCode, "SU", 2) == 0;
  EXPECT_EQ(su, 3u) << "the two balances and the product's stock\n" << r.out;
  const auto products = All<TagProduct>("ZORPROD.DB");
  ASSERT_EQ(products.size(), 1u) << r.out;
  EXPECT_DOUBLE_EQ(products[0].inventoryValue, 10);
  EXPECT_EQ(All<ServiceRec>("ZORSERV.DB").size(), 1u) << r.out;

  const struct {
    const char* keys;
    const char* name;
  } edits[] = {{"Alt+E Down Enter F5", "Acme Ltd"}, {"Alt+E Down*2 Enter F5", "Supply Co"}};
  for (const auto& e : edits) {
    const testrun::Result found = testrun::Run({Vantrel(), "--keys", e.keys, company_});
    EXPECT_EQ(found.exitCode, 0) << found.err;
    EXPECT_NE(found.out.find(e.name), std::string::npos) << e.keys << "\n" << found.out;
  }
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace setupwizardhosttest

namespace setupwizardhosttest {

// Opening balances booked twice, then three products with stock, the first
// of them saved again unchanged: every "SU" entry is posted with its own
// date, flags and key, the unchanged save books none, and no account's
// description changes on the way.
TEST_F(SetupWizardWalk, BalancesTwiceThenThreeProductsBookWholeEntries) {
  ASSERT_TRUE(LedgerOnLine());
  std::map<std::string, std::string> described;
  for (const TagAccount& a : All<TagAccount>("ZORACCT.DB"))
    described[hostprog::Trim(a.accountNumber, sizeof a.accountNumber)] =
        hostprog::Trim(a.description, sizeof a.description);
  std::string products;
  for (const char* code : {"P100", "P101", "P102"})
    products += std::string("\"") + code + "\" Tab \"Widget\" Tab*5 \"5\" Tab \"2\" Tab F10 ";
  const std::string scripts[] = {
      "Alt+F \"s\" Tab*2 Enter F10 Tab \"250\" F10 Enter F10",
      "Alt+F \"s\" Tab*2 Enter F10 Down Tab \"75\" F10 Enter F10",
      "Alt+F \"s\" Tab*5 Enter F10 " + products + "Esc Enter F10",
      // P100 taken up again and saved unchanged books nothing.
      "Alt+F \"s\" Tab*5 Enter F10 \"P100\" Tab F10 Esc Enter F10",
  };
  size_t expected = 0;
  for (const std::string& script : scripts) {
    const testrun::Result r = testrun::Run({Vantrel(), "--keys", script, company_});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    expected += &script == &scripts[2] ? 3 : &script == &scripts[3] ? 0 : 1;
    size_t su = 0;
    for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB")) su += std::strncmp(h.journalCode, "SU", 2) == 0;
    EXPECT_EQ(su, expected) << script << "\n" << r.out;
    EXPECT_BOOKS_AGREE(company_);
  }
  std::vector<int32_t> keys;
  for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB")) {
    if (std::strncmp(h.journalCode, "SU", 2) != 0) continue;
    SCOPED_TRACE(hostprog::Trim(h.transNumber, sizeof h.transNumber));
    EXPECT_NE(h.transDate, 0);
    EXPECT_EQ(h.secondDate, h.transDate);
    EXPECT_EQ(std::string() + h.postedFlag + h.deletedFlag + h.reversingFlag, "YNN");
    EXPECT_NE(h.tranKey, 0);
    keys.push_back(h.tranKey);
  }
  std::sort(keys.begin(), keys.end());
  EXPECT_TRUE(std::adjacent_find(keys.begin(), keys.end()) == keys.end());
  size_t made = 0;
  for (const TagProduct& p : All<TagProduct>("ZORPROD.DB")) {
    const std::string code = hostprog::Trim(p.code, sizeof p.code);
    made += code == "P100" || code == "P101" || code == "P102";
  }
  EXPECT_EQ(made, 3u);
  for (const TagAccount& a : All<TagAccount>("ZORACCT.DB")) {
    const std::string number = hostprog::Trim(a.accountNumber, sizeof a.accountNumber);
    auto was = described.find(number);
    if (was == described.end()) continue;
    EXPECT_EQ(hostprog::Trim(a.description, sizeof a.description), was->second) << number;
  }
}

}  // namespace setupwizardhosttest

namespace setupwizardhosttest {

// A company made with File > New, its on-line ledger and register switched
// on, and taken through the wizard's company, periods, balances, customer and
// vendor steps with the codes it ships with keeps each code in the form it is
// looked up by, and its books agree.
TEST_F(SetupWizardWalk, ANewCompanyThroughTheWizardKeepsItsCodesInTheirStoredForm) {
  const std::string folder = dir_ + "/NEWBOOKS";
  const testrun::Result made =
      testrun::Run({Vantrel(), "--keys", "Alt+F Enter F8 \"New Books\" Enter \"" + folder + "\" Enter F10 Enter",
                    company_});
  ASSERT_EQ(made.exitCode, 0) << made.err << made.out;
  const std::string toTax = " Tab*11 \"STAX\" Tab \"N30\" ";
  const std::string scripts[] = {
      // The on-line ledger and register switched on as on the sample's copy.
      "Alt+S \"s\" Enter*6 \"Y\" Enter*3 \"Y\" F10 Enter Enter Esc",
      "Alt+F \"s\" Enter \"New Books\" F10 Enter Enter F10 Enter Enter F10 Tab \"250\" F10 Enter F10",
      "Alt+F \"s\" Tab*3 "
      "Enter \"C100\" Tab \"Acme Ltd\"" + toTax + "F10 Esc Enter "
      "Enter \"V100\" Tab \"Supply Co\"" + toTax + "F10 Esc Enter "
      "F10"};
  for (const std::string& script : scripts) {
    const testrun::Result r = testrun::Run({Vantrel(), "--keys", script, folder});
    EXPECT_EQ(r.exitCode, 0) << r.err;
  }
  {
    FileHandle g;
    ASSERT_EQ(g.OpenPath((folder + "/ZORGNRL.DB").c_str(), nx::kModeReadOnly), 0);
    char key[nx::kMaxKeyLength + 1] = {};
    std::memcpy(key, kPrefKeySystem, sizeof kPrefKeySystem);
    TagSystemPref pref{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, g.get(), key, &pref, sizeof pref), 0);
    EXPECT_EQ(std::string() + pref.options[kSysOptGLOnLine] + pref.options[kSysOptCheckRegisterOnLine], "YY");
  }
  const auto customers = hostprog::Records<TagCustVend>(folder + "/ZORCUST.DB");
  ASSERT_EQ(customers.size(), 1u);
  EXPECT_EQ(std::string(customers[0].taxCode, sizeof customers[0].taxCode), std::string("STAX \0", 6));
  EXPECT_EQ(hostprog::Records<TagCustVend>(folder + "/ZORVEND.DB").size(), 1u);
  size_t su = 0;
  for (const TagGLHeader& h : hostprog::Records<TagGLHeader>(folder + "/ZORGLTH.DB"))
    su += std::strncmp(h.journalCode, "SU", 2) == 0;
  EXPECT_EQ(su, 1u) << "the opening balance";
  EXPECT_BOOKS_AGREE(folder);
  // The stored forms of NEWBOOKS are checked at the end, as after every walk.
}

}  // namespace setupwizardhosttest

namespace setupwizardhosttest {

// Every company type made by File > New as offered (interface by inventory
// item) saves a stocked product and a service in the wizard with the
// template's own accounts: department 01 builds each sales, returns and cost
// account from the template's bases.
TEST_F(SetupWizardWalk, EveryTemplateSavesAStockedProductAndAServiceAsShipped) {
  for (int type = 1; type <= 10; ++type) {
    SCOPED_TRACE("company type " + std::to_string(type));
    const std::string folder = dir_ + "/T" + std::to_string(type);
    std::string create = "Alt+F Enter F8 \"Books " + std::to_string(type) + "\" Enter \"" + folder + "\" Enter Enter";
    for (int i = 1; i < type; ++i) create += " Space";
    const testrun::Result made = testrun::Run({Vantrel(), "--keys", create + " Tab F10 Enter", company_});
    ASSERT_EQ(made.exitCode, 0) << made.err << made.out;
    const std::string scripts[] = {
        "Alt+F \"s\" Tab*5 Enter F10 \"P100\" Tab \"Widget\" Tab Tab \"01\" Tab Tab Tab \"5\" Tab \"2\" Tab F10",
        "Alt+F \"s\" Tab*6 Enter \"S100\" Tab \"Repairs\" Tab Tab \"01\" Tab Tab \"40\" Tab F10"};
    for (const std::string& script : scripts) {
      const testrun::Result r = testrun::Run({Vantrel(), "--keys", script, folder});
      EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    const auto products = hostprog::Records<TagProduct>(folder + "/ZORPROD.DB");
    ASSERT_EQ(products.size(), 1u);
    EXPECT_DOUBLE_EQ(products[0].quantityOnHand, 5);
    EXPECT_EQ(hostprog::Records<ServiceRec>(folder + "/ZORSERV.DB").size(), 1u);
    EXPECT_BOOKS_AGREE(folder);
  }
}

}  // namespace setupwizardhosttest
