// The folder database as an engine behind the engine interface, and the
// folder database's helpers that engine is built on.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "file.h"
#include "store.h"

namespace nx::detail {

// The engine of the folder dir's database (made at the first file created).
int16_t OpenSqliteStore(const std::string& dir, std::unique_ptr<Store>* out);

// ---- the folder database's helpers ----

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

// folder.cpp: whole data files of the folder dir. The layer above counted
// each write for the test seam: these never count it again.
int16_t ExistsLocal(const std::string& dir, const std::string& name);
int16_t DropLocal(const std::string& dir, const std::string& name);
int16_t RenameLocal(const std::string& dir, const std::string& from, const std::string& to);
int16_t CopyLocal(const std::string& dir, const std::string& from, const std::string& to, bool overwrite);
int16_t SizeLocal(const std::string& dir, const std::string& name, int64_t* bytes, int64_t* records);
int16_t ListLocal(const std::string& dir, std::vector<std::string>* names);
// ops.cpp: the database's own check of one data file (on a connection of its own).
int16_t VerifyLocal(const std::string& dir, const std::string& name);

// ops.cpp: the record at pos, left in f->byPos (reset it after use).
int16_t FetchByPos(File* f, int64_t pos);
// Positions: the next one, read once and kept while no other connection
// commits; Issued notes one used.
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

// folder_transfer.cpp: whole files of a folder database to and from another engine.
struct LocalFile {
  Folder* fo = nullptr;
  int64_t id = 0;  // 0: the folder has no such file
};
int16_t FindLocal(const std::string& dir, const std::string& name, bool create, LocalFile* out);
int16_t ExportLocal(const LocalFile& lf, const Meta& m, const RowSink& sink, int64_t* top);
int16_t ImportLocal(const std::string& dir, const std::string& name, const Meta& m, bool overwrite,
                    const RowSource& source);

}  // namespace nx::detail
