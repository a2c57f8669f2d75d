/*
 * Prints the orders of an automatic purchase-order run as the engine's hook events arrive. The
 * hook function turns the begin, order and end events into Begin, Line and End on the report held
 * by the status object, and passes other events to the base hook. The report counts as open while
 * its title is not empty, so calls outside Begin and End do nothing. Line adds each order to the
 * running totals, which End prints before it closes the output.
 */
#include "inventory/autopo_status.h"

#include <cstdio>
#include <cstring>

#include "panelkit/boxes.h"
#include "panelkit/resources.h"
#include "panelkit/util.h"
#include "reports/writer/reportops.h"
#include "reports/writer/writer.h"

namespace {

constexpr int kFontTitle = 8;
constexpr int kFontSubtitle = 9;
constexpr int kFontColumns = 13;
constexpr int kTextBuffer = 320;

struct Column {
  int column;
  const char* headingFormat;
  const char* lineFormat;
  uint8_t lineType;  // 2 text, 7 int32, 10 double
};
// Each column starts one place after the width of the one before: 32 + 40 = 72, so the next is at
// 73. A changed width moves every later start.
constexpr Column kColumns[kGenOrdersColumns] = {
    {0, "%-15s", "%-15s", 2},   {16, "%-15s", "%-15s", 2},  {32, "%-40s", "%-40s", 2},
    {73, "%-12s", "%3d", 7},    {86, "%-12s", "%12.2f", 10}, {99, "%-12s", "%12.2f", 10},
    {112, "%-12s", "%12.2f", 10},
};
constexpr int kFirstAmount = 4;

// A line's descriptors; the caller points the values.
struct Descriptors {
  // The one extra element stays zeroed after the last column.
  ReportField fields[kGenOrdersColumns + 1] = {};
  explicit Descriptors(bool heading) {
    for (int c = 0; c < kGenOrdersColumns; ++c) {
      ReportField& f = fields[c];
      f.type = heading ? 2 : kColumns[c].lineType;
      std::snprintf(f.format, sizeof f.format, "%s", heading ? kColumns[c].headingFormat : kColumns[c].lineFormat);
      f.column = kColumns[c].column;
    }
  }
};

}  // namespace

// "Orders of %s" with "05/01" gives "Orders of 05/01". Just the first "%s" is replaced, a null
// date removes it, and the result is cut to 319 characters.
std::string GenOrdersSubtitle(const char* pattern, const char* dateText) {
  std::string out = pattern ? pattern : "";
  const size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, dateText ? dateText : "");
  if (out.size() > kTextBuffer - 1) out.resize(kTextBuffer - 1);
  return out;
}

GenOrdersReport::GenOrdersReport() { Clear(); }

GenOrdersReport::~GenOrdersReport() { End(); }

// Zeroing the title is what closes the report; the totals go with it, so the next Begin counts
// from zero.
void GenOrdersReport::Clear() {
  std::memset(static_cast<void*>(&report_), 0, sizeof report_);
  for (double& t : totals_) t = 0;
}

void GenOrdersReport::Begin() {
  if (IsOpen()) return;
  Clear();
  // The columns run to 124: the report is 136 columns wide.
  report_.wide = 1;
  report_.callerByte1 = 1;
  report_.callerByte3 = 1;
  report_.flags = kRepFlagSheetWanted;
  char title[kRepTitleSize] = {};
  PkTextGet(kTextGenOrdersTitle, title, sizeof title);
  // A report that did not start (cancelled, no printer) keeps no title and
  // so stays closed: lines and the end do nothing.
  if (ReportOutputStart(&report_, title) != 1) Clear();
}

// A linesPerPage of 0 means no page breaks.
void GenOrdersReport::PageBreak() {
  if (report_.linesPerPage > 0 && report_.lineCounter >= report_.linesPerPage) ReportNewPage(&report_);
}

void GenOrdersReport::PageHeader(int32_t orderDate) {
  // A line counter of 0 marks a new page, so PageBreak has to run before this.
  if (!IsOpen() || report_.lineCounter != 0) return;
  ReportPageHeader(&report_, 0, 1);
  ReportBlockBegin(&report_, kFontTitle);
  ReportWriteText(&report_, report_.title, kRepAlignCentreLine, 1);
  char pattern[kTextBuffer] = {};
  PkTextGet(kTextGenOrdersSubtitle, pattern, sizeof pattern);
  char date[16] = {};
  PkDateText(orderDate, date, true);
  const std::string subtitle = GenOrdersSubtitle(pattern, date);
  ReportSetFont(&report_, kFontSubtitle);
  ReportWriteText(&report_, subtitle.c_str(), kRepAlignCentreLine, 1);
  ReportBlockEnd(&report_);
  ReportLineFeed(&report_, 1);

  // The descriptors hold pointers into these buffers, which must last until both field writes are
  // done.
  char headings[kGenOrdersColumns][kTextBuffer] = {};
  Descriptors line(true);
  for (int c = 0; c < kGenOrdersColumns; ++c) {
    PkTextGet(kTextGenOrdersFirstHeading + c, headings[c], kTextBuffer);
    line.fields[c].value = headings[c];
  }
  ReportBlockBegin(&report_, kFontColumns);
  ReportWriteFields(&report_, line.fields, 1);
  ReportWriteFieldFill(&report_, line.fields, 1, '-');
  ReportBlockEnd(&report_);
}

void GenOrdersReport::Line(const AutoPoSession* session, const AutoPoOrder* order) {
  if (!IsOpen() || !session || !order) return;
  PageBreak();
  PageHeader(session->selection.orderDate);
  totals_[0] += order->amount;
  totals_[1] += order->tax;
  totals_[2] += order->total;
  // One byte longer than the record's fields, so a code that fills its field still ends in a zero.
  char number[sizeof order->orderNumber + 1] = {}, vendor[sizeof order->vendorCode + 1] = {},
       name[sizeof order->vendorName + 1] = {};
  std::memcpy(number, order->orderNumber, sizeof order->orderNumber);
  std::memcpy(vendor, order->vendorCode, sizeof order->vendorCode);
  std::memcpy(name, order->vendorName, sizeof order->vendorName);
  // A local int32 to match the column's type 7, as the writer gets just an untyped pointer.
  const int32_t count = order->count;
  const double amounts[3] = {order->amount, order->tax, order->total};
  Descriptors line(false);
  line.fields[0].value = number;
  line.fields[1].value = vendor;
  line.fields[2].value = name;
  line.fields[3].value = &count;
  for (int i = 0; i < 3; ++i) line.fields[kFirstAmount + i].value = &amounts[i];
  ReportWriteFields(&report_, line.fields, 1);
}

void GenOrdersReport::Totals() {
  Descriptors line(false);
  // The first four columns are left out, so the '=' rule and the sums concern the three amounts
  // alone.
  for (int c = 0; c < kFirstAmount; ++c) line.fields[c].skip = 1;
  for (int i = 0; i < 3; ++i) line.fields[kFirstAmount + i].value = &totals_[i];
  ReportWriteFieldFill(&report_, line.fields, 1, '=');
  ReportWriteFields(&report_, line.fields, 1);
}

void GenOrdersReport::End() {
  if (!IsOpen()) return;
  Totals();
  ReportEnd(&report_);
  // Clearing last makes a second End, such as the destructor's, do nothing.
  Clear();
}

PoOpStatus::PoOpStatus() : OpStatusHook(&PoOpStatusHookProc) {}

// The dialog closes first; the report member is destroyed after this body and ends itself if still
// open.
PoOpStatus::~PoOpStatus() { CloseDialog(); }

int PoOpStatusHookProc(intptr_t user, int32_t type, intptr_t a, intptr_t b) {
  auto* base = reinterpret_cast<OpStatusHook*>(user);
  // The user value must have been made from an OpStatusHook pointer: it is read back as that type
  // and then cast down.
  if (!base) return 0;
  auto* self = static_cast<PoOpStatus*>(base);
  switch (type) {
    case kHookOrdersBegin:
      self->ReportBegin();
      PkMessagePump();
      break;
    case kHookOrdersEnd:
      self->ReportEnd();
      break;
    case kHookOrderDone:
      self->ReportLine(reinterpret_cast<const AutoPoSession*>(a), reinterpret_cast<const AutoPoOrder*>(b));
      break;
    default:
      OpStatusHookProc(user, type, a, b);
      // Keys and redraws are taken with or without a dialog.
      if (type == kHookStep) PkMessagePump();
      break;
  }
  return 1;
}
