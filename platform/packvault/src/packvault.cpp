/*
 * Moves one data file of the record manager into and out of a zip archive by way of a scratch
 * folder. Unpacking writes the archive's sole entry there as the folder database, asks NxListFiles
 * for the name it holds and lets NxCopy bring that file to the target. Packing copies the data
 * file into a scratch database, folds its log and adds the database as the entry. Each exported
 * call owns its Scratch, which must outlive every use of that database.
 */
#include "packvault/packvault.h"

#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>
#include <zip.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "nexdb/nexdb.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kEntryName = "data.nexdb";

// A private folder for the unpacked database, removed with everything the
// record manager left in it.
class Scratch {
 public:
  Scratch() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/packvault.XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    // mkdtemp overwrites the X's in place, hence the writable, NUL-terminated copy; on failure
    // dir_ stays empty, which ok() reports and the destructor skips.
    if (mkdtemp(buf.data())) dir_ = buf.data();
  }
  ~Scratch() {
    if (dir_.empty()) return;
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // A copy would name the same folder, and the first one destroyed would delete it under the
  // other.
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  bool ok() const { return !dir_.empty(); }
  const std::string& dir() const { return dir_; }
  std::string database() const { return dir_ + "/" + nx::kFolderDatabase; }

 private:
  std::string dir_;
};

// A data-file name as the record manager lists it: letters, digits and
// dots only, so that it stays a name inside the scratch folder.
bool PlainName(const std::string& name) {
  // Underscores pass as well. "ZOR.DAT" is accepted, "../x" fails on its leading dot and "a/b" on
  // the slash; 64 characters fit, 65 do not.
  if (name.empty() || name.size() > 64 || name[0] == '.') return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '.' && c != '_') return false;
  return true;
}

// The one data file of the scratch folder's database.
int OnlyDataFile(const std::string& dir, std::string* name) {
  char names[512];
  int32_t count = 0;
  const int16_t st = NxListFiles(dir.c_str(), names, sizeof names, &count);
  if (st != nx::kOk || count != 1) return kPvNotOneDataFile;
  *name = names;
  return PlainName(*name) ? kPvOk : kPvNotOneDataFile;
}

int Unpack(zip_t* za, const Scratch& scratch) {
  const zip_int64_t entries = zip_get_num_entries(za, 0);
  zip_int64_t only = -1;
  for (zip_int64_t i = 0; i < entries; ++i) {
    const char* n = zip_get_name(za, zip_uint64_t(i), 0);
    // Only a trailing slash marks a folder, so "a/" followed by "a/b" leaves only = 1, while a
    // second file entry ends the search.
    if (n && *n && n[std::strlen(n) - 1] == '/') continue;  // a folder entry holds nothing
    if (only >= 0) return kPvNotOneDataFile;
    only = i;
  }
  if (only < 0) return kPvNotOneDataFile;
  zip_stat_t zs;
  zip_stat_init(&zs);
  if (zip_stat_index(za, zip_uint64_t(only), 0, &zs) != 0 || !(zs.valid & ZIP_STAT_SIZE))
    return kPvArchiveUnreadable;
  if (zs.size > zip_uint64_t(kPvEntryLimit)) return kPvNotOneDataFile;
  zip_file_t* zf = zip_fopen_index(za, zip_uint64_t(only), 0);
  if (!zf) return kPvArchiveUnreadable;
  // The entry's own name is never used: the database takes the scratch
  // folder's fixed name.
  FILE* out = std::fopen(scratch.database().c_str(), "wb");
  if (!out) {
    zip_fclose(zf);
    return kPvScratchFailed;
  }
  int result = kPvOk;
  char buf[65536];
  zip_uint64_t total = 0;
  for (;;) {
    const zip_int64_t got = zip_fread(zf, buf, sizeof buf);
    if (got < 0) {
      result = kPvArchiveUnreadable;
      break;
    }
    if (got == 0) break;
    total += zip_uint64_t(got);
    // zs.size is what the archive declares, so the bytes really unpacked are counted too, before
    // each block is written; exactly 536870912 bytes still pass.
    if (total > zip_uint64_t(kPvEntryLimit)) {
      result = kPvNotOneDataFile;
      break;
    }
    if (std::fwrite(buf, 1, size_t(got), out) != size_t(got)) {
      result = kPvScratchFailed;
      break;
    }
  }
  zip_fclose(zf);
  // Buffered bytes may reach the file only here, so a failing close counts, but it does not hide
  // an earlier error.
  if (std::fclose(out) != 0 && result == kPvOk) result = kPvScratchFailed;
  return result;
}

// Folds the scratch database's log into it, so that the one file is whole.
bool FoldLog(const std::string& db) {
  sqlite3* c = nullptr;
  int rc = sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_busy_timeout(c, 5000);
    rc = sqlite3_exec(c, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  }
  // SQLite can hand back a connection even when opening fails, and closing null does nothing, so
  // this runs on both paths.
  sqlite3_close(c);
  return rc == SQLITE_OK;
}

}  // namespace

int KYQVUnZipFile(const char* zipPath, const char* targetPath, int, intptr_t, int) {
  if (!zipPath || !*zipPath || !targetPath || !*targetPath) return kPvBadArguments;
  int err = 0;
  zip_t* za = zip_open(zipPath, ZIP_RDONLY, &err);
  if (!za) return kPvArchiveUnreadable;
  Scratch scratch;
  int result = scratch.ok() ? Unpack(za, scratch) : kPvScratchFailed;
  zip_discard(za);
  std::string name;
  if (result == kPvOk) result = OnlyDataFile(scratch.dir(), &name);
  if (result == kPvOk) result = NxCopy((scratch.dir() + "/" + name).c_str(), targetPath, 1);
  return result;
}

int KYQVZipFile(const char* dataPath, const char* zipPath) {
  if (!dataPath || !*dataPath || !zipPath || !*zipPath) return kPvBadArguments;
  Scratch scratch;
  if (!scratch.ok()) return kPvScratchFailed;
  std::string name = fs::path(dataPath).filename().string();
  if (!PlainName(name)) return kPvBadArguments;
  if (int st = NxCopy(dataPath, (scratch.dir() + "/" + name).c_str(), 0)) return st;
  if (!FoldLog(scratch.database())) return kPvScratchFailed;
  std::error_code ec;
  fs::remove(zipPath, ec);
  int err = 0;
  zip_t* za = zip_open(zipPath, ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!za) return kPvArchiveWrite;
  zip_source_t* src = zip_source_file(za, scratch.database().c_str(), 0, -1);
  // A successful add gives src to the archive; after a failed one it is still ours to free.
  if (!src || zip_file_add(za, kEntryName, src, ZIP_FL_OVERWRITE) < 0) {
    if (src) zip_source_free(src);
    zip_discard(za);
    return kPvArchiveWrite;
  }
  // libzip reads the scratch database and writes the archive only in this call, so scratch must
  // still exist here.
  return zip_close(za) == 0 ? kPvOk : kPvArchiveWrite;
}
