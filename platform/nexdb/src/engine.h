// Open files, handles and the process-wide state of the record manager.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "internal.h"

namespace nx::detail {

enum class Txn : uint8_t { None, Read, Write, User };

// Cursor kinds: the direction and whether the bound value itself qualifies.
enum CursorKind { kGt = 0, kGe = 1, kLt = 2, kLe = 3 };

struct File;
struct Checkpointer;

// One folder's database open in this process: one SQLite connection and one
// read snapshot shared by every data file of the folder, one lock descriptor.
struct Folder {
  dev_t dev = 0;
  ino_t ino = 0;
  std::string dir;          // as first named, without a trailing '/'
  ino_t dbIno = 0;          // the database file the connection has open
  // Found sound at connect, may be written, and small enough to be checked
  // whole: the last connection's close marks it sound for the next open.
  bool markAtClose = false;
  // The stat key of a mark with a digest the open found standing and left
  // (the file was written within the second); empty when none.
  std::string digestMarkKey;
  uint64_t damageAtConnect = 0;  // DamageNoted() then
  int64_t idleSince = 0;    // nothing of the folder open since then
  sqlite3* db = nullptr;
  bool dbReadOnly = false;
  bool packBlanks = false;  // its format allows runs of blanks packed
  bool scratch = false;     // may join another folder's transaction
  int lockFd = -1;
  bool lockFdWritable = false;
  // Record locks taken inside a write transaction sit on a description of
  // their own: those let go before the transaction ends stay held until it
  // ends (nothing it wrote is committed before), and then go in one call.
  int txnLockFd = -1;  // -2: none could be had, lockFd serves
  bool txnLocksLate = false;  // one was let go inside the running write transaction

  int64_t schemaVersion = -1;
  uint64_t gen = 0;         // bumps on every write through this connection
  uint64_t writeSerial = 0; // bumps when a write transaction begins or ends, or rolls back to a savepoint
  Txn txn = Txn::None;
  int64_t readStart = 0;
  // The header of the log's index as it stood just before the read snapshot
  // began (when readHeaderKnown): while it stands unchanged nobody has
  // committed since, and the snapshot shows the latest commit.
  bool logIndexed = false;   // a log in WAL mode this connection may write
  bool logOpened = false;    // a read has opened the log's index
  void volatile* logRegion = nullptr;  // the index's first region once mapped: it stays while the connection does
  bool readHeaderKnown = false;
  uint8_t readHeader[48] = {};
  int64_t txnWrites = 0;    // records written by the running write transaction
  bool bulkCache = false;   // the large page cache is set for it
  // Read through the page cache, not the map, while the database fits it.
  bool readThroughCache = false;
  int cacheKiB = 0;  // the cache while no bulk write has the large one (set at open)
  // Frames in the log after the last commit, and the count at which a
  // commit moves them into the database; a wait for a key does it sooner.
  int logFrames = 0;
  int checkpointFrames = 0;
  Checkpointer* checkpointer = nullptr;  // started when the log first gets that long
  int64_t pageBytes = 4096;
  // Data files whose tables failed the open check: they open only to be read.
  std::vector<int64_t> damaged;
  // A damaged table left the schema in the running write: its pages are
  // given back (VACUUM) once that commits.
  bool vacuumOwed = false;

  // Statements of the engine's read batches, stepped inside the read
  // snapshot: the snapshot ends with them (EndBatchReads resets them and
  // bumps batchResets, so a batch knows its statement was reset).
  std::vector<sqlite3_stmt*> batchReads;
  uint64_t batchResets = 0;

  std::vector<File*> files;  // open data files of this folder
  // Data files closed lately, their statements still prepared: a reopen in
  // this process takes them back when its keys are the same.
  std::vector<File*> closedFiles;
  // Descriptors of the database holding a file's open-mode lock exclusively
  // while a delete, rename or replace waits for its transaction to end, and
  // those free for the next such hold.
  std::vector<int> heldLocks;
  std::vector<int> spareLockFds;
  std::vector<int64_t> heldIds;  // the files they hold, in step
  std::vector<std::string> touched;  // names written in the running write or transaction
  // Highest position each table handed out in the running transaction: an
  // abort must not give them again.
  std::unordered_map<std::string, int64_t> issued;

  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* beginImmediate = nullptr;
  sqlite3_stmt* upgrade = nullptr;  // a write that changes nothing: takes the write lock
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* schemaVer = nullptr;
  sqlite3_stmt* dataVersion = nullptr;  // changes with other connections' commits only
  sqlite3_stmt* pageCount = nullptr;    // the database's pages, the log's included
  // The data version read last for NxChangeStamp, and the log's index header
  // it stood at: while the header stands, nobody has committed since.
  bool stampKnown = false;
  uint8_t stampHeader[48] = {};
  uint64_t stampVersion = 0;
  sqlite3_stmt* catalogGen = nullptr;  // gen of one file by id
  // An open reads the catalog twice; preparing each read anew cost more than it.
  sqlite3_stmt* catalogByName = nullptr;  // id and name of one file by name
  sqlite3_stmt* catalogMeta = nullptr;    // keys and gen of one file by id
};

// One data file open in this process: its tables in the folder's database.
struct File {
  Folder* fo = nullptr;
  sqlite3* db = nullptr;    // the folder's connection
  int64_t id = 0;           // catalog id: records in table d<id>
  std::string name;         // as stored in the catalog
  std::string table;        // "d<id>"
  int opens = 0;              // tables of the engine that have it open
  bool pendingClose = false;  // last one closed inside a transaction
  // Opened again under a lock held for its rename or replace: its own
  // open-mode lock is taken when that lock goes (1 shared, 2 exclusive).
  int8_t modeLockOwed = 0;
  bool modeLocked = false;  // its open-mode lock is on the folder's lockFd

  Meta meta;
  int64_t catalogGen = -1;  // the catalog's gen of the keys loaded
  uint64_t metaGen = 0;     // bumps when the keys change

  std::unordered_map<int64_t, int> lockRefs;  // record position -> holds in this process
  std::unordered_set<int64_t> txnLocks;       // positions locked on the folder's txnLockFd, held or let go late

  // The last position handed out, read once per write transaction: the
  // transaction's write lock keeps it ours until the transaction ends.
  int64_t seqTop = 0;
  uint64_t seqSerial = 0;  // the folder's writeSerial it belongs to; 0: not read
  int64_t seqId = 0;
  uint64_t seqMetaGen = 0;
  // Known when the write transaction that last used it committed: it holds
  // in a later one while no other connection has committed since (the data
  // version read then, plus one; 0: not carried). Our own writes to the
  // file all pass NextSequence, which drops this.
  uint64_t seqCarried = 0;

  // When this process last changed the file or took it up (NoteChange): its
  // share of NxChangeStamp.
  uint64_t changed = 0;

  sqlite3_stmt* byPos = nullptr;
  sqlite3_stmt* seqGet = nullptr;
  sqlite3_stmt* seqSet = nullptr;
  sqlite3_stmt* insert = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> updates;  // by changed-key mask ('0'/'1' per key)
  sqlite3_stmt* del = nullptr;
  sqlite3_stmt* count = nullptr;
  std::vector<sqlite3_stmt*> maxKey;  // per key, autoincrement keys only
  // Idle prepared reads by (path + 1) * 4 + kind, of the keys of readsGen:
  // kept with the file, so a file opened again reads without preparing.
  std::vector<std::vector<sqlite3_stmt*>> reads;
  uint64_t readsGen = 0;
};

// A taken slot of the process-wide handle table (handles live in the
// record-manager layer over the engines).
struct Handle {};

// In static storage, zero before the program runs: only the pages where
// handles land are touched, not 256 KB at every start.
inline Handle* g_handleSlots[32768];
struct HandleTable {
  Handle*& operator[](size_t i) { return g_handleSlots[i]; }
  Handle** begin() { return g_handleSlots; }
  Handle** end() { return g_handleSlots + std::size(g_handleSlots); }
};

struct Global {
  std::recursive_mutex mu;
  HandleTable handles;
  int openHandles = 0;
  int nextId = 1;
  std::vector<Folder*> folders;
  bool userTxn = false;
  Folder* txnFolder = nullptr;  // the product-data folder the user transaction writes
  int savepoints = 0;           // open in the user transaction (NxSavepoint): nx_sp1 .. nx_spN
  uint8_t pathBlock[kPathBlockSize] = {};
  int64_t lastSweep = 0;
  std::vector<std::pair<dev_t, ino_t>> scratchDirs;  // NxFolderScratch
  // A folder looked up once by one call of the layer (an open): the lookups
  // that follow inside that call take its numbers instead of asking again.
  struct FolderSeen {
    bool on = false;
    std::string dir;
    dev_t dev = 0;
    ino_t ino = 0;
  } seen;

  // The test seam (NxFaultSet).
  struct Fault {
    bool on = false;
    std::string name;  // empty: every file
    int16_t kind = 0;
    int32_t nth = 0;
    int32_t seen = 0;
    int16_t status = 0;
  } fault;
};

Global& G();

}  // namespace nx::detail
