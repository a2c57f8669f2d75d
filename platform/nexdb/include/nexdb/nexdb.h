// The record manager: keyed record files. Every data file of one folder is a
// set of tables in that folder's one SQLite database (kFolderDatabase); a
// caller still names a data file by its path, "FOLDER/ZORACCT.DB", and the
// name is matched case-insensitively inside the folder's database.
//
// Handles are 16-bit and process-wide. Every call returns a status from
// nexdb/status.h (0 = success) and never throws. Buffers belong to the caller.
// Reads and writes act on the handle's key path and lock bias, set through
// NxSetDefaults; the current record of a handle is what update, delete,
// get-next and get-previous work from.
#pragma once
#include <cstdint>

#include "nexdb/status.h"

// The record manager exports only the calls marked with this; everything else
// stays inside the library.
#define NEXDB_EXPORT __attribute__((visibility("default")))

namespace nx {

// Operation codes of NxRead / NxWrite / NxPosition / NxUnlock.
inline constexpr int16_t kOpInsert = 2;
inline constexpr int16_t kOpUpdate = 3;
inline constexpr int16_t kOpDelete = 4;
inline constexpr int16_t kOpGetEqual = 5;
inline constexpr int16_t kOpGetNext = 6;
inline constexpr int16_t kOpGetPrevious = 7;
inline constexpr int16_t kOpGetGreaterOrEqual = 9;
inline constexpr int16_t kOpGetLessThan = 10;
inline constexpr int16_t kOpGetFirst = 12;
inline constexpr int16_t kOpGetLast = 13;
inline constexpr int16_t kOpGetPosition = 23;   // NxPosition: store the current position
inline constexpr int16_t kOpGetDirect = 23;     // NxRead: position in the key buffer
inline constexpr int16_t kOpStepNext = 24;
inline constexpr int16_t kOpStepFirst = 33;
inline constexpr int16_t kOpRestorePosition = 0;  // NxPosition: make that record current
inline constexpr int16_t kOpUnlockSingle = 27;
inline constexpr int16_t kOpUnlockOne = -1;     // one multiple lock, at a position
inline constexpr int16_t kOpUnlockAll = -2;

// Lock biases, added to a read operation (or set as the handle's default).
inline constexpr int16_t kLockSingleWait = 100;
inline constexpr int16_t kLockSingleNoWait = 200;
inline constexpr int16_t kLockMultipleWait = 300;
inline constexpr int16_t kLockMultipleNoWait = 400;

// Open modes.
inline constexpr int16_t kModeNormal = 0;
inline constexpr int16_t kModeNormalAlt = -100;
inline constexpr int16_t kModeAccelerated = 256;
inline constexpr int16_t kModeReadOnly = 512;
inline constexpr int16_t kModeExclusive = 1024;  // other processes get 85

// File flags (NxFileSpec::flags).
inline constexpr int16_t kFileVariableLength = 0x0001;

// Key-segment flags (NxKeySpec::flags).
inline constexpr int16_t kKeyDuplicates = 0x0001;
inline constexpr int16_t kKeyModifiable = 0x0002;
inline constexpr int16_t kKeyBinary = 0x0004;        // unsigned binary without an extended type
inline constexpr int16_t kKeySegmented = 0x0010;     // another segment of the same key follows
inline constexpr int16_t kKeyAltCollating = 0x0020;
inline constexpr int16_t kKeyDescending = 0x0040;
inline constexpr int16_t kKeySupplemental = 0x0080;
inline constexpr int16_t kKeyExtendedType = 0x0100;  // NxKeySpec::type is meaningful
inline constexpr int16_t kKeyCaseInsensitive = 0x0400;
// On a key's first segment: the key's index holds whole records, so that a
// walk by it reads in its own order (more space and writes; for the keys
// long walks take).
inline constexpr int16_t kKeyWalked = 0x0800;

// Extended key types (NxKeySpec::type).
inline constexpr uint8_t kTypeString = 0;
inline constexpr uint8_t kTypeInteger = 1;        // signed, 1/2/4/8 bytes, little-endian
inline constexpr uint8_t kTypeFloat = 2;          // IEEE 4/8 bytes
inline constexpr uint8_t kTypeZString = 11;
inline constexpr uint8_t kTypeUnsignedBinary = 14;  // 1/2/4/8 bytes, little-endian
inline constexpr uint8_t kTypeAutoIncrement = 15;   // signed 2/4 bytes; 0 is filled on insert

inline constexpr int kPathBlockSize = 872;
inline constexpr int kCollatingSequenceSize = 265;  // 0xAC, 8-byte name, 256-byte table
inline constexpr int kMaxKeyLength = 255;

// The database that holds a folder's data files, and the lock file beside it
// that carries record and open-mode locks across processes.
inline constexpr const char* kFolderDatabase = "nexdb.sqlite";
inline constexpr const char* kFolderLockFile = "nexdb.lock";

// Faults a test can make the record manager raise (NxFaultSet).
inline constexpr int16_t kFaultWrite = 0;    // an insert, update or delete
inline constexpr int16_t kFaultCommit = 1;   // the commit of a write or a transaction
inline constexpr int16_t kFaultRead = 2;     // a read of a record (NxRead)
inline constexpr int16_t kFaultKill = -9;    // as a status: the process kills itself there

#pragma pack(push, 1)
// File specification of create and statistics. On create, recordCount is
// ignored; statistics fill it.
struct NxFileSpec {
  int16_t recordLength;   // fixed part of the record
  int16_t pageSize;       // 512..16384, a multiple of 512
  int16_t keyCount;
  int32_t recordCount;
  int16_t flags;
  uint8_t duplicatePointers;
  uint8_t reserved;
  int16_t preallocation;
};
static_assert(sizeof(NxFileSpec) == 16);

// One key segment. Position counts from 1.
struct NxKeySpec {
  int16_t position;
  int16_t length;
  int16_t flags;
  int32_t uniqueValues;   // statistics only
  uint8_t type;
  uint8_t nullValue;
  int16_t reserved;
  uint8_t keyNumber;      // statistics: the key this segment belongs to
  uint8_t acsNumber;
};
static_assert(sizeof(NxKeySpec) == 16);
#pragma pack(pop)

}  // namespace nx

// Open a file. mode is one of the open modes; reserved is 0. A file that is
// missing gives 12; a file that is not ours (foreign, empty) 30; a folder
// database that is cut short, or whose schema or catalog fail its check,
// kFileDamaged, as does a data file whose own table failed it (NxDamagedFiles);
// a folder database of a newer format than this build's kNewerFormat.
NEXDB_EXPORT int16_t NxOpen(int16_t* handle, const char* path, int16_t mode, int16_t reserved = 0);
NEXDB_EXPORT int16_t NxClose(int16_t handle);

// Read with operation op (plus a lock bias) on the handle's key path.
// keyBuf: in, the key value for get-equal/greater/less; out, the raw key bytes
// of the record read. For get-direct (23) it holds the 4-byte position and is
// never written. dataLen 0 means the record length; a record longer than
// dataLen gives 22 with the first dataLen bytes.
NEXDB_EXPORT int16_t NxRead(int16_t op, int16_t handle, void* keyBuf, void* data, int32_t dataLen);

// Insert (2), update (3) or delete (4) the current record. keyBuf may be null;
// when given it receives the key on the handle's key path. An autoincrement
// key of 0 is filled on insert and written back into data.
NEXDB_EXPORT int16_t NxWrite(int16_t op, int16_t handle, void* keyBuf, void* data, int32_t dataLen);

// 23: store the current record's position; 0: make the record at *position
// current again on the handle's key path.
NEXDB_EXPORT int16_t NxPosition(int16_t op, int16_t handle, uint32_t* position);

// Key path and lock bias of later reads. -1 keeps a value.
NEXDB_EXPORT int16_t NxGetDefaults(int16_t handle, int16_t* keyPath, int16_t* lockBias);
NEXDB_EXPORT int16_t NxSetDefaults(int16_t handle, int16_t keyPath, int16_t lockBias);

// -2 all locks of the handle, -1 the multiple lock at position, 27 the single lock.
NEXDB_EXPORT int16_t NxUnlock(int16_t op, int16_t handle, uint32_t position);

// Number of records, or -1 for an invalid handle.
NEXDB_EXPORT int32_t NxRecordCount(int16_t handle);

// Create a file from a 16-byte file specification and keySpecBytes bytes of
// 16-byte key segments. An existing file is kept and gives 59 unless
// overwrite is 1. Keys with the alternate-collating flag use the 265-byte
// sequence that follows the segments (it starts with 0xAC), or the record
// manager's own (NxCollatingSequence) when none follows.
NEXDB_EXPORT int16_t NxCreate(const char* path, const void* fileSpec, const void* keySpecs,
                              int16_t keySpecBytes, int16_t overwrite = 0);
// Fills the caller's 265-byte buffer with the record manager's alternate
// collating sequence: letters without regard to case.
NEXDB_EXPORT int16_t NxCollatingSequence(void* acs);

// Add a supplemental key (its segments in keySpecs, optionally followed by a
// collating sequence): it becomes the handle's key path, and *keyNumber (may
// be null) receives its number. Or drop the supplemental key that is the
// handle's current key path. Key numbers never change when another key is
// dropped: a dropped number reads as 6 until it is given again.
NEXDB_EXPORT int16_t NxSupIndexCreate(int16_t handle, int16_t specLength, const void* keySpecs,
                                      int16_t* keyNumber = nullptr);
NEXDB_EXPORT int16_t NxSupIndexDrop(int16_t handle);

// A temporary key that belongs to the handle alone: built like a
// supplemental key (always with duplicates) and made the handle's key path,
// numbered kTempKeyNumber. No other handle or process sees it, no other key
// changes number, a read-only handle may make one, and closing the handle (or
// the process ending in any way) leaves nothing of it in the file. Records
// this process writes while it exists are kept in its order; of other
// processes' changes since it was made it sees deletions only. One per
// handle: a second gives 26. Drop gives 6 when the handle has none;
// NxSupIndexDrop drops it too while it is the key path, and NxKeyDef
// describes it under its number.
namespace nx {
inline constexpr int16_t kTempKeyNumber = 250;
}  // namespace nx
NEXDB_EXPORT int16_t NxTempIndexCreate(int16_t handle, int16_t specLength, const void* keySpecs,
                                       int16_t* keyNumber = nullptr);
NEXDB_EXPORT int16_t NxTempIndexDrop(int16_t handle);

// Statistics in the classic record manager's layout: the file specification (record count at
// byte 6), every key segment, then the collating sequence when a key uses one.
// *returnedLength receives the length written (22 when bufferLength is short).
NEXDB_EXPORT int16_t NxStat(int16_t handle, void* buffer, uint16_t bufferLength, uint16_t* returnedLength);

// The segments of one key into buffer (room for up to 24 segments); returns the
// segment count through *segments (0 when the file has no such key).
NEXDB_EXPORT int16_t NxKeyDef(int16_t handle, void* buffer, int16_t keyNumber, int16_t* segments);

// The 872-byte path block: stored for the process, handed back unchanged.
NEXDB_EXPORT int16_t NxSetPathBlock(const void* block);
NEXDB_EXPORT int16_t NxGetPathBlock(void* block);

// Pause before retrying a locked record (units of 100 ms).
NEXDB_EXPORT int16_t NxRetryWait(int16_t units);

NEXDB_EXPORT int16_t NxVersion(int16_t* major, int16_t* minor, char* kind);

// Data length of the record last read on the handle.
NEXDB_EXPORT int32_t NxLastLength(int16_t handle);

// A value that stays the same only while no record of the handle's file can
// have changed: another station's commit (to any file of the folder), and
// this process's write of the file or a rollback, each give another. What the caller read after
// taking it may be kept while it stands. 0 (with kOk) when the folder's
// engine cannot tell cheaply: keep nothing then.
NEXDB_EXPORT int16_t NxChangeStamp(int16_t handle, uint64_t* stamp);

// The program is about to wait (for a key): the read snapshots kept between
// calls end now, so that no file's log is held back while nobody reads.
NEXDB_EXPORT int16_t NxIdle();

// All-or-nothing changes. Every file of one folder writes into one SQLite
// transaction, so a killed process, a power cut or a failed commit leaves all
// of them with the change or none. Files of other folders join only when
// their folder is a scratch folder (NxFolderScratch): their work is committed
// after the main folder's and is not part of the promise. A write to a second
// folder holding product data inside one transaction gives 37 and changes
// nothing there. Creating files joins the transaction as well, so a set of
// files created between begin and end appears whole or not at all.
// Durability: a commit survives a killed process; after a power cut the last
// commits may be missing, but every file is whole and agrees with the others.
NEXDB_EXPORT int16_t NxBegin();
NEXDB_EXPORT int16_t NxEnd();
NEXDB_EXPORT int16_t NxAbort();
// Savepoints inside a transaction, nested: a rollback undoes every write
// made since the innermost savepoint, in every folder of the transaction
// (also one that joined it after the savepoint), and ends that savepoint;
// the transaction goes on with what came before it. A release keeps the
// writes as part of the enclosing savepoint or transaction. Positions given
// out to records rolled back are not given again. NxEnd and NxAbort end every
// savepoint. 39 outside a transaction; 1 for a release or rollback with no
// savepoint open.
NEXDB_EXPORT int16_t NxSavepoint();
NEXDB_EXPORT int16_t NxSavepointRelease();
NEXDB_EXPORT int16_t NxSavepointRollback();
// 1 while this process has a transaction begun (NxBegin) and not yet ended,
// else 0. Its writes hold every other station's saves to the folder, so the
// screens ask this before they wait for a key.
NEXDB_EXPORT int16_t NxInWriteTransaction();

// A folder whose files are scratch work: they may join another folder's
// transaction (see above).
NEXDB_EXPORT int16_t NxFolderScratch(const char* folder);

// Whole-file check: 0 when the file and every key agree, else a status
// (kFileDamaged when its pages or keys fail the check).
NEXDB_EXPORT int16_t NxVerify(const char* path);

// Whole check of a folder's database, also when it is too damaged to open:
// 0 when sound; kFileDamaged when it is not, with the data files the damage
// touches in names (each NUL-terminated, *count of them; none when even the
// catalog cannot be read; 22 when size is short). 12 when the folder has no
// database, 30 when it is another program's. Opening checks a database only
// as far as stays quick on a large one (a small one whole): this checks
// every page.
NEXDB_EXPORT int16_t NxVerifyFolder(const char* folder, char* names, int32_t size, int32_t* count);

// The data files of a folder whose tables failed the check its database
// passes when a process first opens it (each NUL-terminated, *count of them;
// 22 when size is short). The folder opens all the same; such a file opens
// only to be read (mode 512, for what can be read of it), any other open
// gives kFileDamaged, and deleting it (as a recovery replaces it) frees its
// pages. None for a folder on a server, whose pages are the server's.
NEXDB_EXPORT int16_t NxDamagedFiles(const char* folder, char* names, int32_t size, int32_t* count);

// ---- Data files as a whole ----------------------------------------------
// Each works on the folder's database, never on the folder's plain files.

// 0 when the data file exists; 12 when it does not; 30 when the name is a
// plain file in the folder that is not one of ours.
NEXDB_EXPORT int16_t NxExists(const char* path);

// Removes a data file. 12 when missing; 85 when any handle (of this process
// or another) has it open. Inside a transaction the removal is part of it,
// and a file whose last handle this process closed inside it counts as
// closed: a file rebuilt under a work name can take its place (delete, then
// rename) in the transaction that read and wrote both.
NEXDB_EXPORT int16_t NxDelete(const char* path);

// Gives a data file another name; to may be in another folder (copied, then
// removed). 59 when to exists; 85 when from is open; 12 when from is missing.
NEXDB_EXPORT int16_t NxRename(const char* from, const char* to);

// Copies a data file whole, as one consistent state even while others write.
// An existing target gives 59 unless overwrite is 1 (then 85 if it is open).
NEXDB_EXPORT int16_t NxCopy(const char* from, const char* to, int16_t overwrite = 0);

// Bytes the file takes in its folder's database, and its record count.
NEXDB_EXPORT int16_t NxFileSize(const char* path, int64_t* bytes, int32_t* records);

// The data files of a folder, their names as created, sorted. *count receives
// how many; names gets them one after another, each NUL-terminated, as far as
// size allows (22 when it is short). 12 when the folder has no database.
NEXDB_EXPORT int16_t NxListFiles(const char* folder, char* names, int32_t size, int32_t* count);

// A folder's marks: names the program keeps beside its data files, in the
// folder's own database, so a copy of the database carries them and a folder
// made anew has none. Any data file created in the folder, copied or moved
// into it, or renamed, drops them all. kMarkGet: 0 when set, kKeyNotFound
// when not; kMarkSet and kMarkClear write inside the running transaction
// (joining it, the folder's write lock taken at once) or alone. A folder on
// a database server keeps none: kInvalidOperation.
namespace nx {
inline constexpr int16_t kMarkGet = 0;
inline constexpr int16_t kMarkSet = 1;
inline constexpr int16_t kMarkClear = 2;
}  // namespace nx
NEXDB_EXPORT int16_t NxFolderMark(const char* folder, const char* name, int16_t op);

// ---- Folders on a database server ----------------------------------------
// A company folder holding this link file keeps its data files in a database
// of a PostgreSQL server, so that stations on several machines share it. The
// file is one line "service=NAME dbname=NAME": a service of the client
// library's service file (host, port, TLS; passwords in its password file,
// never here) and the company's database. Any other content gives 11. Every
// call above works the same on such a folder; a lost connection fails the
// call with 2 and takes back the running transaction whole, and the next
// call connects again (locks held before are gone). Copies and moves to,
// from and within such a folder keep positions as in a folder, each whole;
// a copy onto a server leaves the file's supplemental keys out.
// A supplemental key there belongs to the handle that makes it, as a
// temporary key does: numbered above the file's keys, shown by NxStat and
// NxKeyDef of that handle only, with the records as they stood when it was
// made and the writes of this process since (other stations' deletions show,
// their new records do not); it goes with its handle.
namespace nx {
inline constexpr const char* kServerLinkFile = "NXSERVER";
}  // namespace nx
// Round trips this process made to the server of folder so far; 0 for a
// folder with a database of its own.
NEXDB_EXPORT int16_t NxServerRoundTrips(const char* folder, uint64_t* trips);
// The last failure a server gave this process, naming the server, into buf
// (NUL-terminated, cut to size); empty when there was none.
NEXDB_EXPORT int16_t NxServerMessage(char* buf, int32_t size);
// Makes the database the folder's link file names, on its server, as a copy
// of the server's company template (the empty catalogue; the database
// "vantrel_template", or the one the environment's NX_SERVER_TEMPLATE names,
// made on the first need), so that the company's data files can be created
// in the folder. The service's maintenance database "postgres" takes the
// creation. kOk too when the database is there and holds no data file. 59
// when it holds a company's files, 30 when another program's tables: never
// written over. 11 for a link file that says anything else, or that names
// one of the server's own databases; 12 when the folder holds no link file;
// 94 when the server does not let this role create databases; 2 when it
// cannot be reached (NxServerMessage says why).
NEXDB_EXPORT int16_t NxServerCreateCompany(const char* folder);

// ---- Test seam ----------------------------------------------------------
// The nth (from 1) write, commit or read (kind) touching file name (any letter
// case; null for every file) fails with status, or with kFaultKill kills the
// process right there. A failed commit rolls back. One fault at a time;
// NxFaultClear removes it.
NEXDB_EXPORT int16_t NxFaultSet(const char* name, int16_t kind, int32_t nth, int16_t status);
NEXDB_EXPORT void NxFaultClear();

// Record object: a handle with its own record and key buffers.
struct NxRecord;
NEXDB_EXPORT NxRecord* NxRecordCreate(int32_t recordLength, int16_t keyLength);
NEXDB_EXPORT int16_t NxRecordOpen(NxRecord* rec, int16_t mode, const char* path);
NEXDB_EXPORT int16_t NxRecordClose(NxRecord* rec);
NEXDB_EXPORT void NxRecordFree(NxRecord* rec);
NEXDB_EXPORT int16_t NxRecordInsert(NxRecord* rec);
NEXDB_EXPORT int16_t NxRecordRead(NxRecord* rec, int16_t op, int16_t keyNumber);
NEXDB_EXPORT int16_t NxRecordHandle(const NxRecord* rec);
NEXDB_EXPORT void* NxRecordData(NxRecord* rec);
NEXDB_EXPORT void* NxRecordKey(NxRecord* rec);
