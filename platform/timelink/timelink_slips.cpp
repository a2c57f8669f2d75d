// The link's slips: headers in KYCTSLHD.DB, details in KYCTSLDT.DB, both
// files of the company folder kept by the record manager.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "timelink_work.h"

namespace timelink {
namespace {

constexpr size_t kSlipKeySize = kSlipJournalSize + kSlipNumberSize;  // 18
constexpr size_t kDetailKeySize = kSlipKeySize + 2;
constexpr size_t kAllocatedAt = 301;

struct Session {
  int16_t headers = 0, details = 0, links = 0;
};
// Company link: status at 0 ('A' or 'Y' active), name 19 at 1, folder 40 at 20.
constexpr size_t kLinkNameAt = 1, kLinkNameSize = 19, kLinkFolderAt = 20, kLinkFolderSize = 40;
char g_link[kCompanyLinkSize];
char g_linkPath[kLinkFolderSize + 1];
std::map<int32_t, Session> g_sessions;
int32_t g_kind = 0;  // the session last connected or used
std::string g_path;
char g_linkInfo[kLinkInfoSize];
bool g_ready = false;  // between ChrolinkInit and ChrolinkRelease

Session* Of(int32_t kind) {
  auto it = g_sessions.find(kind);
  if (it == g_sessions.end()) return nullptr;
  g_kind = kind;
  return &it->second;
}
Session* Current() { return Of(g_kind); }

nx::NxKeySpec Segment(int16_t at, int16_t length, int16_t flags, uint8_t type) {
  nx::NxKeySpec k{};
  k.position = static_cast<int16_t>(at + 1);
  k.length = length;
  k.flags = static_cast<int16_t>(flags | nx::kKeyExtendedType);
  k.type = type;
  return k;
}

bool Active(const char* link) { return link[0] == 'A' || link[0] == 'Y'; }

// The company-link file, keyed by the link's name.
int16_t OpenLinks(const std::string& path, int16_t* handle) {
  if (NxExists(path.c_str()) == nx::kFileNotFound) {
    nx::NxFileSpec spec{};
    spec.recordLength = static_cast<int16_t>(kCompanyLinkSize);
    spec.pageSize = 4096;
    spec.keyCount = 1;
    nx::NxKeySpec key = Segment(static_cast<int16_t>(kLinkNameAt), static_cast<int16_t>(kLinkNameSize), 0,
                                nx::kTypeString);
    if (int16_t st = NxCreate(path.c_str(), &spec, &key, static_cast<int16_t>(sizeof key))) return st;
  }
  return NxOpen(handle, path.c_str(), nx::kModeNormal);
}

// Opens one of the files, made first when the folder has none.
int16_t Open(const std::string& path, int16_t length, bool details, int16_t* handle) {
  if (NxExists(path.c_str()) == nx::kFileNotFound) {
    nx::NxFileSpec spec{};
    spec.recordLength = length;
    spec.pageSize = 4096;
    spec.keyCount = 1;
    const int16_t dup = details ? nx::kKeyDuplicates : 0;
    nx::NxKeySpec keys[3] = {Segment(0, 7, dup | nx::kKeySegmented, nx::kTypeString),
                             Segment(7, 11, static_cast<int16_t>(dup | (details ? nx::kKeySegmented : 0)),
                                     nx::kTypeString),
                             Segment(18, 2, dup, nx::kTypeInteger)};
    const int16_t n = details ? 3 : 2;
    if (int16_t st = NxCreate(path.c_str(), &spec, keys, static_cast<int16_t>(n * sizeof(nx::NxKeySpec))))
      return st;
  }
  return NxOpen(handle, path.c_str(), nx::kModeNormal);
}

// A lock another process holds reads as "held" to the link's callers.
int32_t Held(int16_t st) { return st == nx::kRecordLocked || st == nx::kFileLocked ? 80 : st; }

// Payables (1) and cash (2) sessions are handed the caller's transaction
// record; the slip is made from it. Other kinds pass slip headers.
constexpr int32_t kPayablesSlips = 1, kCashSlips = 2;
// Slip header, as the allocation reads it: key, reference 11 at 18,
// customer or vendor 11 at 29, description 41 at 41, 'V' at 300 when the
// code is a vendor's, allocated flag at 301, source ('P' or 'C') at 302,
// date int32 at 304, amount double at 316.
constexpr size_t kSlipReferenceAt = 18, kSlipCodeAt = 29, kSlipTextAt = 41, kSlipVendorAt = 300, kSlipSourceAt = 302,
                 kSlipDateAt = 304, kSlipAmountAt = 316;
// Where the callers' records keep these: a cash header (525 bytes) and a
// payables header (135 bytes).
struct SourceLayout {
  size_t keyAt, keySize, codeAt, referenceAt, textAt, textSize, dateAt, amountAt;
  char source;
  const char* journal;
};
constexpr SourceLayout kCashLayout{kSlipJournalSize, kSlipNumberSize, 49, 38, 60, 41, 108, 124, 'C', "CH"};
constexpr SourceLayout kPayablesLayout{0, kSlipNumberSize, 11, 39, 22, 11, 53, 101, 'P', "AP"};

const SourceLayout& LayoutOf(int32_t kind) { return kind == kCashSlips ? kCashLayout : kPayablesLayout; }

// The slip key of a session's record: a payables or cash transaction's
// number goes under journal "AP" or "CH", where the allocation looks for
// it; other kinds pass a slip key already.
void SlipKeyOf(int32_t kind, const void* record, char* key) {
  const char* r = static_cast<const char*>(record);
  if (kind != kPayablesSlips && kind != kCashSlips) {
    std::memcpy(key, r, kSlipKeySize);
    return;
  }
  const SourceLayout& l = LayoutOf(kind);
  std::memset(key, 0, kSlipKeySize);
  std::memcpy(key, l.journal, 2);
  std::memcpy(key + kSlipJournalSize, r + l.keyAt, l.keySize);
}

void SlipOf(int32_t kind, const void* record, char* slip) {
  const SourceLayout& l = LayoutOf(kind);
  const char* r = static_cast<const char*>(record);
  std::memset(slip, 0, kSlipHeaderSize);
  SlipKeyOf(kind, record, slip);
  slip[kSlipSourceAt] = l.source;
  if (kind == kPayablesSlips) slip[kSlipVendorAt] = 'V';
  std::memcpy(slip + kSlipCodeAt, r + l.codeAt, 11);
  std::memcpy(slip + kSlipReferenceAt, r + l.referenceAt, 11);
  std::memcpy(slip + kSlipTextAt, r + l.textAt, l.textSize);
  std::memcpy(slip + kSlipDateAt, r + l.dateAt, sizeof(int32_t));
  std::memcpy(slip + kSlipAmountAt, r + l.amountAt, sizeof(double));
  slip[kAllocatedAt] = 'N';
}

bool SameSlip(const void* detail, const void* header) { return std::memcmp(detail, header, kSlipKeySize) == 0; }

// The slip's first detail (12) or the next (6) into the current detail; 9
// past the last.
int32_t DetailRead(Session* s, int16_t operation, const void* header) {
  char key[kDetailKeySize] = {};
  char record[kSlipDetailSize];
  int16_t st;
  if (operation == nx::kOpGetFirst) {
    std::memcpy(key, header, kSlipKeySize);
    key[kSlipKeySize] = 0;
    key[kSlipKeySize + 1] = static_cast<char>(0x80);  // the lowest int16
    st = NxRead(nx::kOpGetGreaterOrEqual, s->details, key, record, sizeof record);
  } else {
    st = NxRead(nx::kOpGetNext, s->details, key, record, sizeof record);
  }
  if (st == nx::kEndOfFile || st == nx::kKeyNotFound || (st == 0 && !SameSlip(record, header))) return 9;
  if (st == 0) std::memcpy(timelink::CLDbGetSlipDetail(), record, sizeof record);
  return st;
}

}  // namespace

int32_t CLDbConnect(int32_t kind, const char* dataFolder, const char* baseFolder, int32_t flag) {
  if (Of(kind)) return 0;
  const std::string folder = dataFolder && *dataFolder ? dataFolder : g_path;
  if (folder.empty()) return 1;
  Session s;
  if (int16_t st = Open(folder + "/KYCTSLHD.DB", static_cast<int16_t>(kSlipHeaderSize), false, &s.headers))
    return st;
  if (int16_t st = Open(folder + "/KYCTSLDT.DB", static_cast<int16_t>(kSlipDetailSize), true, &s.details)) {
    NxClose(s.headers);
    return st;
  }
  if (int16_t st = OpenLinks(folder + "/KYCTCID.DB", &s.links)) {
    NxClose(s.headers);
    NxClose(s.details);
    return st;
  }
  g_sessions[kind] = s;
  g_kind = kind;
  return 0;
}

void CLDbDisconnect(int32_t kind, int32_t flag) {
  Session* s = Of(kind);
  if (!s) return;
  NxClose(s->headers);
  NxClose(s->details);
  NxClose(s->links);
  g_sessions.erase(kind);
}

int16_t CLDbGetHandle(int32_t kind) {
  Session* s = Current();
  if (!s) return 0;
  return kind == 0 ? s->links : kind == 1 ? s->headers : 0;
}

// The key comes fourth; a caller may pass it third with none fourth.
int32_t CLDbReadSlip(int32_t kind, int16_t operation, const void* key, void* buffer) {
  Session* s = Of(kind);
  const void* k = buffer ? buffer : key;
  if (!s || !k) return 1;
  char keyBuffer[kSlipKeySize];
  SlipKeyOf(kind, k, keyBuffer);
  char record[kSlipHeaderSize];
  const int16_t st = NxRead(operation, s->headers, keyBuffer, record, sizeof record);
  if (st == 0) timelink::CLDbSetSlipHeader(record);
  return Held(st);
}

int32_t CLDbModifySlip(int32_t kind, int16_t operation, void* record) {
  Session* s = Of(kind);
  if (!s) return 1;
  char slip[kSlipHeaderSize];
  const bool caller = record && (kind == kPayablesSlips || kind == kCashSlips);
  if (caller) SlipOf(kind, record, slip);
  char* rec = caller ? slip : static_cast<char*>(record ? record : timelink::CLDbGetSlipHeader());
  char key[kSlipKeySize];
  std::memcpy(key, rec, sizeof key);
  if (operation != nx::kOpInsert) {
    char found[kSlipHeaderSize];
    if (int16_t st = NxRead(nx::kOpGetEqual, s->headers, key, found, sizeof found)) return Held(st);
  }
  const int16_t st = NxWrite(operation, s->headers, key, rec, static_cast<int32_t>(kSlipHeaderSize));
  if (st == 0 && record && operation != nx::kOpDelete) timelink::CLDbSetSlipHeader(rec);
  return st;
}

int32_t CLDbModifySlipDetail(int16_t operation, void* header, void* detail) {
  Session* s = Current();
  if (!s || !header || !detail || operation != nx::kOpInsert) return 1;
  char* d = static_cast<char*>(detail);
  std::memcpy(d, header, kSlipKeySize);  // a detail belongs to its slip
  char key[kDetailKeySize];
  std::memcpy(key, d, sizeof key);
  return NxWrite(nx::kOpInsert, s->details, key, d, static_cast<int32_t>(kSlipDetailSize));
}

int32_t CLDbReadSlipDetail(int16_t operation, void* header, void* buffer) {
  Session* s = Current();
  if (!s || !header) return 1;
  const int32_t st = DetailRead(s, operation, header);
  if (st == 0 && buffer) std::memcpy(buffer, timelink::CLDbGetSlipDetail(), kSlipDetailSize);
  return st;
}

int32_t CLDbDeleteSlipDetail(void* header) {
  Session* s = Current();
  if (!s || !header) return 1;
  char key[kDetailKeySize];
  char record[kSlipDetailSize];
  for (;;) {
    int32_t st = DetailRead(s, nx::kOpGetFirst, header);
    if (st == 9) return 0;
    if (st) return st;
    std::memcpy(key, timelink::CLDbGetSlipDetail(), sizeof key);
    std::memcpy(record, timelink::CLDbGetSlipDetail(), sizeof record);
    if (int16_t w = NxWrite(nx::kOpDelete, s->details, key, record, sizeof record)) return w;
  }
}

int32_t CLDbSlipDetailsExist() {
  Session* s = Current();
  if (!s) return 0;
  char detail[kSlipDetailSize];
  std::memcpy(detail, timelink::CLDbGetSlipDetail(), sizeof detail);  // the read must not lose the current one
  const int32_t st = DetailRead(s, nx::kOpGetFirst, timelink::CLDbGetSlipHeader());
  std::memcpy(timelink::CLDbGetSlipDetail(), detail, sizeof detail);
  return st == 0;
}

// Non-zero while a slip waits for its allocation.
int32_t DB_HeaderRecords(int32_t value1, int32_t value2) {
  Session* s = Current();
  if (!s) return 0;
  char key[kSlipKeySize] = {};
  char record[kSlipHeaderSize];
  for (int16_t st = NxRead(nx::kOpGetFirst, s->headers, key, record, sizeof record); st == 0;
       st = NxRead(nx::kOpGetNext, s->headers, key, record, sizeof record))
    if (record[kAllocatedAt] != 'Y') return 1;
  return 0;
}

void* CLDbGetCID() { return g_link; }

void CLDbSetCID(const void* link) {
  if (link) std::memcpy(g_link, link, sizeof g_link);
}

int32_t CLDbIsEmptyCID() {
  for (size_t i = kLinkNameAt; i < sizeof g_link; ++i)
    if (g_link[i] != 0 && g_link[i] != ' ') return 0;
  return 1;
}

// The folder of the current link, its trailing blanks cut.
const char* CLDbGetCIDPath() {
  size_t n = strnlen(g_link + kLinkFolderAt, kLinkFolderSize);
  while (n > 0 && g_link[kLinkFolderAt + n - 1] == ' ') --n;
  std::memcpy(g_linkPath, g_link + kLinkFolderAt, n);
  g_linkPath[n] = 0;
  return g_linkPath;
}

int32_t CLDbReadActiveCID() {
  Session* s = Current();
  if (!s) return 1;
  char key[kLinkNameSize] = {};
  char record[kCompanyLinkSize];
  int16_t st = NxRead(nx::kOpGetFirst, s->links, key, record, sizeof record);
  for (; st == 0; st = NxRead(nx::kOpGetNext, s->links, key, record, sizeof record)) {
    if (Active(record)) {
      timelink::CLDbSetCID(record);
      return 0;
    }
  }
  return st == nx::kEndOfFile ? 9 : st;
}

int32_t CLDbModifyCID(int16_t operation, void* link) {
  Session* s = Current();
  if (!s || !link || (operation != nx::kOpInsert && operation != nx::kOpDelete)) return 1;
  char key[kLinkNameSize];
  std::memcpy(key, static_cast<char*>(link) + kLinkNameAt, sizeof key);
  if (operation == nx::kOpDelete) {
    char found[kCompanyLinkSize];
    if (int16_t st = NxRead(nx::kOpGetEqual, s->links, key, found, sizeof found)) return st;
  }
  return NxWrite(operation, s->links, key, link, static_cast<int32_t>(kCompanyLinkSize));
}

// The link named becomes the one active link and the current one.
int32_t CLDbChangeActiveCID(const void* link) {
  Session* s = Current();
  if (!s || !link) return -1;
  const char* want = static_cast<const char*>(link) + kLinkNameAt;
  char key[kLinkNameSize];
  std::memcpy(key, want, sizeof key);
  char record[kCompanyLinkSize];
  if (int16_t st = NxRead(nx::kOpGetEqual, s->links, key, record, sizeof record)) return st;
  std::memset(key, 0, sizeof key);
  for (int16_t st = NxRead(nx::kOpGetFirst, s->links, key, record, sizeof record); st == 0;
       st = NxRead(nx::kOpGetNext, s->links, key, record, sizeof record)) {
    const char status = std::memcmp(record + kLinkNameAt, want, kLinkNameSize) == 0 ? 'A' : 'N';
    if (record[0] == status) continue;
    record[0] = status;
    if (int16_t w = NxWrite(nx::kOpUpdate, s->links, key, record, sizeof record)) return w;
    if (status == 'A') timelink::CLDbSetCID(record);
  }
  std::memcpy(key, want, sizeof key);
  if (NxRead(nx::kOpGetEqual, s->links, key, record, sizeof record) == 0) timelink::CLDbSetCID(record);
  return 0;
}

void CLDbSetPath(const char* path) { g_path = path ? path : ""; }

// The link's files of the path's folder, made when missing; a second create
// keeps what they hold.
int32_t CLDbCreate(int32_t kind) {
  if (g_path.empty()) return 1;
  if (Of(kind)) return 0;
  if (int32_t st = timelink::CLDbConnect(kind, g_path.c_str(), g_path.c_str(), 0)) return st;
  timelink::CLDbDisconnect(kind, 0);
  return 0;
}

// Closes the kind's session first: a file open here is never removed under it.
int32_t CLDbDelete(int32_t kind) {
  if (g_path.empty()) return 1;
  timelink::CLDbDisconnect(kind, 0);
  for (const char* name : {"/KYCTSLHD.DB", "/KYCTSLDT.DB", "/KYCTCID.DB"}) {
    const std::string path = g_path + name;
    if (NxExists(path.c_str()) == nx::kFileNotFound) continue;
    if (int16_t st = NxDelete(path.c_str())) return st;
  }
  return 0;
}

void CLDbInitLinkInfo() { std::memset(g_linkInfo, 0, sizeof g_linkInfo); }
void* CLDbGetLinkInfo() { return g_linkInfo; }

int32_t CLDbEmptyDatabaseName() {
  for (char c : g_linkInfo) {
    if (c == 0) break;
    if (c != ' ') return 0;
  }
  return 1;
}

// The active link's folder into the link info (and the buffer, when given).
int32_t CLDbReadLinkInfo(void* buffer) {
  if (int32_t st = timelink::CLDbReadActiveCID()) return st;
  timelink::CLDbInitLinkInfo();
  std::snprintf(g_linkInfo, sizeof g_linkInfo, "%s", timelink::CLDbGetCIDPath());
  if (buffer) std::memcpy(buffer, g_linkInfo, sizeof g_linkInfo);
  return 0;
}

// The link info's folder becomes the active link's; one too long for a link
// is refused rather than cut.
int32_t CLDbModifyLinkInfo() {
  Session* s = Current();
  if (!s) return 1;
  const size_t n = strnlen(g_linkInfo, sizeof g_linkInfo);
  if (n > kLinkFolderSize) return 1;
  if (int32_t st = timelink::CLDbReadActiveCID()) return st;
  char record[kCompanyLinkSize];
  std::memcpy(record, g_link, sizeof record);
  std::memset(record + kLinkFolderAt, 0, kLinkFolderSize);
  std::memcpy(record + kLinkFolderAt, g_linkInfo, n);
  char key[kLinkNameSize];
  std::memcpy(key, record + kLinkNameAt, sizeof key);
  char found[kCompanyLinkSize];
  if (int16_t st = NxRead(nx::kOpGetEqual, s->links, key, found, sizeof found)) return st;
  if (int16_t st = NxWrite(nx::kOpUpdate, s->links, key, record, sizeof record)) return st;
  timelink::CLDbSetCID(record);
  return 0;
}

// The default link is the active one; these answer non-zero on success, as
// their unbound answer 0 says "no default".
int32_t CLDbReadCIDDefault() { return timelink::CLDbReadActiveCID() == 0; }
int32_t CLDbChangeCIDDefault(const void* link) { return timelink::CLDbChangeActiveCID(link) == 0; }

// 1 while a company link is active: the current session's links, or before
// any session the company folder the record manager was given.
int32_t ChrolinkActive() {
  if (Current()) return timelink::CLDbReadActiveCID() == 0 ? 1 : 0;
  unsigned char block[nx::kPathBlockSize];
  if (NxGetPathBlock(block)) return 0;
  constexpr size_t kCompanyFolderAt = 432, kFolderSize = 144;
  const char* at = reinterpret_cast<const char*>(block) + kCompanyFolderAt;
  std::string folder(at, strnlen(at, kFolderSize));
  if (folder.empty()) return 0;
  if (folder.back() != '/') folder += '/';
  const std::string path = folder + "KYCTCID.DB";
  if (NxExists(path.c_str()) == nx::kFileNotFound) return 0;
  int16_t links = 0;
  if (NxOpen(&links, path.c_str(), nx::kModeNormal)) return 0;
  char key[kLinkNameSize] = {};
  char record[kCompanyLinkSize];
  int32_t active = 0;
  for (int16_t st = NxRead(nx::kOpGetFirst, links, key, record, sizeof record); st == 0 && !active;
       st = NxRead(nx::kOpGetNext, links, key, record, sizeof record))
    active = Active(record);
  NxClose(links);
  return active;
}

// Non-zero: the link is ready (its callers stop on 0).
int32_t ChrolinkInit() {
  g_ready = true;
  return 1;
}

// Closes every session and the time-billing database, and forgets the
// current link: a link kept without its database would have the next
// command skip opening it.
int32_t ChrolinkRelease() {
  while (!g_sessions.empty()) timelink::CLDbDisconnect(g_sessions.begin()->first, 0);
  timelink::CTDbClose();
  std::memset(g_link, 0, sizeof g_link);
  g_ready = false;
  return 0;
}

// Forgets the current slip, detail, link and link info; sessions stay.
void ChrolinkReset() {
  timelink::CLDbInitSlipHeader();
  timelink::CLDbInitSlipDetail();
  std::memset(g_link, 0, sizeof g_link);
  timelink::CLDbInitLinkInfo();
}

}  // namespace timelink
