// The telephone dialer: the numbers offered, the dial string, the dial
// program's arguments, and the options record.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "maint/custvend/custvend_dialer.h"
#include "regstash/regstash.h"
#include "screens.h"
#include "usersfolder.h"

namespace dialertest {

// Covers the dialer at two levels: the functions that build the number list and the dial string
// are called directly on records in memory, then the whole screen is driven by scripted keys over
// a company's files. For the screen tests a shell script stands in for the dial program and writes
// what it receives to a text file, which the tests read back as proof of what was dialed. The
// fixture points the settings store into the test's own folder, so a test chooses the program by
// writing one setting before it runs the screen.
TagCustVend Record(const char* phone, const char* phone2, const char* fax) {
  TagCustVend r{};
  std::snprintf(r.code, sizeof r.code, "C100");
  std::snprintf(r.address.name, sizeof r.address.name, "Acme Supply");
  std::snprintf(r.address.phone, sizeof r.address.phone, "%s", phone);
  std::snprintf(r.address.phone2, sizeof r.address.phone2, "%s", phone2);
  std::snprintf(r.address.fax, sizeof r.address.fax, "%s", fax);
  return r;
}

TEST(Dialer, NumbersAndDialStrings) {
  EXPECT_EQ(DialerChoices(Record("(512) 555-1234", "(   )    -    ", "(512) 555-9876")),
            "\x01(512) 555-1234,(512) 555-9876");
  // With no usable number the leading \x01 is absent too, so the list is truly empty.
  EXPECT_EQ(DialerChoices(Record("", "  ", "(   )    -    ")), "");
  const struct {
    const char* prefix;
    bool one, area;
    const char* dial;
  } cases[] = {
      {"9", true, true, "915125551234"},
      {"9", true, false, "915551234"},
      {" 9 ", false, true, "95125551234"},
      {"", false, false, "5551234"},
  };
  // The third case trims " 9 " to 9, adds no 1 and keeps the area code: 9, 512, 5551234.
  for (const auto& c : cases) EXPECT_EQ(DialString(c.prefix, "(512) 555-1234", c.one, c.area), c.dial) << c.dial;
  EXPECT_EQ(DialString("9", "555-1234", true, false), "915551234") << "no area code to take off";
}

class DialerScreenTest : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    if (HasFatalFailure()) return;
    RsStoreSet((dir_ + "/" + kRsStoreName).c_str());
    // A fake dial program writing its arguments one a line.
    program_ = dir_ + "/dial.sh";
    args_ = dir_ + "/args.txt";
    // The script prints its own path first and then each argument on its own line, so a name with
    // a space stays one line. Each run overwrites the file, leaving only the latest dial.
    std::ofstream(program_) << "#!/bin/sh\nfor a in \"$0\" \"$@\"; do echo \"$a\"; done > '" << args_ << "'\n";
    chmod(program_.c_str(), 0755);
  }
  void TearDown() override {
    // A failed ASSERT leaves a test before its own clear, so an armed fault is dropped here too.
    NxFaultClear();
    RsStoreSet(nullptr);
    Company::TearDown();
  }
  void Run(const std::string& script, TagCustVend r) {
    keys_ = std::make_unique<ScreenRecorder>(script);
    EXPECT_EQ(EditDialer(&r), 0);
  }
  // When the script never ran there is no file, and the result is an empty string.
  std::string Args() {
    std::ifstream in(args_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool Prefs(TagDialerPrefs* p) {
    FileHandle h;
    if (h.Open(kFileGnrl) != 0) return false;
    char key[64] = "0dialer        ";
    const int16_t st = NxRead(nx::kOpGetEqual, h.get(), key, p, sizeof *p);
    h.Close();
    return st == 0;
  }
  std::string program_, args_;
  std::unique_ptr<ScreenRecorder> keys_;
};

TEST_F(DialerScreenTest, DialsThroughTheProgramWithItsArguments) {
  ASSERT_EQ(RsValueSet(kDialerSettingsKey, kDialerSettingsName, program_.c_str()), 0);
  const TagCustVend r = Record("(512) 555-1234", "", "(512) 555-9876");
  // Field 3 first: take the second number, then set dial 1, area code and prefix 9.
  Run("Space Enter \"Y\" Enter \"Y\" Enter \"9\" F10", r);
  // The blank second phone is skipped, which makes the fax the second choice: 9, 1, 512, 5559876.
  EXPECT_EQ(Args(), program_ + "\n915125559876\nAcme Supply\nVantrel\n") << keys_->All();
  TagDialerPrefs p{};
  ASSERT_TRUE(Prefs(&p));
  EXPECT_EQ(p.dialOne, 'Y');
  EXPECT_EQ(p.areaCode, 'Y');
  EXPECT_NE(std::string(p.prefix).find('9'), std::string::npos);
  EXPECT_FALSE(keys_->SawMessage(kMsgDialNoProgram));
}

TEST_F(DialerScreenTest, NoProgramNoNumberAndUnchangedOptions) {
  const TagCustVend r = Record("(512) 555-1234", "", "");
  Run("F10 Enter", r);
  EXPECT_TRUE(keys_->SawMessage(kMsgDialNoProgram)) << keys_->All();
  TagDialerPrefs p{};
  ASSERT_TRUE(Prefs(&p)) << "made on the first run";
  EXPECT_EQ(p.dialOne, 'N');

  // A failing program is a failed dial, too.
  ASSERT_EQ(RsValueSet(kDialerSettingsKey, kDialerSettingsName, "/bin/false"), 0);
  Run("F10 Enter", r);
  EXPECT_TRUE(keys_->SawMessage(kMsgDialNoProgram)) << keys_->All();

  // No number, no dial.
  ASSERT_EQ(RsValueSet(kDialerSettingsKey, kDialerSettingsName, program_.c_str()), 0);
  Run("F10 Enter", Record("", "", ""));
  EXPECT_TRUE(keys_->SawMessage(kMsgDialNoNumber)) << keys_->All();
  // Neither earlier run reached the script: the first had no program set, the second ran
  // /bin/false.
  EXPECT_EQ(Args(), "");

  // Unchanged options leave the record as it was: a fault on its update would show.
  ASSERT_EQ(NxFaultSet("ZORGNRL.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  Run("F10", r);
  NxFaultClear();
  EXPECT_FALSE(ReportedOn(nx::kDiskFull, "ZORGNRL")) << "written although unchanged";
  // The options are still off, so only the seven local digits are dialed.
  EXPECT_EQ(Args(), program_ + "\n5551234\nAcme Supply\nVantrel\n");
}

}  // namespace dialertest
