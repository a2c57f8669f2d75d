/*
 * Checks the message source parser, the writer that stores parsed messages in a keyed nexdb file,
 * and the reader that fetches them by number at run time. Source text goes through PkMessageParse
 * or PkMessageParseFiles into PkMessageSource entries, PkMessageFileWrite stores those, and
 * PkMessageRead looks them up in the folder last given to PkResourceFolderSet. That folder is
 * state of the whole process, so it must be set before a read, and the MessageFile fixture resets
 * it after each of its tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "nexdb/nexdb.h"
#include "panelkit/messages.h"

namespace {

// An empty result stands for a rejected source: entries the parser put out before it failed are
// dropped. The reason is copied only on failure, and only if the caller passed a string for it.
std::vector<PkMessageSource> Parse(const std::string& text, std::string* error = nullptr) {
  std::vector<PkMessageSource> out;
  std::string e;
  if (!PkMessageParse(text, "test.msg", &out, &e)) {
    if (error) *error = e;
    out.clear();
  }
  return out;
}

TEST(MessageSource, ParsesLinesCommentsAndEscapes) {
  const std::string text =
      "# header comment\n"
      "\n"
      "message 611   # status 0\n"
      "> The record was not found.\n"
      ">\n"
      ">   indented # not a comment\n"
      "\n"
      "  # a comment between lines\n"
      "> back\\\\slash \\x01 byte\r\n"
      "message 7\n"
      ">  Continue\n";
  std::string error;
  auto m = Parse(text, &error);
  ASSERT_EQ(m.size(), 2u) << error;
  EXPECT_EQ(m[0].number, 611);
  EXPECT_EQ(m[0].lineNo, 3);
  // One blank after '>' is taken off and the rest kept, so three blanks leave two, and a lone '>'
  // gives an empty line. The comment between the text lines does not end the message, and the
  // carriage return is not part of the text.
  EXPECT_EQ(m[0].lines, (std::vector<std::string>{"The record was not found.", "", "  indented # not a comment",
                                                  "back\\slash \x01 byte"}));
  EXPECT_EQ(m[1].number, 7);
  EXPECT_EQ(m[1].lines, std::vector<std::string>{" Continue"});
}

TEST(MessageSource, MalformedSourceIsRejectedWithFileAndLine) {
  // One character over the limit of 77.
  const std::string tooLong(78, 'x');
  std::string tooMany = "message 5\n";
  for (int i = 0; i < 32; ++i) tooMany += "> line\n";
  struct Case { std::string text; const char* where; const char* what; } cases[] = {
      {"> orphan\n", "test.msg:1:", "before the first"},
      {"message 1\n> a\nmesage 2\n", "test.msg:3:", "expected 'message N'"},
      {"message\n", "test.msg:1:", "needs a number"},
      {"message 12a\n", "test.msg:1:", "needs a number"},
      {"message 0\n> a\n", "test.msg:1:", "outside"},
      {"message 32767\n> a\n", "test.msg:1:", "outside"},
      {"message 3 extra\n> a\n", "test.msg:1:", "after the message number"},
      {"message 4\n> a\n\nmessage 4\n> b\n", "test.msg:4:", "already defined at test.msg:1"},
      {"message 4\n> " + tooLong + "\n", "test.msg:2:", "at most 77"},
      {tooMany, "test.msg:33:", "more than 31 lines"},
      {"message 6 list extra\n> a\n", "test.msg:1:", "after 'list'"},
      {"message 6 lists\n> a\n", "test.msg:1:", "after the message number"},
      {"message 8\n# no lines\nmessage 9\n> a\n", "test.msg:1:", "has no lines"},
      {"message 8\n> a\nmessage 9\n", "test.msg:3:", "has no lines"},
      {"message 8\n> bad \\q escape\n", "test.msg:2:", "escape"},
      {"message 8\n> \\x00\n", "test.msg:2:", "\\x00"},
      {"message 8\n> caf\xc3\xa9\n", "test.msg:2:", "ASCII"},
      {"message 8\n>no blank\n", "test.msg:2:", "followed by a blank"},
      {"message 8\n> tab\there\n", "test.msg:2:", "ASCII"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_TRUE(Parse(c.text, &error).empty()) << c.text;
    // Searching backwards from position 0 can match only at the start, so the place has to open
    // the error text.
    EXPECT_EQ(error.rfind(c.where, 0), 0u) << error;
    EXPECT_NE(error.find(c.what), std::string::npos) << error;
  }
}

class MessageFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // literal pointer.
    char tmpl[] = "/tmp/pkmsgXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // Back to the default first, so that no later test looks in a folder that is gone.
    PkResourceFolderSet(nullptr);
    std::filesystem::remove_all(dir_);
  }
  std::string WriteSource(const std::string& name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    // The temporary stream is closed at the end of this statement, so the source is complete on
    // disk when the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string dir_;
};

TEST_F(MessageFile, DuplicateAcrossSourcesNamesBothPlaces) {
  const auto a = WriteSource("a.msg", "message 10\n> one\n");
  const auto b = WriteSource("b.msg", "# other\nmessage 10\n> two\n");
  std::vector<PkMessageSource> out;
  std::string error;
  EXPECT_FALSE(PkMessageParseFiles({a, b}, &out, &error));
  EXPECT_EQ(error, b + ":2: message 10 is already defined at " + a + ":1");
  out.clear();
  EXPECT_FALSE(PkMessageParseFiles({dir_ + "/missing.msg"}, &out, &error));
  EXPECT_NE(error.find("missing.msg: cannot be read"), std::string::npos);
}

TEST(MessageSource, ListMessagesHoldMoreLinesThanAScreen) {
  std::string text = "message 237 list   # descriptions\n";
  // The word 'list' raises the limit from 31 lines to 127, and this fills it exactly.
  for (int i = 1; i <= 127; ++i) text += "> line " + std::to_string(i) + "\n";
  text += "message 238\n> plain\n";
  std::vector<PkMessageSource> m;
  std::string error;
  ASSERT_TRUE(PkMessageParse(text, "test.msg", &m, &error)) << error;
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].lines.size(), 127u);
  m.clear();
  EXPECT_FALSE(PkMessageParse(text.substr(0, text.find("message 238")) + "> one more\n", "test.msg", &m, &error));
  EXPECT_NE(error.find("more than 127 lines"), std::string::npos) << error;
}

TEST_F(MessageFile, CompiledMessagesReadBackIncludingTheLastOne) {
  std::string text = "message 659\n> Key not found.\n";
  text += "message 700\n";  // a message of many records
  for (int i = 1; i <= 31; ++i) text += "> line " + std::to_string(i) + "\n";
  text += "message 1871\n> The last message\n> of the file.\n";
  std::vector<PkMessageSource> messages;
  std::string error;
  ASSERT_TRUE(PkMessageParse(text, "t.msg", &messages, &error)) << error;
  // PkMessageRead takes only a number, so the file must bear this name in the resource folder to
  // be found.
  const std::string file = dir_ + "/" + kPkMessageFileName;
  ASSERT_EQ(PkMessageFileWrite(file.c_str(), messages, &error), 0) << error;

  PkResourceFolderSet(dir_.c_str());
  std::vector<std::string> lines;
  ASSERT_EQ(PkMessageRead(700, &lines), 0) << PkMessageLastError();
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines.front(), "line 1");
  EXPECT_EQ(lines.back(), "line 31");
  ASSERT_EQ(PkMessageRead(1871, &lines), 0) << PkMessageLastError();
  EXPECT_EQ(lines, (std::vector<std::string>{"The last message", "of the file."}));
  ASSERT_EQ(PkMessageRead(659, &lines), 0);
  EXPECT_EQ(lines, std::vector<std::string>{"Key not found."});

  EXPECT_EQ(PkMessageRead(660, &lines), nx::kKeyNotFound);
  // The vector still held the text of message 659, so being empty shows that a failed read clears
  // it.
  EXPECT_TRUE(lines.empty());
  EXPECT_NE(std::string(PkMessageLastError()).find("message 660"), std::string::npos);

  // The record form: a reader that walks get-next until another message's
  // record finds one after the file's last message too, with line widths.
  int16_t h = -1;
  ASSERT_EQ(NxOpen(&h, file.c_str(), nx::kModeReadOnly), 0);
  PkMessageRecord rec{};
  int16_t key[2] = {1871, 0};
  ASSERT_EQ(NxRead(nx::kOpGetEqual, h, key, &rec, sizeof rec), 0);
  EXPECT_EQ(rec.line, 0);
  int count = 0;
  // The loop ends with rec holding the record that stopped it, so the checks below look at the
  // closing record that follows message 1871.
  while (NxRead(nx::kOpGetNext, h, key, &rec, sizeof rec) == 0 && rec.number == 1871) {
    ++count;
    EXPECT_EQ(rec.line, count);
    EXPECT_EQ(rec.width, static_cast<int16_t>(std::strlen(rec.text)));
  }
  EXPECT_EQ(count, 2);
  EXPECT_EQ(rec.number, kPkMessageEndNumber);
  EXPECT_EQ(NxLastLength(h), 84);
  NxClose(h);
}

TEST_F(MessageFile, FailedWriteLeavesNoFileBehind) {
  const auto messages = Parse("message 5\n> a\nmessage 6\n> b\n");
  ASSERT_EQ(messages.size(), 2u);
  const std::string file = dir_ + "/" + kPkMessageFileName;
  ASSERT_EQ(NxFaultSet(kPkMessageFileName, nx::kFaultWrite, 2, nx::kDiskFull), 0);
  std::string error;
  // The caller gets the status of the failed insert itself, which the error text shows as 18.
  EXPECT_EQ(PkMessageFileWrite(file.c_str(), messages, &error), nx::kDiskFull);
  // The fault is not tied to this test's file handle, so it is cleared before other nexdb calls
  // are made.
  NxFaultClear();
  EXPECT_NE(error.find("inserting a record failed with status 18"), std::string::npos) << error;
  EXPECT_EQ(NxExists(file.c_str()), nx::kFileNotFound);
}

TEST_F(MessageFile, MissingFileIsAStatusThatNamesIt) {
  PkResourceFolderSet(dir_.c_str());
  // Starts with a line in it, so that the check for empty proves the failed read cleared it.
  std::vector<std::string> lines{"stale"};
  EXPECT_NE(PkMessageRead(kPkMsgContinue, &lines), 0);
  EXPECT_TRUE(lines.empty());
  EXPECT_NE(std::string(PkMessageLastError()).find(dir_ + "/WZORRSC6.DAT"), std::string::npos);
}

TEST(MessageSources, DefaultFolderIsTheBaseFolderBesideTheLibrary) {
  PkResourceFolderSet(nullptr);
  EXPECT_EQ(PkResourceFolder(), VANTREL_PROG_DIR "/ZOR4BASE");
  PkResourceFolderSet("/some/where/");
  EXPECT_EQ(PkResourceFolder(), "/some/where");
  PkResourceFolderSet("");
  EXPECT_EQ(PkResourceFolder(), VANTREL_PROG_DIR "/ZOR4BASE");
}

TEST(MessageSources, ProductSourcesCompileAndHoldTheRunTimeMessages) {
  std::vector<std::string> files;
  // Goes into subfolders too. The files are parsed together, so a number used in two of them fails
  // here.
  for (const auto& e : std::filesystem::recursive_directory_iterator(VANTREL_SOURCE_DIR "/resources/messages"))
    if (e.path().extension() == ".msg") files.push_back(e.path().string());
  ASSERT_FALSE(files.empty());
  std::vector<PkMessageSource> messages;
  std::string error;
  ASSERT_TRUE(PkMessageParseFiles(files, &messages, &error)) << error;
  for (int n : {kPkMsgContinue, kPkMsgOk, kPkMsgYesNo, kPkMsgContinueCancel, kPkMsgWorking, kPkMsgNoMessage}) {
    bool found = false;
    for (const auto& m : messages) found = found || m.number == n;
    EXPECT_TRUE(found) << "message " << n;
  }
}

}  // namespace
