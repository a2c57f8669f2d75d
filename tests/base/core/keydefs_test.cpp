// The key-definition compiler, run as the build runs it, and the reader of
// what it writes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/datafiles.h"
#include "core/filehandle.h"
#include "corefiles.h"
#include "nexdb/nexdb.h"
#include "records/keydef_record.h"
#include "run.h"

using corefiles::FolderTest;
using corefiles::Reports;

namespace {

// Feeds small key-definition sources to the zorrc program in a scratch folder and checks both
// sides of its output. Compile writes the text to Source(), runs "zorrc keys" on it and hands back
// the exit code and stderr, while the result lands in Output(). The failing sources are judged by
// exit code, by the line and message on stderr, and by no output file being left. The good source
// is compiled once, and FileKeySpecsRead then reads the file back through an open handle.
// Reports() is shared with that reader and gathers its errors, so it is cleared where a fresh
// count is needed.
class KeysCompiler : public FolderTest {
 protected:
  // Runs zorrc keys on source text; returns its exit code, stderr in *errors.
  int Compile(const std::string& text, std::string* errors) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement. Held in
    // a named variable it would still be open when zorrc starts, and the program could read an
    // empty or partial source.
    std::ofstream(Source()) << text;
    testrun::Result r = testrun::Run({corefiles::ProgDir() + "/zorrc", "keys", Source(), Output()});
    *errors = r.err;
    return r.exitCode;
  }
  std::string Source() const { return dir_ + "/test.keys"; }
  std::string Output() const { return dir_ + "/WZORIDX.DB"; }
};

TEST_F(KeysCompiler, RejectsMalformedSourcesWithTheLine) {
  struct Case {
    const char* text;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"key 0\n  0 6 string\n", 1, "'key' outside a file section"},
      {"file ZORTERM\n  0 6 string\n", 2, "segment outside a key"},
      {"file ZORTERM\nkey 0\n", 2, "key 0 of ZORTERM has no segments"},
      {"file ZORTERM\nkey 0\nkey 1\n  0 6 string\n", 2, "has no segments"},
      {"file ZORTERM\nfile ZORACCT\nkey 0\n  0 11 string\n", 1, "file ZORTERM has no keys"},
      {"file ZORTERM\nkey 0\n  0 6 string\nkey 2\n  6 2 int\n", 4, "expected key 1"},
      {"file ZORTERM\nkey 1\n  0 6 string\n", 2, "expected key 0"},
      {"file ZORTERM\nkey 0\n  30 8 string\n", 3, "outside the 36-byte record of ZORTERM"},
      {"file ZORGNRL\nkey 0\n  0 17 string\n", 3, "outside the 16-byte record"},
      {"file ZORTERM\nkey 0\n  0 6 string\n\nfile zorterm\nkey 0\n  0 6 string\n", 5,
       "second section for file zorterm (the first is at line 1)"},
      {"file ZORTERM\nkey 0\n  0 6 text\n", 3, "unknown segment type 'text'"},
      {"file ZORTERM\nkey 0\n  0 3 int\n", 3, "1, 2, 4 or 8 bytes long, not 3"},
      {"file ZORTERM\nkey 0\n  0 2 float\n", 3, "4 or 8 bytes long"},
      {"file ZORTERM\nkey 0\n  0 8 autoinc\n", 3, "2 or 4 bytes long"},
      {"file ZORTERM\nkey 0\n  0 4 int nocase\n", 3, "nocase and alt apply to string and zstring"},
      {"file ZORTERM\nkey 0\n  0 6 string upper\n", 3, "unknown segment attribute 'upper'"},
      {"file ZORTERM\nkey 0 unique\n  0 6 string\n", 2, "unknown key attribute 'unique'"},
      {"file ZORTERM\nkey 0 dup dup\n  0 6 string\n", 2, "'dup' given twice"},
      {"file ZORTERM\nkey x\n  0 6 string\n", 2, "expected 'key NUMBER [dup] [fixed]'"},
      {"file ZORTERM\nkey 0\n  0 six string\n", 3, "expected a segment"},
      {"file ZORTERM\nkey 0\n  -1 6 string\n", 3, "expected 'file', 'key' or a segment"},
      {"files ZORTERM\n", 1, "expected 'file', 'key' or a segment"},
      {"file ZORTERM extra\n", 1, "expected 'file NAME'"},
      {"file zoracct\nkey 0\n  0 11 string\n", 1, "as the data-file table does: ZORACCT"},
      {"file ABCDEFGHIJKLMNOPQ\nkey 0\n  0 1 string\n", 1, "longer than 16 characters"},
      {"file ZORTERM  # \xe9t\xe9\nkey 0\n  0 6 string\n", 1, "only printable ASCII"},
      {"file ZORACCT\nkey 0\n  0 200 string\n  200 60 string\n", 4, "key longer than 255 bytes"},
      {"file WZORIDX.DB\nkey 0\n  0 16 string\n", 1, "WZORIDX.DB has one unique key"},
      {"# nothing but a comment\n\n", 2, "no file sections"},
  };
  for (const Case& c : cases) {
    // Clears the output path before each row, so that the existence check below speaks of this
    // row's run and not of a file an earlier row left. The result is ignored because there is
    // normally nothing to delete.
    NxDelete(Output().c_str());
    std::string errors;
    EXPECT_EQ(Compile(c.text, &errors), 1) << c.text;
    std::string where = Source() + ":" + std::to_string(c.line) + ": ";
    EXPECT_NE(errors.find(where), std::string::npos) << "expected " << where << " in:\n" << errors;
    EXPECT_NE(errors.find(c.message), std::string::npos) << "expected '" << c.message << "' in:\n" << errors;
    EXPECT_FALSE(corefiles::DataFileExists(Output())) << "nothing is written for a bad source: " << c.text;
  }
}

TEST_F(KeysCompiler, ReportsEveryErrorOfASource) {
  std::string errors;
  EXPECT_EQ(Compile("file ZORTERM\nkey 0\n  0 6 txt\nkey 1\n  0 3 int\n", &errors), 1);
  EXPECT_NE(errors.find(":3: "), std::string::npos) << errors;
  EXPECT_NE(errors.find(":5: "), std::string::npos) << errors;
}

// The names are chosen so that ZORTERM is the start of ZORTERMS. A reader that compared only the
// length of the wanted name would gather the autoinc segment of ZORTERMS into ZORTERM as well.
TEST_F(KeysCompiler, WritesOneRecordPerSegmentThatTheReaderGathersByFile) {
  const char* text =
      "# two files\n"
      "file ZORTERM            # terms\n"
      "key 0                   # code\n"
      "  0 6 string nocase\n"
      "key 1 dup fixed         # days, latest first, then code\n"
      "  20 2 int desc\n"
      "  0 6 zstring nocase\n"
      "file ZORACCT\n"
      "key 0\n"
      "  0 11 string\n"
      "key 1 dup\n"
      "  568 1 string\n"
      "  0 11 string\n"
      "key 2 dup\n"
      "  16 8 float\n"
      "file ZORTERMS           # a name that sorts after ZORTERM\n"
      "key 0\n"
      "  0 4 autoinc\n";
  std::string errors;
  ASSERT_EQ(Compile(text, &errors), 0) << errors;
  FileHandle h;
  ASSERT_EQ(h.OpenPath(Output().c_str()), 0);
  // One record per segment: three for ZORTERM, four for ZORACCT and one for ZORTERMS.
  EXPECT_EQ(NxRecordCount(h.get()), 8);

  nx::NxKeySpec specs[kMaxKeySegments];
  int keys = -1, segments = -1;
  ASSERT_EQ(FileKeySpecsRead("ZORTERM", h.get(), &keys, specs, kMaxKeySegments, &segments), 0);
  EXPECT_EQ(keys, 2);
  ASSERT_EQ(segments, 3);
  struct Expect {
    int16_t position, length, flags;
    uint8_t type;
  };
  // Offsets count from 0 in the source but from 1 in the specs, so 0 becomes 1 and 20 becomes 21.
  // A key is modifiable unless marked "fixed", which is why that flag is on key 0 alone. "dup" is
  // repeated on both segments of key 1, whereas the segmented flag stands on the first of the two
  // and is absent from the last, which ends the key.
  const Expect terms[] = {
      {1, 6, nx::kKeyExtendedType | nx::kKeyModifiable | nx::kKeyCaseInsensitive, nx::kTypeString},
      {21, 2, nx::kKeyExtendedType | nx::kKeyDuplicates | nx::kKeyDescending | nx::kKeySegmented, nx::kTypeInteger},
      {1, 6, nx::kKeyExtendedType | nx::kKeyDuplicates | nx::kKeyCaseInsensitive, nx::kTypeZString},
  };
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(specs[i].position, terms[i].position) << i;
    EXPECT_EQ(specs[i].length, terms[i].length) << i;
    EXPECT_EQ(specs[i].flags, terms[i].flags) << i;
    EXPECT_EQ(specs[i].type, terms[i].type) << i;
  }

  ASSERT_EQ(FileKeySpecsRead("zoracct", h.get(), &keys, specs, kMaxKeySegments, &segments), 0) << "names match in any case";
  EXPECT_EQ(keys, 3);
  EXPECT_EQ(segments, 4);
  // The four segments lie in key order, one for key 0, two for key 1 and one for key 2, so index 3
  // is the float segment of key 2.
  EXPECT_EQ(specs[3].type, nx::kTypeFloat);
  ASSERT_EQ(FileKeySpecsRead("ZORTERMS", h.get(), &keys, specs, kMaxKeySegments, &segments), 0);
  EXPECT_EQ(keys, 1);
  EXPECT_EQ(segments, 1);
  EXPECT_TRUE(Reports().empty());

  // A name with no definitions is reported once as end of file, whether a
  // later file follows it or not.
  EXPECT_EQ(FileKeySpecsRead("ZORTER", h.get(), &keys, specs), nx::kEndOfFile);
  // ZZZZ sorts after every name in the file, so the search runs off the end, while ZORTER stops at
  // a later name, ZORTERM. Both must give the same status and one report each.
  EXPECT_EQ(FileKeySpecsRead("ZZZZ", h.get(), &keys, specs), nx::kEndOfFile);
  ASSERT_EQ(Reports().size(), 2u);
  EXPECT_EQ(Reports()[0].status, nx::kEndOfFile);

  // Drops the two end-of-file reports, so that the count below is that of the short buffer alone.
  // ZORACCT has four segments and the call offers room for three.
  Reports().clear();
  EXPECT_EQ(FileKeySpecsRead("ZORACCT", h.get(), &keys, specs, 3, &segments), nx::kDataBufferLength)
      << "never more segments than the caller has room for";
  EXPECT_EQ(Reports().size(), 1u);
}

}  // namespace
