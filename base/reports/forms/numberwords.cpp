/*
 * Turns a money amount into the words printed on a form, between "**" marks, in English or in
 * Spanish. Both entry points refuse a null buffer, let Split round the amount and check its range,
 * build the text in a string and copy it out through Put. The Spanish text is put together in
 * groups of three digits with spare blanks, which are squeezed out at the end.
 */
#include "reports/forms/numberwords.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "panelkit/text.h"
#include "reports/forms/amountwords.h"

namespace {

constexpr const char* kSpanUnits[] = {"",        "UNO",       "DOS",        "TRES",      "CUATRO",    "CINCO",
                                      "SEIS",    "SIETE",     "OCHO",       "NUEVE",     "DIEZ",      "ONCE",
                                      "DOCE",    "TRECE",     "CATORCE",    "QUINCE",    "DIECISEIS", "DIECISIETE",
                                      "DIECIOCHO", "DIECINUEVE", "VEINTE"};
constexpr const char* kSpanTens[] = {"",        "",         "VEINTE",  "TREINTA", "CUARENTA",
                                     "CINCUENTA", "SESENTA", "SETENTA", "OCHENTA", "NOVENTA"};
constexpr const char* kSpanHundreds[] = {"",           "CIENTO ",     "DOSCIENTOS ",  "TRESCIENTOS ", "CUATROCIENTOS ",
                                         "QUINIENTOS ", "SEISCIENTOS ", "SETECIENTOS ", "OCHOCIENTOS ", "NOVECIENTOS "};
constexpr int64_t kMillion = 1000000;

// Reads at most kWordsCurrencySize characters, so the name needs no terminator within that length.
// A null name gives `absent`, but a name of blanks only gives an empty word, not the default.
std::string CurrencyWord(const char* name, const char* absent) {
  if (!name) return absent;
  std::string text(name, strnlen(name, kWordsCurrencySize));
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The amount rounded once to whole cents; false when it is outside the words'
// range.
bool Split(double amount, AmountCents* out) {
  // Written as a negated comparison because every comparison with NaN is false; `amount < 0` would
  // let NaN through.
  if (!(amount >= 0)) return false;  // negative, or not a number
  *out = AmountCentsSplit(amount);
  // The limit is tested on the rounded whole part, so an amount that rounds up to the limit is
  // refused too.
  return double(out->whole) < kWordsLimit;
}

std::string Cents(int cents) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", cents);
  return text;
}

// `out` must have room for kWordsSize bytes, since that is the limit given to the copy.
int Put(char* out, const std::string& text) {
  PkTextCopy(out, kWordsSize, text.c_str());
  return 0;
}

int Refuse(char* out) {
  out[0] = 0;
  return kWordsRefused;
}

// A unit that stands before MIL or MILLON is UN, whatever digits precede it.
const char* SpanUnit(int n, bool beforeScale) { return n == 1 && beforeScale ? "UN" : kSpanUnits[n]; }

// The words of one group of three digits (1 to 999), led by a blank.
void SpanGroup(std::string* text, int n, bool beforeScale) {
  if (n < 1 || n > 999) return;
  *text += ' ';
  if (n <= 20) {
    *text += SpanUnit(n, beforeScale);
    return;
  }
  // Exactly 100 is CIEN; the hundreds table holds CIENTO, which is right only when more digits
  // follow, as in 115, CIENTO QUINCE.
  if (n == 100) {
    *text += "CIEN";
    return;
  }
  int rest = n;
  if (n >= 100) {
    *text += kSpanHundreds[n / 100];
    rest = n % 100;
  }
  if (rest == 0) return;
  if (rest <= 20) {
    *text += SpanUnit(rest, beforeScale);
    return;
  }
  *text += kSpanTens[rest / 10];
  // 121 becomes CIENTO VEINTE Y UNO, or CIENTO VEINTE Y UN before a scale word; 130 stops after
  // TREINTA.
  if (rest % 10) {
    *text += " Y ";
    *text += SpanUnit(rest % 10, beforeScale);
  }
}

}  // namespace

int NumberToWords(char* out, double amount, const char* currency) {
  if (!out) return kWordsRefused;
  AmountCents split{};
  if (!Split(amount, &split)) return Refuse(out);
  return Put(out, "** " + AmountWholeWords(split.whole) + CurrencyWord(currency, "DOLLARS") + " AND " +
                      Cents(split.cents) + " CENTS **");
}

int SpanNumberToWords(char* out, double amount, const char* currency) {
  if (!out) return kWordsRefused;
  AmountCents split{};
  if (!Split(amount, &split)) return Refuse(out);
  const int millions = int(split.whole / kMillion);
  // 2,345,678 splits into 2 millions, 345 thousands and 678 units.
  const int thousands = int(split.whole / 1000 % 1000);
  const int units = int(split.whole % 1000);
  std::string text = "** ";
  if (millions) {
    if (millions == 1) text += "UN";
    else SpanGroup(&text, millions, true);
    text += millions == 1 ? " MILLON " : " MILLONES ";
  }
  if (thousands) {
    if (thousands > 1) SpanGroup(&text, thousands, true);  // one thousand is MIL alone
    text += " MIL ";
  }
  if (units) {
    SpanGroup(&text, units, false);
    text += ' ';
  }
  // Exact millions take DE before the currency: 2,000,000 gives DOS MILLONES DE, while 2,000,001
  // gives DOS MILLONES UNO.
  text += split.whole >= kMillion && split.whole % kMillion == 0 ? " DE " : " ";
  text += CurrencyWord(currency, "") + " " + " CON " + Cents(split.cents) + " CENTAVOS **";
  std::string reduced;
  // Keeps a blank only when the last character kept is not one. The pieces above can therefore add
  // blanks freely, and runs inside the currency name shrink as well.
  for (char c : text)
    if (c != ' ' || reduced.empty() || reduced.back() != ' ') reduced += c;
  return Put(out, reduced);
}
