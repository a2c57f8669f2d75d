// The record-manager calls over the engine interface: handles, current
// records, read batches, lock counts and the test seam, for folders whose
// data files live on a database server (a link file in the folder) and for
// those in the folder's own database alike. Every exported call comes here.
#pragma once
#include <cstdint>

namespace nx::detail {

// The folder holds a link file.
bool ServerFolder(const char* folder);

int16_t ServerOpen(int16_t* handle, const char* path, int16_t mode);
int16_t ServerClose(int16_t handle);
int16_t ServerRead(int16_t op, int16_t handle, void* keyBuf, void* data, int32_t dataLen);
int16_t ServerWrite(int16_t op, int16_t handle, void* keyBuf, void* data, int32_t dataLen);
int16_t ServerPosition(int16_t op, int16_t handle, uint32_t* position);
int16_t ServerGetDefaults(int16_t handle, int16_t* keyPath, int16_t* lockBias);
int16_t ServerSetDefaults(int16_t handle, int16_t keyPath, int16_t lockBias);
int16_t ServerUnlock(int16_t op, int16_t handle, uint32_t position);
int32_t ServerRecordCount(int16_t handle);
int32_t ServerLastLength(int16_t handle);
int16_t ServerStat(int16_t handle, void* buffer, uint16_t bufferLength, uint16_t* returnedLength);
int16_t ServerKeyDef(int16_t handle, void* buffer, int16_t keyNumber, int16_t* segments);
// Supplemental and temporary keys belong to the handle that makes them.
int16_t ServerSupIndexCreate(int16_t handle, int16_t specLength, const void* keySpecs, int16_t* keyNumber);
int16_t ServerSupIndexDrop(int16_t handle);
int16_t ServerTempIndexCreate(int16_t handle, int16_t specLength, const void* keySpecs, int16_t* keyNumber);
int16_t ServerTempIndexDrop(int16_t handle);

int16_t ServerCreate(const char* path, const struct Meta& meta, bool overwrite);
int16_t ServerExists(const char* path);
int16_t ServerDelete(const char* path);
// A rename within a server folder, or a move between any two folders when
// either is on a server.
int16_t ServerRename(const char* from, const char* to);
// A copy when either folder is on a server.
int16_t ServerCopy(const char* from, const char* to, int16_t overwrite);
int16_t ServerFileSize(const char* path, int64_t* bytes, int32_t* records);
int16_t ServerListFiles(const char* folder, char* names, int32_t size, int32_t* count);
int16_t ServerVerify(const char* path);
int16_t ServerVerifyFolder(const char* folder, char* names, int32_t size, int32_t* count);

// The user transaction's end on the server folder it wrote (kOk when none did).
int16_t ServerEndTransaction(bool commit);
int16_t ServerSavepoint(int level);
int16_t ServerSavepointRelease(int level);
int16_t ServerSavepointRollback(int level);
// The program waits for a key: read batches end, others' changes show next.
void ServerIdle();
// The server folder of the running user transaction, if any wrote.
bool ServerInTransaction();

// Round trips to the server of the folder of path so far (0 when none).
uint64_t ServerRoundTrips(const char* folder);

}  // namespace nx::detail
