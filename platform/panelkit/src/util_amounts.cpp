// Amount rounding, zero test and comparison.
//
// A double such as 1.005 is stored as 1.00499999999999989...; rounding the
// binary value would give 1.00 where a person expects 1.01. Values are
// therefore rounded as the decimal number they were meant to be: the value
// read to 15 significant digits (the precision a double keeps for any decimal
// text), then rounded half away from zero. Only values near a tie take the
// decimal-text path; the rest are decided directly from the scaled value.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "panelkit/util.h"

namespace {

constexpr double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// Rounds |value| at `decimals` through its 15-significant-digit decimal text.
double RoundDecimalText(double magnitude, int decimals) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", magnitude);  // d.dddddddddddddde+XX
  char digits[16];
  digits[0] = buf[0];
  std::memcpy(digits + 1, buf + 2, 14);
  const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  const int keep = exponent + 1 + decimals;  // significant digits that stay
  if (keep >= 15) return magnitude;
  if (keep < 0) return 0.0;
  if (keep == 0) return digits[0] >= '5' ? 1.0 / kPow10[decimals] : 0.0;
  // Integer formed by the kept digits, plus one when the next digit is 5 or more.
  long long n = 0;
  for (int i = 0; i < keep; ++i) n = n * 10 + (digits[i] - '0');
  if (digits[keep] >= '5') ++n;
  // n * 10^(exponent + 1 - keep) = n / 10^decimals
  char out[48];
  std::snprintf(out, sizeof out, "%llde%d", n, exponent + 1 - keep);
  return std::strtod(out, nullptr);
}

}  // namespace

double PkRound(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  if (decimals < 0) decimals = 0;
  if (decimals > 9) decimals = 9;
  const double p = kPow10[decimals];
  const double magnitude = std::fabs(value);
  const double scaled = magnitude * p;
  if (scaled >= 1e15) return value;  // no digits left below the rounding place
  const double whole = std::floor(scaled);
  const double frac = scaled - whole;
  double r;
  if (std::fabs(frac - 0.5) > 1e-6 + scaled * 1e-13)
    r = (frac > 0.5 ? whole + 1 : whole) / p;
  else
    r = RoundDecimalText(magnitude, decimals);
  // Never a negative zero: it would print as "-0.00".
  return r == 0.0 ? 0.0 : (value < 0 ? -r : r);
}

bool PkIsZero(double value, int decimals) { return PkRound(value, decimals) == 0.0; }

int PkCompare(double a, double b, int decimals) {
  const double ra = PkRound(a, decimals), rb = PkRound(b, decimals);
  return ra < rb ? -1 : ra > rb ? 1 : 0;
}

double PkDivide(double a, double b) { return b == 0.0 ? 0.0 : a / b; }

double PkProduct(double a, double b, int decimals) { return PkRound(a * b, decimals); }
