// What the automatic purchase-order engine reports while it runs: the
// operation-status object with the report of the orders written, which
// fills as the engine writes them and ends with a totals line.
#pragma once
#include <cstdint>
#include <string>

#include "ledger/op_status_hook.h"
#include "posting/documents/autopo.h"
#include "reports/writer/repinfo.h"

inline constexpr int kTextGenOrdersTitle = 721;
inline constexpr int kTextGenOrdersSubtitle = 722;  // one "%s": the order date
inline constexpr int kTextGenOrdersFirstHeading = 723;
inline constexpr int kGenOrdersColumns = 7;

// The report of the orders written. Open from Begin to End; destroying it
// ends an open report.
class GenOrdersReport {
 public:
  GenOrdersReport();
  virtual ~GenOrdersReport();
  GenOrdersReport(const GenOrdersReport&) = delete;
  GenOrdersReport& operator=(const GenOrdersReport&) = delete;

  // Starts the report (the output chosen by the user) unless it is open.
  void Begin();
  // The totals line and the report's end; nothing when it is not open.
  void End();
  // One order, under a page heading when the page is new.
  void Line(const AutoPoSession* session, const AutoPoOrder* order);
  bool IsOpen() const { return report_.title[0] != 0; }
  // The running totals of the three amounts.
  const double* Totals3() const { return totals_; }

 private:
  void PageBreak();
  void PageHeader(int32_t orderDate);
  void Totals();
  void Clear();

  TagRepInfo report_;
  double totals_[3];
};

// The subtitle: text 722 with its one "%s" replaced by the date text. The
// text is never a format: any other '%' stands as written.
std::string GenOrdersSubtitle(const char* pattern, const char* dateText);

// The operation-status object of the automatic purchase orders: the
// progress dialog and, while orders are written, their report.
class PoOpStatus : public OpStatusHook {
 public:
  PoOpStatus();
  ~PoOpStatus() override;

  void ReportBegin() { report_.Begin(); }
  void ReportEnd() { report_.End(); }
  void ReportLine(const AutoPoSession* session, const AutoPoOrder* order) { report_.Line(session, order); }
  const GenOrdersReport& Report() const { return report_; }

 private:
  GenOrdersReport report_;
};

// The hook function of PoOpStatus: types 0 to 3 as OpStatusHook, 4 begins
// the report, 5 ends it, 6 writes one order (a the session, b the order).
// False for a null object; true for any type.
int PoOpStatusHookProc(intptr_t user, int32_t type, intptr_t a, intptr_t b);
