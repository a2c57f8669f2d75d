// The dictionary compiler refuses sources it cannot turn into sound entries,
// naming the line, and writes nothing then.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "corefiles.h"
#include "nexdb/nexdb.h"
#include "run.h"

namespace {

// Compile writes a source into the test's folder, runs the dictionary compiler on it as a separate
// process and hands back the exit code and output. Tests read that result and then look at
// whether, or with what records, OUT.DB was made.
class DictCompiler : public corefiles::FolderTest {
 protected:
  testrun::Result Compile(const std::string& source) {
    // Removes the output of an earlier run, so that a file found afterwards can only come from
    // this one. The result is not checked, as the first time there is nothing to delete.
    NxDelete((dir_ + "/OUT.DB").c_str());
    // The temporary stream closes at the end of this statement, before the compiler reads the
    // file.
    std::ofstream(dir_ + "/bad.dict") << source;
    return testrun::Run({corefiles::ProgDir() + "/zorrc", "dictionary", dir_ + "/bad.dict", dir_ + "/OUT.DB"});
  }
};

TEST_F(DictCompiler, RejectsUnsoundFields) {
  struct Case {
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"table ZORACCT\n1 A text 11 \"%-10s\" x\n2 B text 11 @5 \"%-10s\"\n", "bad.dict:3: field overlaps"},
      {"table ZORACCT\n2 A text 11 \"%-10s\"\n1 B text 11 \"%-10s\"\n", "bad.dict:3: field numbers must rise"},
      {"table ZORACCT\n1 A text 11 \"%-20s\"\n", "bad.dict:2: text format"},
      {"table ZORACCT\n1 A long 2 \"%5d\"\n", "bad.dict:2: a long field is 4 bytes"},
      {"table ZORACCT\n1 A amount 8 @565 \"%12.2f\"\n", "bad.dict:2: field ends at 573, past the record length 569"},
      {"table ZORNOPE\n", "bad.dict:1: unknown data file ZORNOPE"},
      {"1 A text 11 \"%-10s\"\n", "bad.dict:1: field outside a table section"},
      {"table ZORACCT\n1 A# text 11 x2 \"%-10s\"\nsame ZORGLJL ZORACCT\n", "ZORGLJL is shorter"},
      {"table ZORACCT\n1 A text 11 x2 \"%-10s\"\n", "needs '#'"},
  };
  for (const Case& c : cases) {
    testrun::Result r = Compile(c.source);
    EXPECT_NE(r.exitCode, 0) << c.source;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.source << "\n" << r.err;
    EXPECT_FALSE(corefiles::DataFileExists(dir_ + "/OUT.DB")) << c.source;
  }
}

TEST_F(DictCompiler, RepeatedFieldsAreNumberedInRecordOrder) {
  // The repeat of 3 and the single field make the 4 records expected below. The last field takes
  // one byte at 568 and ends at 569, exactly the record length, which is still accepted. Field
  // numbers may leave gaps as long as they rise.
  testrun::Result r = Compile("table ZORACCT\n1 P# amount 8 x3 @152 \"%12.2f\" Period #\n5 S upper 1 @568 \"C\"\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  testrun::Result dump = testrun::Run({corefiles::ProgDir() + "/nxdump", dir_ + "/OUT.DB"});
  EXPECT_NE(dump.out.find("P03"), std::string::npos);
  EXPECT_NE(dump.out.find("4 records"), std::string::npos) << dump.out.substr(0, 200);
}

// The variables compiler takes one input more, the index file from the program folder. Its group
// names are checked against the source: calling group 3 CUST is answered with PROD, a name the
// source does not contain.
class VarCompiler : public corefiles::FolderTest {
 protected:
  testrun::Result Compile(const std::string& source) {
    // As above, an older output must not pass for this run's.
    NxDelete((dir_ + "/WZORVAR.DB").c_str());
    std::ofstream(dir_ + "/bad.dict") << source;
    return testrun::Run({corefiles::ProgDir() + "/zorrc", "variables", corefiles::ProgDir() + "/ZOR4BASE/WZORIDX.DB",
                         dir_ + "/bad.dict", dir_ + "/WZORVAR.DB"});
  }
};

TEST_F(VarCompiler, RejectsUnsoundEntriesAndBuildsSoundOnes) {
  // One group with one entry. The final compile adds a second entry, and the dump then counts 2
  // records, so the group line makes none of its own.
  const std::string good = "group 1 CTRL\nPG 3 N - 0 4 0 0 0 INT 0 \"%4d\" Page Number\n";
  struct Case {
    const char* source;
    const char* message;
  };
  const Case cases[] = {
      {"PG 3 N - 0 4 0 0 0 INT 0 \"%4d\" Page\n", "bad.dict:1: an entry before its group"},
      {"group 3 CUST\n", "bad.dict:1: group 3 is PROD"},
      {"group 1 CTRL\nABCDEFGHIJKLMNOPQRS 1 L - 0 4 0 0 0 INT 0 \"%4d\" x\n", "bad.dict:2: code longer"},
      {"group 1 CTRL\nPG 3 X - 0 4 0 0 0 INT 0 \"%4d\" x\n", "bad.dict:2: bad justification"},
      {"group 1 CTRL\nPG 3 N - 0 4 0 0 0 WORD 0 \"%4d\" x\n", "bad.dict:2: bad type"},
      {"group 1 CTRL\nPG 3 N - 0 4 0 0 0 INT 0 %4d x\n", "bad.dict:2: the format must be quoted"},
      {"group 1 CTRL\nPG 3 N - 0 4 0 0 0 INT 0 \"%4d\" 0123456789012345678901234567890123456789\n",
       "bad.dict:2: description longer"},
  };
  for (const Case& c : cases) {
    testrun::Result r = Compile(c.source);
    EXPECT_NE(r.exitCode, 0) << c.source;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.source << "\n" << r.err;
    EXPECT_FALSE(corefiles::DataFileExists(dir_ + "/WZORVAR.DB")) << c.source;
  }
  testrun::Result r = Compile(good + "NEW_PG 4 L - 0 8 0 0 0 STRING 0 \"%c\" New Page\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  testrun::Result dump = testrun::Run({corefiles::ProgDir() + "/nxdump", dir_ + "/WZORVAR.DB"});
  EXPECT_NE(dump.out.find("2 records"), std::string::npos) << dump.out.substr(0, 200);
}

}  // namespace
