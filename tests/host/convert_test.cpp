// File > Convert Company Data (command 107) from the menus: the screen shows
// the version of the company's data and the space the conversion needs; Esc
// leaves without converting, and a company of the current layout is not
// converted again.
#include <gtest/gtest.h>

#include <string>

#include "core/companyversion.h"
#include "hostprog.h"
#include "run.h"

namespace converttest {

class ConvertMenu : public hostprog::CompanyTest {
 protected:
  ConvertMenu() : CompanyTest("convert") {}
  testrun::Result Keys(const std::string& script) {
    return testrun::Run({Vantrel(), "--keys", script, company_});
  }
};

TEST_F(ConvertMenu, TheScreenShowsTheVersionAndTheSpaceAndEscConvertsNothing) {
  const testrun::Result shown = Keys("Alt+F \"v\"");
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_NE(shown.out.find(" Convert Company Data "), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("Company data of version: N/A"), std::string::npos) << shown.out;
  // Nothing to convert for current data: no space is needed.
  EXPECT_NE(shown.out.find("Disk space needed:                                    0"), std::string::npos)
      << shown.out;
  const testrun::Result left = Keys("Alt+F \"v\" Esc Enter");
  EXPECT_EQ(left.exitCode, 0) << left.err;
  EXPECT_NE(left.out.find("Company: " + company_), std::string::npos) << left.out;
  EXPECT_EQ(CompanyVersionDetect(company_.c_str(), nullptr), kVersionNewest);
}

TEST_F(ConvertMenu, CurrentDataIsNotConvertedAgain) {
  const testrun::Result run = Keys("Alt+F \"v\" F10");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("This company's data is in the current layout already."), std::string::npos) << run.out;
  EXPECT_EQ(CompanyVersionDetect(company_.c_str(), nullptr), kVersionNewest);
}

}  // namespace converttest
