// Packvault: a data file packed and unpacked whole, and archives that are
// not what a template is: refused, and nothing written but the target.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <zip.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "nexdb/nexdb.h"
#include "packvault/packvault.h"

namespace fs = std::filesystem;

namespace packvault_test {

#pragma pack(push, 1)
// One record as stored: 12 bytes without padding, so sizeof(Rec) serves as the record length and
// code is the key at position 1.
struct Rec {
  char code[8];
  int32_t value;
};
#pragma pack(pop)

// Each test gets its own directory, with TMPDIR pointing to a scratch folder inside it.
// ScratchEmpty can then tell whether a call left temporary files behind.
class Packvault : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // literal.
    char tmpl[] = "/tmp/vantrel-packvault-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    scratch_ = dir_ + "/tmp";
    fs::create_directories(scratch_);
    const char* old = getenv("TMPDIR");
    // The value is copied at once, because setenv below may invalidate the pointer from getenv.
    oldTmp_ = old ? old : "";
    // Tells an unset TMPDIR from an empty one, so that TearDown restores the right state.
    hadTmp_ = old != nullptr;
    setenv("TMPDIR", scratch_.c_str(), 1);
  }
  void TearDown() override {
    if (hadTmp_)
      setenv("TMPDIR", oldTmp_.c_str(), 1);
    else
      unsetenv("TMPDIR");
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    fs::remove_all(dir_, ec);
  }

  // A data file of count records at path.
  static void MakeFile(const std::string& path, int count) {
    fs::create_directories(fs::path(path).parent_path());
    nx::NxFileSpec spec{};
    spec.recordLength = sizeof(Rec);
    spec.pageSize = 4096;
    spec.keyCount = 1;
    nx::NxKeySpec key{};
    key.position = 1;
    key.length = 8;
    ASSERT_EQ(NxCreate(path.c_str(), &spec, &key, sizeof key, 1), 0);
    int16_t h = 0;
    ASSERT_EQ(NxOpen(&h, path.c_str(), nx::kModeNormal), 0);
    for (int i = 0; i < count; ++i) {
      Rec r{};
      // Adding 100000 and cutting the leading 1 pads the number: 7 gives "100007", then "R00007".
      // Codes of equal length sort as their numbers do, so key order is insertion order.
      const std::string code = "R" + std::to_string(100000 + i).substr(1);
      std::memcpy(r.code, code.c_str(), code.size());
      r.value = i * 7;
      char k[nx::kMaxKeyLength + 1] = {};
      ASSERT_EQ(NxWrite(nx::kOpInsert, h, k, &r, sizeof r), 0);
    }
    NxClose(h);
  }
  // Returns the values in key order. A file that can't be opened also gives an empty list, so a
  // size of 0 alone doesn't prove that the file exists.
  static std::vector<int32_t> Values(const std::string& path) {
    std::vector<int32_t> out;
    int16_t h = 0;
    if (NxOpen(&h, path.c_str(), nx::kModeNormal) != 0) return out;
    Rec r{};
    char k[nx::kMaxKeyLength + 1] = {};
    for (int st = NxRead(nx::kOpGetFirst, h, k, &r, sizeof r); st == 0; st = NxRead(nx::kOpGetNext, h, k, &r, sizeof r))
      out.push_back(r.value);
    NxClose(h);
    return out;
  }
  // An archive of the given entries (name, bytes of a file).
  static void Archive(const std::string& zipPath, const std::vector<std::pair<std::string, std::string>>& entries) {
    int err = 0;
    zip_t* za = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (const auto& [name, file] : entries) {
      // Start 0 and length -1 take the whole file. libzip reads it only in zip_close, so it has to
      // stay in place until then.
      zip_source_t* src = zip_source_file(za, file.c_str(), 0, -1);
      ASSERT_NE(src, nullptr);
      ASSERT_GE(zip_file_add(za, name.c_str(), src, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(za), 0);
  }
  bool ScratchEmpty() const { return fs::is_empty(scratch_); }

  std::string dir_, scratch_, oldTmp_;
  bool hadTmp_ = false;
};

TEST_F(Packvault, ADataFilePackedComesBackWholeUnderTheTargetsName) {
  MakeFile(dir_ + "/a/ZORTERM.DB", 300);
  const std::string zip = dir_ + "/ZORTERM.ZIP";
  ASSERT_EQ(KYQVZipFile((dir_ + "/a/ZORTERM.DB").c_str(), zip.c_str()), kPvOk);
  MakeFile(dir_ + "/b/OTHER.DB", 0);
  // The target starts with two records, so finding 300 shows that it was replaced and not added
  // to.
  MakeFile(dir_ + "/b/TARGET.DB", 2);
  ASSERT_EQ(KYQVUnZipFile(zip.c_str(), (dir_ + "/b/TARGET.DB").c_str(), 0, 0, 0), kPvOk);
  const std::vector<int32_t> values = Values(dir_ + "/b/TARGET.DB");
  ASSERT_EQ(values.size(), 300u) << "the target was replaced";
  EXPECT_EQ(values[299], 299 * 7);
  EXPECT_EQ(NxExists((dir_ + "/b/ZORTERM.DB").c_str()), nx::kFileNotFound) << "the archive's own name is not used";
  EXPECT_EQ(Values(dir_ + "/b/OTHER.DB").size(), 0u);
  EXPECT_TRUE(ScratchEmpty());
}

TEST_F(Packvault, ArchivesThatAreNoTemplateAreRefusedAndWriteNothing) {
  MakeFile(dir_ + "/src/ONE.DB", 3);
  // A template's entry, taken out of a packed archive.
  ASSERT_EQ(KYQVZipFile((dir_ + "/src/ONE.DB").c_str(), (dir_ + "/one.zip").c_str()), kPvOk);
  {
    int err = 0;
    zip_t* za = zip_open((dir_ + "/one.zip").c_str(), ZIP_RDONLY, &err);
    ASSERT_NE(za, nullptr);
    zip_file_t* zf = zip_fopen_index(za, 0, 0);
    std::ofstream out(dir_ + "/one.nexdb", std::ios::binary);
    char buf[4096];
    // zip_fread gives 0 at the end and -1 on an error; either ends the loop.
    for (zip_int64_t got; (got = zip_fread(zf, buf, sizeof buf)) > 0;) out.write(buf, got);
    zip_fclose(zf);
    // The archive was only read, so it is closed without writing anything.
    zip_discard(za);
  }
  const std::string valid = dir_ + "/one.nexdb";
  { std::ofstream(dir_ + "/text.txt") << "not a database"; }
  { std::ofstream(dir_ + "/plain.zip") << "not an archive"; }
  Archive(dir_ + "/two.zip", {{"a", valid}, {"b", valid}});
  // The content is valid and only the name climbs out of the folder. The entry is accepted because
  // its name plays no part in where the data goes.
  Archive(dir_ + "/escape.zip", {{"../../escaped.sqlite", valid}});
  Archive(dir_ + "/text.zip", {{"data", dir_ + "/text.txt"}});
  // A name ending in a slash is a folder entry, so this archive holds no data file.
  Archive(dir_ + "/empty.zip", {{"folder/", dir_ + "/text.txt"}});

  struct Case {
    const char* zip;
    int result;
  };
  const Case cases[] = {{"missing.zip", kPvArchiveUnreadable}, {"plain.zip", kPvArchiveUnreadable},
                        {"two.zip", kPvNotOneDataFile},       {"text.zip", kPvNotOneDataFile},
                        {"empty.zip", kPvNotOneDataFile},      {"escape.zip", kPvOk}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zip);
    const std::string target = dir_ + "/t/" + c.zip + ".DB";
    fs::create_directories(dir_ + "/t");
    EXPECT_EQ(KYQVUnZipFile((dir_ + "/" + c.zip).c_str(), target.c_str(), 0, 0, 0), c.result);
    // The target must exist exactly when the call succeeded; a refusal leaves none behind.
    EXPECT_EQ(NxExists(target.c_str()) == 0, c.result == kPvOk);
    EXPECT_TRUE(ScratchEmpty());
  }
  EXPECT_EQ(Values(dir_ + "/t/escape.zip.DB").size(), 3u);
  for (const auto& e : fs::recursive_directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find("escaped"), std::string::npos) << e.path();
  // The walk above covers only the test's directory. From the scratch folder, "../../" leads to
  // the parent of dir_, so that place is checked separately.
  EXPECT_FALSE(fs::exists(fs::path(dir_).parent_path() / "escaped.sqlite"));
  EXPECT_EQ(KYQVUnZipFile(nullptr, "x", 0, 0, 0), kPvBadArguments);
}

}  // namespace packvault_test
