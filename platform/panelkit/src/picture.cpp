// Field pictures: what a field accepts while typed and how its text stands
// after it is left.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "internal.h"
#include "panelkit/messages.h"
#include "panelkit/text.h"
#include "panelkit/util.h"

namespace pk {

bool IsMaskSlot(char m) { return m == 'n' || m == 'c'; }

bool IsChoiceList(const char* list) { return list && list[0] && static_cast<unsigned char>(list[0]) < 32; }

std::vector<std::string> ChoiceSplit(const char* list) {
  std::vector<std::string> out;
  if (!IsChoiceList(list)) return out;
  std::string cur;
  for (const char* p = list + 1; *p; ++p) {
    if (*p == ',') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  out.push_back(cur);
  return out;
}

Picture PictureParse(const char* format, bool choiceList) {
  Picture p;
  std::string f = format ? std::string(format, strnlen(format, kPictureMost)) : std::string();
  if (f.empty()) {
    p.width = 10;
    if (choiceList) p.kind = Picture::kChoice;
    return p;
  }
  if (f[0] == '%') {
    size_t i = 1;
    if (i < f.size() && f[i] == '-') {
      p.leftAlign = true;
      ++i;
    } else {
      p.leftAlign = false;
    }
    int width = 0;
    while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) width = width * 10 + (f[i++] - '0');
    int decimals = -1;
    if (i < f.size() && f[i] == '.') {
      ++i;
      decimals = 0;
      while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) decimals = decimals * 10 + (f[i++] - '0');
    }
    while (i < f.size() && (f[i] == 'l' || f[i] == 'h')) ++i;
    char conv = i < f.size() ? f[i++] : 's';
    p.width = width > 0 ? width : 10;
    if (conv == 'f' || conv == 'g' || conv == 'e') {
      p.kind = Picture::kNumber;
      p.decimals = decimals < 0 ? 2 : decimals;
    } else if (conv == 'd' || conv == 'i' || conv == 'u') {
      p.kind = Picture::kNumber;
      p.integer = true;
      p.unsignedOnly = conv == 'u';
    } else {
      p.kind = Picture::kText;
      p.leftAlign = p.leftAlign || conv == 'c';
      if (decimals > 0 && decimals < p.width) p.shown = decimals;
    }
    for (; i < f.size(); ++i) {
      switch (f[i]) {
        case 'C': p.upper = true; break;
        case 'm': p.kind = Picture::kChoice; break;
        case 'u': p.unsignedOnly = true; break;
        case 'F': p.factored = true; break;
        case 'P': p.secret = true; break;
        default: break;
      }
    }
    if (p.kind == Picture::kNumber) p.leftAlign = false;
    if (choiceList && p.kind == Picture::kText) p.kind = Picture::kChoice;
    return p;
  }
  // Masks: a date "nn/nn/nn" or "nn/nn/nnnn", or slots 'n' (digit) and 'c'
  // (any character) between literals; "C" alone is one upper-case character.
  if (f == "C" || f == "c") {
    p.kind = Picture::kText;
    p.width = 1;
    p.upper = f == "C";
    return p;
  }
  p.mask = f;
  p.width = static_cast<int>(f.size());
  if (f == "nn/nn/nn" || f == "nn/nn/nnnn") {
    p.kind = Picture::kDate;
    p.longYear = f.size() == 10;
  } else {
    p.kind = Picture::kMask;
  }
  return p;
}

bool PictureAccepts(const Picture& p, char c) {
  unsigned char u = static_cast<unsigned char>(c);
  if (u < 32 || u == 127 || u == 255) return false;
  switch (p.kind) {
    default:
      return true;
  }
}

std::string MaskBlank(const Picture& p) {
  std::string out = p.mask;
  for (char& c : out)
    if (IsMaskSlot(c)) c = ' ';
  return out;
}

std::string FormatNumber(const Picture& p, double value) {
  char buf[64];
  const int decimals = p.integer ? 0 : p.decimals;
  // The same rounding and text, without printf where the numbers allow it.
  if (decimals >= 0 && decimals <= 9 && p.width >= 0) {
    PkNumberFormat(value, decimals, p.width, buf, sizeof buf);
  } else if (p.integer) {
    double r = PkRound(value, 0);
    std::snprintf(buf, sizeof buf, "%*.0f", p.width, r);
  } else {
    std::snprintf(buf, sizeof buf, "%*.*f", p.width, p.decimals, PkRound(value, p.decimals));
  }
  return buf;
}

static std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

double TextToDouble(const char* text) {
  // Up to 15 digits make an integer a double holds exactly, and 10^15 is
  // exact too: their quotient is the correctly rounded value, as strtod's.
  static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* c = text;
  while (*c == ' ') ++c;
  bool minus = false;
  if (*c == '-' || *c == '+') minus = *c++ == '-';
  uint64_t whole = 0;
  int digits = 0, decimals = 0;  // digits: the significant ones
  bool point = false, anyDigit = false;
  for (;; ++c) {
    if (*c >= '0' && *c <= '9') {
      anyDigit = true;
      if (digits > 0 || *c != '0') ++digits;
      whole = whole * 10 + static_cast<uint64_t>(*c - '0');
      decimals += point;
    } else if (*c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  while (*c == ' ') ++c;
  if (*c || !anyDigit || digits > 15 || decimals > 15) return std::strtod(text, nullptr);
  const double v = static_cast<double>(whole) / kPow10[decimals];
  return minus ? -v : v;
}

// A number as typed: an optional sign, digits and at most one point. Letters,
// an exponent or a second point make no number: strtod would read "1e5".
static bool PlainNumber(const std::string& t, bool* point, bool* minus) {
  size_t i = 0;
  *minus = false;
  *point = false;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) *minus = t[i++] == '-';
  bool digits = false;
  for (; i < t.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(t[i]))) {
      digits = true;
    } else if (t[i] == '.' && !*point) {
      *point = true;
    } else {
      return false;
    }
  }
  return digits;
}

static int NumberCheck(const Picture& p, const std::string& typed, std::string* out) {
  std::string t = Trim(typed);
  if (t.empty()) {
    *out = std::string();
    return 0;
  }
  bool point = false, minus = false;
  if (!PlainNumber(t, &point, &minus)) return kPkMsgNotANumber;
  if (minus && p.unsignedOnly) return kPkMsgNotANumber;
  if (p.factored) {
    // Whole measures, a point and single units: the screen checks the units
    // against its factor; here only the form of the text.
    if (static_cast<int>(t.size()) > p.width) return kPkMsgNumberTooLarge;
    *out = std::string(p.width - t.size(), ' ') + t;
    return 0;
  }
  if (p.integer && point) return kPkMsgNotANumber;
  const double v = TextToDouble(t.c_str());
  std::string s = FormatNumber(p, v);
  if (!std::isfinite(v) || static_cast<int>(s.size()) > p.width) return kPkMsgNumberTooLarge;
  *out = s;
  return 0;
}

// The digits of a group typed in a date; false when anything else stands there.
static bool GroupDigits(const std::string& t, size_t from, size_t to, std::string* digits) {
  digits->clear();
  for (size_t i = from; i < to && i < t.size(); ++i) {
    if (t[i] == ' ') continue;
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return false;
    *digits += t[i];
  }
  return true;
}

// Each group stands with leading zeros, so that "1 /5 /24" reads as 01/05/24.
// The year takes two digits or four in either width of field: a long field
// reads two through the century pivot, and a short one takes four when its
// two digits read back as the same year. What the typing ran past the mask
// belongs to the year.
static int DateCheck(const Picture& p, const std::string& typed, std::string* out) {
  if (Trim(typed).empty()) {
    *out = std::string();
    return 0;
  }
  std::string t = typed;
  if (t.size() < p.mask.size()) t.resize(p.mask.size(), ' ');
  std::string month, day, year;
  if (!GroupDigits(t, 0, 2, &month) || !GroupDigits(t, 3, 5, &day) || !GroupDigits(t, 6, t.size(), &year))
    return kPkMsgBadDate;
  if (t[2] != '/' || t[5] != '/' || month.empty() || day.empty()) return kPkMsgBadDate;
  if (year.size() == 3 || year.empty() || year.size() > 4) return kPkMsgBadDate;
  int y = std::atoi(year.c_str());
  if (year.size() <= 2) y = y < kPkYearPivot ? 2000 + y : 1900 + y;
  const int32_t ymd = PkDateMake(y, std::atoi(month.c_str()), std::atoi(day.c_str()));
  if (!ymd) return kPkMsgBadDate;
  char buf[16];
  PkDateText(ymd, buf, p.longYear);
  // A four-digit year a short field would show as another century.
  if (PkDateFromText(buf) != ymd) return kPkMsgBadDate;
  *out = buf;
  return 0;
}

int PictureCheck(const Picture& p, const std::string& typed, std::string* out) {
  switch (p.kind) {
    case Picture::kNumber:
      return NumberCheck(p, typed, out);
    case Picture::kDate:
      return DateCheck(p, typed, out);
    case Picture::kMask: {
      std::string t = typed;
      t.resize(p.mask.size(), ' ');
      bool any = false;
      for (size_t i = 0; i < p.mask.size(); ++i)
        if (IsMaskSlot(p.mask[i]) && t[i] != ' ') any = true;
      *out = any ? t : std::string();
      return 0;
    }
    default:
      *out = typed;
      return 0;
  }
}

}  // namespace pk

int PkFormatWidth(const char* picture) { return pk::PictureParse(picture, false).Columns(); }
