#include "core/dberror.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiles.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "panelkit/boxes.h"
#include "panelkit/memory.h"

namespace {

DbErrorHook g_hook = nullptr;
// A report that fails while reading its own message reports that failure
// too; the inner report must not read the message file again.
int g_depth = 0;

constexpr int kHelpHighStatus = 1141;
constexpr int kHelpStatus116 = 1169;
constexpr const char* kPlainTitle = " Database Error ";

struct Depth {
  Depth() { ++g_depth; }
  ~Depth() { --g_depth; }
};

// An open refused because the file is in use says so for the mode asked.
// Status 94 is the file system's refusal here, never a file in use: it keeps
// its own message, which names permissions.
int ShownMessage(int status, int operation, int openMode) {
  int m = DbStatusMessageNo(status);
  if (operation == -100 && (status == 85 || status == 88))
    m = openMode == nx::kModeExclusive || openMode == nx::kModeAccelerated ? 801 : 803;
  return m;
}

}  // namespace

DbErrorHook DbErrorHookSet(DbErrorHook hook) {
  DbErrorHook previous = g_hook;
  g_hook = hook;
  return previous;
}

int MsgDbErrorPath(int status, int flag, int operation, const char* path, int openMode) {
  if (!path) path = "";
  Depth depth;
  int m = DbStatusMessageNo(status);
  int help = MsgHelpContext(m);
  // Whole, however long the path: the box shortens it in its middle.
  char head[48];
  std::snprintf(head, sizeof head, "Btrieve Error # %3d on file ", status);
  const std::string firstLine = std::string(head) + path + ".";
  const char* first = firstLine.c_str();

  if (g_hook) {
    const bool ownMessage = status <= 100 || status == nx::kFileDamaged;
    int shown = status == 10000 ? m : ownMessage ? ShownMessage(status, operation, openMode) : 0;
    if (!ownMessage && status != 10000) help = status == 116 ? kHelpStatus116 : kHelpHighStatus;
    g_hook(DbErrorReport{status, operation, openMode, path, first, shown, help});
    return 0;
  }
  if (status == 10000) return MsgShow(m, help);

  char* list[kMsgErrorListLines + 1] = {};
  list[0] = static_cast<char*>(PkMemGet(1, firstLine.size() + 1));
  list[1] = static_cast<char*>(PkMemGet(1, kMsgLineBlock));
  if (!list[0] || !list[1]) {
    MsgLinesFree(list);
    PkMessageBox({first}, nullptr, 0, kMsgBoxPlain, kPlainTitle);
    return 0;
  }
  std::memcpy(list[0], first, firstLine.size() + 1);
  int count = 2;
  if (status <= 100 || status == nx::kFileDamaged) {
    if (g_depth > 1) {
      // Reporting a failure of the report itself: the first line alone.
      MsgLinesFree(list);
      PkMessageBox({first}, nullptr, 0, kMsgBoxPlain, kPlainTitle);
      return 0;
    }
    FileHandle messages;
    if (int st = messages.Open(kFileMessages, nx::kModeReadOnly)) {
      MsgLinesFree(list);
      PkMessageBox({first}, nullptr, 0, kMsgBoxPlain, kPlainTitle);
      return st;
    }
    m = ShownMessage(status, operation, openMode);
    int n = 0, width = 0;
    if (MsgReadLines(m, messages.get(), list + 2, &width, &n, sizeof list - 2 * sizeof(char*)) == 0) count += n;
    messages.Close();
  } else if (status == 116) {
    list[2] = static_cast<char*>(PkMemGet(1, kMsgLineBlock));
    list[3] = static_cast<char*>(PkMemGet(1, kMsgLineBlock));
    if (list[2] && list[3]) {
      std::snprintf(list[2], kMsgLineBlock, "%s", "The file is owned by another Microkernel engine");
      std::snprintf(list[3], kMsgLineBlock, "%s", "acting as a Gateway and cannot be located.");
      count = 4;
    }
    help = kHelpStatus116;
  } else {
    help = kHelpHighStatus;
  }
  MsgBoxShow(list, count, 0, help, kMsgBoxPlain);
  MsgLinesFree(list);
  return 0;
}

int MsgDbError(int status, int flag, int operation, int fileNumber, int openMode) {
  return MsgDbErrorPath(status, flag, operation, FilePath(fileNumber), openMode);
}

int DbFailReported(int status, int operation, int fileNumber) {
  MsgDbError(status, 1, operation, fileNumber, 0);
  return status;
}
