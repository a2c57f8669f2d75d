// The test-printer screen by key script over the recording engine: skip,
// alignment lines letter by letter until the user answers, and the form
// set-up key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/forms/labels.h"
#include "writertest.h"

namespace testprintertest {

using namespace wt;

class TestPrinter : public WriterTest {
 protected:
  static std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const Sent& s : Rec().Of(rp::kRpText)) out.push_back(s.Text());
    return out;
  }
};

TEST_F(TestPrinter, SkipThenAcceptEndsWithoutATest) {
  TagRepInfo r = Direct(kRepPrinter);
  ScreenRecorder keys("F7 Enter");
  EXPECT_FALSE(TestPrinterRun(&r));
  EXPECT_TRUE(keys.Saw("Print the Alignment")) << keys.All();
  EXPECT_TRUE(Rec().sent.empty());
}

TEST_F(TestPrinter, EachAnswerPrintsTheNextLetterUntilPrintOrCancel) {
  struct Case {
    const char* script;
    bool wide;
    std::vector<std::string> lines;
    bool escaped;
  };
  const std::string a80(80, 'A'), b80(80, 'B'), a136(136, 'A');
  const Case cases[] = {
      {"F10 Enter", false, {a80}, false},
      {"F10 Right Enter Enter", false, {a80, b80}, false},
      {"F10 Right Right Enter", false, {a80}, true},
      {"Enter Enter", true, {a136}, false},  // accepting the print choice tests too
      {"F7 F10 Enter", false, {a80}, false},  // F10 tests whatever the choice
      {"F10 Esc", false, {a80}, true},        // Esc on the question cancels
  };
  for (const Case& c : cases) {
    Rec() = Recorder{};
    TagRepInfo r = Direct(kRepPrinter, c.wide);
    ScreenRecorder keys(c.script);
    EXPECT_EQ(TestPrinterRun(&r), c.escaped) << c.script;
    EXPECT_EQ(Lines(), c.lines) << c.script;
    EXPECT_TRUE(keys.SawMessage(kMsgTestPrinterAligned)) << keys.All();
  }
}

TEST_F(TestPrinter, FormSetUpNeedsAReportThatHasOne) {
  TagRepInfo none;
  std::memset(static_cast<void*>(&none), 0, sizeof none);
  {
    ScreenRecorder keys("F3 Enter Esc");
    EXPECT_TRUE(TestPrinterRunWith(&none, nullptr));
    EXPECT_TRUE(keys.SawMessage(kMsgTestPrinterNoSetup)) << keys.All();
  }
  // F3 runs the form set-up screen the layer above hands in.
  static int opened = 0;
  const TestPrinterFormSetup before = TestPrinterFormSetupSet([] { return ++opened, 0; });
  TagRepInfo r = Direct(kRepPrinter);
  ScreenRecorder keys("F3 Enter Esc");
  EXPECT_TRUE(TestPrinterRun(&r));
  TestPrinterFormSetupSet(before);
  EXPECT_FALSE(keys.SawMessage(kMsgTestPrinterNoSetup));
  EXPECT_EQ(opened, 1) << keys.All();
  EXPECT_FALSE(TestPrinterRunWith(nullptr, nullptr));
}

}  // namespace testprintertest
