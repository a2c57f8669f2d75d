// File > Setup Wizard from the menus as a new user meets it: the company
// information, fiscal periods and account balances steps run one after the
// other and each is marked finished.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "hostprog.h"
#include "records/gltran_record.h"
#include "records/setuppref_record.h"
#include "run.h"

namespace setupwizardhosttest {

class SetupWizardWalk : public hostprog::CompanyTest {
 protected:
  SetupWizardWalk() : CompanyTest("wizard") {}
};

TEST_F(SetupWizardWalk, ThreeStepsFromTheMenusEachMarkedFinished) {
  // Each stage's screen, then the whole walk.
  const struct {
    const char* keys;
    const char* shown;
  } stages[] = {
      {"Alt+F \"s\"", "Vuro Setup"},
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
  SetupPref marks{};
  {
    FileHandle gnrl;
    ASSERT_EQ(gnrl.OpenPath((company_ + "/ZORGNRL.DB").c_str()), 0);
    char key[nx::kMaxKeyLength + 1] = {};
    std::memcpy(key, kPrefKeySetup, sizeof kPrefKeySetup);
    ASSERT_EQ(NxRead(nx::kOpGetEqual, gnrl.get(), key, &marks, sizeof marks), 0);
  }
  EXPECT_NE(marks.stepDone[0], 0) << r.out;
  EXPECT_NE(marks.stepDone[1], 0);
  EXPECT_NE(marks.stepDone[2], 0);
  bool booked = false;
  for (const TagGLHeader& h : All<TagGLHeader>("ZORGLTH.DB")) booked = booked || std::strncmp(h.journalCode, "SU", 2) == 0;
  EXPECT_TRUE(booked) << r.out;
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
  EXPECT_NE(r.out.find("Vuro Setup"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Add company information"), std::string::npos) << r.out;
}

}  // namespace setupwizardhosttest
