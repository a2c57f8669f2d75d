// Printed-form jobs on the recording report engine: the form slot of a
// document type, the path of a slot, the start of a job by its settings and
// copies, and the alignment test print of its layout dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "corefiles.h"
#include "core/sharedstate.h"
#include "fieldtypist.h"
#include "filenew.h"
#include "maint/forms/formsetup_screen.h"
#include "usersfolder.h"
#include "core/datafiles.h"
#include "core/gnrl.h"
#include "records/formatpref_record.h"
#include "records/transinfoextpref_record.h"
#include "records/transinfopref_record.h"
#include "reports/forms/formfiles.h"
#include "reports/forms/formjob.h"
#include "writertest.h"

namespace formjobtest {

using namespace wt;

// Starts form print jobs on a recording report engine and checks what reached the engine and the
// report record. FormPrintStart calls the layout dialog, which the fixture replaces with
// ChooseOutput; that opens the output kind held in g_kind, so a test sets g_kind before it starts
// a job. Start puts the print method and width into the settings entry of the document type, and
// the copies come from the company's stored record. The last test puts the real dialog back and
// drives it by keys.
uint8_t g_kind = kRepPreview;
// Takes the place of the user's choice in the layout dialog and returns the result of opening the
// output, as the job's start expects.
int ChooseOutput(TagRepInfo* report, const char*, const char*, const char*) {
  rp::TagRepSetup setup = DefaultSetup();
  // Copies already set on the report are kept, since the default setup would overwrite the number
  // read from the company's settings.
  setup.copies = report->copyCount ? ReportSetupOf(*report).copies : setup.copies;
  ReportSetupPut(report, setup);
  report->outputKind = g_kind;
  return ReportOutputOpen(report);
}

// Looks for a text command whose whole text equals the given one; a piece with more characters,
// even a trailing blank, doesn't count.
bool Printed(const std::string& text) {
  for (const Sent& s : Rec().sent)
    if (s.op == rp::kRpOpCommand && (s.code == rp::kRpText || s.code == rp::kRpPlainText) && s.Text() == text)
      return true;
  return false;
}

class FormJob : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    ReportOutputCalls output;
    output.fileOpen = &OpenHanded;
    output.layoutDialog = &ChooseOutput;
    // Set after the base SetUp, so these calls are the ones in force when a test starts its job.
    ReportOutputCallsSet(output);
    // The variable outlives a test, and one test leaves it at the text file kind.
    g_kind = kRepPreview;
    std::memcpy(info_.key, kPrefKeyTransInfo, 16);
    // Each document type begins with the same settings; Start then changes method and width of the
    // one it uses.
    for (TransInfoEntry& e : info_.entries) e = {'D', 'N', 'N', 'N', 'N', 'N', 'N', 6, 1, 'N', 'N'};
  }
  // Starts type's job with print method and width.
  bool Start(int type, char method, char width, TagRepInfo* report) {
    info_.entries[type].printMethod = method;
    info_.entries[type].width = width;
    return FormPrintStart(0, type, 1, "PATTERN.FMT", &info_, report);
  }
  // Kept for the whole test, so what one Start wrote for a type is still there at the next.
  TransInfoPref info_{};
};

TEST_F(FormJob, TypeMapAndSlotPaths) {
  // Types 12, 13 and 14 go to slots 16, 14 and 15, while 1 to 6, 17 and 18 keep their number. The
  // rest, -1 included, give 0, the same answer as type 0, so a caller can't tell them apart.
  const int map[][2] = {{0, 0}, {7, 0}, {15, 0}, {12, 16}, {13, 14}, {14, 15}, {1, 1}, {2, 2}, {3, 3}, {4, 4},
                        {5, 5}, {6, 6}, {17, 17}, {18, 18}, {8, 0}, {29, 0}, {-1, 0}};
  for (const auto& m : map) EXPECT_EQ(FormTypeMap(m[0]), m[1]) << m[0];

  FormatPref formats{};
  FormFormatsInit(&formats);
  // The trailing blank must not reach the file name. FormFilePath trims it in the record passed
  // in, so the caller's copy changes.
  std::snprintf(formats.formNames[4], 16, "INVOICE ");
  char path[kFormPathSize];
  ASSERT_EQ(FormFilePath(4, path, sizeof path, &formats), 0);
  EXPECT_EQ(std::string(path), dir_ + "/INVOICE.FMT");
  EXPECT_STREQ(formats.formNames[4], "INVOICE") << "trimmed in the record";

  ScreenRecorder recorder{kPkKeyEnter, kPkKeyEnter};
  // A name that would lead out of the company folder is refused with a message, and the path is
  // emptied so that no earlier one is used by mistake.
  std::snprintf(formats.formNames[6], 16, "../x");
  EXPECT_EQ(FormFilePath(6, path, sizeof path, &formats), -1);
  EXPECT_STREQ(path, "");
  EXPECT_TRUE(recorder.SawMessage(kMsgFormNameInvalid)) << recorder.All();
  EXPECT_EQ(FormFilePath(30, path, sizeof path, &formats), -1) << "no such slot";
}

TEST_F(FormJob, PrintMethodDecidesOnlyOnThePreviewAndPrinter) {
  for (char method : {'P', 'S', 'T'}) {
    SCOPED_TRACE(method);
    TagRepInfo report;
    // The recording lasts across the loop; without the reset, the end of the first job would
    // satisfy the check for the next two.
    Rec().ended = false;
    // A refused job has been ended by FormPrintStart itself and its engine handle is 0, so the
    // loop calls no ReportEnd.
    EXPECT_FALSE(Start(kDocumentTypeInvoice, method, 'N', &report));
    EXPECT_EQ(report.failed, 1);
    EXPECT_TRUE(Rec().ended) << "the job is ended";
    EXPECT_EQ(report.engineHandle, 0);
  }
  TagRepInfo report;
  EXPECT_TRUE(Start(kDocumentTypeInvoice, 'N', 'N', &report));
  ReportEnd(&report);

  // To a text file the method is not looked at.
  g_kind = kRepTextFile;
  int handle = -1;
  ASSERT_EQ(PkFileCreate((dir_ + "/job.txt").c_str(), &handle), 0);
  // Handle and format must be in place before Start, because the output is opened within that
  // call.
  g_nextHandle = handle;
  g_nextFormat = kRepFormatText;
  // Method P, refused above on the preview, is accepted here.
  EXPECT_TRUE(Start(kDocumentTypeInvoice, 'P', 'N', &report));
  EXPECT_EQ(report.failed, 0);
  ReportEnd(&report);
}

TEST_F(FormJob, WidthTitleAndCopies) {
  // Three copies of invoices and none of sales returns typed on the forms
  // set-up screen of a company made by File > New; the other types keep the
  // one copy they are made with.
  filenew::Made(dir_, "Form Job Test Company");
  ASSERT_FALSE(HasFatalFailure());
  users::Opened();
  SharedStateGet()->accessLevel = kAccessSupervisor;
  // Each round opens the set-up screen anew, typing the document type in field 1 and its copies in
  // field 9.
  for (const auto& [type, copies] : {std::pair{"I", "3"}, std::pair{"S", "0"}}) {
    fieldtypist::Typist keys({{1, std::string("\"") + type + "\" Enter"}, {9, std::string("\"") + copies + "\" Enter"}},
                             "F10 Esc");
    EXPECT_EQ(EditFormSetup(), 0);
    EXPECT_EQ(keys.Missed(), "") << keys.All();
  }
  TransInfoExtPref ext{};
  // Confirms that both numbers are on file first; otherwise a wrong count on a job could come from
  // the typing.
  ASSERT_EQ(TransInfoExtRead(0, &ext), 0);
  ASSERT_EQ(ext.copies[kDocumentTypeInvoice], 3);
  ASSERT_EQ(ext.copies[kDocumentTypeSalesReturn], 0);

  TagRepInfo report;
  ASSERT_TRUE(Start(kDocumentTypeInvoice, 'N', 'N', &report));
  // Width N gives 80 columns with the matching body font; width C, used for the check below, gives
  // 136 columns and sets wide.
  EXPECT_EQ(report.lineWidth, 80);
  EXPECT_EQ(report.wide, 0);
  EXPECT_EQ(report.font.number, kRepFontBody80);
  EXPECT_STREQ(report.title, "Invoices");
  EXPECT_EQ(report.copyCount, 3);
  EXPECT_EQ(ReportSetupOf(report).copies, 3);
  // The number has to reach the engine as well, in a single copies command.
  ASSERT_EQ(Rec().Count(rp::kRpCopies), 1u);
  EXPECT_EQ(Rec().Of(rp::kRpCopies)[0].As<rp::RpCopiesPacket>().copies, 3);
  EXPECT_EQ(report.testPrintHook, &FormAlignTestPrint);
  ReportEnd(&report);

  // This type has no title of its own here and gets the general "Forms".
  ASSERT_TRUE(Start(kDocumentTypeCheck, 'N', 'C', &report));
  EXPECT_EQ(report.lineWidth, 136);
  EXPECT_EQ(report.wide, 1);
  EXPECT_STREQ(report.title, "Forms");
  EXPECT_EQ(report.copyCount, 1);
  ReportEnd(&report);

  ASSERT_TRUE(Start(kDocumentTypeSalesReturn, 'N', 'N', &report));
  EXPECT_EQ(report.copyCount, 1) << "a stored 0 prints one copy";
  ReportEnd(&report);
}

TEST_F(FormJob, TheTestPrintKeyPrintsThePatternOnTheDefaultPrinter) {
  std::ofstream(dir_ + "/PATTERN.FMT") << "INVOICE {INVNO....}\n";
  TagRepInfo report;
  ASSERT_TRUE(Start(kDocumentTypeInvoice, 'N', 'C', &report));
  ASSERT_NE(report.testPrintHook, nullptr);
  const size_t opened = Rec().Count(rp::kRpText);
  // Calls the hook as the dialog's test key would, with the report and the argument stored beside
  // it.
  report.testPrintHook(&report, report.testPrintArgument);
  // The layout line is sent in pieces, so the fixed word before the code arrives as a text of its
  // own.
  EXPECT_TRUE(Printed("INVOICE"));
  EXPECT_GT(Rec().Count(rp::kRpText) + Rec().Count(rp::kRpPlainText), opened);
  ReportEnd(&report);
}

// The real layout dialog: F8 prints the pattern while the dialog stays.
TEST_F(FormJob, F8OfTheLayoutDialogPrintsThePattern) {
  std::ofstream(dir_ + "/PATTERN.FMT") << "INVOICE {INVNO....}\n";
  const std::string prog = dir_ + "/prog", base = prog + "/ZOR4BASE";
  // The job gets a program folder of its own inside the test folder, with just the base database
  // copied in; the company folder stays dir_.
  std::filesystem::create_directories(base);
  std::filesystem::copy_file(corefiles::ProgDir() + "/ZOR4BASE/nexdb.sqlite", base + "/nexdb.sqlite");
  ASSERT_EQ(PathsSet(prog.c_str(), dir_.c_str(), base.c_str()), 0);
  // Default calls remove ChooseOutput, so Start opens the real dialog.
  ReportOutputCallsSet(ReportOutputCalls{});
  // F8 must leave the dialog open, or the Esc that follows would not be what ends it.
  ScreenRecorder recorder("F8 Esc");
  TagRepInfo report;
  EXPECT_FALSE(Start(kDocumentTypeInvoice, 'N', 'N', &report)) << "Esc leaves the dialog";
  EXPECT_TRUE(recorder.Saw("F8 Test Page")) << recorder.All();
  EXPECT_TRUE(Printed("INVOICE")) << "printed on the default printer";
}

}  // namespace formjobtest
