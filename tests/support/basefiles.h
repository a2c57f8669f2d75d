// Data files of the tests' own, made in a given folder from the built key
// definitions: program-wide files (the variables dictionary, the station
// file) are never written in the program folder the tests share.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "nexdb/nexdb.h"
#include "records/keydef_record.h"

namespace basefiles {

// Reads the key definitions through the current base folder, so call it
// before the base folder is moved.
inline void Create(int number, const std::string& folder) {
  FileCreateSpec s{};
  int keys = 0, segments = 0;
  ASSERT_EQ(FileKeySpecsRead(kDataFiles[number].name, 0, &keys, s.segments, kMaxKeySegments, &segments), 0);
  s.file.recordLength = int16_t(kDataFiles[number].recordLength);
  s.file.pageSize = 4096;
  s.file.keyCount = int16_t(keys);
  const std::string path = folder + "/" + kDataFiles[number].name;
  ASSERT_EQ(NxCreate(path.c_str(), &s.file, s.segments, int16_t(segments * sizeof(nx::NxKeySpec)), 1), 0) << path;
}

inline void Insert(const std::string& path, const void* record, int length) {
  FileHandle h;
  ASSERT_EQ(h.OpenPath(path.c_str()), 0) << path;
  std::vector<char> copy(static_cast<const char*>(record), static_cast<const char*>(record) + length);
  EXPECT_EQ(NxWrite(nx::kOpInsert, h.get(), nullptr, copy.data(), length), 0) << path;
}

// Every record of the file on key 0, raw.
inline std::vector<std::string> Records(const std::string& path, int length) {
  std::vector<std::string> out;
  FileHandle h;
  if (h.OpenPath(path.c_str(), nx::kModeReadOnly) != 0) return out;
  std::string rec(size_t(length), '\0');
  char key[nx::kMaxKeyLength + 1] = {};
  for (int st = NxRead(nx::kOpGetFirst, h.get(), key, rec.data(), length); st == 0;
       st = NxRead(nx::kOpGetNext, h.get(), key, rec.data(), length))
    out.push_back(rec);
  h.Close();
  return out;
}

// Copies of the program-wide files into folder (messages and screen texts
// included), so that a test may move the base folder there.
inline void CopyBase(const std::string& folder, std::initializer_list<int> numbers) {
  for (int n : numbers) {
    const std::string from = FilePath(n);
    const std::string to = folder + "/" + kDataFiles[n].name;
    ASSERT_EQ(NxCopy(from.c_str(), to.c_str(), 1), 0) << from;
  }
}
inline void CopyResources(const std::string& folder) {
  CopyBase(folder, {kFileKeyDefinitions, kResource1File, kResource2File, kResource3File, kResource4File,
                    kResource5File, kFileMessages});
}

}  // namespace basefiles
