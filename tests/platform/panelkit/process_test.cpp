// Starting outside programs: the arguments reach the program as they are,
// standard input is empty, the exit status and the reasons come back, and a
// bound either ends the program or leaves it running as the caller asks.
#include "panelkit/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "recorder.h"

namespace processtest {

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/pkprocessXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(ProgramRun, ArgumentsStayWholeAndInputIsEmpty) {
  const std::string program = recorder::Write(dir_, 0);
  const PkRunResult r = PkProgramRun({program, "a b; rm -rf $(x)", "`y`", "", "'q'"});
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(recorder::Read(dir_ + "/args"), program + "|a b; rm -rf $(x)|`y`||'q'|");
  EXPECT_EQ(recorder::Read(dir_ + "/stdin"), "");
  EXPECT_EQ(PkRunReason(r), "");
}

TEST_F(ProgramRun, StatusesAndReasons) {
  const PkRunResult three = PkProgramRun({recorder::Write(dir_, 3)});
  EXPECT_EQ(three.exitCode, 3);
  EXPECT_EQ(PkRunReason(three), "it ended with status 3");

  const PkRunResult missing = PkProgramRun({dir_ + "/none"});
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(PkRunReason(missing), "No such file or directory");
  // A bare name is used as given unless the caller asks for PATH.
  EXPECT_FALSE(PkProgramRun({"true"}).started);
  PkRunOptions path;
  path.searchPath = true;
  EXPECT_EQ(PkProgramRun({"true"}, path).exitCode, 0);
  EXPECT_FALSE(PkProgramRun({}).started);

  const PkRunResult killed = PkProgramRun({"/bin/sh", "-c", "kill -TERM $$"});
  EXPECT_EQ(killed.exitCode, -1);
  EXPECT_EQ(PkRunReason(killed), "it was ended by signal 15");
}

TEST_F(ProgramRun, OutputEnvironmentAndBounds) {
  PkRunOptions o;
  o.collectOutput = true;
  o.outputKept = 5;
  o.environment = {"LC_ALL=C", "PK_TEST_VALUE=v1"};
  const PkRunResult out = PkProgramRun({"/bin/sh", "-c", "echo $PK_TEST_VALUE$LC_ALL >&2; echo more"}, o);
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(out.output, "v1C\nm");

  PkRunOptions bound;
  bound.boundMs = 200;
  const auto start = std::chrono::steady_clock::now();
  const PkRunResult slow = PkProgramRun({"/bin/sleep", "30"}, bound);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_TRUE(slow.timedOut);
  EXPECT_EQ(slow.exitCode, -1);
  EXPECT_EQ(PkRunReason(slow), "it did not finish in time");

  // Left to run: it is still there after the call.
  bound.killAtBound = false;
  const std::string marker = dir_ + "/done";
  const PkRunResult left = PkProgramRun({"/bin/sh", "-c", "sleep 0.5; touch '" + marker + "'"}, bound);
  EXPECT_TRUE(left.timedOut);
  EXPECT_FALSE(std::filesystem::exists(marker));
  for (int i = 0; i < 100 && !std::filesystem::exists(marker); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(std::filesystem::exists(marker));
}

}  // namespace processtest
