// The message-code screen run headless over a ZORMSGS of the test's own.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "maint/msgcode/msgcode_screen.h"
#include "panelkit/text.h"
#include "screens.h"
#include "usersfolder.h"
#include "mastertyped.h"
#include "core/codekeys.h"

namespace msgcodetest {

// Plays a key script into the message-code screen and then reads the saved records straight from
// the data file, so the screen and the stored result are checked apart. SetUp opens the test's own
// handle after the company fixture is ready, and TearDown closes it before that fixture goes. Run
// keeps its recorder in keys_ until the next Run, so a message check speaks of the latest script
// alone.
class MsgCodeTest : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    // A fatal failure in the base SetUp returns from that function only, so without this test the
    // open would go on with a half-made company.
    if (HasFatalFailure()) return;
    ASSERT_EQ(h_.Open(kMessageCodeFile), 0);
  }
  void TearDown() override {
    h_.Close();
    Company::TearDown();
  }
  // A message code typed on its screen.
  static void Message(const char* code, const char* line, char flag) {
    const MessageCodeRec m = mastertyped::Message(code, line, flag);
    // An ASSERT here leaves this helper, not the test that called it.
    ASSERT_EQ(m.defaultFlag, flag);
  }
  // True only when the read by exact key returns 0. The code is first put into its stored form at
  // the field's width less one.
  bool Get(const char* code, MessageCodeRec* out) {
    NxSetDefaults(h_.get(), 0, -1);
    char key[8] = {};
    CodeStoredForm(key, code, sizeof(MessageCodeRec::code) - 1);
    return NxRead(nx::kOpGetEqual, h_.get(), key, out, sizeof *out) == 0;
  }
  void Run(const std::string& script) {
    keys_ = std::make_unique<ScreenRecorder>(script);
    MsgCodeScreen screen;
    screen.Run(nullptr);
  }
  FileHandle h_;
  std::unique_ptr<ScreenRecorder> keys_;
};

TEST_F(MsgCodeTest, ANewMessageIsSavedWithItsLines) {
  // Two further Enters pass the remaining fields untouched before F10 saves, so the flag read back
  // below is the one a new record starts with.
  Run("\"THX\" Enter \"Thank you\" Enter \"for your order\" Enter Enter F10 Esc");
  MessageCodeRec m{};
  ASSERT_TRUE(Get("THX", &m)) << keys_->All();
  EXPECT_STREQ(m.lines[0], "Thank you");
  EXPECT_STREQ(m.lines[1], "for your order");
  EXPECT_EQ(m.defaultFlag, 'N');
}

TEST_F(MsgCodeTest, OnlyOneDefault) {
  Message("M1", "First", 'Y');
  // A second default is refused and the box goes back to no.
  Run("\"M2\" Enter \"Second\" Enter Enter Enter \"Y\" F10 Enter Esc Enter");
  EXPECT_TRUE(keys_->SawMessage(kMsgMsgCodeDefaultExists)) << keys_->All();
  MessageCodeRec m{};
  // Passes when M2 was not saved at all and also when it was saved with N; an M2 marked Y fails.
  EXPECT_FALSE(Get("M2", &m) && m.defaultFlag == 'Y');

  // Unmark the default, then mark another: two saves.
  Run("\"M1\" Enter Enter Enter Enter \"N\" F10 \"M2\" Enter \"Second\" Enter Enter Enter \"Y\" F10 Esc");
  EXPECT_FALSE(keys_->SawMessage(kMsgMsgCodeDefaultExists)) << keys_->All();
  ASSERT_TRUE(Get("M1", &m));
  EXPECT_EQ(m.defaultFlag, 'N');
  ASSERT_TRUE(Get("M2", &m)) << keys_->All();
  EXPECT_EQ(m.defaultFlag, 'Y');

  // Saving the default again is no second default.
  Run("\"M2\" Enter \"Changed\" F10 Esc");
  EXPECT_FALSE(keys_->SawMessage(kMsgMsgCodeDefaultExists)) << keys_->All();
  ASSERT_TRUE(Get("M2", &m));
  EXPECT_STREQ(m.lines[0], "Changed");
  EXPECT_EQ(m.defaultFlag, 'Y');
}

TEST_F(MsgCodeTest, EmptyCodeAndDelete) {
  Message("OLD", "Old", 'N');
  Run("Enter Esc Enter");
  EXPECT_TRUE(keys_->SawMessage(kMsgMsgCodeMissing)) << keys_->All();
  // F6 asks before deleting, Enter accepts, and Esc then leaves the screen.
  Run("\"OLD\" Enter F6 Enter Esc");
  EXPECT_TRUE(keys_->SawMessage(kMsgMsgCodeDeleteQuestion)) << keys_->All();
  MessageCodeRec m{};
  EXPECT_FALSE(Get("OLD", &m));
}

}  // namespace msgcodetest
