/*
 * Splits an amount into whole units and cents and spells the whole part in capital English words.
 * The number is taken in groups of three digits, and each word carries its own trailing blank, so
 * the pieces join without separators.
 */
#include "reports/forms/amountwords.h"

#include <cmath>

#include "panelkit/util.h"

namespace {

// Entry 0 is empty and Word skips it, so 300 gives "THREE HUNDRED " with nothing after it.
constexpr const char* kUnits[] = {"",        "ONE",     "TWO",       "THREE",    "FOUR",
                                  "FIVE",    "SIX",     "SEVEN",     "EIGHT",    "NINE",
                                  "TEN",     "ELEVEN",  "TWELVE",    "THIRTEEN", "FOURTEEN",
                                  "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
constexpr const char* kTens[] = {"", "", "TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};

void Word(std::string* out, const char* word) {
  if (!*word) return;
  *out += word;
  *out += ' ';
}

// One group of three digits, 0 to 999.
std::string GroupWords(int n) {
  std::string out;
  if (n >= 100) {
    Word(&out, kUnits[n / 100]);
    Word(&out, "HUNDRED");
    n %= 100;
  }
  // For 342, HUNDRED leaves 42, this step adds FORTY and leaves 2, and the last lookup adds TWO.
  if (n >= 20) {
    Word(&out, kTens[n / 10]);
    n %= 10;
  }
  Word(&out, kUnits[n]);
  return out;
}

}  // namespace

AmountCents AmountCentsSplit(double amount) {
  // Rounded once, so 12.9999999999 is 13.00 and never 12 and 100 cents.
  const int64_t all = std::llround(std::fabs(PkRound(amount, 2)) * 100.0);
  // The sign is lost: -7.25 becomes 725, then 7 and 25.
  return AmountCents{all / 100, static_cast<int>(all % 100)};
}

std::string AmountWholeWords(int64_t whole) {
  if (whole <= 0) return {};
  constexpr int64_t kBillion = 1000000000;
  std::string out;
  if (whole >= kBillion) {
    // The count of billions is spelled by the same function, so 2,000,000,000,005 gives "TWO
    // THOUSAND BILLION FIVE ".
    out = AmountWholeWords(whole / kBillion) + "BILLION ";
    whole %= kBillion;
  }
  const int millions = static_cast<int>(whole / 1000000);
  const int thousands = static_cast<int>(whole / 1000 % 1000);
  const int units = static_cast<int>(whole % 1000);
  if (millions) out += GroupWords(millions) + "MILLION ";
  if (thousands) out += GroupWords(thousands) + "THOUSAND ";
  out += GroupWords(units);
  return out;
}
