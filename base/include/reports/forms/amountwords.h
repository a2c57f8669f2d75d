// The English words of an amount's whole part, as checks and receipts print
// them: upper case, groups of three with THOUSAND, MILLION and BILLION, no
// word for an empty group.
#pragma once
#include <cstdint>
#include <string>

#include "core/export.h"

// An amount rounded once to whole cents, then split: both parts of its
// absolute value.
struct AmountCents {
  int64_t whole;
  int cents;  // 0 to 99
};
ZORBASE_API AmountCents AmountCentsSplit(double amount);

// The words of a whole number, each followed by one blank ("FIFTEEN
// THOUSAND "); empty for 0. Right for every number below a thousand billion;
// larger ones read their billions as a number of their own.
ZORBASE_API std::string AmountWholeWords(int64_t whole);
