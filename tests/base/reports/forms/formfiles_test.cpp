// The form-format record: made with the default names on first read, and
// the file name of a slot.
#include <gtest/gtest.h>

#include <cstring>

#include "company.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "records/formatpref_record.h"
#include "reports/forms/formfiles.h"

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

  FormatPref changed = first;
  std::snprintf(changed.formNames[4], 16, "  MYINV  ");
  PutPref(kPrefKeyFormat, &changed, sizeof changed);
  FormatPref again{};
  ASSERT_EQ(FormFormatsGet(0, &again), 0);
  char file[32];
  FormFileName(4, file, &again);
  EXPECT_STREQ(file, "MYINV.FMT");
  FormFileName(17, file, &again);
  EXPECT_STREQ(file, "DEFCHECK.FMT");
}

}  // namespace formfiles_test
