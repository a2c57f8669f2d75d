// The report writer: start and end, lines and pages, fonts and blocks.
#include "reports/writer/writer.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/gnrl.h"
#include "core/messages.h"
#include "core/sharedstate.h"
#include "core/userfolder.h"
#include "panelkit/boxes.h"
#include "panelkit/busy.h"
#include "panelkit/files.h"
#include "panelkit/memory.h"
#include "panelkit/messages.h"
#include "panelkit/report.h"
#include "panelkit/sheetfile.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "reports/writer/repengine.h"
#include "reports/writer/repoutput.h"
#include "reports/writer/run.h"
#include "reports/forms/outside.h"
#include "links/sheet_output.h"

namespace {

constexpr int kMsgFileWrite = 401;
constexpr int kMsgSheetRow = 1043;
constexpr int kMsgCopiesFull = 1469;
constexpr int kMsgNoPrinter = 1731;
constexpr int kMsgWrittenTo = 30102;

// Set through ReportOutputCallsSet. A null entry stands for the built-in function, which
// OutputCalls fills in at the moment of the call.
ReportOutputCalls g_outputCalls;

// Fills in a copy, so g_outputCalls keeps its null entries and ReportOutputCallsSet can hand back
// exactly what was set before.
ReportOutputCalls OutputCalls() {
  ReportOutputCalls c = g_outputCalls;
  if (!c.layoutDialog) c.layoutDialog = &ReportLayoutDialog;
  if (!c.fileOpen) c.fileOpen = &ReportTextFileOpen;
  if (!c.htmlEnd) c.htmlEnd = &ReportHtmlEnd;
  return c;
}

// The report owns its run, and a failed start, ReportEnd and ReportCancel all give it up here. The
// pointer is nulled because the line and block functions test it before use and the next
// ReportOutputStart deletes what it finds there.
void RunDrop(TagRepInfo* report) {
  delete report->run;
  report->run = nullptr;
  report->keptStarted = 0;
}

// Trims a company field in the record's copy; its text, or null when blank.
const char* HeadingLine(char* field, size_t width) {
  // Ends the text before the trim reads it, since a field may be filled to its last byte.
  field[width - 1] = 0;
  PkTextTrimRight(field);
  const char* p = field;
  while (*p == ' ') ++p;
  // Points into the record's own copy, so the line is valid as long as that copy is and must not
  // be freed.
  return *p ? p : nullptr;
}

// Blank against the mask "(nnn) nnn-nnnn": nothing but its literals and blanks.
bool PhoneBlank(const char* text, size_t width) {
  // Stops at the NUL or at the width, whichever comes first. "(   )    -    " counts as blank; a
  // single digit does not.
  for (size_t i = 0; i < width && text[i]; ++i)
    if (!std::strchr("() -", text[i])) return false;
  return true;
}

// Without a phone the text stays empty even if there is a fax. With both it reads like "Phone :
// (555) 123-4567  Fax : (555) 123-4568".
void PhoneTextBuild(TagRepInfo* report, const CompanyRec& company) {
  report->phoneText[0] = 0;
  const NameAddressBlock& a = company.address;
  if (PhoneBlank(a.phone, sizeof a.phone)) return;
  std::string text = "Phone : " + std::string(a.phone, strnlen(a.phone, sizeof a.phone));
  if (!PhoneBlank(a.fax, sizeof a.fax)) text += "  Fax : " + std::string(a.fax, strnlen(a.fax, sizeof a.fax));
  PkTextCopy(report->phoneText, sizeof report->phoneText, text.c_str());
}

// Taken once at the start, so the pages of one report carry the same time however long it runs.
// Five past three in the afternoon gives "Time : 03:05 PM".
void StampTexts(TagRepInfo* report) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char clock[16];
  std::strftime(clock, sizeof clock, "%I:%M %p", &local);
  std::snprintf(report->timeText, sizeof report->timeText, "Time : %s", clock);
  char date[16];
  PkDateText(PkToday(), date, true);
  std::snprintf(report->dateText, sizeof report->dateText, "Date : %s", date);
}

// Step 1 of the start: the record rebuilt from the caller's copy.
void Rebuild(TagRepInfo* report, const TagRepInfo& caller) {
  // Wipes the run pointer too, which is why ReportOutputStart copies the caller's record and
  // deletes the old run before coming here. A field that neither this function nor the rest of the
  // start sets is zero.
  std::memset(static_cast<void*>(report), 0, sizeof *report);
  report->direct = caller.direct;
  if (caller.direct) {
    report->outputKind = caller.outputKind;
    report->callerByte2 = caller.callerByte2;
  } else {
    // Begins with the kind that the last successful start left in the shared state; the caller's
    // own kind counts only for a direct report.
    report->outputKind = SharedStateGet()->reportOutputKind;
  }
  report->wide = caller.wide ? 1 : 0;
  report->font = {report->wide ? kRepFontBody136 : kRepFontBody80, -1, -1};
  report->options = caller.options;
  report->quiet = caller.quiet;
  report->ejectAtEnd = caller.ejectAtEnd;
  report->callerByte1 = caller.callerByte1;
  report->callerByte3 = caller.callerByte3;
  report->callerByte4 = caller.callerByte4;
  report->lineWidth = caller.lineWidth;
  report->lineSpacing = caller.lineSpacing;
  report->flags = caller.flags;
  report->testPrintHook = caller.testPrintHook;
  report->testPrintArgument = caller.testPrintArgument;
  report->layoutFonts = caller.layoutFonts;
  report->exportKind = caller.exportKind;
  std::memcpy(report->exportPath, caller.exportPath, sizeof report->exportPath);
  report->exportPath[sizeof report->exportPath - 1] = 0;
  report->openWhenDone = caller.openWhenDone;
  report->exportByte = caller.exportByte;
  report->copyCount = caller.copyCount;
  report->startPage = caller.startPage;
  // A start page of 0 means page 1.
  report->pageNumber = caller.startPage ? caller.startPage : 1;
  report->headingBlock = 1;
  report->fileFormat = kRepFormatText;
  report->quoteChar = '"';
  report->delimiter = ',';
  report->printerFinishKind = 1;
  std::snprintf(report->outputPath, sizeof report->outputPath, "%s", FolderOffered());
  PkPathEnsureSeparator(report->outputPath, sizeof report->outputPath);
  // The closing code takes 0 and up as an open file, so none is -1. The engine handle works
  // differently: 0 means none there, and the memset has set that.
  report->outputFile = report->workFile = report->printerNumber = -1;
  report->blockStartLine = -1;
  StampTexts(report);
}

void TitleStore(TagRepInfo* report, const char* title) {
  // Clearing first and copying at most size - 1 bytes leaves a NUL at the end. A null title gives
  // an empty one.
  std::memset(report->title, 0, sizeof report->title);
  if (title) std::memcpy(report->title, title, strnlen(title, sizeof report->title - 1));
}

// Lines of a numbered message and a text of the caller's (cut to the box's
// line width), shown in a plain box.
void MessageWith(int number, const std::string& text) {
  std::vector<std::string> lines;
  PkMessageLines(number, &lines);
  for (size_t at = 0; at < text.size(); at += kPkMessageMaxLineChars)
    lines.push_back(text.substr(at, kPkMessageMaxLineChars));
  PkMessageBox(lines, nullptr, 0, kPkBoxPlain, nullptr);
}

// Compares the end of the path without regard to case. The path must be longer than the extension,
// so a bare ".pdf" does not count.
bool OpensWithViewer(const std::string& path) {
  for (const char* ext : {".htm", ".html", ".pdf", ".csv", ".txt", ".xlsx"}) {
    const size_t n = std::strlen(ext);
    if (path.size() > n && strcasecmp(path.c_str() + path.size() - n, ext) == 0) return true;
  }
  return false;
}

void OpenWhenDone(const TagRepInfo& report) {
  const std::string path(report.exportPath, strnlen(report.exportPath, sizeof report.exportPath));
  if (path.empty()) return;
  // The box naming the path comes up both for an extension that is not in the list and for a
  // nonzero answer from PkShellOpen, so the user still learns where the file is.
  if (OpensWithViewer(path) && PkShellOpen(path.c_str()) == 0) return;
  MessageWith(kMsgWrittenTo, path);
}

}  // namespace

namespace repw {

int ColumnFor(const TagRepInfo& report, int column, int length) {
  // A text of 10 on a line of 80 starts at column 70; a text longer than the line starts at 0.
  if (column == kRepAlignRightLine) return std::max(report.lineWidth - length, 0);
  if (column == kRepAlignCentreLine) {
    // Unsigned halving: a text longer than the line lands past the limit.
    const unsigned half = static_cast<unsigned>(report.lineWidth - length) / 2;
    // On a line of 80, a text of 20 gives 60 / 2 = 30. A text of 82 gives -2, which halves as
    // unsigned to 2147483647, so the result is kRepLineLimit + 1 and ReportLinePutText puts
    // nothing.
    return half > static_cast<unsigned>(kRepLineLimit) ? kRepLineLimit + 1 : static_cast<int>(half);
  }
  // A negative column that is neither of the two alignment values becomes 0.
  return std::max(column, 0);
}

// Writing nothing succeeds even with no file open. A missing file, a failed write and a short
// write are treated alike.
bool FileWrite(TagRepInfo* report, const std::string& bytes) {
  if (bytes.empty()) return true;
  int32_t written = 0;
  if (report->outputFile < 0 ||
      PkFileWrite(report->outputFile, bytes.data(), static_cast<int32_t>(bytes.size()), &written) != 0 ||
      written != static_cast<int32_t>(bytes.size())) {
    MsgShow(kMsgFileWrite, kMsgOwnHelp);
    // Nothing in the writer clears this before the next start. TextLineWrite, ReportLineFeed and
    // the copy loop stop on it, so a full disk brings one message and not one for each line.
    report->failed = 1;
    return false;
  }
  return true;
}

// Writes the current line followed by that many line ends: ReportLineFeed passes its line count,
// ReportLineFlush passes 0. The caller moves lineCounter afterwards, because the old value is
// compared with run->textLine here. Rows of the sheet formats go through the sheet writer instead.
void TextLineWrite(TagRepInfo* report, int ends) {
  if (report->failed || IsSheetFormat(*report)) return;
  ReportRun* run = report->run;
  std::string line;
  if (report->fileFormat == kRepFormatDelimited && run) {
    // A delimited row is gathered in the run, not in the blank-filled line buffer, so its length
    // does not depend on lineLength.
    line = run->row;
  } else {
    const int length = std::clamp(report->lineLength, 0, kRepLineBlanks);
    line.assign(report->line, static_cast<size_t>(length));
  }
  for (int i = 0; i < ends; ++i) line += report->crOnly ? "\r" : "\r\n";
  // Lines the caller skipped by moving the line counter on past the lines
  // written: one LF each.
  std::string bytes;
  // textLine is where the file stands and lineCounter where the caller wants to be. With textLine
  // 3 and lineCounter 5, two LFs go out first. A counter moved back gives a negative number and
  // adds nothing, as the file cannot go back.
  const int32_t skipped = report->lineCounter - (run ? run->textLine : 0);
  if (skipped > 0) bytes.assign(static_cast<size_t>(std::min(skipped, kRepExportLinesPerPage)), '\n');
  const std::string text = PkTextForPeople(line.data(), line.size());
  // Report text never becomes markup in an HTML file.
  bytes += report->fileFormat == kRepFormatHtml ? ReportHtmlEscape(text) : text;
  // Kept apart from bytes so that the page kept for copies does not begin with a form feed;
  // CopiesWrite puts its own before each copy.
  std::string feed = run && run->formFeedDue ? "\f" : "";
  if (FileWrite(report, feed + bytes) && run) {
    run->formFeedDue = false;
    // Copies: the page's bytes are kept to be written again at its end.
    if (report->copyCount >= 2 && !report->keptFailed) {
      report->keptStarted = 1;
      if (run->kept.size() + bytes.size() > kKeptLimit) {
        MsgShow(kMsgCopiesFull, kMsgOwnHelp);
        // A page too large to keep ends the copying for the rest of the report: keptFailed stops
        // both the keeping here and CopiesWrite. The pages themselves go on being written once.
        run->kept.clear();
        run->kept.shrink_to_fit();
        report->keptFailed = 1;
      } else {
        run->kept += bytes;
      }
    }
  }
  if (run) {
    run->textLine = report->lineCounter + ends;
    run->row.clear();
    run->rowHasField = false;
  }
  ReportLineClear(report);
  report->lineHasContent = 0;
  report->lineLength = 0;
}

void CopiesWrite(TagRepInfo* report) {
  ReportRun* run = report->run;
  if (!run) return;
  if (report->copyCount >= 2 && !report->keptFailed && !report->failed && !run->kept.empty()) {
    const std::string feed = report->fileFormat == kRepFormatHtml ? "" : "\f";
    // The page itself is already in the file, so the count starts at 1: a copyCount of 3 writes it
    // twice more.
    for (int c = 1; c < report->copyCount && !report->failed; ++c) FileWrite(report, feed + run->kept);
  }
  // Emptied even when no copy was written, so that the next page's copies do not begin with this
  // page.
  run->kept.clear();
}

}  // namespace repw

using namespace repw;

// Replaces the whole table at once and returns the former one, so that a caller can put it back
// when done.
ReportOutputCalls ReportOutputCallsSet(const ReportOutputCalls& calls) {
  ReportOutputCalls previous = g_outputCalls;
  g_outputCalls = calls;
  return previous;
}

// ---- Start and end --------------------------------------------------------------------

int16_t ReportOutputStart(TagRepInfo* report, const char* title) {
  if (!report) return 0;
  // Taken before the record is wiped: Rebuild reads the options from this copy, and the setup is
  // put back from it further down.
  const TagRepInfo caller = *report;
  // The record must come in with run null or left by an earlier start; an uninitialised pointer
  // would be deleted here.
  delete report->run;
  Rebuild(report, caller);
  // The title goes with every start, so that a direct preview and a "PDF
  // file" carry it too.
  TitleStore(report, title);

  // Read into the report itself because the heading lines point into it. On a failure there is no
  // run to drop, as the rebuild has nulled the pointer.
  if (GnrlRecordGet(0, 0, kRepCompanySize, kPrefKeyCompany, report->company) != 0) return 0;
  CompanyRec* company = reinterpret_cast<CompanyRec*>(report->company);
  NameAddressBlock& a = company->address;
  uint8_t count = 0;
  for (auto* field : {a.name, a.addressLine1, a.addressLine2, a.addressLine3})
    if (const char* line = HeadingLine(field, kAddressLineSize)) report->headingLines[count++] = line;
  report->headingCount = static_cast<uint8_t>(count + 1);
  PhoneTextBuild(report, *company);
  ReportLineClear(report);
  // A width given by the caller stands; only 0 is replaced.
  if (report->lineWidth == 0) report->lineWidth = report->wide ? 136 : 80;
  // Must be back in the record before ReportSetupOf reads it for a direct report.
  std::memcpy(report->setup, caller.setup, sizeof report->setup);
  report->flags |= kRepFlagStarted;
  report->run = new ReportRun;

  if (report->direct) {
    const ReportEngineCalls engine = ReportEngineCallsGet();
    char printer[145] = {};
    // A direct report shows no dialog in which a printer could be chosen, so it does not start
    // without a default one, whatever its output kind.
    if (!engine.defaultPrinter(printer, 144) || PkTextIsBlank(printer)) {
      MsgShow(kMsgNoPrinter, kMsgOwnHelp);
      RunDrop(report);
      return 0;
    }
    rp::TagRepSetup setup = ReportSetupOf(*report);
    // The stored setup is read only when the caller's names no printer; a setup that names one is
    // used as it came.
    if (PkTextIsBlank(std::string(setup.printer, strnlen(setup.printer, sizeof setup.printer)).c_str()) &&
        engine.setupRead(&setup, UserFolder()))
      ReportSetupPut(report, setup);
    if (report->outputKind == kRepPreview || report->outputKind == kRepExport) {
      std::snprintf(report->outputPath, sizeof report->outputPath, "%s", FolderOffered());
      PkPathEnsureSeparator(report->outputPath, sizeof report->outputPath);
    }
    if (!ReportOutputOpen(report)) {
      RunDrop(report);
      return 0;
    }
    // Stored after the open has succeeded, so a start that failed does not change the kind the
    // next report begins with.
    SharedStateGet()->reportOutputKind = report->outputKind;
    return 1;
  }

  // Done before the dialog, which gets the report with the option already cleared where automation
  // is not available.
  if (report->flags & kRepFlagSheetWanted) ReportSheetCheck(report);
  const int started =
      OutputCalls().layoutDialog(report, UserFolder(), SharedStateGet()->stationId, report->title);
  // Anything but 1 from the dialog ends the start, and the caller must not go on to write lines.
  if (started != 1) {
    RunDrop(report);
    return 0;
  }
  SharedStateGet()->reportOutputKind = report->outputKind;
  if (!report->quiet) PkBusyShow(12, 1);
  return 1;
}

int ReportOutputOpen(TagRepInfo* report) {
  if (!report) return 0;
  // ReportOutputStart has made the run already; a report opened without it gets one here.
  if (!report->run) report->run = new ReportRun;
  switch (report->outputKind) {
    case kRepTextFile:
      if (OutputCalls().fileOpen(report) != 1) return 0;
      report->linesPerPage = kRepTextLinesPerPage;
      return 1;
    case kRepPreview:
    case kRepPrinter:
    case kRepExport: {
      // An active spreadsheet export does not start the engine, and linesPerPage is not set for it
      // here.
      if (ReportSheetActive(report)) return ReportSheetBegin(report) == 1 ? 1 : 0;
      if (!ReportEngineStart(report)) return 0;
      ReportEngineFontSelect(report->engineHandle, report->wide ? kRepFontBody136 : kRepFontBody80);
      // The preview, the printer and the paged export kind take their page length from the engine.
      // The other export kinds use the fixed kRepExportLinesPerPage.
      const bool paged = report->outputKind != kRepExport || report->exportKind == kRepExportPaged;
      report->linesPerPage = paged ? ReportEngineLinesPerPage(report->engineHandle) : kRepExportLinesPerPage;
      return 1;
    }
    default:
      return 0;
  }
}

int16_t ReportEnd(TagRepInfo* report) {
  if (!report) return 0;
  if (!report->quiet) PkBusyClose();
  // 0 means the report was put out, 1 that the spreadsheet or the engine did not finish it.
  int16_t result = 0;
  // The order matters for a text file: the last page's copies, then the closing part of the
  // format, then the close of the file.
  if (report->outputKind == kRepTextFile) {
    CopiesWrite(report);  // the last page's copies
    if (report->fileFormat == kRepFormatHtml) {
      OutputCalls().htmlEnd(report);
    } else if (IsSheetFormat(*report)) {
      ReportDataFileEnd(report);
    }
    if (report->outputFile >= 0) PkFileClose(report->outputFile);
    report->outputFile = -1;
  } else if (ReportSheetActive(report)) {
    if (!ReportSheetEnd(report)) result = 1;
    else if (report->openWhenDone) OpenWhenDone(*report);
  } else if (report->engineHandle > 0) {
    // A line counter of 0 means the page has only just begun, and ejecting it would add an empty
    // page.
    if (report->ejectAtEnd && report->lineCounter != 0) ReportNewPage(report);
    const bool ended = ReportEngineClose(report->engineHandle) == 1;
    report->engineHandle = 0;
    // Not shown, printed or written: the engine has said why; callers must
    // not count the report as put out.
    if (!ended) result = 1;
    if (ended && report->outputKind == kRepExport && report->openWhenDone) OpenWhenDone(*report);
  }
  // The laser form a job printed on goes with the job, however it ended.
  LaserFormTempRemove();
  RunDrop(report);
  return result;
}

int16_t ReportCancel(TagRepInfo* report) {
  if (!report) return 0;
  // With no engine job to abandon, cancelling is the same as ending: a text file is completed and
  // closed, and ReportEnd's result is returned.
  if (report->engineHandle <= 0 || report->outputKind == kRepTextFile || ReportSheetActive(report))
    return ReportEnd(report);
  if (!report->quiet) PkBusyClose();
  // The job is cancelled in place of being closed, and neither the eject nor openWhenDone is
  // looked at.
  ReportEngineCancel(report->engineHandle);
  report->engineHandle = 0;
  LaserFormTempRemove();
  RunDrop(report);
  return 0;
}

int16_t ReportPrinterFinish(TagRepInfo* report) {
  if (!report || report->outputKind != kRepPrinter) return 1;
  if (report->workFile >= 0) PkFileClose(report->workFile);
  if (report->outputFile >= 0) PkFileClose(report->outputFile);
  // Marked as closed so that a second call does not close the same handles again.
  report->workFile = report->outputFile = -1;
  return 1;
}

// ---- Lines and pages --------------------------------------------------------------------

int16_t ReportToggleWidth(TagRepInfo* report) {
  if (!report || report->failed) return 0;
  // Replaces a line width of the caller's own with 80 or 136. The font is only noted in the record
  // here; it is ReportSetFont that passes a font on to the engine.
  report->wide = report->wide ? 0 : 1;
  report->lineWidth = report->wide ? 136 : 80;
  report->font.number = report->wide ? kRepFontBody136 : kRepFontBody80;
  return 0;
}

void ReportLineClear(TagRepInfo* report) {
  if (!report) return;
  // Blanks and not NULs, because texts are put in at their columns and the gaps between them must
  // come out as spaces.
  std::memset(report->line, ' ', kRepLineBlanks);
  report->line[kRepLineBlanks] = 0;
}

// Returns the column used, or kRepLineLimit when nothing was put. The length and not a NUL ends
// the text, so that many bytes must be readable. A text that does not fit is left out whole, not
// cut.
int ReportLinePutText(TagRepInfo* report, int column, const char* text, int length) {
  if (!report || !text || length < 0) return kRepLineLimit;
  column = ColumnFor(*report, column, length);
  if (column + length > kRepLineLimit) return kRepLineLimit;
  std::memcpy(report->line + column, text, static_cast<size_t>(length));
  return column;
}

// Leaves lineCounter alone; ReportLineFeed moves it after calling here. In a text file the line
// goes out without a line end.
void ReportLineFlush(TagRepInfo* report) {
  if (!report || report->failed || IsSheetFormat(*report)) return;
  if (report->outputKind == kRepTextFile) {
    TextLineWrite(report, 0);
    return;
  }
  if (ReportSheetActive(report)) ReportSheetFlushLine(report);
  else ++report->linesWritten;
}

void ReportLineFeed(TagRepInfo* report, int n) {
  if (!report || report->failed || n < 1) return;
  switch (report->outputKind) {
    case kRepPrinter:
      // Set before the flush and before the content mark is cleared: the full width when something
      // was put on the line, otherwise 0.
      report->lineLength = report->lineHasContent ? report->lineWidth : 0;
      report->lineHasContent = 0;
      ReportLineFlush(report);
      report->lineCounter += n;
      return;
    case kRepTextFile: {
      const bool content = report->lineHasContent || (report->run && report->run->rowHasField);
      // One record is one line in a data file, so a feed of 3 after a filled row writes one line
      // end and moves the counter by 1.
      if (content && report->fileFormat != kRepFormatText && report->fileFormat != kRepFormatHtml) n = 1;
      if (IsSheetFormat(*report)) {
        if (!report->dataFileWriter || PkSheetFileNextRow(report->dataFileWriter) != 0) {
          MsgShow(kMsgSheetRow, kMsgOwnHelp);
          report->failed = 1;
          return;
        }
        report->lineHasContent = 0;
      } else {
        report->lineLength = content ? std::min(report->lineWidth, kRepLineBlanks) : 0;
        // Comes before the counter moves. TextLineWrite takes a counter ahead of textLine as
        // skipped lines and would write the n line feeds a second time.
        TextLineWrite(report, n);
      }
      report->lineCounter += n;
      return;
    }
    default:
      if (ReportSheetActive(report)) {
        ReportSheetLineFeed(report);
        report->lineCounter += n;
        return;
      }
      if (report->lineSpacing == 0) {
        const int height = std::max(ReportEngineLineHeight(report->engineHandle), 1);
        // With lineSpacing 0 the first line counts as the engine's line height and each further
        // one as 1: at a height of 2, n = 1 adds 2 and n = 3 adds 4.
        report->lineCounter += n == 1 ? height : height + n - 1;
      } else {
        report->lineCounter += n;
      }
      report->lineHasContent = 0;
      return;
  }
}

int16_t ReportNewPage(TagRepInfo* report) {
  if (!report) return 0;
  ReportRun* run = report->run;
  // Data files pass this by, so no form feed gets between their rows.
  if (!report->failed && (report->fileFormat == kRepFormatText || report->fileFormat == kRepFormatHtml)) {
    if (ReportSheetActive(report)) {
      ReportSheetNewPage(report);
    } else if (report->outputKind == kRepTextFile && run) {
      // Repeats the page just finished before anything of the next one is added to run->kept.
      CopiesWrite(report);
      // The form feed goes before whatever the next page writes first, so
      // that no line of it can overwrite it.
      if (report->fileFormat != kRepFormatHtml) run->formFeedDue = true;
    }
  }
  // Goes back to 0 together with lineCounter below. With the old value left in, lines skipped at
  // the top of the next page would not be written.
  if (report->outputKind == kRepTextFile && run) run->textLine = 0;
  int16_t result = 1;
  if (!report->failed && report->engineHandle > 0 &&
      !ReportEngineNewPage(report->engineHandle, report->pageNumber)) {
    report->failed = 1;
    result = 0;
  }
  // Both counters move on after a failure too; the result and the failed mark tell the caller
  // about it.
  report->lineCounter = 0;
  ++report->pageNumber;
  return result;
}

// ---- Fonts and blocks ------------------------------------------------------------------

void ReportSetFont(TagRepInfo* report, const TagRepFont& font) {
  if (!report) return;
  // Remembered even when it cannot be passed on, since ReportBlockBegin saves this value and
  // ReportBlockEnd brings it back. A font number of 0 is stored but not sent to the engine.
  report->font = font;
  if (report->failed || report->engineHandle <= 0 || font.number == 0) return;
  if (InBlock(*report)) ReportEngineBlockFont(report, font.number);
  else ReportEngineFontSelect(report->engineHandle, font.number);
}

void ReportSetFont(TagRepInfo* report, int font) { ReportSetFont(report, TagRepFont{font, -1, -1}); }

void ReportBlockBegin(TagRepInfo* report, const TagRepFont& font) {
  if (!report || !report->run) return;
  ReportRun* run = report->run;
  // Saved before report->font takes the block's font. There is one place for it, so a block begun
  // inside another would lose the outer font.
  run->blockFont = report->font;
  if (report->outputKind == kRepTextFile) return;
  run->blockLine = report->lineCounter;
  report->blockStartLine = report->lineCounter;
  report->font = font;
  if (!report->failed) ReportEngineBlockBegin(report, font.number);
}

void ReportBlockBegin(TagRepInfo* report, int font) { ReportBlockBegin(report, TagRepFont{font, -1, -1}); }

int ReportBlockEnd(TagRepInfo* report) {
  if (!report || !report->run) return -1;
  if (report->outputKind == kRepTextFile) return 1;
  ReportRun* run = report->run;
  int height;
  // Neither the spreadsheet nor a failed report asks the engine for the height; it is then the
  // number of lines the counter has moved since the block began.
  if (ReportSheetActive(report)) height = report->lineCounter - report->blockStartLine;
  else height = report->failed ? report->lineCounter - report->blockStartLine : ReportEngineBlockEnd(report);
  report->blockStartLine = -1;
  if (height >= 0) report->lineCounter = run->blockLine + height;
  ReportSetFont(report, run->blockFont);
  return height;
}

int ReportWriteSelParams(TagRepInfo* report, const TagDrillDownInfo* info) {
  if (!report || report->failed) return 0;
  // The engine's answer is passed on as it comes; 0 is also the answer for a null or failed
  // report.
  return ReportEngineSelParams(report, info);
}

// ---- Questions ---------------------------------------------------------------------------

bool ReportIsDataFile(const TagRepInfo* report) {
  return report && report->fileFormat != kRepFormatText && report->fileFormat != kRepFormatHtml;
}

bool ReportIsExportKind(const TagRepInfo* report, int exportKind) {
  // An exportKind of 0 asks for an export of whatever kind.
  return report && report->outputKind == kRepExport && (exportKind == 0 || report->exportKind == exportKind);
}
