// File > Export Transactions as a new user meets it: the invoices typed
// with the ledger on, those of a date range written to the file typed on
// the screen and marked with the batch; the same dates again find nothing
// left to export.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hostprog.h"
#include "panelkit/util.h"
#include "records/doc_record.h"
#include "run.h"

namespace transexporthosttest {

class ExportMenu : public hostprog::CompanyTest {
 protected:
  ExportMenu() : CompanyTest("transexport") {}
  // With the ledger on: product WIDGET at 12.50 with 5 in stock and
  // customer C1 with the shipped STAX and N30, each made on its own screen,
  // and two invoices of one WIDGET each, typed and saved.
  void SetUp() override {
    CompanyTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(LedgerOnLine());
    const std::string invoice =
        "Alt+D \"i\" Enter Enter \"C1\" Enter F10 \"WIDGET\" Enter Enter \"1\" Enter \"1\" Enter Enter Enter F10 F10 "
        "Esc Esc Esc Esc Esc Esc";
    for (const std::string& script :
         {std::string("Alt+E \"p\" \"WIDGET\" Enter \"Widget\" Tab*23 \"12.5\" F10 Esc"),
          std::string("Alt+T Down*4 Enter Enter Enter Enter \"WIDGET\" Enter Enter \"R1\" Enter \"5\" Enter \"6\" Enter "
                      "\"6100\" F10"),
          std::string("Alt+E \"c\" \"C1\" Enter \"First Customer\" F10 Enter \"STAX\" Enter \"N30\" F10 Esc"), invoice,
          invoice}) {
      const testrun::Result r = Keys(script);
      ASSERT_EQ(r.exitCode, 0) << script << "\n" << r.err;
    }
    const std::vector<TagBiPoHeader> invoices = All<TagBiPoHeader>("ZORINHD.DB");
    ASSERT_EQ(invoices.size(), 2u);
    for (const TagBiPoHeader& h : invoices) ASSERT_NEAR(h.subtotal, 12.5, 0.005) << "shipped from stock";
  }
  // A day of this year as the date fields take it.
  static std::string ThisYear(const char* monthDay) {
    int year = 0, month = 0, day = 0;
    PkDateSplit(PkToday(), &year, &month, &day);
    char typed[16];
    std::snprintf(typed, sizeof typed, "%s/%02d", monthDay, year % 100);
    return typed;
  }
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }
  int32_t Mark(size_t i) {
    const auto all = All<TagBiPoHeader>("ZORINHD.DB");
    int32_t mark = -1;
    if (i < all.size()) std::memcpy(&mark, all[i].reserved1249, sizeof mark);
    return mark;
  }
};

TEST_F(ExportMenu, TheInvoicesOfADateRangeGoToTheFileOnce) {
  const std::string path = dir_ + "/host.txt";
  // Export Transactions is "t" of File; Enter keeps "by dates", the path is
  // typed, then the batch, the separator and quote kept, the two dates.
  const std::string form = "Alt+F \"t\" Enter \"" + path +
                           "\" Enter \"321\" Enter Enter Enter \"" + ThisYear("01/01") + "\" Enter \"" +
                           ThisYear("12/31") + "\" F10";
  const testrun::Result first = Keys(form);
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_NE(first.out.find("The invoices were exported."), std::string::npos) << first.out;
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().rfind("@,\"VantrelHOST\",\"Vantrel Accounting\",321,", 0), 0u) << text.str();
  EXPECT_NE(text.str().find("H,\"         1\",\"1\",0,"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("H,\"         2\",\"1\",0,"), std::string::npos);
  EXPECT_EQ(Mark(0), 321);
  EXPECT_EQ(Mark(1), 321);

  // The file exists now: Yes replaces it; nothing is left to export.
  const testrun::Result second = Keys(form + " Right Enter");
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_NE(second.out.find("Nothing was found to"), std::string::npos) << second.out;
  std::ifstream again(path, std::ios::binary);
  std::stringstream held;
  held << again.rdbuf();
  EXPECT_EQ(held.str(), text.str()) << "the file of the first run stays";
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace transexporthosttest
