// Assembly posting as the on-the-fly assembly screen runs it: the assembled
// product's costs, the history rows of the component and the assembled
// product, and the "AS" summary entry; a failed posting takes no number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assembly_fly_company.h"
#include "core/codekeys.h"
#include "memberbytes.h"
#include "records/doc_record.h"
#include "records/prodtran_record.h"

namespace assemblyflytest {

class AssmPost : public AssemblyFly {
 protected:
  std::vector<ProdTranRec> Rows() { return All<ProdTranRec>(kProductHistoryFile); }
  std::vector<TagGLHeader> Entries() {
    std::vector<TagGLHeader> out;
    for (const TagGLHeader& h : Headers())
      if (std::string(h.journalCode, 2) == "AS") out.push_back(h);
    return out;
  }
};

// A build of 2 P (four to the buying measure): 6 C at 10.00 and 2 S at 15.00.
TEST_F(AssmPost, AssemblyPostsProductsHistoryAndTheSummaryEntry) {
  FormProbe keys(Build(2, "F10 Enter"));
  ASSERT_EQ(Run(), 0);
  ASSERT_EQ(AssmHeaders().size(), 1u) << Failures() << keys.All();
  const TagAssmHeader h = AssmHeaders()[0];
  ASSERT_EQ(h.PostedFlag, 'Y') << Failures() << keys.All();

  const TagProduct p = Prod("P");
  EXPECT_DOUBLE_EQ(p.averageCost, 45.0);  // per buying measure of 4
  EXPECT_DOUBLE_EQ(p.lastCost, 45.0);
  EXPECT_EQ(p.lastPurchaseDate, journaltest::kToday);

  std::vector<ProdTranRec> rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  const ProdTranRec& out = rows[0];  // C sorts first
  const ProdTranRec& in = rows[1];
  EXPECT_EQ(MemberBytes(out.ProductCode), ItemCodeBytes("C"));
  EXPECT_EQ(out.TranType, '5');
  EXPECT_DOUBLE_EQ(out.Quantity, -6.0);
  EXPECT_DOUBLE_EQ(out.Amount, -60.0);
  EXPECT_DOUBLE_EQ(out.UnitCost, 10.0);
  EXPECT_EQ(MemberBytes(in.ProductCode), ItemCodeBytes("P"));
  EXPECT_EQ(in.TranType, '1');
  EXPECT_DOUBLE_EQ(in.Quantity, 8.0);
  EXPECT_DOUBLE_EQ(in.Amount, 90.0);
  EXPECT_DOUBLE_EQ(in.UnitCost, 45.0);
  EXPECT_DOUBLE_EQ(in.QtyAsTyped, 2.0);
  EXPECT_EQ(in.BuyFraction, 4);
  const std::string number = Trim(h.TranNumber, sizeof h.TranNumber);
  for (const ProdTranRec& r : rows) {
    EXPECT_EQ(r.Origin, 'A');
    EXPECT_EQ(r.Status, 'A');
    EXPECT_EQ(r.SourceKind, 'P');
    EXPECT_EQ(r.TranDate, journaltest::kToday);
    EXPECT_EQ(r.PeriodDate, 20240301);
    EXPECT_EQ(Trim(reinterpret_cast<const char*>(r.AssmReference), sizeof r.AssmReference), number);
    EXPECT_STREQ(r.Reference, "KIT");
    EXPECT_EQ(r.Posted, 'Y');
  }

  const std::vector<TagGLHeader> entries = Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].postedFlag, 'Y');
  EXPECT_STREQ(entries[0].reference, "KIT");
  EXPECT_DOUBLE_EQ(Acct("6100").yearCredits, 30.0);
}

// The assembled product's write fails, then F10 posts again: the entry and
// the history rows take the first numbers, as if the failure never was.
TEST_F(AssmPost, AFailedPostingTakesNoNumber) {
  FailedPostingThenRetry("ZORPROD.DB", 2);
  if (HasFatalFailure()) return;
  const std::vector<TagGLHeader> entries = Entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(Trim(entries[0].transNumber, sizeof entries[0].transNumber), "1");
  ASSERT_FALSE(Rows().empty());
  char first[sizeof(ProdTranRec::TranNumber)];
  DocNumberPut(first, "1");
  EXPECT_EQ(MemberBytes(Rows().at(0).TranNumber), MemberBytes(first));
}

}  // namespace assemblyflytest
