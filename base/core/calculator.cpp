/*
 * Works out a pocket calculator's state one key at a time, without operator precedence. Key sends
 * digits to Digit, which builds the text in entry_, and operators to OperatorStep, which turns
 * that text into operand_ and applies the operator that was waiting. Each result passes through
 * ShowValue, which formats it and empties the entry, so entryLength_ above 0 means that a number
 * is being typed. Paste checks the value against the limits given by SetTarget, which must be
 * called first.
 */
#include "core/calculator.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "panelkit/keys.h"
#include "panelkit/text.h"
#include "panelkit/util.h"

namespace {

// printf into a buffer of the state (a value's text never fills it).
void Print(char* out, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void Print(char* out, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(out, size, format, args);
  va_end(args);
}

// Significant digits of the general format without a target field.
constexpr int kGeneralDigits = 12;

}  // namespace

CalcState::CalcState() = default;

void CalcState::SetTarget(int width, int decimals, bool noNegative) {
  canPaste_ = true;
  width_ = static_cast<int16_t>(width);
  decimals_ = static_cast<int16_t>(decimals);
  // Width 12 with 2 decimals leaves 12 - 2 - 1 = 9 digits before the point.
  integerDigits_ = static_cast<int16_t>(width - decimals - 1);
  noNegative_ = noNegative ? 1 : 0;
}

bool CalcState::SetTargetPicture(const char* picture) {
  PkPicture p;
  PkPictureKind kind = PkPictureParse(picture, &p);
  if (kind != kPkPicInteger && kind != kPkPicReal && kind != kPkPicQuantity) return false;
  SetTarget(p.width, p.decimals, p.unsignedOnly);
  return true;
}

const char* CalcState::OperatorLabel() const {
  switch (pending_) {
    case '+': return "+";
    case '-': return "-";
    case '*': return "*";
    case '/': return "/";
    case '=': return "=";
    case 'E': return "Exp";
    default: return "";
  }
}

double CalcState::EntryValue() const {
  double v = std::strtod(entry_, nullptr);
  return sign_ == '-' ? -v : v;
}

void CalcState::ShowEntry() {
  std::snprintf(display_, sizeof display_, "%s%s", sign_ == '-' ? "-" : "", entryLength_ ? entry_ : "0");
}

// An entry is returned as typed, since kCalcEntryMax bounds it. A value too long is tried with 15
// significant digits, then fewer: 1e30 with six decimals takes 38 columns, but as "1e+30" only 5.
std::string CalcState::DisplayFitting(int width) const {
  std::string text = display_;
  if (static_cast<int>(text.size()) <= width || entryLength_ > 0) return text;
  for (int digits = 15; digits > 0; --digits) {
    char fit[64];
    std::snprintf(fit, sizeof fit, "%.*g", digits, shown_);
    if (static_cast<int>(std::strlen(fit)) <= width) return fit;
  }
  return "ERROR";
}

void CalcState::ShowValue(double value) {
  shown_ = value;
  sign_ = 0;
  double magnitude = std::fabs(value);
  if (value == 0) {
    std::snprintf(display_, sizeof display_, "0");
  } else if (!std::isfinite(value) || magnitude < 1e-99 || magnitude > 1e99) {
    // A division by zero arrives here as NAN. The upper limit also keeps "%f" below the buffer's
    // size: 1e99 has 100 digits before the point.
    std::snprintf(display_, sizeof display_, "ERROR");
  } else if (general_) {
    int digits = canPaste_ ? width_ - 1 : kGeneralDigits;
    if (digits < 1) digits = 1;
    Print(display_, sizeof display_, "%.*g", digits, value);
    size_t n = std::strlen(display_);
    if (n && display_[n - 1] == '.') display_[n - 1] = 0;
  } else if (canPaste_) {
    Print(display_, sizeof display_, "%.*f", decimals_, value);
  } else {
    Print(display_, sizeof display_, "%f", value);
  }
  entryLength_ = 0;
  entry_[0] = 0;
}

// A digit straight after "=" begins a new calculation, so the old result and the pending operator
// are dropped first.
void CalcState::Digit(char c) {
  if (previous_ == '=') {
    pending_ = 0;
    accumulator_ = operand_ = 0;
  }
  if (entryLength_ >= kCalcEntryMax) return;
  if (c == '.') {
    if (std::strchr(entry_, '.')) return;
    // A point typed first becomes "0.".
    if (entryLength_ == 0) entry_[entryLength_++] = '0';
  } else if (entryLength_ == 1 && entry_[0] == '0') {
    entryLength_ = 0;  // a lone 0 gives way to the digit (and 0 on 0 stays 0)
  }
  entry_[entryLength_++] = c;
  entry_[entryLength_] = 0;
  ShowEntry();
}

// Applies the operator typed before this one: in 2 + 3 * 4 = the "*" makes 5 and the "=" makes 20.
// A second "=" keeps last_ and operand_ and so repeats the step: 2 + 3 = gives 5, then 8. An
// operator after "=" carries on from the result, which becomes the operand of a fresh start.
void CalcState::OperatorStep(char op) {
  if (op != '=' && pending_ == '=') {
    operand_ = accumulator_;
    pending_ = 0;
    accumulator_ = 0;
  }
  if (entryLength_ > 0) {
    operand_ = EntryValue();
    entryLength_ = 0;
    entry_[0] = 0;
  }
  if (pending_ != '=') last_ = pending_;
  pending_ = op;
  switch (last_) {
    case '+': accumulator_ += operand_; break;
    case '-': accumulator_ -= operand_; break;
    case '*': accumulator_ *= operand_; break;
    case '/':
      // Nothing divides by zero: the result is an error, not the operand.
      accumulator_ = operand_ == 0 ? NAN : accumulator_ / operand_;
      break;
    case 'E': {
      errno = 0;
      // errno and the exception flags keep old errors until they are cleared, and one left over
      // would make a good power count as failed and give 0.
      std::feclearexcept(FE_ALL_EXCEPT);
      double r = std::pow(accumulator_, operand_);
      bool failed = errno != 0 || std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW) || !std::isfinite(r);
      accumulator_ = failed ? 0 : r;
      break;
    }
    default: accumulator_ = operand_; break;
  }
  if (pending_ == '=') memory_ = accumulator_;
  ShowValue(accumulator_);
}

void CalcState::Clear() {
  operand_ = 0;
  // The first C drops the entry and the operand; a second one in a row also drops the accumulator
  // and the operators.
  if (previous_ == 'C') {
    accumulator_ = 0;
    last_ = pending_ = 0;
  }
  ShowValue(0);
}

int CalcState::Paste() {
  double value = entryLength_ > 0 ? EntryValue() : accumulator_;
  if (!canPaste_) return kCalcMsgNoField;
  if (!std::isfinite(value)) return kCalcMsgTooLarge;
  // The digits counted are those the field would show after rounding.
  double shown = decimals_ >= 0 ? PkRound(value, decimals_) : value;
  if (shown >= 2147483647.0) return kCalcMsgTooLarge;
  double whole = std::trunc(std::fabs(shown));
  int digits = 0;
  // Counting after rounding matters at the edge: with width 6 and 2 decimals, 999.996 becomes
  // 1000.00, whose 4 digits exceed the 3 allowed.
  for (; whole >= 1; whole = std::floor(whole / 10)) ++digits;
  if (digits > integerDigits_) return kCalcMsgTooLarge;
  if (noNegative_ && shown < 0) return kCalcMsgNegative;
  last_ = 0;
  pending_ = '=';
  // Formats the value with the field's decimals, since the caller takes the pasted text from
  // Display.
  ShowValue(value);
  return kCalcPasted;
}

int CalcState::Key(int32_t code) {
  char k;
  if (code == kPkKeyEnter) k = '\r';
  else if (code == kPkKeyBackspace) k = 'B';
  else if (code == kPkKeyDel || code == kPkKeySpace) k = 'C';
  else if (code > 32 && code < 127) k = static_cast<char>(std::toupper(code));
  else return 0;
  // Enter counts as "=" from here on.
  char as = k == '\r' ? '=' : k;
  previous_ = key_;
  key_ = as;
  switch (k) {
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': case '.':
      Digit(k);
      return 0;
    case '+': case '*':
      if (entryLength_ < kCalcEntryMax) OperatorStep(k);
      return 0;
    case 'E': case '\r':
      // Exp and "=" by Enter need an earlier key to act on, so either one is ignored as the very
      // first key.
      if (previous_ == 0 || previous_ == 'E' || entryLength_ >= kCalcEntryMax) return 0;
      OperatorStep(as);
      return 0;
    case '-': case '/': case '=':
      OperatorStep(k);
      return 0;
    case 'B':
      if (entryLength_ > 0) {
        entry_[--entryLength_] = 0;
        ShowEntry();
      }
      return 0;
    case 'C':
      Clear();
      return 0;
    case 'F':
      general_ = !general_;
      if (entryLength_ > 0) operand_ = accumulator_ = EntryValue();
      ShowValue(accumulator_);
      return 0;
    case 'M':
      operand_ = memory_;
      ShowValue(memory_);
      return 0;
    case 'S':
      operand_ = accumulator_ = std::sqrt(std::fabs(entryLength_ > 0 ? EntryValue() : accumulator_));
      ShowValue(accumulator_);
      return 0;
    case '\\':
      if (entryLength_ > 0) {
        sign_ = sign_ == '-' ? 0 : '-';
        ShowEntry();
      } else {
        accumulator_ = -accumulator_;
        ShowValue(accumulator_);
      }
      return 0;
    case 'P':
      return Paste();
    default:
      // With key_ put back, a stray key between "=" and a digit does not hide the "=" from Digit.
      key_ = previous_;  // not a calculator key
      return 0;
  }
}
