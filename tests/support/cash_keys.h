// The keys of a check or deposit typed on the Checks or Deposits screen
// (Transactions > Checks, Deposits), for fixtures that need one on file.
#pragma once
#include <string>

#include "records/cash_record.h"

namespace cashkeys {

// A new transaction of a ledger payee with one 40.00 line to 6000, saved: a
// check written by hand or by computer, or a deposit.
inline std::string Distributed(char kind, char mode) {
  const bool deposit = kind == kCashKindDeposit;
  // Number, date, then the mode and account of a check or the account and
  // check number of a deposit.
  std::string script = "Enter Enter ";
  if (deposit) script += "Enter Enter ";
  else if (mode == kCashModeComputer) script += "\"C\" Enter Enter ";
  else script += "\"M\" Enter Enter \"1044\" Enter ";
  // A ledger payee, its name and address, and the memo or the deposit's form
  // and check.
  script += "\"G\" Enter Enter \"Walk-in\" Enter Enter Enter Enter Enter Enter Enter ";
  if (deposit) script += "Enter ";
  // The amount unless the lines give it, the reference, the line.
  if (mode != kCashModeComputer) script += "\"40\" Enter ";
  return script + "\"R1\" Enter \"6000\" Enter Enter \"40\" Enter Enter Enter F10 Esc";
}

}  // namespace cashkeys
