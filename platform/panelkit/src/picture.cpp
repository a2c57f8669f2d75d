// Field pictures: what a field accepts while typed and how its text stands
// after it is left.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "internal.h"
#include "panelkit/messages.h"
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
  std::string f = format ? std::string(format, strnlen(format, 16)) : std::string();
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
  if (p.integer) {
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

bool PictureNormalise(const Picture& p, const std::string& typed, std::string* out) {
  switch (p.kind) {
    case Picture::kNumber: {
      std::string t = Trim(typed);
      if (t.empty()) {
        *out = std::string();
        return true;
      }
      if (p.factored) {
        // Whole measures, a point and single units: the screen checks the
        // units against its factor; here only the form of the text.
        char* end = nullptr;
        std::strtod(t.c_str(), &end);
        if (*end) return false;
        if (static_cast<int>(t.size()) > p.width) return false;
        *out = std::string(p.width - t.size(), ' ') + t;
        return true;
      }
      char* end = nullptr;
      double v = std::strtod(t.c_str(), &end);
      if (*end || t == "-" || t == ".") return false;
      if (p.integer && t.find('.') != std::string::npos) return false;
      if (p.unsignedOnly && v < 0) return false;
      std::string s = FormatNumber(p, v);
      if (static_cast<int>(s.size()) > p.width) return false;
      *out = s;
      return true;
    }
    case Picture::kDate: {
      if (Trim(typed).empty()) {
        *out = std::string();
        return true;
      }
      // Each group of digits stands right-aligned with leading zeros, so that
      // "1 /5 /24" reads as 01/05/24.
      std::string t = typed;
      t.resize(p.mask.size(), ' ');
      std::string result;
      size_t i = 0;
      while (i < p.mask.size()) {
        if (!IsMaskSlot(p.mask[i])) {
          result += p.mask[i++];
          continue;
        }
        size_t j = i;
        std::string digits;
        while (j < p.mask.size() && IsMaskSlot(p.mask[j])) {
          if (t[j] != ' ' && !std::isdigit(static_cast<unsigned char>(t[j]))) return false;
          if (t[j] != ' ') digits += t[j];
          ++j;
        }
        size_t n = j - i;
        if (digits.empty() || digits.size() > n) return false;
        result += std::string(n - digits.size(), '0') + digits;
        i = j;
      }
      if (!PkDateTextValid(result.c_str())) return false;
      *out = result;
      return true;
    }
    case Picture::kMask: {
      std::string t = typed;
      t.resize(p.mask.size(), ' ');
      bool any = false;
      for (size_t i = 0; i < p.mask.size(); ++i)
        if (IsMaskSlot(p.mask[i]) && t[i] != ' ') any = true;
      *out = any ? t : std::string();
      return true;
    }
    default:
      *out = typed;
      return true;
  }
}

int PictureRefusal(const Picture& p, const std::string& typed) {
  if (p.kind == Picture::kDate) return kPkMsgBadDate;
  // A number refused only for its width says so; anything else is not a number here.
  std::string t = Trim(typed);
  char* end = nullptr;
  double v = std::strtod(t.c_str(), &end);
  bool number = !t.empty() && *end == 0 && t != "-" && t != "." && !(p.unsignedOnly && v < 0);
  if (number && (p.factored || !p.integer || t.find('.') == std::string::npos)) return kPkMsgNumberTooLarge;
  return kPkMsgNotANumber;
}

}  // namespace pk

int PkFormatWidth(const char* picture) { return pk::PictureParse(picture, false).width; }
