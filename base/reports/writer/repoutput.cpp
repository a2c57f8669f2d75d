// Report output set-up, files and printer dialogs.
#include "reports/writer/repoutput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/messages.h"
#include "core/sharedstate.h"
#include "core/version.h"
#include "core/userfolder.h"
#include "panelkit/boxes.h"
#include "panelkit/files.h"
#include "panelkit/memory.h"
#include "panelkit/messages.h"
#include "panelkit/report.h"
#include "panelkit/sheetfile.h"
#include "panelkit/text.h"
#include "reports/writer/repengine.h"
#include "reports/writer/writer.h"

namespace {

// ReportSetupSave takes its custom layout test from here. A null member falls back to
// ReportCustomLayoutExist.
ReportSetupCalls g_setupCalls;

// Looks at no more than width bytes, so a fixed field filled to its end without a NUL can be
// passed. A text of blanks and tabs alone comes back empty; blanks inside the text stay.
std::string Trimmed(const char* text, size_t width) {
  std::string s(text, strnlen(text, width));
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Trailing slashes go so that CompletePath can add exactly one, but a lone "/" stays, because an
// empty result would mean no folder at all. "/data//" gives "/data"; null gives an empty text.
std::string Folder(const char* programFolder) {
  std::string f = programFolder ? programFolder : "";
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  return f;
}

// 0 and the path completed into out; 1 empty; 2 no file name.
int CompletePath(const std::string& typed, const char* programFolder, const char* extension, std::string* out) {
  if (typed.empty()) return 1;
  const size_t slash = typed.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : typed.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? typed : typed.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return 2;
  // The dot is looked for in the name alone, so one in a folder does not pass for an extension. A
  // leading dot does not count either: ".list" with ".PRN" becomes ".list.PRN".
  const size_t dot = name.rfind('.');
  if ((dot == std::string::npos || dot == 0) && extension) name += extension;
  // A folder typed without a leading slash is kept below the program folder: "out/list" with
  // "/data" and ".PRN" gives "/data/out/list.PRN". With no program folder the path stays relative.
  if (folder.empty() || folder[0] != '/') {
    const std::string base = Folder(programFolder);
    if (!base.empty()) folder = (base == "/" ? base : base + "/") + folder;
  }
  *out = folder + name;
  return 0;
}

// Used only when the typed name has no extension of its own. Formats 3 to 6 are those
// ReportDataFileStart writes, so this list and its format test belong together.
const char* FormatExtension(int format) {
  switch (format) {
    case kRepFormatHtml:
      return ".HTM";
    case 3:
    case 4:
    case 5:
    case 6:
      return ".CSV";
    default:
      return ".PRN";
  }
}

// Any failure of stat counts as missing, also a folder that may not be searched. A folder of that
// name counts as existing.
bool Exists(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0;
}

// Lines of a box text cut at blanks so that none passes the box's width.
std::vector<std::string> Wrapped(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  // The test lets at reach the text's size, so an empty text still gives one empty line and a text
  // ending in a line feed gives an empty last one.
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    while (line.size() > static_cast<size_t>(kPkMessageMaxLineChars)) {
      // The search may find a blank just past the last allowed character, which lets a line fill
      // the whole width.
      size_t cut = line.rfind(' ', kPkMessageMaxLineChars);
      // Without a usable blank the word is cut at the full width. A blank at position 0 is no use,
      // as it would put out an empty line.
      if (cut == std::string::npos || cut == 0) cut = kPkMessageMaxLineChars;
      lines.push_back(line.substr(0, cut));
      // The blank at the cut is dropped, since the line break stands for it. A hard cut loses no
      // character.
      line = line.substr(cut + (line[cut] == ' ' ? 1 : 0));
    }
    lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

// Returns the box's answer. The callers that ask a question go on only on 1, the first button.
int Box(const std::string& text, const char* buttons, int kind) {
  return PkMessageBox(Wrapped(text), buttons, 0, kind, nullptr);
}

constexpr const char* kCannotAccess =
    "The file could not be accessed. Try one of the following:\n\n"
    "Make sure the specified folder exists.\n"
    "Make sure the folder that contains the file is not read-only.\n"
    "Make sure the file name does not contain any of the following characters: | / < > ? [ ] : or *\n"
    "Make sure the file/path name doesn't contain more than 218 characters.";
constexpr const char* kInUse = "The destination file may be in use by another application. Please, try againg.";
constexpr const char* kOverwrite = "File already exists. Do you want to overwrite this file?";
constexpr const char* kCannotOverwrite = "The destination file cannot be overwritten. Please, try again.";
// The same number stands in the text of kCannotAccess, so the two have to change together.
constexpr size_t kFileNameLimit = 218;

// Whether the text can name a file at all.
bool FileNameUsable(const std::string& path) {
  if (path.empty() || path.size() > kFileNameLimit || path.back() == '/') return false;
  // The bytes are taken as unsigned, so the bytes of UTF-8 letters, 0x80 and up, are not mistaken
  // for control characters.
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

// A failed open's status: 4 for too many open files, else the error number
// (never 0 or 1, which mean opened and cancelled).
int OpenStatus(int error) {
  if (error == EMFILE || error == ENFILE) return kRepFileStatusTooMany;
  // An error number that equals one of the statuses would be misread by the caller: 0 as opened, 1
  // as cancelled, 4 as too many files. Such a number is turned into EIO.
  if (error <= 1 || error == kRepFileStatusTooMany) return EIO;
  return error;
}

void OpenFailed(int status) {
  MsgShow(status == kRepFileStatusTooMany ? kMsgTooManyFiles : kMsgFileOpenFailed, kMsgOwnHelp);
}

// Lives in the report's htmlWriter from ReportHtmlStart to ReportHtmlEnd. It owns the template
// lines, each allocated on its own, and its handle is the one the report holds in outputFile.
struct HtmlBlock {
  int32_t handle;
  char path[kRepExportPathSize];
  char* lines[15];
  uint8_t fontSize;
};
// The least number of lines the template must have: 0 to 9 are written at the start and 10 to 12
// at the end.
constexpr int kHtmlLines = 13;

// Frees the memory only, so a caller with an open handle closes it first. It also serves a partly
// filled block, which needs the entries not yet filled to be null.
void HtmlRelease(HtmlBlock* block) {
  if (!block) return;
  for (char*& line : block->lines) {
    PkMemFree(line);
    line = nullptr;
  }
  PkMemFree(block);
}

// A success status is not enough: a write that stores fewer bytes than asked counts as failed too.
bool WriteWhole(int handle, const std::string& bytes) {
  int32_t written = 0;
  return PkFileWrite(handle, bytes.data(), static_cast<int32_t>(bytes.size()), &written) == 0 &&
         written == static_cast<int32_t>(bytes.size());
}

// The template line with its one argument put in place of the first
// conversion of that kind: the template is text, never a format.
std::string Filled(const char* line, const char* conversion, const std::string& value) {
  std::string s = line ? line : "";
  const size_t at = s.find(conversion);
  // A template line without the conversion is written unchanged, and a second conversion in it
  // stays as text.
  if (at != std::string::npos) s.replace(at, std::strlen(conversion), value);
  return s;
}

// Bridges the dialog's untyped callback to the report's own hook. The argument must be the
// TagRepInfo that ReportLayoutDialog stored as testPageArgument; the layout chosen so far is not
// passed on.
int TestPageCall(void* argument, const rp::RpLayoutChoice*) {
  auto* report = static_cast<TagRepInfo*>(argument);
  return report && report->testPrintHook ? report->testPrintHook(report, report->testPrintArgument) : 0;
}

// This list and the next differ only in their tenth and eleventh entries, 12 and 16 against 13 and
// 17. ReportLayoutDialog takes the second for wide reports.
constexpr int32_t kFonts80[] = {5, 6, 7, 0, 1, 2, 3, 8, 9, 12, 16, -1};
constexpr int32_t kFonts136[] = {5, 6, 7, 0, 1, 2, 3, 8, 9, 13, 17, -1};

// Copies the text into a fixed field, cut to fit and NUL-terminated.
void Put(char* field, size_t width, const char* text) {
  // The field is cleared before the copy, so the text must not lie inside the field itself. The
  // width must be at least 1.
  std::memset(field, 0, width);
  if (text) std::memcpy(field, text, strnlen(text, width - 1));
}

}  // namespace

// Works in one pass, so the "&" of an inserted entity is not escaped again: "a<b" becomes
// "a&lt;b". Quotes stay as they are, which suits text between tags but not attribute values.
std::string ReportHtmlEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

// ---- Paths ------------------------------------------------------------------------------

int ReportFilePathComplete(char* path, const char* programFolder, int fileFormat, size_t size) {
  // The path is changed in place, and only on success. The result is 1 when there is nothing to
  // complete and 2 when there is no file name or the full path does not fit.
  if (!path || size == 0) return 1;
  std::string done;
  const int st = CompletePath(Trimmed(path, size), programFolder, FormatExtension(fileFormat), &done);
  if (st != 0) return st;
  // Equality is refused too, because the closing NUL needs a byte: a field of 10 takes at most 9
  // characters.
  if (done.size() >= size) return 2;
  std::memcpy(path, done.c_str(), done.size() + 1);
  return 0;
}

int ReportExportPath(TagRepInfo* report) {
  if (!report) return 1;
  // Export kinds other than HTML and sheet get no extension, so their name stays as typed.
  const char* extension = report->exportKind == kRepExportHtml    ? ".HTM"
                          : report->exportKind == kRepExportSheet ? ".XLSX"
                                                                  : nullptr;
  std::string done;
  const int st = CompletePath(Trimmed(report->exportPath, sizeof report->exportPath), FolderOffered(), extension, &done);
  if (st != 0) return st;
  if (done.size() >= sizeof report->exportPath) return 2;
  std::memcpy(report->exportPath, done.c_str(), done.size() + 1);
  return 0;
}

// Returns 1 only when nothing is left at the path and the export can create its file there. On 0
// the user has already been told or has declined, so the caller shows nothing more.
int ReportExportFileCheck(const char* path) {
  const std::string p = path ? path : "";
  if (!FileNameUsable(p)) {
    Box(kCannotAccess, nullptr, kPkBoxPlain);
    return 0;
  }
  if (!Exists(p.c_str())) {
    int handle = -1;
    // Creating the file and removing it again proves that the folder exists and can be written to,
    // and leaves nothing behind.
    if (PkFileCreateNew(p.c_str(), &handle) == 0) {
      PkFileClose(handle);
      if (::unlink(p.c_str()) == 0) return 1;
    }
    Box(kCannotAccess, nullptr, kPkBoxPlain);
    return 0;
  }
  int handle = -1;
  // The trial opening comes before the question, so the user is not asked about overwriting a file
  // that cannot be opened for writing.
  if (PkFileOpen(p.c_str(), kPkFileReadWrite, &handle) != 0) {
    Box(kInUse, nullptr, kPkBoxPlain);
    return 0;
  }
  PkFileClose(handle);
  if (Box(kOverwrite, "\x01Yes,No", kPkBoxQuestion) != 1) return 0;
  // The old file goes here, before the export has produced anything, so an export that fails later
  // does not bring it back.
  if (::unlink(p.c_str()) != 0) {
    Box(kCannotOverwrite, nullptr, kPkBoxPlain);
    return 0;
  }
  return 1;
}

// ---- Text files -------------------------------------------------------------------------

int ReportFileOpen(int* handle, const char* path, int fileFormat) {
  int dummy = -1;
  if (!handle) handle = &dummy;
  *handle = -1;
  if (!path || !*path) {
    OpenFailed(ENOENT);
    return ENOENT;
  }
  bool created = false;
  bool append = false;
  if (!Exists(path)) {
    int h = -1;
    if (PkFileCreateNew(path, &h) != 0) {
      // The error number is read at once, because showing the message may change it.
      const int st = OpenStatus(errno);
      OpenFailed(st);
      return st;
    }
    PkFileClose(h);
    // Remembered so that a failed reopening removes only a file made by this call and never one
    // the user already had.
    created = true;
  } else {
    // Only plain and delimited text can be continued, so only they offer appending. Their answers
    // are 1 overwrite, 2 append and 3 cancel; for the other formats 2 is already cancel.
    const bool lines = fileFormat == kRepFormatText || fileFormat == kRepFormatDelimited;
    int choice = 1;
    if (MsgAsk(lines ? kMsgFileExists : kMsgFileExistsNoAppend, kMsgOwnHelp, &choice) != 0) return 1;
    const int cancel = lines ? 3 : 2;
    if (choice == 0 || choice == cancel) return 1;
    append = lines && choice == 2;
    if (!append) {
      int h = -1;
      if (PkFileCreate(path, &h) != 0) {
        const int st = OpenStatus(errno);
        OpenFailed(st);
        return st;
      }
      PkFileClose(h);
    }
  }
  if (PkFileOpen(path, kPkFileReadWrite, handle) != 0) {
    const int st = OpenStatus(errno);
    OpenFailed(st);
    if (created) ::unlink(path);
    return st;
  }
  // The handle is the system's descriptor.
  if (append && ::lseek(*handle, 0, SEEK_END) < 0) {
    // Taken before the close, which can set an error number of its own.
    const int st = OpenStatus(errno);
    PkFileClose(*handle);
    *handle = -1;
    OpenFailed(st);
    return st;
  }
  return 0;
}

// Returns 1 when the report can write and 0 otherwise, also when the user cancelled the question
// about an existing file.
int ReportTextFileOpen(TagRepInfo* report) {
  if (!report) return 0;
  int handle = -1;
  if (ReportFileOpen(&handle, report->outputPath, report->fileFormat) != 0) return 0;
  report->linesPerPage = kRepTextLinesPerPage;
  if (report->fileFormat == kRepFormatText || report->fileFormat == kRepFormatDelimited) {
    report->outputFile = handle;
    return 1;
  }
  // The HTML and data file writers open the path themselves. The opening above has served to ask
  // the user and to show that the file can be opened.
  PkFileClose(handle);
  if (report->fileFormat == kRepFormatHtml) return ReportHtmlStart(report);
  return ReportDataFileStart(report);
}

int ReportHtmlStart(TagRepInfo* report) {
  if (!report) return 0;
  const size_t pathLength = strnlen(report->outputPath, sizeof report->outputPath);
  auto* block = static_cast<HtmlBlock*>(PkMemGet(1, sizeof(HtmlBlock)));
  if (!block) return 0;
  block->handle = -1;
  std::vector<std::string> lines;
  // The page frame comes from a message, so its line count is checked before lines are used by
  // number. A path that fills its field is refused because no room would be left for the NUL.
  if (PkMessageLines(kMsgHtmlTemplate, &lines) != 0 || lines.size() < kHtmlLines ||
      pathLength >= sizeof block->path) {
    HtmlRelease(block);
    return 0;
  }
  for (size_t i = 0; i < lines.size() && i < 15; ++i) {
    block->lines[i] = static_cast<char*>(PkMemGet(lines[i].size() + 1, 1));
    if (!block->lines[i]) {
      HtmlRelease(block);
      return 0;
    }
    std::memcpy(block->lines[i], lines[i].c_str(), lines[i].size() + 1);
  }
  std::memcpy(block->path, report->outputPath, pathLength);
  int handle = -1;
  // An existing file is opened first and a new one created only if that fails. After
  // ReportFileOpen the file is already there.
  if (PkFileOpen(block->path, kPkFileReadWrite, &handle) != 0 && PkFileCreate(block->path, &handle) != 0) {
    HtmlRelease(block);
    return 0;
  }
  block->handle = handle;
  block->fontSize = report->wide ? 1 : 3;

  // Without a readable version the header names that instead.
  char version[kVersionTextSize] = {};
  VersionGetText(version);
  // The version becomes part of the page, so its special characters have to be escaped before it
  // is filled in.
  const std::string versionHtml = ReportHtmlEscape(PkTextForPeople(version, std::strlen(version)));
  std::string header;
  for (int i = 0; i <= 9; ++i) {
    std::string line = block->lines[i];
    if (i == 4 || i == 5) line = Filled(block->lines[i], "%s", versionHtml);
    if (i == 6) line = Filled(block->lines[i], "%d", std::to_string(block->fontSize));
    if (!WriteWhole(handle, line + "\r\n")) {
      PkFileClose(handle);
      HtmlRelease(block);
      return 0;
    }
  }
  // Both members now refer to one open handle. ReportHtmlEnd closes it once and resets both.
  report->outputFile = handle;
  report->htmlWriter = block;
  return 1;
}

int ReportHtmlEnd(TagRepInfo* report) {
  if (!report || !report->htmlWriter) return 0;
  auto* block = static_cast<HtmlBlock*>(report->htmlWriter);
  bool whole = true;
  // Writing stops at the first line that fails, but the file is still closed and the block freed
  // below.
  for (int i = 10; i <= 12 && whole; ++i) whole = WriteWhole(block->handle, std::string(block->lines[i]) + "\r\n");
  // A failing close makes the result 0 as well, since the file may then not be complete.
  if (PkFileClose(block->handle) != 0) whole = false;
  // Reset only while it is still this handle, so that a handle put there since is not lost.
  if (report->outputFile == block->handle) report->outputFile = -1;
  HtmlRelease(block);
  report->htmlWriter = nullptr;
  return whole ? 1 : 0;
}

int ReportDataFileStart(TagRepInfo* report) {
  if (!report) return 0;
  void* block = PkMemGet(1, kPkSheetBlockSize);
  if (!block) return 0;
  // Formats up to 4 use the first CSV type and later ones the other. Text, delimited and HTML do
  // not come here from ReportTextFileOpen.
  const int type = report->fileFormat <= 4 ? kPkSheetCsv : kPkSheetCsv3;
  if (PkSheetFileCreate(block, report->outputPath, type) != 0) {
    PkMemFree(block);
    return 0;
  }
  // The report owns the block from here until ReportDataFileEnd closes the file and frees it.
  report->dataFileWriter = block;
  return 1;
}

int ReportDataFileEnd(TagRepInfo* report) {
  if (!report || !report->dataFileWriter) return 0;
  // The status is kept because the block must be closed before it is freed, and the result depends
  // on the close.
  const int st = PkSheetFileClose(report->dataFileWriter);
  PkMemFree(report->dataFileWriter);
  report->dataFileWriter = nullptr;
  return st == 0 ? 1 : 0;
}

// ---- The layout dialog ------------------------------------------------------------------

namespace {
// The choice last confirmed in the layout box, and the company folder it was
// made in: the next job of that company starts from it.
struct LastLayout {
  std::string folder;
  rp::RpLayoutChoice choice{};
};
// Holds null until a layout has first been confirmed. It returns a reference so that
// ReportLayoutDialog can replace the kept choice.
std::unique_ptr<LastLayout>& LastLayoutKept() {
  static std::unique_ptr<LastLayout> last;
  return last;
}

// What the report leaves open is taken from the last choice: its printer
// set-up, its file and export names with their formats.
void LastLayoutOffer(const TagRepInfo& report, rp::RpLayoutChoice* c) {
  const LastLayout* last = LastLayoutKept().get();
  if (!last || last->folder != DataPath()) return;
  const rp::RpLayoutChoice& l = last->choice;
  // The set-up is taken over whole or not at all: a report that names a printer or a number of
  // copies keeps its own.
  if (!c->setup.printer[0] && c->setup.copies == 0) c->setup = l.setup;
  // The name brings its format, quote and delimiter along, so that a kept name does not meet
  // another format.
  if (!report.outputPath[0]) {
    std::memcpy(c->outputPath, l.outputPath, sizeof c->outputPath);
    c->fileFormat = l.fileFormat;
    c->quoteChar = l.quoteChar;
    c->delimiter = l.delimiter;
  }
  if (!report.exportPath[0]) {
    std::memcpy(c->exportPath, l.exportPath, sizeof c->exportPath);
    c->exportKind = l.exportKind;
    c->openWhenDone = l.openWhenDone;
  }
}
}  // namespace

// Fills the dialog record from the report, runs the dialog, copies the choice back and opens the
// output. Returns 1 only when the output is open. After a failed opening the report still holds
// the new choice.
int ReportLayoutDialog(TagRepInfo* report, const char* baseFolder, const char* stationId, const char* title) {
  if (!report) return 0;
  rp::RpDialogRecord record{};
  RepLayoutKeysGet(&record.keys);
  // Without a test print hook F8 would have nothing to call, so the key is taken out of the list.
  if (!report->testPrintHook) PkKeyUnbind(&record.keys, kPkKeyF8);
  Put(record.caption, sizeof record.caption, " Report Layout ");
  record.callback = &ReportDisposition;
  const rp::TagRepSetup setup = ReportSetupOf(*report);
  rp::RpDialogParams& p = record.params;
  p.baseFolder = baseFolder;
  p.dataFolder = DataPath();
  p.stationId = stationId;
  p.title = title;
  p.layoutFonts = report->layoutFonts ? report->layoutFonts : report->wide ? kFonts136 : kFonts80;
  p.callerByte = report->callerByte4;
  p.flags = report->flags;
  if (report->testPrintHook) {
    p.testPage = &TestPageCall;
    p.testPageArgument = report;
  }
  // The record only points at this local set-up, which therefore has to live until RepDialogRun
  // returns.
  p.setup = &setup;

  rp::RpLayoutChoice& c = record.choice;
  // An output kind outside the range from preview to export starts the dialog on preview.
  c.outputKind = report->outputKind >= kRepPreview && report->outputKind <= kRepExport ? report->outputKind
                                                                                        : kRepPreview;
  c.fileFormat = report->fileFormat;
  c.quoteChar = report->quoteChar;
  c.delimiter = report->delimiter;
  std::memcpy(c.outputPath, report->outputPath, sizeof c.outputPath);
  c.outputPath[sizeof c.outputPath - 1] = 0;
  c.setup = setup;
  c.exportKind = report->exportKind;
  std::memcpy(c.exportPath, report->exportPath, sizeof c.exportPath);
  c.exportPath[sizeof c.exportPath - 1] = 0;
  c.openWhenDone = report->openWhenDone;
  c.exportByte = report->exportByte;
  c.callerByte = report->callerByte4;
  // Comes after the report's own values are in place, because it replaces those the report left
  // open.
  LastLayoutOffer(*report, &c);

  if (RepDialogRun(&record) != 1) return 0;
  ReportLayoutApply(report, &record);
  if (ReportOutputApply(report) != kRepApplyOpened) return 0;
  // Only a choice that started its report is offered again.
  LastLayoutKept() = std::make_unique<LastLayout>(LastLayout{DataPath(), record.choice});
  return 1;
}

// The reverse of the filling in ReportLayoutDialog. It only copies; paths are completed and
// checked later, in ReportOutputApply.
void ReportLayoutApply(TagRepInfo* report, const rp::RpDialogRecord* record) {
  if (!report || !record) return;
  const rp::RpLayoutChoice& c = record->choice;
  report->outputKind = c.outputKind;
  // A format beyond the last known one becomes plain text.
  report->fileFormat = c.fileFormat <= kRepFormatSheetLast ? c.fileFormat : kRepFormatText;
  report->quoteChar = c.quoteChar;
  report->delimiter = c.delimiter;
  Put(report->outputPath, sizeof report->outputPath, c.outputPath);
  ReportSetupPut(report, c.setup);
  report->exportKind = c.exportKind;
  Put(report->exportPath, sizeof report->exportPath, c.exportPath);
  report->openWhenDone = c.openWhenDone;
  report->exportByte = c.exportByte;
  report->callerByte4 = c.callerByte;
}

// Checks the choice, completes the paths and asks about existing files before anything is opened.
// The user has been told of a missing line count or file name, so the caller need not repeat it.
int ReportOutputApply(TagRepInfo* report) {
  if (!report) return kRepApplyNotOpened;
  if (report->linesPerPage == -1) {
    MsgShow(kMsgNoLinesPerPage, kMsgOwnHelp);
    return kRepApplyNoLines;
  }
  if (report->outputKind == kRepTextFile &&
      ReportFilePathComplete(report->outputPath, FolderOffered(), report->fileFormat, sizeof report->outputPath) != 0) {
    MsgShow(kMsgNoFileName, kMsgOwnHelp);
    return kRepApplyBadPath;
  }
  // For these kinds outputPath becomes the folder offered, with a closing separator, and a file
  // name held there is overwritten.
  if (report->outputKind == kRepPreview || report->outputKind == kRepExport) {
    Put(report->outputPath, sizeof report->outputPath, FolderOffered());
    PkPathEnsureSeparator(report->outputPath, sizeof report->outputPath);
  }
  if (report->outputKind == kRepExport) {
    if (ReportExportPath(report) != 0) {
      MsgShow(kMsgNoFileName, kMsgOwnHelp);
      return kRepApplyBadPath;
    }
    // This can delete an existing file once the user has agreed, so it comes after the path is
    // complete.
    if (!ReportExportFileCheck(report->exportPath)) return kRepApplyBadPath;
  }
  if (report->outputKind == kRepPrinter && report->exportPath[0]) {
    // A PDF file's path: a bare name lands where the other report files do.
    std::string done;
    // No extension is added here. If the path cannot be completed or does not fit, it stays as it
    // was.
    if (CompletePath(Trimmed(report->exportPath, sizeof report->exportPath), FolderOffered(), nullptr, &done) == 0 &&
        done.size() < sizeof report->exportPath)
      std::memcpy(report->exportPath, done.c_str(), done.size() + 1);
    // The name may be the one kept from the last job: an earlier file is
    // replaced only when the user says so.
    const std::string pdf = report->exportPath;
    if (Exists(pdf.c_str()) && Box(pdf + " already exists. Replace it?", "\x02Yes,No", kPkBoxQuestion) != 1)
      return kRepApplyBadPath;
  }
  if (!ReportOutputOpen(report)) return kRepApplyNotOpened;
  // An engine that answers no lines per page would never break a page. Its
  // job is dropped, not ended: ending it would show or print an empty page.
  if (report->linesPerPage == -1) {
    report->engineHandle = 0;
    MsgShow(kMsgNoLinesPerPage, kMsgOwnHelp);
    return kRepApplyNoLines;
  }
  // Noted only once the output is open, so a refused choice leaves the shared state unchanged.
  SharedStateGet()->reportOutputKind = report->outputKind;
  return kRepApplyOpened;
}

// ---- Set-up -----------------------------------------------------------------------------

ReportSetupCalls ReportSetupCallsSet(const ReportSetupCalls& calls) {
  // Replaces the whole set and returns the previous one, so that a caller can put it back later.
  ReportSetupCalls previous = g_setupCalls;
  g_setupCalls = calls;
  return previous;
}

int ReportSetupSave(const TagRepInfo* report, const char* reportName, int flags) {
  if (!report) return 0;
  const char* station = SharedStateGet()->stationId;
  const char* base = UserFolder();
  auto customLayoutExist = g_setupCalls.customLayoutExist ? g_setupCalls.customLayoutExist : &ReportCustomLayoutExist;
  // A report with a custom layout is left alone: nothing is read or stored and the result is 0.
  if (customLayoutExist(station, reportName ? reportName : "", base)) return 0;
  rp::TagRepSetup stored{};
  Put(stored.stationId, sizeof stored.stationId, station);
  Put(stored.reportName, sizeof stored.reportName, reportName);
  // The stored set-up is read first and only the flagged values are replaced, so a value without
  // its flag keeps what was stored.
  if (!ReportSetupRead(&stored, base)) return 0;
  const rp::TagRepSetup mine = ReportSetupOf(*report);
  // Flags count margins from 1 and the array from 0, so margin 3 goes to index 2.
  if (flags & kRepSaveMargin1) stored.margins[0] = mine.margins[0];
  if (flags & kRepSaveMargin3) stored.margins[2] = mine.margins[2];
  if (flags & kRepSaveMargin2) stored.margins[1] = mine.margins[1];
  if (flags & kRepSaveMargin4) stored.margins[3] = mine.margins[3];
  if (flags & kRepSaveOrientation) stored.orientation = mine.orientation;
  if (flags & kRepSaveCustomWidth) stored.customWidth = mine.customWidth;
  if (flags & kRepSaveCustomLength) stored.customLength = mine.customLength;
  if (flags & kRepSaveCopies) stored.copies = mine.copies;
  // A custom width or length alone is enough to switch the paper, since the stored name and code
  // would no longer fit the size.
  if (flags & (kRepSaveCustomWidth | kRepSaveCustomLength)) {
    Put(stored.paperName, sizeof stored.paperName, "Custom size");
    stored.paperCode = rp::kRpPaperCustom;
  }
  return ReportSetupUpdate(&stored, base) ? 1 : 0;
}

// ---- Printers ---------------------------------------------------------------------------

int DefaultPrinterEdit(const char* baseFolder, const char* stationId, const char* reportName) {
  rp::RpDialogRecord record{};
  RepPrinterKeysGet(&record.keys);
  Put(record.caption, sizeof record.caption, " Edit Default Printer ");
  record.callback = &EditPrinters;
  record.params.baseFolder = baseFolder;
  record.params.dataFolder = DataPath();
  record.params.stationId = stationId;
  record.params.title = reportName;
  RepDialogRun(&record);
  return 0;
}

// The port buffer must hold kRpPortSize bytes. It is emptied first, so it reads as empty when no
// printer is found.
void PrinterPortGet(const char* printer, char* port) {
  if (!port) return;
  port[0] = 0;
  char name[144] = {};  // the set-up's printer field
  if (printer) Put(name, sizeof name, printer);
  std::string trimmed = Trimmed(name, sizeof name);
  // A null or blank name stands for the system's default printer, cut to the same field width as a
  // given name.
  if (trimmed.empty()) {
    char fallback[1024] = {};
    if (!ReportEngineCallsGet().defaultPrinter(fallback, sizeof fallback)) return;
    Put(name, sizeof name, fallback);
    trimmed = Trimmed(name, sizeof name);
  }
  VorReportPrinterPort(trimmed.c_str(), port, rp::kRpPortSize);
}
