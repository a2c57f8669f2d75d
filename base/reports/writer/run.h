// What a report keeps while it runs, beside its record (inside the writer).
#pragma once
#include <cstdint>
#include <string>

#include "reports/writer/repinfo.h"

struct ReportRun {
  // Text files: what went to the file for the current page (after its form
  // feed), repeated for the copies at the page's end.
  std::string kept;
  // Delimited text: the row being built and whether it has a field.
  std::string row;
  bool rowHasField = false;
  // A page ended: a form feed goes before the next bytes of the file.
  bool formFeedDue = false;
  // The line the next text-file write is expected at: the line counter at
  // the last write plus the lines it ended.
  int32_t textLine = 0;
  // Saved by ReportBlockBegin.
  TagRepFont blockFont{};
  int32_t blockLine = 0;
};

namespace repw {

// Kept bytes of one page beyond which copies stop (message 1469).
inline constexpr size_t kKeptLimit = size_t{16} << 20;

inline bool IsEngineKind(const TagRepInfo& r) {
  return r.outputKind == kRepPreview || r.outputKind == kRepPrinter ||
         (r.outputKind == kRepExport && r.exportKind != kRepExportSheet);
}
inline bool IsSheetFormat(const TagRepInfo& r) {
  return r.fileFormat >= kRepFormatSheetFirst && r.fileFormat <= kRepFormatSheetLast;
}
inline bool IsLineFormat(const TagRepInfo& r) {
  return r.fileFormat == kRepFormatText || r.fileFormat == kRepFormatHtml;
}
inline bool InBlock(const TagRepInfo& r) { return r.blockStartLine != -1; }

// The column a text of that length lands on: -6 right on the line width (0
// when longer), -4 centred (past kRepLineLimit when longer than the line),
// other negatives 0.
int ColumnFor(const TagRepInfo& report, int column, int length);
// Writes bytes (already UTF-8) to the report's file; a short or refused write
// shows message 401 and fails the report. True when all were written.
bool FileWrite(TagRepInfo* report, const std::string& bytes);
// The page kept for the copies written again, each copy after a form feed
// (HTML: none); the kept page is then dropped.
void CopiesWrite(TagRepInfo* report);
// Writes the current line of a text file followed by `ends` CR LF pairs.
void TextLineWrite(TagRepInfo* report, int ends);

}  // namespace repw
