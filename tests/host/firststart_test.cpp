// The first start of a new installation: the first-run screen offers the
// sample company, which becomes the default; later starts open it at once;
// a folder given opens without the default.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/companylist.h"
#include "core/filehandle.h"
#include "hostprog.h"
#include "nexdb/nexdb.h"
#include "records/station_record.h"
#include "run.h"
#include "storedforms.h"

namespace fs = std::filesystem;

namespace firststarttest {

// Runs the real program from its own copy in a fresh temporary folder, so each test begins with no
// company listed and leaves nothing behind. The tests drive it either with a key script, reading
// the screen text it prints, or live in a tmux terminal. What the program shows is then checked
// against what it stored: the helpers read the company list and the station file straight from the
// base folder. Those reads come after a run has ended, and teardown checks the stored forms before
// the folder is deleted.
class FirstStart : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the name it picks over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/vantrel-first-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    prog_ = hostprog::ProgramCopy(dir_);
  }
  void TearDown() override {
    // dir_ is still empty when mkdtemp failed, and then there is no folder to check.
    if (!dir_.empty()) storedforms::ExpectStoredFormsUnder(dir_);
    // With an error code remove_all reports a failure here instead of throwing out of the
    // teardown.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Vantrel() const { return prog_ + "/vantrel"; }
  std::string Base() const { return prog_ + "/ZOR4BASE"; }
  std::vector<CompanyRecord> Listed() const {
    // Room for ten records, cut down to the number read: one listed company gives a vector of size
    // 1.
    std::vector<CompanyRecord> out(10);
    int count = 0;
    CompanyIdListRead(Base().c_str(), out.data(), int(out.size()), &count);
    out.resize(size_t(count));
    return out;
  }
  void ExpectSampleOpenedAndListed(const std::string& screen) {
    EXPECT_NE(screen.find("Company: " + prog_ + "/SAMPDATA"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Sample Company"), std::string::npos) << screen;
    ExpectSampleListed();
  }
  void ExpectSampleListed() {
    std::vector<CompanyRecord> listed = Listed();
    // Stops this helper before listed[0] is touched on an empty list; the calling test itself
    // carries on.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].flag, 'D');
    // Stored text is padded with blanks, so the comparison includes them: 14 letters and 4 blanks
    // here.
    EXPECT_STREQ(listed[0].id, "Sample Company    ");
    FileHandle h;
    ASSERT_EQ(h.OpenPath((Base() + "/ZORSTN.DB").c_str(), nx::kModeReadOnly), 0);
    StationRecord station{};
    char key[nx::kMaxKeyLength + 1] = {};
    EXPECT_EQ(NxRead(nx::kOpGetFirst, h.get(), key, &station, sizeof station), 0);
    h.Close();
    EXPECT_STREQ(station.id, "DEFAULT       ");
    EXPECT_STREQ(station.printers[0].name, "IBM-Default   ");
  }

  std::string dir_, prog_;
};

TEST_F(FirstStart, TheSampleCompanyIsOfferedThenOpenedAtOnce) {
  // No keys are sent, so the offer is only looked at; the next run must still find it unanswered.
  testrun::Result offered = testrun::Run({Vantrel(), "--keys", ""});
  EXPECT_NE(offered.out.find("Open the sample company data"), std::string::npos) << offered.out;
  testrun::Result first = testrun::Run({Vantrel(), "--keys", "F10"});
  EXPECT_EQ(first.exitCode, 0) << first.err;
  ExpectSampleOpenedAndListed(first.out);
  testrun::Result second = testrun::Run({Vantrel(), "--keys", ""});
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_NE(second.out.find("File   Edit   Setup   Transactions"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("Company: " + prog_ + "/SAMPDATA"), std::string::npos) << second.out;

  // A company folder given opens, not the default.
  const std::string acme = dir_ + "/Acme Books";
  hostprog::CompanyMake(prog_, acme);
  testrun::Result given = testrun::Run({Vantrel(), "--keys", "", acme});
  EXPECT_EQ(given.exitCode, 0) << given.err;
  EXPECT_NE(given.out.find("Company: " + acme), std::string::npos) << given.out;
  EXPECT_EQ(Listed().size(), 1u) << "a folder given is not added to the list";

  // File > Open Company: the list, and the main window on the company chosen.
  testrun::Result other = testrun::Run({Vantrel(), "--keys", "Alt+F Enter Enter", acme});
  // This run started on acme, so SAMPDATA on the screen shows that the choice from the list took
  // effect.
  EXPECT_EQ(other.exitCode, 0) << other.err;
  EXPECT_NE(other.out.find("Company: " + prog_ + "/SAMPDATA"), std::string::npos) << other.out;
}

// A new company made at the first start asking for the set-up wizard: the
// main window opens on it with the wizard.
TEST_F(FirstStart, ANewCompanyAskingForTheWizardGetsItAtOnce) {
  const std::string folder = dir_ + "/NEWBOOKS";
  // The inner quotes mark text to type, here the company name and its folder; bare words such as
  // F10 are keys.
  const std::string script = "Space F10 \"New Books\" Enter \"" + folder + "\" Enter Space F10 Enter";
  testrun::Result r = testrun::Run({Vantrel(), "--keys", script});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Vantrel Setup"), std::string::npos) << r.out;
}

TEST_F(FirstStart, InATerminal) {
  testrun::Tmux tmux;
  if (!tmux.Available()) GTEST_SKIP() << "tmux is not installed";
  // The echo puts the exit code on the screen, and the sleep keeps the pane open long enough to
  // read it.
  ASSERT_TRUE(tmux.Start(80, 25, Vantrel() + "; echo EXIT=$?; exec sleep 30"));
  ASSERT_TRUE(tmux.WaitFor("Open the sample company data")) << tmux.Pane();
  tmux.Send("F10");
  ASSERT_TRUE(tmux.WaitFor("Company: " + prog_ + "/SAMPDATA")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Leave Vantrel?")) << tmux.Pane();
  tmux.Send("y");
  ASSERT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Pane();
  // Read only after EXIT=0 has appeared, when the program has finished with its files.
  ExpectSampleListed();
}

}  // namespace firststarttest
