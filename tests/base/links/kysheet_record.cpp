// A recording stand-in for the spreadsheet automation: every command the
// spreadsheet output sends, one line each, appended to the file named by
// KY_SHEET_LOG; KY_SHEET_REFUSE names one command it refuses.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kyoffice/kyoffice.h"

// C linkage keeps the plain name that dlsym looks up, and default visibility exports it even when
// the build hides symbols.
#define KY_ENTRY extern "C" __attribute__((visibility("default")))

namespace {

// Open sets this to 1, so the first sheet added afterwards returns 2; the count command reads it
// back.
int g_sheets = 0;

void Log(const char* line) {
  const char* path = std::getenv("KY_SHEET_LOG");
  if (!path) return;
  // Opening in append mode and closing for each line puts it in the file at once, so a test can
  // read the log while the library is still loaded.
  if (FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line);
    std::fclose(f);
  }
}

}  // namespace

KY_ENTRY int KyMailMergeAutomation(KyMailMergeRecord* record) { return record->command == 1 ? 1 : -1; }

KY_ENTRY int KyExcelAutomation(KySheetRecord* r) {
  char line[400];
  const char* text = r->text;
  switch (r->command) {
    // A probe returns before the log and the refusal, so it leaves no line and cannot be refused.
    case kKyCommandProbe: return 1;
    case kKySheetOpen:
      g_sheets = 1;
      std::snprintf(line, sizeof line, "2 font=%d", r->reportFontNumber);
      break;
    case kKySheetColumns: {
      // Counting stops at the first unused slot. Three used slots for columns 2 to 4 give "slots=3
      // columns=2-4", and none gives "slots=0 columns=0-0".
      int used = 0;
      while (used < kKySheetSlots && r->slotUsed[used]) ++used;
      std::snprintf(line, sizeof line, "12 slots=%d columns=%d-%d", used, used ? r->slotColumn[0] : 0,
                    used ? r->slotColumn[used - 1] : 0);
      break;
    }
    case kKySheetCell:
      std::snprintf(line, sizeof line, "8 %d,%d a%d %.255s", r->row, r->column, r->alignment, text);
      break;
    case kKySheetCellFont:
      std::snprintf(line, sizeof line, "7 %d,%d a%d rgb=%06X %.255s", r->row, r->column, r->alignment,
                    static_cast<unsigned>(r->cellFont.colour), text);
      break;
    case kKySheetBorder:
      std::snprintf(line, sizeof line, "13 %d,%d %d %d %d", r->row, r->column, r->borderStyle, r->borderWeight,
                    r->borderKind);
      break;
    case kKySheetSelect: std::snprintf(line, sizeof line, "6 sheet=%d", r->sheet); break;
    case kKySheetHeadingEnd: std::snprintf(line, sizeof line, "10 %d,%d", r->row, r->column); break;
    default: std::snprintf(line, sizeof line, "%d", r->command); break;
  }
  Log(line);
  const char* refuse = std::getenv("KY_SHEET_REFUSE");
  // The line is already written, so a refused command still appears in the log. A refused open or
  // close returns -1 and others 0; close also puts its reason into the record's text.
  if (refuse && std::atoi(refuse) == r->command) {
    if (r->command == kKySheetClose) std::snprintf(r->text, sizeof r->text, "%s", "disk full");
    return r->command == kKySheetClose || r->command == kKySheetOpen ? -1 : 0;
  }
  switch (r->command) {
    case kKySheetAdd: return ++g_sheets;
    case kKySheetCount: return g_sheets;
    default: return 1;
  }
}
