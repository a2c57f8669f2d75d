/*
 * Builds the security function table and the C header of its _SEC_ symbols from one
 * comma-separated text. Each accepted source line becomes a record in a table under a work name
 * and a #define line gathered in memory, with menu commands looked up by symbol in a second
 * header. The key layout comes from the key definitions, so those have to open before the work
 * table can be created. At the end the header and then the table replace the old ones, and a
 * failed table swap brings the old header back.
 */
#include "settings/secbuild.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/fileswap.h"
#include "core/messages.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/keydef_record.h"
#include "records/secfunction_record.h"
#include "records/user_record.h"

namespace {

constexpr int kMsgNoMemory = 1;
constexpr int kOpOpen = -100;
constexpr int kNameWidth = 31;
constexpr size_t kLineMax = 1023;

void Message(SecMessageHook hook, int number, const char* detail) {
  if (hook) hook(number, detail);
  else MsgShow(number, 1);
}

std::string Trimmed(const std::string& s) {
  std::vector<char> text(s.begin(), s.end());
  text.push_back('\0');
  PkTextNormalize(text.data(), kPkTrimBoth);
  return text.data();
}

int16_t Number(const std::string& s) { return static_cast<int16_t>(std::atoi(s.c_str())); }

// Empty fields between commas are kept so that later ones hold their places: "a,,b" gives three
// fields. An empty line gives none, and a comma at the end adds no field.
std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream parts(line);
  for (std::string f; std::getline(parts, f, ',');) out.push_back(f);
  return out;
}

// Finds the number of the first #define whose symbol begins with the name, ignoring case: "FILE"
// also takes FILE_OPEN, so the order of the header's lines decides between symbols that begin
// alike. 0 means no match.
int16_t CommandOf(const std::vector<std::string>* header, const std::string& name) {
  if (!header || name.empty()) return 0;
  for (const std::string& line : *header) {
    if (line.compare(0, 7, "#define") != 0) continue;
    std::istringstream words(line.substr(7));
    std::string symbol, rest;
    if (!(words >> symbol)) continue;
    if (symbol.size() < name.size() || strncasecmp(symbol.c_str(), name.c_str(), name.size()) != 0) continue;
    std::getline(words, rest);
    return Number(rest);
  }
  return 0;
}

bool HeaderRead(const char* path, std::vector<std::string>* lines) {
  std::ifstream in(path ? path : "");
  if (!in) return false;
  for (std::string line; std::getline(in, line);) lines->push_back(line);
  return true;
}

// A dot counts as the start of an extension only after the last slash: "data/sec.dat" becomes
// "data/sec.NEW", while "data.d/sec" becomes "data.d/sec.NEW".
std::string WorkPath(const std::string& path, const char* extension) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
  return stem + "." + extension;
}

bool PlainExists(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

// The new table in place of the old one, which may not exist yet.
int TableSwap(const std::string& target, const std::string& work) {
  if (NxExists(target.c_str()) == 0) return FileSwap(target, work, kSecurityFile);
  int st = NxRename(work.c_str(), target.c_str());
  if (st) MsgDbErrorPath(st, 1, 0, target.c_str(), 0);
  return st;
}

}  // namespace

// Makes a symbol of the name: "Post (G.L.)" with 12 gives _SEC_POST__G_L__ and the number 12. The
// part after _SEC_ is padded to 40 columns to line up the numbers.
std::string SecDefineLine(const char* name, int number) {
  std::string symbol = Trimmed(name ? name : "");
  for (char& c : symbol) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (c == ' ' || c == '(' || c == ')' || c == '.' || c == '\'') c = '_';
  }
  char line[160];
  std::snprintf(line, sizeof line, "%s%-40s    %d\n", "#define  _SEC_", symbol.c_str(), number);
  return line;
}

// A blank name or one starting with '0' stands for no command and returns before the header is
// opened. 0 also comes back when the header cannot be read, after a message, or has no match.
int16_t SecMenuCommandOf(const char* menuHeader, const char* name, SecMessageHook hook) {
  const std::string wanted = Trimmed(name ? name : "");
  if (wanted.empty() || wanted[0] == '0') return 0;
  std::vector<std::string> lines;
  if (!HeaderRead(menuHeader, &lines)) {
    Message(hook, kMsgSecTextFile, menuHeader);
    return 0;
  }
  return CommandOf(&lines, wanted);
}

// Returns 0 when both results are in place, -1 when a text file, the key definitions or the swap
// fails, 1 for a failed insert, else the database status.
int SecFunctionsBuildAt(const SecBuildPaths& paths, SecMessageHook hook) {
  std::ifstream source(paths.source ? paths.source : "");
  if (!source) {
    Message(hook, kMsgSecTextFile, paths.source);
    return -1;
  }
  const std::string headerPath = paths.header ? paths.header : "";
  const std::string headerWork = headerPath + ".new";
  std::FILE* header = headerPath.empty() ? nullptr : std::fopen(headerWork.c_str(), "w");
  if (!header) {
    Message(hook, kMsgSecTextFile, paths.header);
    return -1;
  }
  // f refers to the local header pointer, so setting that to null after the close below keeps the
  // destructor from closing the file twice.
  struct HeaderFile {
    std::FILE*& f;
    const std::string& work;
    bool keep = false;
    ~HeaderFile() {
      if (f) std::fclose(f);
      if (!keep) std::remove(work.c_str());
    }
  } headerFile{header, headerWork};

  FileHandle keyDefs;
  int st = paths.keyDefs ? keyDefs.OpenPath(paths.keyDefs, nx::kModeReadOnly)
                         : keyDefs.Open(kFileKeyDefinitions, nx::kModeReadOnly);
  if (st) {
    if (paths.keyDefs) MsgDbErrorPath(st, 1, kOpOpen, paths.keyDefs, nx::kModeReadOnly);
    else MsgDbError(st, 1, kOpOpen, kFileKeyDefinitions, nx::kModeReadOnly);
    return -1;
  }

  // The table is built under a work name beside the one it replaces.
  const std::string table = paths.table ? paths.table : "";
  const std::string work = WorkPath(table, "NEW");
  FileCreateSpec spec{};
  int keys = 0, segments = 0;
  if ((st = FileKeySpecsRead(kDataFiles[kSecurityFile].name, keyDefs.get(), &keys, spec.segments, kMaxKeySegments,
                             &segments)))
    return st;
  spec.file.recordLength = static_cast<int16_t>(kSecFunctionRecordSize);
  spec.file.pageSize = static_cast<int16_t>(kDataFiles[kSecurityFile].pageSize);
  spec.file.keyCount = static_cast<int16_t>(keys);
  // The length covers segments, not keys, because a key may have several of them.
  if ((st = NxCreate(work.c_str(), &spec.file, spec.segments, static_cast<int16_t>(segments * sizeof(nx::NxKeySpec)),
                     1))) {
    MsgDbErrorPath(st, 1, 0, work.c_str(), 0);
    return st;
  }
  // Declared before out, so on an early return out is destroyed first and the delete comes after
  // it.
  struct WorkTable {
    const std::string& path;
    bool keep = false;
    ~WorkTable() {
      if (!keep) NxDelete(path.c_str());
    }
  } workTable{work};
  FileHandle out;
  if ((st = out.OpenPath(work.c_str(), nx::kModeAccelerated))) {
    MsgDbErrorPath(st, 1, kOpOpen, work.c_str(), nx::kModeAccelerated);
    return st;
  }

  std::vector<std::string> menu;
  // A menu header that cannot be read does not stop the build; it is reported once, at the first
  // line that names a constant, and the commands stay 0.
  const bool menuRead = HeaderRead(paths.menuHeader, &menu);
  bool menuReported = false;
  std::string text;
  for (std::string line; std::getline(source, line);) {
    if (line.size() > kLineMax) line.resize(kLineMax);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> f = Fields(line);
    if (f.empty()) continue;
    const std::string name = Trimmed(f[0]);
    // {END} stops the reading. The {START} line is skipped like a blank one, so lines above it are
    // taken too.
    if (strcasecmp(name.c_str(), "{END}") == 0) break;
    if (name.empty() || strcasecmp(name.c_str(), "{START}") == 0) continue;
    SecFunctionRec rec{};
    rec.functionNumber = f.size() > 1 ? Number(f[1]) : 0;
    // Rights count from 0 and functions from 1: function 12 has right 11. Numbers below 1 get
    // right 0.
    rec.rightIndex = rec.functionNumber < 1 ? 0 : static_cast<int16_t>(rec.functionNumber - 1);
    if (rec.rightIndex >= kUserRightCount) continue;
    // The 31 characters are filled with blanks and no NUL is written after them, so the header
    // line below takes the name with an explicit length.
    std::memset(rec.name, ' ', kNameWidth);
    std::memcpy(rec.name, name.data(), std::min<size_t>(name.size(), kNameWidth));
    const std::string constant = f.size() > 2 ? Trimmed(f[2]) : "";
    if (!constant.empty() && constant[0] != '0' && !menuRead && !menuReported) {
      Message(hook, kMsgSecTextFile, paths.menuHeader);
      menuReported = true;
    }
    if (!constant.empty() && constant[0] != '0') rec.menuCommand = CommandOf(menuRead ? &menu : nullptr, constant);
    for (size_t i = 3; i < f.size() && i < 8; ++i) rec.extraNumbers[i - 3] = Number(f[i]);
    char key[nx::kMaxKeyLength + 1];
    if ((st = NxWrite(nx::kOpInsert, out.get(), key, &rec, sizeof rec))) {
      MsgDbErrorPath(st, 1, nx::kOpInsert, work.c_str(), 0);
      return 1;
    }
    text += SecDefineLine(std::string(rec.name, kNameWidth).c_str(), rec.functionNumber);
  }
  out.Close();
  keyDefs.Close();

  // The header first under its work name, then both put in place; the old
  // header is kept aside until the table is in place too.
  const bool written = std::fwrite(text.data(), 1, text.size(), header) == text.size();
  // Buffered text may reach the disk only here, so the result of the close counts as much as that
  // of the write.
  const bool closed = std::fclose(header) == 0;
  header = nullptr;
  if (!written || !closed) {
    Message(hook, kMsgSecTextFile, paths.header);
    return -1;
  }
  const std::string headerOld = headerPath + ".old";
  const bool hadHeader = PlainExists(headerPath);
  if (hadHeader && std::rename(headerPath.c_str(), headerOld.c_str()) != 0) {
    Message(hook, kMsgSecTextFile, paths.header);
    return -1;
  }
  if (std::rename(headerWork.c_str(), headerPath.c_str()) != 0) {
    if (hadHeader) std::rename(headerOld.c_str(), headerPath.c_str());
    Message(hook, kMsgSecTextFile, paths.header);
    return -1;
  }
  // The header is already the new one at this point. If the table fails, the old header comes
  // back, or the new one is removed when there was none, so that header and table still belong
  // together.
  if (TableSwap(table, work) != 0) {
    if (hadHeader) std::rename(headerOld.c_str(), headerPath.c_str());
    else std::remove(headerPath.c_str());
    return -1;
  }
  workTable.keep = true;
  if (hadHeader) std::remove(headerOld.c_str());
  return 0;
}

int SecFunctionsBuild() {
  // paths holds the bare pointer, so the string has to live until the build returns.
  const std::string table = FilePath(kSecurityFile);
  SecBuildPaths paths{"security/function.dat", "inc/zormenu.h", "security/function.h", table.c_str(), nullptr};
  return SecFunctionsBuildAt(paths);
}
