// Conversion of the chart of accounts to 569-byte records, and the
// data-files version record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/filehandle.h"
#include "core/filesversion.h"
#include "core/qvconvert.h"
#include "scratchfolder.h"

using ns_QVConvert::CConvertCOA;

namespace {

// Builds small account charts in a scratch company folder, runs the converter over them and reads
// the files back record by record. MakeChart writes the records that Account generates, Converted
// runs one conversion, and Records returns what is then on file, so a test can compare bytes
// before and after. The failure tests also look at the work files TEMPCOMM.DB and ZORACCT.TMP and
// at the last report. The remaining tests cover copying a converter, its path handling and the
// version record in ZORGNRL.DB.
class Convert : public ScratchCompany {
 protected:

  // A chart of records of the given length: account i has bytes (i * 7 + b) & 0xFF.
  void MakeChart(int length, int accounts) {
    nx::NxFileSpec spec{};
    spec.recordLength = int16_t(length);
    spec.pageSize = 4096;
    spec.keyCount = 1;
    nx::NxKeySpec key{1, 11, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(NxCreate(Path("ZORACCT.DB").c_str(), &spec, &key, sizeof key), 0);
    FileHandle h;
    ASSERT_EQ(h.OpenPath(Path("ZORACCT.DB").c_str()), 0);
    for (int i = 0; i < accounts; ++i) {
      std::vector<uint8_t> r = Account(i, length);
      ASSERT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, r.data(), length), 0);
    }
  }
  static std::vector<uint8_t> Account(int i, int length) {
    std::vector<uint8_t> r(static_cast<size_t>(length));
    for (int b = 0; b < length; ++b) r[size_t(b)] = uint8_t((i * 7 + b) & 0xFF);
    // The first 11 bytes of the pattern are overwritten with ten digits and a zero byte, so
    // account 2 begins with "0000000002". The leading zeros make byte order the same as number
    // order, which lets tests match the records read back by index.
    std::snprintf(reinterpret_cast<char*>(r.data()), 11, "%010d", i);
    return r;
  }
  std::vector<std::vector<uint8_t>> Records(const char* name, int length) {
    std::vector<std::vector<uint8_t>> out;
    FileHandle h;
    EXPECT_EQ(h.OpenPath(Path(name).c_str()), 0);
    // Eight spare bytes let a record somewhat longer than expected be read whole. Each result is
    // then trimmed to the length actually read, so a test sees the true record size and not the
    // size it asked for.
    std::vector<uint8_t> r(size_t(length) + 8);
    // Any status other than 0 ends the loop, not just the end of the file, so callers check the
    // number of records as well.
    for (int st = NxRead(nx::kOpGetFirst, h.get(), nullptr, r.data(), int32_t(r.size())); st == 0;
         st = NxRead(nx::kOpGetNext, h.get(), nullptr, r.data(), int32_t(r.size())))
      out.emplace_back(r.begin(), r.begin() + NxLastLength(h.get()));
    h.Close();
    return out;
  }
  bool Converted() {
    // The converter is local, so it is destroyed before the test looks at the files.
    CConvertCOA convert;
    convert.SetPath(dir_.c_str());
    return convert.Convert();
  }
};

TEST_F(Convert, ChartOfFullRecordsIsLeftAlone) {
  MakeChart(569, 2);
  // Taken before the conversion, since the comparison must cover content and lengths, not just the
  // record count.
  const auto before = Records("ZORACCT.DB", 569);
  EXPECT_TRUE(Converted());
  EXPECT_EQ(Records("ZORACCT.DB", 569), before);
  EXPECT_FALSE(corefiles::DataFileExists(Path("TEMPCOMM.DB")));
}

TEST_F(Convert, ShortAccountsGainTheActiveFlag) {
  MakeChart(568, 3);
  EXPECT_TRUE(Converted());
  const auto after = Records("ZORACCT.DB", 569);
  ASSERT_EQ(after.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(after[size_t(i)].size(), 569u);
    const auto old = Account(i, 568);
    // The 568 old bytes must come through unchanged. The new byte is the one at offset 568, the
    // last of the 569.
    EXPECT_TRUE(std::equal(old.begin(), old.end(), after[size_t(i)].begin()));
    EXPECT_EQ(after[size_t(i)][568], 'A');
  }
  EXPECT_FALSE(corefiles::DataFileExists(Path("TEMPCOMM.DB")));
  EXPECT_FALSE(corefiles::DataFileExists(Path("ZORACCT.TMP")));
  EXPECT_TRUE(corefiles::Reports().empty());
}

TEST_F(Convert, FailedCopyKeepsTheOldChartUnderItsName) {
  MakeChart(568, 3);
  // Writes on the new file ZORACCT.TMP: its creation, then the inserts.
  ASSERT_EQ(NxFaultSet("ZORACCT.TMP", nx::kFaultWrite, 3, nx::kDiskFull), 0);
  EXPECT_FALSE(Converted());
  // The fault is lifted before the chart is read back, so the checks below see the files as the
  // failed conversion left them.
  NxFaultClear();
  const auto after = Records("ZORACCT.DB", 568);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0].size(), 568u);
  EXPECT_FALSE(corefiles::DataFileExists(Path("TEMPCOMM.DB")));
  EXPECT_FALSE(corefiles::DataFileExists(Path("ZORACCT.TMP")));
  ASSERT_FALSE(corefiles::Reports().empty());
  EXPECT_EQ(corefiles::Reports().back().status, nx::kDiskFull);
}

TEST_F(Convert, LeftoverWorkFileStopsTheConversionAndIsNamed) {
  MakeChart(568, 1);
  // An empty file is enough: its presence under the work name must stop the conversion before the
  // chart is changed.
  corefiles::Touch(Path("TEMPCOMM.DB"));
  EXPECT_FALSE(Converted());
  EXPECT_TRUE(corefiles::DataFileExists(Path("TEMPCOMM.DB"))) << "it may hold the only copy of a file";
  // The chart still has its short records. With at(0) an empty result throws and fails the test
  // instead of reading past the end.
  EXPECT_EQ(Records("ZORACCT.DB", 568).at(0).size(), 568u);
  ASSERT_FALSE(corefiles::Reports().empty());
  EXPECT_NE(corefiles::Reports().back().path.find("TEMPCOMM.DB"), std::string::npos);
}

TEST_F(Convert, CopiesHaveTheirOwnBuffersAndNeverCloseTheOriginalsFile) {
  MakeChart(569, 1);
  auto original = std::make_unique<CConvertCOA>();
  original->SetPath(dir_.c_str());
  ASSERT_TRUE(original->Alloc());
  ASSERT_TRUE(original->OpenTables());
  {
    CConvertCOA copy(*original);
    // Built empty and then assigned, so that the assignment operator is exercised as well as the
    // copy constructor above. Both objects are destroyed at the end of this block, while the
    // original lives on.
    CConvertCOA assigned;
    assigned = *original;
    EXPECT_TRUE(copy.IsOpen());
    copy.Move();  // writes into the copy's own buffer
  }
  // The original still holds ZORACCT open: it cannot be renamed.
  EXPECT_EQ(NxRename(Path("ZORACCT.DB").c_str(), Path("X.DB").c_str()), nx::kFileLocked);
  // Destroying the original is what releases the file, so the same rename that was refused a
  // moment ago now succeeds.
  original.reset();
  EXPECT_EQ(NxRename(Path("ZORACCT.DB").c_str(), Path("X.DB").c_str()), 0);
}

TEST_F(Convert, FullPathNamesTheFileAndItsFolder) {
  CConvertCOA convert;
  // A folder given without a final slash still yields a well-formed path.
  convert.SetPath("/books/acme");
  EXPECT_STREQ(convert.FullPathFileName(kAcctFile), "/books/acme/ZORACCT.DB");
  // A full name is split after its last slash: the folder keeps that slash, and CHART.DB replaces
  // the default name for this file.
  convert.SetPathFileName("/old/books/CHART.DB");
  EXPECT_STREQ(convert.GetPath(), "/old/books/");
  EXPECT_STREQ(convert.FullPathFileName(kAcctFile), "/old/books/CHART.DB");
}

TEST_F(Convert, VersionStampInsertsThenUpdates) {
  ASSERT_EQ(FileCreate(kFileGnrl, 0, dir_.c_str(), nullptr, nullptr), 0);
  const std::string gnrl = Path("ZORGNRL.DB");
  FilesVersionRecord record{};
  // A newly created file has no version record, which is reported as a missing key. A file that
  // cannot be found gives -1 instead, as the end of this test shows.
  EXPECT_EQ(FilesVersionRead(&record, gnrl.c_str()), nx::kKeyNotFound);
  ASSERT_EQ(FilesVersionStamp(gnrl.c_str(), 0), 0);
  ASSERT_EQ(FilesVersionRead(&record, gnrl.c_str()), 0);
  EXPECT_EQ(record.version, 14);
  EXPECT_EQ(record.zero, 0);

  FileHandle h;
  ASSERT_EQ(h.OpenPath(gnrl.c_str()), 0);
  char key[256] = {};
  // The key buffer is zeroed first, so the bytes after the 15 copied ones are zero in the search.
  std::memcpy(key, kPrefKeyFilesVersion, 15);
  // This read also makes the record current, which the update below relies on since it passes no
  // key.
  ASSERT_EQ(NxRead(nx::kOpGetEqual, h.get(), key, &record, sizeof record), 0);
  // Both members are spoiled, so the stamp must restore each of them: 11 back to 14 and 1 back to
  // 0.
  record.version = 11;
  record.zero = 1;
  ASSERT_EQ(NxWrite(nx::kOpUpdate, h.get(), nullptr, &record, sizeof record), 0);
  EXPECT_EQ(FilesVersionStamp(gnrl.c_str(), h.get()), 0) << "through the caller's handle";
  h.Close();
  ASSERT_EQ(FilesVersionRead(&record, gnrl.c_str()), 0);
  EXPECT_EQ(record.version, 14);
  EXPECT_EQ(record.zero, 0);
  int64_t bytes = 0;
  int32_t records = 0;
  // One record after two stamps shows that the second replaced the first and did not insert
  // another.
  ASSERT_EQ(NxFileSize(gnrl.c_str(), &bytes, &records), 0);
  EXPECT_EQ(records, 1);

  EXPECT_EQ(FilesVersionStamp(Path("NONE.DB").c_str(), 0), -1);
  EXPECT_EQ(FilesVersionRead(&record, Path("NONE.DB").c_str()), -1);
}

}  // namespace
