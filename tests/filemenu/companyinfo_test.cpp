// Command 140: the company information screen through the dispatcher.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "commandtable.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/sharedstate.h"
#include "filemenu.h"
#include "lookups/lookupprefs.h"
#include "panelkit/status.h"
#include "panelkit/util.h"
#include "peer.h"
#include "records/companypref_record.h"
#include "records/lookuppref_record.h"
#include "records/periodspref_record.h"
#include "settings/companyinfo.h"
#include "settings/systemdate.h"
#include "usersfolder.h"

namespace filemenu_companyinfo_test {

// Looks at the form waiting for the key with the given index.
class ProbeAt : public ScreenRecorder {
 public:
  // The index counts key reads from 0, so the probe sees the form after that many keys have been
  // handled and before the next one is.
  ProbeAt(const std::string& script, int at, std::function<void(TagForm*)> probe)
      : ScreenRecorder(script), at_(at), probe_(std::move(probe)) {}
  int32_t ReadKey() override {
    // The count stands first in the condition so that reads without a form are counted too. If no
    // form is up at that read, the probe is not run at all.
    if (reads_++ == at_ && PkFormCurrent()) probe_(PkFormCurrent());
    return ScreenRecorder::ReadKey();
  }

 private:
  int at_;
  int reads_ = 0;
  std::function<void(TagForm*)> probe_;
};

class CompanyCommand : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    CompanyRec company = Keyed<CompanyRec>(kPrefKeyCompany);
    std::strcpy(company.address.name, "Harbour Tools");
    Put(company);
    Put(Keyed<PeriodsRec>(kPrefKeyPeriods));  // no periods set up yet
    SignedOnAs(kAccessSupervisor, nullptr);
    // The default periods follow this date: January 2024 makes the first one start on 01/01/2024.
    SessionDatesSet(PkDayNumber(20240110), PkDayNumber(20240110));
    PkStatusReset();
  }
  void TearDown() override {
    PkProgramDateSet(0);
    PkStatusReset();
    Company::TearDown();
  }
  static int Run() {
    SharedStateGet()->command = kCmdCompanyInformation;
    return FileMenuDispatch("");
  }
};

TEST_F(CompanyCommand, ShowsDefaultPeriodsAndChecksTheirNumber) {
  // Each column has 13 rows, with i from 0: names at 15 + i, two date pairs at 28 + 2i and 54 +
  // 2i, and flags at 80 + i and 93 + i. Field 79 is thus the last date of row 13.
  std::map<int, std::string> shown;
  auto grab = [&](TagForm* form) {
    for (int f = 14; f <= 105; ++f) shown[f] = PkFieldText(form->fields, f);
  };
  {
    ProbeAt keys("Esc Enter", 0, grab);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(SharedStateGet()->command, kCmdCompanyInformation);
    EXPECT_TRUE(keys.Saw("Company Information")) << keys.All();
    EXPECT_EQ(shown[14], "12");
    for (int i = 0; i < 12; ++i) {
      static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
      EXPECT_EQ(shown[15 + i], months[i]);
      EXPECT_EQ(shown[80 + i], "O");
      EXPECT_EQ(shown[93 + i], "O");
    }
    EXPECT_EQ(shown[28], "01/01/2024");
    EXPECT_EQ(shown[54], "01/01/2025");
    EXPECT_EQ(shown[79], "") << "row 13 is not used";
  }
  // The values just outside the range; 13 is accepted below.
  for (const char* typed : {"0", "14"}) {
    SCOPED_TRACE(typed);
    ProbeAt keys(std::string("Enter*13 \"") + typed + "\" Enter Enter Esc Enter", 0, [](TagForm*) {});
    Run();
    EXPECT_TRUE(keys.SawMessage(kMsgPeriodCountRange)) << keys.All();
  }
  shown.clear();
  {
    // Thirteen Enters, two digits and an Enter are reads 0 to 15, so read 16 is the Esc: the new
    // count has been taken and the form is still up.
    ProbeAt keys("Enter*13 \"13\" Enter Esc Enter", 16, grab);
    Run();
    EXPECT_EQ(shown[27], "");
    EXPECT_EQ(shown[92], "O");
    EXPECT_EQ(shown[105], "O");
  }
  // An entry missing from the map reads as empty text, so the checks for "N\A" also prove that the
  // probe ran.
  shown.clear();
  {
    ProbeAt keys("Enter*13 \"10\" Enter Esc Enter", 16, grab);
    Run();
    for (int f : {25, 26}) EXPECT_EQ(shown[f], "N\\A") << f;
    // Rows 11 and 12, with i of 10 and 11: 28 + 20 = 48 up to 51, and 54 + 20 = 74 up to 77.
    for (int f : {48, 49, 50, 51, 74, 75, 76, 77}) EXPECT_EQ(shown[f], "") << f;
  }
  PeriodsRec stored{};
  ASSERT_TRUE(Stored(kPrefKeyPeriods, &stored));
  EXPECT_EQ(stored.periodCount, 0) << "nothing was saved";
}

TEST_F(CompanyCommand, AnotherStationCannotOpenItWhileItIsOpen) {
  Peer holder([](Peer& p) {
    HoldingKeys keys(p);
    return Run() == 0 ? 0 : 1;
  });
  // The holder must have the screen open before this side tries it. Reports are cleared after
  // that, so a lock reported below comes from this side's attempt.
  ASSERT_EQ(holder.Recv(), 'W');
  corefiles::Reports().clear();
  ScreenRecorder keys("Enter Enter Esc Enter");
  Run();
  EXPECT_TRUE(ReportedOn(nx::kRecordLocked, "ZORGNRL") || ReportedOn(nx::kFileLocked, "ZORGNRL")) << keys.All();
  EXPECT_FALSE(keys.Saw("Number of periods")) << keys.All();
  // The holder waits for this before it ends, so it has to come before Join().
  holder.Send('Q');
  EXPECT_EQ(holder.Join(), 0);
}

}  // namespace filemenu_companyinfo_test
