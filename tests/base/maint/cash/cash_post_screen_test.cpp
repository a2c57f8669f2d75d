// The cash-posting screen opens over a company ready to post and leaves with
// Esc.
#include "maint/cash/cash_post_screen.h"

#include <gtest/gtest.h>

#include "cash_post_company.h"
#include "screens.h"

namespace cashpostscreen {

class CashPostScreenTest : public cashposttest::CashPost {};

TEST_F(CashPostScreenTest, OpensAndEscLeavesIt) {
  ScreenRecorder screens("Esc");
  CashPostScreen();
  EXPECT_TRUE(screens.Saw("Post Cash Transactions")) << screens.All();
  EXPECT_TRUE(screens.Saw("Purge posted transactions:"));
  EXPECT_EQ(screens.KeysLeft(), 0u);
}

}  // namespace cashpostscreen
