/*
 * Runs an import in two stages: the whole input is checked with its problems printed to a log, and
 * only a file without problems is written to the type's data file, in one transaction. ImportRun
 * calls ImportPrepare (open, validate, rewind), then ImportRecords, and ImportFinish whatever came
 * before. The context carries the input handle, line number, record buffer and overwrite answer
 * from step to step. ImportTypeSet has to fill it from kTypes first, since validation needs its
 * importer. ImportRecords passes over the input twice, first deciding each line's operation and
 * then writing by those decisions.
 */
#include "import/import_run.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unordered_set>

#include "core/codekeys.h"
#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/prefread.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/txnscope.h"
#include "import/import_parse.h"
#include "import/import_record.h"
#include "import/importers.h"
#include "panelkit/boxes.h"
#include "panelkit/files.h"
#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "records/custvend_record.h"
#include "records/fixedasset_record.h"
#include "records/interfacepref_record.h"
#include "records/product_record.h"
#include "reports/writer/reportops.h"
#include "reports/writer/writer.h"

namespace {

constexpr int kLogPageLimit = 10;
constexpr const char* kLogReportName = "Page Header";
constexpr int kFontTitle = 8;
constexpr int kFontColumns = 13;

// Status texts (list 416), by their index.
constexpr int kStatusLine = 5;       // "Line %d"
constexpr int kStatusLineOf = 6;     // "Line %d of %d"
constexpr int kStatusChecking = 7;
constexpr int kStatusParsing = 8;
constexpr int kStatusReading = 9;
constexpr int kStatusValidating = 10;
constexpr int kStatusWriting = 11;
constexpr int kStatusWait = 12;

// The key length counts the closing zero: 11 stands for a code of 10 characters. The check before
// writing may be null, as for services, so its callers test it.
const ImportTypeInfo kTypes[] = {
    {kImportCustomers, 0, kCustomerFile, kCustVendRecordSize, 11, 411, 0, "RSOverrideCustomers", &ImportCustomers,
     &ImportDefaultsCustVend, &ImportMergeRecord, &ImportCustomerBeforeWrite, "Customer"},
    {kImportVendors, 1, kVendorFile, kCustVendRecordSize, 11, 412, 13, "RSOverrideVendors", &ImportVendors,
     &ImportDefaultsCustVend, &ImportMergeRecord, &ImportVendorBeforeWrite, "Vendor"},
    {kImportProducts, 2, kProductFile, kProductRecordSize, kItemCodeSize, 413, 1, "RSOverrideProducts",
     &ImportProducts, &ImportDefaultsProduct, &ImportMergeRecord, &ImportProductBeforeWrite, "Product"},
    {kImportServices, 3, kServiceFile, kServiceRecordSize, kItemCodeSize, 414, 2, "RSOverrideServices",
     &ImportServices, &ImportDefaultsService, &ImportMergeRecord, nullptr, "Service"},
    {kImportAssets, 4, kFixedAssetFile, kFixedAssetRecordSize, kFixedAssetCodeSize, 415, 3, "RSOverrideAssets",
     &ImportAssets, &ImportDefaultsAsset, &ImportMergeRecord, &ImportAssetBeforeWrite, "Asset"},
};

uint8_t* Record(ImportContext* c) { return c->record ? c->record : c->recordBuffer; }

// A text that is out of range or was not loaded reads as empty, so a short list leaves gaps in the
// window but does not stop the import.
const char* StatusText(const ImportContext* c, int n) {
  return n >= 0 && n < kImportStatusTexts && c->statusTexts[n] ? c->statusTexts[n] : "";
}

// Row 1 the type, 2 the step, 3 what is done to the line, 4 its number.
void StatusShow(ImportContext* c, int row, const std::string& text) {
  if (!c->status.id != 0) return;
  char cells[48];
  // Padding to 40 cells wipes what a longer text left in the row; anything longer is cut there.
  std::snprintf(cells, sizeof cells, "%-40.40s", text.c_str());
  PkWindowWrite(&c->status, row, 2, -1, cells);
}

std::string Filled(const char* format, int a, int b = 0) {
  std::string out = format ? format : "";
  size_t at = out.find("%d");
  if (at != std::string::npos) out.replace(at, 2, std::to_string(a));
  at = out.find("%d");
  if (at != std::string::npos) out.replace(at, 2, std::to_string(b));
  return out;
}

// The first line of a message, as a problem text of the log.
std::string MessageLine(int number) {
  std::vector<std::string> lines;
  if (PkMessageLines(number, &lines) != 0 || lines.empty()) return "Message " + std::to_string(number);
  return lines[0];
}

// The problem of a line holding a character the stored set lacks: the
// message and the field it stands in (its heading, or its number past the
// layout's fields), and that field's text.
std::string NotStoredProblem(const ImportContext* c, const char* line, int32_t at, char* value, size_t size) {
  // Steps through the fields until the position after one lies beyond the bad byte. With a comma
  // as delimiter, "AB,CxD,E" and at 4, the first field leaves pos at 3 and the second at 7, so the
  // answer is index 1, shown as "#2" when the layout has no such field. The offset counts from
  // line, after a byte-order mark was dropped.
  const char* quotes = !PkTextIsBlank(c->quote) ? c->quote : "";
  char text[kImportFieldTextMax + 1] = {};
  int pos = 0, index = 0;
  for (;; ++index) {
    char found = 0, q = 0;
    ImportTokenize(text, line, c->delimiter, quotes, kImportFieldTextMax, &found, &q, &pos);
    if (!found || pos > at) break;
  }
  // The line was refused before its conversion and is still UTF-8, hence the conversion here.
  PkTextCopy(value, size, PkUtf8ToCp437(text).c_str());
  std::string name = "#" + std::to_string(index + 1);
  if (index < c->fieldCount) {
    const DictFieldDesc& f = c->fields[size_t(index)];
    char heading[sizeof f.heading + 1] = {};
    // The extra zero byte ends a heading that fills its whole array.
    std::memcpy(heading, f.heading, sizeof f.heading);
    name = PkTextTrim(heading);
  }
  return MessageLine(kMsgImportNotStored) + " " + name;
}

// A message whose "%d" is filled with the number.
void ShowFilled(int message, int number) {
  std::vector<std::string> lines;
  // When the text cannot be read for filling, the message is still shown, without its number.
  if (PkMessageLines(message, &lines) != 0 || lines.empty()) {
    MsgShow(message, 1);
    return;
  }
  for (std::string& l : lines) l = Filled(l.c_str(), number);
  PkMessageBox(lines, nullptr, MsgHelpContext(message), kMsgBoxPlain, nullptr);
}

// A message whose "%d" is the line the import pass stopped at.
void ShowStopped(int line) { ShowFilled(kMsgImportStopped, line); }

bool Blank(const char* text) { return PkTextIsBlank(text); }

// The input from its start: closed and opened again.
bool Rewind(ImportContext* c) {
  // The handle is -1 after a failed close, so that ImportFinish does not close it a second time. A
  // reader set up before this still holds old buffer contents and must be initialised again.
  if (c->inputHandle >= 0 && PkFileClose(c->inputHandle) != 0) {
    c->inputHandle = -1;
    return false;
  }
  c->inputHandle = -1;
  return PkFileOpen(c->inputPath, kPkFileRead, &c->inputHandle) == 0;
}

// Needs room for n + 1 entries: the one after the last column is left at its defaults and closes
// the list.
void FieldsPrepare(ReportField* f, const char* const* formats, const int* columns, int n) {
  for (int i = 0; i < n; ++i) {
    f[i] = ReportField{};
    f[i].type = 2;
    std::snprintf(f[i].format, sizeof f[i].format, "%s", formats[i]);
    f[i].column = columns[i];
  }
  f[n] = ReportField{};
}

}  // namespace

const ImportTypeInfo* ImportTypeInfoOf(int type) {
  for (const ImportTypeInfo& t : kTypes)
    if (t.type == type) return &t;
  return nullptr;
}

int ImportTypeIndex(int type) {
  // The ledger has no row in kTypes: it gets its index here, and ImportTypeSet refuses it.
  if (type == kImportLedger) return 5;
  const ImportTypeInfo* t = ImportTypeInfoOf(type);
  return t ? t->index : -1;
}

// Fills the context with the type's sizes and routines; for a type without a row it returns false
// and leaves the context unchanged.
bool ImportTypeSet(ImportContext* c) {
  const ImportTypeInfo* t = ImportTypeInfoOf(c->type);
  if (!t) return false;
  c->typeIndex = t->index;
  c->recordLength = t->length;
  c->record = c->recordBuffer;
  // The code is the first field of each of these records, so the start of the record doubles as
  // the code's text.
  c->code = reinterpret_cast<char*>(c->recordBuffer);
  c->importer = t->importer;
  c->defaults = t->defaults;
  c->merge = t->merge;
  c->check = t->check;
  c->prepare = [](ImportContext* x) { return ImportPrepare(x) ? 1 : 0; };
  c->records = &ImportRecords;
  c->finish = [](ImportContext* x) { return ImportFinish(x) ? 1 : 0; };
  return true;
}

// The code without its blank padding. The search for the closing zero stops at the key's width,
// since a code that fills its field may have none: with key length 11, at most 10 characters are
// read.
std::string ImportRecordCode(const ImportContext* c) {
  const ImportTypeInfo* t = ImportTypeInfoOf(c->type);
  const uint8_t* r = c->record ? c->record : c->recordBuffer;
  const size_t width = t ? size_t(t->keyLength - 1) : 10;
  std::string code(reinterpret_cast<const char*>(r), strnlen(reinterpret_cast<const char*>(r), width));
  while (!code.empty() && code.back() == ' ') code.pop_back();
  return code;
}

// Looks up the stored record by the code in the record buffer, brought to its key form first. On a
// hit the stored key bytes replace those in the buffer, so ImportRecordCode then gives the code as
// the data file holds it. An unknown type counts as not found.
int ImportRecordRead(ImportContext* c, int16_t handle, uint8_t* stored, int length) {
  const ImportTypeInfo* t = ImportTypeInfoOf(c->type);
  if (!t) return nx::kKeyNotFound;
  const std::string code = ImportRecordCode(c);
  char key[nx::kMaxKeyLength] = {};
  CodeStoredForm(key, code, t->keyLength - 1);
  const int st = NxRead(nx::kOpGetEqual, handle, key, stored, length);
  if (st == 0) std::memcpy(Record(c), stored, size_t(t->keyLength));
  return st;
}

// ---- The log ---------------------------------------------------------------------

ImportLog::ImportLog() {
  static const char* const kHeading1[] = {"%-6s", "%-14s", "%-70s", "%-14s", "%-20s"};
  // Columns leave at least one blank between them: 14 cells from 12 end at 25, and the next column
  // starts at 27.
  static const int kColumns[] = {1, 12, 27, 98, 113};
  FieldsPrepare(heading1, kHeading1, kColumns, 5);
  FieldsPrepare(heading2, kHeading1, kColumns, 5);
  FieldsPrepare(detail, kHeading1, kColumns, 5);
  static const char* const kTop[] = {"Import", "Product", "", "Related", "Related"};
  static const char* const kSecond[] = {"Record", "Code", "Problem Description", "File", "Field"};
  for (int i = 0; i < 5; ++i) {
    heading1[i].value = kTop[i];
    heading2[i].value = kSecond[i];
  }
  heading1[2].skip = 1;
  // These pointers lead into the log object itself, so a copied or moved log would print from the
  // old object's buffers. The first column has no value here; LogLine sets it for each line.
  detail[1].value = code;
  detail[2].value = problem;
  detail[3].value = file;
  detail[4].value = value;
}

int16_t ImportLog::File(int number) const {
  for (const auto& f : files)
    if (f.first == number) return f.second.get();
  return 0;
}

const char* ImportLog::Text(int n) const { return n >= 0 && size_t(n) < texts.size() ? texts[size_t(n)].c_str() : ""; }

bool ImportLogTexts(ImportLog* log, int list) {
  log->texts.clear();
  const int n = PkTextListCount(list);
  // List entries count from 1 and texts from 0, so Text(0), the page title, is entry 1. Reading
  // stops at the first failure, because skipping an entry would shift the index of each later one.
  for (int i = 1; i <= n; ++i) {
    char text[256];
    if (PkTextListGet(list, i, text, sizeof text) != 0) break;
    log->texts.push_back(text);
  }
  return !log->texts.empty();
}

// All files or none: one that fails to open drops the handles taken before it.
bool ImportLogFilesOpen(ImportLog* log, std::initializer_list<int> files) {
  log->files.clear();
  for (int number : files) {
    FileHandle h;
    if (h.Open(number, nx::kModeNormal, OpenReport::kAll) != 0) {
      log->files.clear();
      return false;
    }
    log->files.emplace_back(number, std::move(h));
  }
  return true;
}

void ImportLogPageHeader(ImportLog* log) {
  TagRepInfo* r = &log->report;
  // The code column is headed by the kind of record imported.
  const ImportTypeInfo* t = log->context ? ImportTypeInfoOf(log->context->type) : nullptr;
  // Replaces the constructor's "Product" above "Code" by the heading of the type in the context.
  if (t) log->heading1[1].value = t->codeHeading;
  ReportPageHeader(r, 0, 1);
  ReportBlockBegin(r, kFontTitle);
  ReportWriteText(r, log->Text(0), kRepAlignCentreLine, 1);
  ReportBlockEnd(r);
  ReportBlockBegin(r, kFontColumns);
  ReportWriteFields(r, log->heading1, 1);
  ReportWriteFields(r, log->heading2, 1);
  ReportWriteFieldFill(r, log->heading2, 1, '-');
  ReportBlockEnd(r);
}

// Makes sure the given number of lines fits before the caller writes. The report is started here
// by the first line logged, so a check that logs nothing opens no output. False means only that
// the output could not be started.
bool ImportLogRoom(ImportLog* log, int lines) {
  TagRepInfo* r = &log->report;
  if (!log->started) {
    r->wide = 1;
    if (ReportOutputStart(r, kLogReportName) != 1) return false;
    log->started = 1;
  }
  // A counter of 0 is a page without its header yet. With 60 lines a page and room asked for 1,
  // the break comes at counter 59; a page length of 0 or less never breaks.
  if (r->lineCounter == 0 || (r->linesPerPage > 0 && r->lineCounter >= r->linesPerPage - lines)) {
    if (r->lineCounter != 0) {
      ReportNewPage(r);
      // Only sets the flag: the line in hand is still printed, and ImportValidate stops after it.
      if (r->pageNumber > kLogPageLimit) log->pageLimit = 1;
    }
    ImportLogPageHeader(log);
  }
  return true;
}

namespace {
// Prints one log line under the current line number and code. File and value are emptied
// afterwards so that they do not show up on the next line; the code stays, and ImportValidate
// clears it for each input line.
bool LogLine(ImportLog* log, const char* problem, const char* file, const char* value) {
  PkTextCopy(log->problem, sizeof log->problem, problem ? problem : "");
  PkTextCopy(log->file, sizeof log->file, file ? file : "");
  PkTextCopy(log->value, sizeof log->value, value ? value : "");
  if (!ImportLogRoom(log, 1)) return false;
  char number[12];
  std::snprintf(number, sizeof number, "%-6u", log->line);
  log->detail[0].value = number;
  ReportWriteFields(&log->report, log->detail, 1);
  // The number lives in a local buffer, so the pointer to it must not outlast this call.
  log->detail[0].value = nullptr;
  log->file[0] = 0;
  log->value[0] = 0;
  return true;
}
}  // namespace

bool ImportLogProblem(ImportLog* log, const char* problem, const char* file, const char* value) {
  log->logged = 1;
  if (log->problemLines == 0 || log->lastProblemLine != log->line) ++log->problemLines;
  log->lastProblemLine = log->line;
  return LogLine(log, problem, file, value);
}

// Unlike a problem, a note leaves logged unset, so it is printed without holding back the import.
bool ImportLogNote(ImportLog* log, const char* note, const char* value) { return LogLine(log, note, nullptr, value); }

namespace {
// Every text of the line parsed last that its field could not hold whole.
bool LogCuts(const ImportContext* c, ImportLog* log) {
  for (const ImportCut& cut : c->cuts) {
    if (cut.field < 0 || cut.field >= c->fieldCount) continue;
    const DictFieldDesc& f = c->fields[size_t(cut.field)];
    char heading[sizeof f.heading + 1] = {};
    std::memcpy(heading, f.heading, sizeof f.heading);
    // A text of 35 characters with 5 dropped reads "cut to 30 of its 35 characters", and the 5 go
    // into the value column.
    const int kept = cut.length - int(cut.dropped.size());
    char note[sizeof log->problem];
    std::snprintf(note, sizeof note, "%s cut to %d of its %d characters; the rest:", PkTextTrim(heading), kept,
                  cut.length);
    if (!ImportLogNote(log, note, cut.dropped.c_str())) return false;
  }
  return true;
}
}  // namespace

// Logs the field that did not convert, with the wording for dates or for numbers. A field index
// outside the layout means there is nothing to log and gives true, so false stands for a log that
// could not be written.
bool ImportLogBadField(ImportContext* c, ImportLog* log, int numberText, int dateText) {
  if (c->badField < 0 || c->badField >= c->fieldCount) return true;
  const DictFieldDesc& f = c->fields[size_t(c->badField)];
  const bool date = f.type == kLookDate || f.type == kLookExtDate;
  char name[sizeof f.heading + 1] = {};
  std::memcpy(name, f.heading, sizeof f.heading);
  const std::string problem = std::string(log->Text(date ? dateText : numberText)) + PkTextTrim(name);
  char value[21];
  PkTextCopy(value, sizeof value, c->badText);
  return ImportLogProblem(log, problem.c_str(), nullptr, value);
}

// ---- Questions ---------------------------------------------------------------------

bool ImportAskOverwrite(ImportContext* c, ImportLog* log) {
  int choice = 1;
  if (MsgAsk(kMsgImportOverwrite, 1, &choice, nullptr, nullptr, 0, 0, 0, 5) != 0) choice = 0;
  // An answer outside the range from kOverwriteAsk to kOverwriteSkipAll counts as cancel, and a
  // failed question is given 0 as its answer. The choice stays in the context and covers the rest
  // of the import.
  c->overwrite = choice >= kOverwriteAsk && choice <= kOverwriteSkipAll ? choice : kOverwriteCancel;
  if (c->overwrite != kOverwriteCancel) return true;
  if (log) log->cancelled = 1;
  return false;
}

namespace {

// State of one question, kept on the stack of ImportOverrideScreen while its form runs; the
// handlers reach it through the form's controller. The answer starts as no, so leaving without a
// choice keeps the stored record.
struct OverrideScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields;
  std::string code;
  bool yes = false;
};

int32_t OverrideStart(TagForm* form) {
  auto* s = PkController<OverrideScreen>(form);
  PkFieldSet(s->fields.data(), 1, s->code.c_str());
  // The answers come from the screens' texts (their third entry).
  char answers[64] = "No,Yes";
  // Two choices need a comma between them; a text without one is replaced by the built-in pair.
  if (PkTextListGet(kListOverride, 3, answers, sizeof answers) != 0 || !std::strchr(answers, ','))
    std::snprintf(answers, sizeof answers, "No,Yes");
  PkFieldChoicesSet(s->fields.data(), 2, (std::string("\x01") + answers).c_str(), 1);
  PkFieldRedisplay(s->fields.data(), 0);
  PkFieldCursor(s->fields.data(), 2);
  return kPkGoOn;
}

int32_t OverrideTake(TagForm* form) {
  auto* s = PkController<OverrideScreen>(form);
  // Choices count from 1, so 2 is the second one: a translated text must keep "no" first.
  s->yes = PkChoiceGet(s->fields.data(), 2) == 2;
  return kPkEnd;
}

// Only Enter takes the answer when the field is left; F10 calls OverrideTake directly.
int32_t OverrideLeave(TagForm* form) {
  if (form->lastKey != kPkKeyEnter) return kPkGoOn;
  return OverrideTake(form);
}

}  // namespace

const FieldBindings& ImportOverrideFieldTable() {
  static const FieldBindings table = {
      FieldUnbound(1, "%-14s", 469).Display(),
      FieldUnbound(2, "%-3sm", 469).Choices("\x01No,Yes").OnExit(&OverrideLeave),
  };
  return table;
}

// Asks whether the stored record of this code may be overwritten: 1 for yes. An unknown type, a
// failed template or window, and Esc all give 0, which makes ImportRecords skip the line.
int ImportOverrideScreen(int type, const char* code) {
  const ImportTypeInfo* t = ImportTypeInfoOf(type);
  if (!t) return 0;
  OverrideScreen screen;
  screen.code = code ? code : "";
  screen.fields = FieldTableOf(ImportOverrideFieldTable());
  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, screen.fields.data(), 2)) {
    PkSessionEnd(&form);
    return 0;
  }
  ScreenColorsGet(form.window.colors, 5);
  if (PkWindowOpen(&form.window, 8, 18, 12, 63, kPkFrameDouble, 1, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s", t->overrideScreen);
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, kKeysF10Continue, 0);
  ScreenKeyBind(&form.keys, kPkKeyF10, &OverrideTake);
  PkKeyFinish(&form.keys);
  form.startRoutine = &OverrideStart;
  PkFormRun(&form);
  const bool yes = screen.yes && form.lastKey != kPkKeyEsc;
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return yes ? 1 : 0;
}

// ---- The run ---------------------------------------------------------------------------

int ImportValidate(ImportContext* c) {
  InterfacePref iface{};
  if (PrefRead(0, &iface) != 0) return 0;
  // The preferences are kept in the context as raw bytes, so both sizes must stay equal.
  static_assert(sizeof iface == sizeof c->interfacePrefs);
  std::memcpy(c->interfacePrefs, &iface, sizeof iface);
  ImportLog log;
  log.context = c;
  // The importer is called with 1 once before the first line and with 2 after each line that
  // became a record. A 0 from the first call ends the check before any input is read.
  if (!c->importer || !c->importer(c, &log, 1)) return 0;
  ImportLineReader reader;
  ImportReaderInit(&reader, c->inputHandle, c->readBuffer, kImportReadBufferSize);
  for (;;) {
    StatusShow(c, 3, std::string(StatusText(c, kStatusReading)) + " " + StatusText(c, kStatusWait));
    char* line = nullptr;
    const int got = ImportReadLine(&reader, &line);
    if (got == kImportReadError) {
      MsgShow(kMsgImportReadError, 1);
      log.aborted = 1;
      break;
    }
    if (got != kImportReadTooLong && got != kImportReadNotStored && Blank(line)) {
      if (got == kImportReadLast) break;
      continue;
    }
    StatusShow(c, 3, StatusText(c, kStatusParsing));
    ++c->lineNumber;
    StatusShow(c, 4, Filled(StatusText(c, kStatusLine), c->lineNumber));
    log.line = uint32_t(c->lineNumber);
    log.code[0] = 0;
    // A line that cannot become a record is a problem of its line: the
    // check goes on with the next one.
    if (got == kImportReadNotStored) {
      char value[21] = {};
      const std::string problem = NotStoredProblem(c, line, reader.notStoredAt, value, sizeof value);
      if (!ImportLogProblem(&log, problem.c_str(), nullptr, value)) break;
      if (reader.lastRefused) break;
      continue;
    }
    // The context gets the line only when it was read whole; for one too long, the record buffer
    // still holds the line before it.
    const int refused = got == kImportReadTooLong ? kMsgImportLineTooLong : (c->line = line, ImportRecordFill(c));
    if (refused) {
      if (!ImportLogProblem(&log, MessageLine(refused).c_str(), nullptr, nullptr)) break;
    } else {
      PkTextCopy(log.code, sizeof log.code, ImportRecordCode(c).c_str());
      StatusShow(c, 3, std::string(StatusText(c, kStatusValidating)) + " " + log.code);
      if (!LogCuts(c, &log)) break;
      if (!c->importer(c, &log, 2)) break;
    }
    if (log.pageLimit) break;
    if (got == kImportReadLast) break;
  }
  if (log.started) {
    ReportEnd(&log.report);
  }
  c->linesFound = c->lineNumber;
  if (c->lineNumber == 0 && !log.aborted && !log.cancelled) {
    MsgShow(kMsgImportNoLines, 1);
    return 0;
  }
  // The log alone does not say that its problems held back the good lines too.
  if (log.logged && !log.cancelled) ShowFilled(kMsgImportNothingWritten, int(log.problemLines));
  // A single logged problem, a cancel or a read error is enough to keep ImportRecords from
  // running.
  return log.logged || log.cancelled || log.aborted ? 0 : 1;
}

// Leaves the input open at its start, checked whole and with the line count known. What it
// allocates and opens belongs to the context, so ImportFinish must follow even when this returns
// false.
bool ImportPrepare(ImportContext* c) {
  for (int i = 0; i < kImportStatusTexts; ++i) {
    char text[128];
    if (PkTextListGet(kListImportStatus, i + 1, text, sizeof text) != 0) break;
    c->statusTexts[i] = new char[std::strlen(text) + 1];
    std::memcpy(c->statusTexts[i], text, std::strlen(text) + 1);
  }
  if (!c->statusTexts[0]) return false;
  // A window that does not open is no error: the import runs on without status lines.
  if (!c->status.id != 0 && PkWindowOpen(&c->status, 5, 18, 12, 62, kPkFrameDouble, 1, 32, nullptr) == 0) {
    std::snprintf(c->status.resource, sizeof c->status.resource, "RSEIImpProcess");
    const ImportTypeInfo* t = ImportTypeInfoOf(c->type);
    StatusShow(c, 1, StatusText(c, t ? t->statusName : 0));
    StatusShow(c, 2, StatusText(c, kStatusChecking));
  }
  // One byte beyond the reader's size, since the last line of a full buffer is ended in place
  // behind its final character.
  c->readBuffer = new (std::nothrow) char[kImportReadBufferSize + 1];
  if (!c->readBuffer) {
    MsgShow(kMsgImportNoMemory, 1);
    return false;
  }
  if (PkFileOpen(c->inputPath, kPkFileRead, &c->inputHandle) != 0) {
    c->inputHandle = -1;
    MsgShow(kMsgImportCannotOpen, 1);
    return false;
  }
  c->overwrite = kOverwriteNotAsked;
  c->lineNumber = 0;
  if (!ImportValidate(c)) {
    ImportFileClose(c->inputHandle, kMsgImportCannotClose);
    c->inputHandle = -1;
    return false;
  }
  if (!Rewind(c)) {
    MsgShow(kMsgImportRewindFailed, 1);
    return false;
  }
  c->linesFound = c->lineNumber;
  // Writing numbers its lines from 1 again, against the total kept in linesFound.
  c->lineNumber = 0;
  c->validated = 1;
  return true;
}

namespace {

// Stands in the same list as the database operations, so it must differ from kOpInsert and
// kOpUpdate.
constexpr uint8_t kSkip = 0;

// The next non-blank line of the input into the record, keyed; 1 a
// record, 0 the end, -1 the pass stops (shown). *last tells that the
// reader has nothing more after it.
int NextRecord(ImportContext* c, ImportLineReader* reader, bool* done, const char* step) {
  for (;;) {
    if (*done) return 0;
    char* line = nullptr;
    const int got = ImportReadLine(reader, &line);
    if (got == kImportReadError) {
      MsgShow(kMsgImportReadError, 1);
      return -1;
    }
    // Set before the last line is handed out: that line is still returned as a record, and the
    // next call gives 0. A blank last line goes round the loop and ends there at once.
    if (got == kImportReadLast || (got == kImportReadNotStored && reader->lastRefused)) *done = true;
    if (got != kImportReadTooLong && got != kImportReadNotStored && Blank(line)) continue;
    ++c->lineNumber;
    StatusShow(c, 4, Filled(StatusText(c, kStatusLineOf), c->lineNumber, c->linesFound));
    // The file was checked whole: a line refused now was changed since.
    const int refused = got == kImportReadTooLong     ? kMsgImportLineTooLong
                        : got == kImportReadNotStored ? kMsgImportNotStored
                                                      : (c->line = line, ImportRecordFill(c));
    if (refused) {
      MsgShow(refused, 1);
      ShowStopped(c->lineNumber);
      return -1;
    }
    StatusShow(c, 3, std::string(step) + " " + ImportRecordCode(c));
    return 1;
  }
}

}  // namespace

// Decides the operation of each line first, asking every question before anything is written, then
// reads the input again and carries the decisions out. The two passes are matched by position
// alone, so both must take their lines from NextRecord.
int ImportRecords(ImportContext* c) {
  const ImportTypeInfo* t = ImportTypeInfoOf(c->type);
  if (!t || c->inputHandle < 0) return 0;
  // The file is held for the pass alone: nobody changes a record between
  // the questions and the writing.
  FileHandle data;
  if (const int st = data.Open(t->file, nx::kModeExclusive); st != 0) {
    MsgDbError(st, 1, -100, t->file, nx::kModeExclusive);
    return 0;
  }
  const int length = t->length;
  std::vector<uint8_t> stored(static_cast<size_t>(length) + 1);
  std::vector<uint8_t> fresh(static_cast<size_t>(length));
  auto read = [&](uint8_t* into) { return ImportRecordRead(c, data.get(), into, length); };

  // First every line's operation, with every question asked.
  std::vector<uint8_t> ops;
  std::unordered_set<std::string> inserted;
  ImportLineReader reader;
  ImportReaderInit(&reader, c->inputHandle, c->readBuffer, kImportReadBufferSize);
  bool done = false;
  c->lineNumber = 0;
  for (;;) {
    const int next = NextRecord(c, &reader, &done, StatusText(c, kStatusChecking));
    if (next < 0) return 0;
    if (next == 0) break;
    const int st = read(stored.data());
    if (st != 0 && st != nx::kKeyNotFound && st != nx::kEndOfFile) {
      MsgDbError(st, 1, nx::kOpGetEqual, t->file, 0);
      return 0;
    }
    const std::string code = ImportRecordCode(c);
    const bool onFile = st == 0;
    const bool exists = onFile || inserted.count(code) > 0;
    uint8_t op = nx::kOpInsert;
    if (exists) {
      // Asked once, at the first line whose code exists. Cancelling ends the import here with the
      // data file untouched.
      if (c->overwrite == kOverwriteNotAsked && !ImportAskOverwrite(c, nullptr)) return 0;
      op = nx::kOpUpdate;
      if (c->overwrite == kOverwriteSkipAll) op = kSkip;
      if (c->overwrite == kOverwriteAsk && !ImportOverrideScreen(c->type, ImportRecordCode(c).c_str())) op = kSkip;
    }
    if (op != kSkip) {
      // A code known only from an earlier line has no stored record to merge with yet, so the
      // check sees this line alone; the writing pass merges and checks it again.
      if (onFile) {
        c->merge(c, stored.data(), Record(c));
        std::memcpy(Record(c), stored.data(), size_t(length));
      }
      if (t->check && !t->check(c, Record(c))) {
        ShowStopped(c->lineNumber);
        return 0;
      }
      if (!exists) inserted.insert(code);
    }
    // Skipped lines get an entry too, or the positions of the second pass would slip.
    ops.push_back(op);
  }

  // Then all the records in one transaction: all of them, or none.
  if (!Rewind(c)) {
    MsgShow(kMsgImportRewindFailed, 1);
    return 0;
  }
  ImportReaderInit(&reader, c->inputHandle, c->readBuffer, kImportReadBufferSize);
  done = false;
  c->lineNumber = 0;
  int failedStatus = 0, failedOp = 0, failedLine = 0;
  {
    TxnScope txn(t->file);
    if (txn.Begin() != 0) return 0;
    // Codes come as the file gives them: the next open gives them their key form.
    if (ShortCodesKeyFormOwed() != 0) return 0;
    for (size_t i = 0;; ++i) {
      const int next = NextRecord(c, &reader, &done, StatusText(c, kStatusWriting));
      // More lines than decisions means that the input grew since the first pass; the surplus line
      // is reported and the transaction is aborted.
      if (next <= 0 || i >= ops.size()) {
        if (next < 0 || (next > 0 && i >= ops.size())) failedLine = c->lineNumber;
        break;
      }
      if (ops[i] == kSkip) continue;
      // Puts the line's own values aside: read() writes the stored code into the record buffer,
      // and the merged record then replaces the rest.
      std::memcpy(fresh.data(), Record(c), size_t(length));
      int st = 0;
      if (ops[i] == nx::kOpUpdate) {
        // Read again inside the transaction, since an earlier line of this input may have inserted
        // or changed the record.
        st = read(stored.data());
        if (st == 0) {
          c->merge(c, stored.data(), fresh.data());
          std::memcpy(Record(c), stored.data(), size_t(length));
        }
      }
      if (st == 0 && t->check && !t->check(c, Record(c))) {
        failedLine = c->lineNumber;
        break;
      }
      if (st == 0) st = NxWrite(ops[i], data.get(), nullptr, Record(c), length);
      if (st != 0) {
        failedStatus = st;
        failedOp = ops[i];
        failedLine = c->lineNumber;
        break;
      }
    }
    if (failedLine == 0 && txn.Commit() != 0) return 0;
    // The abort also takes back the lines already written.
    if (failedLine != 0) txn.Abort();
  }
  if (failedLine != 0) {
    // A status of 0 means the record's check or a surplus line stopped the pass, so there is no
    // database error to show.
    if (failedStatus != 0) MsgDbError(failedStatus, 1, failedOp, t->file, 0);
    ShowStopped(failedLine);
    return 0;
  }
  return 1;
}

// Gives back what ImportPrepare took, however far it got: pointers not yet set are null, and a
// closed input is -1. True when no input was open.
bool ImportFinish(ImportContext* c) {
  for (char*& text : c->statusTexts) {
    delete[] text;
    text = nullptr;
  }
  delete[] c->readBuffer;
  c->readBuffer = nullptr;
  if (c->status.id != 0) PkWindowClose(&c->status);
  if (c->inputHandle < 0) return true;
  const bool closed = ImportFileClose(c->inputHandle, kMsgImportCannotClose) != 0;
  c->inputHandle = -1;
  return closed;
}

int ImportRun(ImportContext* c) {
  const int result = ImportPrepare(c) ? ImportRecords(c) : 0;
  const bool closed = ImportFinish(c);
  // A failed close of the input turns the result to 0 even when the records are already committed.
  return closed ? result : 0;
}
