// File > Convert Company Data (command 107) from the menus: the screen shows
// the version of the company's data and the space the conversion needs; Esc
// leaves without converting, and a company of the current layout is not
// converted again. A company of an older layout chosen in File > Open
// Company shows the same screen: F10 converts it and opens it; one held open
// by another program, or of a release without a converter, is left as it
// was, record for record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "core/companyversion.h"
#include "core/filehandle.h"
#include "hostprog.h"
#include "nexdb/nexdb.h"
#include "peer.h"
#include "records/company_record.h"
#include "records/filesversionpref_record.h"
#include "records/progversionpref_record.h"
#include "records/pref_record.h"
#include "run.h"

namespace converttest {

class ConvertMenu : public hostprog::CompanyTest {
 protected:
  ConvertMenu() : CompanyTest("convert") {}
  testrun::Result Keys(const std::string& script) {
    return testrun::Run({Vantrel(), "--keys", script, company_});
  }
};

TEST_F(ConvertMenu, TheScreenShowsTheVersionAndTheSpaceAndEscConvertsNothing) {
  const testrun::Result shown = Keys("Alt+F \"v\"");
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_NE(shown.out.find(" Convert Company Data "), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("Company data of version: N/A"), std::string::npos) << shown.out;
  // Nothing to convert for current data: no space is needed.
  EXPECT_NE(shown.out.find("Disk space needed:                                    0"), std::string::npos)
      << shown.out;
  const testrun::Result left = Keys("Alt+F \"v\" Esc Enter");
  EXPECT_EQ(left.exitCode, 0) << left.err;
  EXPECT_NE(left.out.find("Company: " + company_), std::string::npos) << left.out;
  EXPECT_EQ(CompanyVersionDetect(company_.c_str(), nullptr), kVersionNewest);
}

TEST_F(ConvertMenu, CurrentDataIsNotConvertedAgain) {
  const testrun::Result run = Keys("Alt+F \"v\" F10");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("This company's data is in the current layout already."), std::string::npos) << run.out;
  EXPECT_EQ(CompanyVersionDetect(company_.c_str(), nullptr), kVersionNewest);
}

// The company ACME in the program's company list as "Older Books", its
// data made older: either release 12.0 (the files its upgrade reads at
// their older record lengths, the data-files version record saying 12) or
// the generation before version records (code 8).
class OlderCompanyMenu : public hostprog::CompanyTest {
 protected:
  OlderCompanyMenu() : CompanyTest("convold") {}
  void SetUp() override {
    CompanyTest::SetUp();
    // The first start makes the company list with the sample company.
    const testrun::Result first = testrun::Run({Vantrel(), "--keys", "F10"});
    ASSERT_EQ(first.exitCode, 0) << first.err << first.out;
    FileHandle list;
    ASSERT_EQ(list.OpenPath((prog_ + "/ZOR4BASE/ZORCID.DB").c_str()), 0);
    CompanyRecord r{};
    r.flag = kCompanyOther;
    std::snprintf(r.id, sizeof r.id, "%-18.18s", "Older Books");
    std::snprintf(r.folder, sizeof r.folder, "%s", company_.c_str());
    ASSERT_EQ(NxWrite(nx::kOpInsert, list.get(), nullptr, &r, sizeof r), 0);
  }

  // The file's records cut to olderLength bytes, in a file of that record
  // length with those of its keys that still fit (or one on its first
  // bytes).
  void Shorten(const std::string& name, int olderLength) {
    const std::string path = company_ + "/" + name;
    std::vector<std::string> records;
    uint8_t stat[4096] = {};
    uint16_t statLength = 0;
    {
      FileHandle h;
      ASSERT_EQ(h.OpenPath(path.c_str()), 0) << name;
      ASSERT_EQ(NxStat(h.get(), stat, sizeof stat, &statLength), 0) << name;
      std::vector<char> r(65536);
      char key[nx::kMaxKeyLength + 1] = {};
      for (int st = NxRead(nx::kOpGetFirst, h.get(), key, r.data(), int32_t(r.size())); st == 0;
           st = NxRead(nx::kOpGetNext, h.get(), key, r.data(), int32_t(r.size())))
        records.emplace_back(r.data(), size_t(olderLength));
    }
    nx::NxFileSpec spec{};
    std::memcpy(&spec, stat, sizeof spec);
    std::vector<nx::NxKeySpec> kept;
    size_t at = sizeof spec;
    int16_t keys = 0;
    for (int k = 0; k < spec.keyCount; ++k) {
      std::vector<nx::NxKeySpec> segments;
      bool fits = true;
      for (bool more = true; more && at + sizeof(nx::NxKeySpec) <= statLength; at += sizeof(nx::NxKeySpec)) {
        nx::NxKeySpec seg{};
        std::memcpy(&seg, stat + at, sizeof seg);
        more = (seg.flags & nx::kKeySegmented) != 0;
        fits = fits && seg.position - 1 + seg.length <= olderLength;
        segments.push_back(seg);
      }
      if (!fits) continue;
      kept.insert(kept.end(), segments.begin(), segments.end());
      ++keys;
    }
    if (keys == 0) {
      nx::NxKeySpec seg{};
      seg.position = 1;
      seg.length = 4;
      seg.flags = nx::kKeyDuplicates | nx::kKeyModifiable | nx::kKeyExtendedType;
      seg.type = nx::kTypeString;
      kept.push_back(seg);
      keys = 1;
    }
    std::vector<uint8_t> segments(kept.size() * sizeof(nx::NxKeySpec));
    std::memcpy(segments.data(), kept.data(), segments.size());
    // A collating sequence after the segments stays with them.
    segments.insert(segments.end(), stat + at, stat + statLength);
    spec.recordLength = int16_t(olderLength);
    spec.keyCount = keys;
    spec.recordCount = 0;
    ASSERT_EQ(NxDelete(path.c_str()), 0) << name;
    ASSERT_EQ(NxCreate(path.c_str(), &spec, segments.data(), int16_t(segments.size())), 0) << name;
    FileHandle h;
    ASSERT_EQ(h.OpenPath(path.c_str()), 0) << name;
    for (std::string& r : records) ASSERT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, r.data(), olderLength), 0);
  }

  // Release 12.0: the record lengths its upgrade reads, and its version.
  void Twelve() {
    for (const auto& f : kOlder12)
      if (f.length) Shorten(f.name, f.length);
    FileHandle g;
    ASSERT_EQ(g.OpenPath((company_ + "/ZORGNRL.DB").c_str()), 0);
    char key[nx::kMaxKeyLength + 1] = {};
    std::memcpy(key, kPrefKeyFilesVersion, kPrefKeySize);
    FilesVersionRecord v{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, g.get(), key, &v, sizeof v), 0);
    v.version = 12;
    ASSERT_EQ(NxWrite(nx::kOpUpdate, g.get(), key, &v, sizeof v), 0);
    // The sample has no "0Defaults"; a 12.0 company has one of 2224 bytes.
    std::vector<char> defaults(2224, 0);
    std::memcpy(defaults.data(), "0Defaults      ", kPrefKeySize);
    ASSERT_EQ(NxWrite(nx::kOpInsert, g.get(), nullptr, defaults.data(), int32_t(defaults.size())), 0);
    g.Close();
    ASSERT_EQ(CompanyVersionDetect(company_.c_str(), nullptr), 14);
  }

  // The generation before version records: none of them, and a "0Company"
  // record of 484 bytes.
  void Eight() {
    FileHandle g;
    ASSERT_EQ(g.OpenPath((company_ + "/ZORGNRL.DB").c_str()), 0);
    char key[nx::kMaxKeyLength + 1] = {};
    std::vector<char> r(4096);
    for (const char* k : {kPrefKeyFilesVersion, kPrefKeyProgVersion}) {
      std::memcpy(key, k, kPrefKeySize);
      if (NxRead(nx::kOpGetEqual, g.get(), key, r.data(), int32_t(r.size())) == 0) {
        ASSERT_EQ(NxWrite(nx::kOpDelete, g.get(), key, r.data(), int32_t(r.size())), 0);
      }
    }
    std::memcpy(key, "0Company       ", kPrefKeySize);
    ASSERT_EQ(NxRead(nx::kOpGetEqual, g.get(), key, r.data(), int32_t(r.size())), 0);
    ASSERT_EQ(NxWrite(nx::kOpUpdate, g.get(), key, r.data(), 484), 0);
    g.Close();
    ASSERT_EQ(CompanyVersionDetect(company_.c_str(), nullptr), 8);
  }

  // Every file of the company folder by name, the record-manager files with
  // every record in key order (nxdump), the plain ones with their bytes.
  std::string Snapshot() {
    std::string all;
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(company_)) names.insert(e.path().filename());
    for (const std::string& name : names) {
      if (hostprog::Transient(name) || name.rfind("nexdb.", 0) == 0) continue;
      all += "== " + name + "\n";
      std::ifstream in(company_ + "/" + name, std::ios::binary);
      all += std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<char> list(1 << 16);
    int32_t count = 0;
    EXPECT_EQ(NxListFiles(company_.c_str(), list.data(), int32_t(list.size()), &count), 0);
    const char* name = list.data();
    for (int32_t i = 0; i < count; ++i, name += std::strlen(name) + 1) {
      const testrun::Result dump = testrun::Run({prog_ + "/nxdump", company_ + "/" + name});
      EXPECT_EQ(dump.exitCode, 0) << name << dump.err;
      all += "== " + std::string(name) + "\n" + dump.out;
    }
    return all;
  }

  // The files of release 12.0's upgrade with their older record lengths (the
  // general file keeps its records' own).
  struct Listed {
    const char* name;
    int length;
  };
  static constexpr Listed kOlder12[] = {
      {"ZORGNRL.DB", 0},    {"ZORCHCK.DB", 116},  {"ZORCHTH.DB", 476},  {"ZORCHRH.DB", 476},  {"ZORCHTD.DB", 103},
      {"ZORCHRD.DB", 103},  {"ZORINHD.DB", 1292}, {"ZORPOHD.DB", 1292}, {"ZORPURH.DB", 1292}, {"ZORINRH.DB", 1292},
      {"ZORARTH.DB", 115},  {"ZORAPTH.DB", 115},  {"ZORARTD.DB", 64},   {"ZORAPTD.DB", 64},   {"ZORGLTD.DB", 64},
      {"ZORGLRD.DB", 64},   {"ZORGLTH.DB", 60},   {"ZORGLRH.DB", 69},   {"ZORASTH.DB", 65},   {"ZORASTD.DB", 67},
      {"ZORCUST.DB", 770},  {"ZORVEND.DB", 770},  {"ZORINDT.DB", 260},  {"ZORPODT.DB", 260},  {"ZORPURD.DB", 260},
      {"ZORINRD.DB", 260},  {"ZORGEN3.DB", 231},  {"ZORPROD.DB", 667},  {"ZORSERV.DB", 195},  {"ZORACCT.DB", 568}};

  static constexpr const char* kOpenOlder = "Alt+F Enter \"Older Books\" Enter";
};

TEST_F(OlderCompanyMenu, TwelveIsConvertedFromTheScreenAndOpened) {
  Twelve();
  const testrun::Result screen = testrun::Run({Vantrel(), "--keys", kOpenOlder});
  EXPECT_EQ(screen.exitCode, 0) << screen.err;
  EXPECT_NE(screen.out.find(" Convert Company Data "), std::string::npos) << screen.out;
  EXPECT_NE(screen.out.find("Company data of version: 12.0"), std::string::npos) << screen.out;
  EXPECT_EQ(CompanyVersionDetect(company_.c_str(), nullptr), 14) << "nothing is converted before F10";
  // Field 2 shows D for the answer Yes: the largest listed file and half the
  // total of them, rounded up.
  uint64_t total = 0, largest = 0;
  for (const auto& f : kOlder12) {
    int64_t bytes = 0;
    int32_t records = 0;
    ASSERT_EQ(NxFileSize((company_ + "/" + f.name).c_str(), &bytes, &records), 0) << f.name;
    total += uint64_t(bytes);
    largest = std::max(largest, uint64_t(bytes));
  }
  std::string needed = std::to_string(largest + total - total / 2);
  for (int at = int(needed.size()) - 3; at > 0; at -= 3) needed.insert(size_t(at), ",");
  const size_t label = screen.out.find("Disk space needed:");
  ASSERT_NE(label, std::string::npos) << screen.out;
  const size_t figure = screen.out.find_first_not_of(' ', label + 18);
  EXPECT_EQ(screen.out.substr(figure, needed.size() + 1), needed + " ") << screen.out;

  const testrun::Result run = testrun::Run({Vantrel(), "--keys", std::string(kOpenOlder) + " F10"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Company: " + company_), std::string::npos) << run.out;
  EXPECT_EQ(CompanyVersionDetect(company_.c_str(), nullptr), kVersionNewest);
  // The accounts came across at their current length, each active.
  struct Account {
    char bytes[569];
  };
  const std::vector<Account> accounts = All<Account>("ZORACCT.DB");
  EXPECT_EQ(accounts.size(), 51u);
  for (const Account& a : accounts) EXPECT_EQ(a.bytes[568], 'A');
  // Opened again, it is the current company it now is: no screen.
  const testrun::Result again = testrun::Run({Vantrel(), "--keys", kOpenOlder});
  EXPECT_EQ(again.out.find(" Convert Company Data "), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("Company: " + company_), std::string::npos) << again.out;
}

TEST_F(OlderCompanyMenu, WhileAnotherProgramHasItOpenTheConversionRefusesAndChangesNothing) {
  Twelve();
  const std::string before = Snapshot();
  NxIdle();
  const std::string held = company_ + "/ZORCUST.DB";
  Peer holder([&](Peer& p) {
    FileHandle h;
    if (h.OpenPath(held.c_str())) return 1;
    p.Send('L');
    return p.Recv(60000) == 'Q' ? 0 : 2;
  });
  ASSERT_EQ(holder.Recv(), 'L');
  const testrun::Result run = testrun::Run({Vantrel(), "--keys", std::string(kOpenOlder) + " F10"});
  holder.Send('Q');
  EXPECT_EQ(holder.Join(), 0);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("Another program has this company open."), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("ZORCUST.DB"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Company: " + company_), std::string::npos) << run.out;
  EXPECT_EQ(CompanyVersionDetect(company_.c_str(), nullptr), 14);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(OlderCompanyMenu, ACompanyOfVersionCodeEightIsRefusedAndChangesNothing) {
  Eight();
  const std::string before = Snapshot();
  const testrun::Result run = testrun::Run({Vantrel(), "--keys", kOpenOlder});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("This company's data was made by a much older version"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find(" Convert Company Data "), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Company: " + company_), std::string::npos) << run.out;
  EXPECT_EQ(CompanyVersionDetect(company_.c_str(), nullptr), 8);
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace converttest
