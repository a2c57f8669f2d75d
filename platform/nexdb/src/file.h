// Folder- and file-level services shared by the operations.
#pragma once
#include <cstring>
#include <string>

#include "engine.h"

namespace nx::detail {

inline constexpr int64_t kReadHoldMs = 50;      // longest a read snapshot is kept
inline constexpr int64_t kLockWaitMs = 3000;    // wait biases give up after this
inline constexpr int kLockPollUs = 10000;
inline constexpr int64_t kRecordLockBase = 4096;
inline constexpr int kFileLockShift = 33;       // each file's lock range: id << 33
// A folder connection's page cache: kCacheKiB at first, grown with the
// database it reads through the cache up to kGrownCacheKiB (a larger one is
// read through the memory map); a transaction that writes many records gets
// the large one until it ends.
inline constexpr int kCacheKiB = 4096;
inline constexpr int kGrownCacheKiB = 65536;
inline constexpr int kBulkCacheKiB = 65536;
// The cache for a database of this size read through it; 0 when the map
// should read it.
inline int CacheKiBFor(int64_t databaseBytes) {
  const int64_t want = databaseBytes / 1024 * 5 / 4;  // room to grow before the next step
  if (want > kGrownCacheKiB) return 0;
  int kib = kCacheKiB;
  while (kib < want) kib *= 2;
  return kib;
}
// The memory map of a folder's database, for one the cache cannot hold.
inline constexpr int64_t kMmapBytes = int64_t(1) << 30;
inline constexpr int64_t kBulkWrites = 1000;  // records written in one transaction

// Where a data file's open-mode lock and its record locks sit on the folder's
// database file, past the bytes SQLite locks.
inline int64_t ModeLockOffset(int64_t fileId) { return fileId << kFileLockShift; }
inline int64_t RecordLockOffset(int64_t fileId, int64_t pos) { return (fileId << kFileLockShift) + kRecordLockBase + pos; }

// The header promises more pages than the file has, and no log holds them.
bool CutShort(sqlite3* db, const std::string& path);
// Names handed out one after another, each NUL-terminated, as far as the
// caller's buffer allows.
struct NameList {
  char* names;
  int32_t size;
  int32_t used = 0, count = 0;
  bool shortBuf = false;
  void Add(const char* name) {
    int32_t len = int32_t(std::strlen(name)) + 1;
    if (names && used + len <= size) {
      std::memcpy(names + used, name, len);
      used += len;
    } else {
      shortBuf = true;
    }
    ++count;
  }
};

// Damage this process met since it started (a damaged page read, a check
// that failed): a folder closed after any is not marked sound.
void NoteDamage();
uint64_t DamageNoted();
// The status of a folder database that SQLite would not read (rc): damaged
// when it starts as a database does, permission denied when its folder may
// not be written for the files reading needs beside it, else not ours (30).
int16_t UnreadableDatabase(const std::string& path, int rc);
// How a database the process may not write is opened for reading: without
// a log beside it nobody writes it, so it is read as it stands (no files are
// made beside it); with one, as a plain read-only open.
std::string ReadOnlyUri(const std::string& path);
// A database cut inside its first page: SQLite reads it as an empty one.
bool CutBeforeItsFirstPage(const std::string& path);
// The database's own check of table (null: the whole database) and its
// keys: 0, or kFileDamaged when a page fails it.
int16_t QuickCheck(sqlite3* db, const char* table);
// The check a folder's database passes before it is used. A database up to
// kWholeCheckBytes is checked whole (about 1 ms a megabyte); a larger one
// only in what every open reads anyway: its length against its header and
// its schema and catalog pages. Damage elsewhere is met by the read that
// reaches it and by a whole check (NxVerifyFolder).
inline constexpr int64_t kWholeCheckBytes = int64_t(32) << 20;
int16_t OpenCheck(sqlite3* db, const std::string& path);
// Where a failed open check lies: kOk with the catalog ids of the data files
// whose tables (or their keys) fail it, when the schema, the catalog and
// every other table are sound; else kFileDamaged. *outside is true when no
// table fails at all (pages that belong to none, as a repair killed before
// it gave them back leaves).
int16_t DamagedFiles(sqlite3* db, std::vector<int64_t>* ids, bool* outside);
// The file's table failed its folder's open check.
bool Damaged(const File* f);
// Takes a data file's table t whose pages cannot be freed (a drop fails on
// them) out of the schema, inside the folder's write transaction; its pages
// are given back by a VACUUM after the commit.
int16_t UnlinkTable(Folder* fo, const std::string& t);
bool OfdLock(int fd, int64_t offset, short type);

int Prepare(sqlite3* db, const std::string& sql, sqlite3_stmt** st);
// nx_key(k, data): the encoded key k of a record, for fills and checks. With
// meta null the function reads the keys set through KeyFunctionMeta.
void RegisterKeyFunction(sqlite3* db, const Meta* meta);
void KeyFunctionMeta(const Meta* meta);
// Keys of catalog entry id; *gen receives the entry's key generation.
int16_t LoadMeta(sqlite3* db, int64_t id, Meta& meta, int64_t* gen);
// The same through the folder's prepared catalog read.
int16_t LoadMeta(Folder* fo, int64_t id, Meta& meta, int64_t* gen);
// Drops the file's statements after its keys changed: each is prepared again
// at its first use (most opens only read by key and need none of them).
int16_t PrepareStatements(File* f);
enum class FileSql { ByPos, SeqGet, SeqSet, Insert, Del, Count };
// The file's statement, prepared at its first use; a failure gives the status
// an open that prepared it would have given.
int16_t FileStatement(File* f, FileSql which, sqlite3_stmt** out);
// The read of autoincrement key key's greatest value.
int16_t MaxKeyStatement(File* f, size_t key, sqlite3_stmt** out);
void FinalizeStatements(File* f);
// Finalizes and frees the folder's closed files (before its connection closes).
void DropClosedFiles(Folder* fo);
int16_t PrepareFolderStatements(Folder* fo);
void FinalizeFolderStatements(Folder* fo);
int16_t CheckSchema(Folder* fo);
// The catalog's key generation of file id, or -1 when it has no entry.
int16_t CatalogGenOf(Folder* fo, int64_t id, int64_t* gen);
sqlite3_stmt* UpdateStatement(File* f, const std::string& mask);
sqlite3_stmt* VersionedUpdateStatement(File* f);
std::string TableOf(int64_t id);
std::string KeyIndexSql(const std::string& table, const KeyDef& k);
std::string CreateTableSql(const std::string& table, const Meta& m);
// The catalog entry of a new data file (kFileExists when the name is taken).
int16_t InsertCatalog(Folder* fo, const std::string& name, const Meta& m);

void EndRead(Folder* fo);
// At a wait for a key: a log past a quarter of its checkpoint length moves
// into the database now, not in a later save.
void IdleCheckpoint(Folder* fo);
void EndBatchReads(Folder* fo);
void MaybeExpire(Folder* fo, int64_t now);
void Sweep();
int16_t BeginRead(Folder* fo);
// The read snapshot is the newest state: nobody committed since it began.
// False when that cannot be told.
bool SnapshotIsNewest(Folder* fo);
// NxChangeStamp of an open data file: the folder's data version (other
// connections' commits) with the file's own change mark; an older read
// snapshot ends first. 0 when it cannot be told (no log, or a commit
// writing its header while it is read).
uint64_t FileStamp(File* f);
// This process writes f, takes it up, or takes back what it wrote (null f:
// every open file of fo): its stamp moves.
void NoteChange(File* f);
void NoteChanges(Folder* fo);
// Starts (or joins) the write transaction of the folder; 37 when a user
// transaction already writes product data in another folder.
int16_t BeginWrite(Folder* fo);
// Commits or rolls back a write that is not part of a user transaction.
int16_t EndWrite(Folder* fo, bool ok);
// Commits (or rolls back) the folder's write transaction, whatever started it.
int16_t FinishWrite(Folder* fo, bool commit);
// ops.cpp: positions known in write transaction serial stay known for later
// ones once it commits. The version is read inside it, before the commit
// (0 when none is known); after it, another station's commit could be in.
uint64_t CarryVersion(Folder* fo, uint64_t serial);
void CarrySequences(Folder* fo, uint64_t serial, uint64_t version);
// A record written in the running write transaction: many give it the large cache.
void CountWrite(Folder* fo);
// The commit fault of the test seam for a folder's transaction, or 0.
int16_t CommitFault(Folder* fo);
// The test seam for one write, commit or read (kind) of the named file, or 0.
int16_t SeamFault(int16_t kind, const std::string& name);
void ReleaseHeldLocks(Folder* fo);
// After a rollback: the positions the transaction handed out stay used.
void KeepIssuedPositions(Folder* fo);
// The same inside a transaction that goes on (after a rollback to a savepoint).
int16_t KeepIssuedPositionsHere(Folder* fo);
// Savepoint statements of the user transaction on one folder's connection.
int16_t SavepointExec(Folder* fo, const char* verb, int level);

int16_t AcquireRecordLock(File* f, int64_t pos, bool wait);
void ReleaseRecordLock(File* f, int64_t pos);
bool HeldByProcess(File* f, int64_t pos);
// The record locks let go inside the write transaction that just ended.
void ReleaseLateLocks(Folder* fo);
// The unlock of every record lock of a closing file.
void ReleaseFileLocks(File* f);
// Another process holds the record's lock.
bool LockedElsewhere(File* f, int64_t pos);

// ---- folders (folder.cpp) ----
// The folder's descriptor for record locks taken inside a write transaction
// (opened once, kept while the connection is); lockFd when none can be had.
int TxnLockFd(Folder* fo);
// Splits a data-file path into its folder and its name; false when the name is empty or reserved.
bool SplitDataPath(const std::string& path, std::string* dir, std::string* name);
// The folder's database, connected once per process. create makes a missing
// database; without it a folder that has none gives 12.
int16_t FolderFor(const std::string& dir, bool create, Folder** out);
// Closes the folder's connection when nothing of it is open or running.
void ReleaseFolderIfIdle(Folder* fo);
// Catalog id of a data file by name (any letter case); 0 when missing.
int16_t CatalogLookup(Folder* fo, const std::string& name, int64_t* id, std::string* stored);
// Something that is not one of our data files has this name in the folder.
bool PlainFileNamed(const std::string& dir, const std::string& name);
// A handle of this process or another has the file open: 85. Otherwise the
// file's open-mode lock is taken and held until the folder's write ends (a
// file this process closed inside the running transaction is closed now).
int16_t HoldUnopened(Folder* fo, int64_t id);
File* OpenFileOf(Folder* fo, int64_t id);
// Removes a data file's table, its keys, positions and catalog entry, inside
// the folder's write transaction (a damaged table leaves the schema).
int16_t DropTable(Folder* fo, int64_t id);
// Gives up the file's locks and keeps it, prepared, among the closed files.
void CloseFile(File* f);

}  // namespace nx::detail
