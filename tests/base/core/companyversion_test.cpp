// Version detection over fixture folders: version records checked against
// the files their version must have, the "0Company" record's length, and the
// names older generations left.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/companyversion.h"
#include "core/filesversion.h"
#include "gnrlfile.h"
#include "records/companypref_record.h"
#include "records/filesversionpref_record.h"
#include "records/progversionpref_record.h"
#include "scratchfolder.h"

namespace {

// Makes folders that look as a given version left them. The helpers work on the fixture's current
// folder, and those that write a record need the general file to exist there, so AllCompanyFiles
// or a FileCreate comes first.
class VersionFolder : public ScratchCompany {
 public:  // the fixture cases of a table call these
  using ScratchCompany::Path;
  void AllCompanyFiles() { ASSERT_EQ(CompanyFilesCreate(folder_.c_str()), 0); }
  // Both ends are included, and a file that is not there fails the assertion, so the range may
  // only name files created before.
  void Drop(int first, int last) {
    for (int n = first; n <= last; ++n) ASSERT_EQ(NxDelete(FilePath(n)), 0) << n;
  }
  void FilesVersion(uint8_t version, uint8_t second) {
    FilesVersionRecord r;
    FilesVersionInit(&r);
    r.version = version;
    r.zero = second;
    gnrlfile::Put(r);
  }
  void ProgVersion(int16_t version) {
    auto r = gnrlfile::Keyed<ProgVersionPref>(kPrefKeyProgVersion);
    r.version = version;
    gnrlfile::Put(r);
  }
  // Blanks with the 16-byte key in front: only the length counts for these tests. The size must be
  // at least 16.
  void CompanyRecordOf(int size) {
    std::vector<char> r(size_t(size), ' ');
    std::memcpy(r.data(), kPrefKeyCompany, 16);
    gnrlfile::PutBytes(r.data(), size);
  }
  // The customer file again, with records of the given length.
  void Customers(int length) {
    // The file is replaced by an empty one, since a file's record length is fixed when it is
    // created. The old one must exist, or the assertion stops here.
    ASSERT_EQ(NxDelete(FilePath(kCustomerFile)), 0);
    nx::NxFileSpec spec{};
    spec.recordLength = int16_t(length);
    spec.pageSize = 4096;
    spec.keyCount = 1;
    nx::NxKeySpec key{1, 11, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(NxCreate(FilePath(kCustomerFile), &spec, &key, sizeof key), 0);
  }
};

TEST_F(VersionFolder, CodesOfFixtureFolders) {
  struct Case {
    const char* name;
    std::function<void(VersionFolder*)> make;
    int code;
    int missing;
  };
  // A version record is not believed by itself. Version 14 gives 16 with the files it needs, but
  // 20 when file 83 is missing or its second byte is 1. Program version 10 gives 10 with 700-byte
  // customers and 12 with 718-byte ones once files 67 to 82 are gone.
  const Case cases[] = {
      {"version record 14, warehouses missing",
       [](VersionFolder* f) { f->AllCompanyFiles(), f->FilesVersion(14, 0), f->Drop(83, 83); }, 20, 83},
      {"version record 14 without the report files (never created)",
       [](VersionFolder* f) { f->AllCompanyFiles(), f->FilesVersion(14, 0); }, 16, 0},
      {"version record 14 with a second byte of 1",
       [](VersionFolder* f) { f->AllCompanyFiles(), f->FilesVersion(14, 1); }, 20, 0},
      {"version record 11 without the audit trail and later files",
       [](VersionFolder* f) { f->AllCompanyFiles(), f->FilesVersion(11, 0), f->Drop(71, 82); }, 13, 0},
      {"program version 10 with 700-byte customers",
       [](VersionFolder* f) { f->AllCompanyFiles(), f->ProgVersion(10), f->Customers(700); }, 10, 0},
      {"program version 10 with 718-byte customers, files 67 to 82 missing",
       [](VersionFolder* f) { f->AllCompanyFiles(), f->ProgVersion(10), f->Customers(718), f->Drop(67, 82); },
       12, 0},
      {"program version 9 with its files", [](VersionFolder* f) { f->AllCompanyFiles(), f->ProgVersion(9); }, 11, 0},
      {"no version records, the old set whole and a short company record",
       [](VersionFolder* f) { f->AllCompanyFiles(), f->CompanyRecordOf(484); }, 8, 0},
      {"no version records, the old set whole and a long company record",
       [](VersionFolder* f) { f->AllCompanyFiles(), f->CompanyRecordOf(818); }, 9, 0},
      {"only a chart file", [](VersionFolder* f) { corefiles::TouchPlain(f->Path("1.COA")); }, 19, 0},
      {"empty", [](VersionFolder*) {}, 0, 0},
      {"XA43QCOL.DB", [](VersionFolder* f) { corefiles::Touch(f->Path("XA43QCOL.DB")); }, 7, 0},
      {"XA43CUSN.DB", [](VersionFolder* f) { corefiles::Touch(f->Path("XA43CUSN.DB")); }, 6, 0},
      {"XA43ACCT.DB", [](VersionFolder* f) { corefiles::Touch(f->Path("XA43ACCT.DB")); }, 5, 0},
      {"ZOR4ACCT.DB as a plain file", [](VersionFolder* f) { corefiles::TouchPlain(f->Path("ZOR4ACCT.DB")); }, 4, 0},
      {"XA3-F00.DAT", [](VersionFolder* f) { corefiles::TouchPlain(f->Path("XA3-F00.DAT")); }, 3, 0},
      {"ZOR-F00.DAT and a chart file",
       [](VersionFolder* f) { corefiles::TouchPlain(f->Path("ZOR-F00.DAT")), corefiles::TouchPlain(f->Path("1.COA")); },
       2, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a folder of its own, case1, case2 and so on, so that files of one cannot
    // change the code of the next. It must be set before make runs, because the helpers write to
    // the current folder.
    UseFolder(dir_ + "/case" + std::to_string(++n));
    c.make(this);
    // Most cases expect 0, so starting at -1 shows that the call sets it even when no file is
    // missing.
    int missing = -1;
    EXPECT_EQ(CompanyVersionDetect(folder_.c_str(), &missing), c.code);
    EXPECT_EQ(missing, c.missing);
  }
}

TEST_F(VersionFolder, RawVersionsAndTheirStatus) {
  int version = -1, status = -1;
  EXPECT_FALSE(CompanyVersionRead(&version, dir_.c_str(), &status)) << "no ZORGNRL";
  // A missing file and a missing record both return false with status 0: the folder simply has no
  // version, which is no error.
  EXPECT_EQ(status, 0);
  ASSERT_EQ(FileCreate(kFileGnrl, 0, dir_.c_str(), nullptr, nullptr), 0);
  EXPECT_FALSE(CompanyVersionRead(&version, dir_.c_str(), &status)) << "no record";
  EXPECT_EQ(status, 0);
  FilesVersion(13, 0);
  ASSERT_TRUE(CompanyVersionRead(&version, dir_.c_str(), &status));
  // The version byte comes back times one hundred: 13 reads as 1300, and 12 as 1200.
  EXPECT_EQ(version, 1300);
  FilesVersion(12, 0);
  ASSERT_TRUE(CompanyVersionRead(&version, (dir_ + "   ").c_str(), &status)) << "blanks after the folder";
  EXPECT_EQ(version, 1200);
}

TEST_F(VersionFolder, CompanyRecordLength) {
  int status = -1;
  EXPECT_FALSE(CompanyRecordIsShort(dir_.c_str(), &status));
  EXPECT_EQ(status, 0);
  ASSERT_EQ(FileCreate(kFileGnrl, 0, dir_.c_str(), nullptr, nullptr), 0);
  EXPECT_FALSE(CompanyRecordIsShort(dir_.c_str(), &status)) << "no record is no generation";
  // Here the status tells the cases apart: a missing file leaves 0, a file without the record
  // gives kKeyNotFound.
  EXPECT_EQ(status, nx::kKeyNotFound);
  CompanyRecordOf(300);
  EXPECT_TRUE(CompanyRecordIsShort(dir_.c_str(), &status));
  // One byte past the limit: the 484-byte record in the table above still counts as short, 485
  // does not.
  CompanyRecordOf(485);
  EXPECT_FALSE(CompanyRecordIsShort(dir_.c_str(), &status));
  EXPECT_EQ(status, 0);
}

TEST_F(VersionFolder, StampWritesTheCurrentVersion) {
  int status = 0;
  EXPECT_FALSE(CompanyVersionStamp(dir_.c_str(), &status));
  EXPECT_EQ(status, -1);
  AllCompanyFiles();
  // An old program version is present when the stamp is written, so the 16 below shows that the
  // stamped record outweighs it.
  ProgVersion(10);
  ASSERT_TRUE(CompanyVersionStamp(dir_.c_str(), &status));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(CompanyVersionDetect(dir_.c_str(), nullptr), 16);
  EXPECT_EQ(CompanyVersionDetect(nullptr, nullptr), 16) << "the company data folder";
}

TEST_F(VersionFolder, CustomerFileLength) {
  ASSERT_EQ(FileCreate(kCustomerFile, 0, dir_.c_str(), nullptr, nullptr), 0);
  EXPECT_TRUE(CustFileIsCurrent(dir_.c_str()));
  // An empty file is enough, as the check goes by the record length and not by the customers in
  // it.
  Customers(717);
  EXPECT_FALSE(CustFileIsCurrent(dir_.c_str()));
  NxDelete(FilePath(kCustomerFile));
  EXPECT_FALSE(CustFileIsCurrent(dir_.c_str()));
  EXPECT_FALSE(corefiles::Reports().empty()) << "a missing file is reported";
}

}  // namespace
