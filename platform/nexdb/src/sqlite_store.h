// The folder database as an engine behind the engine interface, and the
// parts of the folder database's own calls that engine shares.
#pragma once
#include <memory>
#include <string>

#include "file.h"
#include "store.h"

namespace nx::detail {

// Local folders run through the record-manager layer over the engine
// interface when NX_ENGINE=store stood in the environment at the process's
// first call; otherwise on the folder database's own calls. False while a
// DirectCalls lives on this thread.
bool LocalThroughStore();

// The engine hands whole-file work (remove, rename, copy, size, check) to
// the folder database's own calls: while one of these lives on the thread,
// local paths go there and the test seam stays still (the layer above
// counted the call already).
class DirectCalls {
 public:
  DirectCalls();
  ~DirectCalls();
  DirectCalls(const DirectCalls&) = delete;
  DirectCalls& operator=(const DirectCalls&) = delete;

 private:
  bool faultOn_;
};

// The engine of the folder dir's database (made at the first file created).
int16_t OpenSqliteStore(const std::string& dir, std::unique_ptr<Store>* out);

// ---- shared with the folder database's own calls ----

// files_api.cpp
bool SetModeLock(File* f, bool exclusive);
int16_t OpenFile(Folder* fo, int64_t id, const std::string& name, File** out);
int16_t CreateLocal(const std::string& dir, const std::string& name, const Meta& m, bool overwrite);
// A data file of the folder by name as a read sees it now (others' commits
// since the snapshot included): its catalogue id and stored name, and *f its
// File when this process has it open already. 89 for a plain file of that
// name, 12 for none.
int16_t CatalogFind(Folder* fo, const std::string& dir, const std::string& name, int64_t* id, std::string* stored,
                    File** f);

// ops.cpp: the record at pos, left in f->byPos (reset it after use).
int16_t FetchByPos(File* f, int64_t pos);
// Positions: the next one, read once per write transaction; Issued notes one used.
int16_t NextSequence(File* f, int64_t* seq);
void Issued(File* f, int64_t seq);
// Steps a write and resets it: kDuplicateKey on a constraint.
int16_t StepWrite(sqlite3_stmt* st);
// Stores seq as handed out, for when no row holds it any more.
int16_t KeepSequence(File* f, int64_t seq);

// ops.cpp: a supplemental key stored with the file, made or dropped in the
// folder's write transaction; the file's keys are read again after it. acs:
// the collating sequence the key names, for a file that has none yet.
int16_t AddStoredKey(File* f, KeyDef key, const uint8_t* acs, int* number);
int16_t DropStoredKey(File* f, int number);

// server_ops.cpp: whole files of a folder database to and from another engine.
struct LocalFile {
  Folder* fo = nullptr;
  int64_t id = 0;  // 0: the folder has no such file
};
int16_t FindLocal(const std::string& dir, const std::string& name, bool create, LocalFile* out);
int16_t ExportLocal(const LocalFile& lf, const Meta& m, const RowSink& sink, int64_t* top);
int16_t ImportLocal(const std::string& dir, const std::string& name, const Meta& m, bool overwrite,
                    const RowSource& source);

}  // namespace nx::detail
