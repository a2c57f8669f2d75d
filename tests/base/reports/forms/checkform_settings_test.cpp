// The check form of a bank account: the account map's entry where one
// applies, else the company's way and its check form name.
#include "reports/forms/checkform_settings.h"

#include <filesystem>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "gnrlfile.h"
#include "panelkit/text.h"
#include "records/formatpref_record.h"
#include "records/transinfopref_record.h"
#include "writertest.h"

namespace checkformsettings_test {

using ns_BASECHKFORM::CBaseChkForm;

class CheckFormSettings : public wt::WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    Create({kAccountMapFile});
  }
  void Company(char kind, char option) {
    TransInfoPref info = gnrlfile::Keyed<TransInfoPref>(kPrefKeyTransInfo);
    info.entries[17].checkKind = kind;
    info.entries[17].checkOption = option;
    gnrlfile::Put(info);
  }
  static void Entry(const char* account, char kind, const char* form, char comments) {
    TagAcctMap m{};
    std::snprintf(m.account, sizeof m.account, "%s", account);
    std::snprintf(m.formName, sizeof m.formName, "%s", form);
    m.kind = kind;
    m.comments = comments;
    Insert(kAccountMapFile, m);
  }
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
      {"another letter is normal", 'X', 'N', false, 0, "", "1010", false, true, false, false, "DEFCHECK"},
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
