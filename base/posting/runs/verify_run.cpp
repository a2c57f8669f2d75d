/*
 * Lets verification passes be stopped, shows their progress and collects their findings in the
 * Message Log. Stop keeps its answer in the flag the run points to, so once set, later tests see
 * it without polling again. A Log opens the Message Log at its first written line and closes it
 * when destroyed, unless it was already open at construction.
 */
#include "posting/runs/verify_run.h"

#include <string>

#include "core/datafiles.h"
#include "core/filestatus.h"
#include "core/msglog.h"
#include "core/msgscreens.h"
#include "core/statuswin.h"
#include "panelkit/boxes.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"

namespace verify {
namespace {

constexpr char kDeleted[] = "DELETED";
constexpr int kListEntry = 128;

}  // namespace

bool Stopped(const VerifyCancel& run) { return run.flag && *run.flag; }

bool Stop(const VerifyCancel& run) {
  // Without a flag there is nowhere to keep an answer, so the poll isn't called.
  if (!run.flag) return false;
  // The poll may ask: never with a write transaction open (a pass ends its
  // group first when a key waits, and asks at its next record).
  if (*run.flag == 0 && run.poll && NxInWriteTransaction() == 0) *run.flag = run.poll(run.form, run.flag);
  return *run.flag != 0;
}

// Leaves the flag unset, so a caller can end its transaction before Stop asks.
bool KeyWaiting(const VerifyCancel& run) {
  if (Stopped(run)) return true;
  if (run.pending) return run.pending();
  if (!run.poll) return false;
  PkMessagePump();
  return PkKeyPending();
}

void ShowFile(int fileId) {
  FileStatusEntry entry{};
  const char* text = FileStatusGet(fileId, &entry) && entry.description && *entry.description
                         ? entry.description
                         : FileName(fileId);
  StatusWindowSetText(0, 0, text);
}

void ShowKey(const char* text, size_t size) { ShowKey(Trimmed(text, size)); }

void ShowKey(const std::string& text) { StatusWindowSetText(1, 0, text.c_str()); }

std::string Trimmed(const char* text, size_t size) {
  std::string s(text, strnlen(text, size));
  // For an all-blank text the search gives npos, and npos + 1 wraps to 0, which erases everything.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Compares the first 7 characters, so text after DELETED still matches.
bool MarkedDeleted(const char* reference) { return std::strncmp(reference, kDeleted, sizeof kDeleted - 1) == 0; }

bool NotPosted(char flag) { return flag == 'N' || flag == 'n' || flag == 0; }

int DbError(int status, int operation, int fileId) {
  MsgDbErrorScreen(kButtonContinue | kButtonHelp, kLogCopy | 2, status, operation, fileId, nullptr);
  return status;
}

int DbError(const PostResult& r) { return DbError(r.status, r.operation, r.fileId); }

Log::Log(int list) : list_(list), wasOpen_(MsgLogIsOpen()) {}

Log::~Log() {
  if (!wasOpen_ && MsgLogIsOpen()) MsgLogClose();
}

std::string Log::Line(int entry, const std::vector<std::string>& values) const {
  char format[kListEntry] = {};
  std::string text;
  if (PkTextListGet(list_, entry + 1, format, sizeof format) == 0) {
    text = format;
  } else {
    // When the entry can't be read, the values are still logged, separated by blanks.
    for (size_t i = 0; i < values.size(); ++i) text += i ? " %s" : "%s";
  }
  // The values go in as they are: a '%' in a key is never read as a format.
  size_t from = 0;
  for (const std::string& value : values) {
    const size_t at = text.find("%s", from);
    if (at == std::string::npos) break;
    text.replace(at, 2, value);
    // With "%s: %s" and the values "A%s" and "B" this gives "A%s: B".
    from = at + value.size();
  }
  return text;
}

void Log::Write(int entry, std::initializer_list<std::string> values) const {
  WriteText(Line(entry, std::vector<std::string>(values)));
}

void Log::Write(int entry, const std::vector<std::string>& values) const { WriteText(Line(entry, values)); }

void Log::WriteText(const std::string& text) const {
  // Opened with the first line: a family with nothing to tell prints nothing.
  if (!MsgLogIsOpen()) {
    // If opening fails the line is dropped, and the next write tries again.
    if (MsgLogOpen() != 0) return;
    if (list_ != kVerifyListOpenItems) MsgLogWrite(Line(0, {}).c_str(), 1, 1);
  }
  MsgLogWrite(text.c_str(), 1, 1);
}

}  // namespace verify
