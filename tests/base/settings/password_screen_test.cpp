// The supervisor password screen: a password never shown nor stored in
// clear, the first one raising the session, the confirmation, the old
// password asked before a change or a removal, and another station's change.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "nexdb/nexdb.h"
#include "records/passwordspref_record.h"
#include "settings/password_screen.h"
#include "settingstyped.h"
#include "usersfolder.h"

namespace password_screen_test {

// Keeps the text of both fields at every key read of the password form.
class FieldProbe : public ScreenRecorder {
 public:
  explicit FieldProbe(const std::string& script) : ScreenRecorder(script) {}
  // Pushes one entry to both vectors at each read, with an empty text and -1 when no form is up,
  // so the same index means the same key read in both. The snapshot is taken before the key is
  // fetched and shows what the earlier keys left.
  int32_t ReadKey() override {
    TagForm* form = PkFormCurrent();
    if (form && form->fields) {
      fields.push_back(PkFieldText(form->fields, 1) + "|" + PkFieldText(form->fields, 2));
      current.push_back(PkFieldCurrent(form));
    } else {
      fields.emplace_back();
      current.push_back(-1);
    }
    // Runs between the snapshot and the key, so a change the probe makes is in place before this
    // key acts but is not in this snapshot.
    if (probe) probe(static_cast<int>(fields.size()) - 1);
    return ScreenRecorder::ReadKey();
  }
  std::vector<std::string> fields;
  std::vector<int> current;
  std::function<void(int)> probe;
};

class PasswordScreen : public users::Company {
 protected:
  // Starts below the supervisor level; otherwise a first password raising the session could not be
  // told from the starting state.
  void SetUp() override {
    Company::SetUp();
    SignedOnAs(kAccessUser, "CLERK");
  }
  // The call's own result is expected to be 1 even for a wrong password; the verdict is in the
  // three flags, which must be nonzero together.
  static bool SignsOn(const char* password) {
    int security = 0, idValid = 0, passwordValid = 0;
    EXPECT_EQ(CheckSilentUserId(&security, kSupervisorId, &idValid, password, &passwordValid), 1);
    return security && idValid && passwordValid;
  }
  // Whether any record of ZORGNRL holds the text, as typed or in the stored form.
  static bool GnrlHolds(const std::string& text) {
    std::string stored = text;
    for (char& c : stored) c = static_cast<char>(PkCharToStored(static_cast<unsigned char>(c)));
    FileHandle h;
    EXPECT_EQ(h.Open(kFileGnrl), 0);
    std::vector<char> rec(8192);
    char key[256];
    bool found = false;
    for (int16_t op = nx::kOpGetFirst; NxRead(op, h.get(), key, rec.data(), int32_t(rec.size())) == 0; op = nx::kOpGetNext) {
      // Cuts the buffer to the length of the record just read; without that, the tail of a longer
      // record read earlier could still match.
      const std::string bytes(rec.data(), size_t(NxLastLength(h.get())));
      found |= bytes.find(text) != std::string::npos || bytes.find(stored) != std::string::npos;
    }
    h.Close();
    return found;
  }
  static std::string AllFields(const FieldProbe& p) {
    std::string s;
    for (const auto& f : p.fields) s += f + "\n";
    return s;
  }
};

TEST_F(PasswordScreen, TheFirstPasswordIsHashedNeverShownAndRaisesTheSession) {
  FieldProbe keys("\"Harbour7\" Enter \"Harbour7\" F10");
  EditPassword();
  EXPECT_EQ(SharedStateGet()->accessLevel, kAccessSupervisor);
  EXPECT_FALSE(keys.Saw("Harbour7")) << keys.All();
  // FieldProbe joins both texts with a bar, so a lone bar means two empty fields.
  FieldProbe again("Esc");
  EditPassword();
  ASSERT_FALSE(again.fields.empty());
  EXPECT_EQ(again.fields[0], "|") << "a stored password is never put into the fields";
  EXPECT_FALSE(GnrlHolds("Harbour7")) << "only the hash and the marker are kept";
  PasswordsPref p{};
  ASSERT_TRUE(Stored(kPrefKeyPasswords, &p));
  EXPECT_NE(p.entries[kSupervisorPasswordEntry][0], 0) << "the marker";
  // The password is set: only the switch is typed, by the supervisor the
  // first password made of this session.
  settingstyped::Options({{kSysOptUserSecurity, 'Y'}});
  EXPECT_TRUE(SignsOn("Harbour7"));
  EXPECT_FALSE(SignsOn(""));
  EXPECT_FALSE(SignsOn("harbour7"));
}

TEST_F(PasswordScreen, AConfirmationOneLetterOffEmptiesItAndKeepsTheForm) {
  FieldProbe keys("\"Harbour7\" Enter \"Harbour8\" F10 Enter Esc Enter");
  EditPassword();
  EXPECT_TRUE(keys.SawMessage(kMsgPasswordConfirmDiffers)) << keys.All();
  ASSERT_GE(keys.fields.size(), 3u);
  // The last two keys are Esc and Enter, so the second entry from the end was taken just before
  // Esc.
  const size_t esc = keys.fields.size() - 2;  // the read after the message
  EXPECT_EQ(keys.fields[esc], "Harbour7|") << "the confirmation is emptied\n" << AllFields(keys);
  EXPECT_EQ(keys.current[esc], 2);
  EXPECT_FALSE(SupervisorPasswordIsSet());
  EXPECT_EQ(SharedStateGet()->accessLevel, kAccessUser);
}

TEST_F(PasswordScreen, AChangeAsksForThePasswordItReplaces) {
  ASSERT_EQ(SupervisorPasswordSet("Old1"), 0);
  // Enter after Bad answers the prompt, the next one closes the message, and the Esc keys back out
  // with New2 not stored.
  ScreenRecorder wrong("\"New2\" Enter \"New2\" F10 \"Bad\" Enter Enter Esc Esc Enter");
  EditPassword();
  EXPECT_TRUE(wrong.Saw("Supervisor password:")) << wrong.All();
  EXPECT_TRUE(wrong.SawMessage(kMsgWrongPassword)) << wrong.All();
  EXPECT_TRUE(SupervisorPasswordMatches("Old1"));

  ScreenRecorder right("\"New2\" Enter \"New2\" F10 \"Old1\" Enter");
  EditPassword();
  EXPECT_TRUE(SupervisorPasswordMatches("New2")) << right.All();
  EXPECT_FALSE(SupervisorPasswordMatches("Old1"));
  EXPECT_EQ(SharedStateGet()->accessLevel, kAccessUser) << "only a first password raises the session";
}

TEST_F(PasswordScreen, RemovalIsAskedAndRefusedWhileSecurityIsOn) {
  users::SecurityOn("Old1");
  // F10 with both fields left empty asks about removal. The question starts on No, as the script
  // further down shows by answering with Enter alone, so Right is needed to reach the choice that
  // removes.
  ScreenRecorder refused("F10 Right Enter Enter Esc Enter");
  EditPassword();
  EXPECT_TRUE(refused.SawMessage(kMsgSupervisorRemoveAsk)) << refused.All();
  EXPECT_TRUE(refused.SawMessage(kMsgSupervisorRemoveSecurityOn)) << refused.All();
  EXPECT_TRUE(SupervisorPasswordIsSet());

  users::SecurityOff();
  ScreenRecorder no("F10 Enter Esc Enter");
  EditPassword();
  EXPECT_TRUE(SupervisorPasswordIsSet()) << "No keeps it";

  // With security off the removal goes on to ask for the current password, here Old1.
  ScreenRecorder removed("F10 Right Enter \"Old1\" Enter");
  EditPassword();
  EXPECT_FALSE(SupervisorPasswordIsSet()) << removed.All();
}

TEST_F(PasswordScreen, AnotherStationsChangeReloadsAndStillShowsNoPassword) {
  ASSERT_EQ(SupervisorPasswordSet("Old1"), 0);
  FieldProbe keys("\"New2\" Enter \"New2\" F10 Enter Esc");
  // Index 1 is the second key read: the screen is already open on the record with Old1, so the
  // stored record changes underneath it and the save at F10 meets a conflict. A failed ASSERT here
  // leaves only the lambda, not the test.
  keys.probe = [](int at) {
    if (at != 1) return;
    ASSERT_EQ(SupervisorPasswordSet("Other3"), 0);
  };
  EditPassword();
  EXPECT_TRUE(ReportedOn(nx::kConflict, "ZORGNRL")) << keys.All();
  EXPECT_TRUE(SupervisorPasswordMatches("Other3")) << "the other station's password stays";
  for (const char* secret : {"Other3", "Old1", "New2"}) {
    EXPECT_FALSE(keys.Saw(secret)) << secret << "\n" << keys.All();
  }
  ASSERT_GE(keys.fields.size(), 3u);
  EXPECT_EQ(keys.fields[keys.fields.size() - 1], "|") << "the form starts over empty\n" << AllFields(keys);
}

}  // namespace password_screen_test
