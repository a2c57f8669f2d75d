#include "utilities/filerecover.h"

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filestatus.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "core/screenkeys.h"
#include "core/statuswin.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/panelkit.h"
#include "records/account_record.h"
#include "records/cash_record.h"
#include "records/custvend_record.h"
#include "records/periodspref_record.h"
#include "records/product_record.h"
#include "utilities/utility_screen.h"

namespace {

constexpr int kMsgNotOurFile = 301;
constexpr int kRecordBuffer = 4096;
constexpr int kStatBytes = 16 + 16 * kMaxKeySegments + nx::kCollatingSequenceSize;
constexpr int kOpOpen = -100;
constexpr int kOpCreate = 14;
constexpr int kOpStat = 15;
constexpr int kOpDropIndex = 32;
constexpr int kFileQueryExpressions = 45;
constexpr int16_t kFile45RecordLength = 327;
constexpr int16_t kFile45PageSize = 1024;
constexpr int kStatusFile = 0;
constexpr int kStatusRecord = 1;
constexpr int kStatusPercent = 2;

std::string PathOf(int fileId) {
  if (fileId > 0) return FilePath(fileId);
  char path[kAuxPathSize] = {};
  return AuxFilePath(fileId, path, sizeof path);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The path with the text after its last point replaced.
std::string WithExtension(const std::string& path, const char* extension) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  const bool has = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has ? path.substr(0, dot) : path) + "." + extension;
}

struct WorkNames {
  std::string source;
  std::string fresh;    // the new file that takes the source's place
  std::string rejects;  // records whose key the new file already holds
};

WorkNames RecoverWorkNames(const std::string& source) {
  return {source, WithExtension(source, "NEW"), WithExtension(source, "REJ")};
}

// -1 to go on; otherwise the result of the run. A missing file is no fault
// when its entry says it need not exist.
int MissingOrReadOnly(int fileId, const std::string& path) {
  const int16_t st = path.empty() ? nx::kFileNotFound : NxExists(path.c_str());
  if (st == nx::kFileNotFound || st == nx::kInvalidFileName) {
    FileStatusEntry entry{};
    return FileStatusGet(fileId, &entry) && entry.last == 0 ? 0 : nx::kFileNotFound;
  }
  // A folder on a database server keeps no database file here: the
  // server's answer to the exclusive open says whether the role may write.
  const std::string database = FolderOf(path) + "/" + nx::kFolderDatabase;
  if (st == nx::kOk && access(database.c_str(), F_OK) == 0 && access(database.c_str(), W_OK) != 0)
    return nx::kPermissionDenied;
  return -1;
}

bool OpenError(int st) {
  return st == nx::kPermissionDenied || st == nx::kFileLocked || st == nx::kFileNotFound ||
         st == nx::kIncompatibleMode;
}

// A file's statistics: its specification and its key segments, with the
// collating sequence when a key uses one.
struct Stats {
  nx::NxFileSpec file{};
  std::vector<nx::NxKeySpec> segments;
  std::vector<uint8_t> acs;
};

int16_t StatsRead(int16_t handle, Stats* out) {
  std::vector<uint8_t> buffer(kStatBytes);
  uint16_t length = 0;
  const int16_t st = NxStat(handle, buffer.data(), uint16_t(buffer.size()), &length);
  if (st != nx::kOk) return st;
  int rest = int(length) - 16;
  if (rest % 16 != 0) rest -= nx::kCollatingSequenceSize;
  const int count = rest > 0 ? rest / 16 : 0;
  std::memcpy(&out->file, buffer.data(), sizeof out->file);
  out->segments.resize(size_t(count));
  if (count) std::memcpy(out->segments.data(), buffer.data() + 16, size_t(count) * 16);
  const size_t acsAt = 16 + size_t(count) * 16;
  if (length >= acsAt + nx::kCollatingSequenceSize)
    out->acs.assign(buffer.begin() + long(acsAt), buffer.begin() + long(acsAt + nx::kCollatingSequenceSize));
  return nx::kOk;
}

// What a data file is created from: its file layout and its key segments.
struct CreateSpec {
  nx::NxFileSpec file{};
  std::vector<nx::NxKeySpec> segments;
  std::vector<uint8_t> acs;

  int16_t Create(const std::string& path) const {
    std::vector<uint8_t> bytes(segments.size() * sizeof(nx::NxKeySpec));
    if (!bytes.empty()) std::memcpy(bytes.data(), segments.data(), bytes.size());
    bytes.insert(bytes.end(), acs.begin(), acs.end());
    return NxCreate(path.c_str(), &file, bytes.data(), int16_t(bytes.size()), 1);
  }
};

// The program's own keys of a data file from the key definitions.
int KeysOfTable(int fileId, CreateSpec* spec) {
  nx::NxKeySpec segments[kMaxKeySegments] = {};
  int keys = 0, count = 0;
  if (int st = FileKeySpecsRead(kDataFiles[fileId].name, 0, &keys, segments, kMaxKeySegments, &count)) return st;
  spec->file.keyCount = int16_t(keys);
  spec->segments.assign(segments, segments + count);
  return 0;
}

// The source's own keys: every segment up to the first supplemental key.
void KeysOfSource(const Stats& stats, CreateSpec* spec) {
  spec->file = stats.file;
  spec->file.recordCount = 0;
  spec->file.keyCount = 0;
  bool acs = false;
  for (nx::NxKeySpec seg : stats.segments) {
    if (seg.flags & nx::kKeySupplemental) break;
    seg.uniqueValues = 0;
    seg.keyNumber = 0;
    acs = acs || (seg.flags & nx::kKeyAltCollating);
    if (!(seg.flags & nx::kKeySegmented)) ++spec->file.keyCount;
    spec->segments.push_back(seg);
  }
  if (acs) spec->acs = stats.acs;
}

// The layout the new file is made with, settled before the transaction so
// that nothing is read from other files or reported inside it.
int RecoverCreateFile45(int16_t source, const Stats* stats, CreateSpec* spec) {
  if (int st = KeysOfTable(kFileQueryExpressions, spec)) return st;
  spec->file.recordLength = source && stats ? stats->file.recordLength : kFile45RecordLength;
  spec->file.pageSize = kFile45PageSize;
  return 0;
}

int RecoverLayout(int fileId, int16_t source, const Stats* stats, CreateSpec* spec) {
  if (fileId == kFileQueryExpressions) return RecoverCreateFile45(source, stats, spec);
  // The files the program creates from its key definitions.
  const bool fromTable = (fileId >= kAcctFile && fileId <= kFileKeyDefinitions) || fileId == kSecurityFile;
  if (fromTable) {
    if (int st = KeysOfTable(fileId, spec)) return st;
    spec->file.recordLength = int16_t(kDataFiles[fileId].recordLength);
    spec->file.pageSize = int16_t(kDataFiles[fileId].pageSize);
    // A file the program never creates itself keeps the page size it has.
    if (spec->file.pageSize == 0) spec->file.pageSize = stats ? stats->file.pageSize : kFile45PageSize;
    spec->file.flags = DataFileVariableLength(fileId) ? nx::kFileVariableLength : 0;
    return 0;
  }
  if (!source || !stats) return nx::kNotRecordManagerFile;
  KeysOfSource(*stats, spec);
  return 0;
}

// The reject file keeps the source's layout with every key allowing
// duplicates, so that every record dropped for its key finds room.
CreateSpec RejectLayout(const CreateSpec& fresh) {
  CreateSpec spec = fresh;
  for (nx::NxKeySpec& seg : spec.segments) {
    seg.flags |= nx::kKeyDuplicates;
    if ((seg.flags & nx::kKeyExtendedType) && seg.type == nx::kTypeAutoIncrement) seg.type = nx::kTypeInteger;
  }
  return spec;
}

// Opens the source exclusively, or read-only when that is all it allows.
// 0, an open error to hand back, or kNotRecordManagerFile (with the
// failing status in *failed) when the record manager cannot open it at all.
int RecoverOpenSource(const std::string& path, int16_t* source, int* failed) {
  int16_t st = NxOpen(source, path.c_str(), nx::kModeExclusive);
  if (st == nx::kOk) return 0;
  if (OpenError(st)) return st;
  *failed = st;
  if (st != nx::kNotRecordManagerFile) {
    const int16_t again = NxOpen(source, path.c_str(), nx::kModeReadOnly);
    if (again == nx::kOk) return 0;
    if (again == nx::kPermissionDenied || again == nx::kFileLocked || again == nx::kFileNotFound) {
      MsgDbErrorPath(nx::kPermissionDenied, 1, kOpOpen, path.c_str(), nx::kModeReadOnly);
      return nx::kPermissionDenied;
    }
  }
  return nx::kNotRecordManagerFile;
}

// The record fix-ups of the copy.
void FixActiveFlag(char* flag) {
  if (*flag == 0 || *flag == ' ') *flag = 'A';
}

void RecoverFixUp(int fileId, uint8_t* record, const PeriodsRec* periods) {
  switch (fileId) {
    case kCashHeaderFile: {
      auto* header = reinterpret_cast<TagCashHeader*>(record);
      if (header->periodDate == 0 && periods) header->periodDate = PeriodDateOfDate(header->transDate, periods);
      break;
    }
    case kAcctFile: FixActiveFlag(&reinterpret_cast<TagAccount*>(record)->activeFlag); break;
    case kCustomerFile:
    case kVendorFile: FixActiveFlag(&reinterpret_cast<TagCustVend*>(record)->activeFlag); break;
    case kProductFile: FixActiveFlag(&reinterpret_cast<TagProduct*>(record)->activeFlag); break;
    case kServiceFile: FixActiveFlag(&reinterpret_cast<ServiceRec*>(record)->activeFlag); break;
    default: break;
  }
}

// A failure met inside the transaction, reported once it has ended.
struct Failure {
  int status = 0;
  int operation = 0;
  std::string path;
  int openMode = 0;
  void Set(int st, int op, const std::string& p, int mode = 0) {
    if (status) return;
    status = st, operation = op, path = p, openMode = mode;
  }
};

struct Recovery {
  int fileId = 0;
  WorkNames names;
  int16_t source = 0;
  int16_t fresh = 0;
  int16_t rejects = 0;
  CreateSpec layout;
  bool variable = false;
  const PeriodsRec* periods = nullptr;
  int32_t rejected = 0;
  bool keyWaiting = false;  // a key came during the copy: asked once the file is done
  Failure failure;

  void CloseAll() {
    for (int16_t* h : {&source, &fresh, &rejects}) {
      if (*h) NxClose(*h);
      *h = 0;
    }
  }
};

int RecoverCreateNew(Recovery& r) {
  const int16_t st = r.layout.Create(r.names.fresh);
  if (st) r.failure.Set(st, kOpCreate, r.names.fresh);
  return st;
}

int RecoverOpenWork(Recovery& r) {
  const int16_t st = NxOpen(&r.fresh, r.names.fresh.c_str(), nx::kModeAccelerated);
  if (st) r.failure.Set(st, kOpOpen, r.names.fresh, nx::kModeAccelerated);
  return st;
}

// A record whose key the new file holds already goes to the reject file,
// made on the first one (or added to when an earlier run left one).
int RecoverReject(Recovery& r, uint8_t* record, int32_t length) {
  if (!r.rejects) {
    int16_t st = NxExists(r.names.rejects.c_str());
    if (st == nx::kFileNotFound) {
      st = RejectLayout(r.layout).Create(r.names.rejects);
      if (st) {
        r.failure.Set(st, kOpCreate, r.names.rejects);
        return st;
      }
    }
    st = NxOpen(&r.rejects, r.names.rejects.c_str(), nx::kModeNormal);
    if (st) {
      r.failure.Set(st, kOpOpen, r.names.rejects);
      return st;
    }
  }
  const int16_t st = NxWrite(nx::kOpInsert, r.rejects, nullptr, record, length);
  if (st) r.failure.Set(st, nx::kOpInsert, r.names.rejects);
  ++r.rejected;
  return st;
}

void ShowProgress(int32_t number, int32_t count) {
  StatusWindowSetText(kStatusRecord, 0, &number);
  // No share of an unknown or empty count.
  if (count <= 0) return;
  const int32_t percent = int32_t(std::lround(double(number) * 100.0 / double(count)));
  if (percent % 10 == 0) StatusWindowSetText(kStatusPercent, 0, &percent);
}

int RecoverCopy(Recovery& r, uint8_t* buffer, const int* cancel, int noPoll) {
  const int32_t count = NxRecordCount(r.source);
  uint8_t key[nx::kMaxKeyLength + 1];
  std::memset(buffer, 0, kRecordBuffer);
  int16_t st = NxRead(nx::kOpStepFirst, r.source, key, buffer, kRecordBuffer);
  if (st == nx::kEndOfFile) return 0;
  for (int32_t number = 1; st == nx::kOk; ++number) {
    // Only noticed here: the question waits until the file's transaction is over.
    if (!*cancel && !noPoll && !r.keyWaiting) {
      PkMessagePump();
      r.keyWaiting = PkKeyPending();
    }
    ShowProgress(number, count);
    const int32_t length = r.variable ? NxLastLength(r.source) : 0;
    RecoverFixUp(r.fileId, buffer, r.periods);
    st = NxWrite(nx::kOpInsert, r.fresh, nullptr, buffer, length);
    if (st == nx::kDuplicateKey) st = RecoverReject(r, buffer, length);
    if (st) {
      r.failure.Set(st, nx::kOpInsert, r.names.fresh);
      return st;
    }
    std::memset(buffer, 0, kRecordBuffer);
    st = NxRead(nx::kOpStepNext, r.source, key, buffer, kRecordBuffer);
  }
  if (st == nx::kEndOfFile) return 0;
  r.failure.Set(st, nx::kOpStepNext, r.names.source);
  return st;
}

// Closes every handle; with success the new file takes the source's place.
// Inside the transaction, so that the swap and the copy stand or fall together.
int RecoverFinish(Recovery& r, int result) {
  r.CloseAll();
  if (result) return result;
  int16_t st = NxDelete(r.names.source.c_str());
  if (st == nx::kOk) st = NxRename(r.names.fresh.c_str(), r.names.source.c_str());
  if (st) r.failure.Set(st, kOpOpen, r.names.source);
  return st;
}

// Opens the recovered file once, as every file is after a repair.
void RecoverTouch(const std::string& path) {
  int16_t h = 0;
  if (NxOpen(&h, path.c_str(), nx::kModeNormal) == nx::kOk) NxClose(h);
}

}  // namespace

int DropIndexes(TagForm* form, int fileId, int* cancel) {
  int none = 0;
  if (!cancel) cancel = &none;
  const std::string path = PathOf(fileId);
  if (int r = MissingOrReadOnly(fileId, path); r >= 0) return r;
  int16_t h = 0;
  int16_t st = NxOpen(&h, path.c_str(), nx::kModeExclusive);
  if (st) {
    MsgDbErrorPath(st, 1, kOpOpen, path.c_str(), nx::kModeExclusive);
    return st;
  }
  Stats stats;
  st = StatsRead(h, &stats);
  if (st) {
    MsgDbErrorPath(st, 1, kOpStat, path.c_str(), 0);
    NxClose(h);
    return st;
  }
  bool found = false;
  // From the last key to the first: a key's last segment carries its flags.
  for (int i = int(stats.segments.size()) - 1; i >= 0;) {
    const nx::NxKeySpec& last = stats.segments[size_t(i)];
    if (last.flags & nx::kKeySupplemental) {
      found = true;
      st = NxSetDefaults(h, last.keyNumber, -1);
      if (st == nx::kOk) st = NxSupIndexDrop(h);
      if (st) MsgDbErrorPath(st, 1, kOpDropIndex, path.c_str(), 0);
    }
    if (*cancel == 0) *cancel = UtilityCancelPoll(form, cancel);
    for (--i; i >= 0 && (stats.segments[size_t(i)].flags & nx::kKeySegmented);) --i;
  }
  NxClose(h);
  return found ? 0 : nx::kKeyNotFound;
}

int FileRecover(TagForm* form, int fileId, int* cancel, int noPoll, RecoverNotes* notes) {
  int none = 0;
  if (!cancel) cancel = &none;
  PeriodsRec periods{};
  PrefReadMode quiet;
  quiet.report = false;
  const bool periodsRead = PrefRead(0, &periods, quiet) == 0;

  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kRecordBuffer]);
  if (!buffer) return -1;
  const std::string path = PathOf(fileId);
  if (int r = MissingOrReadOnly(fileId, path); r >= 0) return r;

  Recovery r;
  r.fileId = fileId;
  r.names = RecoverWorkNames(path);
  r.periods = periodsRead ? &periods : nullptr;
  int failed = 0;
  int st = RecoverOpenSource(path, &r.source, &failed);
  if (st == nx::kNotRecordManagerFile) {
    // Not a file of ours, or one the record manager cannot read: left as it is.
    MsgShow(kMsgNotOurFile, kMsgOwnHelp);
    return failed;
  }
  if (st) return st;
  Stats stats;
  const bool statsRead = StatsRead(r.source, &stats) == nx::kOk;
  r.variable = statsRead && (stats.file.flags & nx::kFileVariableLength);
  st = RecoverLayout(fileId, r.source, statsRead ? &stats : nullptr, &r.layout);
  if (st) {
    r.CloseAll();
    if (st == nx::kNotRecordManagerFile) MsgDbErrorPath(nx::kIoError, 1, kOpStat, path.c_str(), 0);
    return st == nx::kNotRecordManagerFile ? nx::kIoError : st;
  }
  r.variable = r.variable || (r.layout.file.flags & nx::kFileVariableLength);

  st = NxBegin();
  if (st) {
    r.CloseAll();
    MsgDbErrorPath(st, 1, kOpOpen, path.c_str(), 0);
    return st;
  }
  st = RecoverCreateNew(r);
  if (st == 0) st = RecoverOpenWork(r);
  if (st == 0) st = RecoverCopy(r, buffer.get(), cancel, noPoll);
  st = RecoverFinish(r, st);
  if (st == 0) {
    st = NxEnd();
    if (st) r.failure.Set(st, kOpOpen, path);
  } else {
    NxAbort();
  }
  // Only now, with the transaction over, may anything wait for the user.
  if (st) MsgDbErrorPath(r.failure.status ? r.failure.status : st, 1, r.failure.operation, r.failure.path.c_str(),
                         r.failure.openMode);
  if (r.keyWaiting && !*cancel) *cancel = UtilityCancelPoll(form, cancel);
  if (st) return r.failure.status ? r.failure.status : st;
  RecoverTouch(path);
  if (notes) {
    if (r.rejected) {
      notes->rejects += r.rejected;
      notes->rejectFile = r.names.rejects;
    }
    if (!periodsRead && fileId == kCashHeaderFile) notes->noPeriods = true;
  }
  return 0;
}

int RecoverAllFiles() {
  const bool hook = StatusWindowHasHook();
  if (!hook) {
    if (!FileStatusCheck(nullptr)) return 0;
  }
  if (!FileStatusCopyEntries()) FileStatusCopyLoad();
  if (!FileStatusCopyEntries()) {
    if (!hook) FileStatusRelease();
    return 0;
  }
  FileStatusEntry* copy = const_cast<FileStatusEntry*>(FileStatusCopyEntries());
  FileStatusCopy(copy);
  const bool open = UtilityStatusOpen(kUtilityRecover, !hook);
  int cancel = 0;
  int16_t current = 0;
  const int result = UtilityGroupRun(nullptr, kFileStatusGrandTotal, kUtilityRecover, &current, &cancel, 1);
  if (OpenError(result)) UtilityFileError(result, 1, kOpOpen, current, 0);
  if (open) StatusWindowClose();
  if (!hook) FileStatusRelease();
  return 0;
}
