// Quantities shown and typed through a units factor.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "panelkit/text.h"
#include "panelkit/util.h"

namespace {

// Sizes the units part for its largest remainder: a factor of 12 gives 11 and two digits, a factor
// of 10 gives 9 and one.
int DigitsOf(int n) {
  int d = 1;
  while (n >= 10 && d < 10) n /= 10, ++d;
  return d;
}

// printf's "%*s", cut to the buffer.
void RightAlign(const char* s, int width, char* out, size_t size) {
  if (!out || !size) return;
  const size_t n = std::strlen(s);
  const bool left = width < 0;
  // Widened before negation, because the lowest int has no positive counterpart.
  const size_t w = left ? size_t(-(long long)width) : size_t(width);
  const size_t pad = w > n ? w - n : 0;
  std::string text;
  text.reserve(n + pad);
  if (!left) text.append(pad, ' ');
  text.append(s, n);
  if (left) text.append(pad, ' ');
  // The cut drops the right end, so an overlong number keeps its leading digits; one byte stays
  // for the NUL.
  const size_t len = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), len);
  out[len] = 0;
}

}  // namespace

char* PkQtyFormat(double units, int factor, const char* picture, char* out, size_t size, int mode) {
  if (!out || !size) return out;
  PkPicture pic;
  PkPictureParse(picture, &pic);
  const int decimals = pic.kind == kPkPicReal || pic.kind == kPkPicQuantity ? pic.decimals : 4;
  char buf[128];
  if (factor < 2 || mode == 1) {
    const double measures = PkDivide(units, factor < 1 ? 1 : factor);
    PkNumberFormat(measures, decimals, 0, buf, sizeof buf);
  } else {
    // Single units are whole in the fraction form.
    const double whole = PkRound(units, 0);
    // Sizes the cast to long long might not hold, infinity included, take the decimal form
    // instead.
    if (std::fabs(whole) >= 1e17) {
      PkNumberFormat(PkDivide(units, factor), decimals, 0, buf, sizeof buf);
    } else {
      const long long n = std::llabs(static_cast<long long>(whole));
      // With a factor of 12, -30 units give n = 30 and the text "-2.06". The sign is written apart
      // because -5 units have a whole part of 0, which would lose it; they read "-0.05".
      std::snprintf(buf, sizeof buf, "%s%lld.%0*lld", whole < 0 ? "-" : "", n / factor, DigitsOf(factor - 1),
                    n % factor);
    }
  }
  RightAlign(buf, pic.width, out, size);
  return out;
}

int PkQtyParse(const char* text, int factor, double* units, int mode) {
  // Cleared first, so bad text leaves 0 behind as blank text does.
  if (units) *units = 0;
  if (factor < 2 || mode == 1) {
    double measures;
    if (PkNumberParse(text, &measures) != 0) return kPkQtyBadText;
    if (units) *units = measures * (factor < 1 ? 1 : factor);
    return kPkQtyOk;
  }
  if (!text) return kPkQtyOk;
  const char* p = text;
  while (*p == ' ') ++p;
  if (!*p) return kPkQtyOk;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long double measures = 0, left = 0;
  int digits = 0, measureDigits = 0;
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p, ++digits, ++measureDigits)
    measures = measures * 10 + (*p - '0');
  if (*p == '.') {
    ++p;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p, ++digits) left = left * 10 + (*p - '0');
  }
  while (*p == ' ') ++p;
  // Digits on one side of the point are enough: ".5" is 5 units and "3." is 3 measures.
  if (*p || !digits || measureDigits > 15) return kPkQtyBadText;
  // The digits after the point count units and are no decimal fraction. With a factor of 12, "2.6"
  // is 2 * 12 + 6 = 30 units, while "2.60" asks for 60 loose units and is refused.
  if (left >= factor) return kPkQtyUnitsTooBig;
  const double total = static_cast<double>(measures * factor + left);
  if (units) *units = negative ? -total : total;
  return kPkQtyOk;
}
