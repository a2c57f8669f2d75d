/*
 * Checks money arithmetic on doubles: rounding to a number of decimals, and the zero, sign,
 * comparison, product and division helpers beside it. The expected results are those of decimal
 * arithmetic, so a double just under a half still rounds away from zero. Rounded results are
 * compared for exact equality, so they must be the very double the decimal literal gives.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "panelkit/util.h"

namespace {

// 1.005 is stored slightly below its written value yet must give 1.01, while 0.0049999 must still
// give 0: the rounding may absorb binary error but no written digit. Doubles near 1e16 lie 2
// apart, so that one comes back unchanged.
TEST(Amounts, RoundsHalfAwayFromZeroAsWritten) {
  struct Case { double value; int decimals; double expected; } cases[] = {
      {1.005, 2, 1.01},     {2.675, 2, 2.68},     {-0.125, 2, -0.13},      {0.125, 2, 0.13},
      {1.015, 2, 1.02},     {-1.005, 2, -1.01},   {0.005, 2, 0.01},        {-0.005, 2, -0.01},
      {0.0049999, 2, 0.0},  {1.2349999, 2, 1.23}, {1.2351, 2, 1.24},       {2.5, 0, 3.0},
      {-2.5, 0, -3.0},      {1.00005, 4, 1.0001}, {-1.00005, 4, -1.0001},  {2.00015, 4, 2.0002},
      {123456789.125, 2, 123456789.13},          {-98765.435, 2, -98765.44}, {0.1 + 0.2, 2, 0.3},
      {1e16, 2, 1e16},      {0.0, 2, 0.0},        {1234.5678, 3, 1234.568},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PkRound(c.value, c.decimals), c.expected) << c.value << " at " << c.decimals;
  // EXPECT_EQ takes -0.0 and 0.0 as equal, so only the sign bit would show a minus zero.
  EXPECT_FALSE(std::signbit(PkRound(-0.001, 2)));
  EXPECT_TRUE(std::isnan(PkRound(NAN, 2)));
}

TEST(Amounts, EveryHalfCentRoundsAway) {
  // i / 1000 for every i ending in 5 is a half cent: it must round as decimal
  // arithmetic does, whatever its binary value.
  for (int i = -300005; i <= 300005; i += 10) {
    const double value = i / 1000.0;
    // Whole-number arithmetic gives the expectation: i = -1005 makes (1005 + 5) / 10 = 101 cents,
    // so -1.005 must become -1.01.
    const long cents = (std::labs(i) + 5) / 10;
    const double expected = (i < 0 ? -cents : cents) / 100.0;
    ASSERT_EQ(PkRound(value, 2), expected) << value;
  }
  // And tenth-of-a-cent costs at 4 decimals.
  for (int i = -200005; i <= 200005; i += 10) {
    const double value = i / 100000.0;
    const long units = (std::labs(i) + 5) / 10;
    ASSERT_EQ(PkRound(value, 4), (i < 0 ? -units : units) / 10000.0) << value;
  }
}

TEST(Amounts, ZeroTestAndComparisonAfterRounding) {
  struct Zero { double value; int decimals; bool zero; } zeros[] = {
      {0.004, 2, true},  {0.005, 2, false},  {-0.004, 2, true}, {-0.005, 2, false}, {1e-12, 2, true},
      {0.00004, 4, true}, {0.00005, 4, false}, {0.1 + 0.2 - 0.3, 2, true},
  };
  for (const auto& z : zeros) EXPECT_EQ(PkIsZero(z.value, z.decimals), z.zero) << z.value;

  // Each side is rounded before comparing: -0.004 and 0.004 both become 0 and are equal, though
  // their difference, 0.008, would round to 0.01.
  struct Cmp { double a, b; int result; } cmps[] = {
      {1.004, 1.0, 0}, {1.005, 1.0, 1}, {-1.005, -1.0, -1}, {0.1 + 0.2, 0.3, 0}, {2.675, 2.68, 0},
      {10.0, 10.01, -1}, {-0.004, 0.004, 0},
  };
  for (const auto& c : cmps) EXPECT_EQ(PkCompare(c.a, c.b), c.result) << c.a << " vs " << c.b;
  EXPECT_TRUE(PkEqual(19.999, 20.0));
  EXPECT_FALSE(PkEqual(19.994, 20.0));
  EXPECT_EQ(PkCompare(1.00004, 1.0, 4), 0);
  EXPECT_EQ(PkCompare(1.00005, 1.0, 4), 1);
}

TEST(Amounts, ProductAndSignTests) {
  EXPECT_EQ(PkProduct(0.7, 1.5), 1.05);  // 1.0499999999999998 in binary
  EXPECT_EQ(PkProduct(1.15, 3), 3.45);
  EXPECT_EQ(PkProduct(-2.5, 0.333), -0.83);
  EXPECT_EQ(PkProduct(12.3456, 2, 4), 24.6912);
  EXPECT_TRUE(PkIsNegative(-0.005));
  EXPECT_FALSE(PkIsNegative(-0.004));
  EXPECT_TRUE(PkIsPositive(0.005));
  EXPECT_FALSE(PkIsPositive(0.004));
  EXPECT_FALSE(PkIsPositive(0.0) || PkIsNegative(0.0));
}

// A zero divisor gives 0.0, not the infinity of plain double division.
TEST(Amounts, SafeDivision) {
  EXPECT_EQ(PkDivide(1.0, 0.0), 0.0);
  EXPECT_EQ(PkDivide(-5.0, 0.0), 0.0);
  EXPECT_EQ(PkDivide(10.0, 4.0), 2.5);
  EXPECT_EQ(PkDivide(0.0, 3.0), 0.0);
}

}  // namespace
