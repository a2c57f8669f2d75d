/*
 * Checks one customer after another against the credit limit and then, if that lets the customer
 * go on, against past-due invoices. One CBaseCreditCheck in batch mode serves all calls, so an
 * answer given for the rest of the batch holds for later customers.
 */
#include "maint/custvend/creditbatch.h"

#include <cstring>

#include "maint/custvend/creditcheck.h"

namespace {

// Settings other than 'W' count as errors; Check has already dealt with 'N'.
int ModeOf(char setting) { return setting == 'W' ? kCreditModeWarn : kCreditModeError; }

}  // namespace

struct CreditBatch::Impl {
  CBaseCreditCheck check;
  TagSystemPref sys{};
};

CreditBatch::CreditBatch(int16_t customers, int16_t openItems, const TagSystemPref& sys) : impl_(new Impl) {
  // Kept in Impl, so the caller's preferences need not outlive the constructor.
  impl_->sys = sys;
  impl_->check.SetCustHdl(customers);
  impl_->check.SetOInvHdl(openItems);
  impl_->check.SetSysPref(&impl_->sys);
  impl_->check.SetBatchProcess(true);
}

CreditBatch::~CreditBatch() = default;

CreditBatchVerdict CreditBatch::Check(const TagCustVend& customer, double amount) {
  CreditBatchVerdict v;
  const char limit = impl_->sys.options[kSysOptCreditLimitCheck];
  const char pastDue = impl_->sys.options[kSysOptPastDueCheck];
  if (limit == 'N' && pastDue == 'N') return v;
  // The last byte stays zero and ends the text.
  char code[sizeof customer.code] = {};
  std::memcpy(code, customer.code, sizeof code - 1);
  // A customer that cannot be read is stopped.
  if (!impl_->check.SetCustNo(code)) {
    v.limitGoOn = false;
    return v;
  }
  if (limit != 'N' && impl_->check.CustAvailableCreditOk(amount, "", ModeOf(limit))) {
    v.limitGoOn = impl_->check.GetAction() == kCreditGoOn;
    v.limitProblem = impl_->check.GetProblem() == kCreditRuleBroken;
  }
  if (pastDue != 'N' && v.limitGoOn && impl_->check.CustPastDueInvoicesOk("", ModeOf(pastDue))) {
    v.pastDueGoOn = impl_->check.GetAction() == kCreditGoOn;
    v.pastDueProblem = impl_->check.GetProblem() == kCreditRuleBroken;
  }
  return v;
}
