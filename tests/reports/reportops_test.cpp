// Page heading and the small report operations.
#include "reports/writer/reportops.h"

#include "panelkit/report.h"
#include "writertest.h"

using namespace wt;

namespace {

using ReportOps = WriterTest;

// ---- Break-off poll ------------------------------------------------------------------

TEST_F(ReportOps, NoWaitingKeyAsksNothingAndClearsTheKeyRecord) {
  ScreenRecorder screens;
  PkKeyRecord record;
  // Filled with a non-zero pattern, so the zeros checked below can only come from the call.
  std::memset(&record, 0x5A, sizeof record);
  EXPECT_EQ(ReportCheckAbort(&record), 0);
  EXPECT_EQ(screens.Waits(), 0u);
  EXPECT_EQ(record.key, 0);
  for (uint8_t b : record.rest) EXPECT_EQ(b, 0);
  // Even the paged export, which breaks off without asking once a key waits, goes on while none
  // does.
  TagRepInfo export4 = Direct(kRepExport);
  export4.exportKind = kRepExportPaged;
  EXPECT_EQ(ReportCheckAbortExport(&export4, &record), 0);
  EXPECT_EQ(screens.Waits(), 0u);
}

TEST_F(ReportOps, AWaitingKeyAsksMessage1057AndTheFirstAnswerStops) {
  struct Case {
    int32_t answer;
    int result;
  };
  // Enter takes the default (the first answer); Esc chooses none.
  for (const Case& c : {Case{kPkKeyEnter, 1}, Case{kPkKeyEsc, 0}}) {
    ScreenRecorder screens({c.answer});
    // This key only triggers the question; the answer comes from the recorder. It has to be used
    // up, or the next poll would ask again.
    PkKeyQueue('x');
    PkKeyRecord record{};
    EXPECT_EQ(ReportCheckAbort(&record), c.result) << c.answer;
    EXPECT_TRUE(screens.SawMessage(kMsgReportStop)) << screens.All();
    EXPECT_EQ(record.key, 0);  // the first word is cleared after the question
    EXPECT_FALSE(PkKeyPending());
  }
}

TEST_F(ReportOps, APagedExportBreaksOffAtOnceOtherKindsAsk) {
  TagRepInfo r = Direct(kRepExport);
  r.exportKind = kRepExportPaged;
  {
    ScreenRecorder screens;
    PkKeyQueue('x');
    // Breaks off with no question shown, and a null key record is accepted.
    EXPECT_EQ(ReportCheckAbortExport(&r, nullptr), 1);
    EXPECT_EQ(screens.Waits(), 0u);
  }
  r.exportKind = kRepExportHtml;
  // Once the export kind is no longer paged, preview and export both ask, and Esc lets the report
  // go on.
  for (uint8_t kind : {kRepPreview, kRepExport}) {
    r.outputKind = kind;
    ScreenRecorder screens({kPkKeyEsc});
    PkKeyQueue('x');
    EXPECT_EQ(ReportCheckAbortExport(&r, nullptr), 0);
    EXPECT_TRUE(screens.SawMessage(kMsgReportStop)) << screens.All();
  }
}

}  // namespace
