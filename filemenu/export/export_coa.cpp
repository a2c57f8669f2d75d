// The chart is built whole in memory and written under a work name that
// replaces GLCOAT.DAT only once complete, so a failure never leaves a half
// file with a blank header in the outside program's way.
#include "export/export_coa.h"

#include <cstdio>
#include <cstring>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/files.h"
#include "panelkit/resources.h"
#include "panelkit/util.h"
#include "records/account_record.h"

namespace {

constexpr int kLineChars = kChartLineBytes - 2;
constexpr char kProductText[] = "Vantrel Acctg. 6.0";
constexpr int kFieldsPerLine = 10;
constexpr int kFailCreate = -1;
constexpr int kFailWrite = -2;

// Width and precision are both 62, so a shorter text is padded with blanks and a longer one cut,
// and the output grows by exactly 64 bytes. The NUL that snprintf stores stays out of it.
void AppendLine(std::string* out, const char* text) {
  char line[kLineChars + 1];
  std::snprintf(line, sizeof line, "%-*.*s", kLineChars, kLineChars, text);
  out->append(line, kLineChars);
  out->append("\r\n");
}

// The last byte of both copies stays zero, so a record field filled to its end still gives a
// terminated string. The columns are 15 + 35 + 12 blanks = 62 characters.
std::string AccountLine(const TagAccount& a) {
  char number[sizeof a.accountNumber] = {}, description[sizeof a.description] = {};
  std::memcpy(number, a.accountNumber, sizeof number - 1);
  std::memcpy(description, a.description, sizeof description - 1);
  char line[kLineChars + 1];
  std::snprintf(line, sizeof line, "%-15.15s%-35.35s%12s", number, description, "");
  return line;
}

std::string FolderFile(const char* name) {
  std::string path = DataPath();
  if (!path.empty() && path.back() != '/') path += '/';
  return path + name;
}

// Returns 0, or a negative code after showing its own message. After a failed write the work file
// is deleted and the file at path is left as it was.
int WriteWhole(const std::string& path, const std::string& bytes) {
  const std::string work = path + ".NEW";
  int handle = -1;
  if (PkFileCreate(work.c_str(), &handle) != 0) {
    MsgShow(kMsgChartCannotCreate, kMsgOwnHelp);
    return kFailCreate;
  }
  int32_t written = 0;
  const bool ok = PkFileWrite(handle, bytes.data(), static_cast<int32_t>(bytes.size()), &written) == 0 &&
                  written == static_cast<int32_t>(bytes.size()) && PkFileSync(handle) == 0;
  // The close comes first in the test so that the handle is released even after a failed write;
  // the rename is reached only when write, sync and close all succeeded.
  if (PkFileClose(handle) != 0 || !ok || PkFileRename(work.c_str(), path.c_str()) != 0) {
    PkFileDelete(work.c_str());
    MsgShow(kMsgChartTooManyFiles, kMsgOwnHelp);
    return kFailWrite;
  }
  return 0;
}

}  // namespace

std::string ChartHeaderLine(const char* dateText, int count) {
  char line[128];
  // The widths add up to 12 + 8 + 6 + 20 + 2 + 17 = 65 and the return keeps the first 62, so three
  // trailing blanks are dropped.
  std::snprintf(line, sizeof line, "%-12s%-8s%6d%-20s%2d%17s", kChartExportName, dateText, count, kProductText,
                kFieldsPerLine, "");
  return std::string(line, kLineChars);
}

int ExportChartOfAccounts() {
  FileHandle accounts;
  const int opened = accounts.Open(kAcctFile, nx::kModeNormal, OpenReport::kAll);
  if (opened != 0) return opened;
  std::string body;
  int count = 0;
  TagAccount a{};
  char key[64] = {};
  int st = NxRead(nx::kOpGetFirst, accounts.get(), key, &a, sizeof a);
  for (; st == 0; st = NxRead(nx::kOpGetNext, accounts.get(), key, &a, sizeof a)) {
    // Other classes are passed over uncounted: the count must match the lines in body, since the
    // header is built from it after the loop.
    if (a.accountClass != kAcctClassDetail) continue;
    AppendLine(&body, AccountLine(a).c_str());
    ++count;
  }
  // A read that fails before the end would give a chart cut short.
  if (st != nx::kEndOfFile) {
    MsgDbError(st, 0, nx::kOpGetNext, kAcctFile, 0);
    return st;
  }
  accounts.Close();
  char date[16] = {};
  PkDateText(PkToday(), date, false);
  std::string file;
  AppendLine(&file, ChartHeaderLine(date, count).c_str());
  file += body;
  const int written = WriteWhole(FolderFile(kChartExportName), file);
  if (written != 0) return written;
  char text[80] = {};
  PkTextGet(kTextChartWritten, text, sizeof text);
  text[kChartLineBytes] = 0;
  PkMessageBox({text}, nullptr, 0, kPkBoxPlain, nullptr);
  return 1;
}
