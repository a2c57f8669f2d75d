// Run-time services of the report writer: the keyboard poll, format widths,
// the decimal mark, text for people, the spreadsheet-file writer (CSV by RFC
// 4180, read back by a reader of the same rules) and the desktop's viewer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "panelkit/frontend.h"
#include "panelkit/memory.h"
#include "panelkit/report.h"
#include "panelkit/sheetfile.h"

namespace {

// Binary mode keeps the line ends as written, which the CSV checks compare byte for byte. A file
// that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class Scratch : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/pkreportXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST(KeyPoll, TellsAWaitingKeyWithoutWaitingAndTakesIt) {
  PkHeadless keys;
  PkKeyRecord record;
  // Filled with a non-zero pattern, so that zeros found after the failed accept must have been
  // written by the call.
  std::memset(&record, 0x55, sizeof record);
  EXPECT_FALSE(PkKeyPoll());
  EXPECT_FALSE(PkKeyPollAccept(&record));
  EXPECT_EQ(record.key, 0) << "the record is cleared";
  EXPECT_EQ(record.rest[27], 0);
  keys.FeedKeys({'x', kPkKeyEsc});
  // The poll leaves the key in place: the accept after it still gets the 'x'.
  EXPECT_TRUE(PkKeyPoll());
  EXPECT_TRUE(PkKeyPollAccept(&record));
  EXPECT_EQ(record.key, 'x');
  EXPECT_TRUE(PkKeyPollAccept(&record));
  EXPECT_EQ(record.key, kPkKeyEsc);
  EXPECT_FALSE(PkKeyPoll());
}

struct Width {
  const char* format;
  int width;
};

TEST(PrintFormatWidth, CountsWhatAFormatPrints) {
  // Literal characters add to the field widths: "%5d of %5d" is 5 + 4 + 5 = 14. A precision counts
  // for a string without a width, a lone F or C right behind a conversion adds nothing, and a huge
  // width stops at 1000000.
  const Width cases[] = {
      {"%-30s", 30},        {"%12.2f", 12}, {"%11.4fF", 11},         {"%-10sC", 10}, {"%6lu", 6},
      {"nn/nn/nnnn", 10},   {"(nnn) nnn-nnnn", 14}, {"%s", 0},      {"%.20s", 20},  {"$%10.2f", 11},
      {"100%%", 4},         {"", 0},        {"%5d of %5d", 14},      {"C", 1},
      {"%99999999999999s", 1000000},
  };
  for (const Width& c : cases) EXPECT_EQ(PkPrintFormatWidth(c.format), c.width) << c.format;
  EXPECT_EQ(PkPrintFormatWidth(nullptr), 0);
  // Has no terminating zero, so only the size passed along stops the scan.
  const char unterminated[4] = {'%', '1', '2', 's'};
  EXPECT_EQ(PkPrintFormatWidth(unterminated, sizeof unterminated), 12) << "read to the size given";
}

struct Mark {
  const char* in;
  char point;
  const char* out;
};

TEST(NumberMark, GroupsTheWholePartAndKeepsTheWidthWhileBlanksLast) {
  // Each mark uses up a blank in front, or failing that one behind: "   1234.50" and its result
  // are both ten characters long. Without blanks the text grows, as "-1234" does. Text that is no
  // plain number, or is grouped already, stays as it is.
  const Mark cases[] = {
      {"   1234.50", '.', "  1,234.50"},
      {"1234567.891", '.', "1,234,567.891"},
      {"-1234", '.', "-1,234"},
      {"  -1234.5", '.', " -1,234.5"},
      {"1234.50   ", '.', "1,234.50  "},
      {"(1234.00)", '.', "(1,234.00)"},
      {"12.5", '.', "12.5"},
      {"   999.99", '.', "   999.99"},
      {"1234.50", ',', "1.234,50"},
      {"abc", '.', "abc"},
      {"12 Main", '.', "12 Main"},
      {"1,234.00", '.', "1,234.00"},
      {"", '.', ""},
  };
  for (const Mark& c : cases) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s", c.in);
    EXPECT_STREQ(PkNumberMark(buf, sizeof buf, c.point), c.out) << "'" << c.in << "'";
  }
  // Seven digits and the zero fill the buffer; "1,234,567" would need ten bytes.
  char small[8] = "1234567";
  EXPECT_STREQ(PkNumberMark(small, sizeof small), "1234567") << "no room: left as printed";
}

TEST(TextForPeople, IsUtf8WithLineEndsAndFormFeedsKept) {
  // The literal is split before the 5 because a hex escape takes in every hex digit that follows
  // it.
  const std::string cp437 = "Caf\x82 \xC4\xC4 \x9C" "5\f\r\n\t\x01";
  EXPECT_EQ(PkTextForPeople(cp437.data(), cp437.size()), "Café ── £5\f\r\n\t☺");
}

// The text flag tells a text cell from a number cell; only text gets the apostrophe guard.
struct CsvCase {
  const char* value;
  bool text;
  const char* csv;
};

TEST(CsvField, QuotesWhatNeedsItAndGuardsFormulas) {
  // The guard looks at the first character only, so "a=b" stays bare. "-x" is guarded as text
  // while the number "-5.00" is not. A leading carriage return gets both: first the apostrophe,
  // then the quotes its line end calls for.
  const CsvCase cases[] = {
      {"plain", true, "plain"},        {"Smith, J", true, "\"Smith, J\""},  {"6\" pipe", true, "\"6\"\" pipe\""},
      {"two\r\nlines", true, "\"two\r\nlines\""}, {"=SUM(A1)", true, "'=SUM(A1)"}, {"+1", true, "'+1"},
      {"-x", true, "'-x"},             {"@cmd", true, "'@cmd"},              {"\tTab", true, "'\tTab"},
      {"\rCR", true, "\"'\rCR\""},     {"-5.00", false, "-5.00"},            {"1,234.50", false, "\"1,234.50\""},
      {"", true, ""},                  {"a=b", true, "a=b"},
  };
  for (const CsvCase& c : cases) EXPECT_EQ(PkCsvField(c.value, c.text), c.csv) << c.value;
  EXPECT_EQ(PkCsvField("x", true, '"', ',', true), "\"x\"");
  EXPECT_EQ(PkCsvField("a;b", true, '\'', ';'), "'a;b'");
}

// An RFC 4180 reader: rows of fields, quotes doubled inside quoted fields.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text) {
  // Starts with one row, so that rows.back() is valid from the first character on.
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false, was = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes a doubled quote stands for one and both are consumed; a single one ends the
      // quoted part. Commas and line ends are plain data here.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
      else if (c == '"') quoted = false;
      else field += c;
    } else if (c == '"') {
      quoted = was = true;
    } else if (c == ',') {
      rows.back().push_back(field), field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      rows.back().push_back(field), field.clear();
      rows.emplace_back();
      ++i;
    } else {
      field += c;
    }
  }
  (void)was;
  // Keeps a last row that has no line end. After a closing line end the row just opened is still
  // empty and is dropped below.
  if (!field.empty() || !rows.back().empty()) rows.back().push_back(field);
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

class SheetFile : public Scratch {};

TEST_F(SheetFile, WritesRowsOfTextAndNumberCellsThatAReaderGetsBack) {
  const std::string path = dir_ + "/cells.csv";
  void* block = PkMemGet(1, kPkSheetBlockSize);
  ASSERT_EQ(PkSheetFileCreate(block, path.c_str(), kPkSheetCsv), 0);
  const std::vector<std::string> texts = {"Smith, J", "6\" pipe", "=1+1", "two\nlines", "Caf\x82", ""};
  for (const std::string& t : texts) EXPECT_EQ(PkSheetFileText(block, t.c_str()), 0);
  EXPECT_EQ(PkSheetFileNumber(block, 1234.5), 0);
  // Negative zero is written as plain 0.
  EXPECT_EQ(PkSheetFileNumber(block, -0.0), 0);
  EXPECT_EQ(PkSheetFileNextRow(block), 0);
  // Rows count from 0, so this is the second one.
  EXPECT_EQ(PkSheetFileRow(block), 1);
  EXPECT_EQ(PkSheetFileNumber(block, 0.1), 0);
  EXPECT_EQ(PkSheetFileClose(block), 0) << "the last row is ended by the close";
  PkMemFree(block);
  const std::string csv = ReadAll(path);
  EXPECT_EQ(csv, "\"Smith, J\",\"6\"\" pipe\",'=1+1,\"two\nlines\",Café,,1234.5,0\r\n0.1\r\n");
  auto rows = ReadCsv(csv);
  ASSERT_EQ(rows.size(), 2u);
  // The apostrophe put before a formula is part of the cell and comes back with it.
  const std::vector<std::string> first = {"Smith, J", "6\" pipe", "'=1+1", "two\nlines", "Café", "", "1234.5", "0"};
  EXPECT_EQ(rows[0], first);
  EXPECT_EQ(rows[1], std::vector<std::string>{"0.1"});
}

TEST_F(SheetFile, TypesOneAndThreeWriteCsvAndOthersAreRefused) {
  void* block = PkMemGet(1, kPkSheetBlockSize);
  // A refused create leaves the block closed, so the same block can be used for the next try.
  EXPECT_EQ(PkSheetFileCreate(block, (dir_ + "/a.csv").c_str(), 2), -1);
  EXPECT_EQ(PkSheetFileText(block, "x"), -1) << "not open";
  EXPECT_EQ(PkSheetFileCreate(block, (dir_ + "/no/such/folder.csv").c_str(), 1), -1);
  ASSERT_EQ(PkSheetFileCreate(block, (dir_ + "/three.csv").c_str(), kPkSheetCsv3), 0);
  PkSheetFileText(block, "x");
  EXPECT_EQ(PkSheetFileClose(block), 0);
  EXPECT_EQ(ReadAll(dir_ + "/three.csv"), "x\r\n");
  EXPECT_EQ(PkSheetFileClose(block), -1) << "closed already";
  PkMemFree(block);
}

TEST_F(SheetFile, AFailedWriteFailsTheRowAndEveryCallAfter) {
  void* block = PkMemGet(1, kPkSheetBlockSize);
  // This Linux device opens normally but fails every write for lack of space.
  ASSERT_EQ(PkSheetFileCreate(block, "/dev/full", kPkSheetCsv), 0);
  PkSheetFileText(block, "x");
  // The text call before is left unchecked; ending the row has to report the failure, and the
  // block stays failed from then on.
  EXPECT_EQ(PkSheetFileNextRow(block), -1);
  EXPECT_EQ(PkSheetFileText(block, "y"), -1);
  EXPECT_EQ(PkSheetFileClose(block), -1);
  PkMemFree(block);
}

// PATH belongs to the whole process, so it is saved before a test changes it and put back
// afterwards.
class ShellOpen : public Scratch {
 protected:
  void SetUp() override {
    Scratch::SetUp();
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    Scratch::TearDown();
  }
  void FakeViewer(int exitCode) {
    const std::string script = dir_ + "/xdg-open";
    // Each argument is printed with a bar behind it, so a path split at its blanks would show
    // extra bars. The stream closes with this statement, before the script is made executable and
    // started.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$@\" > '" << dir_ << "/args'\nexit " << exitCode << "\n";
    chmod(script.c_str(), 0755);
    // The scratch folder comes first, so the fake is found before an installed viewer.
    setenv("PATH", (dir_ + ":" + oldPath_).c_str(), 1);
  }
  std::string oldPath_;
};

TEST_F(ShellOpen, StartsTheViewerWithTheFileAsOneArgument) {
  FakeViewer(0);
  EXPECT_EQ(PkShellOpen("/tmp/a file; with $(signs).pdf"), 0);
  EXPECT_EQ(ReadAll(dir_ + "/args"), "/tmp/a file; with $(signs).pdf|");
}

TEST_F(ShellOpen, AViewerThatFailsOrIsMissingGivesMinusOne) {
  FakeViewer(4);
  EXPECT_EQ(PkShellOpen("/tmp/x.pdf"), -1);
  // With the scratch folder as the whole PATH, removing the script leaves no viewer to find, not
  // even an installed one.
  setenv("PATH", dir_.c_str(), 1);
  std::filesystem::remove(dir_ + "/xdg-open");
  EXPECT_EQ(PkShellOpen("/tmp/x.pdf"), -1);
  EXPECT_EQ(PkShellOpen(""), -1);
}

TEST(WindowRows, ClearsInsideTheFrame) {
  // A zeroed block counts as a closed window, and clearing a row in it gives -1.
  PkWindowBlock w{};
  EXPECT_FALSE(PkWindowIsOpen(&w));
  EXPECT_EQ(PkWindowRowClear(&w, 1), -1);
  ASSERT_EQ(PkWindowOpen(&w, 3, 3, 8, 40, kPkFrameSingle, 0, 32, "Rows"), 0);
  EXPECT_TRUE(PkWindowIsOpen(&w));
  PkWindowWrite(&w, 1, 1, -1, "some row text");
  EXPECT_TRUE(PkScreenContains("some row text"));
  EXPECT_EQ(PkWindowRowClear(&w, 1), 0);
  EXPECT_FALSE(PkScreenContains("some row text"));
  EXPECT_TRUE(PkScreenContains("Rows")) << "the frame and title stay";
  PkWindowClose(&w);
}

}  // namespace
