// File > Import as a new user meets it: a customer file with the default
// customer layout, F10; a file with a problem shows the log in the preview
// and imports nothing, the corrected file puts the customers on file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "hostprog.h"
#include "records/custvend_record.h"
#include "run.h"

namespace importhosttest {

class ImportMenu : public hostprog::CompanyTest {
 protected:
  ImportMenu() : CompanyTest("import") {}
  void SetUp() override {
    CompanyTest::SetUp();
    if (HasFatalFailure()) return;
    // The default customer layout: code, name, tax code, terms, receivables.
    std::ofstream(company_ + "/CUSIMPDF.IPT", std::ios::binary) << "22:1,53,2,3,67.";
  }
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }
  std::vector<std::string> Customers() {
    std::vector<std::string> codes;
    for (const TagCustVend& c : All<TagCustVend>("ZORCUST.DB")) codes.push_back(hostprog::Trim(c.code, sizeof c.code));
    return codes;
  }
};

TEST_F(ImportMenu, ACustomerFileIsCheckedThenImported) {
  const std::string path = dir_ + "/customers.csv";
  std::ofstream(path, std::ios::binary) << "IMP1,First Customer,STAX,N30,1200\r\nIMP2,Second,NOPE,N30,1200\r\n";
  // Import is the sixth entry of File ("i"); Enter keeps the type and the
  // default layout, the path is typed, F10 checks; the layout dialog's F10
  // shows the log in the preview.
  const testrun::Result bad = Keys("Alt+F \"i\" Enter Enter \"" + path + "\" F10 F10");
  EXPECT_EQ(bad.exitCode, 0) << bad.err;
  EXPECT_NE(bad.out.find("Tax code not found in file."), std::string::npos) << "the log's preview\n" << bad.out;
  for (const std::string& code : Customers()) EXPECT_NE(code.rfind("IMP", 0), 0u) << code;
  // Leaving the preview, the screen says that the good line was held back too.
  const testrun::Result told = Keys("Alt+F \"i\" Enter Enter \"" + path + "\" F10 F10 Esc");
  EXPECT_NE(told.out.find("Nothing was imported: 1 line(s)"), std::string::npos) << "the last screen\n" << told.out;

  std::ofstream(path, std::ios::binary) << "IMP1,First Customer,STAX,N30,1200\r\nIMP2,Second,STAX,N30,1200\r\n";
  const testrun::Result good = Keys("Alt+F \"i\" Enter Enter \"" + path + "\" F10");
  EXPECT_EQ(good.exitCode, 0) << good.err;
  EXPECT_NE(good.out.find("The import is complete."), std::string::npos) << "the last screen\n" << good.out;
  const std::vector<std::string> codes = Customers();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), "IMP1"), 1) << good.out;
  EXPECT_EQ(std::count(codes.begin(), codes.end(), "IMP2"), 1);
  EXPECT_BOOKS_AGREE(company_);
}

// What a spreadsheet writes, UTF-8 with its byte-order mark, imported on the
// screens of the sample company as it ships (interface accounts and user
// rights included): the layout made on the layout editor, each name read
// back on the customer screen, each customer opened by its code as typed
// (the mark is no part of the first).
class ImportShipped : public hostprog::CompanyTest {
 protected:
  ImportShipped() : CompanyTest("importutf8") {}
  std::string Screen(const std::string& script) {
    const testrun::Result r = testrun::Run({Vantrel(), "--keys", script, company_});
    EXPECT_EQ(r.exitCode, 0) << script << "\n" << r.err;
    return r.out;
  }
};

TEST_F(ImportShipped, ASpreadsheetsUtf8NamesShowOnTheCustomerScreen) {
  ASSERT_TRUE(LedgerOnLine());
  const std::string path = dir_ + "/customers.csv";
  std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF" "U1,Caf\xC3\xA9,STAX,N30\r\n"
                                           "U2,Gr\xC3\xB6\xC3\x9F" "e,STAX,N30\r\n";
  // F3 makes the default layout: Space steps through the fields offered
  // (code, name, ..., the tax code 18 further on, the terms), F8 adds one.
  const std::string layout = "F3 \"y\" Space F8 Space F8 Space*18 F8 Space F8 F10 ";
  EXPECT_NE(Screen("Alt+F \"i\" Enter " + layout + "Enter \"" + path + "\" F10").find("The import is complete."),
            std::string::npos);
  const struct {
    const char* code;
    const char* name;
  } customers[] = {{"U1", "Caf\u00e9"}, {"U2", "Gr\u00f6\u00dfe"}};
  for (const auto& c : customers) {
    SCOPED_TRACE(c.code);
    const std::string shown = Screen("Alt+E Down Enter \"" + std::string(c.code) + "\" Enter");
    EXPECT_NE(shown.find("Code: " + std::string(c.code) + " "), std::string::npos) << shown;
    EXPECT_NE(shown.find(std::string(" Name:   ") + c.name + " "), std::string::npos) << shown;
  }
  EXPECT_BOOKS_AGREE(company_);
}

}  // namespace importhosttest
