// Folders: the one database that holds a folder's data files, its catalog,
// the conversion of data files kept one database each, and the calls that
// work on data files as a whole (exists, delete, rename, copy, size, list).
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "checkpointer.h"
#include "file.h"
#include "layer.h"
#include "link.h"
#include "ops.h"
#include "sqlite_store.h"

using namespace nx;
using namespace nx::detail;

namespace nx::detail {

namespace {

constexpr int kPageBytes = 512;
// The log is moved into the database once it holds this much: each
// checkpoint syncs the log and the database and rewrites every page changed
// since the last, so a longer log syncs less and writes a page touched by
// many saves once. Bounded all the same; removed when the folder closes.
constexpr int kCheckpointBytes = 16 << 20;

std::string Join(const std::string& dir, const std::string& name);

// In place of SQLite's own checkpoint after a commit, with the log's length
// kept for IdleCheckpoint: the folder's checkpointer moves the log, or the
// save does when the checkpointer leaves it to the save.
int AfterCommit(void* arg, sqlite3* db, const char* name, int frames) {
  Folder* fo = static_cast<Folder*>(arg);
  fo->logFrames = frames;
  if (frames >= fo->checkpointFrames && !LogTakenAside(fo, Join(fo->dir, kFolderDatabase), frames)) {
    sqlite3_wal_checkpoint(db, name);
    fo->logFrames = 0;
  }
  return SQLITE_OK;
}
constexpr const char* kCatalogSql =
    "CREATE TABLE nx_files(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " spec BLOB NOT NULL, keys BLOB NOT NULL, acs BLOB, nextcol INTEGER NOT NULL, gen INTEGER NOT NULL DEFAULT 0)";
// Folders kept connected while nothing of them is open: reopening would
// checkpoint the log and read the catalog again each time.
constexpr size_t kIdleFolders = 4;

std::string Join(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

int16_t ErrnoStatus(int e, int16_t fallback) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return kFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case ENAMETOOLONG:
      return kInvalidFileName;
    case EMFILE:
    case ENFILE:
      return kFileTableFull;
    default:
      return fallback;
  }
}

void SyncDir(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

bool Reserved(const std::string& name) {
  return strncasecmp(name.c_str(), "nexdb.", 6) == 0 || name == "." || name == "..";
}

int16_t Exec(sqlite3* db, const std::string& sql) {
  int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return kOk;
  if ((rc & 0xff) == SQLITE_CONSTRAINT) return kDuplicateKey;
  return MapSqlite(rc);
}

int64_t Scalar(sqlite3* db, const char* sql, int64_t fallback) {
  sqlite3_stmt* st = nullptr;
  int64_t v = fallback;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    v = sqlite3_column_int64(st, 0);
  sqlite3_finalize(st);
  return v;
}

bool InWalMode(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  bool wal = false;
  if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
    const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    wal = mode != nullptr && strcasecmp(mode, "wal") == 0;
  }
  sqlite3_finalize(st);
  return wal;
}

// The folder's commits in WAL mode reach the disk at the next checkpoint;
// one that a removal outside the database depends on is synced itself, or a
// power cut could take it back after the removal stands.
struct SyncedCommits {
  explicit SyncedCommits(Folder* fo) : fo(fo) {
    if (fo->txn == Txn::Read) EndRead(fo);
    on = fo->txn == Txn::None && Exec(fo->db, "PRAGMA synchronous=FULL") == kOk;
  }
  ~SyncedCommits() {
    if (on) Exec(fo->db, "PRAGMA synchronous=NORMAL");
  }
  Folder* fo;
  bool on = false;
};

enum class Kept { Old, NotOld, Unsure };

// Whether a plain file is a data file kept in a database of its own, as
// companies had them before. Unsure: it could not be read, or it is too short
// to tell and was written within the second (a copy may be filling it).
Kept KindOf(const std::string& path) {
  // Without blocking: a pipe among the files must not hold the open.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Kept::Unsure;
  struct stat st;
  uint8_t h[72];
  Kept kind = Kept::NotOld;
  if (fstat(fd, &st) != 0) {
    kind = Kept::Unsure;
  } else if (S_ISREG(st.st_mode)) {
    const ssize_t n = read(fd, h, sizeof h);
    if (n < 0) {
      kind = Kept::Unsure;
    } else if (n < ssize_t(sizeof h)) {
      struct timespec now;
      if (clock_gettime(CLOCK_REALTIME, &now) != 0 || st.st_ctim.tv_sec + 1 >= now.tv_sec) kind = Kept::Unsure;
    } else if (std::memcmp(h, "SQLite format 3", 16) == 0) {
      uint32_t app = uint32_t(h[68]) << 24 | uint32_t(h[69]) << 16 | uint32_t(h[70]) << 8 | h[71];
      if (app == kApplicationId) kind = Kept::Old;
    }
  }
  close(fd);
  return kind;
}

bool IsLegacyFile(const std::string& path) { return KindOf(path) == Kept::Old; }

constexpr char kNewDatabasePrefix[] = ".nexdb.new";

// What a creation left when its process was killed before it linked its
// database into place: the next creation removes it. A live process's
// database in the making is left alone.
void SweepDeadCreations(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  constexpr size_t kPrefixLength = sizeof kNewDatabasePrefix - 1;
  while (dirent* e = readdir(d)) {
    const char* name = e->d_name;
    if (std::strncmp(name, kNewDatabasePrefix, kPrefixLength) != 0) continue;
    char* end = nullptr;
    long pid = std::strtol(name + kPrefixLength, &end, 10);
    if (end == name + kPrefixLength || pid <= 0 || pid == long(getpid())) continue;
    if (*end != 0 && std::strcmp(end, "-wal") != 0 && std::strcmp(end, "-shm") != 0 &&
        std::strcmp(end, "-journal") != 0)
      continue;
    if (kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
    unlinkat(dirfd(d), name, 0);
  }
  closedir(d);
}

// A new folder database is built under another name and linked into place,
// so that two processes creating it at once both end up with the same one.
int16_t CreateDatabase(const std::string& dir) {
  SweepDeadCreations(dir);
  std::string db = Join(dir, kFolderDatabase);
  std::string tmp = Join(dir, kNewDatabasePrefix + std::to_string(getpid()));
  unlink(tmp.c_str());
  unlink((tmp + "-wal").c_str());
  unlink((tmp + "-shm").c_str());
  sqlite3* c = nullptr;
  int rc = sqlite3_open_v2(tmp.c_str(), &c, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  int e = c ? sqlite3_system_errno(c) : errno;
  if (rc == SQLITE_OK) {
    // Every commit writes each page it changed to the log and again at the
    // checkpoint: small pages keep the save of one entry to a few kilobytes.
    // The smallest size still holds a packed GL line with its key in one
    // cell of the index by account, so the walk by account reads no
    // overflow page.
    std::string sql = "PRAGMA page_size=" + std::to_string(kPageBytes) + "; PRAGMA journal_mode=WAL; PRAGMA application_id=" + std::to_string(int32_t(kApplicationId)) +
                      "; PRAGMA user_version=" + std::to_string(kFolderFormat) + "; BEGIN; " + kCatalogSql +
                      "; COMMIT;";
    rc = sqlite3_exec(c, sql.c_str(), nullptr, nullptr, nullptr);
    e = sqlite3_system_errno(c);
  }
  if (sqlite3_close(c) != SQLITE_OK && rc == SQLITE_OK) rc = SQLITE_IOERR;
  if (rc != SQLITE_OK) {
    unlink(tmp.c_str());
    if (MapSqlite(rc) == kDiskFull) return kDiskFull;
    int16_t s = ErrnoStatus(e, kCreateIoError);
    return s == kPermissionDenied || s == kDiskFull || s == kFileTableFull || s == kInvalidFileName ? s : kCreateIoError;
  }
  int fd = open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
  int16_t s = kOk;
  if (link(tmp.c_str(), db.c_str()) != 0 && errno != EEXIST) s = ErrnoStatus(errno, kCreateIoError);
  unlink(tmp.c_str());
  SyncDir(dir);
  return s;
}

void MarkAtClose(Folder* fo);

void Forget(Folder* fo) {
  DropClosedFiles(fo);
  FinalizeFolderStatements(fo);
  // First: the folder's connection must be the last, to fold the log in and mark the database.
  StopCheckpointer(fo);
  if (fo->db) sqlite3_close_v2(fo->db);
  MarkAtClose(fo);
  // After the connection: a close drops every lock of the process on the file.
  if (fo->lockFd >= 0) close(fo->lockFd);
  fo->lockFd = -1;
  if (fo->txnLockFd >= 0) close(fo->txnLockFd);
  fo->txnLockFd = -1;
  ReleaseHeldLocks(fo);
  for (int fd : fo->spareLockFds) close(fd);
  auto& all = G().folders;
  all.erase(std::remove(all.begin(), all.end(), fo), all.end());
  delete fo;
}

// Folders kept connected while idle are closed when the program ends, so
// that their logs are folded into the databases and removed: a product folder
// left without a log opens later for users who may only read it.
void CloseIdleFoldersAtExit() {
  std::lock_guard<std::recursive_mutex> lock(G().mu);
  auto folders = G().folders;
  for (Folder* fo : folders) {
    if (fo->files.empty() && fo->txn != Txn::User && fo->txn != Txn::Write) {
      EndRead(fo);
      Forget(fo);
    }
  }
}

// Copies one old single-file database into the folder's database, then
// removes it. Whole or nothing: a damaged old file is left where it is.
void ConvertLegacy(Folder* fo, const std::string& name) {
  std::string path = Join(fo->dir, name);
  sqlite3* db = fo->db;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "ATTACH DATABASE ?1 AS legacy", -1, &st, nullptr) != SQLITE_OK) {
    sqlite3_finalize(st);
    return;
  }
  sqlite3_bind_text(st, 1, path.c_str(), -1, SQLITE_TRANSIENT);
  int rc = sqlite3_step(st);
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) {
    Exec(db, "DETACH DATABASE legacy");
    return;
  }
  bool done = false;
  SyncedCommits synced(fo);
  if (Exec(db, "BEGIN IMMEDIATE") == kOk) {
    int64_t id = 0;
    std::string stored;
    int16_t s = CatalogLookup(fo, name, &id, &stored);
    if (s == kOk && id != 0) {
      done = true;  // copied before, removal interrupted
    } else if (s == kOk) {
      {
        sqlite3_stmt* ins = nullptr;
        rc = sqlite3_prepare_v2(db,
                                "INSERT INTO nx_files(name, spec, keys, acs, nextcol, gen) VALUES(?1, "
                                "(SELECT value FROM legacy.nx_meta WHERE name='file'), (SELECT value FROM "
                                "legacy.nx_meta WHERE name='keys'), (SELECT value FROM legacy.nx_meta WHERE "
                                "name='acs'), (SELECT value FROM legacy.nx_meta WHERE name='nextcol'), 0)",
                                -1, &ins, nullptr);
        if (rc == SQLITE_OK) {
          sqlite3_bind_text(ins, 1, name.c_str(), -1, SQLITE_TRANSIENT);
          rc = sqlite3_step(ins);
        }
        sqlite3_finalize(ins);
        s = rc == SQLITE_DONE ? kOk : MapSqlite(rc);
      }
      id = sqlite3_last_insert_rowid(db);
      Meta m;
      if (s == kOk) s = LoadMeta(db, id, m, nullptr);
      std::string t = TableOf(id);
      if (s == kOk) s = Exec(db, CreateTableSql(t, m));
      if (s == kOk) {
        std::string cols = "pos, ver, data";
        for (const KeyDef& k : m.keys) cols += ", k" + std::to_string(k.col) + ", s" + std::to_string(k.col);
        s = Exec(db, "INSERT INTO " + t + "(" + cols + ") SELECT " + cols + " FROM legacy.nx_rec");
      }
      if (s == kOk) {
        s = Exec(db, "DELETE FROM sqlite_sequence WHERE name='" + t + "'; INSERT INTO sqlite_sequence(name, seq) "
                     "SELECT '" + t + "', max(coalesce((SELECT seq FROM legacy.sqlite_sequence WHERE name='nx_rec'), 0),"
                     " coalesce((SELECT max(pos) FROM " + t + "), 0))");
      }
      if (s == kOk) s = Exec(db, "COMMIT");
      done = s == kOk;
    }
    if (sqlite3_get_autocommit(db) == 0) Exec(db, "ROLLBACK");
  }
  Exec(db, "DETACH DATABASE legacy");
  if (!done) return;
  unlink(path.c_str());
  for (const char* side : {"-wal", "-shm", "-journal"}) unlink((path + side).c_str());
  unlink(Join(fo->dir, "." + name + ".nxlk").c_str());
  SyncDir(fo->dir);
}

// A folder whose files were all read and found not to be old data files is
// marked so on its database, with a digest of its plain files' names and
// inodes. While the folder lists the same files, no file has come in by name
// (a copy, a move, a restore) and the next connection reads none of them.
// What it cannot see: a plain file rewritten in place into an old data file.
constexpr char kNoOldFilesMark[] = "user.vantrel.noold";

std::string ListingKey(const Folder* fo, std::vector<std::pair<std::string, ino_t>>& entries) {
  std::sort(entries.begin(), entries.end());
  uint64_t h = 0xCBF29CE484222325ull;
  auto mix = [&h](const void* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(p)[i]) * 0x100000001B3ull;
  };
  mix(&fo->dev, sizeof fo->dev);
  mix(&fo->ino, sizeof fo->ino);
  for (const auto& [name, ino] : entries) {
    mix(name.c_str(), name.size() + 1);
    const uint64_t i = ino;
    mix(&i, sizeof i);
  }
  char key[40];
  snprintf(key, sizeof key, "%zu %016llx", entries.size(), static_cast<unsigned long long>(h));
  return key;
}

void ConvertLegacyFiles(Folder* fo) {
  DIR* d = opendir(fo->dir.c_str());
  if (d == nullptr) return;
  std::vector<std::pair<std::string, ino_t>> entries;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n.empty() || n[0] == '.' || Reserved(n)) continue;
    entries.emplace_back(std::move(n), e->d_ino);
  }
  closedir(d);
  const std::string db = Join(fo->dir, kFolderDatabase);
  const std::string key = ListingKey(fo, entries);
  char mark[40];
  const ssize_t marked = getxattr(db.c_str(), kNoOldFilesMark, mark, sizeof mark);
  if (marked == ssize_t(key.size()) && key.compare(0, key.size(), mark, size_t(marked)) == 0) return;
  std::vector<std::string> names;
  bool sure = true;
  for (const auto& [n, ino] : entries) {
    const Kept kind = KindOf(Join(fo->dir, n));
    if (kind == Kept::Old) names.push_back(n);
    sure = sure && kind == Kept::NotOld;
  }
  for (const std::string& n : names) ConvertLegacy(fo, n);
  if (sure) setxattr(db.c_str(), kNoOldFilesMark, key.data(), key.size(), 0);
}

bool HasLegacyFiles(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return false;
  bool any = false;
  while (!any) {
    dirent* e = readdir(d);
    if (e == nullptr) break;
    std::string n = e->d_name;
    any = !n.empty() && n[0] != '.' && !Reserved(n) && IsLegacyFile(Join(dir, n));
  }
  closedir(d);
  return any;
}

// A descriptor of its own on the folder's database for record and open-mode
// locks; read-only when this user may not write it.
int OpenLockDescriptor(const std::string& db, bool* writable) {
  int fd = open(db.c_str(), O_RDWR | O_CLOEXEC);
  *writable = fd >= 0;
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) fd = open(db.c_str(), O_RDONLY | O_CLOEXEC);
  return fd;
}

// A database that passed the whole open check is marked so on the file
// itself, with what the check saw: its inode, its length and its last write.
// While all three stay and no log lies beside it, nothing has written it
// since, and the next open checks only what every open reads anyway (as for
// a database too large to check whole). Any write changes them (a cut, a
// copy put in its place, a tool, a repair, a commit), and a copy made
// elsewhere is a new inode: each is checked whole again.
constexpr char kSoundMark[] = "user.vantrel.checked";

std::string SoundKey(const struct stat& st) {
  char key[96];
  snprintf(key, sizeof key, "%llu %lld %lld.%09ld", static_cast<unsigned long long>(st.st_ino),
           static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec), long(st.st_mtim.tv_nsec));
  return key;
}

// The log beside the database holds no commit (none there, or empty).
bool NoLog(const std::string& path) {
  struct stat ws;
  return stat((path + "-wal").c_str(), &ws) != 0 || ws.st_size == 0;
}

// A write in the same tick of the file system's clock as the last one
// leaves the time as it was: only a write a whole second back is told by it.
bool WrittenLately(const struct stat& st) {
  struct timespec now;
  return clock_gettime(CLOCK_REALTIME, &now) != 0 || st.st_mtim.tv_sec + 1 >= now.tv_sec;
}

// The bytes of the database read through fd, digested: a mark made while
// its last write is recent carries them, so that a later write in the same
// tick is told by what it changed. About a millisecond for several MB.
bool Digest(int fd, int64_t size, uint64_t* out) {
  constexpr uint64_t kP1 = 0x9E3779B185EBCA87ull, kP2 = 0xC2B2AE3D27D4EB4Full;
  auto round = [](uint64_t acc, uint64_t v) {
    acc += v * kP2;
    return ((acc << 31) | (acc >> 33)) * kP1;
  };
  uint64_t a = kP1 + kP2, b = kP2, c = 0, d = 0 - kP1;
  constexpr size_t kBlock = size_t(128) << 10;
  std::unique_ptr<unsigned char[]> buf(new unsigned char[kBlock + 32]);
  for (int64_t at = 0; at < size;) {
    const size_t want = size_t(std::min<int64_t>(int64_t(kBlock), size - at));
    if (pread(fd, buf.get(), want, off_t(at)) != ssize_t(want)) return false;
    // A length that is not a whole number of stripes (never a database's) is
    // padded with zeros.
    const size_t stripes = (want + 31) / 32;
    std::memset(buf.get() + want, 0, stripes * 32 - want);
    const unsigned char* p = buf.get();
    for (size_t i = 0; i < stripes; ++i, p += 32) {
      uint64_t v[4];
      std::memcpy(v, p, sizeof v);
      a = round(a, v[0]);
      b = round(b, v[1]);
      c = round(c, v[2]);
      d = round(d, v[3]);
    }
    at += int64_t(want);
  }
  uint64_t h = uint64_t(size);
  for (uint64_t v : {a, b, c, d}) h = round(h ^ round(0, v), kP1) + kP2;
  *out = h;
  return true;
}

std::string DigestKey(const struct stat& st, uint64_t digest) {
  char hex[24];
  snprintf(hex, sizeof hex, " %016llx", static_cast<unsigned long long>(digest));
  return SoundKey(st) + hex;
}

std::string MarkOf(const std::string& path) {
  char mark[128];
  ssize_t n = getxattr(path.c_str(), kSoundMark, mark, sizeof mark);
  return n > 0 ? std::string(mark, size_t(n)) : std::string();
}

enum class Mark { None, Plain, WithDigest };

// Whether the mark stands for the database as it is now. One with a digest
// is read through the descriptor *fd, opened here when it is not yet.
Mark MarkedSound(const std::string& path, const struct stat& st, int* fd, bool* fdWritable) {
  const std::string mark = MarkOf(path);
  const std::string key = SoundKey(st);
  if (mark == key) return Mark::Plain;
  if (mark.size() != key.size() + 17 || mark.compare(0, key.size(), key) != 0 || st.st_size > kWholeCheckBytes)
    return Mark::None;
  if (*fd < 0) *fd = OpenLockDescriptor(path, fdWritable);
  uint64_t digest = 0;
  const bool same = *fd >= 0 && Digest(*fd, st.st_size, &digest) && mark == DigestKey(st, digest);
  return same ? Mark::WithDigest : Mark::None;
}

// Marked only when its last write lies a whole second back.
void MarkSound(const std::string& path, const struct stat& st) {
  if (WrittenLately(st)) return;
  const std::string key = SoundKey(st);
  setxattr(path.c_str(), kSoundMark, key.data(), key.size(), 0);
}

// After the folder's connection closed: the last connection to close a
// database it found sound, and met no damage in since, marks it so, and the
// next open need not check it whole. A database written within the second
// is marked with its digest.
void MarkAtClose(Folder* fo) {
  if (!fo->markAtClose || fo->lockFd < 0 || DamageNoted() != fo->damageAtConnect) return;
  const std::string path = Join(fo->dir, kFolderDatabase);
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || st.st_ino != fo->dbIno || st.st_size > kWholeCheckBytes || !NoLog(path)) return;
  const std::string mark = MarkOf(path);
  const std::string key = SoundKey(st);
  if (mark == key) return;
  if (!WrittenLately(st)) {
    setxattr(path.c_str(), kSoundMark, key.data(), key.size(), 0);
    return;
  }
  // The digest the open read still stands when nothing of ours wrote since
  // and the file's key is the same; a write by another station in that
  // tick is told by the next open's digest, which then checks it whole.
  if (fo->writeSerial == 0 && key == fo->digestMarkKey && mark.size() == key.size() + 17 &&
      mark.compare(0, key.size(), key) == 0)
    return;
  uint64_t digest = 0;
  struct stat after;
  if (!Digest(fo->lockFd, st.st_size, &digest) || stat(path.c_str(), &after) != 0 || SoundKey(after) != key ||
      !NoLog(path))
    return;
  const std::string withDigest = DigestKey(st, digest);
  if (mark != withDigest) setxattr(path.c_str(), kSoundMark, withDigest.data(), withDigest.size(), 0);
}

int16_t Connect(const std::string& dir, const struct stat& ds, Folder** out) {
  std::string path = Join(dir, kFolderDatabase);
  Folder* fo = new Folder;
  fo->dev = ds.st_dev;
  fo->ino = ds.st_ino;
  fo->dir = dir;
  bool canWrite = access(path.c_str(), W_OK) == 0 && access(dir.c_str(), W_OK) == 0;
  int flags = SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI | (canWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY);
  // A product folder that is only read: nobody writes it, so no log is needed.
  const std::string uri = canWrite ? path : ReadOnlyUri(path);
  int rc = sqlite3_open_v2(uri.c_str(), &fo->db, flags, nullptr);
  auto fail = [&](int16_t s) {
    if (fo->db) sqlite3_close_v2(fo->db);
    if (fo->lockFd >= 0) close(fo->lockFd);
    delete fo;
    return s;
  };
  if (rc != SQLITE_OK) {
    int16_t s = MapSqlite(rc);
    int e = fo->db ? sqlite3_system_errno(fo->db) : errno;
    return fail(s == kFileNotFound ? ErrnoStatus(e, kIoError) : s);
  }
  sqlite3_extended_result_codes(fo->db, 1);
  sqlite3_busy_timeout(fo->db, kBusyTimeoutMs);
  fo->dbReadOnly = sqlite3_db_readonly(fo->db, "main") == 1;
  // Taken before the open check: a write after it shows at the next open.
  struct stat dbs;
  const bool seen = stat(path.c_str(), &dbs) == 0;
  if (seen) fo->dbIno = dbs.st_ino;
  const bool settled = seen && NoLog(path);
  sqlite3_stmt* idQuery = nullptr;
  rc = sqlite3_prepare_v2(fo->db, "PRAGMA application_id", -1, &idQuery, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(idQuery);
  int64_t appId = rc == SQLITE_ROW ? sqlite3_column_int64(idQuery, 0) : -1;
  sqlite3_finalize(idQuery);
  if (rc != SQLITE_ROW) return fail(UnreadableDatabase(path, rc));
  if (uint32_t(appId) != kApplicationId) return fail(CutBeforeItsFirstPage(path) ? kFileDamaged : kNotRecordManagerFile);
  // Before anything of it is checked, converted or marked.
  const int64_t format = Scalar(fo->db, "PRAGMA user_version", 0);
  if (format > kFolderFormat) return fail(kNewerFormat);
  fo->packBlanks = format >= kBlankRunsFormat;
  // A killed process loses nothing committed; only a power cut may lose the
  // last commits, and the files stay whole and in step either way.
  // The log is checkpointed at the same size whatever the page size. Mapped before
  // the open check, which then reads the pages where they lie rather than
  // copying each into a cache page allocated for it (a quarter of the time).
  const int64_t pageBytes = std::max<int64_t>(512, Scalar(fo->db, "PRAGMA page_size", 4096));
  fo->pageBytes = pageBytes;
  // The map first: setting synchronous reads the schema, whose pages are
  // then read where they lie as well.
  Exec(fo->db, "PRAGMA mmap_size=" + std::to_string(kMmapBytes) + "; PRAGMA cache_size=-" +
                   std::to_string(kCacheKiB) + "; PRAGMA wal_autocheckpoint=" +
                   std::to_string(kCheckpointBytes / pageBytes) + "; PRAGMA synchronous=NORMAL");
  fo->logIndexed = !fo->dbReadOnly && InWalMode(fo->db);
  if (fo->logIndexed) {
    fo->checkpointFrames = int(kCheckpointBytes / pageBytes);
    sqlite3_wal_hook(fo->db, AfterCommit, fo);
  }
  const Mark mark = settled ? MarkedSound(path, dbs, &fo->lockFd, &fo->lockFdWritable) : Mark::None;
  const bool marked = mark != Mark::None;
  const int16_t checked =
      marked ? (CutShort(fo->db, path) ? kFileDamaged : QuickCheck(fo->db, "nx_files")) : OpenCheck(fo->db, path);
  // With the map on, every page read first looks the page up in the log's
  // index, which grows with the log (up to a tenth of a save's time). A
  // written database the cache holds whole is read through the cache
  // instead: a page costs one read, the first time.
  // The cache grows with the database, which is mapped again once it
  // outgrows the largest cache (see FinishWrite).
  const int cacheKiB = seen ? CacheKiBFor(dbs.st_size) : kCacheKiB;
  fo->readThroughCache = fo->logIndexed && seen && cacheKiB > 0 && Exec(fo->db, "PRAGMA mmap_size=0") == kOk;
  fo->cacheKiB = kCacheKiB;
  if (fo->readThroughCache && cacheKiB != kCacheKiB &&
      Exec(fo->db, "PRAGMA cache_size=-" + std::to_string(cacheKiB)) == kOk)
    fo->cacheKiB = cacheKiB;
  const bool mayMark = checked == kOk && canWrite && !fo->dbReadOnly;
  // A mark with a digest gives way to the plain one once the write is old enough.
  if (mayMark && settled && mark != Mark::Plain) MarkSound(path, dbs);
  if (mark == Mark::WithDigest && WrittenLately(dbs)) fo->digestMarkKey = SoundKey(dbs);
  fo->markAtClose = mayMark && seen && dbs.st_size <= kWholeCheckBytes;
  fo->damageAtConnect = DamageNoted();
  if (int16_t s = checked) {
    // Damage in some data files' tables: the folder opens, those files only to be read.
    bool outside = false;
    if (s != kFileDamaged || CutShort(fo->db, path) || DamagedFiles(fo->db, &fo->damaged, &outside) != kOk)
      return fail(s);
    if (outside && !fo->dbReadOnly) Exec(fo->db, "VACUUM");
  }
  int16_t s = PrepareFolderStatements(fo);
  if (s != kOk) {
    FinalizeFolderStatements(fo);
    return fail(s);
  }
  RegisterKeyFunction(fo->db, nullptr);
  fo->schemaVersion = Scalar(fo->db, "PRAGMA schema_version", -1);

  // Record and open-mode locks sit on the database file itself, far past
  // any byte SQLite locks: every station keeps it open, so no file can be
  // removed or replaced beside it to switch the locks off. Without it no
  // lock would hold: a folder whose database cannot be opened so is not
  // opened either.
  if (fo->lockFd < 0) fo->lockFd = OpenLockDescriptor(path, &fo->lockFdWritable);
  if (fo->lockFd < 0 && !(fo->dbReadOnly && (errno == ENOENT || errno == EACCES || errno == EROFS))) {
    int16_t st = ErrnoStatus(errno, kIoError);
    FinalizeFolderStatements(fo);
    return fail(st);
  }
  for (const auto& [dev, ino] : G().scratchDirs) fo->scratch = fo->scratch || (dev == fo->dev && ino == fo->ino);
  static const bool closeAtExit = std::atexit(CloseIdleFoldersAtExit) == 0;
  (void)closeAtExit;
  G().folders.push_back(fo);
  if (!fo->dbReadOnly) ConvertLegacyFiles(fo);
  *out = fo;
  return kOk;
}

}  // namespace

bool SplitDataPath(const std::string& path, std::string* dir, std::string* name) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    *dir = ".";
    *name = path;
  } else {
    *dir = slash == 0 ? "/" : path.substr(0, slash);
    *name = path.substr(slash + 1);
  }
  return !name->empty() && name->size() <= 255 && !Reserved(*name);
}

int16_t FolderFor(const std::string& dir, bool create, Folder** out) {
  *out = nullptr;
  struct stat ds{};
  const Global::FolderSeen& seen = G().seen;
  if (seen.on && seen.dir == dir) {
    ds.st_dev = seen.dev;
    ds.st_ino = seen.ino;
    ds.st_mode = S_IFDIR;
  } else {
    if (stat(dir.c_str(), &ds) != 0) return ErrnoStatus(errno, kIoError);
    if (!S_ISDIR(ds.st_mode)) return kFileNotFound;
  }
  struct stat st;
  std::string db = Join(dir, kFolderDatabase);
  for (Folder* fo : G().folders) {
    if (fo->dev != ds.st_dev || fo->ino != ds.st_ino) continue;
    // An idle connection may outlive its folder, whose numbers a new folder can take.
    if (fo->files.empty() && fo->txn != Txn::User && fo->txn != Txn::Write &&
        (stat(db.c_str(), &st) != 0 || st.st_ino != fo->dbIno)) {
      Forget(fo);
      break;
    }
    fo->idleSince = 0;
    *out = fo;
    return kOk;
  }
  if (stat(db.c_str(), &st) != 0) {
    if (errno != ENOENT) return ErrnoStatus(errno, kIoError);
    if (!create && !HasLegacyFiles(dir)) return kFileNotFound;
    int16_t s = CreateDatabase(dir);
    if (s != kOk) return s;
  } else if (!S_ISREG(st.st_mode)) {
    return kNotRecordManagerFile;
  } else if (st.st_size == 0) {
    return kFileDamaged;  // made whole elsewhere and linked in: never empty unless cut
  }
  return Connect(dir, ds, out);
}

void ReleaseFolderIfIdle(Folder* fo) {
  if (fo == nullptr || !fo->files.empty() || fo->txn == Txn::User || fo->txn == Txn::Write) return;
  EndRead(fo);
  fo->idleSince = NowMs() + 1;
  std::vector<Folder*> idle;
  for (Folder* o : G().folders) {
    if (o->idleSince != 0 && o->files.empty() && o->txn == Txn::None) idle.push_back(o);
  }
  if (idle.size() <= kIdleFolders) return;
  std::sort(idle.begin(), idle.end(), [](const Folder* a, const Folder* b) { return a->idleSince < b->idleSince; });
  for (size_t i = 0; i + kIdleFolders < idle.size(); ++i) Forget(idle[i]);
}

int16_t CatalogLookup(Folder* fo, const std::string& name, int64_t* id, std::string* stored) {
  *id = 0;
  sqlite3_stmt* own = nullptr;
  sqlite3_stmt* st = fo->catalogByName;
  int rc = SQLITE_OK;
  if (st == nullptr) {
    rc = sqlite3_prepare_v2(fo->db, "SELECT id, name FROM nx_files WHERE name=?1", -1, &own, nullptr);
    st = own;
  }
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(st, 1, name.c_str(), int(name.size()), SQLITE_STATIC);
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      *id = sqlite3_column_int64(st, 0);
      if (stored) *stored = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    }
  }
  if (own) {
    sqlite3_finalize(own);
  } else {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) return kOk;
  int16_t s = MapSqlite(rc);
  return s == kIoError || s == kFileLocked || s == kFileDamaged ? s : kNotRecordManagerFile;
}

bool PlainFileNamed(const std::string& dir, const std::string& name) {
  struct stat st;
  if (lstat(Join(dir, name).c_str(), &st) == 0) return true;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return false;
  bool found = false;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      found = true;
      break;
    }
  }
  closedir(d);
  return found;
}

File* OpenFileOf(Folder* fo, int64_t id) {
  for (File* f : fo->files) {
    if (f->id == id) return f;
  }
  return nullptr;
}

int TxnLockFd(Folder* fo) {
  if (fo->txnLockFd != -1) return fo->txnLockFd >= 0 ? fo->txnLockFd : fo->lockFd;
  bool writable = false;
  int fd = OpenLockDescriptor(Join(fo->dir, kFolderDatabase), &writable);
  if (fd >= 0 && !writable) fo->spareLockFds.push_back(fd);  // never closed while the connection is open
  fo->txnLockFd = fd >= 0 && writable ? fd : -2;
  return fo->txnLockFd >= 0 ? fd : fo->lockFd;
}

int16_t HoldUnopened(Folder* fo, int64_t id) {
  File* f = OpenFileOf(fo, id);
  if (f && f->opens > 0) return kFileLocked;
  // Closed by this process inside the running transaction: no handle is
  // left, so it goes now, locks and all, and the file may be removed or
  // renamed as part of the same transaction.
  if (f && f->pendingClose) CloseFile(f);
  // A description of its own, so that the handles' own open-mode locks meet
  // it; it is never closed while the connection is open (a close would drop
  // SQLite's own locks on the database), only kept for the next hold.
  int fd = -1;
  if (!fo->spareLockFds.empty()) {
    fd = fo->spareLockFds.back();
    fo->spareLockFds.pop_back();
  } else {
    bool writable = false;
    fd = OpenLockDescriptor(Join(fo->dir, kFolderDatabase), &writable);
    if (fd < 0) return ErrnoStatus(errno, kIoError);
  }
  if (!OfdLock(fd, ModeLockOffset(id), F_WRLCK)) {
    fo->spareLockFds.push_back(fd);
    return kFileLocked;
  }
  fo->heldLocks.push_back(fd);
  fo->heldIds.push_back(id);
  return kOk;
}

int16_t DropTable(Folder* fo, int64_t id) {
  std::string t = TableOf(id);
  // A drop frees every page of the table and its keys: one that fails on a
  // damaged page leaves a transaction that cannot commit. Such a table
  // leaves the schema instead.
  bool damaged = std::find(fo->damaged.begin(), fo->damaged.end(), id) != fo->damaged.end();
  int16_t s = damaged ? kFileDamaged : QuickCheck(fo->db, t.c_str());
  if (s == kFileDamaged) {
    s = UnlinkTable(fo, t);
  } else if (s == kOk) {
    s = Exec(fo->db, "DROP TABLE " + t);
  }
  if (s == kOk)
    s = Exec(fo->db, "DELETE FROM sqlite_sequence WHERE name='" + t + "'; DELETE FROM nx_files WHERE id=" +
                         std::to_string(id));
  return s;
}

}  // namespace nx::detail

// ---- data files as a whole -----------------------------------------------------
// The engine of a folder database hands its whole-file work here. The layer
// above counted each write for the test seam already: nothing here counts
// it again, so the name never joins the folder's commit fault either.

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The folder and catalog entry of a data file. *id is 0 when the folder has
// no such file; *fo stays null when the folder has no database.
int16_t Locate(const std::string& dir, const std::string& name, Folder** fo, int64_t* id,
               std::string* stored = nullptr) {
  *fo = nullptr;
  *id = 0;
  int16_t s = FolderFor(dir, false, fo);
  if (s == kFileNotFound) return kOk;
  if (s != kOk) return s;
  if ((*fo)->txn == Txn::Read) EndRead(*fo);  // see files others made since the snapshot
  return CatalogLookup(*fo, name, id, stored);
}

// The statement that reads every row of a file, columns as its table has them.
std::string ColumnList(const Meta& m) {
  std::string cols = "pos, ver, data";
  for (const KeyDef& k : m.keys) cols += ", k" + std::to_string(k.col) + ", s" + std::to_string(k.col);
  return cols;
}

int16_t Step(sqlite3_stmt* st) {
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  return rc == SQLITE_DONE || rc == SQLITE_ROW ? kOk : MapSqlite(rc);
}

int16_t DropFile(Folder* fo, int64_t id) {
  int16_t s = DropTable(fo, id);
  if (s == kOk) {
    // A closed file of this folder kept for a running transaction goes with it.
    if (File* f = OpenFileOf(fo, id)) f->catalogGen = -2;
  }
  return s;
}

// Copies file srcId of fo into a new entry named name, inside fo's write
// transaction.
int16_t CopyInto(Folder* fo, int64_t srcId, const std::string& name) {
  Meta m;
  int64_t gen = 0;
  int16_t s = LoadMeta(fo->db, srcId, m, &gen);
  if (s != kOk) return s;
  if ((s = InsertCatalog(fo, name, m)) != kOk) return s;
  std::string to = TableOf(sqlite3_last_insert_rowid(fo->db));
  std::string from = TableOf(srcId);
  s = Exec(fo->db, CreateTableSql(to, m));
  if (s != kOk) return s;
  std::string cols = ColumnList(m);
  s = Exec(fo->db, "INSERT INTO " + to + "(" + cols + ") SELECT " + cols + " FROM " + from);
  if (s != kOk) return s;
  // Positions go on from where the source's stood, never reused.
  return Exec(fo->db, "DELETE FROM sqlite_sequence WHERE name='" + to + "'; INSERT INTO sqlite_sequence(name, seq) "
                      "SELECT '" + to + "', max(coalesce((SELECT seq FROM sqlite_sequence WHERE name='" + from +
                      "'), 0), coalesce((SELECT max(pos) FROM " + to + "), 0))");
}

// Runs fn inside the folder's write transaction (joining a user transaction).
template <typename Fn>
int16_t InWrite(Folder* fo, Fn&& fn) {
  int16_t s = BeginWrite(fo);
  if (s != kOk) return s;
  s = fn();
  if (fo->txn == Txn::User) return s;  // the transaction's end decides
  int16_t e = EndWrite(fo, s == kOk);
  return s != kOk ? s : e;
}

}  // namespace

namespace nx::detail {

int16_t ExistsLocal(const std::string& dir, const std::string& name) {
  Folder* fo = nullptr;
  int64_t id = 0;
  int16_t s = Locate(dir, name, &fo, &id);
  if (s == kOk && id == 0) s = PlainFileNamed(dir, name) ? kNotRecordManagerFile : kFileNotFound;
  if (s == kOk && fo && OpenFileOf(fo, id) && OpenFileOf(fo, id)->catalogGen == -2) s = kFileNotFound;
  if (fo) ReleaseFolderIfIdle(fo);
  return s;
}

int16_t DropLocal(const std::string& dir, const std::string& name) {
  Folder* fo = nullptr;
  int64_t id = 0;
  int16_t s = Locate(dir, name, &fo, &id);
  if (s == kOk && id == 0) s = kFileNotFound;
  if (s == kOk && fo->dbReadOnly) s = kPermissionDenied;
  if (s == kOk) {
    s = InWrite(fo, [&]() -> int16_t {
      int16_t r = HoldUnopened(fo, id);
      return r == kOk ? DropFile(fo, id) : r;
    });
  }
  if (fo) ReleaseFolderIfIdle(fo);
  return s;
}

int16_t CopyLocal(const std::string& dir, const std::string& from, const std::string& to, bool overwrite) {
  Folder* fo = nullptr;
  int64_t srcId = 0, dstId = 0;
  int16_t s = Locate(dir, from, &fo, &srcId);
  if (s == kOk && srcId == 0) s = kFileNotFound;
  if (s == kOk) s = CatalogLookup(fo, to, &dstId, nullptr);
  if (s == kOk && srcId == dstId) s = kFileExists;
  if (s == kOk && dstId != 0 && !overwrite) s = kFileExists;
  if (s == kOk && dstId == 0 && PlainFileNamed(dir, to) && !overwrite) s = kFileExists;
  if (s == kOk && fo->dbReadOnly) s = kPermissionDenied;
  if (s == kOk) {
    // What a move or an overwrite removes next must not outlast the copy.
    SyncedCommits synced(fo);
    s = InWrite(fo, [&]() -> int16_t {
      int16_t r = kOk;
      if (dstId != 0) {
        r = HoldUnopened(fo, dstId);
        if (r == kOk) r = DropFile(fo, dstId);
      }
      return r == kOk ? CopyInto(fo, srcId, to) : r;
    });
    if (s == kOk && overwrite) unlink(Join(dir, to).c_str());
  }
  if (fo) ReleaseFolderIfIdle(fo);
  return s;
}

int16_t RenameLocal(const std::string& dir, const std::string& from, const std::string& to) {
  Folder* fo = nullptr;
  int64_t srcId = 0, dstId = 0;
  int16_t s = Locate(dir, from, &fo, &srcId);
  if (s == kOk && srcId == 0) s = kFileNotFound;
  if (s == kOk) s = CatalogLookup(fo, to, &dstId, nullptr);
  // Another letter case of the same file is a rename too.
  if (s == kOk && dstId != 0 && dstId != srcId) s = kFileExists;
  if (s == kOk && dstId == 0 && PlainFileNamed(dir, to)) s = kFileExists;
  if (s == kOk && fo->dbReadOnly) s = kPermissionDenied;
  if (s == kOk) {
    s = InWrite(fo, [&]() -> int16_t {
      int16_t r = HoldUnopened(fo, srcId);
      if (r != kOk) return r;
      sqlite3_stmt* st = nullptr;
      int rc = sqlite3_prepare_v2(fo->db, "UPDATE nx_files SET name=?1 WHERE id=?2", -1, &st, nullptr);
      if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        return MapSqlite(rc);
      }
      sqlite3_bind_text(st, 1, to.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(st, 2, srcId);
      r = Step(st);
      sqlite3_finalize(st);
      return r == kDuplicateKey ? kFileExists : r;
    });
  }
  if (fo) ReleaseFolderIfIdle(fo);
  return s;
}

int16_t SizeLocal(const std::string& dir, const std::string& name, int64_t* bytes, int64_t* records) {
  *bytes = 0;
  *records = 0;
  Folder* fo = nullptr;
  int64_t id = 0;
  int16_t s = Locate(dir, name, &fo, &id);
  if (s == kOk && id == 0) s = kFileNotFound;
  if (s == kOk) s = BeginRead(fo);
  if (s == kOk) {
    std::string t = TableOf(id);
    int64_t n = Scalar(fo->db, ("SELECT count(*) FROM " + t).c_str(), -1);
    int64_t b = Scalar(fo->db, ("SELECT sum(pgsize) FROM dbstat WHERE name='" + t + "' OR name LIKE '" + t +
                                "\\_i%' ESCAPE '\\'").c_str(), -1);
    if (b < 0) b = Scalar(fo->db, ("SELECT sum(length(data)) FROM " + t).c_str(), 0);
    if (n < 0) s = kIoError;
    *records = std::max<int64_t>(n, 0);
    *bytes = std::max<int64_t>(b, 0);
  }
  if (fo) ReleaseFolderIfIdle(fo);
  return s;
}

int16_t ListLocal(const std::string& dir, std::vector<std::string>* names) {
  names->clear();
  Folder* fo = nullptr;
  int16_t s = FolderFor(dir, false, &fo);
  if (s != kOk) return s;
  if (fo->txn == Txn::Read) EndRead(fo);
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(fo->db, "SELECT name FROM nx_files ORDER BY name", -1, &st, nullptr);
  while (rc == SQLITE_OK || rc == SQLITE_ROW) {
    if ((rc = sqlite3_step(st)) == SQLITE_ROW) names->emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  }
  s = rc == SQLITE_DONE ? kOk : MapSqlite(rc);
  sqlite3_finalize(st);
  ReleaseFolderIfIdle(fo);
  return s;
}

}  // namespace nx::detail

int16_t NxExists(const char* path) { return LayerExists(path); }
int16_t NxDelete(const char* path) { return LayerDelete(path); }
int16_t NxCopy(const char* from, const char* to, int16_t overwrite) { return LayerCopy(from, to, overwrite); }
int16_t NxRename(const char* from, const char* to) { return LayerRename(from, to); }
int16_t NxFileSize(const char* path, int64_t* bytes, int32_t* records) { return LayerFileSize(path, bytes, records); }

int16_t NxListFiles(const char* folder, char* names, int32_t size, int32_t* count) {
  if (count) *count = 0;
  if (folder == nullptr || *folder == 0) return kInvalidFileName;
  return LayerListFiles(folder, names, size, count);
}

namespace {

// Kept with the catalog: whatever brings a data file into the folder by
// name (a creation, a copy, a move, a rename, an older file converted)
// voids every mark in the same statement, whichever program made it.
constexpr char kMarksSql[] =
    "CREATE TABLE IF NOT EXISTS nx_marks(name TEXT PRIMARY KEY COLLATE NOCASE) WITHOUT ROWID;"
    "CREATE TRIGGER IF NOT EXISTS nx_marks_new AFTER INSERT ON nx_files BEGIN DELETE FROM nx_marks; END;"
    "CREATE TRIGGER IF NOT EXISTS nx_marks_renamed AFTER UPDATE OF name ON nx_files BEGIN DELETE FROM nx_marks; END;";

int16_t MarkStep(sqlite3* db, const char* sql, const char* name) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
    rc = sqlite3_step(st);
  }
  sqlite3_finalize(st);
  if (rc == SQLITE_ROW) return kOk;
  if (rc == SQLITE_DONE) return kKeyNotFound;
  return MapSqlite(rc);
}

}  // namespace

int16_t NxFolderMark(const char* folder, const char* name, int16_t op) {
  Lock lock(G().mu);
  if (folder == nullptr || *folder == 0 || name == nullptr || *name == 0) return kInvalidFileName;
  if (op != kMarkGet && op != kMarkSet && op != kMarkClear) return kInvalidOperation;
  std::string dir(folder);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (HasServerLink(dir)) return kInvalidOperation;
  Folder* fo = nullptr;
  int16_t s = FolderFor(dir, false, &fo);
  if (s != kOk) return s;
  if (op == kMarkGet) {
    if (fo->txn == Txn::Read) EndRead(fo);  // what others wrote since the snapshot
    // A folder never marked has no table of marks.
    const bool kept = Scalar(fo->db, "SELECT count(*) FROM sqlite_master WHERE name='nx_marks'", 0) > 0;
    s = kept ? MarkStep(fo->db, "SELECT 1 FROM nx_marks WHERE name=?1", name) : kKeyNotFound;
  } else if (fo->dbReadOnly) {
    s = kPermissionDenied;
  } else {
    s = InWrite(fo, [&]() -> int16_t {
      int16_t r = Exec(fo->db, kMarksSql);
      if (r == kOk)
        r = MarkStep(fo->db, op == kMarkSet ? "INSERT OR IGNORE INTO nx_marks(name) VALUES(?1)" : "DELETE FROM nx_marks WHERE name=?1",
                     name);
      return r == kKeyNotFound ? kOk : r;
    });
  }
  ReleaseFolderIfIdle(fo);
  return s;
}

int16_t NxFolderScratch(const char* folder) {
  Lock lock(G().mu);
  struct stat ds;
  if (folder == nullptr || stat(folder, &ds) != 0 || !S_ISDIR(ds.st_mode)) return kFileNotFound;
  G().scratchDirs.emplace_back(ds.st_dev, ds.st_ino);
  for (Folder* fo : G().folders) fo->scratch = fo->scratch || (fo->dev == ds.st_dev && fo->ino == ds.st_ino);
  return kOk;
}

int16_t NxFaultSet(const char* name, int16_t kind, int32_t nth, int16_t status) {
  Lock lock(G().mu);
  if ((kind != kFaultWrite && kind != kFaultCommit && kind != kFaultRead) || nth < 1) return kInvalidOperation;
  Global::Fault& fa = G().fault;
  fa.on = true;
  fa.name = name ? name : "";
  fa.kind = kind;
  fa.nth = nth;
  fa.seen = 0;
  fa.status = status;
  return kOk;
}

void NxFaultClear() {
  Lock lock(G().mu);
  G().fault = Global::Fault{};
}
