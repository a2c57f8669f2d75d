// The keys of a check or deposit typed on the Checks or Deposits screen
// (Transactions > Checks, Deposits), for fixtures that need one on file.
#pragma once
#include <string>
#include <vector>

#include "records/cash_record.h"

namespace cashkeys {

// A new transaction of a ledger payee with one line to 6000 (40.00 unless
// given), saved with the key given: a check written by hand or by computer,
// or a deposit.
inline std::string Distributed(char kind, char mode, const char* amount = "40", const char* save = "F10") {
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
  const std::string q = "\"";
  if (mode != kCashModeComputer) script += q + amount + q + " Enter ";
  return script + "\"R1\" Enter \"6000\" Enter Enter " + q + amount + q + " Enter Enter Enter " + save + " Esc";
}

}  // namespace cashkeys

namespace cashkeys {

struct Split {
  const char* account;
  const char* amount;
};

// A transaction of a ledger payee on the bank account, saved: a check written
// by hand (kind 'P') or a deposit ('R') for the amount, spread on the lines.
// The payee's name as given; the check or deposit number and the date
// (MMDDYY) as given, else as the fields offer them.
inline std::string LedgerPayee(char kind, const char* bank, const char* amount, const std::vector<Split>& lines,
                               const char* name = "Walk-in", const char* check = nullptr, const char* date = nullptr) {
  const bool deposit = kind == kCashKindDeposit;
  const std::string q = "\"";
  const std::string number = check ? q + check + q + " Enter " : "Enter ";
  std::string script = date ? "Enter " + q + date + q + " Enter " : "Enter Enter ";
  if (deposit) script += q + bank + q + " Enter " + number;
  else script += "\"M\" Enter " + q + bank + q + " Enter " + number;
  script += "\"G\" Enter Enter " + q + name + q + " Enter Enter Enter Enter Enter Enter Enter ";
  if (deposit) script += "Enter ";
  script += q + amount + q + " Enter \"R1\" Enter ";
  for (const Split& l : lines) script += q + l.account + q + " Enter Enter " + q + l.amount + q + " Enter Enter Enter ";
  return script + "F10 Esc";
}

// A deposit from the customer or a check written by hand to the vendor on the
// cash account, for the amount, paying the first invoice its lines list (or
// the one that many rows down); saved. A check takes the number given; a
// discount given is typed over the one the line offers.
inline std::string Paying(char kind, const char* party, const char* amount, const char* check = "1044",
                          const char* discount = nullptr, int row = 0) {
  const std::string q = "\"";
  const std::string header = kind == kCashKindDeposit ? "Enter Enter Enter Enter Enter " + q + party + q
                                                      : "Enter Enter Enter Enter " + q + check + q + " Enter Enter " +
                                                            q + party + q;
  std::string line;
  for (int i = 0; i < row; ++i) line += "Down ";
  line += discount ? "F7 Enter Enter " + q + discount + q + " Enter " : "F7 ";
  return header + " Enter Enter Enter Enter Enter Enter Enter Enter " + (kind == kCashKindDeposit ? "Enter " : "") +
         q + amount + q + " Enter \"R1\" Enter " + line + "F10 Esc";
}

}  // namespace cashkeys
