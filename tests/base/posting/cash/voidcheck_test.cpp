// Void check of a check the Checks screen refuses ("The amount must be
// greater than zero."): only older files or import bring a check of 0.00.
#include <gtest/gtest.h>

#include "cash_post_company.h"
#include "posting/cash/voidcheck.h"
#include "voidcheck_files.h"

namespace voidchecktest {

using cashposttest::CashPost;
using cashposttest::Trim;

class VoidZeroCheck : public CashPost {
 protected:
  void SetUp() override {
    CashPost::SetUp();
    if (HasFatalFailure()) return;
    AuditTrail();
  }
  void TearDown() override {
    files_.Close();
    CashPost::TearDown();
  }
  TagCheckRegister EntryOf(const char* number) {
    for (const TagCheckRegister& r : All<TagCheckRegister>(kCheckRegFile))
      if (Trim(r.tranReference, sizeof r.tranReference) == cashposttest::Number(number) && r.sourceLetter == 'H')
        return r;
    ADD_FAILURE() << "no register entry for " << number;
    return {};
  }
  voidtest::VoidFiles files_;
};

TEST_F(VoidZeroCheck, ADistributionCheckOfZeroWritesNoBankLine) {
  TagCashHeader h = Payment("2", "", 0, 0, kCashModeManual);
  h.source = kCashSourceGL;
  h.payeeType = kCashPayeeGL;
  Put(h, {});
  ASSERT_EQ(RunPost(), 0) << recorder_.All();
  const size_t lines = RunGLLines().size();
  VoidCheckJob job;
  ASSERT_EQ(files_.Void(EntryOf("2"), 0, &job), kVoidDone) << job.result.status << " " << job.result.fileId;
  EXPECT_EQ(RunGLLines().size(), lines) << "no bank line for nothing";
  EXPECT_EQ(EntryOf("2").typeLetter, 'V');
}

}  // namespace voidchecktest
