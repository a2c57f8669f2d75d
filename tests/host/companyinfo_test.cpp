// Edit > Company Information as a new user meets it, in a terminal: the
// name and two period names typed and saved come back when it is opened
// again, and the main window shows the new name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "hostprog.h"
#include "nexdb/nexdb.h"
#include "records/account_record.h"
#include "records/periodspref_record.h"
#include "run.h"

namespace hostcompanyinfotest {

class CompanyInformation : public hostprog::CompanyTest {
 protected:
  CompanyInformation() : CompanyTest("company") {}
  // Whether an account holds an amount in one of the sample's twelve
  // periods of either year: the number of periods is then protected and the
  // cursor passes over it.
  bool PeriodAmounts() const {
    FileHandle h;
    EXPECT_EQ(h.OpenPath((company_ + "/ZORACCT.DB").c_str()), 0);
    if (!h.get()) return false;
    bool found = false;
    char key[nx::kMaxKeyLength + 1] = {};
    TagAccount a{};
    for (int16_t op = nx::kOpGetFirst; !found && NxRead(op, h.get(), key, &a, sizeof a) == 0; op = nx::kOpGetNext)
      for (int i = 0; i < 2 * kPeriodsPerYearMax; ++i)
        found |= i % kPeriodsPerYearMax != kPeriodsPerYearMax - 1 && a.periodAmounts[i] != 0.0;
    h.Close();
    return found;
  }
};

TEST_F(CompanyInformation, NameAndPeriodNamesAreKeptInATerminal) {
  testrun::Tmux tmux;
  if (!tmux.Available()) GTEST_SKIP() << "tmux is not installed";
  const int toFirstPeriod = PeriodAmounts() ? 13 : 14;
  ASSERT_TRUE(tmux.Start(80, 25, prog_ + "/vantrel '" + company_ + "'; echo EXIT=$?; exec sleep 30"));
  ASSERT_TRUE(tmux.WaitFor("Company: " + company_)) << tmux.Pane();
  tmux.Send("M-s");
  ASSERT_TRUE(tmux.WaitFor("Company Information...")) << tmux.Pane();
  tmux.Send("c");
  ASSERT_TRUE(tmux.WaitFor("Number of periods")) << tmux.Pane();
  ASSERT_TRUE(tmux.WaitFor("Jan")) << tmux.Pane();
  tmux.Send("Harbour Tools");
  for (int i = 0; i < toFirstPeriod; ++i) tmux.Send("Enter");
  tmux.Send("Open1");
  tmux.Send("Enter");
  tmux.Send("Open2");
  tmux.Send("F10");
  // The save writes the company and its periods; a loaded machine may take a while.
  ASSERT_TRUE(tmux.WaitFor("File   Edit   Setup   Transactions", 20)) << tmux.Pane();
  EXPECT_TRUE(tmux.WaitFor("Harbour Tools")) << "the main window shows the new name\n" << tmux.Pane();
  tmux.Send("M-s");
  ASSERT_TRUE(tmux.WaitFor("Company Information...")) << tmux.Pane();
  tmux.Send("c");
  ASSERT_TRUE(tmux.WaitFor("Number of periods")) << tmux.Pane();
  EXPECT_TRUE(tmux.WaitFor("Name:    Harbour Tools")) << tmux.Pane();
  EXPECT_TRUE(tmux.WaitFor("Open1")) << tmux.Pane();
  EXPECT_TRUE(tmux.WaitFor("Open2")) << tmux.Pane();
  EXPECT_TRUE(tmux.WaitFor("Mar")) << "the third keeps its name\n" << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Leave this screen without saving?")) << tmux.Pane();
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("File   Edit   Setup   Transactions")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Leave Vantrel?")) << tmux.Pane();
  tmux.Send("y");
  EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Pane();
}

}  // namespace hostcompanyinfotest
