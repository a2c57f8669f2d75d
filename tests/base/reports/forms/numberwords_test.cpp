// The amount in words in English and Spanish against a reading of the digits
// written here on its own, the word texts of the examples exactly, and the
// amounts refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "reports/forms/numberwords.h"

namespace numberwordstest {

// Entries carry no trailing blank and index 0 is empty, so English adds the blank itself and has
// to skip a zero digit.
const char* const kUnits[] = {"",        "ONE",     "TWO",       "THREE",    "FOUR",     "FIVE",    "SIX",
                              "SEVEN",   "EIGHT",   "NINE",      "TEN",      "ELEVEN",   "TWELVE",  "THIRTEEN",
                              "FOURTEEN", "FIFTEEN", "SIXTEEN",  "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
// The first two entries are empty because a tens word is looked up from 20 upward; 10 to 19 come
// whole from kUnits. Unlike kUnits, these words bring their own blank.
const char* const kTens[] = {"", "", "TWENTY ", "THIRTY ", "FORTY ", "FIFTY ", "SIXTY ", "SEVENTY ", "EIGHTY ", "NINETY "};

// English, one digit at a time from the left.
std::string English(int64_t whole, int cents, const std::string& currency) {
  const std::string d = std::to_string(whole);
  std::string t = "** ";
  for (size_t i = 0; i < d.size(); ++i) {
    // left counts the digits from this one to the end: 1, 4 and 7 are unit places, 2, 5 and 8
    // tens, 3, 6 and 9 hundreds. The scheme reads at most nine digits.
    size_t left = d.size() - i;
    const int digit = d[i] - '0';
    if (left == 1 || left == 4 || left == 7) {
      if (digit) t += std::string(kUnits[digit]) + " ";
    } else if (left == 2 || left == 5 || left == 8) {
      const int n = digit * 10 + (d[i + 1] - '0');
      if (n >= 10 && n <= 19) {
        t += std::string(kUnits[n]) + " ";
        // A teen uses up two digits. Moving left down together with i lets the checks below see
        // the unit place: in 15000 left drops from 5 to 4 after FIFTEEN, so THOUSAND still
        // follows.
        ++i;
        --left;
      }
      if (n >= 20) t += kTens[n / 10];
    } else if (digit) {
      t += std::string(kUnits[digit]) + " HUNDRED ";
    }
    if (left == 1) t += currency;
    if (left == 4) t += "THOUSAND ";
    if (left == 7) {
      t += "MILLION ";
      // An empty thousands group must not leave a bare THOUSAND. For 1000500 this jumps i from 0
      // to 3, the loop moves it to 4, and reading goes on at the 5 of FIVE HUNDRED.
      if (d.compare(i + 1, 3, "000") == 0) i += 3;
    }
  }
  char tail[32];
  std::snprintf(tail, sizeof tail, " AND %02d CENTS **", cents);
  return t + tail;
}

const char* const kSpanUnits[] = {"",          "UNO",        "DOS",       "TRES",       "CUATRO",   "CINCO",
                                  "SEIS",      "SIETE",      "OCHO",      "NUEVE",      "DIEZ",     "ONCE",
                                  "DOCE",      "TRECE",      "CATORCE",   "QUINCE",     "DIECISEIS", "DIECISIETE",
                                  "DIECIOCHO", "DIECINUEVE", "VEINTE"};
const char* const kSpanTens[] = {"", "", "VEINTE", "TREINTA", "CUARENTA", "CINCUENTA", "SESENTA", "SETENTA",
                                 "OCHENTA", "NOVENTA"};
const char* const kSpanHundreds[] = {"",            "CIENTO ",      "DOSCIENTOS ",  "TRESCIENTOS ", "CUATROCIENTOS ",
                                     "QUINIENTOS ", "SEISCIENTOS ", "SETECIENTOS ", "OCHOCIENTOS ", "NOVECIENTOS "};

// Spanish, by leading groups of the digit text; a 1 ending a group before
// MIL or MILLON is UN.
std::string Spanish(int64_t whole, int cents, const std::string& currency) {
  std::string d = std::to_string(whole);
  // Zero has no word here: with no digits the loop is passed over and the currency follows the
  // stars directly.
  if (whole == 0) d.clear();
  std::string t = "** ";
  auto group = [&](int n, size_t left) {
    // left is the digit count from the start of the group, so 4 or more means MIL or a million
    // word follows: 201001 gives DOSCIENTOS UN MIL and then UNO.
    auto unit = [&](int u) { return std::string(u == 1 && left >= 4 ? "UN" : kSpanUnits[u]); };
    t += " ";
    if (n <= 20) return void(t += unit(n));
    if (n == 100) return void(t += "CIEN");
    const int r = n % 100;
    if (n >= 100) t += kSpanHundreds[n / 100];
    if (r == 0) return;
    if (r <= 20) return void(t += unit(r));
    t += kSpanTens[r / 10];
    if (r % 10) t += " Y " + unit(r % 10);
  };
  while (!d.empty()) {
    const size_t left = d.size();
    // Takes the digits above the millions, then those above the thousands, then the rest. For
    // 2500000 the pieces are 2, 500 and 000.
    const size_t take = left >= 7 ? left - 6 : left >= 4 ? left - 3 : left;
    const int n = std::stoi(d.substr(0, take));
    if (n && left >= 7) {
      if (n == 1) t += "UN";
      else group(n, left);
      t += n == 1 ? " MILLON " : " MILLONES ";
    } else if (n && left >= 4) {
      // A single thousand is plain MIL, so a group of 1 adds no number word.
      if (n > 1) group(n, left);
      t += " MIL ";
    } else if (n) {
      group(n, left);
      t += " ";
    }
    // The zeros that follow stay in the text, which keeps left tied to the place: after 201 is cut
    // from 201001, 001 still counts as three digits.
    d.erase(0, take);
  }
  t += whole >= 1000000 && whole % 1000000 == 0 ? " DE " : " ";
  char tail[32];
  std::snprintf(tail, sizeof tail, "  CON %02d CENTAVOS **", cents);
  t += currency + tail;
  std::string reduced;
  // The pieces above add blanks freely, and runs of them shrink to one here. An empty currency
  // therefore leaves a single blank, where English keeps two.
  for (char c : t)
    if (c != ' ' || reduced.empty() || reduced.back() != ' ') reduced += c;
  return reduced;
}

std::string EnglishOf(double amount, const char* currency) {
  char out[kWordsSize];
  EXPECT_EQ(NumberToWords(out, amount, currency), 0) << amount;
  return out;
}

std::string SpanishOf(double amount, const char* currency) {
  char out[kWordsSize];
  EXPECT_EQ(SpanNumberToWords(out, amount, currency), 0) << amount;
  return out;
}

// cents must lie between 0 and 99. The sum is a double and often not exact, so the converters have
// to round to the cent before they split it. A null currency is expected to read DOLLARS in
// English.
void ExpectBoth(int64_t whole, int cents) {
  SCOPED_TRACE(std::to_string(whole) + "." + std::to_string(cents));
  const double amount = double(whole) + cents / 100.0;
  EXPECT_EQ(EnglishOf(amount, nullptr), English(whole, cents, "DOLLARS"));
  EXPECT_EQ(EnglishOf(amount, "EUROS"), English(whole, cents, "EUROS"));
  EXPECT_EQ(SpanishOf(amount, "PESOS"), Spanish(whole, cents, "PESOS"));
}

TEST(NumberWords, TheExamplesWordForWord) {
  const struct {
    double amount;
    const char* english;
  } english[] = {
      {123.45, "ONE HUNDRED TWENTY THREE DOLLARS AND 45"},
      {15, "FIFTEEN DOLLARS AND 00"},
      {1015, "ONE THOUSAND FIFTEEN DOLLARS AND 00"},
      {2345678, "TWO MILLION THREE HUNDRED FORTY FIVE THOUSAND SIX HUNDRED SEVENTY EIGHT DOLLARS AND 00"},
      {1000500, "ONE MILLION FIVE HUNDRED DOLLARS AND 00"},
      {0.45, "DOLLARS AND 45"},
      {15000, "FIFTEEN THOUSAND DOLLARS AND 00"},
      {15000000, "FIFTEEN MILLION DOLLARS AND 00"},
      {1000000, "ONE MILLION DOLLARS AND 00"},
      {21, "TWENTY ONE DOLLARS AND 00"},
  };
  for (const auto& c : english) EXPECT_EQ(EnglishOf(c.amount, nullptr), std::string("** ") + c.english + " CENTS **");
  const struct {
    double amount;
    const char* spanish;
  } spanish[] = {
      {121.50, "CIENTO VEINTE Y UNO PESOS CON 50"},
      {100, "CIEN PESOS CON 00"},
      {1000, "MIL PESOS CON 00"},
      {21000, "VEINTE Y UN MIL PESOS CON 00"},
      {1000000, "UN MILLON DE PESOS CON 00"},
      {2500000, "DOS MILLONES QUINIENTOS MIL PESOS CON 00"},
      {101000, "CIENTO UN MIL PESOS CON 00"},
      {201001, "DOSCIENTOS UN MIL UNO PESOS CON 00"},
      {0.45, "PESOS CON 45"},
  };
  for (const auto& c : spanish) EXPECT_EQ(SpanishOf(c.amount, "PESOS"), std::string("** ") + c.spanish + " CENTAVOS **");
}

TEST(NumberWords, CurrencyNames) {
  EXPECT_EQ(EnglishOf(1, ""), "** ONE  AND 00 CENTS **") << "two blanks where the currency would stand";
  EXPECT_EQ(EnglishOf(0.45, ""), "**  AND 45 CENTS **");
  EXPECT_EQ(SpanishOf(1, ""), "** UNO CON 00 CENTAVOS **");
  // Null and empty mean the same in Spanish, while null in English falls back to DOLLARS.
  EXPECT_EQ(SpanishOf(1, nullptr), "** UNO CON 00 CENTAVOS **");
  EXPECT_EQ(EnglishOf(2, "  US DOLLARS  "), "** TWO US DOLLARS AND 00 CENTS **");
  // The name is read up to 32 characters.
  const std::string longName = std::string(32, 'X') + "YYY";
  EXPECT_EQ(EnglishOf(2, longName.c_str()), "** TWO " + std::string(32, 'X') + " AND 00 CENTS **");
}

TEST(NumberWords, RoundedOnceToWholeCents) {
  EXPECT_EQ(EnglishOf(0.995, nullptr), "** ONE DOLLARS AND 00 CENTS **");
  EXPECT_EQ(EnglishOf(12.9999999999, nullptr), "** THIRTEEN DOLLARS AND 00 CENTS **");
  EXPECT_EQ(SpanishOf(0.995, "PESOS"), "** UNO PESOS CON 00 CENTAVOS **");
  EXPECT_EQ(EnglishOf(0.004, nullptr), "** DOLLARS AND 00 CENTS **");
  // The rounding has to carry before the words are chosen: 999999.999 becomes 1000000.00, which
  // also brings in the DE of a round million.
  EXPECT_EQ(SpanishOf(999999.999, "PESOS"), "** UN MILLON DE PESOS CON 00 CENTAVOS **");
}

TEST(NumberWords, OutsideTheRangeNoWordsAndNotZero) {
  // The last amount lies under a billion but rounds up to it, so it is refused as well;
  // 999999999.99 below is accepted.
  for (double amount : {-5.00, -0.01, 1000000000.0, 1500000000.0, 9999999999.0, 12345678901.0, 999999999.995}) {
    SCOPED_TRACE(amount);
    char out[kWordsSize] = "left over";
    EXPECT_EQ(NumberToWords(out, amount, nullptr), kWordsRefused);
    EXPECT_STREQ(out, "");
    // The first call has emptied the buffer, so it is filled again to show that the Spanish call
    // clears it too.
    std::strcpy(out, "left over");
    EXPECT_EQ(SpanNumberToWords(out, amount, "PESOS"), kWordsRefused);
    EXPECT_STREQ(out, "");
  }
  char out[kWordsSize];
  EXPECT_EQ(NumberToWords(out, 999999999.99, nullptr), 0);
}

TEST(NumberWords, EveryDigitCountAndEveryCent) {
  std::mt19937_64 random(20261215);
  int cents = 0;
  int64_t low = 1;
  for (int digits = 1; digits <= 9; ++digits, low *= 10) {
    std::uniform_int_distribution<int64_t> pick(digits == 1 ? 0 : low, low * 10 - 1);
    // cents runs on across the digit counts: 9 times 40 calls make 360 amounts, so each value from
    // 00 to 99 turns up at least three times.
    for (int i = 0; i < 40; ++i) ExpectBoth(pick(random), cents++ % 100);
    ExpectBoth(low, 0);             // a power of ten
    ExpectBoth(low * 10 - 1, 99);   // all nines
  }
}

// Groups of 0, 1, 15, 21, 100, 101 and 999 in every place: empty groups, one,
// the teens, a unit after tens, CIEN and CIENTO, and the largest group.
TEST(NumberWords, EveryGroupInEveryPlace) {
  const int groups[] = {0, 1, 15, 21, 100, 101, 999};
  // Seven groups in three places make 343 amounts. Groups 21, 101 and 15, for instance, give
  // 21101015 with 15 cents.
  for (int millions : groups)
    for (int thousands : groups)
      for (int units : groups) ExpectBoth(int64_t(millions) * 1000000 + thousands * 1000 + units, units % 100);
}

}  // namespace numberwordstest
