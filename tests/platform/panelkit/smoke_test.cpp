// The run-time as a program first meets it through the shared library: a
// window drawn on the one screen, keys read from the installed front end, and
// the previous front end back once that one goes, and never one that is gone.
#include <gtest/gtest.h>

#include <memory>

#include "panelkit/frontend.h"
#include "panelkit/keys.h"
#include "panelkit/panelkit.h"

TEST(PanelkitSmoke, AWindowShowsOnTheScreenAndKeysComeFromTheFrontEnd) {
  PkFrontEnd* before = PkFrontEndGet();
  {
    PkHeadless keys("\"a\" Enter");
    EXPECT_EQ(PkFrontEndGet(), &keys);
    PkWindowBlock window{};
    ASSERT_EQ(PkWindowOpen(&window, 5, 10, 9, 40, kPkFrameSingle, 0, 32, "Smoke"), 0);
    ASSERT_EQ(PkWindowWrite(&window, 2, 2, -1, "Ledger ready"), 0);
    EXPECT_TRUE(PkScreenContains("Ledger ready"));
    EXPECT_EQ(PkScreenRow(7).substr(12, 12), "Ledger ready");  // inside the frame: row 5 + 2, column 10 + 2

    EXPECT_EQ(PkKeyRead(), 'a');
    EXPECT_EQ(PkKeyRead(), kPkKeyEnter);
    EXPECT_EQ(PkKeyRead(), kPkKeyNone);
    EXPECT_TRUE(keys.Dry());

    EXPECT_EQ(PkWindowClose(&window), 0);
    EXPECT_FALSE(PkScreenContains("Ledger ready"));
  }
  EXPECT_EQ(PkFrontEndGet(), before);
  EXPECT_EQ(PkKeyRead(), kPkKeyNone);
}

// Front ends that go in another order than they came never leave the
// run-time holding one that is gone.
TEST(PanelkitSmoke, AFrontEndThatIsGoneIsNeverTheCurrentOne) {
  PkFrontEnd* before = PkFrontEndGet();
  auto first = std::make_unique<PkHeadless>("\"a\"");
  auto second = std::make_unique<PkHeadless>("\"b\"");
  EXPECT_EQ(PkFrontEndGet(), second.get());
  first.reset();  // not the current one: nothing changes
  EXPECT_EQ(PkFrontEndGet(), second.get());
  EXPECT_EQ(PkKeyRead(), 'b');
  second.reset();  // its previous one is gone: none is current
  EXPECT_EQ(PkFrontEndGet(), nullptr);
  EXPECT_EQ(PkKeyRead(), kPkKeyNone);
  PkScreenFlush();

  struct Plain : PkFrontEnd {
    int32_t ReadKey() override { return 'p'; }
  };
  {
    Plain plain;
    PkFrontEndSet(&plain);
    EXPECT_EQ(PkKeyRead(), 'p');
  }
  EXPECT_EQ(PkFrontEndGet(), nullptr) << "a front end that set itself is taken away when it goes";
  PkFrontEndSet(before);
}
