// The outside forms programs through stand-in programs of the test's own
// program folder: the form compiler's arguments and outcome, the laser form
// a job prints on and its removal, the designer's arguments, and the forms
// package found through FRMPATH.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "corefiles.h"
#include "core/datafiles.h"
#include "records/transinfopref_record.h"
#include "reports/forms/formfiles.h"
#include "reports/forms/formjob.h"
#include "reports/forms/formvalues.h"
#include "reports/forms/outside.h"
#include "writertest.h"

namespace outsidetest {

using namespace wt;
namespace fs = std::filesystem;

// The quotes and blanks are there on purpose: a command line split or unquoted by a shell would
// break this name into several arguments or lose the quotes.
constexpr const char* kPrinter = "Laser \"Front\" 2";

// ChooseOutput is called through a plain function pointer, so the output kind reaches it through
// this global, which SetUp puts back before each test.
uint8_t g_kind = kRepPreview;
int ChooseOutput(TagRepInfo* report, const char*, const char*, const char*) {
  rp::TagRepSetup setup = DefaultSetup();
  // Clearing the whole field first leaves zeros after the copied name, since memcpy brings no
  // terminator. The set-up is stored before the output is opened.
  std::memset(setup.printer, 0, sizeof setup.printer);
  std::memcpy(setup.printer, kPrinter, std::strlen(kPrinter));
  ReportSetupPut(report, setup);
  report->outputKind = g_kind;
  return ReportOutputOpen(report);
}

// A compiler that records its arguments one a line and, by the word in
// FORMBLD.DO beside it, writes a picture, writes nothing or fails.
constexpr const char* kFormBld =
    "#!/bin/sh\n"
    "d=$(dirname \"$0\")\n"
    "for a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > \"$d/FORMBLD.ARGS\"\n"
    "case $(cat \"$d/FORMBLD.DO\") in\n"
    "  png) printf '\\211\\120\\116\\107\\015\\012\\032\\012\\000\\000\\000\\015\\111\\110\\104\\122\\000\\000\\000\\001\\000\\000\\000\\001\\010\\006\\000\\000\\000\\037\\025\\304\\211\\000\\000\\000\\015\\111\\104\\101\\124\\170\\234\\143\\000\\001\\000\\000\\005\\000\\001\\015\\012\\055\\264\\000\\000\\000\\000\\111\\105\\116\\104\\256\\102\\140\\202' > \"$2\";;\n"
    "  fail) printf 'x' > \"$2\"; exit 1;;\n"
    "  three) exit 3;;\n"
    "esac\n"
    "exit 0\n";
// Sleeps longer than the one second the designer test allows, so a caller that waited for it would
// be caught.
constexpr const char* kQrx = "#!/bin/sh\nsleep 2\n";

class Outside : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    prog_ = dir_ + "/prog";
    fs::create_directory(prog_);
    for (const auto& entry : fs::directory_iterator(corefiles::ProgDir()))
      fs::create_symlink(entry.path(), prog_ + "/" + entry.path().filename().string());
    ASSERT_EQ(PathsSet(prog_.c_str(), dir_.c_str(), nullptr), 0);
    ReportOutputCalls output;
    output.fileOpen = &OpenHanded;
    output.layoutDialog = &ChooseOutput;
    ReportOutputCallsSet(output);
    g_kind = kRepPreview;
    // The form comes as a pair: jobs are started with the FMT name, and the compiler is expected
    // to be handed the TXT file beside it.
    std::ofstream(dir_ + "/PATTERN.FMT") << "INVOICE {INVNO....}\n";
    std::ofstream(dir_ + "/PATTERN.TXT") << "form text\n";
    std::memcpy(info_.key, kPrefKeyTransInfo, 16);
    for (TransInfoEntry& e : info_.entries) e = {'D', 'C', 'N', 'N', 'N', 'N', 'N', 6, 1, 'N', 'N'};
  }
  // The environment belongs to the whole process, so a FRMPATH left set would reach the tests that
  // run next.
  void TearDown() override {
    unsetenv("FRMPATH");
    WriterTest::TearDown();
  }
  // The temporary stream closes at the end of its statement, so the script is complete and no
  // longer open for writing when it is made executable and run.
  void Program(const char* name, const char* text) {
    const std::string path = prog_ + "/" + name;
    std::ofstream(path) << text;
    chmod(path.c_str(), 0755);
  }
  // The script knows png, fail and three. Another word, such as empty, matches no case, so it
  // writes no form and still ends with status 0.
  void Compiler(const char* does) {
    Program("FORMBLD.EXE", kFormBld);
    std::ofstream(prog_ + "/FORMBLD.DO") << does;
  }
  std::vector<std::string> Args() const {
    std::ifstream in(prog_ + "/FORMBLD.ARGS");
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  std::vector<std::string> LaserFiles() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().extension() == ".LZR") out.push_back(entry.path().string());
    return out;
  }
  std::string prog_;
  TransInfoPref info_{};
};

TEST_F(Outside, ALaserJobPrintsOnTheCompiledFormUntilItEnds) {
  Compiler("png");
  TagRepInfo report;
  // The start asks ChooseOutput for the printer, compiles the form and puts it into the report as
  // an overlay, all before it returns.
  ASSERT_TRUE(FormPrintStart(0, kDocumentTypeInvoice, 1, "PATTERN.FMT", &info_, &report));
  EXPECT_TRUE(FormJobFlagsGet().laserActive);
  const std::vector<std::string> args = Args();
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(args[0], prog_ + "/FORMBLD.EXE");
  EXPECT_EQ(args[1], dir_ + "/PATTERN.TXT");
  // rfind with position 0 is a test for a prefix: the compiled form has to lie in the data folder.
  EXPECT_EQ(args[2].rfind(dir_ + "/", 0), 0u) << args[2];
  EXPECT_EQ(fs::path(args[2]).extension(), ".LZR");
  EXPECT_EQ(args[3], kPrinter) << "the printer's name is one argument";
  ASSERT_EQ(Rec().Count(rp::kRpOverlay), 1u);
  EXPECT_STREQ(Rec().Of(rp::kRpOverlay)[0].As<rp::RpOverlayPacket>().path, args[2].c_str());
  EXPECT_TRUE(fs::exists(args[2]));
  // The form must outlast the printing, so it is checked before these calls and again after all
  // three. The test does not settle which of them removes it.
  FormLaserPrintEnd(&report, "PATTERN.FMT");
  FormExtPrintEnd(&report, "PATTERN.FMT");
  ReportEnd(&report);
  EXPECT_FALSE(fs::exists(args[2])) << "removed with the report";
}

TEST_F(Outside, AFailedCompileOrNoCompilerStopsTheJob) {
  // The four ways to get no form: a partial file with status 1, status 3 without a file, status 0
  // without a file, and no program at all, marked by the empty word.
  const struct {
    const char* does;
    const char* said;  // the box naming the compiler and how it ended
  } cases[] = {{"fail", "FORMBLD ended with status 1"},
               {"three", "FORMBLD ended with status 3"},
               {"empty", "FORMBLD made no laser form"},
               {"", nullptr}};
  for (const auto& [does, said] : cases) {
    SCOPED_TRACE(does);
    ScreenRecorder recorder{kPkKeyEnter, kPkKeyEnter};
    if (*does) {
      Compiler(does);
    } else {
      // The cases before this one installed the compiler in the same folder, so it has to go for
      // the program to be missing.
      fs::remove(prog_ + "/FORMBLD.EXE");
    }
    // The recorder is shared by the cases, so without this the counts below would include packets
    // of the case before.
    Rec().sent.clear();
    TagRepInfo report;
    EXPECT_FALSE(FormPrintStart(0, kDocumentTypeInvoice, 1, "PATTERN.FMT", &info_, &report));
    EXPECT_EQ(report.failed, 1);
    EXPECT_EQ(Rec().Count(rp::kRpOverlay), 0u);
    EXPECT_FALSE(FormJobFlagsGet().laserActive);
    EXPECT_TRUE(LaserFiles().empty()) << "no laser form left behind";
    // The job's empty page is dropped, not previewed.
    EXPECT_EQ(Rec().Count(-1, rp::kRpOpEnd), 0u);
    // One cancel and no end: the report had been opened before the compile failed, so it has to be
    // closed without showing a page.
    EXPECT_EQ(Rec().Count(-1, rp::kRpOpCancel), 1u);
    if (!*does) {
      EXPECT_TRUE(recorder.SawMessage(kMsgOutsideProgramMissing)) << recorder.All();
    } else {
      EXPECT_TRUE(recorder.Saw(said)) << recorder.All();
      // A compiler that ran and failed must not be reported as missing, so the user gets one cause
      // or the other.
      EXPECT_FALSE(recorder.SawMessage(kMsgOutsideProgramMissing));
    }
  }
}

TEST_F(Outside, EveryCompileTakesANewFileAndTheAlignmentPatternUsesIt) {
  Compiler("png");
  const std::string first = LaserFormCompile("PATTERN.FMT", "P");
  // The first file is still on disk here, which is what forces a different name. Both are removed
  // only after the comparison, and that also lets the later check for leftover forms start from
  // none.
  const std::string second = LaserFormCompile("PATTERN.FMT", "P");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second) << "a file that exists is never taken again";
  fs::remove(first);
  fs::remove(second);
  ScreenRecorder recorder{kPkKeyEnter};
  // A name that climbs out of the data folder gives no form, and the empty string is how
  // LaserFormCompile reports failure.
  EXPECT_TRUE(LaserFormCompile("../PATTERN.FMT", "P").empty());

  Rec().sent.clear();
  EXPECT_EQ(FormPrintCustom(1, "PATTERN.FMT", 0), 0);
  EXPECT_EQ(Rec().Count(rp::kRpOverlay), 1u);
  EXPECT_TRUE(LaserFiles().empty());
}

TEST_F(Outside, TheDesignerGetsItsArgumentsAndRunsBeside) {
  const std::string spaced = dir_ + "/my co";
  fs::create_directory(spaced);
  ASSERT_EQ(PathsSet(prog_.c_str(), spaced.c_str(), nullptr), 0);
  TagRepInfo report = Direct(kRepPreview);
  // The blanks around the form name and its extension are dropped, giving INVOICE. The folder with
  // a blank in it stays one argument, and a null name becomes an empty argument instead of
  // shifting the ones after it.
  std::vector<std::string> args = QrxArguments("QRX", &report, 2, " INVOICE.FMT ");
  ASSERT_EQ(args.size(), 6u);
  EXPECT_EQ(args[1], "/ID=VANTREL");
  EXPECT_EQ(args[2], spaced);
  EXPECT_EQ(args[3], "INVOICE");
  EXPECT_EQ(args[5], "2");
  EXPECT_EQ(QrxArguments("QRX", &report, 0, nullptr)[3], "");
  EXPECT_EQ(QrxArguments("QRX", &report, 0, nullptr)[5], "0");
  // Back to the usual data folder before programs are really started.
  ASSERT_EQ(PathsSet(prog_.c_str(), dir_.c_str(), nullptr), 0);

  {
    ScreenRecorder recorder{kPkKeyEnter};
    EXPECT_FALSE(QrxRunModeZero(&report, "INVOICE.FMT"));
    EXPECT_TRUE(recorder.SawMessage(kMsgOutsideProgramMissing)) << recorder.All();
  }
  // The program is put in place only now, because the block above needs it to be missing.
  Program("QRX", kQrx);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(QrxRunModeTwo(&report, "INVOICE.FMT"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "not waited for";
}

TEST_F(Outside, TheFormsPackageIsFoundThroughFrmpath) {
  ScreenRecorder recorder{kPkKeyEnter, kPkKeyEnter, kPkKeyEnter};
  char marker[kFormPathSize];
  unsetenv("FRMPATH");
  EXPECT_FALSE(ExtFormsLocate(marker, sizeof marker));
  EXPECT_TRUE(recorder.SawMessage(kMsgFormsPathUnset)) << recorder.All();
  setenv("FRMPATH", dir_.c_str(), 1);
  EXPECT_FALSE(ExtFormsLocate(marker, sizeof marker));
  EXPECT_TRUE(recorder.SawMessage(kMsgFormsPackageMissing)) << recorder.All();
  EXPECT_FALSE(FormExtPrintStart(kDocumentTypeInvoice, &info_.entries[4]));

  // An empty marker file is enough for the package to count as found.
  std::ofstream(dir_ + "/1138.2EF") << "";
  // With or without a closing slash, the marker path has to come out the same, with no doubled
  // slash.
  for (const std::string& value : {dir_, dir_ + "/"}) {
    setenv("FRMPATH", value.c_str(), 1);
    EXPECT_TRUE(ExtFormsLocate(marker, sizeof marker)) << value;
    EXPECT_EQ(std::string(marker), dir_ + "/1138.2EF");
    EXPECT_EQ(ExtFormsFolder(), dir_ + "/");
  }
  EXPECT_TRUE(FormExtPrintStart(kDocumentTypeInvoice, &info_.entries[4]));
  EXPECT_TRUE(FormJobFlagsGet().download);

  struct Case {
    int type;
    char method, width;
    const char* name;
  };
  // The name depends on type, print method and width together: type 4 gives 1138SVIV with S and N
  // but 1138PICN with N and C. Types 17 and 7 have no form here, yet the call still returns 1 and
  // gives an empty name.
  const Case cases[] = {{0, 'N', 'N', "1138PKS1"},  {13, 'N', 'C', "1138PKS2"}, {1, 'N', 'N', "1138PO"},
                        {1, 'N', 'C', "1138POCN"},  {4, 'S', 'N', "1138SVIV"}, {2, 'S', 'C', "1138SICN"},
                        {4, 'N', 'C', "1138PICN"},  {2, 'N', 'N', "1138PRIN"}, {3, 'N', 'N', "1138CMEM"},
                        {5, 'N', 'C', "1138CMCN"},  {6, 'N', 'N', "1138STMN"}, {6, 'N', 'C', "1138STCN"},
                        {17, 'N', 'N', ""},         {7, 'S', 'C', ""}};
  for (const Case& c : cases) {
    TransInfoEntry e{};
    e.printMethod = c.method;
    e.width = c.width;
    // Starting from junk shows that the empty name is really written and not just left over.
    char name[16] = "junk";
    EXPECT_EQ(ExtFormsFormName(c.type, name, sizeof name, &e), 1);
    EXPECT_STREQ(name, c.name) << c.type << c.method << c.width;
  }

  // Pairs of status and message number; 0, -101 and 5 have no message and give 0.
  const int statuses[][2] = {{1, 629}, {2, 631}, {3, 633}, {4, 635}, {10, 637}, {20, 639},
                             {100, 641}, {-1, 644}, {0, 0}, {-101, 0}, {5, 0}};
  for (const auto& s : statuses) EXPECT_EQ(ExtFormsStatusMessage(s[0]), s[1]) << s[0];
  recorder.Clear();
  EXPECT_EQ(ExtFormsStatusShow(2), 1);
  EXPECT_TRUE(recorder.SawMessage(631)) << recorder.All();
}

}  // namespace outsidetest
