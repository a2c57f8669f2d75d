// The record-manager calls over the engine interface: handles, current
// records, read batches, lock counts and the test seam, for folders whose
// data files live on a database server (a link file in the folder) and for
// those in the folder's own database alike. Every exported call comes here.
#pragma once
#include <cstdint>

namespace nx::detail {

// The folder holds a link file.
bool ServerFolder(const char* folder);

int16_t LayerOpen(int16_t* handle, const char* path, int16_t mode);
int16_t LayerClose(int16_t handle);
int16_t LayerRead(int16_t op, int16_t handle, void* keyBuf, void* data, int32_t dataLen);
int16_t LayerWrite(int16_t op, int16_t handle, void* keyBuf, void* data, int32_t dataLen);
int16_t LayerPosition(int16_t op, int16_t handle, uint32_t* position);
int16_t LayerGetDefaults(int16_t handle, int16_t* keyPath, int16_t* lockBias);
int16_t LayerSetDefaults(int16_t handle, int16_t keyPath, int16_t lockBias);
int16_t LayerUnlock(int16_t op, int16_t handle, uint32_t position);
int32_t LayerRecordCount(int16_t handle);
int32_t LayerLastLength(int16_t handle);
int16_t LayerChangeStamp(int16_t handle, uint64_t* stamp);
int16_t LayerStat(int16_t handle, void* buffer, uint16_t bufferLength, uint16_t* returnedLength);
int16_t LayerKeyDef(int16_t handle, void* buffer, int16_t keyNumber, int16_t* segments);
// Supplemental and temporary keys belong to the handle that makes them.
int16_t LayerSupIndexCreate(int16_t handle, int16_t specLength, const void* keySpecs, int16_t* keyNumber);
int16_t LayerSupIndexDrop(int16_t handle);
int16_t LayerTempIndexCreate(int16_t handle, int16_t specLength, const void* keySpecs, int16_t* keyNumber);
int16_t LayerTempIndexDrop(int16_t handle);

int16_t LayerCreate(const char* path, const struct Meta& meta, bool overwrite);
int16_t LayerExists(const char* path);
int16_t LayerDelete(const char* path);
// A rename within a folder, or a move between any two folders.
int16_t LayerRename(const char* from, const char* to);
int16_t LayerCopy(const char* from, const char* to, int16_t overwrite);
int16_t LayerFileSize(const char* path, int64_t* bytes, int32_t* records);
int16_t LayerListFiles(const char* folder, char* names, int32_t size, int32_t* count);
int16_t LayerVerify(const char* path);
int16_t LayerVerifyFolder(const char* folder, char* names, int32_t size, int32_t* count);

// The user transaction's end on the server folder it wrote (kOk when none did).
int16_t LayerEndTransaction(bool commit);
int16_t LayerSavepoint(int level);
int16_t LayerSavepointRelease(int level);
int16_t LayerSavepointRollback(int level);
// The program waits for a key: read batches end, others' changes show next.
void LayerIdle();
// The server folder of the running user transaction, if any wrote.
bool ServerInTransaction();

// Round trips to the server of the folder of path so far (0 when none).
uint64_t ServerRoundTrips(const char* folder);

}  // namespace nx::detail
