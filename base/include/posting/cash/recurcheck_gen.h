// The generation of recurring checks (menu command 244): every recurring
// check of a code range becomes a check of its own, numbered by counter 11,
// with its lines, register entry and on-line GL transaction, and posted at
// once when asked. Patterns themselves never change.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "posting/cash/cash_tran.h"
#include "records/account_record.h"
#include "records/cash_record.h"

// The open files of a run; post also names the cash headers and lines the
// checks are written to, the accounts and the parties.
struct RecurCheckFiles {
  int16_t patterns = 0;
  int16_t patternLines = 0;
  int16_t gnrl = 0;
  CashTranPostFiles post{};
};

// What a manual check was written with.
struct RecurCheckManual {
  char bankAccount[kAccountNumberSize] = {};
  char checkNumber[9] = {};
  int32_t date = 0;
};
// Asked for each manual check, outside any transaction; false: the user
// left, the run ends.
using RecurCheckAsk = bool (*)(void* context, const TagCashHeader& pattern, RecurCheckManual* out);

struct RecurCheckRequest {
  int32_t date = 0;
  const char* from = "";         // blank: from the first code
  const char* to = "";           // blank: to the last code
  const char* bankAccount = "";  // the account of computer checks
  bool post = false;
  RecurCheckAsk ask = nullptr;   // null: manual checks take the account and date too
  void* context = nullptr;
};

enum class RecurCheckEnd {
  kDone,        // every pattern of the range generated (those skipped logged)
  kNothingDue,  // no pattern of the range could be generated
  kLeft,        // the user left a manual check's questions; those before stay
  kStopped,     // a failure ended the run (shown); the checks before it stay
};

struct RecurCheckOutcome {
  RecurCheckEnd end = RecurCheckEnd::kDone;
  int generated = 0;
  int posted = 0;
  int skipped = 0;  // unknown customer or vendor, logged
};

inline constexpr int kMsgRecurCheckPartyMissing = 1567;

// The run. Each check is one record-manager transaction (its number,
// header, lines, register entry, GL transaction and, when posting, its
// posting): a failure leaves nothing of it, no number used, and ends the
// run. Open-invoice headers that cannot be set up for posting end the run
// before its first check. Skipped patterns go to the Message Log, printed
// at the end.
ZORBASE_API RecurCheckEnd RecurCheckGenerate(const RecurCheckFiles& files, const RecurCheckRequest& request,
                                             RecurCheckOutcome* outcome);

// A blank end leaves that side of the range open; codes compare bytewise.
bool RecurCheckInRange(const char* from, const char* to, const char* code);

// The check a pattern makes: recurring code cleared, the number, account,
// date and its period, kind 'P', unposted, unprinted; a blank check number
// keeps the pattern's.
TagCashHeader RecurCheckBuild(const TagCashHeader& pattern, const char* number,
                              const char* bankAccount, const char* checkNumber, int32_t date);
