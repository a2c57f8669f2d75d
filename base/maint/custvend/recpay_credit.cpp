/*
 * Decides whether a charge to a customer may go ahead under the credit-limit and past-due rules.
 * RecPayCreditApplies tells from the type, customer, posted flag and settings whether the rules
 * matter at all. RecPayCreditCheck reads the customer and puts the rules to CBaseCreditCheck. The
 * state carries results between its calls: the earlier one notes which rules were met, and the one
 * at save asks only those again.
 */
#include "maint/custvend/recpay_credit.h"

#include <cstring>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "maint/custvend/creditcheck.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"

namespace {

bool NotPosted(char flag) { return flag == 'N' || flag == 'n' || flag == 0; }

int ModeOf(char setting) { return setting == 'W' ? kCreditModeWarn : kCreditModeError; }

}  // namespace

bool RecPayCreditApplies(char type, const TagCustVend& customer, char posted, const TagSystemPref& sys) {
  const bool charge = type == 'I' || type == 'D' || type == 'F';
  return charge && customer.recordMark != 'C' && NotPosted(posted) &&
         (sys.options[kSysOptCreditLimitCheck] != 'N' || sys.options[kSysOptPastDueCheck] != 'N');
}

bool RecPayCreditCheck(const TagSystemPref& sys, int16_t customers, int16_t openItems, const char* code,
                       const char* invoice, double amount, bool atSave, RecPayCreditState* state) {
  // A customer that cannot be read is refused, the read error shown: an
  // unknown balance is no reason to let the sale through.
  TagCustVend customer{};
  // Codes are keyed blank-padded; the caller's may come either way.
  char trimmed[sizeof customer.code] = {};
  PkTextFromField(trimmed, code, int(sizeof customer.code - 1));
  char key[sizeof customer.code] = {};
  CustVendCodeForm(key, trimmed);
  const int st = NxRead(nx::kOpGetEqual, customers, key, &customer, sizeof customer);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kCustomerFile, 0);
    return false;
  }
  CBaseCreditCheck check;
  check.SetCustHdl(customers);
  check.SetOInvHdl(openItems);
  if (!check.SetCustNo(key)) return false;
  check.SetSysPref(&sys);
  const char limitSetting = sys.options[kSysOptCreditLimitCheck];
  const char pastDueSetting = sys.options[kSysOptPastDueCheck];
  bool limitGoOn = true;
  bool pastDueGoOn = true;
  // At save a limit met before is asked again only above the approved amount: with 200 approved,
  // 250 is asked and 200 is not. Before the save it is asked only for a new transaction.
  const bool limitAsked = atSave ? state->limitOk && amount > state->approved && amount > 0 : state->newTran;
  if (limitSetting != 'N' && limitAsked) {
    if (!check.CustAvailableCreditOk(amount, invoice, ModeOf(limitSetting))) return false;
    limitGoOn = check.GetAction() == kCreditGoOn;
    if (!atSave) state->limitOk = check.GetProblem() == kCreditWithinRule;
  }
  // A refused limit skips this rule, so the user gets one refusal and not two.
  if (pastDueSetting != 'N' && limitGoOn && (!atSave || state->pastDueOk)) {
    if (!check.CustPastDueInvoicesOk(invoice, ModeOf(pastDueSetting))) return false;
    pastDueGoOn = check.GetAction() == kCreditGoOn;
    if (!atSave) state->pastDueOk = check.GetProblem() == kCreditWithinRule;
  }
  return limitGoOn && pastDueGoOn;
}
