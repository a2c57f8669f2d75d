// The general journal's header, the check-printing, deposit-slip and
// reconciliation screens laid out over
// their windows, as the other screens are (tests/base/maint/screenlayout_test.cpp).
#include <gtest/gtest.h>

#include <tuple>

#include "inventory/assembly_screen.h"
#include "layoutcheck.h"
#include "ledger/autopay_screen.h"
#include "ledger/check_print.h"
#include "ledger/cash_adjustment_screen.h"
#include "ledger/cash_tran_screen.h"
#include "ledger/bank_recon_screen.h"
#include "ledger/check_print.h"
#include "ledger/deposit_slip.h"
#include "ledger/gltran_screen.h"
#include "ledger/recurjournal_gen.h"
#include "ledger/recurjournal_screen.h"
#include "ledger/recurring_check_gen.h"
#include "ledger/recpay_screen.h"

// Passing means an empty list: ScreenOffences returns one string per layout problem, and
// OffenceLines prints them all when the expectation fails. The window is given as top, left,
// bottom, right, so 1, 0, 23, 79 is rows 1 to 23 and columns 0 to 79. These are literals, so they
// have to be changed by hand if the screen's window changes.
TEST(GLTranScreenLayout, NoFieldOverlapsAnotherOrLeavesItsWindow) {
  const PkScreenResources res = SourceScreens();
  const std::vector<std::string> offences =
      ScreenOffences(res, "RSGLTran", 1, 0, 23, 79, kPkFrameSingle, FieldTableOf(GLTranFieldTable()));
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

TEST(CheckPrintScreenLayout, NoFieldOverlapsAnotherOrLeavesItsWindow) {
  const PkScreenResources res = SourceScreens();
  // The braced list compiles only while both tuples deduce to the same type, so a third screen
  // needs a name, bottom row and table of matching types. The tables go in by address, which
  // avoids copying them but relies on each function returning a reference to a table that outlives
  // the loop.
  for (const auto& [layout, bottom, table] :
       {std::tuple{kCheckPrintScreenName, kCheckPrintWindowBottom, &CheckPrintFieldTable()},
        std::tuple{kCheckOnlineScreenName, kCheckOnlineWindowBottom, &CheckOnlineFieldTable()}}) {
    // Both screens share top, left and right; only the bottom row comes from the tuple.
    const std::vector<std::string> offences = ScreenOffences(res, layout, kCheckWindowTop, kCheckWindowLeft, bottom,
                                                             kCheckWindowRight, kPkFrameDouble, FieldTableOf(*table));
    // The layout name goes into the message because two screens pass through this one expectation.
    EXPECT_TRUE(offences.empty()) << layout << "\n" << OffenceLines(offences);
  }
}

// Four layouts feed one list that is tested once at the end, so a problem in the first does not
// hide those in the others. Each call sees a single layout and window, so fields of two different
// windows are never compared with each other.
TEST(RecurringScreensLayout, NoFieldOverlapsAnotherOrLeavesItsWindow) {
  const PkScreenResources res = SourceScreens();
  std::vector<std::string> offences =
      ScreenOffences(res, "RSGLRecurTran", 1, 0, kPkLastWindowRow, 79, kPkFrameSingle, FieldTableOf(GLRecurFieldTable()));
  const std::vector<std::string> generation =
      ScreenOffences(res, "RSGenRecurGL", 5, 20, 10, 59, kPkFrameDouble, FieldTableOf(GenRecurGLFieldTable()));
  offences.insert(offences.end(), generation.begin(), generation.end());
  // Both calls run before the first pass of the loop, and their results live until it ends, so
  // binding them by reference is sound.
  for (const auto& more :
       {ScreenOffences(res, kRecurCheckGenLayout, 5, 21, 15, 77, kPkFrameDouble, FieldTableOf(RecurCheckGenFieldTable())),
        ScreenOffences(res, kRecurCheckNoLayout, 5, 10, 16, 79, kPkFrameDouble, FieldTableOf(RecurCheckNoFieldTable()))})
    offences.insert(offences.end(), more.begin(), more.end());
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

TEST(CashTranScreenLayout, NoHeaderFieldOverlapsAnotherOrLeavesItsWindow) {
  const PkScreenResources res = SourceScreens();
  // Each layout is paired with the kind that selects its header table. A wrong pairing would
  // measure one screen's fields against another's layout.
  const std::pair<const char*, char> screens[] = {{"RSCashCheckEntry", kCashKindCheck},
                                                  {"RSCashDepositEntry", kCashKindDeposit},
                                                  {"RSCashRecurCheck", kCashKindRecurring}};
  for (const auto& [layout, kind] : screens) {
    const std::vector<std::string> offences =
        ScreenOffences(res, layout, 1, 0, kPkLastWindowRow, 79, kPkFrameSingle, CashTranHeaderTable(kind));
    EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
  }
}

TEST(CashAdjScreenLayout, NoHeaderFieldOverlapsAnotherOrLeavesItsWindow) {
  const PkScreenResources res = SourceScreens();
  const std::vector<std::string> offences =
      ScreenOffences(res, kCashAdjLayout, 1, 0, kPkLastWindowRow, 79, kPkFrameSingle, CashAdjHeaderTable());
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

TEST(RecPayScreenLayout, NoFieldOverlapsAnotherOrLeavesItsWindow) {
  const PkScreenResources res = SourceScreens();
  // The same flag picks the layout and the field table, so the two cannot get out of step: true
  // checks RSARTran with the receivables fields, false RSAPTran with the others.
  for (bool receivables : {true, false}) {
    const std::vector<std::string> offences = ScreenOffences(res, receivables ? "RSARTran" : "RSAPTran", 1, 0, kPkLastWindowRow, 79,
                                                             kPkFrameSingle, FieldTableOf(RecPayFieldTable(receivables)));
    EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
  }
}

TEST(AutoPayScreensLayout, NoFieldOverlapsAnotherOrLeavesItsWindow) {
  const PkScreenResources res = SourceScreens();
  std::vector<std::string> offences;
  for (const auto& [layout, w, frame, fields] :
       {std::tuple{kAutoPayLayout, kAutoPayWindow, kPkFrameSingle, AutoPayHeaderFields()},
        std::tuple{kAutoPaySelectLayout, kAutoPaySelectWindow, kPkFrameDouble, AutoPaySelectFields()},
        std::tuple{kAutoPayCheckLayout, kAutoPayCheckWindow, kPkFrameDouble, AutoPayCheckFields()}}) {
    // Each window is indexed as top, left, bottom, right, the order ScreenOffences takes;
    // reordering the constants would check the wrong rectangle.
    const std::vector<std::string> found = ScreenOffences(res, layout, w[0], w[1], w[2], w[3], frame, fields);
    offences.insert(offences.end(), found.begin(), found.end());
  }
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

TEST(DepositSlipScreenLayout, NoFieldOverlapsAnotherOrLeavesItsWindow) {
  const PkScreenResources res = SourceScreens();
  // All four edges are named constants, so this check follows the window when they change.
  const std::vector<std::string> offences =
      ScreenOffences(res, kDepSlipScreenName, kDepSlipWindowTop, kDepSlipWindowLeft, kDepSlipWindowBottom,
                     kDepSlipWindowRight, kPkFrameDouble, FieldTableOf(DepSlipFieldTable()));
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

TEST(ReconciliationScreensLayout, NoFieldOverlapsAnotherOrLeavesItsWindow) {
  const PkScreenResources res = SourceScreens();
  // The main window spans columns 0 to 79 from its own top row to the last window row, while the
  // adjustments window below takes all four edges from constants. Each is checked against its own
  // edges, then the findings are joined for one verdict.
  std::vector<std::string> offences = ScreenOffences(res, "RSCashReconcile", kReconWindowTop, 0, kPkLastWindowRow, 79,
                                                     kPkFrameSingle, ReconHeaderFieldTable());
  const std::vector<std::string> adjust =
      ScreenOffences(res, "RSCashAdjustments", kReconAdjustTop, kReconAdjustLeft, kReconAdjustBottom,
                     kReconAdjustRight, kPkFrameSingle, ReconAdjustFieldTable());
  offences.insert(offences.end(), adjust.begin(), adjust.end());
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

TEST(AssemblyTranScreenLayout, NoHeaderFieldOverlapsAnotherOrLeavesItsWindow) {
  const PkScreenResources res = SourceScreens();
  // Only the header's field table is passed, so fields outside that table are not covered by this
  // test.
  const std::vector<std::string> offences = ScreenOffences(res, "RSAMTran", 1, 0, kPkLastWindowRow, 79, kPkFrameSingle,
                                                           FieldTableOf(AssemblyTranFieldTable()));
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}
