// The check form of a bank account: the account map's entry where one
// applies, else the company's way and its check form name.
#include "reports/forms/checkform_settings.h"

#include <filesystem>
#include <string>

#include <utility>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/users.h"
#include "fieldtypist.h"
#include "filenew.h"
#include "gnrlfile.h"
#include "maint/account/account_screen.h"
#include "maint/forms/formsetup_screen.h"
#include "mastertyped.h"
#include "panelkit/text.h"
#include "records/formatpref_record.h"
#include "records/transinfopref_record.h"
#include "writertest.h"

namespace checkformsettings_test {

using ns_BASECHKFORM::CBaseChkForm;

// A company made by File > New with bank accounts 1010 to 1070 typed on
// the account screen.
class CheckFormSettings : public wt::WriterTest {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Check Settings Company");
    if (HasFatalFailure()) return;
    SignedOnAs(kAccessSupervisor, nullptr);
    output_.Install();
    std::vector<mastertyped::DetailAccount> chart;
    for (const char* n : kBanks) chart.push_back({n, "Bank", "A"});
    mastertyped::Accounts(chart);
    for (const char* n : kBanks) mastertyped::BankAccount(n, 1);
  }
  // The company's way of printing checks typed on the forms set-up screen:
  // the kind's letter (Normal, Custom, OCR) and the option (Y or N).
  static void Company(char kind, char option) {
    fieldtypist::Typist keys({{1, "\"K\""}, {11, std::string("\"") + kind + "\""}, {12, std::string("\"") + option + "\""}},
                             "F10 Esc");
    EXPECT_EQ(EditFormSetup(), 0);
    EXPECT_EQ(keys.Missed(), "") << keys.All();
    TransInfoPref info{};
    ASSERT_TRUE(gnrlfile::Stored(kPrefKeyTransInfo, &info));
    EXPECT_EQ(info.entries[kDocumentTypeCheck].checkKind, kind) << keys.All();
  }
  // The check form of the bank account typed on its Edit Forms screen (F3
  // on the account screen): the kind's letter, the form name of a custom
  // kind, and whether comments print (Y or N).
  static void Entry(const char* account, char kind, const char* form, char comments) {
    std::vector<std::pair<int, std::string>> fields = {{2, std::string("\"") + kind + "\""},
                                                       {4, std::string("\"") + comments + "\""}};
    if (*form) fields.push_back({3, std::string("\"") + form + "\""});
    fieldtypist::Typist keys(std::string("\"") + account + "\" Enter F3", fields, "F10 Esc");
    AccountScreen screen;
    screen.Run(nullptr);
    EXPECT_EQ(keys.Missed(), "") << keys.All();
    EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
  }
  static constexpr const char* kBanks[] = {"1010", "1020", "1030", "1040", "1050", "1060", "1070"};
};

TEST_F(CheckFormSettings, TheEntryOfTheAccountElseTheCompanysWay) {
  const struct {
    const char* name;
    char company, option;
    bool entry;
    char kind;
    const char* form;
    const char* account;
    bool custom, normal, ocr, comments;
    const char* format;
  } cases[] = {
      {"no entry: the company's custom form", 'C', 'Y', false, 0, "", "1010", true, false, false, true, "DEFCHECK"},
      {"no entry: OCR", 'O', 'N', false, 0, "", "1010", false, false, true, false, "DEFCHECK"},
      // The screen writes only N, C or O (any other letter read as normal).
      {"no entry: normal", 'N', 'N', false, 0, "", "1010", false, true, false, false, "DEFCHECK"},
      {"a custom entry", 'N', 'N', true, 'C', "MYCHECK", "1010", true, false, false, true, "MYCHECK"},
      {"a normal entry under a custom company", 'C', 'Y', true, 'N', "", "1010", false, true, false, false, "DEFCHECK"},
      {"a custom entry without a form is none", 'O', 'N', true, 'C', "", "1010", false, false, true, false,
       "DEFCHECK"},
      {"a blank account follows the company", 'C', 'N', true, 'N', "", "", true, false, false, false, "DEFCHECK"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Company(c.company, c.option);
    // Each case's entry under an account of its own.
    const std::string account = *c.account ? std::to_string(1010 + 10 * n++) : "";
    if (c.entry) Entry(account.empty() ? "1010" : account.c_str(), c.kind, c.form, c.comments ? 'Y' : 'N');
    CBaseChkForm form;
    form.SetAccount(account.c_str());
    EXPECT_EQ(form.IsCustom(), c.custom);
    EXPECT_EQ(form.IsNormal(), c.normal);
    EXPECT_EQ(form.IsOCR(), c.ocr);
    EXPECT_EQ(form.IsComments(), c.comments);
    EXPECT_TRUE(form.Verify(false));
    EXPECT_STREQ(form.CheckFormat(), c.format);
  }
}

TEST_F(CheckFormSettings, AnUnreadableGeneralFileAnswersFalseAndNoName) {
  Company('C', 'Y');
  ASSERT_EQ(NxDelete(FilePath(kFileGnrl)), 0);
  static int reports;
  reports = 0;
  const DbErrorHook before = DbErrorHookSet([](const DbErrorReport&) { ++reports; });
  CBaseChkForm form;
  form.SetAccount("1010");
  EXPECT_FALSE(form.IsCustom());
  EXPECT_FALSE(form.IsNormal());
  EXPECT_FALSE(form.IsOCR());
  EXPECT_FALSE(form.IsComments());
  EXPECT_STREQ(form.CheckFormat(), "");
  DbErrorHookSet(before);
  EXPECT_GT(reports, 0) << "the failed open is shown";
}

TEST_F(CheckFormSettings, TheAccountMapIsMadeWhenMissingAndReadByAccount) {
  ASSERT_EQ(NxDelete(FilePath(kAccountMapFile)), 0);
  AcctMapFile map;
  map.BuildPath();
  EXPECT_NE(std::string(map.Path()).find("ZORAMAP.DB"), std::string::npos);
  ASSERT_TRUE(map.CreateIfMissing());
  Entry("1010", 'C', "MYCHECK", 'Y');
  EXPECT_TRUE(map.ReadByAccount("1010"));
  EXPECT_STREQ(map.record.formName, "MYCHECK");
  EXPECT_FALSE(map.IsOpen()) << "opened for the read only";
  EXPECT_FALSE(map.ReadByAccount("1020"));
  EXPECT_EQ(map.status, 4);
}

}  // namespace checkformsettings_test
