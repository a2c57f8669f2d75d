/*
 * Asks the credit-limit and past-due rules about a document's customer and answers whether the
 * user may go on. The past-due rule is asked only when the limit rule let the document through.
 * The call with onSave false leaves recheck flags in DocCreditState, and the call at save reads
 * them.
 */
#include "maint/custvend/doc_credit.h"

#include "maint/custvend/creditcheck.h"

namespace {

bool NotPosted(char posted) { return posted == 'N' || posted == 'n' || posted == 0; }

int ModeOf(char option) { return option == 'W' ? 2 : 3; }

}  // namespace

bool DocCreditCheck(const TagSystemPref* prefs, const char* customer, bool onSave, DocCreditState* st) {
  CBaseCreditCheck check(st->customers, st->openItems, -1);
  if (!check.SetCustNo(customer)) return true;
  check.SetSysPref(prefs);
  const char limitOption = prefs->options[kSysOptCreditLimitCheck];
  const char pastDueOption = prefs->options[kSysOptPastDueCheck];
  bool goOn = true;
  // At save the limit is asked again only if the amount grew: with a stored balance of 100, a net
  // of 100 skips it and 150 asks.
  if (limitOption != 'N' && NotPosted(st->posted) &&
      (!onSave || (st->creditRecheck && st->netToPay > st->storedBalance && st->netToPay > 0))) {
    if (check.CustAvailableCreditOk(st->netToPay, st->docNumber, ModeOf(limitOption))) {
      goOn = check.GetAction() == kCreditGoOn;
      if (!onSave) st->creditRecheck = check.GetProblem() == 1;
    }
  }
  if (goOn && pastDueOption != 'N' && NotPosted(st->posted) && (!onSave || st->pastDueRecheck)) {
    if (check.CustPastDueInvoicesOk(st->docNumber, ModeOf(pastDueOption))) {
      goOn = check.GetAction() == kCreditGoOn;
      if (!onSave) st->pastDueRecheck = check.GetProblem() == 1;
    }
  }
  return goOn;
}
