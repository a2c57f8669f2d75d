/*
 * Prints the outcome of a recurring-invoice run as a paged, five-column report.
 * RecurBillReportWrite drives it: Begin must succeed first, Line writes the rows and asks for a
 * heading when a page needs one, and End closes the output. The shared state is report_, whose
 * title doubles as the open flag, so Line and End do nothing before Begin or after End.
 */
#include "inventory/recurbill_report.h"

#include <cstdio>
#include <cstring>

#include "reports/writer/reportops.h"

namespace {

constexpr int kFontTitle = 8;
constexpr int kFontColumns = 13;
constexpr char kTitle[] = "Recurring Billing";
constexpr char kHeading[] = "Invoice Generation Report";

struct Column {
  int column;
  const char* heading;
  const char* headingFormat;
  const char* lineFormat;
  uint8_t lineType;  // 2 text, 10 double
};
constexpr Column kColumns[kRecurReportColumns] = {
    {10, "Transaction Number", "%-15s", "%-15s", 2}, {31, "Invoice Number", "%-15s", "%-15s", 2},
    {52, "Customer Number", "%-15s", "%-15s", 2},    {73, "Invoice Amount", "%-12s", "%12.2f", 10},
    {92, "Credit Check", "%-22s", "%-22s", 2},
};
constexpr int kAmountColumn = 3;

struct Descriptors {
  // One more element than there are columns; it stays zeroed, and ReportWriteFields is passed no
  // column count.
  ReportField fields[kRecurReportColumns + 1] = {};
  explicit Descriptors(bool heading) {
    for (int c = 0; c < kRecurReportColumns; ++c) {
      ReportField& f = fields[c];
      // Headings are strings, so in a heading row even the amount column is text ("%-12s"); in a
      // data row it is a double ("%12.2f").
      f.type = heading ? 2 : kColumns[c].lineType;
      std::snprintf(f.format, sizeof f.format, "%s", heading ? kColumns[c].headingFormat : kColumns[c].lineFormat);
      f.column = kColumns[c].column;
    }
  }
};

}  // namespace

RecurBillReport::RecurBillReport() = default;

RecurBillReport::~RecurBillReport() { End(); }

bool RecurBillReport::Begin() {
  if (IsOpen()) return true;
  report_ = TagRepInfo{};
  report_.wide = 1;
  report_.callerByte1 = 1;
  report_.callerByte3 = 1;
  report_.flags = kRepFlagSheetWanted;
  char title[kRepTitleSize] = {};
  std::snprintf(title, sizeof title, "%s", kTitle);
  if (ReportOutputStart(&report_, title) != 1) {
    report_ = TagRepInfo{};
    return false;
  }
  return true;
}

void RecurBillReport::InvoiceGenReportHeading(bool onlyWhenFull) {
  // With 60 lines per page, a counter of 60 is full and 59 is not; a page length of 0 never counts
  // as full.
  const bool full = report_.linesPerPage > 0 && report_.lineCounter >= report_.linesPerPage;
  if (onlyWhenFull && !full) return;
  if (onlyWhenFull) ReportNewPage(&report_);
  ReportPageHeader(&report_, 0, 1);
  ReportBlockBegin(&report_, kFontTitle);
  ReportWriteText(&report_, kHeading, kRepAlignCentreLine, 1);
  ReportBlockEnd(&report_);
  ReportLineFeed(&report_, 1);
  Descriptors line(true);
  for (int c = 0; c < kRecurReportColumns; ++c) line.fields[c].value = kColumns[c].heading;
  ReportBlockBegin(&report_, kFontColumns);
  ReportWriteFields(&report_, line.fields, 1);
  ReportWriteFieldFill(&report_, line.fields, 1, '-');
  ReportBlockEnd(&report_);
}

void RecurBillReport::Line(const RecurReportLine& l) {
  if (!IsOpen()) return;
  // At counter 0 the heading is written unconditionally and without a page break; later rows get
  // one only when the page is full.
  InvoiceGenReportHeading(report_.lineCounter != 0);
  if (!l.text.empty()) {
    ReportField fields[2] = {};
    fields[0].type = 2;
    std::snprintf(fields[0].format, sizeof fields[0].format, "%%-80s");
    fields[0].column = kColumns[0].column;
    fields[0].value = l.text.c_str();
    ReportWriteFields(&report_, fields, 1);
    return;
  }
  Descriptors line(false);
  line.fields[0].value = l.recurring.c_str();
  line.fields[1].value = l.invoice.c_str();
  line.fields[2].value = l.customer.c_str();
  // The field holds a pointer, so this local has to live until ReportWriteFields below. A row
  // without an invoice skips the column instead of printing 0.00.
  const double amount = l.amount;
  if (l.invoice.empty()) line.fields[kAmountColumn].skip = 1;
  else line.fields[kAmountColumn].value = &amount;
  line.fields[4].value = l.remark.c_str();
  ReportWriteFields(&report_, line.fields, 1);
}

void RecurBillReport::End() {
  if (!IsOpen()) return;
  // A run without rows still yields a page with its heading.
  if (report_.lineCounter == 0) InvoiceGenReportHeading(false);
  ReportEnd(&report_);
  report_ = TagRepInfo{};
}

bool RecurBillReportWrite(const std::vector<RecurReportLine>& lines) {
  RecurBillReport report;
  if (!report.Begin()) return false;
  for (const RecurReportLine& l : lines) report.Line(l);
  report.End();
  return true;
}
