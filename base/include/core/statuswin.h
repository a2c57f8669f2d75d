// Status windows of long jobs: a stack of at most five, each a named screen
// with up to eight text slots.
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
int StatusWindowHide();
ZORBASE_API int StatusWindowClose();
int StatusWindowLoadFields(int fieldTable);
// definitions: field definitions (row, column, format as the mask; the field
// type comes from the format), size in bytes of the array.
ZORBASE_API int StatusWindowSetFields(const FieldTableEntry* definitions, unsigned size);
ZORBASE_API int StatusWindowSelect(int statusId);
ZORBASE_API int StatusWindowSelectName(const char* screenName);
// value: a text, or a pointer to the number for number slots (double for
// amount masks, int32_t for whole numbers).
ZORBASE_API int StatusWindowSetText(int field, int attribute, const void* value);
// A null-ended list of texts into fields 0, 1, 2 ...
int StatusWindowSetTexts(int attribute, const char* text, ...);
int StatusWindowClearText(int field);
int StatusWindowWriteAt(int row, int column, int attribute, const char* text);
int StatusWindowWriteLine(const StatusLine* line);
int StatusWindowLogLine(const StatusLine* line);
ZORBASE_API StatusTextHook StatusWindowSetHook(StatusTextHook hook);
ZORBASE_API bool StatusWindowHasHook();
int StatusWindowPush();
int StatusWindowPop();
StatusWindowRec* StatusWindowTop();
int StatusWindowCount();
int StatusWindowPrompt(int row, int column, int width, char* choice, char* value);
// The screen of a status id; null when the id is not in the table.
const char* StatusScreenName(int statusId);

// A status window that names the work and counts its steps as they go;
// closed when the object goes, or earlier by Close.
class StatusCounter {
 public:
  explicit StatusCounter(const char* title);
  ~StatusCounter() { Close(); }
  StatusCounter(const StatusCounter&) = delete;
  StatusCounter& operator=(const StatusCounter&) = delete;
  void Advance();
  void Close();

 private:
  bool open_ = false;
  int count_ = 0;
};
