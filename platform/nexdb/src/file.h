// File-level services shared by the operations.
#pragma once
#include <string>

#include "engine.h"

namespace nx::detail {

inline constexpr int64_t kReadHoldMs = 50;      // longest a read snapshot is kept
inline constexpr int64_t kLockWaitMs = 3000;    // wait biases give up after this
inline constexpr int kLockPollUs = 10000;
inline constexpr int64_t kOpenModeLockOffset = 0;
inline constexpr int64_t kRecordLockBase = 4096;

std::string LockPath(const std::string& path);
// The header promises more pages than the file has, and no log holds them.
bool CutShort(sqlite3* db, const std::string& path);
bool OfdLock(int fd, int64_t offset, short type);

int Prepare(sqlite3* db, const std::string& sql, sqlite3_stmt** st);
void RegisterKeyFunction(sqlite3* db, const Meta* meta);
int16_t LoadMeta(sqlite3* db, Meta& meta);
int16_t PrepareStatements(File* f);
void FinalizeStatements(File* f);
int16_t CheckSchema(File* f);
sqlite3_stmt* UpdateStatement(File* f, const std::string& mask);

void ResetCursors(File* f);
void EndRead(File* f);
void MaybeExpire(File* f, int64_t now);
void Sweep();
int16_t BeginRead(File* f);
int16_t BeginWrite(File* f);
int16_t EndWrite(File* f, bool ok);

int16_t AcquireRecordLock(File* f, int64_t pos, bool wait);
void ReleaseRecordLock(File* f, int64_t pos);
bool HeldByProcess(File* f, int64_t pos);
// Another process holds the record's lock.
bool LockedElsewhere(File* f, int64_t pos);

}  // namespace nx::detail
