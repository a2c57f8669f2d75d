// Status windows of long jobs (a stack of at most five, each a named screen
// with up to eight text slots), the two error screens (" Error Message " and
// " Database Error Message "), the posting summary, the Message Log, the help
// entries and the purge warning.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "panelkit/panelkit.h"

inline constexpr int kStatusWindowMax = 5;
inline constexpr int kStatusSlots = 8;

// Results.
inline constexpr int kStatusNoMemory = -1;
inline constexpr int kStatusFull = -2;
inline constexpr int kStatusEmpty = -3;
inline constexpr int kStatusNoWindow = -4;
inline constexpr int kStatusNoFields = -6;
inline constexpr int kStatusBadField = -7;
inline constexpr int kMsgHeaderMissing = -8;
inline constexpr int kMsgWalkFailed = -9;

// Button flags of the error screens and log flags.
inline constexpr unsigned kButtonContinue = 1;
inline constexpr unsigned kButtonCancel = 2;
inline constexpr unsigned kButtonHelp = 4;
inline constexpr unsigned kLogCopy = 1;

struct StatusSlot {
  int32_t row;       // or the control number in a dialog-style window
  int32_t column;
  int32_t type;      // the run-time's field type; 0 an empty slot
  char mask[19];     // "%-10s", "%12.2f", "%3d"
  char text[128];    // what was written last
};

struct StatusWindowRec {
  int32_t fieldTable;
  int32_t statusId;
  int32_t messageNo;
  int32_t help;
  int32_t firstRow;
  int32_t column;
  PkWindowBlock window;
  StatusSlot slots[kStatusSlots];
};

// A line of a job's report: row offset and text.
struct StatusLine {
  int32_t row;
  const char* text;
};

using StatusTextHook = void (*)(int row, const char* text);

ZORBASE_API int StatusWindowOpen(int colorKind, int row, int column, int height, int width, const char* title);
ZORBASE_API int StatusWindowShow(int prepare);
ZORBASE_API int StatusWindowHide();
ZORBASE_API int StatusWindowClose();
ZORBASE_API int StatusWindowLoadFields(int fieldTable);
// definitions: field definitions (row, column, format as the mask; the field
// type comes from the format), size in bytes of the array.
ZORBASE_API int StatusWindowSetFields(const FieldTableEntry* definitions, unsigned size);
ZORBASE_API int StatusWindowSelect(int statusId);
ZORBASE_API int StatusWindowSelectName(const char* screenName);
// value: a text, or a pointer to the number for number slots (double for
// amount masks, int32_t for whole numbers).
ZORBASE_API int StatusWindowSetText(int field, int attribute, const void* value);
// A null-ended list of texts into fields 0, 1, 2 ...
ZORBASE_API int StatusWindowSetTexts(int attribute, const char* text, ...);
ZORBASE_API int StatusWindowClearText(int field);
ZORBASE_API int StatusWindowWriteAt(int row, int column, int attribute, const char* text);
ZORBASE_API int StatusWindowWriteLine(const StatusLine* line);
ZORBASE_API int StatusWindowLogLine(const StatusLine* line);
ZORBASE_API StatusTextHook StatusWindowSetHook(StatusTextHook hook);
ZORBASE_API bool StatusWindowHasHook();
ZORBASE_API int StatusWindowPush();
ZORBASE_API int StatusWindowPop();
ZORBASE_API StatusWindowRec* StatusWindowTop();
ZORBASE_API int StatusWindowCount();
ZORBASE_API int StatusWindowPrompt(int row, int column, int width, char* choice, char* value);
// The screen of a status id; null when the id is not in the table.
ZORBASE_API const char* StatusScreenName(int statusId);

// Error screens and summary. MsgErrorScreen's values: texts, or pointers to
// the numbers of number fields, ended by a null pointer. Both return 2 when
// the user chose "Continue", otherwise 1.
ZORBASE_API int MsgErrorScreen(int messageNo, int fieldTable, unsigned buttons, unsigned logFlags, ...);
ZORBASE_API int MsgDbErrorScreen(unsigned buttons, unsigned logFlags, int status, int operation, int fileNumber,
                                 const char* fileName);
ZORBASE_API int PostSummaryShow(int statusId, unsigned logFlags, int count, double amount1, double amount2);
// list: 128 bytes; the first byte is the default button (1).
ZORBASE_API int ButtonListBuild(char* list, unsigned flags);
ZORBASE_API int MsgHeaderRead(int messageNo, int16_t handle, void* record);
using MsgLineCallback = int (*)(const void* record);
ZORBASE_API int MsgLinesWalk(int messageNo, int16_t handle, MsgLineCallback callback);
// The screen of an error message; null when it has none.
ZORBASE_API const char* ErrorScreenName(int messageNo);

// Message Log: a report collected over a whole job.
ZORBASE_API int MsgLogOpen();
ZORBASE_API int MsgLogWrite(const char* text, int column, int lineFeeds);
ZORBASE_API int MsgLogNewLines(int n);
ZORBASE_API int MsgLogPageHeader(int a, int b);
ZORBASE_API int MsgLogWriteTitle(const char* label, int titleText);
ZORBASE_API int MsgLogClose();
ZORBASE_API bool MsgLogIsOpen();

// Help and warning.
ZORBASE_API int HelpShowContext(int topic);
ZORBASE_API int HelpIndex();
// Who shows help (null: the built-in box naming the topic); the previous one.
using HelpHook = void (*)(int command, int topic);
ZORBASE_API HelpHook HelpHookSet(HelpHook hook);
inline constexpr int kHelpContext = 1;
inline constexpr int kHelpFinder = 11;
ZORBASE_API bool WarningPurgingPurchTran(int helpTopic, int* doNotShowAgain);

// Where the Message Log goes. The default writes text pages into MSGLOG.TXT
// of the company data folder (a form feed between pages); the report writer
// takes its place through MsgLogOutputSet.
class MsgLogOutput {
 public:
  virtual ~MsgLogOutput() = default;
  virtual int Start(const char* title) = 0;   // 0 started
  virtual int WriteText(const char* text, int column, int lineFeeds) = 0;
  virtual int LineFeed(int n) = 0;
  virtual int NewPage() = 0;
  virtual int PageHeader(int a, int b) = 0;
  virtual int End() = 0;                      // prints and finishes
  virtual int LinesOnPage() const = 0;
  virtual int PageLength() const = 0;
};
// Makes the log that the next MsgLogOpen starts (null: the text pages).
// Returns the previous factory.
using MsgLogOutputFactory = MsgLogOutput* (*)();
MsgLogOutputFactory MsgLogOutputSet(MsgLogOutputFactory factory);
inline constexpr const char* kMsgLogFileName = "MSGLOG.TXT";
inline constexpr int kMsgLogPageLines = 60;
