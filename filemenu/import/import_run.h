// The import run: a validation pass that logs every problem of the input
// file in the import log, then, only when it found none, the import pass
// that settles every line's operation (asking each question first) and
// writes all the records in one record-manager transaction.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/filehandle.h"
#include "core/screenfields.h"
#include "import/import_context.h"
#include "import/import_reader.h"
#include "reports/writer/repinfo.h"

// Messages of the run.
inline constexpr int kMsgImportNoMemory = 1;
inline constexpr int kMsgImportNoLines = 983;
inline constexpr int kMsgImportCannotOpen = 1025;
inline constexpr int kMsgImportReadError = 1031;
inline constexpr int kMsgImportLineTooLong = 1033;
inline constexpr int kMsgImportNotStored = 12641;  // a character the stored set cannot hold
inline constexpr int kMsgImportRewindFailed = 1035;
inline constexpr int kMsgImportCannotClose = 1037;
inline constexpr int kMsgImportNothingWritten = 12642;  // %d: the lines with problems
inline constexpr int kMsgImportStopped = 1041;  // %d: the line the import pass stopped at
inline constexpr int kMsgImportDone = 1207;
inline constexpr int kMsgImportOverwrite = 1209;

// Overwrite modes (ImportContext::overwrite).
inline constexpr int kOverwriteNotAsked = 0;
inline constexpr int kOverwriteAsk = 1;
inline constexpr int kOverwriteAll = 2;
inline constexpr int kOverwriteSkipAll = 3;
inline constexpr int kOverwriteCancel = 4;

// Text lists: the status texts of the run, and the first of the importers'
// problem texts (customers; then vendors, products, services, assets).
inline constexpr int kListImportStatus = 416;
inline constexpr int kListImportProblems = 411;
inline constexpr int kListOverride = 227;

// What each record type imports into.
struct ImportTypeInfo {
  int32_t type;
  int index;
  int file;                // the data file written
  int16_t length;          // its record length
  int16_t keyLength;       // bytes of the record code (the key)
  int problems;            // the text list of its problem texts
  int statusName;          // the status text naming the type
  const char* overrideScreen;
  ImportImporter importer;
  ImportRecordHook defaults;
  ImportMergeHook merge;
  ImportRecordHook check;  // null: written as it stands
  const char* codeHeading;  // over the log's code column
};
// The type's entry, null for a type not imported record by record.
const ImportTypeInfo* ImportTypeInfoOf(int type);
// 0 to 4 for customers, vendors, products, services, assets; 5 for the
// general-ledger transfer; -1 for any other code.
int ImportTypeIndex(int type);
// The record length, buffer, importer, run steps and callbacks of the
// context's type. False for a type that has none.
bool ImportTypeSet(ImportContext* context);

// The log: its flags, the importer's problem texts (entry 0 the report's
// title), the report and the lines' columns, and the files the importer
// opened for the pass.
struct ImportLog {
  uint8_t logged = 0;
  uint8_t cancelled = 0;
  uint8_t started = 0;
  uint8_t aborted = 0;
  uint8_t pageLimit = 0;
  std::vector<std::string> texts;
  TagRepInfo report{};
  ReportField heading1[6]{};
  ReportField heading2[6]{};
  ReportField detail[6]{};
  uint32_t line = 0;
  // Lines with at least one problem, for the closing message.
  uint32_t problemLines = 0;
  uint32_t lastProblemLine = 0;
  char code[16] = {};
  char problem[71] = {};
  char file[15] = {};
  char value[21] = {};
  std::vector<std::pair<int, FileHandle>> files;
  ImportContext* context = nullptr;

  ImportLog();
  // The handle of a data file the importer opened, 0 when it is not open.
  int16_t File(int number) const;
  // Entry n of the problem texts ("" when there is none).
  const char* Text(int n) const;
};

// Loads the problem texts of the list into the log: false when it has none.
bool ImportLogTexts(ImportLog* log, int list);
// Opens the data files the checks read into the log. False after the
// failure was reported (nothing kept open).
bool ImportLogFilesOpen(ImportLog* log, std::initializer_list<int> files);

// One line of the log: the problem, the related file text and value (null:
// blank). False only when the report could not be started.
bool ImportLogProblem(ImportLog* log, const char* problem, const char* file, const char* value);
// A line of the log that tells without holding the import back (a text cut
// to its field's width). False only when the report could not be started.
bool ImportLogNote(ImportLog* log, const char* note, const char* value);
// Room for lines on the page: starts the report the first time, and heads
// every page. False when the report could not be started.
bool ImportLogRoom(ImportLog* log, int lines);
void ImportLogPageHeader(ImportLog* log);
// The field that did not convert: problem numberText, or dateText for a date
// field, followed by the field's name; its text as the value.
bool ImportLogBadField(ImportContext* context, ImportLog* log, int numberText, int dateText);

// The steps of the run (1 / true go on).
bool ImportPrepare(ImportContext* context);
int ImportRecords(ImportContext* context);
bool ImportFinish(ImportContext* context);
int ImportRun(ImportContext* context);
int ImportValidate(ImportContext* context);

// Asks how records that exist are treated (1 ask for each, 2 overwrite
// all, 3 skip all, 4 cancel) into the context. False when cancelled (the
// log, when given, notes it).
bool ImportAskOverwrite(ImportContext* context, ImportLog* log);
// Asks whether the record of the code is overwritten: 1 yes, 0 no.
int ImportOverrideScreen(int type, const char* code);
// The override screens' field table.
const FieldBindings& ImportOverrideFieldTable();
// The record code of the context's record as text, trailing blanks cut.
std::string ImportRecordCode(const ImportContext* context);
// The stored record of the context's code on handle (get-equal, length
// bytes): keyed as the line gave it (blank-padded) or as typed and
// NUL-filled, both forms being on file. The read's status; when found, the
// context's record takes the stored key, so that an update keeps it.
int ImportRecordRead(ImportContext* context, int16_t handle, uint8_t* stored, int length);
