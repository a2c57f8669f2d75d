// What the verification families share: the stop test, the status window, the
// Message Log lines of a family's text list, the database error box and the
// walk over one file.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "nexdb/nexdb.h"
#include "posting/postresult.h"
#include "posting/runs/verify.h"
#include "reports/msglog_report.h"

namespace verify {

// True once a stop was asked for; asks through the run's poll while none was
// and no write transaction is open.
bool Stop(const VerifyCancel& run);
// True when a stop was asked or a key waits (inside a transaction: nothing asks).
bool KeyWaiting(const VerifyCancel& run);
bool Stopped(const VerifyCancel& run);

// Status field 0: the file's description; field 1: a key.
void ShowFile(int fileId);
void ShowKey(const char* text, size_t size);
void ShowKey(const std::string& text);

// A text trimmed of trailing blanks and NULs.
std::string Trimmed(const char* text, size_t size);
bool MarkedDeleted(const char* reference);
bool NotPosted(char flag);
inline bool Missing(int status) { return status == nx::kKeyNotFound || status == nx::kEndOfFile; }
inline bool Done(int status) { return status == 0 || Missing(status); }

// The database error box, its lines copied into the Message Log.
int DbError(int status, int operation, int fileId);
int DbError(const PostResult& r);

// A family's Message Log: opened with its first line (entry 0 of the list
// heads it), printed when the family ends. Entries are the family's text
// list, counted from 0; "%s" takes the values in order.
class Log {
 public:
  explicit Log(int list);
  ~Log();
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;
  std::string Line(int entry, const std::vector<std::string>& values) const;
  void Write(int entry, std::initializer_list<std::string> values) const;
  void Write(int entry, const std::vector<std::string>& values) const;
  void WriteText(const std::string& text) const;

 private:
  int list_;
  MsgLogReportScope report_;
  bool wasOpen_;
};

// What a step of a pass asks for next (any other value ends the pass).
inline constexpr int kNext = -1000;     // the next record
inline constexpr int kFromKey = -1001;  // the first record at or after the key the step left

// Reads the file on key 0 from its first record; before each record the stop
// test. The step gets the record and the key buffer. A failing read (other
// than the end) is shown and ends the pass with its status.
template <class Rec, class Step>
int Pass(const VerifyCancel& run, int16_t handle, int fileId, Step step) {
  Rec rec{};
  char kb[nx::kMaxKeyLength] = {};
  NxSetDefaults(handle, 0, -1);
  int16_t op = nx::kOpGetFirst;
  int16_t st = NxRead(op, handle, kb, &rec, sizeof rec);
  while (st == nx::kOk) {
    if (Stop(run)) return 0;
    const int next = step(rec, kb);
    if (next == kNext) {
      op = nx::kOpGetNext;
    } else if (next == kFromKey) {
      op = nx::kOpGetGreaterOrEqual;
    } else {
      return next;
    }
    rec = Rec{};
    st = NxRead(op, handle, kb, &rec, sizeof rec);
  }
  if (Missing(st)) return 0;
  DbError(st, op, fileId);
  return st;
}

// The key buffer set to the first size bytes of a record, zeros after.
inline void KeyFrom(char* kb, const void* record, size_t size) {
  std::memset(kb, 0, nx::kMaxKeyLength);
  std::memcpy(kb, record, size);
}

}  // namespace verify
