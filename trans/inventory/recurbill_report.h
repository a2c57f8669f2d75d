// The invoice generation report: one line per customer a recurring-invoice
// run handled, naming the new invoice or why none was made.
#pragma once
#include <vector>

#include "inventory/recurbill_engine.h"
#include "reports/writer/writer.h"

inline constexpr int kRecurReportColumns = 5;

class RecurBillReport {
 public:
  RecurBillReport();
  ~RecurBillReport();
  RecurBillReport(const RecurBillReport&) = delete;
  RecurBillReport& operator=(const RecurBillReport&) = delete;

  // Starts the report titled "Recurring Billing" (the output dialog); false
  // when it did not start.
  bool Begin();
  void Line(const RecurReportLine& line);
  void End();
  bool IsOpen() const { return report_.title[0] != '\0'; }

 private:
  void InvoiceGenReportHeading(bool onlyWhenFull);
  TagRepInfo report_{};
};

// Writes the run's lines as one report; false when the report did not start.
bool RecurBillReportWrite(const std::vector<RecurReportLine>& lines);
