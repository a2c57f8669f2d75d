// A ledger company for the posting tests: twelve periods from January 2024,
// the cash and register files beside the ledger, and helpers that write GL
// transactions and read them back.
#pragma once
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/periods.h"
#include "gnrlfile.h"
#include "ledger/typedledger.h"
#include "panelkit/util.h"
#include "posting/ledger/glpost.h"

namespace glposttest {

struct Line {
  std::string account;
  char side;
  double amount;
};

// A transaction number as stored: 10 characters right-aligned.
std::string Num(int n);
using gnrlfile::TwelvePeriods;

class GLPostFolder : public ledgertest::TypedLedgerFolder {
 protected:
  // typed: the company made as File > New makes it (its periods those of
  // 2024), the accounts typed on the account screen.
  explicit GLPostFolder(bool typed = false) : TypedLedgerFolder(typed) {}
  void SetUp() override;

  static TagGLHeader Header(const char* journal, int number, int32_t date, char reversing);
  // On 15 March 2024 (the session's dates put back after): first, then one
  // unposted build of 1 of each product typed on the assembly transactions
  // screen.
  static void BuildsTyped(std::initializer_list<const char*> products, const std::function<void()>& first = {});
  // Saved through the program's ledger writer, unposted. The number is the
  // one the journal's counter gives: the test names it, a mismatch fails.
  TagGLHeader Entry(const char* journal, int number, int32_t date, const std::vector<Line>& lines,
                    char reversing = 'N');
  // Header and lines put on file as they come, the journal's counter left
  // alone: only for lines no save takes (a missing or group account, an
  // unbalanced entry, the difference account outside set-up), which only
  // import or older files bring.
  TagGLHeader UncheckedEntry(const char* journal, int number, int32_t date, const std::vector<Line>& lines,
                             char reversing = 'N');
  bool Stored(const char* journal, int number, TagGLHeader* out);
  std::vector<TagLedgerDetail> LinesOf(const TagGLHeader& h);
};

}  // namespace glposttest
