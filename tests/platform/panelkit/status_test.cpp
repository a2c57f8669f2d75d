// The status-line block, the main window's texts and the help call.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "panelkit/status.h"
#include "screens.h"

namespace {

TEST(StatusInfo, TextsSetAndClearTheirBits) {
  // The status block is shared by the whole process, so the test starts and ends with a reset.
  PkStatusReset();
  PkStatusInfo* s = PkStatusInfoGet();
  EXPECT_EQ(s->SetDate("03/15/2024 and more"), 0);
  // Ten characters of date and the blank after them make the 11 that are kept.
  EXPECT_STREQ(s->date, "03/15/2024 ") << "at most 11 characters";
  EXPECT_EQ(s->changed, kPkStatusDate);
  // A setter returns the bits from before the call. An empty text clears its own bit, so changed
  // drops to 0 here.
  EXPECT_EQ(s->SetDate(""), kPkStatusDate) << "the bits as they were";
  EXPECT_EQ(s->changed, 0);
  // Index 1 is the second company line and sets the kPkStatusCompany2 bit. Of the 80 characters 64
  // are kept.
  s->SetCompany(1, std::string(80, 'x').c_str());
  EXPECT_EQ(std::string(s->company[1]).size(), 64u);
  EXPECT_EQ(s->changed, kPkStatusCompany2);
  s->SetStation("DESK-1");
  // Bits add up: setting the station leaves the company bit standing.
  EXPECT_EQ(s->changed, kPkStatusCompany2 | kPkStatusStation);
  EXPECT_EQ(s->SetChanged(kPkStatusCompany2, false), kPkStatusCompany2 | kPkStatusStation);
  EXPECT_EQ(s->changed, kPkStatusStation);
  PkMainTextSet(kPkMainText1, "Period  5");
  // Main texts are always 11 characters wide: "Period  5" gets two blanks, and the longer text
  // below is cut after "1234".
  EXPECT_EQ(PkMainText(kPkMainText1), "Period  5  ");
  PkMainTextSet(kPkMainText1, "Period 123456789");
  EXPECT_EQ(PkMainText(kPkMainText1), "Period 1234");
  // A number without a text is ignored when set and reads as empty.
  PkMainTextSet(7, "ignored");
  EXPECT_EQ(PkMainText(7), "");
  PkStatusReset();
}

class HelpFiles : public ::testing::Test {
 protected:
  // Writes two small files: topics, with a heading line and text lines that start with ">", and an
  // index of numbers and names. Topics 4 and 9 leave a gap for the missing ones.
  void SetUp() override {
    char tmpl[] = "/tmp/vantrel-help-XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::ofstream(dir_ + "/T.HLP") << "topic 4 Checks\n> Checks are written on the\n> bank account.\n"
                                      "topic 9 Deposits\n> Deposits go in.\n";
    std::ofstream(dir_ + "/N.HLP") << "4 Checks\n9 Deposits\n";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(HelpFiles, ATopicItHoldsAndOneItDoesNot) {
  const std::string topics = dir_ + "/T.HLP", index = dir_ + "/N.HLP";
  {
    // Each call gets its own recorder, so the checks look only at the screens of that call.
    ScreenRecorder screens{kPkKeyEnter};
    EXPECT_EQ(PkHelpShow(topics.c_str(), index.c_str(), 4), 0);
    EXPECT_TRUE(screens.Saw("Checks are written on the")) << screens.All();
    EXPECT_TRUE(screens.Saw(" Checks ")) << "titled with its name";
    EXPECT_FALSE(screens.Saw("Deposits go in."));
  }
  {
    ScreenRecorder screens{kPkKeyEnter};
    // Topic 5 lies between two that exist; the answer is 1 and a message, which the Enter closes.
    EXPECT_EQ(PkHelpShow(topics.c_str(), index.c_str(), 5), 1);
    EXPECT_TRUE(screens.Saw("There is no help on topic 5.")) << screens.All();
  }
  {
    // The index lists the topics to pick from; Enter shows the one chosen.
    ScreenRecorder screens{kPkKeyDown, kPkKeyEnter, kPkKeyEnter, kPkKeyEsc};
    EXPECT_EQ(PkHelpShow(topics.c_str(), index.c_str(), 0), 0);
    EXPECT_TRUE(screens.Saw("Deposits")) << "the index names the topics\n" << screens.All();
    EXPECT_TRUE(screens.Saw("Deposits go in.")) << screens.All();
    // Down goes to Deposits, Enter opens it, the second Enter closes its text and returns to the
    // list, and Esc leaves: four waits.
    EXPECT_EQ(screens.Waits(), 4u) << "Esc in the list closes it";
  }
  {
    ScreenRecorder screens{kPkKeyEnter};
    EXPECT_EQ(PkHelpShow((dir_ + "/none").c_str(), (dir_ + "/none").c_str(), 4), -1);
    EXPECT_TRUE(screens.Saw("The help files are not installed.")) << screens.All();
  }
  EXPECT_TRUE(PkHelpTopicExists(topics.c_str(), 9));
  // No topic 0, one in the gap and one past the last.
  for (int missing : {0, 5, 10})
    EXPECT_FALSE(PkHelpTopicExists(topics.c_str(), missing)) << missing;
  EXPECT_FALSE(PkHelpTopicExists((dir_ + "/none").c_str(), 4));
}

TEST(HelpRoutine, F1InABoxCallsIt) {
  // Static, because a lambda passed as a plain function pointer cannot capture a local variable.
  static int topic = 0;
  PkHelpRoutine previous = PkHelpRoutineSet([](int t) { topic = t; });
  ScreenRecorder screens{kPkKeyF1, kPkKeyEnter};
  PkMessageBox({"Something"}, nullptr, 2345, kPkBoxPlain, nullptr);
  EXPECT_EQ(topic, 2345);
  PkHelpRoutineSet(previous);
}

}  // namespace
