// The line maker both assembly screens share: available, short and left on
// hand by direction, the cost by the costing option, the amount moved and
// what each line holds on the committed quantity.
#include "memberbytes.h"
#include "core/codekeys.h"
#include "posting/assembly/assembly_lines.h"

#include <gtest/gtest.h>

#include <cstring>

namespace assembly_lines_test {

// The three costs differ so that a row's amount shows which one it took. Each is the price of a
// buying measure, which holds as many single units as the fraction says.
TagProduct Component(double onHand, double committed, int16_t fraction = 1) {
  TagProduct p{};
  ItemCodeForm(p.code, "C");
  p.quantityOnHand = onHand;
  p.quantityCommitted = committed;
  p.buyFraction = fraction;
  p.averageCost = 2.00;
  p.standardCost = 3.00;
  p.lastCost = 4.00;
  return p;
}

// One unit to the measure, so a service row's amount is its quantity times 5.00: the retail price
// stands as the cost.
ServiceRec Labour() {
  ServiceRec s{};
  ItemCodeForm(s.code, "S");
  s.unitsCount = 1;
  s.retailPrice = 5.00;
  return s;
}

// Only the code and the need are set; AssmRowProduct or AssmRowService works the other figures out
// from them.
AssmTranRow Row(double needed) {
  AssmTranRow r;
  std::strcpy(r.code, "C");
  r.needed = needed;
  return r;
}

TEST(AssmLines, AssemblingThreeTakesWhatIsThereAndCountsTheRestShort) {
  AssmTranRow c = Row(3 * 3.0);
  // Available is 10 - 4 = 6 against a need of 9, so 3 are short and nothing is left on hand. The
  // amount covers only the 6 that move: 6 x 2.00 = 12.00.
  AssmRowProduct(Component(10, 4), 0, 'A', 'A', &c);
  EXPECT_DOUBLE_EQ(c.available, 6);
  EXPECT_DOUBLE_EQ(c.needed, 9);
  EXPECT_DOUBLE_EQ(c.shortQty, 3);
  EXPECT_DOUBLE_EQ(c.newOnHand, 0);
  EXPECT_DOUBLE_EQ(AssmRowAmount(c, 'A'), 12.00);
  // kUsed holds the need less the short quantity, 9 - 3 = 6, while kNeeded holds all 9.
  EXPECT_DOUBLE_EQ(AssmRowReservation(c, 'A', AssmReserve::kUsed), 6);
  EXPECT_DOUBLE_EQ(AssmRowReservation(c, 'A', AssmReserve::kNeeded), 9);

  AssmTranRow s = Row(3 * 1.0);
  // A service has no stock to run out of: available equals the need, nothing is short, and neither
  // reserve mode holds anything.
  AssmRowService(Labour(), &s);
  EXPECT_DOUBLE_EQ(s.available, 3);
  EXPECT_DOUBLE_EQ(s.shortQty, 0);
  EXPECT_DOUBLE_EQ(s.newOnHand, 0);
  EXPECT_DOUBLE_EQ(AssmRowAmount(s, 'A'), 15.00);
  EXPECT_DOUBLE_EQ(AssmRowReservation(s, 'A', AssmReserve::kUsed), 0);
  EXPECT_DOUBLE_EQ(AssmRowReservation(s, 'A', AssmReserve::kNeeded), 0);

  // The stored line carries the figures, the amount and the direction.
  char number[kAssmTranNumberSize];
  AssmTranNumberForm("7", number);
  TagAssmDetail line{};
  AssmLineFromRow(c, number, 'A', &line);
  EXPECT_STREQ(line.TranNumber, number);
  EXPECT_EQ(MemberBytes(line.ComponentCode), ItemCodeBytes("C"));
  EXPECT_EQ(line.Direction, 'A');
  EXPECT_EQ(line.ShortOverride, 'N');
  EXPECT_DOUBLE_EQ(line.AmountShifted, 12.00);
  // Worked out from the stored line alone, the reservation must equal the row's, 6.
  EXPECT_DOUBLE_EQ(AssmLineReservation(line, AssmReserve::kUsed), 6);
}

TEST(AssmLines, DisassemblingAddsToOnHandAndHoldsNothingOnComponents) {
  AssmTranRow c = Row(9);
  AssmRowProduct(Component(10, 4), 0, 'D', 'A', &c);
  // Counted from the available 6 and not from the 10 on hand: 6 + 9 = 15.
  EXPECT_DOUBLE_EQ(c.newOnHand, 15);
  EXPECT_DOUBLE_EQ(c.shortQty, 0);
  EXPECT_DOUBLE_EQ(AssmRowAmount(c, 'D'), 18.00) << "the whole need at 2.00";
  EXPECT_DOUBLE_EQ(AssmRowReservation(c, 'D', AssmReserve::kUsed), 0);
}

TEST(AssmLines, AvailableNeverBelowZeroAndOwnReservationCountsBack) {
  AssmTranRow c = Row(2);
  // 3 - 5 would be -2, which counts as 0, so the whole need is short and no amount moves.
  AssmRowProduct(Component(3, 5), 0, 'A', 'A', &c);
  EXPECT_DOUBLE_EQ(c.available, 0);
  EXPECT_DOUBLE_EQ(c.shortQty, 2);
  EXPECT_DOUBLE_EQ(AssmRowAmount(c, 'A'), 0);
  // A stored transaction that holds 6 of the 10 committed sees them as its own.
  AssmTranRow again = Row(9);
  // The second argument is added back to what is free: 10 - 10 + 6 = 6, which leaves 3 of the 9
  // short.
  AssmRowProduct(Component(10, 10), 6, 'A', 'A', &again);
  EXPECT_DOUBLE_EQ(again.available, 6);
  EXPECT_DOUBLE_EQ(again.shortQty, 3);
}

TEST(AssmLines, CostingOptionPicksTheCostPerSingleUnit) {
  const struct {
    char option;
    double amount;  // 4 single units at 12 a measure
  } cases[] = {{'A', 4.00}, {'S', 6.00}, {'L', 8.00}, {'X', 4.00}, {0, 4.00}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    AssmTranRow r = Row(4);
    // With two units to the measure, 4 units are 2 measures: 2 x 2.00, 3.00 or 4.00 by option. An
    // unknown or empty option falls back to the average cost.
    AssmRowProduct(Component(100, 0, 2), 0, 'A', c.option, &r);
    EXPECT_EQ(r.fraction, 2);
    EXPECT_DOUBLE_EQ(AssmRowAmount(r, 'A'), c.amount);
  }
}

TEST(AssmLines, UnitsPerMeasureOfZeroOrLessCountAsOne) {
  for (int16_t fraction : {0, -3}) {
    AssmTranRow r = Row(5);
    // Counted as one unit to the measure, 5 x 2.00 gives 10.00; a fraction of 0 used as it stands
    // would divide by zero.
    AssmRowProduct(Component(100, 0, fraction), 0, 'A', 'A', &r);
    EXPECT_EQ(r.fraction, 1);
    EXPECT_DOUBLE_EQ(AssmRowAmount(r, 'A'), 10.00);
    ServiceRec s = Labour();
    s.unitsCount = fraction;
    AssmTranRow v = Row(2);
    AssmRowService(s, &v);
    EXPECT_DOUBLE_EQ(AssmRowAmount(v, 'A'), 10.00);
  }
  EXPECT_EQ(AssmFraction(0), 1);
  EXPECT_EQ(AssmFraction(12), 12);
}

TEST(AssmLines, AmountRoundsToCents) {
  AssmTranRow r = Row(1);
  TagProduct p = Component(10, 0, 3);
  p.averageCost = 1.00;
  // One unit of a measure of three at 1.00 costs 0.3333, kept as 0.33.
  AssmRowProduct(p, 0, 'A', 'A', &r);
  EXPECT_DOUBLE_EQ(AssmRowAmount(r, 'A'), 0.33);
}

TEST(AssmLines, NumbersTakeTheirStoredForm) {
  char n[kAssmTranNumberSize];
  // Outer blanks are dropped and the number is right-aligned in ten characters; a longer one keeps
  // its first ten.
  AssmTranNumberForm(" 12 ", n);
  EXPECT_STREQ(n, "        12");
  AssmTranNumberForm("123456789012", n);
  EXPECT_STREQ(n, "1234567890");
}

}  // namespace assembly_lines_test
