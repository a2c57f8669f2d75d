// Printing through lp and the default printer from lpstat, with stand-ins
// for both first on PATH.
#include <cstdlib>

#include "rptest.h"

using namespace rp;
using namespace rptest;

namespace {

// Puts a folder first on PATH for the life of the object.
class PathFirst {
 public:
  explicit PathFirst(const std::string& folder, bool only = false) {
    const char* old = std::getenv("PATH");
    // Copied at once, because setenv may make the pointer from getenv invalid.
    old_ = old ? old : "";
    setenv("PATH", only ? folder.c_str() : (folder + ":" + old_).c_str(), 1);
  }
  ~PathFirst() { setenv("PATH", old_.c_str(), 1); }

 private:
  std::string old_;
};

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

TEST(Printer, LpGetsEachValueAsOneArgumentAndNoShellRuns) {
  Scratch bin, out;
  WriteScript(bin / "lp", "for a in \"$@\"; do printf '%s\\n' \"$a\"; last=$a; done > " + out / "args" +
                              "\ncp \"$last\" " + out / "printed.pdf" + "\n");
  PathFirst path(bin.path());
  // A shell would run the touch after the semicolon and create a file in the out folder. The title
  // carries a command substitution and quotes for the same purpose. Both must arrive as plain
  // text.
  const std::string printer = "Office Laser; touch " + out / "pwned";
  JobSpec spec{kRpDevicePrinter, "", printer};
  spec.title = "Cash Receipts $(touch pwned) 'Q1'";
  spec.copies = 2;
  Job job(spec);
  ThreePages(job);
  ASSERT_EQ(job.End(), kRpEnded) << VorReportLastMessage();
  auto args = LinesOf(ReadFile(out / "args"));
  ASSERT_EQ(args.size(), 8u) << ReadFile(out / "args");
  // The "--" ends the options, so the path after it cannot be read as one. With the path there are
  // eight arguments.
  const std::vector<std::string> expected = {"-d", printer, "-n", "2", "-t", "Cash Receipts $(touch pwned) 'Q1'", "--"};
  EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 7), expected);
  EXPECT_EQ(args[7].substr(args[7].size() - 4), ".pdf");
  EXPECT_FALSE(std::filesystem::exists(args[7])) << "the printed file is removed once lp has it";
  EXPECT_EQ(ReadFile(out / "printed.pdf").substr(0, 5), "%PDF-");
  EXPECT_FALSE(std::filesystem::exists(out / "pwned"));
}

TEST(Printer, AFailedLpShowsItsMessageFailsTheEndAndKeepsThePdf) {
  Scratch bin;
  // The text goes to standard error and the exit status is 1; the engine has to notice the status
  // and pass the text on.
  WriteScript(bin / "lp", "echo 'lp: The printer or class does not exist.' >&2\nexit 1\n");
  PathFirst path(bin.path());
  Job job(JobSpec{kRpDevicePrinter, "", "Nowhere"});
  job.Put(0, 0, "kept");
  EXPECT_EQ(job.End(), kRpEndFailed);
  std::string message = VorReportLastMessage();
  EXPECT_NE(message.find("The printer or class does not exist."), std::string::npos) << message;
  size_t at = message.find("kept in ");
  ASSERT_NE(at, std::string::npos) << message;
  // "kept in " is eight characters long, so the path starts right after it.
  std::string kept = message.substr(at + 8);
  // The message ends with a full stop, and cutting at the last one leaves the path with its own
  // .pdf.
  kept = kept.substr(0, kept.rfind('.'));
  EXPECT_EQ(ReadFile(kept).substr(0, 5), "%PDF-") << kept;
  // The engine keeps this file for the user, so the test has to remove it.
  std::filesystem::remove(kept);
}

TEST(Printer, NoLpAtAllFailsTheEnd) {
  Scratch empty;
  // Nothing but an empty folder is on PATH, so a real lp on the machine is not found.
  PathFirst path(empty.path(), true);
  Job job(JobSpec{kRpDevicePrinter, "", "Office"});
  job.Put(0, 0, "x");
  EXPECT_EQ(job.End(), kRpEndFailed);
  std::string message = VorReportLastMessage();
  size_t at = message.find("kept in ");
  ASSERT_NE(at, std::string::npos) << message;
  // The path runs from at + 8 to the end without the closing full stop, hence size - at - 9
  // characters.
  std::filesystem::remove(message.substr(at + 8, message.size() - at - 9));
}

std::string DefaultPrinter() {
  // Starts with other text, so a call that leaves the buffer alone cannot pass for a result.
  char name[260] = "junk";
  EXPECT_EQ(VorReportGetDefaultPrinter(name, sizeof name), 1);
  return name;
}

TEST(Printer, TheDefaultPrinterComesFromLpstatOrIsPdfFile) {
  struct Case {
    const char* name;
    const char* script;  // null: no lpstat on PATH
    const char* expected;
  };
  const Case cases[] = {
      {"a default", "echo 'system default destination: Office Laser'\n", "Office Laser"},
      {"no default", "echo 'no system default destination'\n", kRpPdfFile},
      {"no scheduler", "echo 'lpstat: Scheduler is not running.' >&2\nexit 1\n", kRpPdfFile},
      {"no lpstat", nullptr, kRpPdfFile},
  };
  for (const Case& c : cases) {
    Scratch bin;
    // Without a script the folder stays empty, and as it is the whole PATH there is then no lpstat
    // at all.
    if (c.script) WriteScript(bin / "lpstat", c.script);
    PathFirst path(bin.path(), true);
    EXPECT_EQ(DefaultPrinter(), c.expected) << c.name;
  }
  // Too small for the name and its NUL; the call must return 0 and not a shortened name.
  char tiny[4];
  EXPECT_EQ(VorReportGetDefaultPrinter(tiny, sizeof tiny), 0);
}

}  // namespace
