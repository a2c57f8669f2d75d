// The in-place upgrades of 8.0 to 13.0 data: the converters of each file
// kind on small older records, whole folders of a release upgraded in one
// transaction (and left whole by a failure or a kill), and the form files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "company/companyopen.h"
#include "convert/convert_run.h"
#include "convert/upgrade.h"
#include "core/sharedstate.h"
#include "convert_fixture.h"
#include "core/companyversion.h"
#include "core/datafiles.h"
#include "core/filesversion.h"
#include "core/datafiletable.h"
#include "core/heldnotices.h"
#include "msgfolder.h"
#include "nexdb/nexdb.h"
#include "oldfiles.h"
#include "ownprog.h"
#include "panelkit/text.h"
#include "records/interfacepref_record.h"
#include "records/companypref_record.h"
#include "records/defaultspref_record.h"
#include "records/formatpref_record.h"
#include "records/lookuppref_record.h"
#include "records/pref_record.h"
#include "records/progversionpref_record.h"
#include "records/filesversionpref_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"
#include "records/user_record.h"

namespace upgradetest {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The terminating NUL is not copied, so a field ends where the zeros of the caller's buffer begin.
// The bytes from `at` on must lie inside the record, as nothing here checks it.
void Text(Bytes& b, int at, const char* text) { std::memcpy(b.data() + at, text, std::strlen(text)); }
// The text ends at the first NUL or at the field's width, whichever comes first, so a field filled
// to its last byte reads correctly too. Blanks are kept: a number right-aligned by a converter
// must be compared with its padding, as "        42" for 42 in ten characters.
std::string TextAt(const Bytes& b, int at, size_t width) {
  return std::string(reinterpret_cast<const char*>(b.data() + at), strnlen(reinterpret_cast<const char*>(b.data() + at), width));
}

// Every record of the data file at path, in key 0 order, with its length.
std::vector<Bytes> StoredRecords(const std::string& path) {
  // A file that cannot be opened gives an empty list, just as a file without records does. Tests
  // that care which it is compare Names() or ask NxExists as well.
  std::vector<Bytes> out;
  FileHandle h;
  if (h.OpenPath(path.c_str()) != 0) return out;
  Bytes buffer(4096);
  char key[nx::kMaxKeyLength + 1] = {};
  // The first pass positions on the lowest key, and the later ones step on from there. Whatever
  // status other than 0 ends the loop, so the end of the file and a read error look the same to
  // the caller.
  for (int16_t op = nx::kOpGetFirst; NxRead(op, h.get(), key, buffer.data(), 4096) == 0; op = nx::kOpGetNext)
    out.emplace_back(buffer.begin(), buffer.begin() + NxLastLength(h.get()));
  return out;
}

class Upgrade : public converttest::Convert {
 protected:
  // Data file N as the older release left it: its current name, records of
  // the older length, keyed on their first bytes.
  static void OldFile(int file, int length, const std::vector<Bytes>& records) {
    // The one key covers the first four bytes, so the older file carries a much simpler index than
    // a real one. Records meant to come back in a known order must differ within those bytes.
    oldfiles::CreateAt(FilePath(file), length, {{0, 4}});
    FileHandle h;
    ASSERT_EQ(h.OpenPath(FilePath(file)), 0);
    for (const Bytes& r : records) oldfiles::Insert(h.get(), r.data(), length);
  }
  // Converts the older file of N into a fresh work file; the new records.
  static std::vector<Bytes> Converted(int code, int file) {
    // FileCreate makes the new file in the current layout under the extension TMP, which leaves
    // the older file in place under its own name. The path built on the next line has to name that
    // same file.
    EXPECT_EQ(FileCreate(file, 0, nullptr, "TMP", nullptr), 0);
    const std::string work = fs::path(FilePath(file)).replace_extension("TMP").string();
    {
      // The inner block ends the life of both handles before StoredRecords opens the work file
      // under a handle of its own.
      FileHandle fresh, old;
      EXPECT_EQ(fresh.OpenPath(work.c_str(), nx::kModeAccelerated), 0);
      EXPECT_EQ(old.OpenPath(FilePath(file)), 0);
      EXPECT_EQ(UpgradeFileConvert(code, file, fresh.get(), old.get()), 0);
    }
    return StoredRecords(work);
  }
  // Converts a single record and returns it in the new layout. The lengths come from the upgrade
  // tables, so a test checks them along with the fields: the converted record must be exactly
  // `newer` bytes long.
  static Bytes One(int code, int file, const Bytes& older) {
    int length = 0, newer = 0;
    EXPECT_EQ(UpgradeRecordLengths(code, file, &length, &newer), 0);
    Bytes record = older;
    // A shorter sample is filled up with zeros and a longer one is cut, so a test need only supply
    // the bytes it cares about.
    record.resize(static_cast<size_t>(length));
    OldFile(file, length, {record});
    std::vector<Bytes> out = Converted(code, file);
    EXPECT_EQ(out.size(), 1u);
    // With no record converted the test has already failed. The zeros returned have the new
    // length, so callers that index fixed offsets such as r[497] stay inside the buffer instead of
    // crashing.
    if (out.empty()) return Bytes(static_cast<size_t>(newer));
    EXPECT_EQ(out[0].size(), static_cast<size_t>(newer));
    return out[0];
  }
};

// ---- Converters -------------------------------------------------------------------

TEST_F(Upgrade, LedgerDetailNumberIsWidenedAndLaterFieldsMoveUp) {
  Bytes o(64, 0);
  Text(o, 0, "GJ");
  Text(o, 7, "123");
  const int16_t line = 4;
  std::memcpy(o.data() + 13, &line, 2);
  Text(o, 15, "1000");
  Text(o, 26, "Rent");
  o[51] = 'D';
  const double amount = 12.5;
  std::memcpy(o.data() + 52, &amount, 8);
  const int32_t date = 20240115;
  std::memcpy(o.data() + 60, &date, 4);
  Bytes r = One(kUpgradeCode120, kGLLineFile, o);
  EXPECT_EQ(TextAt(r, 0, 7), "GJ");
  EXPECT_EQ(TextAt(r, 7, 11), "       123");
  EXPECT_EQ(TextAt(r, 20, 11), "1000");
  EXPECT_EQ(TextAt(r, 31, 25), "Rent");
  EXPECT_EQ(r[56], 'D');
  double a = 0;
  int16_t l = 0;
  int32_t d = 0;
  // The new offsets are not aligned for their types (the double lies at 57), so the values are
  // copied out and not read through a cast pointer. 12.5 is exact in binary, which is why the
  // amount can be compared for equality.
  std::memcpy(&a, r.data() + 57, 8);
  std::memcpy(&l, r.data() + 18, 2);
  std::memcpy(&d, r.data() + 65, 4);
  EXPECT_EQ(a, amount);
  EXPECT_EQ(l, line);
  EXPECT_EQ(d, date);
}

TEST_F(Upgrade, OpenItemOfOldFormGetsItsFlagTextAndPrecedence) {
  struct Case {
    char at40;
    char kind;
    int file;
    char flag;
    std::string text;
    char precedence;
  };
  // The same kind '2' becomes precedence '3' in the payables file but stays '2' in the receivables
  // file; the two history cases further down show the same split between vendors and customers.
  // The payables item, marked 'O', also gets flag 'P' and a copy of its own number from offset 11
  // at 106, while the other gets 'N' and an empty text.
  const Case cases[] = {{'O', '2', kOIFilePayables, 'P', "INV-1", '3'},
                        {'X', '2', kOIFileReceivables, 'N', "", '2'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Bytes o(106, 0);
    Text(o, 0, "CUST1");
    Text(o, 11, "INV-1");
    o[40] = static_cast<uint8_t>(c.at40);
    o[41] = static_cast<uint8_t>(c.kind);
    Bytes r = One(kUpgradeCode90, c.file, o);
    EXPECT_EQ(r[117], c.flag);
    EXPECT_EQ(TextAt(r, 106, 11), c.text);
    EXPECT_EQ(r[122], c.precedence);
    EXPECT_EQ(TextAt(r, 11, 11), "INV-1");
  }
}

TEST_F(Upgrade, FlagsOfTheNewLayoutsAreSet) {
  // Two kinds of padding meet here. The number at 7 is right-aligned in ten characters, while the
  // text moved from 24 to 29 is left-aligned and filled with blanks to eight. The flag at 497 lies
  // beyond the 475 bytes of the older record, so the converter has to supply it.
  Bytes cash(475, 0);
  Text(cash, 0, "CD");
  Text(cash, 7, "42");
  Text(cash, 24, "77");
  Bytes r = One(kUpgradeCode90, kCashHeaderFile, cash);
  EXPECT_EQ(r[497], 'K');
  EXPECT_EQ(TextAt(r, 7, 11), "        42");
  EXPECT_EQ(TextAt(r, 29, 9), "77      ");

  Bytes check(116, 0);
  Text(check, 0, "1000");
  Text(check, 20, "55");
  r = One(kUpgradeCode120, kCheckRegFile, check);
  EXPECT_EQ(r[118], 'N');
  EXPECT_EQ(r[119], 'Y');
  EXPECT_EQ(TextAt(r, 20, 15), "        55");

  // Unlike the two numbers above, a document's number keeps its left alignment: "100" is still at
  // offset 1 without blanks. The field at 159 must hold eight blanks and then a NUL, because
  // TextAt is allowed nine bytes and returns eight.
  Bytes doc(1257, 0);
  doc[0] = 'I';
  Text(doc, 1, "100");
  r = One(kUpgradeCode110, kDocInvoiceHeaderFile, doc);
  EXPECT_EQ(r[1273], 'Y');
  EXPECT_EQ(TextAt(r, 1, 11), "100");
  EXPECT_EQ(TextAt(r, 159, 9), "        ");
}

TEST_F(Upgrade, CustomerOfEightTakesTheReceivablesInterfaceAccount) {
  // The converter takes the account from the interface preferences, so the record must be stored
  // before One() runs. It holds two accounts, 1200 at 28 and 2100 at 39. The same older bytes
  // converted as a customer must take the first and as a vendor the second, which would show the
  // two being swapped.
  Bytes iface(kInterfacePrefSize, 0);
  std::memcpy(iface.data(), kPrefKeyInterface, kPrefKeySize);
  Text(iface, 28, "1200");
  Text(iface, 39, "2100");
  PutPref(kPrefKeyInterface, iface.data(), static_cast<int>(iface.size()));
  Bytes o(707, 0);
  Text(o, 0, "ACME");
  Bytes r = One(kUpgradeCode80, kCustomerFile, o);
  EXPECT_EQ(TextAt(r, 707, 11), "1200");
  EXPECT_EQ(r[734], 'A');
  EXPECT_EQ(TextAt(r, 0, 11), "ACME");
  // The older record ends at 707, so this field has no source and must come out as forty blanks,
  // not as zeros.
  EXPECT_EQ(TextAt(r, 746, 41), std::string(40, ' '));
  r = One(kUpgradeCode80, kVendorFile, o);
  EXPECT_EQ(TextAt(r, 707, 11), "2100");
}

TEST_F(Upgrade, UserOfTenTakesItsNewRightsFromOlderOnes) {
  // Rights are kept in a stored form, not as plain letters, so the sample and the expected values
  // both go through PkCharToStored.
  const char yes = static_cast<char>(PkCharToStored('Y'));
  const char no = static_cast<char>(PkCharToStored('N'));
  Bytes o(231, 0);
  Text(o, 0, "ANN");
  Text(o, 15, "stored");
  // The older record has 200 rights from offset 30, right n at 30 + n, and a single flag at 230
  // behind them. Only 15 and 158 are granted, so a new right numbered 200 or more that comes out
  // as yes must have been derived from one of these two.
  for (int i = 0; i < 200; ++i) o[30 + i] = static_cast<uint8_t>(no);
  o[30 + 15] = static_cast<uint8_t>(yes);
  o[30 + 158] = static_cast<uint8_t>(yes);
  o[230] = 'N';
  Bytes r = One(kUpgradeCode100, kUserFile, o);
  const auto& u = *reinterpret_cast<const UserRec*>(r.data());
  EXPECT_EQ(TextAt(r, 0, 15), "ANN");
  EXPECT_EQ(TextAt(r, 15, 15), "stored");
  for (int right : {15, 203, 204, 225, 209, 210, 158}) EXPECT_EQ(u.rights[right], yes) << right;
  // These must stay refused: 190 is an older right that was not granted, and the others lie past
  // the older 200. A converter that granted new rights too freely, or left their bytes as zeros,
  // would fail here.
  for (int right : {205, 211, 190, 230, 499}) EXPECT_EQ(u.rights[right], no) << right;
  EXPECT_EQ(u.warehouseLimit, 'N');
}

TEST_F(Upgrade, UserOfEightHasEveryRightRefusedInItsStoredForm) {
  Bytes o(531, 0);
  Text(o, 0, "BOB");
  Text(o, 15, "pw");
  // Every byte after the password is a plain 'Y', so a converter that carried the older rights
  // over, as they are or in stored form, could not pass: each right must read 'N' once cleared.
  for (int i = 30; i < 531; ++i) o[i] = 'Y';
  // The names of users whose rights were refused add up outside the record, so the list is emptied
  // first. Otherwise users from an earlier conversion in this process could appear beside BOB.
  UpgradeRightsResetClear();
  Bytes r = One(kUpgradeCode90, kUserFile, o);
  const auto& u = *reinterpret_cast<const UserRec*>(r.data());
  for (int i = 0; i < kUserRightCount; ++i) ASSERT_EQ(PkCharToClear(static_cast<unsigned char>(u.rights[i])), 'N') << i;
  // The record converter leaves the password as it was. Its replacement by a hash is seen only
  // after a whole UpgradeRun, in the folder test for 9.0.
  EXPECT_EQ(TextAt(r, 15, 15), "pw");
  EXPECT_EQ(UpgradeRightsResetUsers(), "BOB\n");
}

// Values are copied bytewise in both directions, because many offsets used below, such as 25, 61
// or 99, are not multiples of four.
void I32(Bytes& b, int at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }
int32_t I32(const Bytes& b, int at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// Each further kind: an older record with marks where its fields lie, and
// where the marks must be in the new record.
TEST_F(Upgrade, EveryKindMovesItsFieldsToTheNewOffsets) {
  // `older` puts marks into a zeroed record of the older length, and `check` looks for them at
  // their new offsets. A mark on the last older byte, as in o[103] = 'Z', shows that the tail of
  // the record is carried over and not cut.
  struct Case {
    const char* name;
    int code;
    int file;
    std::function<void(Bytes&)> older;
    std::function<void(const Bytes&)> check;
  };
  const std::string blanks40(40, ' ');
  // Where a record holds a widened number, later marks move by 5. A mark that keeps its offset
  // belongs to a layout that only grew at its end. The vendor of 770 bytes ends 24 bytes into the
  // field at 746, so "Bob" comes back filled with blanks to forty, while the customer of 795
  // already has the whole field and keeps it as it was.
  const Case cases[] = {
      {"ledger header 104", 12, kPayHeaderFile, [](Bytes& o) { Text(o, 0, "77"); o[6] = 'X'; o[103] = 'Z'; },
       [](const Bytes& r) { EXPECT_EQ(TextAt(r, 0, 11), "        77"); EXPECT_EQ(r[11], 'X'); EXPECT_EQ(r[108], 'Z'); }},
      {"ledger header 115", 14, kRecHeaderFile, [](Bytes& o) { o[114] = 'Z'; }, [](const Bytes& r) { EXPECT_EQ(r[119], 'Z'); }},
      {"asset detail", 12, kAssemblyLineFile,
       [](Bytes& o) { Text(o, 0, "5"); o[6] = 3; Text(o, 8, "WIDGET"); o[23] = 'Y'; o[24] = 'F'; I32(o, 25, 11); I32(o, 61, 99); },
       [](const Bytes& r) {
         // The number at 0 grows from 6 to 11 bytes, and the other marks follow by 5: 6 to 11, 8
         // to 13, 23 to 28, 25 to 30 and 61 to 66.
         EXPECT_EQ(TextAt(r, 0, 11), "         5"); EXPECT_EQ(r[11], 3); EXPECT_EQ(TextAt(r, 13, 15), "WIDGET");
         EXPECT_EQ(r[28], 'Y'); EXPECT_EQ(r[29], 'F'); EXPECT_EQ(I32(r, 30), 11); EXPECT_EQ(I32(r, 66), 99);
       }},
      {"asset header", 13, kAssemblyHeaderFile,
       [](Bytes& o) { Text(o, 0, "9"); Text(o, 6, "ASSY"); Text(o, 21, "REF"); I32(o, 32, 7); o[44] = 'Y'; I32(o, 58, 8); o[64] = 'B'; },
       [](const Bytes& r) {
         EXPECT_EQ(TextAt(r, 0, 11), "         9"); EXPECT_EQ(TextAt(r, 11, 15), "ASSY"); EXPECT_EQ(TextAt(r, 26, 11), "REF");
         EXPECT_EQ(I32(r, 37), 7); EXPECT_EQ(r[49], 'Y'); EXPECT_EQ(I32(r, 63), 8); EXPECT_EQ(r[69], 'B');
       }},
      {"cash detail", 10, kCashLineFile,
       [](Bytes& o) { Text(o, 7, "12"); Text(o, 15, "1000"); Text(o, 62, "abc"); o[74] = 'Q'; I32(o, 99, 5); },
       [](const Bytes& r) {
         EXPECT_EQ(TextAt(r, 7, 11), "        12"); EXPECT_EQ(TextAt(r, 20, 25), "1000"); EXPECT_EQ(TextAt(r, 67, 11), "abc");
         EXPECT_EQ(r[79], 'Q'); EXPECT_EQ(I32(r, 104), 5);
       }},
      {"cash header 476", 13, kRecurCashHeaderFile,
       [](Bytes& o) { Text(o, 55, "memo"); o[79] = 'V'; I32(o, 114, 6); o[474] = 'E'; o[475] = 'R'; },
       [&](const Bytes& r) {
         // Two fields grow in this record. The number before the memo moves it from 55 to 60, and
         // the memo itself widens from 24 to 41 bytes, so what follows moves by 5 + 17 = 22: 79 to
         // 101, 114 to 136 and 474 to 496.
         EXPECT_EQ(TextAt(r, 60, 41), "memo" + std::string(36, ' ')); EXPECT_EQ(r[101], 'V'); EXPECT_EQ(I32(r, 136), 6);
         EXPECT_EQ(r[496], 'E'); EXPECT_EQ(r[497], 'R');
       }},
      {"history 140", 10, kVendHistoryFile,
       [](Bytes& o) { o[41] = '2'; Text(o, 106, "JRN"); Text(o, 113, "TRN"); I32(o, 136, 4); },
       [](const Bytes& r) {
         // The record of 140 bytes lacks 17 bytes of the new layout before its journal field, so
         // 106 becomes 123, 113 becomes 130 and 136 becomes 153. The precedence at 122 is worked
         // out from the kind at 41, and for a vendor '2' gives '3'.
         EXPECT_EQ(r[122], '3'); EXPECT_EQ(TextAt(r, 123, 7), "JRN"); EXPECT_EQ(TextAt(r, 130, 11), "TRN"); EXPECT_EQ(I32(r, 153), 4);
       }},
      {"history 156", 13, kCustHistoryFile,
       [](Bytes& o) { o[41] = '2'; o[121] = 'k'; Text(o, 122, "JRN"); Text(o, 129, "TRN"); I32(o, 152, 4); },
       [](const Bytes& r) {
         // The longer history record lacks only the precedence byte. What lies up to 121 stays,
         // the new byte goes in at 122, and the rest moves by one: 122 to 123, 129 to 130, 152 to
         // 153.
         EXPECT_EQ(r[122], '2'); EXPECT_EQ(r[121], 'k'); EXPECT_EQ(TextAt(r, 123, 7), "JRN"); EXPECT_EQ(TextAt(r, 130, 11), "TRN");
         EXPECT_EQ(I32(r, 153), 4);
       }},
      {"recurring journal header", 14, kRecurGLHeaderFile,
       [](Bytes& o) { Text(o, 7, "3"); Text(o, 13, "JRNL"); Text(o, 31, "X"); o[44] = 'Y'; I32(o, 65, 9); },
       [](const Bytes& r) {
         EXPECT_EQ(TextAt(r, 7, 11), "         3"); EXPECT_EQ(TextAt(r, 18, 7), "JRNL"); EXPECT_EQ(TextAt(r, 36, 11), "X");
         EXPECT_EQ(r[49], 'Y'); EXPECT_EQ(I32(r, 70), 9);
       }},
      {"journal header", 11, kGLHeaderFile,
       [](Bytes& o) { I32(o, 13, 20240101); Text(o, 17, "Desc"); o[46] = 'Y'; I32(o, 55, 3); },
       [](const Bytes& r) {
         EXPECT_EQ(I32(r, 18), 20240101); EXPECT_EQ(TextAt(r, 22, 27), "Desc"); EXPECT_EQ(r[51], 'Y'); EXPECT_EQ(I32(r, 60), 3);
       }},
      {"open item 122", 13, kOIFileReceivables, [](Bytes& o) { o[41] = '3'; o[121] = 'k'; },
       [](const Bytes& r) { EXPECT_EQ(r[121], 'k'); EXPECT_EQ(r[122], '3'); }},
      {"account", 15, kAcctFile, [](Bytes& o) { o[567] = 'k'; }, [](const Bytes& r) { EXPECT_EQ(r[567], 'k'); EXPECT_EQ(r[568], 'A'); }},
      {"product 626", 10, kProductFile, [](Bytes& o) { o[625] = 'k'; }, [](const Bytes& r) { EXPECT_EQ(r[625], 'k'); EXPECT_EQ(r[667], 'A'); }},
      {"service", 15, kServiceFile, [](Bytes& o) { o[194] = 'k'; }, [](const Bytes& r) { EXPECT_EQ(r[194], 'k'); EXPECT_EQ(r[195], 'A'); }},
      {"tax table", 12, kTaxFile, [](Bytes& o) { o[993] = 'k'; }, [](const Bytes& r) { EXPECT_EQ(r[993], 'k'); EXPECT_EQ(r[994], 'N'); }},
      {"sales person", 13, kSalesPersonFile, [](Bytes& o) { o[530] = 'k'; }, [](const Bytes& r) { EXPECT_EQ(r[530], 'k'); }},
      {"printer detail", 10, kProductHistoryFile, [](Bytes& o) { o[105] = 'k'; }, [](const Bytes& r) { EXPECT_EQ(r[105], 'k'); }},
      {"document line 260", 14, kDocInvoiceLineFile, [](Bytes& o) { o[259] = 'k'; }, [](const Bytes& r) { EXPECT_EQ(r[259], 'k'); }},
      {"document header 1292", 14, kDocOrderHeaderFile, [](Bytes& o) { o[1291] = 'k'; }, [](const Bytes& r) { EXPECT_EQ(r[1291], 'k'); }},
      {"customer 795", 15, kCustomerFile, [](Bytes& o) { o[794] = 'k'; Text(o, 746, "Bob"); },
       [](const Bytes& r) { EXPECT_EQ(r[794], 'k'); EXPECT_EQ(r[734], 'A'); EXPECT_EQ(TextAt(r, 746, 41), "Bob"); }},
      {"vendor 770", 14, kVendorFile, [](Bytes& o) { o[745] = 'k'; Text(o, 746, "Bob"); },
       [](const Bytes& r) { EXPECT_EQ(r[745], 'k'); EXPECT_EQ(r[734], 'A'); EXPECT_EQ(TextAt(r, 746, 41), "Bob" + std::string(37, ' ')); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int older = 0, newer = 0;
    ASSERT_EQ(UpgradeRecordLengths(c.code, c.file, &older, &newer), 0);
    // The length comes from the tables and not from the case, so a mark set beyond the older
    // record would be the case's own mistake. One() then converts the full length without cutting
    // it.
    Bytes o(static_cast<size_t>(older), 0);
    c.older(o);
    c.check(One(c.code, c.file, o));
  }
  // A file the release does not list, and the general file, have no record
  // converter of their own.
  int older = 0, newer = 0;
  // Code 130 lists only six files and the vendors are not among them. The general file is listed,
  // but its preference records have differing lengths, so it has no single pair of lengths to
  // give. Callers that walk a list must therefore skip a file on a status other than 0.
  EXPECT_EQ(UpgradeRecordLengths(kUpgradeCode130, kVendorFile, &older, &newer), -1);
  EXPECT_EQ(UpgradeRecordLengths(kUpgradeCode120, kFileGnrl, &older, &newer), -1);
  EXPECT_EQ(UpgradeFileConvert(kUpgradeCode130, kVendorFile, 0, 0), -1);
}

TEST_F(Upgrade, ListsNamesAndProgressOfEachRelease) {
  struct Case {
    int code;
    int count;
    int first;
    int last;
  };
  // The order of a list matters as well as its size, so both ends are checked. The progress total
  // is two steps for each listed file: 36 files give 72, and the six of code 15 give 12.
  for (const Case& c : {Case{10, 36, 43, 1}, Case{11, 36, 43, 1}, Case{12, 36, 29, 1}, Case{13, 36, 29, 1},
                        Case{14, 30, 29, 1}, Case{15, 6, 29, 22}}) {
    int count = 0;
    const int* list = UpgradeFileList(c.code, &count);
    ASSERT_EQ(count, c.count) << c.code;
    EXPECT_EQ(list[0], c.first);
    EXPECT_EQ(list[count - 1], c.last);
    EXPECT_EQ(UpgradeProgressTotal(c.code), 2 * c.count);
  }
  // The count starts at 5 to show that an unknown code sets it to 0 and does not merely leave it
  // alone.
  int count = 5;
  EXPECT_EQ(UpgradeFileList(9, &count), nullptr);
  EXPECT_EQ(count, 0);
  // The kept file's extension is V and the code less 2: 10 gives V8 and 15 gives V13. Code 9 is
  // below the known range and leaves the name as it is.
  EXPECT_EQ(UpgradeOldName(10, "/c/ZORACCT.DB"), "/c/ZORACCT.V8");
  EXPECT_EQ(UpgradeOldName(11, "/c/ZORACCT.DB"), "/c/ZORACCT.V9");
  EXPECT_EQ(UpgradeOldName(15, "/c/ZORACCT.DB"), "/c/ZORACCT.V13");
  EXPECT_EQ(UpgradeOldName(16, "/c/ZORACCT.DB"), "/c/ZORACCT.V14");
  EXPECT_EQ(UpgradeOldName(9, "/c/ZORACCT.DB"), "/c/ZORACCT.DB");
  EXPECT_EQ(UpgradeRun(9, false), -1);
}

// ---- Whole folders ----------------------------------------------------------------

class UpgradeFolder : public Upgrade {
 protected:
  // The preference records of the general file at their older lengths.
  void OlderPrefs(int code) {
    // The general file is prepared here because OlderFolder skips it for want of a record length.
    // Each record is zeros behind its key, stored at the length its release used. The flag r8
    // covers kUpgradeCode90 as well as the code below it, since both use the same lengths.
    const bool r13 = code == kUpgradeCode130;
    const bool r8 = code <= kUpgradeCode90;
    auto store = [](const char* key, int length) {
      Bytes b(static_cast<size_t>(length), 0);
      std::memcpy(b.data(), key, kPrefKeySize);
      PutPref(key, b.data(), length);
    };
    const int defaults = code <= kUpgradeCode90 ? 2056 : code == kUpgradeCode100 ? 2104 : code == kUpgradeCode110 ? 2136
                         : code == kUpgradeCode120 ? 2224 : 2273;
    store(kPrefKeyLookUps, r8 ? 58 : 76);
    store(kPrefKeyDefaults, defaults);
    // Three lengths are chosen by two tests: 385 up to kUpgradeCode90, 399 for codes 100 and 110,
    // and 469 from 120 on.
    store(kPrefKeySystem, code <= kUpgradeCode110 ? (r8 ? 385 : 399) : 469);
    store(kPrefKeyFormat, r13 ? 336 : 272);
    store(kPrefKeyTransInfo, 316);
    store(kPrefKeyCompany, 557);
  }
  // Every listed file of the release with three records of its older length,
  // each byte of a record telling it from the others.
  void OlderFolder(int code) {
    OlderPrefs(code);
    int count = 0;
    const int* list = UpgradeFileList(code, &count);
    for (int i = 0; i < count; ++i) {
      int older = 0, newer = 0;
      // The general file leaves the loop here; OlderPrefs has already given it its records.
      if (UpgradeRecordLengths(code, list[i], &older, &newer) != 0) continue;
      std::vector<Bytes> records;
      for (uint8_t k = 0; k < 3; ++k) {
        // One letter fills a whole record, so the three differ in their key as well as in every
        // other byte. The product is taken before the remainder: file i = 7 gives 21 % 20 = 1 and
        // the letters b, c and d. The highest possible is 'a' + 2 + 19 = 'v', so the fill is
        // always a lower-case letter.
        Bytes r(static_cast<size_t>(older), static_cast<uint8_t>('a' + k + 3 * i % 20));
        records.push_back(r);
      }
      OldFile(list[i], older, records);
    }
  }
  static std::vector<std::string> Names() { return oldfiles::Names(); }
  // Every listed file's records and lengths, by file.
  static std::map<int, std::vector<Bytes>> Contents(int code) {
    // A listed file that is absent appears with an empty list and not as a failure, so a snapshot
    // can be taken of a folder with a file deleted. Names() is compared beside it to tell absent
    // from empty.
    std::map<int, std::vector<Bytes>> out;
    int count = 0;
    const int* list = UpgradeFileList(code, &count);
    for (int i = 0; i < count; ++i) out[list[i]] = StoredRecords(FilePath(list[i]));
    return out;
  }
  // A form file of the company folder, and its text now.
  static std::string Form(const char* data = nullptr) {
    const std::string path = (fs::path(DataPath()) / "INVOICE.FMT").string();
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before it is read back below. Binary mode on both sides keeps CR and NUL visible to the
    // tests.
    if (data) std::ofstream(path, std::ios::binary) << data;
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The screens, and how many waits for a key came inside a transaction.
  struct Keys : msgtest::Screens {
    // A box that waits for a key inside a write transaction would hold that transaction open for
    // as long as the user is away. Each such wait is counted and then answered as usual, so a test
    // can go on and check the count at its end.
    int32_t ReadKey() override {
      if (NxInWriteTransaction() != 0) ++inside;
      return msgtest::Screens::ReadKey();
    }
    int inside = 0;
  };
  Keys keys_;
};

TEST_F(UpgradeFolder, NineUpgradesEveryListedFileAndKeepsTheOldOnes) {
  OlderFolder(kUpgradeCode90);
  Form("a b\n");
  ASSERT_EQ(UpgradeRun(kUpgradeCode90, false), 0);
  // The literal is split after \xB7 because the b that follows is a hex digit and would be read as
  // part of the escape.
  EXPECT_EQ(Form(), "a\xB7" "b\r\n" + std::string(1, '\0'));
  // The users' older passwords are hashes now: the field holds no clear text.
  for (const Bytes& user : StoredRecords(FilePath(kUserFile))) {
    // The field is cut at its NUL first and then turned back to clear characters one by one. What
    // must appear is the marker of a hashed password, not the letters OlderFolder put there.
    std::string clear = TextAt(user, 15, 15);
    for (char& c : clear) c = static_cast<char>(PkCharToClear(static_cast<unsigned char>(c)));
    EXPECT_EQ(clear, "\x01HASHED");
  }
  int count = 0;
  const int* list = UpgradeFileList(kUpgradeCode90, &count);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(FileName(list[i]));
    int older = 0, newer = 0;
    if (UpgradeRecordLengths(kUpgradeCode90, list[i], &older, &newer) != 0) continue;
    const std::vector<Bytes> now = StoredRecords(FilePath(list[i]));
    ASSERT_EQ(now.size(), 3u);
    for (const Bytes& r : now) EXPECT_EQ(r.size(), static_cast<size_t>(newer));
    // NxExists gives 0 for a file that is there. The older file must survive under its V name with
    // its three records, beside the converted one under the current name.
    const std::string kept = UpgradeOldName(kUpgradeCode90, FilePath(list[i]));
    EXPECT_EQ(NxExists(kept.c_str()), 0);
    EXPECT_EQ(StoredRecords(kept).size(), 3u);
  }
  EXPECT_EQ(NxExists(UpgradeOldName(kUpgradeCode90, FilePath(kFileGnrl)).c_str()), 0);
  // The folder's version record says current along with its files.
  FilesVersionRecord stamp{}, current{};
  // The expected version is taken from a freshly initialised record, so the test follows the
  // program's current version and holds no number of its own.
  FilesVersionInit(&current);
  ASSERT_EQ(FilesVersionRead(&stamp, FilePath(kFileGnrl)), 0);
  EXPECT_EQ(stamp.version, current.version);
  // The users' rights were all refused, and the supervisor is told who they are.
  EXPECT_TRUE(keys_.SawMessage(kMsgUpgradeRightsReset)) << keys_.All();
  // Every box waited for its key after the transaction.
  EXPECT_EQ(keys_.inside, 0);
  // The search finds .TMP anywhere in the extension, so a work file with something added to its
  // extension would also be noticed.
  for (const std::string& name : Names()) EXPECT_EQ(fs::path(name).extension().string().find(".TMP"), std::string::npos) << name;
}

TEST_F(UpgradeFolder, WithTheDeleteFlagNoOldFileIsKept) {
  OlderFolder(kUpgradeCode100);
  ASSERT_EQ(UpgradeRun(kUpgradeCode100, true), 0);
  // With the flag set, neither an older file under a V extension nor a work file may remain: every
  // data file left in the folder ends in .DB. The 569 bytes of an account below show that the
  // files were converted, not just cleared of companions.
  for (const std::string& name : Names()) {
    const std::string ext = fs::path(name).extension().string();
    EXPECT_TRUE(ext == ".DB") << name;
  }
  EXPECT_EQ(StoredRecords(FilePath(kAcctFile))[0].size(), 569u);
}

TEST_F(UpgradeFolder, ThirteenUpgradesOnlyItsSixFiles) {
  OlderFolder(kUpgradeCode130);
  // This vendor already has the current length of 795 and is not on the 13.0 list. It must come
  // through byte for byte, without a kept copy under the older name.
  Bytes vendor(795, 'v');
  Create({kVendorFile});
  Insert(kVendorFile, vendor.data(), 795);
  const std::vector<Bytes> vendorsBefore = StoredRecords(FilePath(kVendorFile));
  Form("a b\n");
  ASSERT_EQ(UpgradeRun(kUpgradeCode130, false), 0);
  // The form keeps its plain blank and its bare line feed: the rewriting seen after the 9.0
  // upgrade does not take place for 13.0.
  EXPECT_EQ(Form(), "a b\n");
  EXPECT_EQ(StoredRecords(FilePath(kVendorFile)), vendorsBefore);
  EXPECT_NE(NxExists(UpgradeOldName(kUpgradeCode130, FilePath(kVendorFile)).c_str()), 0);
  for (int file : {kFileGnrl, kUserFile, kProductFile, kServiceFile, kAcctFile, kCustomerFile})
    EXPECT_EQ(NxExists(UpgradeOldName(kUpgradeCode130, FilePath(file)).c_str()), 0) << file;
  EXPECT_FALSE(keys_.SawMessage(kMsgUpgradeRightsReset));
}

// The twelfth file of the 9.0 list is the tax table.
TEST_F(UpgradeFolder, AFailureOnTheTwelfthFileLeavesEveryFileAsItWas) {
  OlderFolder(kUpgradeCode90);
  Form("a b\n");
  // The snapshots are taken before the fault is set, and the fault is cleared before they are
  // compared, so neither side of the comparison runs into it.
  const auto before = Contents(kUpgradeCode90);
  const auto names = Names();
  const int version = CompanyVersionDetect(nullptr, nullptr);
  // The third write to the tax table's work file fails. Files earlier in the list have been
  // converted by then, so leaving them as they were means undoing finished work and not just
  // stopping.
  NxFaultSet("ZORTXTB.TMP", nx::kFaultWrite, 3, nx::kDiskFull);
  EXPECT_EQ(UpgradeRun(kUpgradeCode90, false), nx::kDiskFull);
  NxFaultClear();
  EXPECT_EQ(Contents(kUpgradeCode90), before);
  EXPECT_EQ(Names(), names);
  EXPECT_EQ(CompanyVersionDetect(nullptr, nullptr), version);
  // The forms are ordinary files outside the database transaction and could not be rolled back
  // with it, so after a failure they must not have been touched.
  EXPECT_EQ(Form(), "a b\n");
  // Nothing half done stands in the way of the next run.
  EXPECT_EQ(UpgradeRun(kUpgradeCode90, false), 0);
}

TEST_F(UpgradeFolder, AKillInTheMiddleLeavesEveryFileAsItWas) {
  OlderFolder(kUpgradeCode90);
  const auto before = Contents(kUpgradeCode90);
  const auto names = Names();
  const int version = CompanyVersionDetect(nullptr, nullptr);
  NxIdle();
  pid_t pid = fork();
  if (pid == 0) {
    // The fault is set in the child only; it ends that process at the third write, with no chance
    // to clean up. The parent's engine is left without a fault and can read the folder afterwards.
    NxFaultSet("ZORTXTB.TMP", nx::kFaultWrite, 3, nx::kFaultKill);
    UpgradeRun(kUpgradeCode90, false);
    // Reached only when the kill did not happen, which WIFSIGNALED then tells the parent. _exit
    // leaves without destructors or exit handlers, so the child cannot tear down the fixture the
    // parent still uses.
    _exit(0);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the upgrade was not killed";
  EXPECT_EQ(Contents(kUpgradeCode90), before);
  EXPECT_EQ(Names(), names);
  EXPECT_EQ(CompanyVersionDetect(nullptr, nullptr), version);
  EXPECT_EQ(UpgradeRun(kUpgradeCode90, true), 0);
}

TEST_F(UpgradeFolder, AListedFileMissingFromTheFolderIsReportedAndNothingChanges) {
  OlderFolder(kUpgradeCode120);
  // The file is deleted before the snapshots are taken, so they describe the folder without it. An
  // upgrade that made the file anew, or converted the others before giving up, would show as a
  // difference.
  ASSERT_EQ(NxDelete(FilePath(kRecurCashHeaderFile)), 0);
  const auto before = Contents(kUpgradeCode120);
  const auto names = Names();
  EXPECT_EQ(UpgradeRun(kUpgradeCode120, false), nx::kFileNotFound);
  EXPECT_TRUE(ReportedOn(nx::kFileNotFound, "ZORCHRH.DB"));
  EXPECT_EQ(Contents(kUpgradeCode120), before);
  EXPECT_EQ(Names(), names);
}

TEST_F(UpgradeFolder, InTheCallersTransactionAFailureUndoesOnlyTheUpgrade) {
  OlderFolder(kUpgradeCode120);
  const auto before = Contents(kUpgradeCode120);
  // A caller with its own transaction holds the notices until its end.
  HeldNotices held;
  // The caller's transaction is already open when the upgrade starts, so the upgrade may undo its
  // own changes but must not end it. The terms file created next is the caller's work: it has to
  // outlive the failed upgrade and be there after NxEnd.
  ASSERT_EQ(NxBegin(), 0);
  Create({kTermsFile});
  NxFaultSet("ZORACCT.TMP", nx::kFaultWrite, 1, nx::kIoError);
  EXPECT_EQ(UpgradeRun(kUpgradeCode120, false), nx::kIoError);
  NxFaultClear();
  // Still inside exactly one transaction: the failed upgrade has closed whatever it opened and
  // left the caller's alone.
  EXPECT_EQ(NxInWriteTransaction(), 1);
  ASSERT_EQ(NxEnd(), 0);
  EXPECT_EQ(Contents(kUpgradeCode120), before);
  EXPECT_EQ(NxExists(FilePath(kTermsFile)), 0);
}

// ---- The engine's in-place road ----------------------------------------------------

class InPlaceRun : public UpgradeFolder {
 protected:
  void SetUp() override {
    UpgradeFolder::SetUp();
    ownprog::Use(dir_);
  }
  // An invoice of the 12.0 layout with one line, its header posted.
  static void PostedInvoice() {
    Bytes header(1292, 'h'), line(260, 'q');
    for (Bytes* b : {&header, &line}) {
      // The first 18 bytes are cleared so that the number written at 1 ends at a NUL and does not
      // run on into the fill letters. Header and line get the same type and number, which is how
      // the line finds its header.
      std::fill(b->begin(), b->begin() + 18, 0);
      (*b)[0] = 'I';
      Text(*b, 1, "INV-7");
    }
    // The posted flag of the header. The line has no such byte in its 260, and the upgrade test
    // looks for the flag at offset 260, the first byte past the older end.
    header[387] = 'Y';
    FileHandle h, l;
    ASSERT_EQ(h.OpenPath(FilePath(kDocInvoiceHeaderFile)), 0);
    ASSERT_EQ(l.OpenPath(FilePath(kDocInvoiceLineFile)), 0);
    oldfiles::Insert(h.get(), header.data(), 1292);
    oldfiles::Insert(l.get(), line.data(), 260);
  }
  // The folder as the release left it whole: every other file of its set
  // (empty) and the record its version is told by.
  void Detectable(int code) {
    // Only files not yet there are created, so this must come after OlderFolder and PostedInvoice,
    // whose files have older lengths and must stay. The six numbers excluded are left absent even
    // though the folder is otherwise complete.
    for (int f = 1; f <= 101; ++f)
      if (FileIsCompanyFile(f) && NxExists(FilePath(f)) != 0 && f != 44 && f != 45 && f != 46 && f != 49 &&
          f != 50 && f != 51)
        Create({f});
    // The version is told by a different record depending on the release: the files version from
    // code 110 on, the program version before it. Both hold the code less 2, the same number
    // UpgradeOldName puts into the extension.
    if (code >= kUpgradeCode110) {
      FilesVersionRecord v{};
      std::memcpy(v.key, kPrefKeyFilesVersion, kPrefKeySize);
      v.version = static_cast<uint8_t>(code - 2);
      PutPref(kPrefKeyFilesVersion, &v, sizeof v);
    } else {
      ProgVersionPref v{};
      std::memcpy(v.key, kPrefKeyProgVersion, kPrefKeySize);
      v.version = static_cast<int16_t>(code - 2);
      PutPref(kPrefKeyProgVersion, &v, sizeof v);
    }
  }
  static int Run(int code, bool deleteOld = false) {
    ConvertVersionSet(code);
    // The value -5 stands for "never written", so a run that forgets to set its result cannot pass
    // for a success. FileConvertRun itself must give 1 even when the upgrade fails; the status of
    // the upgrade comes back through `result`.
    int result = -5;
    EXPECT_EQ(FileConvertRun(DataPath(), deleteOld ? 1 : 0, 0, 0, 1, &result), 1);
    return result;
  }
};

TEST_F(InPlaceRun, TwelveIsUpgradedStampedAndItsLinesTakeTheHeadersPostedFlag) {
  OlderFolder(kUpgradeCode120);
  PostedInvoice();
  Detectable(kUpgradeCode120);
  ASSERT_EQ(CompanyVersionDetect(nullptr, nullptr), kUpgradeCode120);
  EXPECT_EQ(Run(kUpgradeCode120), 0);
  EXPECT_EQ(CompanyVersionDetect(nullptr, nullptr), kVersionNewest);
  bool seen = false;
  for (const Bytes& line : StoredRecords(FilePath(kDocInvoiceLineFile))) {
    // The filler records from OlderFolder share this file and have no header to take a flag from,
    // so only the line of INV-7 is examined. `seen` makes the test fail if that line was lost,
    // when the loop would otherwise check nothing.
    if (line[0] != 'I' || TextAt(line, 1, 11) != "INV-7") continue;
    seen = true;
    EXPECT_EQ(line[260], 'Y');
  }
  EXPECT_TRUE(seen);
  // Every company file is there, the missing ones made in the current layout.
  int missing = 0;
  EXPECT_TRUE(VersionSetComplete(kVersionNewest, nullptr, &missing)) << missing;
  EXPECT_EQ(keys_.inside, 0) << "no box waited inside a transaction";
}

TEST_F(InPlaceRun, AFailedUpgradeLeavesTheFolderAsItWasAndGivesItsStatus) {
  OlderFolder(kUpgradeCode120);
  Detectable(kUpgradeCode120);
  const auto before = Contents(kUpgradeCode120);
  const auto names = Names();
  // The accounts are the last listed file, so the fault strikes when the other files have already
  // been converted inside the transaction.
  NxFaultSet("ZORACCT.TMP", nx::kFaultWrite, 1, nx::kIoError);
  EXPECT_EQ(Run(kUpgradeCode120), nx::kIoError);
  NxFaultClear();
  EXPECT_EQ(Contents(kUpgradeCode120), before);
  EXPECT_EQ(Names(), names) << "not even the missing files were kept";
  EXPECT_EQ(CompanyVersionDetect(nullptr, nullptr), kUpgradeCode120);
}

// The 12.0 "0Format" gains three form names whose files come from the base
// folder: they are copied only once the records are committed.
TEST_F(InPlaceRun, FormFilesAreCopiedOnlyAfterTheCommitAndAFailedRunLeavesNone) {
  const char* forms[] = {"PLAINRCT.FMT", "DEFCHECK.FMT", "QUOTES.FMT"};
  // Gives the names in the order of `forms`, so the result can be compared with a plain list
  // without sorting.
  auto present = [&] {
    std::vector<std::string> out;
    for (const char* f : forms)
      if (fs::exists(fs::path(DataPath()) / f)) out.emplace_back(f);
    return out;
  };
  OlderFolder(kUpgradeCode120);
  Detectable(kUpgradeCode120);
  // The base folder must hold all three forms; without them a failed run would leave none simply
  // because there was nothing to copy.
  for (const char* f : forms) ASSERT_TRUE(fs::exists(fs::path(BasePath()) / f)) << f;
  struct Fault {
    const char* file;
    int16_t kind;
  };
  // The last listed file's converter fails, or the run's commit does.
  for (const Fault& fault : {Fault{"ZORACCT.TMP", nx::kFaultWrite}, Fault{"ZORGNRL.DB", nx::kFaultCommit}}) {
    SCOPED_TRACE(fault.file);
    NxFaultSet(fault.file, fault.kind, 1, nx::kIoError);
    // Only a status other than 0 is asked for, as the two faults strike at different stages of the
    // run. What counts is that neither leaves a form or a new version behind.
    EXPECT_NE(Run(kUpgradeCode120), 0);
    NxFaultClear();
    EXPECT_EQ(present(), std::vector<std::string>{});
    EXPECT_EQ(CompanyVersionDetect(nullptr, nullptr), kUpgradeCode120);
  }
  // A form of the company's own by one of those names is kept as it is.
  std::ofstream(fs::path(DataPath()) / "DEFCHECK.FMT") << "our own check";
  EXPECT_EQ(Run(kUpgradeCode120), 0);
  // Two forms are copied and the third was there already, so the list alone does not tell a kept
  // form from an overwritten one. The contents are compared below for that reason: DEFCHECK.FMT
  // with the company's own text, QUOTES.FMT with the base folder's.
  EXPECT_EQ(present(), (std::vector<std::string>{"PLAINRCT.FMT", "DEFCHECK.FMT", "QUOTES.FMT"}));
  std::ifstream own(fs::path(DataPath()) / "DEFCHECK.FMT");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(own), std::istreambuf_iterator<char>()), "our own check");
  std::ifstream base(fs::path(BasePath()) / "QUOTES.FMT"), copy(fs::path(DataPath()) / "QUOTES.FMT");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), std::istreambuf_iterator<char>()),
            std::string(std::istreambuf_iterator<char>(base), std::istreambuf_iterator<char>()));
}

TEST_F(InPlaceRun, TenOpenedFromTheCompanyListConvertsWithoutAScreenAndOpens) {
  OlderFolder(kUpgradeCode100);
  Detectable(kUpgradeCode100);
  ASSERT_EQ(CompanyVersionDetect(nullptr, nullptr), kUpgradeCode100);
  // The record carries only an id and a folder. CompanySelect has to find out the older version
  // from the folder itself and convert it on the way to opening it.
  CompanyRecord record{};
  std::snprintf(record.id, sizeof record.id, "%s", "Older");
  std::snprintf(record.folder, sizeof record.folder, "%s", DataPath());
  const size_t waits = keys_.Waits();
  EXPECT_TRUE(CompanySelect(&record, 0, 0));
  EXPECT_FALSE(keys_.Saw(" Convert Company Data ")) << keys_.All();
  EXPECT_EQ(CompanyVersionDetect(nullptr, nullptr), kVersionNewest);
  EXPECT_EQ(NxExists(FilePath(kOIHdrFileReceivables)), 0) << "the open-invoice headers are built";
  EXPECT_EQ(NxExists(FilePath(kOIHdrFilePayables)), 0);
  EXPECT_EQ(std::string(SharedStateGet()->companyFolder).find(std::string(DataPath()).substr(0, 8)), 0u);
  (void)waits;
}

// Killed anywhere in its run (the converters, the renames, the open-invoice
// flags, the stamp, the commit, the recovery after it), a 12.0 company is
// left either as it was, and converts again, or converted whole: record by
// record what a run that was not killed leaves.
TEST_F(InPlaceRun, TwelveKilledAnywhereIsLeftAsItWasOrConvertedWhole) {
  OlderFolder(kUpgradeCode120);
  PostedInvoice();
  Detectable(kUpgradeCode120);
  // The paths are kept as strings of their own because fresh() later points the data path at one
  // copy after another, while the original folder must stay available to copy from.
  const std::string prog = std::string(ProgramPath()), base = BasePath(), older = DataPath();
  // Every data file of the folder, by name; the users' passwords are left
  // out (hashed after the commit, each with a salt of its own): the user
  // records' password field and the general file's hash records ('U' keys).
  auto folder = [](const std::string& dir) {
    std::map<std::string, std::vector<Bytes>> out;
    std::vector<char> names(1 << 16);
    int32_t count = 0;
    EXPECT_EQ(NxListFiles(dir.c_str(), names.data(), int32_t(names.size()), &count), 0);
    // The names lie one behind the other, each ended by a NUL, so the next one starts at the
    // length plus one. The folder name is joined without a separator and must end in one.
    for (const char* n = names.data(); count-- > 0; n += std::strlen(n) + 1) {
      std::vector<Bytes> records = StoredRecords(dir + n);
      if (std::string(n) == FileName(kUserFile))
        for (Bytes& r : records) std::fill(r.begin() + 15, r.begin() + 30, 0);
      if (std::string(n) == FileName(kFileGnrl))
        for (Bytes& r : records)
          if (r.size() > 15 && r[0] == 'U') std::fill(r.begin() + 15, r.end(), 0);
      out[n] = records;
    }
    return out;
  };
  // The names of the files in which two folders differ ("" when none).
  using Folder = std::map<std::string, std::vector<Bytes>>;
  // The result is text so that a failure says what is wrong: " -name" is a file only in the first
  // folder, " +name" one only in the second, and a bare name one whose records differ.
  auto differ = [](const Folder& a, const Folder& b) {
    std::string out;
    for (const auto& [name, records] : a) {
      auto it = b.find(name);
      if (it == b.end()) out += " -" + name;
      else if (it->second != records) {
        out += " " + name;
        for (size_t i = 0; i < records.size() && i < it->second.size(); ++i)
          if (records[i] != it->second[i]) {
            // The span of the difference is narrowed from both ends, with `to` one past the last
            // differing byte. Two records of 120 bytes that differ in bytes 57 to 64 give
            // [120:57-65].
            size_t from = 0, to = records[i].size();
            while (from < to && from < it->second[i].size() && records[i][from] == it->second[i][from]) ++from;
            while (to > from && to <= it->second[i].size() && records[i][to - 1] == it->second[i][to - 1]) --to;
            out += "[" + std::to_string(records[i].size()) + ":" + std::to_string(from) + "-" + std::to_string(to) + "]";
          }
      }
    }
    for (const auto& [name, records] : b)
      if (!a.count(name)) out += " +" + name;
    return out;
  };
  int copies = 0;
  // Every run gets a folder of its own copied from the untouched original, so the damage of one
  // kill cannot reach the next. PathsSet makes the copy the company folder, and DataPath and
  // FilePath refer to it from then on.
  auto fresh = [&] {
    const std::string dir = dir_ + "/run" + std::to_string(++copies) + "/";
    ownprog::CopyDataFiles(older, dir);
    EXPECT_EQ(PathsSet(prog.c_str(), dir.c_str(), base.c_str()), 0);
    return dir;
  };
  const auto before = folder(older);
  // One run without a kill gives the reference for "converted whole". It must differ from the
  // state before, or the comparisons below could not tell the two outcomes apart.
  const std::string whole = fresh();
  ASSERT_EQ(Run(kUpgradeCode120), 0);
  const auto converted = folder(whole);
  ASSERT_NE(converted, before);
  struct Kill {
    const char* file;  // null: any file
    int16_t kind;
    int32_t nth;
  };
  std::vector<Kill> kills = {{"ZORINDT.DB", nx::kFaultWrite, 1}, {"ZORINDT.DB", nx::kFaultWrite, 2},
                             {"ZORGNRL.DB", nx::kFaultWrite, 1}, {"ZORGNRL.DB", nx::kFaultWrite, 3},
                             {"ZORGNRL.DB", nx::kFaultCommit, 1}, {nullptr, nx::kFaultCommit, 1},
                             {nullptr, nx::kFaultCommit, 3}};
  // Writes are counted over all files here, so these points spread over the run without being tied
  // to a file. With the seven above they make twenty kills. A number beyond the last write never
  // strikes; that child ends normally, and its folder must then be converted whole.
  for (int32_t nth : {1, 15, 40, 70, 95, 110, 125, 140, 160, 190, 230, 300, 400}) kills.push_back({nullptr, nx::kFaultWrite, nth});
  int killed = 0, leftOld = 0;
  for (const Kill& k : kills) {
    SCOPED_TRACE(std::string(k.file ? k.file : "any file") + " kind " + std::to_string(k.kind) + " #" + std::to_string(k.nth));
    const std::string dir = fresh();
    NxIdle();
    const pid_t pid = fork();
    if (pid == 0) {
      NxFaultSet(k.file, k.kind, k.nth, nx::kFaultKill);
      ConvertVersionSet(kUpgradeCode120);
      int result = 0;
      // The child calls the converter directly and not through Run(), whose expectations would
      // report into a process that is about to vanish.
      FileConvertRun(DataPath(), 0, 0, 0, 1, &result);
      _exit(0);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    killed += WIFSIGNALED(status) ? 1 : 0;
    // The version found in the folder decides which of the two states it must match in full. A
    // stamp that says one thing while the records say another fails in either branch.
    const int version = CompanyVersionDetect(nullptr, nullptr);
    if (version == kUpgradeCode120) {
      ++leftOld;
      EXPECT_EQ(differ(before, folder(dir)), "");
      // Once is enough to show what is left converts again.
      if (leftOld > 1) continue;
      // After the second run the folder falls through to the same comparison as one converted at
      // the first attempt, so a kill followed by a repeat must leave no trace.
      EXPECT_EQ(Run(kUpgradeCode120), 0) << "converted again";
    } else {
      EXPECT_EQ(version, kVersionNewest);
    }
    EXPECT_EQ(differ(converted, folder(dir)), "");
  }
  // These counts keep the test meaningful: at least 15 of the 20 kills must strike, some before
  // the commit and some after it. If the run grew shorter and the points fell past its end, this
  // would show it.
  EXPECT_GE(killed, 15) << "most points lie inside the run";
  EXPECT_GT(leftOld, 0);
  EXPECT_LT(leftOld, killed) << "some kills came after the commit";
}

// ---- Form files -------------------------------------------------------------------

TEST(FormLines, BlanksBetweenCharactersBecomeTheFormBlank) {
  // Character 183 is the form blank, the \xB7 seen in the folder test. It replaces a single blank
  // with an ordinary character on each side. Two blanks in a row, a blank at the start of the
  // line, and one next to a brace stay plain.
  const std::string b(1, static_cast<char>(183));
  struct Case {
    std::string in, out;
  };
  for (const Case& c : {Case{"a b", "a" + b + "b"}, Case{"a  b", "a  b"}, Case{"} x", "} x"}, Case{"x {", "x {"},
                        Case{" a", " a"}, Case{"{A} {B}", "{A} {B}"}, Case{"one two three", "one" + b + "two" + b + "three"},
                        Case{"", ""}})
    EXPECT_EQ(FormLineRewrite(c.in), c.out) << c.in;
}

class FormFiles : public converttest::Convert {
 protected:
  std::string Write(const char* name, const std::string& data) {
    const std::string path = (fs::path(DataPath()) / name).string();
    std::ofstream(path, std::ios::binary) << data;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

TEST_F(FormFiles, LinesEndInCrLfAndOneNulFollowsTheLastKeptLine) {
  const std::string b(1, static_cast<char>(183));
  // The three lines end in CR LF, in LF alone and in nothing, and all must come out with CR LF.
  // The lower-case name shows that the extension is matched in either case, and NOTES.TXT that
  // other files are passed over.
  const std::string path = Write("INVOICE.FMT", "a b\r\nc d\nlast line");
  const std::string lower = Write("quote.fmt", "x y\n");
  const std::string other = Write("NOTES.TXT", "a b\n");
  ASSERT_EQ(FormFilesRewrite(), 1);
  const std::string expected = "a" + b + "b\r\nc" + b + "d\r\nlast" + b + "line\r\n" + std::string(1, '\0');
  EXPECT_EQ(Read(path), expected);
  EXPECT_EQ(Read(lower), "x" + b + "y\r\n" + std::string(1, '\0'));
  EXPECT_EQ(Read(other), "a b\n");
  EXPECT_FALSE(fs::exists(fs::path(path).replace_extension("TMP")));
  // A second rewrite finds the form as the first left it.
  ASSERT_EQ(FormFileRewrite(path.c_str()), 1);
  EXPECT_EQ(Read(path), expected);
}

TEST_F(FormFiles, EndOfTextEndsTheForm) {
  // The byte 0x1A ends the text as it does in older text files. What follows it is dropped, and
  // the closing NUL comes straight after the last line before it.
  const std::string path = Write("A.FMT", std::string("ab\n\x1A" "junk\n"));
  ASSERT_EQ(FormFileRewrite(path.c_str()), 1);
  EXPECT_EQ(Read(path), std::string("ab\r\n") + '\0');
}

TEST_F(FormFiles, AFolderWithoutFormsIsLeftAsItWas) {
  Write("NOTES.TXT", "a b\n");
  std::vector<std::string> before;
  for (const auto& e : fs::directory_iterator(DataPath())) before.push_back(e.path().filename().string());
  ASSERT_EQ(FormFilesRewrite(), 1);
  std::vector<std::string> after;
  for (const auto& e : fs::directory_iterator(DataPath())) after.push_back(e.path().filename().string());
  // A directory is listed in no particular order, so both lists are sorted before they are
  // compared. Only names are compared, which is enough to show that no form or work file was made.
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
}

TEST_F(FormFiles, AFormThatCannotBeReplacedStaysAsItWasAndIsReported) {
  const std::string path = Write("LOCKED.FMT", "a b\n");
  // The work name is taken by a folder: the copy cannot be written.
  fs::create_directory(fs::path(path).replace_extension("TMP"));
  msgtest::Screens keys;
  EXPECT_EQ(FormFileRewrite(path.c_str()), 0);
  EXPECT_EQ(Read(path), "a b\n");
  EXPECT_TRUE(keys.SawMessage(kMsgFormFileNotRewritten)) << keys.All();
  // A form that does not exist gives 0 as well. In these functions 1 means success, the reverse of
  // UpgradeRun, where 0 does.
  EXPECT_EQ(FormFileRewrite((fs::path(DataPath()) / "MISSING.FMT").c_str()), 0);
}

}  // namespace upgradetest
