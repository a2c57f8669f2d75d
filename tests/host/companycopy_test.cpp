// File > Copy Company from the menus: the sample company, its ledger on and
// a journal entry, an invoice and a receiving saved, copied under a new name
// into a new folder with its masters only and again whole, each copy entered
// in the company list and its books agreeing; the first then opened from
// File > Open Company.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/companylist.h"
#include "core/companyversion.h"
#include "docwalk.h"
#include "hostprog.h"
#include "records/custvend_record.h"
#include "records/gltran_record.h"
#include "records/product_record.h"
#include "run.h"

namespace fs = std::filesystem;

namespace companycopytest {

class CopyCompanyMenu : public hostprog::CompanyTest {
 protected:
  CopyCompanyMenu() : CompanyTest("copy") {}
};

TEST_F(CopyCompanyMenu, TheCopyIsListedAndOpensFromOpenCompany) {
  const std::string& prog = prog_;
  const testrun::Result sample = testrun::Run({prog + "/vantrel", "--keys", "F10"});
  ASSERT_EQ(sample.exitCode, 0) << sample.err << sample.out;
  // The open company with the ledger on line and a journal entry saved; and
  // a product in stock, an invoice and a receiving of it for parties with
  // the shipped STAX and N30, each typed on its own screen.
  for (const char* script :
       {"Alt+S \"s\" Enter*6 \"Y\" Enter*3 \"Y\" F10 Enter Enter Esc",
        "Alt+T Enter \"GJ\" Enter Enter \"RENT\" Enter Enter Enter \"1400\" Enter \"Prepaid\" Enter \"50.25\" Enter "
        "\"2400\" Enter Enter Enter \"50.25\" F10 Esc \"y\"",
        docwalk::kSmith, docwalk::kAce, docwalk::kWidget, docwalk::kWidgetStocked,
        "Alt+D \"i\" Enter Enter \"SMITH\" Enter F10 \"WIDGET\" Enter Enter \"4\" Enter Enter \"5\" Enter Enter F10 F10 Esc "
        "Esc Esc Esc Esc Esc",
        "Alt+D \"m\" Enter Enter \"ACE\" Enter F10 \"WIDGET\" Enter Enter \"4\" Enter \"3\" Enter Enter Enter F10 F10 Esc "
        "Esc Esc Esc Esc Esc"}) {
    const testrun::Result r = testrun::Run({prog + "/vantrel", "--keys", script});
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
  }
  EXPECT_BOOKS_AGREE(prog + "/SAMPDATA");
  const std::string copy = dir_ + "/Copy Books";
  // The list " File Copy " starts on the open company; a name, a folder.
  const std::string toScreen = "Alt+F \"p\" Enter \"Copy Books\" Enter \"" + copy + "\" Enter";
  const testrun::Result screen = testrun::Run({prog + "/vantrel", "--keys", toScreen});
  EXPECT_EQ(screen.exitCode, 0) << screen.err << screen.out;
  EXPECT_NE(screen.out.find(" Copy Company "), std::string::npos) << screen.out;
  EXPECT_NE(screen.out.find("Folder of the Copy: " + copy), std::string::npos) << screen.out;
  EXPECT_FALSE(fs::exists(copy)) << "nothing is copied before F10";
  // F10 copies in mode All; message 1217 is left on the screen.
  const testrun::Result run = testrun::Run({prog + "/vantrel", "--keys", toScreen + " F10"});
  EXPECT_EQ(run.exitCode, 0) << run.err << run.out;
  EXPECT_NE(run.out.find("The company was copied."), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Company: " + prog + "/SAMPDATA"), std::string::npos) << "the open company stays";
  EXPECT_EQ(CompanyVersionDetect(copy.c_str(), nullptr), kVersionNewest);
  // The master files come over with their balances and stock cleared, the
  // transactions stay behind: both agree.
  EXPECT_EQ(hostprog::Records<TagGLHeader>(prog + "/SAMPDATA/ZORGLTH.DB").size(), 4u);
  EXPECT_TRUE(hostprog::Records<TagGLHeader>(copy + "/ZORGLTH.DB").empty());
  const auto products = hostprog::Records<TagProduct>(copy + "/ZORPROD.DB");
  ASSERT_EQ(products.size(), 1u);
  EXPECT_DOUBLE_EQ(products[0].quantityOnHand, 0);
  EXPECT_EQ(hostprog::Records<TagCustVend>(copy + "/ZORCUST.DB").size(), 1u);
  EXPECT_BOOKS_AGREE(prog + "/SAMPDATA");
  EXPECT_BOOKS_AGREE(copy);
  // Mode None copies every file as it is: the whole books come over.
  const std::string whole = dir_ + "/Whole Books";
  const testrun::Result all = testrun::Run(
      {prog + "/vantrel", "--keys", "Alt+F \"p\" Enter \"Whole Books\" Enter \"" + whole + "\" Enter \"N\" F10"});
  EXPECT_EQ(all.exitCode, 0) << all.err << all.out;
  EXPECT_NE(all.out.find("The company was copied."), std::string::npos) << all.out;
  EXPECT_EQ(hostprog::Records<TagGLHeader>(whole + "/ZORGLTH.DB").size(), 4u);
  EXPECT_EQ(hostprog::Records<TagProduct>(whole + "/ZORPROD.DB").at(0).quantityOnHand, 14);
  EXPECT_BOOKS_AGREE(whole);

  std::vector<CompanyRecord> listed(5);
  int count = 0;
  CompanyIdListRead((prog + "/ZOR4BASE").c_str(), listed.data(), int(listed.size()), &count);
  ASSERT_EQ(count, 3) << run.out;
  bool found = false;
  for (int i = 0; i < count; ++i) found |= std::string(listed[size_t(i)].folder) == copy;
  EXPECT_TRUE(found);

  // File > Open Company, the copy's row found by its name, Enter opens it.
  const testrun::Result open =
      testrun::Run({prog + "/vantrel", "--keys", "Alt+F Enter \"Copy Books\" Enter"});
  EXPECT_EQ(open.exitCode, 0) << open.err << open.out;
  EXPECT_NE(open.out.find("Company: " + copy), std::string::npos) << open.out;
}

}  // namespace companycopytest
