// The product set-up of vantrel from its menus, as a new user takes it on
// the sample company: Setup > Product Defaults, a fraction changed and
// saved; Edit > Price Breaks, a break of three levels entered, the screen
// left, opened again and the break found with F5.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hostprog.h"
#include "nexdb/nexdb.h"
#include "records/defaultspref_record.h"
#include "records/pricebreak_record.h"
#include "run.h"

namespace productsetuptest {

class ProductSetup : public hostprog::CompanyTest {
 protected:
  ProductSetup() : CompanyTest("productsetup") {}
  std::string Keys(const std::string& script) {
    const testrun::Result r = testrun::Run({Vantrel(), "--keys", script, company_});
    EXPECT_EQ(r.exitCode, 0) << script << "\n" << r.err;
    return r.out;
  }
  bool StoredDefaults(DefaultsPref* out) {
    FileHandle h;
    EXPECT_EQ(h.OpenPath((company_ + "/ZORGNRL.DB").c_str()), 0);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, kPrefKeyDefaults, sizeof kPrefKeyDefaults);
    return h.get() && NxRead(nx::kOpGetEqual, h.get(), key, out, sizeof *out) == 0;
  }
};

TEST_F(ProductSetup, ASellFractionChangedAndSavedFromTheSetupMenu) {
  // The sell fraction is the ninth field.
  const std::string out = Keys("Alt+S \"p\" Enter*8 \"12\" F10");
  EXPECT_EQ(out.find(" Product Defaults "), std::string::npos) << "the save closes the screen\n" << out;
  DefaultsPref d{};
  ASSERT_TRUE(StoredDefaults(&d));
  EXPECT_EQ(d.product.sellFraction, 12);
  EXPECT_EQ(d.product.buyFraction, 1);

  // Opened again, the screen shows what was saved.
  EXPECT_NE(Keys("Alt+S \"p\"").find("Fraction:   12"), std::string::npos);
}

TEST_F(ProductSetup, ABreakOfThreeLevelsEnteredLeftAndFoundAgainWithF5) {
  Keys("Alt+E \"r\" \"PB3\" Enter \"Three tiers\" Enter Enter Enter "
       "\"10\" Enter \"1\" Enter \"20\" Enter \"2\" Enter \"50\" Enter \"3\" Enter F10 Esc");
  const std::vector<PriceBreakRec> breaks = All<PriceBreakRec>("ZORPRBK.DB");
  ASSERT_EQ(breaks.size(), 1u);
  EXPECT_STREQ(breaks[0].code, "PB3  ");
  EXPECT_EQ(breaks[0].kind, kBreakQuantity);
  const int32_t quantities[kPriceBreakLevels] = {10, 20, 50, 0, 0};
  for (int i = 0; i < kPriceBreakLevels; ++i) EXPECT_EQ(breaks[0].levels[i].quantity, quantities[i]) << i;
  EXPECT_FLOAT_EQ(breaks[0].levels[2].value, 3);

  // A new session: F5 lists the break, Enter shows it on the screen.
  const std::string list = Keys("Alt+E \"r\" F5");
  EXPECT_NE(list.find("PB3   Three tiers"), std::string::npos) << list;
  const std::string shown = Keys("Alt+E \"r\" F5 Enter");
  for (const char* text : {"Code: PB3", "Three tiers", "      50       3.000"})
    EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;
}

// The same in a terminal, key by key as a user types them.
TEST_F(ProductSetup, APriceBreakInATerminal) {
  testrun::Tmux tmux;
  if (!tmux.Available()) GTEST_SKIP() << "tmux is not installed";
  ASSERT_TRUE(tmux.Start(80, 25, prog_ + "/vantrel '" + company_ + "'; echo EXIT=$?; exec sleep 30"));
  ASSERT_TRUE(tmux.WaitFor("Company: " + company_)) << tmux.Pane();
  tmux.Send("M-e");
  ASSERT_TRUE(tmux.WaitFor("Price Breaks...")) << tmux.Pane();
  tmux.Send("r");
  ASSERT_TRUE(tmux.WaitFor("Rounding:")) << tmux.Pane();
  for (const char* k : {"PB3", "Enter", "Three tiers", "Enter", "Enter", "Enter", "10", "Enter", "1", "Enter", "20",
                        "Enter", "2", "Enter", "50", "Enter", "3", "Enter"})
    tmux.Send(k);
  ASSERT_TRUE(tmux.WaitFor("      50       3.000")) << tmux.Pane();
  tmux.Send("F10");
  ASSERT_TRUE(tmux.WaitGone("Three tiers")) << "the form starts over once the save is done\n" << tmux.Pane();
  tmux.Send("Escape");
  // At the menus the key line gives way to the company's folder.
  ASSERT_TRUE(tmux.WaitFor("Company: " + company_)) << tmux.Pane();

  tmux.Send("M-e");
  ASSERT_TRUE(tmux.WaitFor("Price Breaks...")) << tmux.Pane();
  tmux.Send("r");
  ASSERT_TRUE(tmux.WaitFor("Rounding:")) << tmux.Pane();
  tmux.Send("F5");
  ASSERT_TRUE(tmux.WaitFor("PB3   Three tiers")) << tmux.Pane();
  tmux.Send("Enter");
  ASSERT_TRUE(tmux.WaitFor("      20       2.000")) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Leave this screen without saving?")) << tmux.Pane();
  tmux.Send("y");
  ASSERT_TRUE(tmux.WaitFor("Company: " + company_)) << tmux.Pane();
  tmux.Send("Escape");
  ASSERT_TRUE(tmux.WaitFor("Leave Vantrel?")) << tmux.Pane();
  tmux.Send("y");
  EXPECT_TRUE(tmux.WaitFor("EXIT=0")) << tmux.Pane();
  EXPECT_EQ(All<PriceBreakRec>("ZORPRBK.DB").size(), 1u);
}

}  // namespace productsetuptest
