// The engine's dialogs run directly on a dialog record: the layout dialog's
// set-up keys and Edit Default Printer over a set-up store of the test's own.
#include "reptor/dialogs.h"

#include "rptest.h"
#include "screens.h"


namespace dialogstest {
using namespace rp;
using namespace rptest;

// Each test gets its own scratch folder as the base folder of the set-up store, so a set-up saved
// by one test cannot be read by another. Station ST9 and the report's title together select the
// stored set-up, and the Stored helper reads back what a dialog run saved.
class Dialogs : public ::testing::Test {
 protected:
  // The 3 copies differ from the engine's default of 1 and from the 5, 7 and 9 typed in the tests,
  // so the copies value afterwards tells where it came from. The record borrows the folder's
  // character pointer, so folder_ must not change while a record is in use.
  RpDialogRecord Layout() {
    RpDialogRecord r{};
    RepLayoutKeysGet(&r.keys);
    r.callback = &ReportDisposition;
    r.params.baseFolder = folder_.c_str();
    r.params.stationId = "ST9";
    r.params.title = "Aged Receivables";
    r.choice.outputKind = 1;
    r.choice.quoteChar = '"';
    r.choice.delimiter = ',';
    ReportSetupDefaults(&r.choice.setup);
    r.choice.setup.copies = 3;
    return r;
  }
  // Station and report name are the lookup key and must be filled in before the read, which
  // supplies the rest.
  TagRepSetup Stored(const char* report) {
    TagRepSetup s{};
    Copy(s.stationId, sizeof s.stationId, "ST9");
    Copy(s.reportName, sizeof s.reportName, report);
    EXPECT_EQ(ReportSetupRead(&s, folder_.c_str()), 1);
    return s;
  }
  Scratch base_;
  // Initialised from base_, so it has to stay declared after it.
  std::string folder_ = base_.path();
};

// Copies is the fifteenth field.
constexpr const char* kToCopies = "Tab*14";

TEST_F(Dialogs, SetAsDefaultStoresRestoreDefaultReadsUndoGoesBack) {
  RpDialogRecord r = Layout();
  {
    ScreenRecorder keys(std::string(kToCopies) + " \"7\" F6 F10");
    EXPECT_EQ(RepDialogRun(&r), 1);
  }
  EXPECT_EQ(Stored("Aged Receivables").copies, 7);
  EXPECT_EQ(r.choice.setup.copies, 7);

  r = Layout();  // 3 copies again
  {
    // The record is back at 3 copies, so a 7 can come from nowhere but the store.
    ScreenRecorder keys("F3 F10");
    EXPECT_EQ(RepDialogRun(&r), 1);
  }
  EXPECT_EQ(r.choice.setup.copies, 7) << "the stored set-up read back";

  r = Layout();
  {
    // F7 first replaces the typed 9 with the defaults, so F4 has to go back past both changes to
    // reach 3.
    ScreenRecorder keys(std::string(kToCopies) + " \"9\" F7 F4 F10");
    EXPECT_EQ(RepDialogRun(&r), 1);
  }
  EXPECT_EQ(r.choice.setup.copies, 3) << "undo: what the dialog opened with";

  r = Layout();
  {
    ScreenRecorder keys("F7 F10");
    EXPECT_EQ(RepDialogRun(&r), 1);
  }
  EXPECT_EQ(r.choice.setup.copies, 1) << "the engine's defaults";
}

TEST_F(Dialogs, AlignmentGoesToTheMarginsAndEscLeavesWithoutAChoice) {
  RpDialogRecord r = Layout();
  {
    ScreenRecorder keys("F9 \"125\" Tab F10");
    EXPECT_EQ(RepDialogRun(&r), 1);
  }
  EXPECT_EQ(r.choice.setup.margins[kRpMarginLeft], 125);
  r = Layout();
  ScreenRecorder keys(std::string(kToCopies) + " \"5\" Esc");
  EXPECT_EQ(RepDialogRun(&r), 0);
  EXPECT_EQ(r.choice.setup.copies, 3) << "nothing taken";
  RpDialogRecord none{};
  EXPECT_EQ(RepDialogRun(&none), 0);
  EXPECT_EQ(RepDialogRun(nullptr), 0);
}

TEST_F(Dialogs, EditPrintersStoresOnF10Only) {
  RpDialogRecord r{};
  RepPrinterKeysGet(&r.keys);
  r.callback = &EditPrinters;
  r.params.baseFolder = folder_.c_str();
  r.params.stationId = "ST9";
  r.params.title = "Generic Report";
  {
    // The letter A is enough to choose A4. The tabs go from the second field to the tenth, which
    // is copies in this dialog.
    ScreenRecorder keys("\"Office\" Tab \"A\" Tab*8 \"4\" Esc");
    EXPECT_EQ(RepDialogRun(&r), 0);
  }
  // Stored passes in a record with copies at 0, so the 1 shows that reading succeeds with defaults
  // where nothing was saved.
  EXPECT_EQ(Stored("Generic Report").copies, 1) << "Esc stores nothing";
  {
    ScreenRecorder keys("\"Office\" Tab \"A\" Tab*8 \"4\" F10");
    EXPECT_EQ(RepDialogRun(&r), 1);
  }
  const TagRepSetup s = Stored("Generic Report");
  EXPECT_STREQ(s.printer, "Office");
  EXPECT_EQ(s.paperCode, kRpPaperA4);
  EXPECT_STREQ(s.paperName, "A4");
  EXPECT_EQ(s.copies, 4);
}

}  // namespace dialogstest
