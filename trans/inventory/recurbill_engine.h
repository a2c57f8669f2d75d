// Recurring invoice generation: each customer handled (one, or every
// customer of a billing group) is billed from a recurring invoice, after the
// credit check, on an invoice written whole or not at all: header, lines with
// today's stock and prices, products, open item, history, salesperson totals
// and GL in one record-manager transaction. Every customer handled leaves one
// line for the invoice generation report.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/systempref_record.h"

// The run's file set, in this slot order.
enum RecurBillSlot {
  kRbCustomers,
  kRbProducts,
  kRbServices,
  kRbTerms,
  kRbTax,
  kRbMessages,
  kRbAddresses,
  kRbRecurHeaders,
  kRbRecurLines,
  kRbHeaders,
  kRbLines,
  kRbOpenItems,
  kRbPriceBreaks,
  kRbGnrl,
  kRbSalesPersons,
  kRbSlotCount
};

inline constexpr int kMsgRecurReportTexts = 3651;  // the report's texts, one a line
inline constexpr int kMsgRecurNoCustomer = 567;    // nobody was billed
inline constexpr int kMsgRecurNumberUsed = 591;    // an invoice number was already on file
inline constexpr int kMsgRecurGenerated = 12275;
inline constexpr int kMsgRecurCustomerMissing = 71;

// Lines of the report's texts (0-based); {customer}, {item} and {invoice}
// are replaced, nothing else in them is read.
inline constexpr int kRecurTextNoRecurring = 2;
inline constexpr int kRecurTextFailed = 3;
inline constexpr int kRecurTextBackOrderDropped = 5;

struct RecurBillRequest {
  int32_t invoiceDate = 0;
  int32_t periodNumber = 0;   // of the invoice date's period
  bool groupMode = true;
  char group[6] = {};         // billing group (group mode)
  char customer[11] = {};     // customer code (customer mode)
  char number[11] = {};       // recurring invoice typed; empty: each customer's own
  char numbering = 'N';       // 'Y': numbers from firstNumber on, else the invoice counter
  char firstNumber[11] = {};
  char interfaceType = 0;     // 'C' departments from the customer, 'I' from the item, else blank
  bool serviceLayout = false; // nothing is back-ordered; what would be is reported
};

// What the credit check said of one customer.
struct RecurCreditVerdict {
  bool limitProblem = false;
  bool limitGoOn = true;
  bool pastDueProblem = false;
  bool pastDueGoOn = true;
};
// The check of one customer with the amount to bill; the run's own uses the
// customer credit check in batch mode.
using RecurCreditFn = std::function<RecurCreditVerdict(const TagCustVend& customer, double amount)>;

// The remark of the report's last column.
std::string RecurringCreditRemark(const RecurCreditVerdict& v);

// One line of the invoice generation report: either the columns or, for a
// customer without an invoice of its own making, a text.
struct RecurReportLine {
  std::string recurring;  // number of the recurring invoice used
  std::string invoice;    // empty: no invoice
  std::string customer;
  double amount = 0;
  std::string remark;
  std::string text;       // when set, the whole line
};

struct RecurBillOutcome {
  int counted = 0;         // customers done (invoiced, or reported as such)
  int invoices = 0;
  bool numberTaken = false;
  bool stopped = false;    // a failure ended the run
  bool cancelled = false;  // the user ended the run between customers
  std::vector<RecurReportLine> lines;
};

// Replaces each {name} of text by its value; the text is never a format.
std::string RecurTextFill(const std::string& text, const std::vector<std::pair<std::string, std::string>>& values);

// The run over the open file set. texts: the report's texts (loaded from
// kMsgRecurReportTexts). The ZORAROP handle's default key must be the record
// id. onInvoice (may be empty) is told each new invoice number; stop (may be
// empty) is asked before each customer of a group and true ends the run
// (outcome.cancelled).
RecurBillOutcome RecurringInvoicesRun(const int16_t* handles, const RecurBillRequest& request,
                                      const std::vector<std::string>& texts, const RecurCreditFn& credit,
                                      const std::function<void(const char*)>& onInvoice = {},
                                      const std::function<bool()>& stop = {});

// The report's texts, or empty when the message cannot be read (reported).
std::vector<std::string> RecurReportTextsLoad();
