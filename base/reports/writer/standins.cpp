// Stand-ins for neighbours of the writer that are not built yet.
#include "reports/writer/standins.h"

// An output to the printer, the preview or a text file is no export, nor is a null report.
bool ReportIsExport(const TagRepInfo* report) { return report && report->outputKind == kRepExport; }

// Both tests are needed: exportKind counts only while the output kind is an export.
bool ReportSheetActive(const TagRepInfo* report) {
  return ReportIsExport(report) && report->exportKind == kRepExportSheet;
}

// Clears one bit of flags and leaves the others as they were.
void ReportSheetCheck(TagRepInfo* report) { report->flags &= static_cast<uint8_t>(~kRepFlagSheetWanted); }

int ReportSheetBegin(TagRepInfo*) { return 0; }
int ReportSheetEnd(TagRepInfo*) { return 1; }
int ReportSheetNewPage(TagRepInfo*) { return 0; }
int ReportSheetWriteFields(TagRepInfo*, ReportField*, int) { return 0; }
int ReportSheetFieldFill(TagRepInfo*, ReportField*, int, char) { return 0; }
int ReportSheetLineFeed(TagRepInfo*) { return 1; }
int ReportSheetFlushLine(TagRepInfo*) { return 1; }
