#include "core/dberror.h"
#include "core/dberrorline.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/serverfailure.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/keywaits.h"
#include "panelkit/memory.h"

namespace {

DbErrorHook g_hook = nullptr;
// A report that fails while reading its own message reports that failure
// too; the inner report must not read the message file again.
int g_depth = 0;

// What each file holds, in words a user knows, for error boxes that name it.
constexpr const char* kDataFilePurposes[kDataFileCount] = {
    "",
    "accounts",
    "payables open items",
    "payables transaction lines",
    "payables transactions",
    "receivables open items",
    "receivables transaction lines",
    "receivables transactions",
    "assemblies",
    "fixed assets",
    "assembly transaction lines",
    "assembly transactions",
    "billing codes",
    "back orders",
    "check register",
    "recurring check lines",
    "recurring checks",
    "check and deposit lines",
    "checks and deposits",
    "customer history",
    "customer history totals",
    "customer addresses",
    "customers",
    "journal codes",
    "recurring journal entry lines",
    "recurring journal entries",
    "journal entry lines",
    "journal entries",
    "other addresses",
    "preferences",
    "graph settings",
    "invoice lines",
    "invoices and sales returns",
    "recurring invoice lines",
    "recurring invoices",
    "coded messages",
    "physical counts",
    "purchase codes",
    "purchase order lines",
    "purchase orders",
    "receiving lines",
    "receivings and purchase returns",
    "price breaks",
    "products",
    "report columns",
    "report expressions",
    "report queries",
    "report details",
    "reports",
    "report fields",
    "report headings",
    "report texts",
    "services",
    "sales details",
    "serial numbers",
    "serial number details",
    "sales people",
    "payment terms",
    "tax codes",
    "vendor history",
    "vendor history totals",
    "vendor addresses",
    "product history",
    "vendor payments",
    "users",
    "item messages and details",
    "vendors",
    "customer user fields",
    "vendor user fields",
    "product user fields",
    "service user fields",
    "payables open invoices",
    "receivables open invoices",
    "weight units",
    "alternate product codes",
    "audit trail",
    "product pictures",
    "promotions",
    "promotion details",
    "promotion customers",
    "account map",
    "quotes",
    "quote lines",
    "warehouses",
    "master items",
    "ship-via codes",
    "user warehouses",
    "company list",
    "stations",
    "printers",
    "key definitions",
    "variables",
    "column dictionary",
    "menu rights",
    "screen layouts",
    "screen layouts",
    "screen layouts",
    "screen layouts",
    "screen layouts",
    "message texts",
    "help texts",
    "help index",
};

// Aux entry i is file -(i + 1), as in kAuxFiles.
constexpr const char* kAuxFilePurposes[kAuxFileCount] = {
    "work files", "work files", "reconciliation work files", "reconciliation work files",
    "work files", "work files", "work files",
};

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

// A company on a database server fails every call alike once the server is
// gone: the server's own words, naming it, are the report, and they are told
// once for one action of the user (until a key is taken after the box).
bool g_serverTold = false;
uint64_t g_keysAfterServerBox = 0;

// What the server said of the failure behind status at path; empty when the
// file is not on a server.
std::string ServerWords(int status, const char* path) {
  if (status != nx::kIoError) return std::string();
  const char* slash = std::strrchr(path, '/');
  const std::string folder = slash ? std::string(path, slash) : std::string(".");
  if (access((folder + "/" + nx::kServerLinkFile).c_str(), F_OK) != 0) return std::string();
  char said[1024] = {};
  NxServerMessage(said, sizeof said);
  return said;
}

// Words cut into lines a box holds.
std::vector<std::string> Wrapped(const std::string& text, size_t width) {
  std::vector<std::string> lines;
  std::string line, word;
  auto flush = [&] {
    if (word.empty()) return;
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    while (word.size() > width) {
      lines.push_back(word.substr(0, width));
      word.erase(0, width);
    }
    line += (line.empty() ? "" : " ") + word;
    word.clear();
  };
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\t') {
      flush();
    } else {
      word += c;
    }
  }
  flush();
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

std::string DbErrorFirstLine(int status, const char* path) {
  if (!path) path = "";
  std::string text = "Database error " + std::to_string(status);
  if (!*path) return text + ".";
  const char* slash = std::strrchr(path, '/');
  const std::string folder = slash ? std::string(path, slash) : std::string();
  std::string name = slash ? slash + 1 : path;
  // Company files live in the folder's database, not on disk as NAME.DB:
  // the table's own name is the one a user can look up.
  int number = 0;
  const DataFileEntry* entry = DataFileByName(name.c_str(), false, &number);
  if (!entry && name.size() > 3 && ::strcasecmp(name.c_str() + name.size() - 3, ".DB") == 0)
    entry = DataFileByName(name.substr(0, name.size() - 3).c_str(), false, &number);
  if (!entry) return text + " on file " + path + ".";
  const char* purpose = number > 0 ? kDataFilePurposes[number] : kAuxFilePurposes[-number - 1];
  text += std::string(" on the ") + purpose + ", " + entry->name;
  if (folder.empty()) return text + ".";
  return text + (entry->kind == 'D' ? ", of company " : ", in folder ") + folder + ".";
}

DbErrorHook DbErrorHookSet(DbErrorHook hook) {
  DbErrorHook previous = g_hook;
  g_hook = hook;
  return previous;
}

int MsgDbErrorPath(int status, int flag, int operation, const char* path, int openMode) {
  if (!path) path = "";
  int m = DbStatusMessageNo(status);
  int help = MsgHelpContext(m);
  // Whole, however long the path: the box shortens it in its middle.
  const std::string firstLine = DbErrorFirstLine(status, path);
  const char* first = firstLine.c_str();

  if (g_hook) {
    const bool ownMessage = status <= 100 || status == nx::kFileDamaged || status == nx::kNewerFormat;
    int shown = status == 10000 ? m : ownMessage ? ShownMessage(status, operation, openMode) : 0;
    if (!ownMessage && status != 10000) help = status == 116 ? kHelpStatus116 : kHelpHighStatus;
    g_hook(DbErrorReport{status, operation, openMode, path, first, shown, help});
    return 0;
  }
  // Counted from here: a report a hook held and shows at once (its
  // transaction already gone) is the report itself, not a failure of it.
  Depth depth;
  if (status == 10000) return MsgShow(m, help);
  if (const std::string server = ServerWords(status, path); !server.empty()) {
    if (g_serverTold && PkKeysTaken() == g_keysAfterServerBox) return 0;
    std::vector<std::string> lines{firstLine, "", "The database server could not do the work. It said:"};
    for (std::string& l : Wrapped(server, 66)) lines.push_back(std::move(l));
    PkMessageBox(lines, nullptr, help, kMsgBoxPlain, kPlainTitle);
    g_serverTold = true;
    g_keysAfterServerBox = PkKeysTaken();
    return 0;
  }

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
  if (status <= 100 || status == nx::kFileDamaged || status == nx::kNewerFormat) {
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
      std::snprintf(list[2], kMsgLineBlock, "%s", "The file is held by another database engine");
      std::snprintf(list[3], kMsgLineBlock, "%s", "that cannot be reached.");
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

bool MsgShowServerFailure(int number, int help, int status, const char* path) {
  const std::string server = ServerWords(status, path ? path : "");
  if (server.empty()) return false;
  std::vector<std::string> lines;
  FileHandle messages;
  if (messages.Open(kFileMessages, nx::kModeReadOnly) == 0) {
    char* list[kMsgErrorListLines + 1] = {};
    int n = 0, width = 0;
    if (MsgReadLines(number, messages.get(), list, &width, &n, sizeof list) == 0) {
      for (int i = 0; i < n && list[i]; ++i) lines.push_back(list[i]);
      MsgLinesFree(list);
    }
    messages.Close();
  }
  if (!lines.empty()) lines.push_back("");
  lines.push_back("The database server could not do the work. It said:");
  for (std::string& l : Wrapped(server, 66)) lines.push_back(std::move(l));
  PkMessageBox(lines, nullptr, help, kMsgBoxPlain, kPlainTitle);
  g_serverTold = true;
  g_keysAfterServerBox = PkKeysTaken();
  return true;
}

int MsgDbError(int status, int flag, int operation, int fileNumber, int openMode) {
  return MsgDbErrorPath(status, flag, operation, FilePath(fileNumber), openMode);
}

int DbFailReported(int status, int operation, int fileNumber) {
  MsgDbError(status, 1, operation, fileNumber, 0);
  return status;
}
