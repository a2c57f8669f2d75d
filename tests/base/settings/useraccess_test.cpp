// The user-access screen: new users and their rights, copying rights, the
// password pair, the warehouse check list (marks in memory, ZORWHSE never
// written) and deleting a user whole or not at all.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiles.h"
#include "core/filehandle.h"
#include "maint/warehouse/warehouse_screen.h"
#include "processes.h"
#include "records/passwordhash_record.h"
#include "records/pref_record.h"
#include "records/user_record.h"
#include "records/userwhse_record.h"
#include "records/warehouse_record.h"
#include "settings/useraccess.h"
#include "settings/useraccess_whse.h"
#include "usersfolder.h"

namespace useraccess_test {

// Runs the user-access screen on scripted keys and then reads the user, password hash and
// warehouse records from the files, so the checks rest on what was stored and not on what the
// screen shows. The fixture enters warehouses A, B and C through their own screen and keeps a raw
// copy of that file, which TearDown compares after each test. The helpers turn stored records into
// sets of rights or warehouse codes that a test can compare whole. The status below is the one a
// forced write failure returns in the delete test.
constexpr int16_t kDiskFull = 18;

// Every record of a file on key 0, raw.
std::vector<std::string> FileRecords(int file, int length) {
  std::vector<std::string> out;
  FileHandle h;
  // A file that cannot be opened gives an empty list, just like one without records; SetUp
  // therefore asserts three warehouses before its copy is used for comparison.
  if (h.Open(file, nx::kModeReadOnly)) return out;
  std::vector<char> rec(length);
  char key[nx::kMaxKeyLength + 1] = {};
  // The same key buffer is passed to each read, which goes on from the record before. Any status
  // other than 0 ends the loop, be it the end of the file or an error.
  for (int st = NxRead(nx::kOpGetFirst, h.get(), key, rec.data(), length); st == 0;
       st = NxRead(nx::kOpGetNext, h.get(), key, rec.data(), length))
    out.emplace_back(rec.data(), length);
  h.Close();
  return out;
}

class UserAccess : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    {
      // Warehouses A, B and C typed on their screen.
      std::string keys;
      for (const char* code : {"A", "B", "C"}) keys += std::string("\"") + code + "\" Enter \"Warehouse " + code + "\" F10 ";
      // The inner scope ends this recorder before a test creates its own, and no keys left over
      // shows that the warehouse screen took the whole script.
      ScreenRecorder typed(keys + "Esc");
      EXPECT_EQ(EditWarehouses(nullptr), 0);
      EXPECT_EQ(typed.KeysLeft(), 0u) << typed.All();
    }
    warehouses_ = FileRecords(kWarehouseFile, kWarehouseRecordSize);
    ASSERT_EQ(warehouses_.size(), 3u);
  }
  void TearDown() override {
    // Comes first so that a fault still set cannot disturb the reads and the closing work below.
    NxFaultClear();
    EXPECT_EQ(FileRecords(kWarehouseFile, kWarehouseRecordSize), warehouses_) << "ZORWHSE is never written";
    Company::TearDown();
  }

  // With a recorder passed in, the script is ignored and the keys come from that recorder, which
  // the caller can question afterwards. Otherwise a local one lives just as long as the screen
  // runs.
  static int Run(const std::string& script, ScreenRecorder* keys = nullptr) {
    if (keys) return EditUserAccess();
    ScreenRecorder own(script);
    return EditUserAccess();
  }
  // Warehouse codes of the user's ZORGEN4 rows.
  static std::set<std::string> Rows(const char* id) {
    std::set<std::string> out;
    for (const std::string& r : FileRecords(kUserWarehouseFile, kUserWhseRowSize)) {
      UserWhseRow row{};
      std::memcpy(&row, r.data(), sizeof row);
      if (std::string(row.userId) != id) continue;
      // The code as typed while it is in its stored form, its bytes after a
      // "?" otherwise.
      const std::string stored(row.warehouseCode, sizeof row.warehouseCode);
      const std::string typed = FieldTextOf(row.warehouseCode, sizeof row.warehouseCode);
      char form[sizeof row.warehouseCode];
      // Encoding the clear text again and comparing all bytes catches a code that reads right but
      // is stored wrongly; its "?" entry then fails the caller's set comparison.
      WarehouseCodeForm(form, typed);
      out.insert(stored == std::string(form, sizeof form) ? typed : "?" + stored);
    }
    return out;
  }
  // Rights granted, 1-based, in clear form.
  std::set<int> Granted(const char* id) {
    UserRec u{};
    EXPECT_TRUE(ReadUser(id, &u)) << id;
    std::set<int> out;
    // Rights are numbered from 1 but indexed from 0, so right 500 is rights[499].
    for (int i = 0; i < kUserRightCount; ++i)
      if (PkCharToClear(static_cast<unsigned char>(u.rights[i])) == 'Y') out.insert(i + 1);
    return out;
  }
  static bool SignsOn(const char* id, const char* password) {
    int on = 0, idValid = 0, passwordValid = 0;
    CheckSilentUserId(&on, id, &idValid, password, &passwordValid);
    return idValid && passwordValid;
  }
  static bool HashOnFile(const char* id) {
    PasswordHashRec rec{};
    char key[kPrefKeySize];
    // The key is the owner byte, the id from byte 1 and blanks up to the closing null. The id is
    // copied without its own null, which would cut the padding short.
    std::memset(key, ' ', sizeof key - 1);
    key[sizeof key - 1] = '\0';
    key[0] = kPasswordOwnerUser;
    std::memcpy(key + 1, id, std::strlen(id));
    return Stored(key, &rec);
  }

  std::vector<std::string> warehouses_;
};

TEST_F(UserAccess, ANewUserHasNoRightsAndSavingAsksUntilYes) {
  // Each "N" brings the hint to edit the permits, closed by Enter, and the next F10 asks again:
  // three questions and two hints, since "Y" saves.
  ScreenRecorder keys(R"("NEWONE" Enter F10 "N" Enter F10 "N" Enter F10 "Y")");
  EXPECT_EQ(EditUserAccess(), 1);
  EXPECT_EQ(keys.Count("No access rights have been granted for NEWONE."), 3) << keys.All();
  EXPECT_EQ(keys.Count("Click Edit User Permits"), 2);
  UserRec u{};
  ASSERT_TRUE(ReadUser("NEWONE", &u));
  for (int i = 0; i < kUserRightCount; ++i)
    ASSERT_EQ(u.rights[i], static_cast<char>(PkCharToStored('N'))) << "right " << i + 1 << " in stored form";
  // This flag is compared as a plain letter, unlike the rights, which are kept in stored form.
  EXPECT_EQ(u.warehouseLimit, 'N');
}

TEST_F(UserAccess, RefusedIds) {
  struct Case {
    const char* typed;
    int message;
  } cases[] = {{"", kMsgUserIdBlank}, {"masteruser", kMsgUserIsSupervisor}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // For the blank id nothing is typed, so the script is a lone Enter.
    ScreenRecorder keys(std::string(*c.typed ? "\"" + std::string(c.typed) + "\" " : "") + "Enter");
    EditUserAccess();
    EXPECT_TRUE(keys.SawMessage(c.message)) << keys.All();
  }
  EXPECT_TRUE(FileRecords(kUserFile, kUserRecordSize).empty());
}

TEST_F(UserAccess, CopyingRights) {
  AddUser("SOURCE", nullptr, {1, 2, 500});
  AddUser("TARGET", nullptr, {3, 7});
  {
    // An unknown user: message 1499, the rights stay.
    ScreenRecorder keys(R"("TARGET" Enter Enter Enter Enter "NOBODY" Enter F10)");
    EditUserAccess();
    EXPECT_TRUE(keys.SawMessage(kMsgUserCopyUnknown)) << keys.All();
  }
  EXPECT_EQ(Granted("TARGET"), (std::set<int>{3, 7}));
  {
    // The first Enter leaves the id and the next three pass the fields before the copy field, the
    // password pair among them, which stays blank.
    ScreenRecorder keys(R"("TARGET" Enter Enter Enter Enter "SOURCE" Enter F10)");
    EditUserAccess();
  }
  // Copying replaces the rights and does not merge them: 3 and 7 are gone.
  EXPECT_EQ(Granted("TARGET"), (std::set<int>{1, 2, 500}));
  EXPECT_EQ(Granted("SOURCE"), (std::set<int>{1, 2, 500}));
}

TEST_F(UserAccess, Passwords) {
  users::SecurityOn();
  AddUser("PAT", "secret", {1});
  {
    // Loaded: nothing of the password shows; a blank pair keeps it.
    ScreenRecorder keys(R"("PAT" Enter F10)");
    EditUserAccess();
    // Every screen is searched, for the password itself, for the marker stored in its place and
    // for asterisks, which would show that a password exists.
    for (const std::string& s : keys.Seen()) {
      EXPECT_EQ(s.find("secret"), std::string::npos);
      EXPECT_EQ(s.find("HASHED"), std::string::npos);
      EXPECT_EQ(s.find("**"), std::string::npos);
    }
  }
  EXPECT_TRUE(SignsOn("PAT", "secret"));
  {
    // A differing confirmation: 1691 and the confirmation emptied, so a
    // second F10 finds them differing again.
    ScreenRecorder keys(R"("PAT" Enter "one" Enter "two" Enter F10 F10)");
    EditUserAccess();
    EXPECT_EQ(keys.Count("The password and its confirmation differ."), 2) << keys.All();
  }
  EXPECT_TRUE(SignsOn("PAT", "secret"));
  {
    ScreenRecorder keys(R"("PAT" Enter "newpw" Enter "newpw" Enter F10)");
    EditUserAccess();
  }
  EXPECT_TRUE(SignsOn("PAT", "newpw"));
  EXPECT_FALSE(SignsOn("PAT", "secret"));
  EXPECT_TRUE(HashOnFile("PAT"));
  UserRec u{};
  ASSERT_TRUE(ReadUser("PAT", &u));
  std::string field;
  for (char c : u.password) field += static_cast<char>(PkCharToClear(static_cast<unsigned char>(c)));
  // The hex escape ends before the H, which is no hex digit, so the marker is byte 1 followed by
  // HASHED. Only the start of the field is compared.
  EXPECT_EQ(field.rfind("\x01HASHED", 0), 0u) << "the marker, not the password";
  EXPECT_EQ(Granted("PAT"), (std::set<int>{1}));
}

TEST_F(UserAccess, WarehouseMarksAreSavedWithTheUser) {
  AddUser("WH", nullptr, {1}, true);
  AllowWarehouse("WH", "C");
  // F3 toggles the mark on the current line and the list opens on A. The first F10 accepts the
  // list, the second saves the user.
  Run(R"("WH" Enter F7 F3 Down F3 Down F3 F10 F10)");  // A and B marked, C cleared
  EXPECT_EQ(Rows("WH"), (std::set<std::string>{"A", "B"}));
  // Accepted and left with Esc: nothing is written.
  Run(R"("WH" Enter F7 F3 F10 Esc "Y")");
  EXPECT_EQ(Rows("WH"), (std::set<std::string>{"A", "B"}));
  // F7 in the list: 1 marks all, 2 clears all.
  Run(R"("WH" Enter F7 F7 Enter F10 F10)");
  EXPECT_EQ(Rows("WH"), (std::set<std::string>{"A", "B", "C"}));
  Run(R"("WH" Enter F7 F7 Right Enter F10 F10)");
  EXPECT_TRUE(Rows("WH").empty());
}

TEST_F(UserAccess, TwoStationsEachSaveTheirOwnMarks) {
  AddUser("U0", nullptr, {1}, true);
  AddUser("U1", nullptr, {1}, true);
  // Each station is a process of its own and reports success as 0, so the screen's result of 1 is
  // turned round.
  ASSERT_TRUE(testproc::InProcesses(2, [](int i) {
    ScreenRecorder keys(i == 0 ? R"("U0" Enter F7 F3 F10 F10)" : R"("U1" Enter F7 Down F3 Down F3 F10 F10)");
    return EditUserAccess() == 1 ? 0 : 1;
  }));
  EXPECT_EQ(Rows("U0"), (std::set<std::string>{"A"}));
  EXPECT_EQ(Rows("U1"), (std::set<std::string>{"B", "C"}));
}

TEST_F(UserAccess, DeletingAUserIsWholeOrNothing) {
  AddUser("GONE", "pw", {1}, true);
  AllowWarehouse("GONE", "A");
  AllowWarehouse("GONE", "B");
  // Shares warehouse A with the user being deleted, so a delete that matched rows by warehouse
  // alone would show.
  AddUser("STAYS", nullptr, {1}, true);
  AllowWarehouse("STAYS", "A");
  // Fails the first write to this file during the delete; the user, both warehouse rows and the
  // password hash must then all still be there.
  ASSERT_EQ(NxFaultSet("ZORGEN3.DB", nx::kFaultWrite, 1, kDiskFull), 0);
  Run(R"("GONE" Enter F6 "Y")");
  NxFaultClear();
  UserRec u{};
  EXPECT_TRUE(ReadUser("GONE", &u));
  EXPECT_EQ(Rows("GONE"), (std::set<std::string>{"A", "B"}));
  EXPECT_TRUE(HashOnFile("GONE"));

  Run(R"("GONE" Enter F6 "Y")");
  EXPECT_FALSE(ReadUser("GONE", &u));
  EXPECT_TRUE(Rows("GONE").empty());
  EXPECT_FALSE(HashOnFile("GONE"));
  EXPECT_EQ(Rows("STAYS"), (std::set<std::string>{"A"}));
}

TEST_F(UserAccess, TheKeyPathSwitchGoesBetweenCodeAndName) {
  TagLookUp lookup{};
  LookupDataBlock data{};
  lookup.data = &data;
  // The zeroed block counts as being on the code key, so the first call goes to the name key and
  // the second comes back.
  EXPECT_EQ(UserWhseAccess::KeyPathSwitch(&lookup), kFdStartFirst);
  EXPECT_EQ(data.keyNumber, kWarehouseKeyName);
  UserWhseAccess::KeyPathSwitch(&lookup);
  EXPECT_EQ(data.keyNumber, kWarehouseKeyCode);
}

}  // namespace useraccess_test
