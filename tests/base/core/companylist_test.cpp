// The company list: older forms brought forward on open, the default
// company, reading the list, and a second station holding the default.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/companylist.h"
#include "core/filehandle.h"
#include "peer.h"
#include "scratchfolder.h"

namespace {

// The id is filled with blanks to 18 characters, as "ACME" and 14 blanks, and the rest of the
// record is zero. Tests that look a company up build their record here too, so that its id matches
// the stored one byte for byte.
CompanyRecord Company(char flag, const char* id, const char* folder, int32_t entered) {
  CompanyRecord r{};
  r.flag = flag;
  std::snprintf(r.id, sizeof r.id, "%-18s", id);
  std::snprintf(r.folder, sizeof r.folder, "%s", folder);
  r.entered = entered;
  return r;
}

// Lays out company lists of several ages in a scratch folder and opens them through
// CompanyListOpen. h_ is the handle under test: TearDown closes it when it is not 0, so a test
// that closes it earlier must set it back to 0. created_ starts at -1, which no test expects, so a
// value of 0 or 1 was written by the call.
class CompanyList : public ScratchCompany {
 protected:
  void TearDown() override {
    if (h_) NxClose(h_);
    ScratchCompany::TearDown();
  }

  // A 168-byte list under name holding the records.
  void MakeList(const char* name, const std::vector<CompanyRecord>& records) {
    ASSERT_EQ(FileCreate(kCompanyListFile, 0, dir_.c_str(), nullptr, nullptr), 0);
    // The file is created under its current name and then renamed, so an older list made here
    // differs from a current one in its name only.
    if (std::string(name) != "ZORCID.DB") {
      ASSERT_EQ(NxRename(Path("ZORCID.DB").c_str(), Path(name).c_str()), 0);
    }
    Fill(Path(name), records.data(), sizeof(CompanyRecord), int(records.size()));
  }
  // A list of 60-byte records as older programs kept it.
  void MakeShortList(const std::vector<CompanyRecordOld>& records) {
    // keyCount is 1 although two entries follow: the segmented flag on the first joins them into
    // one key, made of byte 1 and of bytes 57 to 60, the last four of the record. Positions count
    // from 1.
    nx::NxFileSpec spec{};
    spec.recordLength = kCompanyRecordOldSize;
    spec.pageSize = 4096;
    spec.keyCount = 1;
    nx::NxKeySpec key[2] = {};
    key[0] = {1, 1, nx::kKeyDuplicates | nx::kKeySegmented, 0, 0, 0, 0, 0, 0};
    key[1] = {57, 4, nx::kKeyDuplicates | nx::kKeyBinary, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(NxCreate(Path("ZORCID.DB").c_str(), &spec, key, sizeof key), 0);
    Fill(Path("ZORCID.DB"), records.data(), sizeof(CompanyRecordOld), int(records.size()));
  }
  void Fill(const std::string& path, const void* records, int size, int count) {
    FileHandle h;
    ASSERT_EQ(h.OpenPath(path.c_str()), 0);
    for (int i = 0; i < count; ++i) {
      // Each record is copied out because NxWrite is given a writable buffer. With a size of 60,
      // record 2 is bytes 120 to 179 of the array.
      std::vector<char> r(static_cast<const char*>(records) + i * size, static_cast<const char*>(records) + (i + 1) * size);
      ASSERT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, r.data(), size), 0);
    }
  }
  // The list's records in the order they are stored, read by their length.
  template <typename T>
  std::vector<T> Stored(const char* name) {
    // T must have the file's own record length: CompanyRecordOld for a short list, CompanyRecord
    // for the others.
    std::vector<T> out;
    FileHandle h;
    EXPECT_EQ(h.OpenPath(Path(name).c_str()), 0);
    T r{};
    // The step operations follow the stored order and no key, so moving the default flag does not
    // reorder the result. A nonzero status of whatever kind ends the loop, which is why tests
    // check the number of records too.
    for (int st = NxRead(nx::kOpStepFirst, h.get(), nullptr, &r, sizeof r); st == 0;
         st = NxRead(nx::kOpStepNext, h.get(), nullptr, &r, sizeof r))
      out.push_back(r);
    h.Close();
    return out;
  }
  // One letter for each record in stored order, so the list of Three() reads "DNN" and a default
  // moved to CRANE reads "NND".
  std::string Defaults(const char* name = "ZORCID.DB") {
    std::string flags;
    for (const CompanyRecord& r : Stored<CompanyRecord>(name)) flags += r.flag;
    return flags;
  }
  std::vector<CompanyRecord> Three() {
    return {Company('D', "ACME", "/books/acme", 20240105), Company('N', "BOLT", "/books/bolt", 20240210),
            Company('N', "CRANE", "/books/crane", 20240301)};
  }

  int16_t h_ = 0;
  int created_ = -1;
};

TEST_F(CompanyList, OlderVersionListIsCopiedThenRemoved) {
  MakeList("XA43CID.DB", Three());
  ASSERT_EQ(CompanyListKind(dir_.c_str()), kCompanyListOlder);
  ASSERT_EQ(CompanyListOpen(&h_, dir_.c_str(), nx::kModeNormal, &created_), 0);
  EXPECT_GT(h_, 0);
  EXPECT_EQ(created_, 1);
  // Closed before the files are looked at, and h_ zeroed so that TearDown does not close the
  // handle a second time.
  NxClose(h_);
  h_ = 0;
  EXPECT_FALSE(corefiles::DataFileExists(Path("XA43CID.DB")));
  const auto records = Stored<CompanyRecord>("ZORCID.DB");
  ASSERT_EQ(records.size(), 3u);
  // Compares the whole id field, its trailing blanks included.
  EXPECT_EQ(std::memcmp(records[1].id, Three()[1].id, sizeof records[1].id), 0);
  EXPECT_EQ(CompanyListKind(dir_.c_str()), kCompanyListCurrent);
}

TEST_F(CompanyList, FailedCopyKeepsTheOlderListAndMakesNoNewOne) {
  MakeList("XA43CID.DB", Three());
  // Writes on ZORCID.DB: its creation, then the inserts.
  ASSERT_EQ(NxFaultSet("ZORCID.DB", nx::kFaultWrite, 3, nx::kDiskFull), 0);
  // The third write is the second insert: the creation is the first and ACME's insert the second.
  // The new list therefore already holds a record when the disk fills, and has to be removed
  // again, with h_ left at 0.
  EXPECT_EQ(CompanyListOpen(&h_, dir_.c_str(), nx::kModeNormal, &created_), nx::kDiskFull);
  EXPECT_EQ(h_, 0);
  NxFaultClear();
  EXPECT_FALSE(corefiles::DataFileExists(Path("ZORCID.DB")));
  EXPECT_EQ(Stored<CompanyRecord>("XA43CID.DB").size(), 3u);
}

TEST_F(CompanyList, ShortListBecomesAListOfFullRecords) {
  std::vector<CompanyRecordOld> old(3);
  const char* ids[] = {"ACME", "BOLT", "CRANE"};
  for (int i = 0; i < 3; ++i) {
    old[i].flag = i == 0 ? 'D' : 'N';
    std::snprintf(old[i].id, sizeof old[i].id, "%-18s", ids[i]);
    std::snprintf(old[i].folder, sizeof old[i].folder, "C:\\BOOKS\\%s", ids[i]);
    old[i].entered = 20240101 + i;
  }
  MakeShortList(old);
  ASSERT_EQ(CompanyListKind(dir_.c_str()), kCompanyListShort);
  ASSERT_EQ(CompanyListOpen(&h_, dir_.c_str(), nx::kModeNormal, &created_), 0);
  EXPECT_EQ(created_, 1);
  NxClose(h_);
  h_ = 0;
  EXPECT_EQ(CompanyListKind(dir_.c_str()), kCompanyListCurrent);
  // The temporary name used during the conversion must not outlive it.
  EXPECT_FALSE(corefiles::DataFileExists(Path("CID10.TMP")));
  const auto records = Stored<CompanyRecord>("ZORCID.DB");
  ASSERT_EQ(records.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].flag, old[i].flag);
    EXPECT_EQ(std::memcmp(records[i].id, old[i].id, sizeof old[i].id), 0);
    EXPECT_STREQ(records[i].folder, old[i].folder);
    EXPECT_EQ(records[i].entered, old[i].entered);
    // The first byte past the old, shorter folder field: a longer copy would have carried the
    // bytes that follow it in the old record into the folder.
    EXPECT_EQ(records[i].folder[sizeof old[i].folder], 0) << "the rest is zero";
  }
}

TEST_F(CompanyList, FailedConversionLeavesTheShortListAsItWas) {
  std::vector<CompanyRecordOld> old(3);
  for (int i = 0; i < 3; ++i) {
    old[i].flag = 'N';
    std::snprintf(old[i].id, sizeof old[i].id, "CO%d", i);
  }
  MakeShortList(old);
  // Writes on CID10.TMP: the rename to it, then the inserts.
  ASSERT_EQ(NxFaultSet("CID10.TMP", nx::kFaultWrite, 3, nx::kDiskFull), 0);
  // The rename counts as the first write, so the third is the second insert and the failure comes
  // in the middle of the copying.
  EXPECT_EQ(CompanyListOpen(&h_, dir_.c_str(), nx::kModeNormal, &created_), nx::kDiskFull);
  NxFaultClear();
  EXPECT_EQ(h_, 0);
  // Unlike h_, this had to be written by the call, since it stood at -1 before.
  EXPECT_EQ(created_, 0);
  EXPECT_EQ(CompanyListKind(dir_.c_str()), kCompanyListShort);
  // Reading with the old record type checks that the file under the list's name still has its
  // short records, all three of them.
  EXPECT_EQ(Stored<CompanyRecordOld>("ZORCID.DB").size(), 3u);
  EXPECT_FALSE(corefiles::DataFileExists(Path("CID10.TMP")));
  EXPECT_FALSE(corefiles::DataFileExists(Path("ZORCID.TMP")));
  // The failure is also reported, and the latest report carries the same status that the caller
  // got.
  ASSERT_FALSE(corefiles::Reports().empty());
  EXPECT_EQ(corefiles::Reports().back().status, nx::kDiskFull);
}

TEST_F(CompanyList, ListThatCannotBeMeasuredIsNeverReplaced) {
  // A list of a length no program wrote, and a plain file under the name.
  nx::NxFileSpec spec{};
  // A length of 100 is neither the 60 of a short list nor the 168 of a full one, so the kind stays
  // unknown and the open is refused.
  spec.recordLength = 100;
  spec.pageSize = 4096;
  spec.keyCount = 1;
  nx::NxKeySpec key{1, 4, nx::kKeyDuplicates, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(NxCreate(Path("ZORCID.DB").c_str(), &spec, &key, sizeof key), 0);
  char odd[100] = "ODD";
  Fill(Path("ZORCID.DB"), odd, sizeof odd, 1);
  EXPECT_EQ(CompanyListKind(dir_.c_str()), kCompanyListUnknown);
  EXPECT_EQ(CompanyListOpen(&h_, dir_.c_str(), nx::kModeNormal, &created_), nx::kInvalidRecordLength);
  EXPECT_EQ(h_, 0);
  int64_t bytes = 0;
  int32_t records = 0;
  ASSERT_EQ(NxFileSize(Path("ZORCID.DB").c_str(), &bytes, &records), 0);
  EXPECT_EQ(records, 1) << "the file is kept";

  // Frees the name for the second case, a file that the record manager cannot open at all. There
  // the open passes on the record manager's own status.
  NxDelete(Path("ZORCID.DB").c_str());
  corefiles::TouchPlain(Path("ZORCID.DB"));
  int st = 0;
  EXPECT_EQ(CompanyListKind(dir_.c_str(), &st), kCompanyListUnknown);
  EXPECT_EQ(st, nx::kNotRecordManagerFile);
  EXPECT_EQ(CompanyListOpen(&h_, dir_.c_str(), nx::kModeNormal, &created_), nx::kNotRecordManagerFile);
  EXPECT_TRUE(std::filesystem::exists(Path("ZORCID.DB")));
}

TEST_F(CompanyList, EmptyFolderGetsANewList) {
  EXPECT_EQ(CompanyListKind(dir_.c_str()), kCompanyListNone);
  ASSERT_EQ(CompanyListOpen(&h_, dir_.c_str(), nx::kModeNormal, &created_), 0);
  EXPECT_EQ(created_, 1);
  EXPECT_EQ(NxRecordCount(h_), 0);
  NxClose(h_);
  h_ = 0;
  // created_ still holds the 1 of the first open, so the 0 expected next shows that the call sets
  // it again.
  ASSERT_EQ(CompanyListOpen(&h_, dir_.c_str(), nx::kModeNormal, &created_), 0);
  EXPECT_EQ(created_, 0) << "an existing list is only opened";
}

TEST_F(CompanyList, SetDefaultMovesTheFlagAndRefusesTheDefaultItself) {
  MakeList("ZORCID.DB", Three());
  ASSERT_EQ(CompanyListOpen(&h_, dir_.c_str(), nx::kModeNormal, &created_), 0);
  // Folder and date are left empty: the company is found without them.
  const CompanyRecord crane = Company('N', "CRANE", "", 0);
  ASSERT_EQ(CompanyListSetDefault(h_, &crane), 0);
  EXPECT_EQ(Defaults(), "NND");
  // Naming the present default gives the same status as an unknown id, so a caller cannot tell the
  // two apart by it. In both cases the flags stay as they were.
  EXPECT_EQ(CompanyListSetDefault(h_, &crane), nx::kKeyNotFound) << "already the default";
  EXPECT_EQ(Defaults(), "NND");
  const CompanyRecord nobody = Company('N', "NOBODY", "", 0);
  EXPECT_EQ(CompanyListSetDefault(h_, &nobody), nx::kKeyNotFound);
  EXPECT_EQ(Defaults(), "NND");
}

TEST_F(CompanyList, SetDefaultOnAListWithoutOneLeavesExactlyOne) {
  auto three = Three();
  // The list now reads "NNN", so there is no old default whose flag has to be taken away.
  three[0].flag = 'N';
  MakeList("ZORCID.DB", three);
  ASSERT_EQ(CompanyListOpen(&h_, dir_.c_str(), nx::kModeNormal, &created_), 0);
  // ACME sorts first on key 0: it is no default to give up.
  const CompanyRecord acme = Company('N', "ACME", "", 0);
  ASSERT_EQ(CompanyListSetDefault(h_, &acme), 0);
  EXPECT_EQ(Defaults(), "DNN");
}

TEST_F(CompanyList, SetDefaultPutsBackTheKeyPathAndPosition) {
  MakeList("ZORCID.DB", Three());
  ASSERT_EQ(CompanyListOpen(&h_, dir_.c_str(), nx::kModeNormal, &created_), 0);
  ASSERT_EQ(NxSetDefaults(h_, kCompanyKeyId, -1), 0);
  CompanyRecord r{};
  char key[256] = "BOLT";
  // The stored id has blanks after BOLT where the search key has zeros, so an equal match would
  // fail. Zero sorts below a blank, and greater-or-equal lands on BOLT.
  ASSERT_EQ(NxRead(nx::kOpGetGreaterOrEqual, h_, key, &r, sizeof r), 0);
  const CompanyRecord crane = Company('N', "CRANE", "", 0);
  ASSERT_EQ(CompanyListSetDefault(h_, &crane), 0);
  int16_t path = -1, lock = -1;
  NxGetDefaults(h_, &path, &lock);
  EXPECT_EQ(path, kCompanyKeyId);
  // CRANE is last by id. Had the position stayed on the new default, the next read would meet the
  // end of the file instead of returning CRANE.
  ASSERT_EQ(NxRead(nx::kOpGetNext, h_, key, &r, sizeof r), 0);
  EXPECT_EQ(std::string(r.id, 5), "CRANE") << "BOLT stays current";
}

TEST_F(CompanyList, ReadingMoreThanTheListHoldsGivesTheCountAnd9) {
  MakeList("ZORCID.DB", Three());
  CompanyRecord records[5] = {};
  int count = -1;
  // Asking for 5 of 3 records still fills the first three and counts them; the end-of-file status
  // only says that the list ran out. Asking for 2 gives 0 and a count of 2.
  EXPECT_EQ(CompanyIdListRead(dir_.c_str(), records, 5, &count), nx::kEndOfFile);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(std::string(records[2].id, 5), "CRANE");
  EXPECT_EQ(CompanyIdListRead(dir_.c_str(), records, 2, &count), 0);
  EXPECT_EQ(count, 2);
  // With no buffer and a maximum of 0, the call counts the whole list instead of reading it.
  EXPECT_EQ(CompanyIdListRead(dir_.c_str(), nullptr, 0, &count), 0);
  EXPECT_EQ(count, 3);
}

TEST_F(CompanyList, DefaultHeldByAnotherStationGives84AndChangesNothing) {
  MakeList("ZORCID.DB", Three());
  const std::string list = Path("ZORCID.DB");
  // The second station locks the default, sends 'L' and keeps the lock until it gets 'Q'. The path
  // is captured by value, so it does not depend on the test's own variable.
  Peer holder([list](Peer& self) {
    FileHandle h;
    PEER_CHECK(h.OpenPath(list.c_str()) == 0);
    CompanyRecord r{};
    char key[256] = {};
    // The lock mode is added to the operation code. The first record on this path is the default,
    // ACME, the one that must give up its flag.
    PEER_CHECK(NxRead(nx::kOpGetFirst + nx::kLockMultipleNoWait, h.get(), key, &r, sizeof r) == 0);
    self.Send('L');
    PEER_CHECK(self.Recv() == 'Q');
    h.Close();
    return 0;
  });
  // Without this wait the change could run before the lock is taken, and succeed.
  ASSERT_EQ(holder.Recv(), 'L');
  ASSERT_EQ(CompanyListOpen(&h_, dir_.c_str(), nx::kModeNormal, &created_), 0);
  const CompanyRecord bolt = Company('N', "BOLT", "", 0);
  EXPECT_EQ(CompanyListSetDefault(h_, &bolt), nx::kRecordLocked);
  EXPECT_EQ(Defaults(), "DNN");
  holder.Send('Q');
  // Join returns once the station has closed its handle, so the lock is gone before the second
  // try.
  EXPECT_EQ(holder.Join(), 0);
  ASSERT_EQ(CompanyListSetDefault(h_, &bolt), 0);
  EXPECT_EQ(Defaults(), "NDN");
}

}  // namespace
