// The user-defined field settings screen: the four label records through the
// label manager, written in order and stopping at the first failure.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/udflabels.h"
#include "settings/udfsettings.h"
#include "usersfolder.h"

namespace udfsettings_test {

constexpr int kMsgLeave = 1053;  // the leave question of an entry screen
constexpr int16_t kDiskFull = 18;

const char* const kKeys[4] = {kPrefKeyUDFCustomer, kPrefKeyUDFVendor, kPrefKeyUDFProduct, kPrefKeyUDFService};

class UDFSettings : public users::Company {
 protected:
  void SetUp() override {
    Company::SetUp();
    CKyUDFSMngr::ResetForTests();
    CKyUDFSMngr::SetGrlTableId(kFileGnrl);  // as opening the company does
    ASSERT_TRUE(CKyUDFSMngr::Create());
    ASSERT_TRUE(CKyUDFSMngr::InitializeAll(dir_.c_str()));
    CKyUDFSMngr::Destroy();
  }
  void TearDown() override {
    NxFaultClear();
    CKyUDFSMngr::ResetForTests();
    Company::TearDown();
  }
  // The first text label of entity i as stored.
  static std::string FirstLabel(int i) {
    TagUDFSettings r{};
    EXPECT_TRUE(Stored(kKeys[i], &r));
    std::string text(r.textLabels[0], strnlen(r.textLabels[0], sizeof r.textLabels[0]));
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  // Types a label into the first field of each block, then F10.
  static std::string Script() {
    std::string s;
    for (int i = 0; i < 4; ++i) {
      s += "\"L" + std::to_string(i) + "\" ";
      if (i < 3)
        for (int k = 0; k < 12; ++k) s += "Enter ";
    }
    return s + "F10";
  }
};

// Two pages on the window: customers and vendors, then products and
// services by PgDn or by moving on from the last vendor label.
TEST_F(UDFSettings, TheProductAndServiceLabelsAreOnASecondPage) {
  for (const char* turn : {"PgDn", "Down*24"}) {
    SCOPED_TRACE(turn);
    ScreenRecorder keys(std::string(turn) + " \"P1\" F10");
    EXPECT_EQ(EditUDFSettings(), 1);
    ASSERT_GE(keys.Waits(), 2u);
    const std::string first = keys.Seen().front(), last = keys.Seen().back();
    EXPECT_NE(first.find("Customers"), std::string::npos) << first;
    EXPECT_EQ(first.find("Products"), std::string::npos) << first;
    EXPECT_NE(last.find("Products"), std::string::npos) << last;
    EXPECT_NE(last.find("Services"), std::string::npos) << last;
    EXPECT_EQ(FirstLabel(2), "P1") << "typed into the first product label";
  }
}

TEST_F(UDFSettings, AFailingUpdateKeepsTheRecordsBeforeItAndTheFormOpen) {
  // No failure writes all four; a failure at the nth write keeps the ones
  // before it and leaves the rest, which shows the order of the writes.
  for (int failAt = 0; failAt <= 4; ++failAt) {
    SCOPED_TRACE("failing write " + std::to_string(failAt));
    std::vector<std::string> before;
    for (int i = 0; i < 4; ++i) before.push_back(FirstLabel(i));
    if (failAt) {
      ASSERT_EQ(NxFaultSet("ZORGNRL.DB", nx::kFaultWrite, failAt, kDiskFull), 0);
    }
    {
      ScreenRecorder keys(Script() + " Esc \"Y\"");
      EXPECT_EQ(EditUDFSettings(), 1);
      if (failAt) {
        EXPECT_TRUE(keys.SawMessage(kMsgLeave)) << "the form stays open after F10";
      }
    }
    NxFaultClear();
    for (int i = 0; i < 4; ++i) {
      const bool written = failAt == 0 || i < failAt - 1;
      EXPECT_EQ(FirstLabel(i), written ? "L" + std::to_string(i) : before[i]) << "entity " << i;
    }
    // Back to the defaults for the next round.
    CKyUDFSMngr::ResetForTests();
    CKyUDFSMngr::SetGrlTableId(kFileGnrl);
    ASSERT_TRUE(CKyUDFSMngr::Create());
    for (int i = 0; i < 4; ++i) {
      TagUDFSettings r{};
      ASSERT_TRUE(Stored(kKeys[i], &r));
      std::memset(r.textLabels[0], 0, sizeof r.textLabels[0]);
      std::memcpy(r.textLabels[0], before[i].data(), before[i].size());
      Put(r);
    }
    CKyUDFSMngr::Destroy();
    CKyUDFSMngr::ResetForTests();
    CKyUDFSMngr::SetGrlTableId(kFileGnrl);
  }
}

TEST_F(UDFSettings, ALabelTakesThirtyCharacters) {
  ScreenRecorder keys("\"" + std::string(29, 'A') + "BC\" F10");
  EXPECT_EQ(EditUDFSettings(), 1);
  EXPECT_EQ(FirstLabel(0), std::string(29, 'A') + "B");
}

}  // namespace udfsettings_test
