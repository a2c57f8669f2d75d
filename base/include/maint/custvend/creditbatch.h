// The customer credit check of a batch job that bills customer after
// customer: one check object for the whole batch, so that an answer the user
// makes stick on a credit screen holds for the rest of the run.
#pragma once
#include <cstdint>
#include <memory>

#include "core/export.h"
#include "records/custvend_record.h"
#include "records/systempref_record.h"

struct CreditBatchVerdict {
  bool limitProblem = false;
  bool limitGoOn = true;
  bool pastDueProblem = false;
  bool pastDueGoOn = true;
};

class CreditBatch {
 public:
  // The caller's open ZORCUST and ZORAROP handles; sys the "0System" record
  // of the run (options 326 credit limit and 327 past due: 'N' off, 'W'
  // warn, other values stop).
  ZORBASE_API CreditBatch(int16_t customers, int16_t openItems, const TagSystemPref& sys);
  ZORBASE_API ~CreditBatch();
  CreditBatch(const CreditBatch&) = delete;
  CreditBatch& operator=(const CreditBatch&) = delete;

  // The customer checked for amount: the past-due check only when the limit
  // check lets it go on. A check that cannot run (the customer unreadable)
  // stops the customer.
  ZORBASE_API CreditBatchVerdict Check(const TagCustVend& customer, double amount);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
