#include "core/datafiles.h"

#include <strings.h>


#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/dberror.h"
#include "core/heldnotices.h"
#include "core/filehandle.h"
#include "core/prefread.h"
#include "core/progress.h"
#include "core/sharedstate.h"
#include "core/userfolder.h"
#include "panelkit/files.h"
#include "records/hostdefaultspref_record.h"
#include "records/gltran_record.h"
#include "records/keydef_record.h"
#include "records/openinvoice_record.h"
#include "records/pref_record.h"
#include "records/prodtran_record.h"
#include "records/systempref_record.h"

namespace {

enum FolderId { kProgram, kData, kBase, kFolderCount };

struct FolderBuffer {
  char text[kPathBufferSize];
  size_t length;  // the folder's own text; anything after it is the last path built
};

FolderBuffer g_folders[kFolderCount];
bool g_pathsSet = false;

const char* const kInvalidText = kDataFiles[0].name;
// Operation codes named in reports: begin and end of a transaction.
constexpr int kOpBeginTransaction = 19;
constexpr int kOpEndTransaction = 20;

// Appends text at *length, keeping the terminating NUL inside size. False
// when it does not fit (the buffer then holds what fitted).
bool Append(char* buf, size_t size, size_t* length, const char* text) {
  size_t n = std::strlen(text);
  if (*length + n >= size) {
    size_t room = *length < size ? size - 1 - *length : 0;
    std::memcpy(buf + *length, text, room);
    *length = size - 1;
    buf[*length] = 0;
    return false;
  }
  std::memcpy(buf + *length, text, n + 1);
  *length += n;
  return true;
}

// A separator unless the text is empty or already ends with one: an empty
// folder means the current directory, never the root.
bool AppendSeparator(char* buf, size_t size, size_t* length) {
  if (*length == 0 || buf[*length - 1] == '/') return true;
  return Append(buf, size, length, "/");
}

std::string JoinFolder(const std::string& folder, const char* sub) {
  std::string s = folder;
  if (!s.empty() && s.back() != '/') s += '/';
  return s + sub;
}

// A folder argument as FolderFilePath takes it (blanks at the end dropped),
// or the folder buffer's own text when it is null.
std::string FolderText(const char* folder, FolderId fallback) {
  if (!folder) return std::string(g_folders[fallback].text, g_folders[fallback].length);
  size_t n = std::strlen(folder);
  while (n > 0 && folder[n - 1] == ' ') --n;
  return std::string(folder, n);
}

// Cuts a folder buffer back to its folder and returns it.
char* FolderCut(FolderId id, size_t* length) {
  FolderBuffer& f = g_folders[id];
  f.text[f.length] = 0;
  *length = f.length;
  return f.text;
}

const DataFileEntry& Entry(int number) { return kDataFiles[number]; }

// Help files are the table's only plain files; every other entry lives in its
// folder's database, where the record manager matches names in any letter case.
bool IsPlainFile(int number) {
  const char* dot = std::strrchr(Entry(number).name, '.');
  return dot && ::strcasecmp(dot, ".HLP") == 0;
}

// Gives a plain file's path the letter case of the file on disk when only
// another case exists.
void ResolveCase(int number, char* path, size_t size) {
  if (!IsPlainFile(number)) return;
  char resolved[kPathBufferSize];
  if (size <= sizeof resolved && PkPathResolve(path, resolved, size)) std::memcpy(path, resolved, std::strlen(resolved) + 1);
}

bool IsCreatable(int number) {
  return (number >= kAcctFile && number <= kFileKeyDefinitions) || number == kSecurityFile;
}

bool IsReportFile(int number) {
  return (number >= kQueryColumnFile && number <= kQueryHeaderFile) ||
         (number >= kReportFieldFile && number <= kReportTextFile);
}

// folder + name of data file N; folder null means the file's own folder.
// Blanks at the end of a given folder (fixed-width fields) are dropped.
// extension, when given, replaces what follows the name's '.'.
std::string FolderFileText(const char* folder, int number, const char* extension) {
  std::string out;
  if (folder) {
    out = FolderText(folder, kData);
  } else {
    const char kind = Entry(number).kind;
    out = UserFileMoved(number) ? std::string(UserFolder())
                                 : FolderText(nullptr, kind == 'D' ? kData : kind == 'T' ? kProgram : kBase);
    if (kind == 'T') out = JoinFolder(out, "ZORCDICT");
  }
  std::string name = FileName(number);
  if (extension) {
    if (*extension == '.') ++extension;
    size_t dot = name.rfind('.');
    name = (dot == std::string::npos ? name + "." : name.substr(0, dot + 1)) + extension;
  }
  return JoinFolder(out, name.c_str());
}

// The same into out; false when it does not fit (out then holds what fitted).
bool FolderFilePath(const char* folder, int number, const char* extension, char* out, size_t size) {
  std::string path = FolderFileText(folder, number, extension);
  std::snprintf(out, size, "%s", path.c_str());
  if (path.size() >= size) return false;
  ResolveCase(number, out, size);
  return true;
}


// Keys the reports walk from end to end other than in the order records
// were added: their index holds the records too, so the walk reads in key
// order and stays linear as the file grows. The GL headers' date key is not
// one: a walk by date costs a seek into the lines for each header, which a
// copy of the header does not save, and every posting would write the copy
// again with the header's posted mark.
struct WalkedKey {
  int file;
  int key;
};
constexpr WalkedKey kWalkedKeys[] = {{kGLLineFile, kGLLineKeyAccount},
                                     {kOIFileReceivables, kOIKeyInvoice},
                                     {kOIFilePayables, kOIKeyInvoice},
                                     {kProductHistoryFile, kProdTranKeyProduct}};

void MarkWalkedKeys(int number, nx::NxKeySpec* segs, int count) {
  int key = 0;
  bool first = true;
  for (int i = 0; i < count; ++i) {
    for (const WalkedKey& w : kWalkedKeys)
      if (first && w.file == number && w.key == key) segs[i].flags |= nx::kKeyWalked;
    first = (segs[i].flags & nx::kKeySegmented) == 0;
    if (first) ++key;
  }
}

// keepExisting: a file already in the folder (in any letter case) is left
// as it is and counts as created.
int FileCreateIn(int number, int16_t keyDefHandle, const char* folder, const char* extension,
                 FileCreateSpec* spec, bool keepExisting) {
  if (!IsCreatable(number)) return -1;
  FileCreateSpec local;
  FileCreateSpec* s = spec ? spec : &local;
  std::memset(s, 0, sizeof *s);
  int keys = 0, segments = 0;
  int status = FileKeySpecsRead(Entry(number).name, keyDefHandle, &keys, s->segments, kMaxKeySegments, &segments);
  if (status) return status;
  MarkWalkedKeys(number, s->segments, segments);
  s->file.recordLength = int16_t(Entry(number).recordLength);
  s->file.pageSize = int16_t(Entry(number).pageSize);
  s->file.keyCount = int16_t(keys);
  s->file.flags = DataFileVariableLength(number) ? nx::kFileVariableLength : 0;

  char path[kPathBufferSize];
  if (!FolderFilePath(folder, number, extension, path, sizeof path)) {
    MsgDbErrorPath(nx::kInvalidFileName, 1, 0, FolderFileText(folder, number, extension).c_str(), 0);
    return nx::kInvalidFileName;
  }
  status = NxCreate(path, &s->file, s->segments, int16_t(segments * sizeof(nx::NxKeySpec)), keepExisting ? 0 : 1);
  if (status == nx::kFileExists && keepExisting) return 0;
  if (status) MsgDbErrorPath(status, 1, 0, path, 0);
  return status;
}

bool SysPrefReadFlag(int16_t handle, int* status, int option) {
  if (status) *status = 0;
  FileHandle file;
  if (handle == -1) {
    if (int st = file.Open(kFileGnrl, nx::kModeNormalAlt, OpenReport::kAll)) {
      if (status) *status = st;
      return false;
    }
  } else {
    file = FileHandle::Borrow(handle);
  }
  TagSystemPref record;
  if (int st = PrefRead(file.get(), &record)) {
    if (status) *status = st;
    return false;
  }
  return record.options[option] == 'Y';
}

}  // namespace

bool FileNumberValid(int number) { return number >= 1 && number < kDataFileCount; }

bool FileIsCompanyFile(int number) { return FileNumberValid(number) && Entry(number).kind == 'D'; }

int PathsSet(const char* programFolder, const char* companyFolder, const char* baseFolder) {
  if (!programFolder) return -1;
  // The arguments may be the folder buffers themselves: copy before writing.
  std::string program = programFolder;
  std::string company = companyFolder && *companyFolder ? companyFolder : JoinFolder(program, "ZORFILES");
  std::string base = baseFolder && *baseFolder ? baseFolder : JoinFolder(program, "ZOR4BASE");
  const std::string* texts[kFolderCount] = {&program, &company, &base};
  for (const std::string* t : texts)
    if (t->size() > size_t(kFolderMax)) return -1;
  for (int i = 0; i < kFolderCount; ++i) {
    std::memcpy(g_folders[i].text, texts[i]->c_str(), texts[i]->size() + 1);
    g_folders[i].length = texts[i]->size();
  }
  g_pathsSet = true;
  return 0;
}

const char* ProgramPath() {
  size_t n;
  return FolderCut(kProgram, &n);
}

const char* DataPath() {
  size_t n;
  return FolderCut(kData, &n);
}

const char* BasePath() {
  size_t n;
  return FolderCut(kBase, &n);
}

std::string BaseFolderText() { return FolderText(nullptr, kBase); }

const char* ImagesPath() {
  size_t length;
  char* buf = FolderCut(kData, &length);
  AppendSeparator(buf, kPathBufferSize, &length);
  Append(buf, kPathBufferSize, &length, "IMAGES/");
  return buf;
}

const char* FilePath(int number) {
  if (!FileNumberValid(number) || !g_pathsSet) return kInvalidText;
  if (UserFileMoved(number)) {
    // Not in the base folder's buffer: the user's folder may be another.
    static char path[kPathBufferSize];
    const std::string text = JoinFolder(UserFolder(), FileName(number));
    if (text.size() >= sizeof path) return kInvalidText;
    std::memcpy(path, text.c_str(), text.size() + 1);
    return path;
  }
  const DataFileEntry& e = Entry(number);
  size_t length;
  char* buf = FolderCut(e.kind == 'D' ? kData : e.kind == 'T' ? kProgram : kBase, &length);
  bool ok = AppendSeparator(buf, kPathBufferSize, &length);
  if (e.kind == 'T') ok = ok && Append(buf, kPathBufferSize, &length, "ZORCDICT/");
  ok = ok && Append(buf, kPathBufferSize, &length, FileName(number));
  if (!ok) return kInvalidText;
  ResolveCase(number, buf, kPathBufferSize);
  return buf;
}

const char* FileName(int number) {
  static char name[32];
  if (!FileNumberValid(number)) return kInvalidText;
  std::snprintf(name, sizeof name, "%s%s", Entry(number).name, FileIsCompanyFile(number) ? ".DB" : "");
  return name;
}

const char* FileNameOld(int number) {
  static char name[32];
  if (!FileNumberValid(number)) return kInvalidText;
  const char* n = Entry(number).name;
  std::snprintf(name, sizeof name, "XA43%s%s", std::strlen(n) > 3 ? n + 3 : "",
                FileIsCompanyFile(number) ? ".DB" : "");
  return name;
}

std::string DataFolderFile(const char* name) {
  std::string path = DataPath() ? DataPath() : "";
  // A folder without its separator would name a file beside it, in its parent.
  if (!path.empty() && path.back() != '/') path += '/';
  return path + (name ? name : "");
}

std::string FileCompanyFirstPath(int number) {
  std::string path = DataPath();
  if (!path.empty() && path.back() != '/') path += '/';
  path += FileName(number);
  if (NxExists(path.c_str()) == nx::kOk) return path;
  return FilePath(number);
}

bool FileExists(const char* folder, int number) {
  if (!FileNumberValid(number)) return false;
  char path[kPathBufferSize];
  if (!FolderFilePath(folder, number, nullptr, path, sizeof path)) return false;
  if (IsPlainFile(number)) return PkFileExists(path) == 0;
  return NxExists(path) == nx::kOk;
}

namespace {
// A name as the catalog matches it: letter case aside.
std::string Upper(std::string name) {
  for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
  return name;
}
}  // namespace

bool FilesComplete(const char* folder, int* missing, const std::function<bool(int)>& inSet) {
  // Each folder's catalog listed once for the set, not searched once a file:
  // a company's set is some eighty files, looked for at every open. A folder
  // that cannot be listed is asked file by file, as FileExists does.
  std::map<std::string, std::optional<std::set<std::string>>> listed;
  auto present = [&](int n) {
    char path[kPathBufferSize];
    if (IsPlainFile(n) || !FolderFilePath(folder, n, nullptr, path, sizeof path)) return FileExists(folder, n);
    const std::string text = path;
    const size_t slash = text.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : text.substr(0, slash);
    auto it = listed.find(dir);
    if (it == listed.end()) {
      std::vector<char> names(16384);
      int32_t count = 0;
      int16_t st = NxListFiles(dir.c_str(), names.data(), int32_t(names.size()), &count);
      if (st == nx::kDataBufferLength) {
        names.resize(size_t(count) * 256 + 1);
        st = NxListFiles(dir.c_str(), names.data(), int32_t(names.size()), &count);
      }
      std::optional<std::set<std::string>> upper;
      if (st == nx::kOk) {
        upper.emplace();
        const char* at = names.data();
        for (int32_t i = 0; i < count; ++i, at += std::strlen(at) + 1) upper->insert(Upper(at));
      }
      it = listed.emplace(dir, std::move(upper)).first;
    }
    if (!it->second) return NxExists(path) == nx::kOk;
    return it->second->count(Upper(text.substr(slash == std::string::npos ? 0 : slash + 1))) > 0;
  };
  for (int n = 1; n < kDataFileCount; ++n) {
    if (inSet(n) && !present(n)) {
      if (missing) *missing = n;
      return false;
    }
  }
  if (missing) *missing = 0;
  return true;
}

bool BaseFilesExist(const char* folder, int* missing) {
  return FilesComplete(folder, missing, [](int n) {
    return Entry(n).kind == 'B' && n != kCompanyListFile && n != kStationFile && n != kSecurityFile;
  });
}

bool CompanyFilesExist(const char* folder, int* missing) {
  return FilesComplete(folder, missing,
                       [](int n) { return FileIsCompanyFile(n) && n != kGraxFile && !IsReportFile(n); });
}

bool PreImageFileDelete(const char* path) {
  if (!path) return false;
  std::string p = path;
  size_t slash = p.rfind('/');
  size_t dot = p.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    p.erase(dot + 1);
  else
    p += '.';
  p += "PRE";
  PkFileDelete(p.c_str());
  return false;
}

int FileKeySpecsRead(const char* fileName, int16_t keyDefHandle, int* keyCount, nx::NxKeySpec* specs, int capacity,
                     int* segmentCount) {
  if (keyCount) *keyCount = 0;
  if (segmentCount) *segmentCount = 0;
  FileHandle keyDefs;
  if (int st = keyDefs.Use(keyDefHandle, kFileKeyDefinitions, nx::kModeReadOnly, OpenReport::kAll)) return st;
  const int16_t h = keyDefs.get();
  char padded[kKeyDefNameSize];
  std::memset(padded, ' ', sizeof padded);
  size_t nameLength = fileName ? std::strlen(fileName) : 0;
  std::memcpy(padded, fileName ? fileName : "", nameLength < sizeof padded ? nameLength : sizeof padded);
  auto sameFile = [&](const KeyDefRecord& r) {
    return nameLength <= sizeof padded && ::strncasecmp(r.fileName, padded, sizeof padded) == 0;
  };

  unsigned char key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, padded, sizeof padded);  // sequence 0 follows
  KeyDefRecord rec;
  int segments = 0, highestKey = -1;
  NxSetDefaults(h, 0, -1);
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, h, key, &rec, sizeof rec);
  if (st) {
    MsgDbError(st, 1, nx::kOpGetGreaterOrEqual, kFileKeyDefinitions, 0);
  } else if (!sameFile(rec)) {
    st = nx::kEndOfFile;
    MsgDbError(st, 1, nx::kOpGetGreaterOrEqual, kFileKeyDefinitions, 0);
  } else {
    while (true) {
      if (segments >= capacity) {
        st = nx::kDataBufferLength;
        MsgDbError(st, 1, nx::kOpGetNext, kFileKeyDefinitions, 0);
        break;
      }
      specs[segments++] = rec.segment;
      if (rec.keyNumber > highestKey) highestKey = rec.keyNumber;
      st = NxRead(nx::kOpGetNext, h, key, &rec, sizeof rec);
      if (st == nx::kEndOfFile || (st == 0 && !sameFile(rec))) {
        st = 0;
        break;
      }
      if (st) {
        MsgDbError(st, 1, nx::kOpGetNext, kFileKeyDefinitions, 0);
        break;
      }
    }
  }
  if (st) return st;
  if (keyCount) *keyCount = highestKey + 1;
  if (segmentCount) *segmentCount = segments;
  return 0;
}

int FileCreate(int number, int16_t keyDefHandle, const char* folder, const char* extension, FileCreateSpec* spec) {
  return FileCreateIn(number, keyDefHandle, folder, extension, spec, false);
}

int CompanyFilesCreate(const char* folder) {
  FileHandle keyDefs;
  if (int st = keyDefs.Open(kFileKeyDefinitions, nx::kModeReadOnly, OpenReport::kAll)) return st;
  // One transaction: a company whose creation failed midway (a full disk)
  // has none of the new files rather than a set that looks almost whole. A
  // caller's own transaction is joined and decides for both.
  std::string database = FolderText(folder, kData);
  if (!database.empty() && database.back() != '/') database += '/';
  database += nx::kFolderDatabase;
  int16_t st = NxBegin();
  const bool own = st == nx::kOk;
  if (!own && st != nx::kTransactionActive) {
    MsgDbErrorPath(st, 1, kOpBeginTransaction, database.c_str(), 0);
    return st;
  }
  int status = 0;
  {
    // A failed creation's report waits for the transaction's end.
    HeldNotices held;
    CProgress progress("RSMsgCreateFiles", kDataFileCount - 1);
    for (int n = 1; n < kDataFileCount && status == 0; ++n) {
      progress.Step();
      if (FileIsCompanyFile(n) && !IsReportFile(n))
        status = FileCreateIn(n, keyDefs.get(), folder, nullptr, nullptr, true);
    }
    if (own && status != 0) {
      NxAbort();
      held.Show();
    } else if (own) {
      status = NxEnd();
      held.Show();
      if (status) MsgDbErrorPath(status, 1, kOpEndTransaction, database.c_str(), 0);
    }
  }
  return status;
}

int CompanyFilesMissing(const char* folder, int* numbers, int capacity) {
  int count = 0;
  for (int n = 1; n < kDataFileCount; ++n) {
    if (!FileIsCompanyFile(n) || IsReportFile(n) || FileExists(folder, n)) continue;
    if (numbers && count < capacity) numbers[count] = n;
    ++count;
  }
  return count;
}

int HostDefaultsRead(void* buffer) {
  FileHandle gnrl;
  if (gnrl.Open(kFileGnrl, nx::kModeNormal, OpenReport::kAll)) return 0;
  HostDefaultsPref record;
  if (PrefRead(gnrl.get(), &record, {.reportMissingRecord = false})) return 0;
  if (buffer) std::memcpy(buffer, &record, sizeof record);
  return 1;
}

int HostDefaultsWrite(const void* buffer) {
  FileHandle gnrl;
  if (gnrl.Open(kFileGnrl, nx::kModeNormal, OpenReport::kAll)) return 0;
  HostDefaultsPref current;
  HostDefaultsPref body{};
  if (buffer) std::memcpy(&body, buffer, sizeof body);
  std::memcpy(body.key, kPrefKeyOf<HostDefaultsPref>, sizeof body.key);

  int op = nx::kOpGetEqual;
  int st = PrefRead(gnrl.get(), &current, {.report = false});
  char key[nx::kMaxKeyLength + 1];
  if (st == 0) {
    op = nx::kOpUpdate;
    st = NxWrite(nx::kOpUpdate, gnrl.get(), key, &body, sizeof body);
  } else if (st == nx::kKeyNotFound || st == nx::kEndOfFile) {
    op = nx::kOpInsert;
    st = NxWrite(nx::kOpInsert, gnrl.get(), key, &body, sizeof body);
  }
  if (st) {
    MsgDbError(st, 1, op, kFileGnrl, 0);
    return 0;
  }
  return 1;
}

bool SysPrefReadFlag18(int16_t handle, int* status) { return SysPrefReadFlag(handle, status, kSysOptGLPostAtOnce); }

bool SysPrefReadFlag19(int16_t handle, int* status) { return SysPrefReadFlag(handle, status, kSysOptCashPostAtOnce); }

int ItemDetailFileEnsure() {
  if (FileExists(nullptr, kFileItemDetail)) return 1;
  // Another station may create it at the same moment: an existing file counts.
  int st = FileCreateIn(kFileItemDetail, 0, nullptr, nullptr, nullptr, true);
  if (st) {
    MsgDbError(st, 1, nx::kOpInsert, kFileItemDetail, 0);
    return 0;
  }
  return 1;
}

char* AuxFileName(int id, char* out) {
  if (!out) return out;
  if (id >= -kAuxFileCount && id <= -1)
    std::strcpy(out, kAuxFiles[-id - 1].name);
  else
    out[0] = 0;
  return out;
}

char* AuxFilePath(int id, char* out, size_t size) {
  if (!out || size == 0) return out;
  out[0] = 0;
  if (id < -kAuxFileCount || id > -1) return out;
  const DataFileEntry& e = kAuxFiles[-id - 1];
  PathBlock block{};
  NxGetPathBlock(&block);
  const char* folder = e.kind == 'B' ? block.baseFolder : e.kind == 'T' ? block.dictionaryFolder : block.companyFolder;
  size_t length = 0;
  std::string f(folder, strnlen(folder, kFolderSize));
  if (!Append(out, size, &length, f.c_str()) || !AppendSeparator(out, size, &length) ||
      !Append(out, size, &length, e.name))
    out[0] = 0;  // a cut path would name another file
  return out;
}
