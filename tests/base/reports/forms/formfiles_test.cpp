// The form-format record: made with the default names on first read, and
// the file name of a slot whose name was typed on the form names screen.
#include <gtest/gtest.h>

#include <cstring>

#include "company.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/sharedstate.h"
#include "fieldtypist.h"
#include "filenew.h"
#include "maint/forms/formnames_screen.h"
#include "records/formatpref_record.h"
#include "reports/forms/formfiles.h"
#include "usersfolder.h"

namespace formfiles_test {

class FormFiles : public company::CompanyFolder {};

TEST_F(FormFiles, TheFirstReadMakesTheRecordWithTheDefaultNames) {
  ASSERT_EQ(NxDelete(FilePath(kFileGnrl)), 0);  // the company starts without one
  EXPECT_EQ(FormFormatsGet(0, nullptr), nx::kInvalidOperation);
  FormatPref missing{};
  EXPECT_EQ(FormFormatsGet(0, &missing), nx::kFileNotFound) << "no ZORGNRL: no message, no record";
  EXPECT_TRUE(corefiles::Reports().empty());

  Create({kFileGnrl});
  FormatPref first{};
  ASSERT_EQ(FormFormatsGet(0, &first), 0);
  EXPECT_EQ(std::memcmp(first.key, kPrefKeyFormat, 16), 0);
  const char* names[] = {"PACKLIST", "PO",      "MERCHREC", "PURCHRET", "INVOICE", "SALESRET", "STATE",
                         "STATEBAL", "BIPOPROD", "BIPOSHIP", "INVPROD", "CUSTLETT", "VENDLETT", "CVLABEL",
                         "CHKLIST",  "BOM",      "PLAINRCT", "DEFCHECK", "QUOTES"};
  for (int i = 0; i < 19; ++i) EXPECT_STREQ(first.formNames[i], names[i]) << i;
  for (int i = 19; i < kFormSlots; ++i) EXPECT_EQ(first.formNames[i][0], 0) << i;
  const FormatPref stored = ReadBack<FormatPref>(kFileGnrl, kPrefKeyFormat, 15);
  EXPECT_EQ(std::memcmp(&stored, &first, sizeof first), 0) << "on file as returned";
}

// The name of a slot as typed on the form names screen (the invoice's is
// its fourth field), in a company made by File > New.
TEST_F(FormFiles, ASlotsFileIsItsTypedNameWithTheExtension) {
  filenew::Made(dir_, "Form Files Test Company");
  ASSERT_FALSE(HasFatalFailure());
  users::Opened();
  SharedStateGet()->accessLevel = kAccessSupervisor;
  FormatPref again{};
  ASSERT_EQ(FormFormatsGet(0, &again), 0);
  {
    // The screen keeps the name without the blanks around it.
    fieldtypist::Typist keys({{4, "\"  MYINV  \" Enter"}}, "F10");
    EditFormatNames(2, 15, &again, nullptr);
    EXPECT_EQ(keys.Missed(), "") << keys.All();
  }
  EXPECT_STREQ(ReadBack<FormatPref>(kFileGnrl, kPrefKeyFormat, 15).formNames[4], "MYINV");
  again = FormatPref{};
  ASSERT_EQ(FormFormatsGet(0, &again), 0);
  char file[32];
  FormFileName(4, file, &again);
  EXPECT_STREQ(file, "MYINV.FMT");
  FormFileName(17, file, &again);
  EXPECT_STREQ(file, "DEFCHECK.FMT");
}

}  // namespace formfiles_test
