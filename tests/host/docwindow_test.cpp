// Documents > Invoices of vantrel from the menus as a new user meets it: the
// invoice window opens on a new document, the pages not built yet say so,
// and leaving keeps no file or lock.
#include <gtest/gtest.h>

#include <string>

#include "hostprog.h"
#include "run.h"

namespace docwindowhost {

class DocWindowMenu : public hostprog::CompanyTest {
 protected:
  DocWindowMenu() : CompanyTest("docwin") {}
  testrun::Result Keys(const std::string& script) { return testrun::Run({Vantrel(), "--keys", script, company_}); }
};

TEST_F(DocWindowMenu, InvoicesOpenOnANewDocumentAndSayWhatIsNotBuilt) {
  const testrun::Result r = Keys("Alt+D \"i\"");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find(" Invoices "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Net to pay"), std::string::npos) << "the totals strip\n" << r.out;
  EXPECT_NE(r.out.find("Document header page"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("not available yet"), std::string::npos) << r.out;
}

TEST_F(DocWindowMenu, LeavingKeepsNothingAndTheWindowsOpenAgain) {
  // The notice closed ends the document as Esc does, and the window with it.
  const testrun::Result left = Keys("Alt+D \"i\" Enter");
  EXPECT_EQ(left.exitCode, 0) << left.err;
  EXPECT_NE(left.out.find("File   Edit   Setup   Transactions"), std::string::npos) << left.out;
  EXPECT_EQ(left.out.find(" Invoices "), std::string::npos) << left.out;
  // A second window finds nothing held by the first.
  const testrun::Result again = Keys("Alt+D \"i\" Enter Alt+D \"i\" Enter Alt+D \"q\"");
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.out.find(" Quotes "), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("not available yet"), std::string::npos) << again.out;
  EXPECT_EQ(again.out.find("rror"), std::string::npos) << again.out;
}

}  // namespace docwindowhost
