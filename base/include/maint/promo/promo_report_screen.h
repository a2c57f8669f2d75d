// The selection screen "RSPromoRepScreen" of the promotional price report:
// the order (sort key) and a filter (rank key), each with its range, then
// the report (reports/promo_report.h).
#pragma once

#include "core/screenfields.h"
#include "reports/promo_report.h"

inline constexpr char kPromoReportScreenName[] = "RSPromoRepScreen";
inline constexpr int kPromoRepFieldCount = 18;

// The screen's fields, ranges of both keys included (only the shown pair of
// each key is open).
const FieldBindings& PromoReportFieldTable();

// Runs the screen and, unless it was left with Esc, the report. 1 when the
// screen ran, 0 when its fields, files or window could not be set up.
int PromoPriceReport(int argument);
// The same with the report started by starter (null: ReportOutputStart).
int PromoPriceReportTo(int (*starter)(TagRepInfo* report, void* argument), void* argument);
