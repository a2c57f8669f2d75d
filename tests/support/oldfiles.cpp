/*
 * Builds data files in older layouts through the record manager, then opens, fills and lists them.
 * Create and Open find their file by number through Path, while CreateAt takes a path and turns
 * the Segment list into key specs. Insert returns the record's position, by which a test can find
 * it again.
 */
#include "oldfiles.h"

#include <vector>

#include "core/datafiles.h"
#include "nexdb/nexdb.h"

namespace oldfiles {

std::string Path(int fileNumber) { return DataFolderFile(FileNameOld(fileNumber)); }

void Create(int fileNumber, int recordLength, std::initializer_list<Segment> key) {
  CreateAt(Path(fileNumber), recordLength, key);
}

void CreateAt(const std::string& path, int recordLength, std::initializer_list<Segment> key) {
  nx::NxFileSpec spec{};
  spec.recordLength = static_cast<int16_t>(recordLength);
  spec.pageSize = 4096;
  spec.keyCount = 1;
  std::vector<nx::NxKeySpec> segments;
  for (const Segment& s : key) {
    nx::NxKeySpec k{};
    // Segment offsets count from 0 and key positions from 1, so offset 4 becomes position 5.
    k.position = static_cast<int16_t>(s.offset + 1);
    k.length = s.length;
    k.flags = nx::kKeyDuplicates | nx::kKeyModifiable | nx::kKeyExtendedType | nx::kKeySegmented;
    k.type = s.integer ? nx::kTypeInteger : nx::kTypeString;
    segments.push_back(k);
  }
  // Every segment was marked as continued, so the last one drops the mark to end the key. The list
  // must hold at least one segment, since back() needs an element.
  segments.back().flags = static_cast<int16_t>(segments.back().flags & ~nx::kKeySegmented);
  ASSERT_EQ(NxCreate(path.c_str(), &spec, segments.data(),
                     static_cast<int16_t>(segments.size() * sizeof(nx::NxKeySpec)), 1),
            0)
      << path;
}

FileHandle Open(int fileNumber) {
  FileHandle h;
  EXPECT_EQ(h.OpenPath(Path(fileNumber).c_str()), 0) << Path(fileNumber);
  return h;
}

uint32_t Insert(int16_t handle, const void* record, int size) {
  // NxWrite gets a copy, so the caller's const record is never handed out as a writable buffer.
  std::vector<char> copy(static_cast<const char*>(record), static_cast<const char*>(record) + size);
  EXPECT_EQ(NxWrite(nx::kOpInsert, handle, nullptr, copy.data(), size), 0);
  uint32_t position = 0;
  EXPECT_EQ(NxPosition(nx::kOpGetPosition, handle, &position), 0);
  return position;
}

void CreateGeneral(const std::string& path) {
  nx::NxFileSpec spec{};
  spec.recordLength = kPrefKeySize;
  spec.pageSize = 4096;
  spec.keyCount = 1;
  spec.flags = nx::kFileVariableLength;
  nx::NxKeySpec key{};
  key.position = 1;
  key.length = 15;
  key.flags = nx::kKeyExtendedType;
  key.type = nx::kTypeString;
  ASSERT_EQ(NxCreate(path.c_str(), &spec, &key, sizeof key, 1), 0) << path;
}

std::vector<std::string> Names() {
  std::vector<char> names(64 * 1024);
  int32_t count = 0;
  EXPECT_EQ(NxListFiles(DataPath(), names.data(), static_cast<int32_t>(names.size()), &count), 0);
  std::vector<std::string> out;
  // The names lie end to end, each closed by a NUL: after a seven-character name the pointer moves
  // on by 8.
  for (const char* p = names.data(); count-- > 0; p += std::strlen(p) + 1) out.emplace_back(p);
  return out;
}

}  // namespace oldfiles
