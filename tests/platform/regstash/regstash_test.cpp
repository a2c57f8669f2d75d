// The settings store over a store file of the test's own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "regstash/regstash.h"

namespace {

// Gives each test a fresh temporary folder and points the store at a file in it that does not
// exist yet, so tests share no values and start from an empty store.
class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/vantrel-regstash-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    RsStoreSet((dir_ + "/store.set").c_str());
  }
  void TearDown() override {
    // Lets go of the test's path before the folder under it is removed.
    RsStoreSet(nullptr);
    std::filesystem::remove_all(dir_);
  }
  // Reads a value as a string. The buffer starts full of x, so an empty result proves that the
  // call ended the text itself; size may not exceed the 200 bytes of out.
  std::string Get(const char* key, const char* name, const char* fallback = "none", int size = 200) {
    char out[200];
    std::memset(out, 'x', sizeof out);
    RsValueGet(key, name, fallback, out, size);
    return out;
  }
  std::string dir_;
};

TEST_F(Store, ValuesByKeyAndNameWithoutRegardToCase) {
  EXPECT_EQ(Get("Printers\\OFFICE - 1", "Name"), "none") << "an empty store";
  EXPECT_EQ(Get("Printers\\OFFICE - 1", "Name", nullptr), "");
  ASSERT_EQ(RsValueSet("Printers\\OFFICE - 1", "Name", "Laser 5"), 0);
  ASSERT_EQ(RsValueSet("Printers\\SHOP - 1", "Name", "  Dot matrix = old"), 0);
  EXPECT_EQ(Get("printers\\office - 1", "NAME"), "Laser 5");
  EXPECT_EQ(Get("Printers\\SHOP - 1", "Name"), "  Dot matrix = old") << "a value is kept as it stands";
  EXPECT_EQ(Get("Printers\\OFFICE - 1", "Port"), "none");
  ASSERT_EQ(RsValueSet("PRINTERS\\OFFICE - 1", "name", "Laser 6"), 0);
  EXPECT_EQ(Get("Printers\\OFFICE - 1", "Name"), "Laser 6") << "replaced, not added";
  char small[5];
  // The result is the length stored, without the terminator: five bytes hold 4 characters of
  // "Laser 6".
  EXPECT_EQ(RsValueGet("Printers\\OFFICE - 1", "Name", "", small, sizeof small), 4);
  EXPECT_STREQ(small, "Lase");
  EXPECT_EQ(RsValueGet("Printers\\OFFICE - 1", "Name", "", nullptr, 10), -1);

  ASSERT_EQ(RsValueDelete("Printers\\OFFICE - 1", "Name"), 0);
  EXPECT_EQ(Get("Printers\\OFFICE - 1", "Name"), "none");
  EXPECT_EQ(Get("Printers\\SHOP - 1", "Name"), "  Dot matrix = old");
}

// Blanks around a number are accepted, but the whole text must be a number: "12k" gives the
// fallback, not 12. Twenty nines exceed a long long and fall back too.
TEST_F(Store, WholeNumbersOrTheFallback) {
  const struct {
    const char* stored;  // null: no value
    long long expected;
  } cases[] = {{nullptr, 128}, {"256", 256}, {" 64 ", 64}, {"-3", -3}, {"", 128}, {"12k", 128}, {"k", 128},
               {"99999999999999999999", 128}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(none)");
    // The null row deletes a value that was never set, which must also succeed.
    ASSERT_EQ(c.stored ? RsValueSet("Cash", "PreAllocateMemSize", c.stored) : RsValueDelete("Cash", "PreAllocateMemSize"), 0);
    EXPECT_EQ(RsValueGetInteger("cash", "preallocatememsize", 128), c.expected);
  }
}

TEST_F(Store, TextThatWouldNotReadBackIsRefused) {
  struct Case {
    const char* key;
    const char* name;
    const char* value;
  };
  // The file holds [key] headings and name=value lines, so a closing bracket in a key, an equals
  // sign in a name or a line break would be read back as something else. A trailing carriage
  // return would be lost as part of the line ending.
  const Case cases[] = {{"A]", "Name", "v"},     {"A\nB", "Name", "v"}, {"A", "Na=me", "v"}, {"A", "Name", "v\nw"},
                        {"A", "Name", "v\r"},     {"", "Name", "v"},     {"A", "", "v"},      {" A", "Name", "v"},
                        {nullptr, "Name", "v"},  {"A", nullptr, "v"},   {"A", "Name", nullptr}};
  for (const Case& c : cases) EXPECT_EQ(RsValueSet(c.key, c.name, c.value), -1);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/store.set")) << "nothing was written";
}

TEST_F(Store, HandWrittenFileAndTheDefaultPlace) {
  // The temporary stream closes at the end of this statement, so the text is in the file before it
  // is read. Comments, blank lines and lines without an equals sign are passed over, and the
  // carriage return is not part of the value.
  std::ofstream(dir_ + "/store.set") << "; comment\r\n[Printers\\A - 1]\r\nName=Ink\r\n\r\nstray line\r\n";
  EXPECT_EQ(Get("Printers\\A - 1", "Name"), "Ink");
  // Null selects the default place; only its path is asked for here, so no real settings are read
  // or changed.
  RsStoreSet(nullptr);
  const std::string path = RsStorePath();
  EXPECT_EQ(std::filesystem::path(path).filename(), kRsStoreName);
  // A missing folder reads as an empty store, and only writing reports the failure.
  RsStoreSet("/nonexistent-folder/store.set");
  EXPECT_EQ(Get("Printers\\A - 1", "Name"), "none");
  EXPECT_EQ(RsValueSet("Printers\\A - 1", "Name", "x"), -1) << "a store that cannot be written";
}

}  // namespace
