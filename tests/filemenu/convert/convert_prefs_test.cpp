// The preference records of older general files: the copy of a pre-8.0
// general file into the new one, the in-place chains of each release, and
// the single-record converters of the second older layout. Records are
// stored at their older lengths in the test company's ZORGNRL (or in an
// older XA43GNRL.DB) and read back as bytes.
#include <gtest/gtest.h>

#include "oldfiles.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "convert/convert.h"
#include "convert/convert_prefs.h"
#include "convert/oldrecords.h"
#include "convert_fixture.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "corefiles.h"
#include "lookups/lookupprefs.h"
#include "core/syspref.h"
#include "msgfolder.h"
#include "records/companypref_record.h"
#include "records/defaultspref_record.h"
#include "records/dialerpref_record.h"
#include "records/filesversionpref_record.h"
#include "records/formatpref_record.h"
#include "records/lookuppref_record.h"
#include "records/periodspref_record.h"
#include "records/setuppref_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"
#include "reports/forms/formfiles.h"

namespace prefstest {

using converttest::Convert;

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

// The key is copied at its full fixed size, so it must be a padded constant of kPrefKeySize bytes
// and the length at least that. All other bytes are zero, which the tests rely on as terminators
// and as "not set" values.
Bytes KeyedBytes(const char* key, int length) {
  Bytes b(static_cast<size_t>(length), 0);
  std::memcpy(b.data(), key, kPrefKeySize);
  return b;
}
// Writes no terminator: a text ends where the zeros of the buffer begin. The caller must keep the
// offset plus the text inside the record.
void Text(Bytes& b, int at, const char* text) { std::memcpy(b.data() + at, text, std::strlen(text)); }
// The scan stops at width, so a field filled to its last byte reads correctly without a
// terminator. The default fits the 16-byte form names.
std::string TextOf(const Bytes& b, int at, size_t width = 16) {
  return std::string(reinterpret_cast<const char*>(b.data() + at), strnlen(reinterpret_cast<const char*>(b.data() + at), width));
}
// Copied out rather than cast, as the offsets used can be odd, such as 327.
int16_t Int16At(const Bytes& b, int at) {
  int16_t v;
  std::memcpy(&v, b.data() + at, sizeof v);
  return v;
}

// Every record of the file removed.
void Empty(int16_t handle) {
  Bytes record(kOldRecordMax);
  uint8_t key[nx::kMaxKeyLength + 1] = {};
  // Each delete acts on the record just read, so the loop starts again from the first one until no
  // read succeeds. A failed delete ends this function only; the calling test goes on.
  while (NxRead(nx::kOpGetFirst, handle, key, record.data(), kOldRecordMax) == 0)
    ASSERT_EQ(NxWrite(nx::kOpDelete, handle, nullptr, record.data(), 0), 0);
}
// The record stored under its key at its own length (replacing one of any length).
void Store(int16_t handle, Bytes record) {
  // The old record is deleted and a new one inserted, because the stored length is what marks a
  // record's layout and the replacement may be shorter or longer.
  Bytes old(kOldRecordMax);
  uint8_t key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, record.data(), kPrefKeySize);
  if (NxRead(nx::kOpGetEqual, handle, key, old.data(), kOldRecordMax) == 0) {
    ASSERT_EQ(NxWrite(nx::kOpDelete, handle, nullptr, old.data(), 0), 0);
  }
  // The vector's size becomes the stored length, so a fixture chooses its layout merely by the
  // length it gives KeyedBytes.
  ASSERT_EQ(NxWrite(nx::kOpInsert, handle, nullptr, record.data(), static_cast<int32_t>(record.size())), 0);
}
// The record as stored, at its stored length; empty when missing.
Bytes StoredAt(int16_t handle, const char* keyText) {
  Bytes record(kOldRecordMax);
  uint8_t key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, keyText, kPrefKeySize);
  NxSetDefaults(handle, 0, -1);
  // Any failing status gives an empty result, so callers that expect a record should check its
  // size before they index into it.
  if (NxRead(nx::kOpGetEqual, handle, key, record.data(), kOldRecordMax) != 0) return {};
  // The buffer is kOldRecordMax long; the length of this last read cuts it to what is really
  // stored. It has to be asked for before the handle is used again.
  record.resize(static_cast<size_t>(NxLastLength(handle)));
  return record;
}

}  // namespace

// Gives each test an emptied general file in gnrl_ and a private base folder, so a test sees just
// the records it stored and the forms written here.
class ConvertPrefs : public Convert {
 protected:
  void SetUp() override {
    Convert::SetUp();
    // A base folder of the test's own: the base files and two of the
    // three forms the upgrades copy.
    const std::string program = ProgramPath(), data = DataPath(), base = BasePath();
    base_ = (fs::path(dir_) / "base").string();
    fs::create_directory(base_);
    fs::copy_file(fs::path(base) / "nexdb.sqlite", fs::path(base_) / "nexdb.sqlite");  // the messages
    // The contents don't matter, only that the files exist. QUOTES.FMT is left out on purpose: the
    // chain test expects the message for a form that could not be copied.
    std::ofstream(fs::path(base_) / "PLAINRCT.FMT") << "receipt form";
    std::ofstream(fs::path(base_) / "DEFCHECK.FMT") << "check form";
    // Only the base path changes. The message database has to be in the new folder by now, as
    // messages are looked up there from here on.
    ASSERT_EQ(PathsSet(program.c_str(), data.c_str(), base_.c_str()), 0);
    gnrl_ = company::Opened(kFileGnrl);
    Empty(gnrl_.get());
  }
  static std::string CompanyFile(const char* name) { return (fs::path(DataPath()) / name).string(); }

  std::string base_;
  FileHandle gnrl_;
};

// ---- The pre-8.0 general file -------------------------------------------------------

class ConvertGeneral : public ConvertPrefs {
 protected:
  // Builds the older file beside the company's new one, with marker values at the older offsets.
  // No setup, dialer, format, look-ups or files version record is stored, so the conversion has to
  // make those itself.
  void SetUp() override {
    ConvertPrefs::SetUp();
    const std::string path = CompanyFile(FileNameOld(kFileGnrl));
    oldfiles::CreateGeneral(path);
    ASSERT_EQ(older_.OpenPath(path.c_str()), 0);
    // In this layout the two tax ids come first, at 16 and 47, and the address block starts at 78,
    // so the city is at 78 + 205 = 283.
    Bytes company = KeyedBytes(kPrefKeyCompany, 394);
    Text(company, 16, "ST-123");
    Text(company, 47, "FED-9");
    Text(company, 78, "Acme Ltd");            // the first address line
    Text(company, 78 + 205, "Springfield");   // the city
    Store(older_.get(), company);
    Bytes interface = KeyedBytes("0Interface     ", 182);
    interface[100] = 'I';
    Store(older_.get(), interface);
    for (const char* key : {"0Statements    ", "0Schedule      ", "0Periods       ", "0Passwords     "}) {
      // The length is picked from the key's letters: "St" gives 426 for the statements, "c" 226
      // for the schedule, "e" 462 for the periods, and the passwords fall through to 167.
      Bytes b = KeyedBytes(key, key[1] == 'S' && key[2] == 't' ? 426 : key[2] == 'c' ? 226 : key[2] == 'e' ? 462 : 167);
      Store(older_.get(), b);
    }
    // Two blocks of 632 bytes come before the product, which therefore starts at 16 + 2 * 632 =
    // 1280. Its flag at 1280 + 244 is stored in lower case and must arrive as 'N'.
    Bytes defaults = KeyedBytes(kPrefKeyDefaults, 1871);
    Text(defaults, 16, "CUSTDEF");            // an older customer's code
    Text(defaults, 16 + 2 * 632, "PRODDEF");  // the older product's code
    defaults[16 + 2 * 632 + 244] = 'n';
    Store(older_.get(), defaults);
    system_ = KeyedBytes(kPrefKeySystem, 335);
    // The paths are 36 bytes each and start at 119 here but at 16 in the new record, so the fifth
    // moves from 263 to 160.
    Text(system_, 119, "/pay");
    Text(system_, 119 + 36 * 4, "/jobs");
    // Single bits, which the new record holds as one 'Y' or 'N' byte each.
    system_[38] = 'Q';
    system_[33] = 'R';
    system_[16] = 'S';
    system_[27] = 'G';
    system_[45] = 0x01 | 0x80;
    system_[46] = 0x02;
    system_[30] = 'D';
    system_[29] = 'I';
    system_[17] = 'N';
    system_[18] = 'D';
    system_[19] = 'C';
    system_[20] = 'C';
    system_[21] = 'N';
    Store(older_.get(), system_);
    // 271 bytes are the key, 15 numbers of 4 bytes and 15 entries of 13, so the entries start at
    // 16 + 60 = 76. The current 526 bytes hold 30 of each, with entries from 136.
    Bytes trans = KeyedBytes(kPrefKeyTransInfo, 271);
    const uint32_t number = 1234;
    std::memcpy(trans.data() + 16 + 4 * 4, &number, sizeof number);
    trans[76 + 13 * 2] = 'F';  // entry 2's quantity mode
    Store(older_.get(), trans);
  }

  FileHandle older_;
  Bytes system_;
};

TEST_F(ConvertGeneral, EveryRecordIsRebuiltIntoTheNewFile) {
  ASSERT_EQ(ConvertGeneralFile(gnrl_.get(), older_.get()), 0);
  const int16_t h = gnrl_.get();

  Bytes company = StoredAt(h, kPrefKeyCompany);
  ASSERT_EQ(company.size(), 818u);
  const auto& c = *reinterpret_cast<const CompanyRec*>(company.data());
  EXPECT_EQ(std::string(c.address.name), "Acme Ltd");
  EXPECT_EQ(std::string(c.address.city), "Springfield");
  EXPECT_EQ(std::string(c.stateTaxId), "ST-123");
  EXPECT_EQ(std::string(c.federalTaxId), "FED-9");

  // Copied as they were; missing ones as their key and zeros, the form names
  // as a new company's.
  EXPECT_EQ(StoredAt(h, "0Interface     ").size(), 182u);
  EXPECT_EQ(StoredAt(h, "0Interface     ")[100], 'I');
  EXPECT_EQ(StoredAt(h, kPrefKeySetup), KeyedBytes(kPrefKeySetup, 34));
  EXPECT_EQ(StoredAt(h, kPrefKeyDialer), KeyedBytes(kPrefKeyDialer, 45));
  // The expected record is built by the same initialiser a new company uses; the key is put back
  // afterwards so that it is right whatever the initialiser leaves in those bytes.
  Bytes formats = KeyedBytes(kPrefKeyFormat, kFormatPrefSize);
  FormFormatsInit(formats.data());
  std::memcpy(formats.data(), kPrefKeyFormat, kPrefKeySize);
  EXPECT_EQ(StoredAt(h, kPrefKeyFormat), formats);
  EXPECT_EQ(StoredAt(h, "0Periods       ").size(), 462u);

  Bytes defaults = StoredAt(h, kPrefKeyDefaults);
  ASSERT_EQ(defaults.size(), 2274u);
  const auto& d = *reinterpret_cast<const DefaultsPref*>(defaults.data());
  EXPECT_EQ(std::string(d.customer.code), "CUSTDEF");
  EXPECT_EQ(std::string(d.product.code), "PRODDEF");
  EXPECT_EQ(d.product.serialFlag, 'N');

  Bytes system = StoredAt(h, kPrefKeySystem);
  ASSERT_EQ(system.size(), 469u);
  Bytes defaultsSystem(kSystemPrefSize);
  SysPrefDefault(reinterpret_cast<char*>(defaultsSystem.data()));
  EXPECT_EQ(TextOf(system, 16, 36), "/pay");
  EXPECT_EQ(TextOf(system, 16 + 36 * 4, 36), "/jobs");
  EXPECT_EQ(system[304], 'Q');
  EXPECT_EQ(system[305], 'R');
  EXPECT_EQ(system[312], 'S');
  EXPECT_EQ(system[345], 'G');
  for (int at : {306, 307, 315, 319, 320}) EXPECT_EQ(system[at], 'N') << at;
  // Bits of older byte 45, in the table's order: 0x01 and 0x80 set.
  const std::pair<int, char> bits[] = {{346, 'N'}, {353, 'Y'}, {360, 'Y'}, {367, 'Y'},
                                       {374, 'Y'}, {381, 'Y'}, {388, 'Y'}, {395, 'N'}};
  for (const auto& [at, value] : bits) EXPECT_EQ(system[at], value) << at;
  EXPECT_EQ(system[375], 'N');
  EXPECT_EQ(system[382], 'Y');
  EXPECT_EQ(system[351], 'Y');
  EXPECT_EQ(system[358], 'Y');
  EXPECT_EQ(system[365], 'N');
  EXPECT_EQ(system[414], defaultsSystem[414]);  // what the older record has no place for: the default

  // The older file has no such record; the conversion creates it at its current length.
  Bytes lookups = StoredAt(h, kPrefKeyLookUps);
  ASSERT_EQ(lookups.size(), 76u);
  EXPECT_EQ(lookups[16], 'N');
  EXPECT_EQ(lookups[17], 'D');
  EXPECT_EQ(lookups[18], 'D');
  EXPECT_EQ(lookups[19], 'C');
  EXPECT_EQ(lookups[21], 'C');  // the default
  for (int at = 25; at <= 28; ++at) EXPECT_EQ(lookups[at], 'N') << at;
  for (int at = 36; at <= 46; ++at) EXPECT_EQ(lookups[at], 'C') << at;

  Bytes trans = StoredAt(h, kPrefKeyTransInfo);
  ASSERT_EQ(trans.size(), 526u);
  const auto& t = *reinterpret_cast<const TransInfoPref*>(trans.data());
  EXPECT_EQ(t.lastNumbers[4], 1234u);
  EXPECT_EQ(t.entries[2].quantityMode, 'F');
  // Entry 14 starts at 136 + 13 * 14 = 318. The fixture left it zero, so the 'D' and the 1 at its
  // offset 9 are set by the conversion.
  EXPECT_EQ(trans[318], 'D');
  EXPECT_EQ(Int16At(trans, 327), 1);

  EXPECT_EQ(StoredAt(h, kPrefKeyFilesVersion).size(), size_t(kFilesVersionPrefSize));
}

TEST_F(ConvertGeneral, AMissingCompanyStopsTheCopyAndIsReported) {
  Bytes old(kOldRecordMax);
  uint8_t key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, kPrefKeyCompany, kPrefKeySize);
  // The read makes the company record the current one, which the delete then removes.
  ASSERT_EQ(NxRead(nx::kOpGetEqual, older_.get(), key, old.data(), kOldRecordMax), 0);
  ASSERT_EQ(NxWrite(nx::kOpDelete, older_.get(), nullptr, old.data(), 0), 0);
  EXPECT_EQ(ConvertGeneralFile(gnrl_.get(), older_.get()), nx::kKeyNotFound);
  ASSERT_FALSE(corefiles::Reports().empty());
  EXPECT_EQ(corefiles::Reports().back().operation, nx::kOpGetEqual);
  // The company is copied before the system record, so a stop there leaves no system record in the
  // new file.
  EXPECT_TRUE(StoredAt(gnrl_.get(), kPrefKeySystem).empty());
}

// ---- In-place chains --------------------------------------------------------------

struct Release {
  int release;
  // Stored length of each record in that release. The length tells the converters which layout
  // they have.
  int lookups, defaults, system, format;
  int customer;  // the older customer block
};
// In 13.0 the defaults are one byte short of the current 2274. The customer block grows from
// release to release, which moves the vendor and product blocks behind it.
constexpr Release kReleases[] = {{8, 58, 2056, 385, 272, 707},
                                 {10, 76, 2104, 399, 272, 718},
                                 {11, 76, 2136, 399, 272, 734},
                                 {12, 76, 2224, 469, 272, 770},
                                 {13, 76, 2273, 469, 336, 795}};

class ConvertChain : public ConvertPrefs {
 protected:
  // A general file as the release left it.
  void Fixture(const Release& r) {
    // One test runs all releases on the same file, so the records of the round before must go
    // first.
    Empty(gnrl_.get());
    Bytes lookups = KeyedBytes(kPrefKeyLookUps, r.lookups);
    lookups[20] = 'D';
    Store(gnrl_.get(), lookups);
    Bytes defaults = KeyedBytes(kPrefKeyDefaults, r.defaults);
    Text(defaults, 16, "CUSTDEF");
    // Customer offset 746 exists only in the 770 and 795 byte blocks. In a shorter block the text
    // would land in the vendor's part.
    if (r.customer > 746) Text(defaults, 16 + 746, "Bob");
    Store(gnrl_.get(), defaults);
    Bytes system = KeyedBytes(kPrefKeySystem, r.system);
    Text(system, 16, "/pay");
    system[310] = 'X';
    // Set to 'Y' so that a reset to 'N' by the chain can be told from an option that was kept.
    system[330] = system[331] = system[332] = 'Y';
    Store(gnrl_.get(), system);
    Bytes format = KeyedBytes(kPrefKeyFormat, 400);  // longer than the chain reads, not yet current
    Text(format, 16, "PACKLIST");
    // Lies past the 272 bytes of the earlier releases and the 336 of 13.0.
    Text(format, 340, "JUNK");
    Store(gnrl_.get(), format);
    // 316 bytes are the key, 20 numbers and 20 entries of 11 bytes, so the entries start at 96.
    // The chain widens them to 13 bytes.
    Bytes trans = KeyedBytes(kPrefKeyTransInfo, 316);
    Text(trans, 96 + 11 * 4, "INV0004");
    Text(trans, 96 + 11 * 18, "QUO0018");
    const uint32_t last = 77;
    std::memcpy(trans.data() + 16 + 4 * 3, &last, sizeof last);
    Store(gnrl_.get(), trans);
    Bytes company = KeyedBytes(kPrefKeyCompany, 557);
    Text(company, 16, "Acme Ltd");
    Store(gnrl_.get(), company);
  }
};

TEST_F(ConvertChain, EachReleaseEndsWithTheCurrentRecords) {
  for (const Release& r : kReleases) {
    SCOPED_TRACE(r.release);
    Fixture(r);
    // Forms copied in the round before would otherwise satisfy the file checks of this one.
    fs::remove(CompanyFile("PLAINRCT.FMT"));
    fs::remove(CompanyFile("DEFCHECK.FMT"));
    // Catches the message shown for the missing form. It is made anew in each round, so a message
    // of an earlier release does not count.
    msgtest::Screens keys;
    ASSERT_EQ(ConvertPrefsChain(gnrl_.get(), r.release), 0);
    const int16_t h = gnrl_.get();

    Bytes trans = StoredAt(h, kPrefKeyTransInfo);
    ASSERT_EQ(trans.size(), 526u);
    const auto& t = *reinterpret_cast<const TransInfoPref*>(trans.data());
    // Entry 18 held "QUO0018" before; the chain overwrites it with entry 4.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&t.entries[18]), 7), "INV0004");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&t.entries[4]), 7), "INV0004");
    EXPECT_EQ(t.entries[4].checkKind, 'N');
    EXPECT_EQ(t.entries[4].checkOption, 'N');
    EXPECT_EQ(t.lastNumbers[3], 77u);

    Bytes system = StoredAt(h, kPrefKeySystem);
    ASSERT_EQ(system.size(), 469u);
    EXPECT_EQ(TextOf(system, 16, 36), "/pay");
    EXPECT_EQ(system[310], 'X');
    EXPECT_EQ(system[330], r.release == 13 ? 'Y' : 'N');  // 13.0 keeps its options
    EXPECT_EQ(system[331], r.release == 13 ? 'Y' : 'N');
    if (r.release >= 12) {
      EXPECT_EQ(system[332], 'N');
    }
    // The last 40 bytes. The 12.0 and 13.0 records already have the current length with zeros
    // here, so the chain must fill them and not just lengthen the record.
    for (int at = 429; at <= 468; ++at) ASSERT_EQ(system[at], 'N') << at;
    if (r.release == 8) {
      EXPECT_EQ(system[325], 'K');
    }

    Bytes defaults = StoredAt(h, kPrefKeyDefaults);
    ASSERT_EQ(defaults.size(), 2274u);
    EXPECT_EQ(TextOf(defaults, 16), "CUSTDEF");
    // The same customer and vendor field, 795 bytes apart: 16 + 734 = 750 and 750 + 795 = 1545.
    // Byte 2273 is the record's last, the one 13.0 lacks.
    EXPECT_EQ(defaults[750], 'A');
    EXPECT_EQ(defaults[1545], 'A');
    EXPECT_EQ(defaults[2273], 'A');
    if (r.release != 13) {
      // The field at 16 + 746 = 762 is 41 bytes wide and padded with blanks: "Bob" and 38 blanks
      // where the release had it, 41 blanks where it did not.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(defaults.data() + 762), 41),
                (r.customer > 746 ? std::string("Bob") : std::string()) +
                    std::string(r.customer > 746 ? 38 : 41, ' '));
    }

    Bytes company = StoredAt(h, kPrefKeyCompany);
    ASSERT_EQ(company.size(), 818u);
    EXPECT_EQ(TextOf(company, 16), "Acme Ltd");
    // The first byte past the older 557, so it is one the chain adds.
    EXPECT_EQ(company[557], 'N');

    Bytes lookups = StoredAt(h, kPrefKeyLookUps);
    ASSERT_EQ(lookups.size(), 76u);
    if (r.release <= 10) {
      EXPECT_EQ(lookups[32], 'C');
    }
    if (r.release == 8) {
      EXPECT_EQ(lookups[20], 'D');
    }

    Bytes format = StoredAt(h, kPrefKeyFormat);
    ASSERT_EQ(format.size(), 496u);
    EXPECT_EQ(TextOf(format, 16), "PACKLIST");
    // Up to 12.0 the record ended at 272, so this name is the first one added. A 13.0 record
    // already has the slot and the chain leaves it alone.
    if (r.release != 13) {
      EXPECT_EQ(TextOf(format, 272), "PLAINRCT");
    }
    EXPECT_EQ(TextOf(format, 288), "DEFCHECK");
    EXPECT_EQ(TextOf(format, 304), "QUOTES");
    EXPECT_EQ(TextOf(format, 336), "");  // only the bytes the chain reads are taken
    // The forms come from the base folder; QUOTES has none there: shown, and the chain went on.
    if (r.release != 13) {
      EXPECT_TRUE(fs::exists(CompanyFile("PLAINRCT.FMT")));
    }
    EXPECT_TRUE(fs::exists(CompanyFile("DEFCHECK.FMT")));
    EXPECT_FALSE(fs::exists(CompanyFile("QUOTES.FMT")));
    EXPECT_TRUE(keys.SawMessage(kMsgFormFileNotCopied)) << keys.All();
  }
}

TEST_F(ConvertChain, ARecordAlreadyCurrentIsKeptAsItIs) {
  // A 13.0 company whose "0TransInfo" and "0Company" are current already.
  Fixture(kReleases[4]);
  Bytes trans = KeyedBytes(kPrefKeyTransInfo, 526);
  // A changing pattern after the key, so that almost any byte moved or reset by a converter would
  // show. The length of 526 alone marks the record as current.
  for (size_t i = 16; i < trans.size(); ++i) trans[i] = static_cast<uint8_t>(i * 7);
  Store(gnrl_.get(), trans);
  Bytes company = KeyedBytes(kPrefKeyCompany, 818);
  for (size_t i = 16; i < company.size(); ++i) company[i] = static_cast<uint8_t>(i * 3);
  Store(gnrl_.get(), company);
  msgtest::Screens keys;
  ASSERT_EQ(ConvertPrefsChain(gnrl_.get(), 13), 0);
  EXPECT_EQ(StoredAt(gnrl_.get(), kPrefKeyTransInfo), trans);
  EXPECT_EQ(StoredAt(gnrl_.get(), kPrefKeyCompany), company);

  // A chain run twice changes nothing the second time.
  Fixture(kReleases[0]);
  ASSERT_EQ(ConvertPrefsChain(gnrl_.get(), 8), 0);
  // The snapshots are matched by position, so the key lists of the two loops must stay in the same
  // order.
  std::vector<Bytes> once;
  for (const char* key : {kPrefKeyDefaults, kPrefKeySystem, kPrefKeyFormat, kPrefKeyTransInfo, kPrefKeyCompany,
                          kPrefKeyLookUps})
    once.push_back(StoredAt(gnrl_.get(), key));
  ASSERT_EQ(ConvertPrefsChain(gnrl_.get(), 8), 0);
  size_t i = 0;
  for (const char* key : {kPrefKeyDefaults, kPrefKeySystem, kPrefKeyFormat, kPrefKeyTransInfo, kPrefKeyCompany,
                          kPrefKeyLookUps})
    EXPECT_EQ(StoredAt(gnrl_.get(), key), once[i++]) << key;
}

TEST_F(ConvertChain, AFailingConverterStopsTheChain) {
  Fixture(kReleases[1]);  // 10.0: flag, system, defaults, ...
  // Removes the system record, which the second step of the 10.0 chain needs; its status must come
  // back unchanged.
  Bytes system(kOldRecordMax);
  uint8_t key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, kPrefKeySystem, kPrefKeySize);
  ASSERT_EQ(NxRead(nx::kOpGetEqual, gnrl_.get(), key, system.data(), kOldRecordMax), 0);
  ASSERT_EQ(NxWrite(nx::kOpDelete, gnrl_.get(), nullptr, system.data(), 0), 0);
  EXPECT_EQ(ConvertPrefsChain(gnrl_.get(), 10), nx::kKeyNotFound);
  EXPECT_EQ(StoredAt(gnrl_.get(), kPrefKeyLookUps)[32], 'C');          // ran before
  EXPECT_EQ(StoredAt(gnrl_.get(), kPrefKeyDefaults).size(), 2104u);    // never ran
  // A release without a chain of its own gives -1.
  EXPECT_EQ(ConvertPrefsChain(gnrl_.get(), 7), -1);
}

// ---- The second older layout ---------------------------------------------------------

TEST_F(ConvertPrefs, SecondLayoutRecords) {
  const int16_t h = gnrl_.get();
  // The fields behind the name all move by 57 bytes in the current record: 316 to 373, 327 to 384
  // and 336 to 393.
  Bytes company = KeyedBytes(kPrefKeyCompany, 484);
  Text(company, 16, "Acme Ltd");          // the name, variant 8
  Text(company, 316, "ST-1");
  Text(company, 327, "FED-2");
  Text(company, 336 + 31, "second text");
  Store(h, company);
  Bytes trans = KeyedBytes(kPrefKeyTransInfo, 271);
  const uint32_t number = 55;
  // Slot 14 is the last of the 15 this layout has, so a copy that stops one short would lose it.
  std::memcpy(trans.data() + 16 + 4 * 14, &number, sizeof number);
  trans[76 + 13 * 14] = 'F';
  Store(h, trans);
  Bytes format = KeyedBytes(kPrefKeyFormat, 496);
  // Longer than "BOM", so the new name reads back correctly only if the rest of the old one is
  // ended or cleared.
  Text(format, 256, "OLDNAMEXY");
  Store(h, format);
  Bytes system = KeyedBytes(kPrefKeySystem, 390);
  Text(system, 16 + 36 * 7, "/eighth");
  system[304] = 'Q';
  system[318] = 'Z';
  // The table of 10 rows of 7 bytes starts at 320 and ends with the record at 389. It moves by 24
  // to 344, so these two marks check its first and last byte.
  system[320] = 'G';
  system[320 + 7 * 9 + 6] = 'H';
  Store(h, system);

  // Goes through the numbered export, with the file handle in the call's first slot; the other
  // converters here are called directly.
  ASSERT_EQ(ConvertExportRun(39, [&] { ConvertCall c; c.slot[0] = h; return c; }()), 0);
  Bytes c = StoredAt(h, kPrefKeyCompany);
  ASSERT_EQ(c.size(), 818u);
  EXPECT_EQ(TextOf(c, 16), "Acme Ltd");
  EXPECT_EQ(TextOf(c, 373, 11), "ST-1");
  EXPECT_EQ(TextOf(c, 384, 9), "FED-2");
  EXPECT_EQ(TextOf(c, 393 + 31, 31), "second text");

  ASSERT_EQ(ConvertTransInfoSecond(h), 0);
  Bytes t = StoredAt(h, kPrefKeyTransInfo);
  ASSERT_EQ(t.size(), 526u);
  EXPECT_EQ(reinterpret_cast<const TransInfoPref*>(t.data())->lastNumbers[14], 55u);
  EXPECT_EQ(t[136 + 13 * 14], 'F');
  // Must follow the layout conversion, as it writes to entry 14 at its new place: the 'F' just
  // checked at 318 becomes 'D'.
  ASSERT_EQ(ConvertTransInfoBom(h), 0);
  t = StoredAt(h, kPrefKeyTransInfo);
  EXPECT_EQ(t[318], 'D');
  EXPECT_EQ(Int16At(t, 327), 1);

  ASSERT_EQ(ConvertFormatBom(h), 0);
  Bytes f = StoredAt(h, kPrefKeyFormat);
  EXPECT_EQ(TextOf(f, 256), "BOM");

  ASSERT_EQ(ConvertSystemSecond(h), 0);
  Bytes s = StoredAt(h, kPrefKeySystem);
  ASSERT_EQ(s.size(), 469u);
  EXPECT_EQ(TextOf(s, 16 + 36 * 7, 36), "/eighth");
  EXPECT_EQ(s[304], 'Q');
  // The 'Z' is not carried over, and 319 and 320 get 'N' now that the table has moved away from
  // there.
  EXPECT_EQ(s[318], 0);
  EXPECT_EQ(s[319], 'N');
  EXPECT_EQ(s[320], 'N');
  EXPECT_EQ(s[344], 'G');
  EXPECT_EQ(s[344 + 7 * 9 + 6], 'H');
  // Converted once: a second run keeps it.
  ASSERT_EQ(ConvertSystemSecond(h), 0);
  EXPECT_EQ(StoredAt(h, kPrefKeySystem), s);
}

TEST_F(ConvertPrefs, SecondLayoutDefaults) {
  const int16_t h = gnrl_.get();
  // Missing: an empty record under its key.
  ASSERT_EQ(ConvertDefaultsSecond(h), 0);
  EXPECT_EQ(StoredAt(h, kPrefKeyDefaults), KeyedBytes(kPrefKeyDefaults, kDefaultsPrefSize));

  // The wide form already has customer and vendor blocks of 795 bytes, so the product stays at 16
  // + 2 * 795 = 1606; only its block grows, from 610 to 668 bytes.
  Bytes wide = KeyedBytes(kPrefKeyDefaults, 2216);
  Text(wide, 16, "CUST");
  Text(wide, 16 + 795, "VEND");
  Text(wide, 16 + 2 * 795, "PROD");
  const int32_t stock = 40;
  // This value must not turn up as the minimum stock, which is expected to be 0 after the
  // conversion.
  std::memcpy(wide.data() + 16 + 2 * 795 + 274, &stock, sizeof stock);
  Store(h, wide);
  ASSERT_EQ(ConvertDefaultsSecondWide(h), 0);
  Bytes d = StoredAt(h, kPrefKeyDefaults);
  ASSERT_EQ(d.size(), 2274u);
  const auto& rec = *reinterpret_cast<const DefaultsPref*>(d.data());
  EXPECT_EQ(std::string(rec.customer.code), "CUST");
  EXPECT_EQ(std::string(rec.vendor.code), "VEND");
  EXPECT_EQ(std::string(rec.product.code), "PROD");
  EXPECT_EQ(rec.product.buyFraction, 1);
  EXPECT_EQ(rec.product.sellFraction, 1);
  EXPECT_EQ(rec.product.minimumStock, 0);

  // The narrow form: 16 + 2 * 666 + 610 = 1958. The product therefore moves from 1348 to 1606.
  Bytes older = KeyedBytes(kPrefKeyDefaults, 1958);
  Text(older, 16 + 2 * 666, "PROD2");
  Store(h, older);
  ASSERT_EQ(ConvertDefaultsSecond(h), 0);
  d = StoredAt(h, kPrefKeyDefaults);
  ASSERT_EQ(d.size(), 2274u);
  EXPECT_EQ(TextOf(d, 1606), "PROD2");
  EXPECT_EQ(reinterpret_cast<const DefaultsPref*>(d.data())->product.buyFraction, 1);
}

TEST_F(ConvertPrefs, SecondLayoutWholeFile) {
  const int16_t h = gnrl_.get();
  // No company or format record is stored in this test, and the run must still end with 0.
  Bytes periods = KeyedBytes(kPrefKeyPeriods, kPeriodsPrefSize);
  periods[100] = 'P';
  Store(h, periods);
  Store(h, KeyedBytes(kPrefKeyTransInfo, 271));
  Store(h, KeyedBytes(kPrefKeySystem, 390));
  Store(h, KeyedBytes(kPrefKeyDefaults, 2216));
  Bytes lookups = KeyedBytes(kPrefKeyLookUps, 58);
  lookups[20] = 'N';
  lookups[40] = 'D';
  Store(h, lookups);
  const std::string path = FilePath(kFileGnrl);
  // The converter is given a path and opens the file itself, so the test lets go of its own handle
  // first and opens it again for the checks.
  gnrl_.Close();
  // Receives the whole periods record, key included, so it must be kPeriodsPrefSize long.
  Bytes out(kPeriodsPrefSize);
  ASSERT_EQ(ConvertGeneralFileSecond(path.c_str(), out.data()), 0);
  EXPECT_EQ(out, periods);
  gnrl_ = company::Opened(kFileGnrl);
  EXPECT_FALSE(StoredAt(gnrl_.get(), kPrefKeyFilesVersion).empty());
  EXPECT_EQ(StoredAt(gnrl_.get(), kPrefKeyTransInfo).size(), 526u);
  EXPECT_EQ(StoredAt(gnrl_.get(), kPrefKeySystem).size(), 469u);
  EXPECT_EQ(StoredAt(gnrl_.get(), kPrefKeyDefaults).size(), 2274u);
  Bytes l = StoredAt(gnrl_.get(), kPrefKeyLookUps);
  ASSERT_EQ(l.size(), 76u);
  // Both marks lie within the older 58 bytes and keep their offsets when the record grows to 76.
  EXPECT_EQ(l[20], 'N');
  EXPECT_EQ(l[40], 'D');
  EXPECT_EQ(ConvertGeneralFileSecond(CompanyFile("NONE.DB").c_str(), out.data()), nx::kFileNotFound);
}

}  // namespace prefstest
