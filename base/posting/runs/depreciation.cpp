/*
 * Works out one run's depreciation, or its undo, for a range of assets and posts the amounts to
 * the general ledger. DeprRun and DeprUndoRun share one shape: ResetRun clears the job's results,
 * a read-only walk collects a DeprStep for each asset that changes, and WriteSteps then stores
 * them all. DeprAssetCompute makes the decision for one asset, with DeprPeriodDue, DeprSetLastDate
 * and DeprApply under it. The DeprJob carries the state between them: the totals, the GL header
 * and the line counters. The header is filled with the first amount but inserted last, once the
 * lines are written.
 */
#include "posting/runs/depreciation.h"

#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/messages.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/glpost.h"
#include "posting/ledger/journal.h"
#include "posting/postresult.h"
#include "records/acctnumber.h"

namespace {

constexpr int kKeyBufferSize = 256;
constexpr int kAccountChars = 10;
constexpr int kLineDescriptionChars = 24;
constexpr int16_t kAcctTypeAssetSide = 1;    // accumulated depreciation
constexpr int16_t kAcctTypeExpenseSide = 5;  // depreciation expense


// One asset the run changes: as read, as it will be written, and its amount.
struct DeprStep {
  TagFixedAsset before;
  TagFixedAsset after;
  double amount;
};

// The handle's key path and lock default come back when the scope ends.
class KeyPathScope {
 public:
  // The member look_ is built before the body runs, so it is in place before NxSetDefaults changes
  // anything on the handle.
  KeyPathScope(int16_t handle, int16_t path) : look_(handle, false) { NxSetDefaults(handle, path, -1); }

 private:
  LookScope look_;
};

// The last code of a range: a blank one is above every code.
void RangeLast(const char* last, char* out) {
  // True as soon as one character is not a blank; an empty code and one of blanks only both take
  // the other branch.
  if (last[0] && std::strspn(last, " ") < std::strlen(last)) {
    FixedAssetCodeForm(out, last);
  } else {
    // 127 is the highest 7-bit character, so a code of ordinary text compares at or below this
    // one. The buffer needs kFixedAssetCodeChars + 1 bytes for the closing zero.
    std::memset(out, 127, kFixedAssetCodeChars);
    out[kFixedAssetCodeChars] = 0;
  }
}

// The end of the range is inclusive and upper and lower case count as equal. Comparing at most
// kFixedAssetCodeChars characters keeps the read inside the code itself.
bool CodeNotAfter(const char* code, const char* last) {
  return strncasecmp(code, last, kFixedAssetCodeChars) <= 0;
}

// A job without fields runs silently. With a null asset only the count is redrawn, which is how
// the runs refresh it after a change.
void ShowProgress(DeprJob* job, const TagFixedAsset* asset) {
  if (!job->fields) return;
  if (asset) {
    PkFieldSet(job->fields, kDeprFieldAsset, FieldTextOf(asset->code, sizeof asset->code).c_str());
    PkFieldRedisplay(job->fields, kDeprFieldAsset);
  }
  PkFieldSetNumber(job->fields, kDeprFieldCount, job->count);
  PkFieldRedisplay(job->fields, kDeprFieldCount);
  PkScreenFlush();
}

// A straight-line asset without a life cannot be divided over it: it is
// passed over and the user told which one.
void ShowLifeZero(const TagFixedAsset& asset) {
  std::vector<std::string> lines;
  // Without the message text the box still opens, with just the line that names the asset.
  if (PkMessageRead(kMsgDeprLifeZero, &lines) != 0) lines.clear();
  lines.push_back("Asset " + FieldTextOf(asset.code, sizeof asset.code) + " is passed over.");
  PkMessageBox(lines, nullptr, MsgHelpContext(kMsgDeprLifeZero), kPkBoxPlain, nullptr);
}

void DeprAssetRetire(TagFixedAsset* asset) {
  asset->status = kAssetRetired;
  asset->monthsRemaining = 0;
}

// The GL header of the run: journal "FA" with its next number.
int DeprGLHeaderInit(DeprJob* job) {
  // Runs inside the transaction of WriteSteps, at the first amount to be posted. headerMade is set
  // only after the number was obtained, so a failure here does not look like a finished header.
  TagGLHeader& h = job->header;
  std::memset(&h, 0, sizeof h);
  std::snprintf(h.journalCode, sizeof h.journalCode, "%s", kDeprJournal);
  int st = JournalNextNumber(kJournalReserve, job->journals, h.journalCode, h.transNumber);
  if (st != 0) return st;
  h.transDate = job->date;
  h.secondDate = job->date;
  std::snprintf(h.reference, sizeof h.reference, "%s", job->reference);
  h.postedFlag = kGLNotPosted;
  h.reversingFlag = kGLNotPosted;
  job->headerMade = true;
  return 0;
}

// The transaction key is copied from the job's header as one block, so DeprGLHeaderInit must have
// run before the first line is built. The account is cut to 10 characters before it is put in key
// form.
TagLedgerDetail LineOf(const DeprJob& job, const char* account, char side, double amount) {
  TagLedgerDetail line{};
  std::memcpy(line.journalCode, job.header.journalCode, kGLTranKeySize);
  char number[kAccountChars + 1] = {};
  std::snprintf(number, sizeof number, "%s", account);
  AcctNumberPut(line.account, number);
  line.side = side;
  line.amount = amount;
  line.date = job.date;
  return line;
}

// Two lines of one asset, credit to accumulated depreciation and debit to
// expense (swapped for an undo), numbered from the debit counter.
int DeprGLLinesDetail(DeprJob* job, const TagFixedAsset& asset, double amount, bool undo) {
  // A zero amount uses up no line numbers.
  if (PkIsZero(amount)) return 0;
  const struct {
    const char* account;
    char side;
  } sides[] = {
      {asset.accumAccount, undo ? kGLSideDebit : kGLSideCredit},
      {asset.expenseAccount, undo ? kGLSideCredit : kGLSideDebit},
  };
  for (const auto& s : sides) {
    TagLedgerDetail line = LineOf(*job, s.account, s.side, amount);
    std::snprintf(line.description, sizeof line.description, "%.*s", kLineDescriptionChars, asset.description);
    line.lineNumber = static_cast<int16_t>(job->nextDebit++);
    int st = NxWrite(nx::kOpInsert, job->glLines, nullptr, &line, sizeof line);
    if (st != 0) {
      MsgDbError(st, 1, nx::kOpInsert, kGLLineFile, 0);
      return st;
    }
  }
  return 0;
}

// One merged line per account: a positive amount debits, a negative one
// credits.
int DeprGLLineSummary(DeprJob* job, const char* account, double amount, int16_t accountType) {
  (void)accountType;  // the accounts passed are of type 1 and 5: the sign alone decides the side
  if (PkIsZero(amount)) return 0;
  const char side = amount > 0 ? kGLSideDebit : kGLSideCredit;
  // The sign has become the side by now, so the line itself carries the size only: -50 is a credit
  // of 50.
  TagLedgerDetail line = LineOf(*job, account, side, amount > 0 ? amount : -amount);
  std::snprintf(line.description, sizeof line.description, "%s", kDeprSummaryText);
  // Only the counter of this line's side moves. A normal run begins with the credit to accumulated
  // depreciation, so its first call passes nextCredit as 16001 and nextDebit still as 0.
  ++(side == kGLSideDebit ? job->nextDebit : job->nextCredit);
  PostResult result{};
  int st = PostGLSummaryLine(1, job->glLines, &job->nextDebit, &job->nextCredit, &line, &result);
  if (st != 0) MsgDbError(st, 1, result.operation ? result.operation : nx::kOpInsert, kGLLineFile, 0);
  return st;
}

// The GL lines of one asset's amount (reversed for an undo).
int WriteLines(DeprJob* job, const TagFixedAsset& asset, double amount, bool undo) {
  // Assets that are only retired, or already at salvage, have a zero amount: they are rewritten
  // but leave no trace in the ledger.
  if (!job->post || PkIsZero(amount)) return 0;
  // Made on demand, so a run without amounts asks for no journal number.
  if (!job->headerMade) {
    int st = DeprGLHeaderInit(job);
    if (st != 0) return st;
  }
  if (job->detail) return DeprGLLinesDetail(job, asset, amount, undo);
  // For an amount of 50 a normal run passes -50 for accumulated depreciation, a credit, and +50
  // for expense, a debit. An undo turns both signs, so the two lines still balance.
  const double sign = undo ? -1.0 : 1.0;
  int st = DeprGLLineSummary(job, asset.accumAccount, -sign * amount, kAcctTypeAssetSide);
  if (st == 0) st = DeprGLLineSummary(job, asset.expenseAccount, sign * amount, kAcctTypeExpenseSide);
  return st;
}

// The accounts an asset names, in the form accounts are keyed by.
void AccountsKeyForm(TagFixedAsset* asset) {
  for (char* account : {asset->assetAccount, asset->accumAccount, asset->expenseAccount}) {
    // A terminated copy is needed because AcctNumberPut writes into the very field the text comes
    // from. An empty account is left empty.
    char typed[kAccountChars + 1] = {};
    std::memcpy(typed, account, kAccountChars);
    if (typed[0]) AcctNumberPut(account, typed);
  }
}

// Rewrites the asset as the step leaves it, on key 0.
int UpdateAsset(DeprJob* job, DeprStep* step) {
  AccountsKeyForm(&step->after);
  char key[kKeyBufferSize] = {};
  std::memcpy(key, step->before.code, kFixedAssetCodeSize);
  // The read only makes the asset the current record for the update, which is given no key. What
  // it returns in stored is not used: the asset is replaced by the copy made in the walk.
  TagFixedAsset stored{};
  int st = NxRead(nx::kOpGetEqual, job->assets, key, &stored, sizeof stored);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, kFixedAssetFile, 0);
    return st;
  }
  st = NxWrite(nx::kOpUpdate, job->assets, nullptr, &step->after, sizeof step->after);
  if (st != 0) MsgDbError(st, 1, nx::kOpUpdate, kFixedAssetFile, 0);
  return st;
}

// Writes what the walk decided, all of it or nothing.
int WriteSteps(DeprJob* job, std::vector<DeprStep>& steps, bool undo) {
  if (steps.empty()) return 0;
  TxnScope txn(kFixedAssetFile);
  int st = txn.Begin();
  if (st != 0) return st;
  // The update finds each asset by its code, whatever key the walk used. Declared after the
  // transaction, the path scope ends before it.
  KeyPathScope path(job->assets, kFixedAssetKeyCode);
  for (DeprStep& step : steps) {
    st = WriteLines(job, step.before, step.amount, undo);
    if (st == 0) st = UpdateAsset(job, &step);
    // Leaving without Commit gives up the transaction, including the lines and assets of earlier
    // steps.
    if (st != 0) return st;
  }
  if (job->post && job->headerMade && !PkIsZero(job->total)) {
    // Every amount is one debit and one credit of the entry: the header
    // carries its debits as every other unposted entry does, before posting.
    job->header.total = PkRound(std::fabs(job->total));
    st = NxWrite(nx::kOpInsert, job->glHeaders, nullptr, &job->header, sizeof job->header);
    if (st != 0) {
      MsgDbError(st, 1, nx::kOpInsert, kGLHeaderFile, 0);
      return st;
    }
  }
  return txn.Commit();
}

// Clears results only; the handles, date, range and options stay as the caller set them, so a job
// can be run again.
void ResetRun(DeprJob* job) {
  job->count = 0;
  job->total = 0;
  job->retired = false;
  job->headerMade = false;
  std::memset(&job->header, 0, sizeof job->header);
  job->nextDebit = kDeprFirstDebitLine;
  job->nextCredit = kDeprFirstCreditLine;
}

}  // namespace

// ---- The steps -------------------------------------------------------------------------

bool DeprPeriodDue(int32_t lastDate, int32_t date) {
  // Without a last date the parts stay 0, so any real date counts as later. Months are compared as
  // one number: December 2023 is 24288 and January 2024 is 24289, so a change of year needs no
  // special case.
  int lastYear = 0, lastMonth = 0, lastDay = 0, year = 0, month = 0, day = 0;
  if (lastDate) PkDateSplit(lastDate, &lastYear, &lastMonth, &lastDay);
  PkDateSplit(date, &year, &month, &day);
  if (year * 12 + month > lastYear * 12 + lastMonth) return true;
  // An earlier month is refused without a question; only the same month goes on to ask.
  if (year != lastYear || month != lastMonth) return false;
  int choice = 1;
  MsgAsk(kMsgDeprSameMonth, kMsgOwnHelp, &choice, kButtonsNoYes);
  return choice == 2;
}

void DeprSetLastDate(TagFixedAsset* asset, int32_t date) {
  // Later runs count down from the stored number. The first one counts from the calendar instead:
  // with an end date in December and a run in March of the same year, 12 - 3 gives 9, and 8 are
  // stored once this month is taken.
  int32_t months = asset->monthsRemaining;
  if (asset->lastDeprDate == 0) {
    int endYear = 0, endMonth = 0, endDay = 0, year = 0, month = 0, day = 0;
    PkDateSplit(asset->endDate, &endYear, &endMonth, &endDay);
    PkDateSplit(date, &year, &month, &day);
    months = (endYear - year) * 12 + endMonth - month;
  }
  asset->lastDeprDate = date;
  asset->monthsRemaining = months > 1 ? months - 1 : 0;
}

void DeprApply(TagFixedAsset* asset, double* amount) {
  asset->accumulated = PkRound(asset->accumulated + *amount);
  // Suppose 75 is added and the book value falls to 75 with a salvage of 100: the shortfall of 25
  // comes off and the amount becomes 50. The amount must be corrected first, because the shortfall
  // is measured from the accumulated figure that is then overwritten.
  if (PkCompare(FixedAssetBookValue(*asset), asset->salvage) < 0) {
    *amount = PkRound(*amount - (asset->salvage - FixedAssetBookValue(*asset)));
    asset->accumulated = PkRound(asset->cost - asset->salvage);
  }
}

// Keeps one level of undo: the next depreciation overwrites these fields. The values come from
// before, since asset already holds the new status, months and date.
void DeprUndoSave(TagFixedAsset* asset, const TagFixedAsset& before, double amount) {
  asset->undoFlag = 1;
  asset->savedStatus = before.status;
  asset->savedMonths = before.monthsRemaining;
  asset->savedLastDate = before.lastDeprDate;
  asset->lastAmount = amount;
}

// Clearing the flag keeps a second undo run from taking the same amount off again. Since the
// status is restored too, a retired asset is open again.
void DeprUndo(TagFixedAsset* asset) {
  asset->undoFlag = 0;
  asset->status = asset->savedStatus;
  asset->monthsRemaining = asset->savedMonths;
  asset->lastDeprDate = asset->savedLastDate;
  asset->accumulated = PkRound(asset->accumulated - asset->lastAmount);
}

bool DeprAssetCompute(TagFixedAsset* asset, int32_t date, double* amount, bool* retired) {
  *amount = 0;
  *retired = false;
  if (asset->status != kAssetOpen || PkDayNumber(date) < PkDayNumber(asset->acquisitionDate)) return false;
  // Tested before the period, so reaching the end date retires the asset without a question and
  // without a last amount.
  if (PkDayNumber(date) >= PkDayNumber(asset->endDate)) {
    DeprAssetRetire(asset);
    *retired = true;
    return true;
  }
  // The period is tested first, so the same-month question can appear even for an asset with no
  // months left.
  if (!DeprPeriodDue(asset->lastDeprDate, date) || asset->monthsRemaining <= 0) return false;
  // Nothing is left to depreciate, but the month still counts as done: the date moves on, the
  // amount stays 0 and the asset is written.
  if (PkEqual(FixedAssetBookValue(*asset), asset->salvage)) {
    DeprSetLastDate(asset, date);
    return true;
  }
  double value = 0;
  if (asset->method == kAssetStraightLine) {
    // Returns before the date or months are touched, so the asset stays as it was and can be
    // depreciated once it has a life.
    if (asset->life <= 0) {
      ShowLifeZero(*asset);
      return false;
    }
    value = PkRound((asset->cost - asset->salvage) / asset->life);
    // The life's last month takes what rounding left over, so the asset ends
    // at cost less salvage to the cent rather than a few cents short.
    const double left = PkRound(asset->cost - asset->salvage - asset->accumulated);
    // Cost 100 without salvage over a life of 3 gives 33.33. After one month 66.67 is left, which
    // is well over one and a half amounts, so 33.33 stands; after two months 33.34 is left and is
    // taken whole.
    if (PkCompare(left - value, value / 2) < 0) value = left;
  } else {
    // Declining balance: the rate is a percentage of the current book value, so 5000 at 2 gives
    // 100. DeprApply stops it at salvage.
    value = FixedAssetBookValue(*asset) * asset->rate / 100.0;
  }
  value = PkRound(value);
  DeprSetLastDate(asset, date);
  DeprApply(asset, &value);
  *amount = value;
  return true;
}

// ---- The runs --------------------------------------------------------------------------

int DeprRun(DeprJob* job) {
  ResetRun(job);
  ShowProgress(job, nullptr);
  char last[kFixedAssetCodeSize] = {};
  RangeLast(job->last, last);
  std::vector<DeprStep> steps;
  bool anyAmount = false;
  {
    KeyPathScope path(job->assets, kFixedAssetKeyStatus);
    char key[kKeyBufferSize] = {};
    FixedAssetStatusKey start{};
    start.status = kAssetOpen;
    FixedAssetCodeForm(start.code, job->first);
    std::memcpy(key, &start, sizeof start);
    TagFixedAsset asset{};
    int st = NxRead(nx::kOpGetGreaterOrEqual, job->assets, key, &asset, sizeof asset);
    // The key sorts by status and then code, so the first asset that is not open ends the walk.
    // Nothing is written meanwhile, so retiring an asset cannot shift the key being followed.
    while (st == 0 && asset.status == kAssetOpen && CodeNotAfter(asset.code, last)) {
      ShowProgress(job, &asset);
      // DeprAssetCompute changes asset in place; this copy supplies the undo values and the code
      // to write by.
      const TagFixedAsset before = asset;
      double amount = 0;
      bool retired = false;
      if (DeprAssetCompute(&asset, job->date, &amount, &retired)) {
        job->total = PkRound(job->total + amount);
        job->retired = job->retired || retired;
        anyAmount = anyAmount || !PkIsZero(amount);
        ++job->count;
        ShowProgress(job, nullptr);
        DeprUndoSave(&asset, before, amount);
        steps.push_back({before, asset, amount});
      }
      st = NxRead(nx::kOpGetNext, job->assets, key, &asset, sizeof asset);
    }
    if (st != 0 && st != nx::kEndOfFile && st != nx::kKeyNotFound) {
      MsgDbError(st, 1, nx::kOpGetGreaterOrEqual, kFixedAssetFile, 0);
      return st;
    }
  }
  int st = WriteSteps(job, steps, false);
  if (st != 0) {
    // The header may have been filled before the failure, but it was not kept. The count and total
    // still hold what the walk decided.
    job->headerMade = false;
    return st;
  }
  // Assets already at salvage may have been written with a new date by now; they count in
  // job->count but do not make the run a success.
  if (!job->retired && !anyAmount) {
    MsgShow(kMsgDeprNothingDone, kMsgOwnHelp);
    return -1;
  }
  return 0;
}

int DeprUndoRun(DeprJob* job) {
  ResetRun(job);
  ShowProgress(job, nullptr);
  char last[kFixedAssetCodeSize] = {};
  RangeLast(job->last, last);
  std::vector<DeprStep> steps;
  {
    // Walks by code alone, so retired assets are reached as well as open ones.
    KeyPathScope path(job->assets, kFixedAssetKeyCode);
    char key[kKeyBufferSize] = {};
    FixedAssetCodeForm(key, job->first);
    TagFixedAsset asset{};
    int st = NxRead(nx::kOpGetGreaterOrEqual, job->assets, key, &asset, sizeof asset);
    while (st == 0 && CodeNotAfter(asset.code, last)) {
      if (asset.undoFlag == 1) {
        ShowProgress(job, &asset);
        const TagFixedAsset before = asset;
        DeprUndo(&asset);
        ++job->count;
        ShowProgress(job, nullptr);
        // The total adds up the amounts as positive figures; the reversal lies in the sides of the
        // lines, through the undo argument of WriteSteps.
        job->total = PkRound(job->total + before.lastAmount);
        steps.push_back({before, asset, before.lastAmount});
      }
      st = NxRead(nx::kOpGetNext, job->assets, key, &asset, sizeof asset);
    }
    if (st != 0 && st != nx::kEndOfFile && st != nx::kKeyNotFound) {
      MsgDbError(st, 1, nx::kOpGetGreaterOrEqual, kFixedAssetFile, 0);
      return st;
    }
  }
  int st = WriteSteps(job, steps, true);
  if (st != 0) {
    job->headerMade = false;
    return st;
  }
  if (job->count == 0) {
    MsgShow(kMsgDeprNothingDone, kMsgOwnHelp);
    return -1;
  }
  return 0;
}
