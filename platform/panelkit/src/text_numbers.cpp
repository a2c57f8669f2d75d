// Number formatting and parsing, display pictures and the typed formatter.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "panelkit/text.h"
#include "panelkit/util.h"

namespace {

// Indexed by the number of decimals, so callers must keep that within 0 to 9.
constexpr double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// Cuts to size - 1 and always terminates, unless there is no buffer to write to.
void CopyOut(const char* s, char* out, size_t size) {
  if (!out || !size) return;
  size_t n = std::strlen(s);
  if (n >= size) n = size - 1;
  std::memcpy(out, s, n);
  out[n] = 0;
}

// digits (decimals of them after the point) as printf's fixed form shows them,
// padded to the picture's width; false when the text would not fit.
bool PrintScaled(bool negative, unsigned long long digits, int decimals, const PkPicture& pic, char* buf,
                 size_t size) {
  // Filled from the end backwards, lowest digit first. With at most 9 decimals, the longest result
  // is 20 digits and a point, which fits.
  char body[32];
  char* end = body + sizeof body;
  char* p = end;
  // Emits exactly the asked decimals, zeros included: digits 5 with 2 decimals gives "05" here,
  // then the point, and the loop below adds the leading 0 for "0.05".
  for (int i = 0; i < decimals; ++i, digits /= 10) *--p = char('0' + digits % 10);
  if (decimals > 0) *--p = '.';
  do {
    *--p = char('0' + digits % 10);
    digits /= 10;
  } while (digits != 0);
  const size_t len = size_t(end - p) + (negative ? 1 : 0);
  const size_t width = pic.width > 0 ? size_t(pic.width) : 0;
  const size_t total = len > width ? len : width;
  // Nothing has been written to buf yet, so the caller can still format the number with snprintf.
  // Equality fails too, because the terminator needs a byte.
  if (total >= size) return false;
  const size_t pad = total - len;
  char* o = buf;
  // Left alignment is tested before zero padding, so it wins when a picture asks for both, as in
  // printf.
  if (pic.leftAlign) {
    if (negative) *o++ = '-';
    o = static_cast<char*>(std::memcpy(o, p, size_t(end - p))) + (end - p);
    std::memset(o, ' ', pad);
    o += pad;
  } else if (pic.zeroPad) {
    // The sign goes before the zeros: -5 in width 4 is "-005", where blank padding gives "  -5".
    if (negative) *o++ = '-';
    std::memset(o, '0', pad);
    o += pad;
    o = static_cast<char*>(std::memcpy(o, p, size_t(end - p))) + (end - p);
  } else {
    std::memset(o, ' ', pad);
    o += pad;
    if (negative) *o++ = '-';
    o = static_cast<char*>(std::memcpy(o, p, size_t(end - p))) + (end - p);
  }
  *o = 0;
  return true;
}

// Prints a whole or real number by a parsed number picture. Amounts of
// ordinary size are printed by hand (the screens print thousands a second);
// the text is printf's, which prints the rest.
void PrintNumber(double value, const PkPicture& pic, char* out, size_t size) {
  char fmt[16], buf[400];
  if (pic.kind == kPkPicInteger) {
    double r = PkRound(value, 0);
    // Held just inside the range of long long (about 9.22e18), since converting a larger double is
    // undefined.
    if (std::fabs(r) > 9.2e18) r = r < 0 ? -9.2e18 : 9.2e18;
    const long long whole = static_cast<long long>(r);
    // Negated as unsigned, which cannot overflow the way negating the lowest signed value would.
    const unsigned long long magnitude =
        whole < 0 ? 0ULL - static_cast<unsigned long long>(whole) : static_cast<unsigned long long>(whole);
    if (!PrintScaled(whole < 0, magnitude, 0, pic, buf, sizeof buf)) {
      std::snprintf(fmt, sizeof fmt, "%%%s%s*lld", pic.leftAlign ? "-" : "", pic.zeroPad ? "0" : "");
      std::snprintf(buf, sizeof buf, fmt, pic.width, whole);
    }
  } else {
    // The power table ends at 1e9, so a picture asking for more decimals prints 9.
    const int decimals = pic.decimals > 9 ? 9 : pic.decimals;
    // Turns a negative zero into a plain one, so that the sign test below does not print "-0.00".
    double r = PkRound(value, decimals) + 0.0;
    if (r == 0.0) r = 0.0;
    // Below 1e12 the scaled product is within 1e-3 of its exact value, so a
    // product this close to a whole number rounds as printf rounds it.
    const double scaled = decimals >= 0 ? std::fabs(r) * kPow10[decimals] : 0.0;
    const double nearest = std::nearbyint(scaled);
    // Infinity and NaN fail these comparisons, so the cast to an integer is never reached for them
    // and snprintf prints them.
    const bool byHand = decimals >= 0 && scaled < 1e12 && std::fabs(scaled - nearest) < 0.25 &&
                        PrintScaled(std::signbit(r), static_cast<unsigned long long>(nearest), decimals, pic, buf,
                                    sizeof buf);
    if (!byHand) {
      std::snprintf(fmt, sizeof fmt, "%%%s%s*.*f", pic.leftAlign ? "-" : "", pic.zeroPad ? "0" : "");
      std::snprintf(buf, sizeof buf, fmt, pic.width, decimals, r);
    }
  }
  CopyOut(buf, out, size);
}

bool IsMaskChar(char c) { return c == 'n' || c == 'c'; }

}  // namespace

char* PkNumberFormat(double value, int decimals, int width, char* out, size_t size) {
  PkPicture pic;
  pic.kind = kPkPicReal;
  pic.decimals = decimals < 0 ? 0 : decimals;
  pic.width = width < 0 ? 0 : width;
  PrintNumber(value, pic, out, size);
  return out;
}

PkPictureKind PkPictureParse(const char* picture, PkPicture* out) {
  PkPicture pic;
  if (!picture || !*picture) {
    if (out) *out = pic;
    return kPkPicNone;
  }
  // These two must be matched before the mask branch, which would otherwise take them for masks
  // because of their 'n's.
  if (!std::strcmp(picture, "nn/nn/nn") || !std::strcmp(picture, "nn/nn/nnnn")) {
    pic.kind = kPkPicDate;
    pic.width = static_cast<int>(std::strlen(picture));
    pic.longYear = pic.width == 10;
  } else if (picture[0] == '%') {
    const char* p = picture + 1;
    // Flags may come in any order. '+', blank and '#' are accepted but have no effect. "%-8.2f"
    // ends as left aligned, width 8, 2 decimals, real.
    for (;; ++p) {
      if (*p == '-') pic.leftAlign = true;
      else if (*p == '0') pic.zeroPad = true;
      else if (*p != '+' && *p != ' ' && *p != '#') break;
    }
    while (std::isdigit(static_cast<unsigned char>(*p))) pic.width = pic.width * 10 + (*p++ - '0');
    bool hasPrecision = false;
    int precision = 0;
    if (*p == '.') {
      hasPrecision = true;
      ++p;
      while (std::isdigit(static_cast<unsigned char>(*p))) precision = precision * 10 + (*p++ - '0');
    }
    while (*p == 'l' || *p == 'h') ++p;
    // A picture that ends before its conversion letter gives 0 here and falls to the default case,
    // which is no picture at all.
    const char conv = *p ? *p++ : 0;
    switch (conv) {
      case 's':
      case 'c':
        pic.kind = kPkPicText;
        // For text the precision only stands in for a missing width: "%.10s" has width 10,
        // "%5.10s" width 5.
        if (!pic.width && hasPrecision) pic.width = precision;
        if (!pic.width && conv == 'c') pic.width = 1;
        break;
      case 'd':
      case 'i':
        pic.kind = kPkPicInteger;
        break;
      case 'u':
        pic.kind = kPkPicInteger;
        pic.unsignedOnly = true;
        break;
      case 'f':
      case 'e':
      case 'g':
        pic.kind = kPkPicReal;
        // Six decimals when none are given, as in printf.
        pic.decimals = hasPrecision ? precision : 6;
        break;
      default:
        // A fresh picture, so that flags and width read before the unknown letter do not reach the
        // caller.
        if (out) *out = PkPicture{};
        return kPkPicNone;
    }
    // Picture letters after the conversion.
    for (; *p; ++p) {
      // Read in order, and later letters can change the kind: 'm' replaces any kind, while 'F'
      // makes a quantity only of what is still a real, so "%8.2fF" is a quantity.
      switch (*p) {
        case 'C': pic.upper = true; break;
        case 'u': pic.unsignedOnly = true; break;
        case 'm': pic.kind = kPkPicChoice; break;
        case 'F':
          if (pic.kind == kPkPicReal) pic.kind = kPkPicQuantity;
          break;
        default: break;
      }
    }
  } else {
    // A mask: 'n' a digit, 'c' any character, everything else shown as is.
    bool any = false;
    for (const char* p = picture; *p; ++p) any = any || IsMaskChar(*p);
    // Text with neither mask letter is not a picture, so a plain label gives kPkPicNone.
    if (!any) {
      if (out) *out = pic;
      return kPkPicNone;
    }
    pic.kind = kPkPicMask;
    pic.width = static_cast<int>(std::strlen(picture));
  }
  if (out) *out = pic;
  return pic.kind;
}

bool PkFormatIsNumeric(const char* picture) {
  PkPicture pic;
  PkPictureParse(picture, &pic);
  return pic.kind == kPkPicInteger || pic.kind == kPkPicReal || pic.kind == kPkPicQuantity;
}

// Quantities print as plain reals here. Any picture that is not numeric empties out and returns
// false.
bool PkNumberFormatPicture(double value, const char* picture, char* out, size_t size) {
  PkPicture pic;
  PkPictureParse(picture, &pic);
  if (pic.kind == kPkPicQuantity) pic.kind = kPkPicReal;
  if (pic.kind != kPkPicInteger && pic.kind != kPkPicReal) {
    CopyOut("", out, size);
    return false;
  }
  PrintNumber(value, pic, out, size);
  return true;
}

char* PkNumberGroup(const char* text, char* out, size_t size, char separator, char point) {
  if (!out || !size) return out;
  // Works on a copy, so out may be the same buffer as text.
  std::string s = text ? text : "";
  // The whole part: the first run of digits, up to the decimal character.
  size_t start = s.find_first_of("0123456789");
  std::string r;
  if (start == std::string::npos) {
    r = s;
  } else {
    size_t end = start;
    while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
    // ".1234" has no whole part; making the run empty sends those digits through the tail below
    // without separators.
    if (point && start > 0 && s[start - 1] == point) end = start;  // digits after the point only
    r = s.substr(0, start);
    const size_t n = end - start;
    for (size_t i = 0; i < n; ++i) {
      // A separator goes in where the digits left are a multiple of three. For 1234567 that is at
      // i = 1 and i = 4, giving 1,234,567 with a comma.
      if (i && (n - i) % 3 == 0) r += separator;
      r += s[start + i];
    }
    r += s.substr(end);
  }
  CopyOut(r.c_str(), out, size);
  return out;
}

int PkNumberParse(const char* text, double* value) {
  // Set before any check, so a text that is refused leaves 0 and not an old value.
  if (value) *value = 0;
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  std::string clean;
  if (*p == '+' || *p == '-') clean += *p++;
  int digits = 0;
  bool point = false;
  for (; *p && *p != ' ' && *p != '\t'; ++p) {
    if (std::isdigit(static_cast<unsigned char>(*p))) {
      clean += *p;
      ++digits;
    } else if (*p == '.' && !point) {
      clean += *p;
      // Once the point is seen, a second point or a comma is refused. Before it, a comma needs a
      // digit on both sides, but group lengths are not checked: "1,234.50" is 1234.5 and "1,2" is
      // 12.
      point = true;
    } else if (*p == ',' && !point && digits > 0 && std::isdigit(static_cast<unsigned char>(p[1]))) {
      // digit group separator
    } else {
      return -1;
    }
  }
  while (*p == ' ' || *p == '\t') ++p;
  // Only blanks may follow the number, so "12 34" is refused.
  if (*p) return -1;
  if (!digits) return clean.empty() ? 0 : -1;  // blank is 0; a lone sign or point is not a number
  if (value) *value = std::strtod(clean.c_str(), nullptr);
  return 0;
}

// Null and blank text count as valid, because PkNumberParse reads them as 0.
bool PkNumberTextValid(const char* text) { return PkNumberParse(text, nullptr) == 0; }

int64_t PkScaledFromDouble(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 9) decimals = 9;
  const double r = PkRound(value, decimals) * kPow10[decimals];
  if (!std::isfinite(r)) return 0;
  // Values beyond the range of int64_t stop at its limits, where llround has no defined result.
  // Infinity and NaN have already returned 0.
  if (r >= 9.2e18) return INT64_MAX;
  if (r <= -9.2e18) return INT64_MIN;
  // Rounds again after scaling, as the product can fall just short: 1.15 * 100 is
  // 114.99999999999999 in doubles and must give 115.
  return std::llround(r);
}

double PkDoubleFromScaled(int64_t scaled, int decimals) {
  // The same limits as in PkScaledFromDouble, so both use the same power for one decimals
  // argument; 12345 with 2 gives 123.45.
  if (decimals < 0) decimals = 0;
  if (decimals > 9) decimals = 9;
  return static_cast<double>(scaled) / kPow10[decimals];
}

int PkFormatTyped(const void* value, int type, const char* picture, char* out, size_t size, int fraction,
                  int fractionMode) {
  // Emptied first, so a null value or an unknown type leaves an empty text along with the -1.
  CopyOut("", out, size);
  if (!value || !out || !size) return -1;
  PkPicture pic;
  PkPictureParse(picture, &pic);
  auto number = [&](double v) {
    if (pic.kind == kPkPicInteger || pic.kind == kPkPicReal || pic.kind == kPkPicQuantity) {
      PkPicture p = pic;
      if (p.kind == kPkPicQuantity) p.kind = kPkPicReal;
      PrintNumber(v, p, out, size);
    } else {
      PkPicture p;
      // Without a numeric picture, the two floating types print with 2 decimals and the integer
      // types as whole numbers.
      p.kind = (type == 9 || type == 10) ? kPkPicReal : kPkPicInteger;
      p.decimals = 2;
      PrintNumber(v, p, out, size);
    }
  };
  auto text = [&](const char* s) {
    char fmt[16];
    std::snprintf(fmt, sizeof fmt, "%%%s*s", pic.leftAlign ? "-" : "");
    // Width plus length plus the terminator is enough for either the padded or the longer text.
    // The width only pads; what cuts the text is the size of out.
    std::string buf(static_cast<size_t>(pic.width) + std::strlen(s) + 1, '\0');
    std::snprintf(buf.data(), buf.size(), fmt, pic.width, s);
    if (pic.upper) PkTextUpper(buf.data());
    CopyOut(buf.c_str(), out, size);
  };
  switch (type) {
    case 1: {
      char s[2] = {*static_cast<const char*>(value), 0};
      text(s);
      return 0;
    }
    case 2: text(static_cast<const char*>(value)); return 0;
    case 3:
    case 12: {
      int32_t d;
      // Copied by bytes, here and in the cases below, so the value need not be aligned for its
      // type.
      std::memcpy(&d, value, 4);
      char buf[12];
      // Without a date picture the width decides: none, or more than 8, gives the long year, so
      // "%8s" gives the short one.
      const bool longYear = pic.kind == kPkPicDate ? pic.longYear : pic.width > 8 || pic.width == 0;
      PkDateText(d, buf, longYear);
      CopyOut(buf, out, size);
      return 0;
    }
    case 4: number(*static_cast<const uint8_t*>(value)); return 0;
    case 5: { int16_t v; std::memcpy(&v, value, 2); number(v); return 0; }
    case 6: { uint16_t v; std::memcpy(&v, value, 2); number(v); return 0; }
    case 7: { int32_t v; std::memcpy(&v, value, 4); number(v); return 0; }
    case 8: { uint32_t v; std::memcpy(&v, value, 4); number(v); return 0; }
    case 9: { float v; std::memcpy(&v, value, 4); number(v); return 0; }
    case 10: { double v; std::memcpy(&v, value, 8); number(v); return 0; }
    case 11: {
      double v;
      std::memcpy(&v, value, 8);
      // Takes the picture as the caller wrote it, not the parsed form.
      PkQtyFormat(v, fraction, picture, out, size, fractionMode);
      return 0;
    }
    case 13: {
      int32_t t;
      std::memcpy(&t, value, 4);
      char buf[40];
      // The time is packed as decimal digits: 93005 splits into 9, 30 and 5 and prints as
      // "09:30:05".
      std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t / 10000 % 100, t / 100 % 100, t % 100);
      text(buf);
      return 0;
    }
    default: return -1;
  }
}
