// An amount written as words for a check's amount line, framed by asterisks
// so that nothing can be added before or after it: in English with the cents
// as figures before " CENTS **", in Spanish before " CENTAVOS **".
#pragma once

#include "core/export.h"

inline constexpr int kWordsSize = 256;          // the output holds at least this
inline constexpr int kWordsCurrencySize = 32;   // a currency name is read up to this
inline constexpr double kWordsLimit = 1e9;      // whole parts of nine digits at most
inline constexpr int kWordsRefused = -1;

// "** ONE HUNDRED TWENTY THREE DOLLARS AND 45 CENTS **". currency null:
// "DOLLARS"; empty: no currency word. 0; kWordsRefused with out empty for a
// negative amount or one that rounds to 1,000,000,000 or more.
ZORBASE_API int NumberToWords(char* out, double amount, const char* currency);
// "** CIENTO VEINTE Y UNO PESOS CON 50 CENTAVOS **", blanks never doubled.
// currency null or empty: no currency word. Results as NumberToWords.
ZORBASE_API int SpanNumberToWords(char* out, double amount, const char* currency);
