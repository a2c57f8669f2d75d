// Reading and formatting of record-manager files for nxdump.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "nexdb/nexdb.h"

namespace nxdump {

// A file's statistics, split into its parts. keyOf[i] is the key number of
// segment i.
struct FileStats {
  nx::NxFileSpec spec{};
  std::vector<nx::NxKeySpec> segments;
  std::vector<int> keyOf;
  bool hasCollating = false;
  std::string collatingName;
};

int16_t ReadStats(int16_t handle, FileStats* out);

// Short English text of a status, for messages ("file not found").
const char* StatusText(int16_t status);

std::string TypeName(const nx::NxKeySpec& seg);
std::string KeyFlagNames(int16_t flags);
std::string FileFlagNames(int16_t flags);

// "00000010  41 42 ...  |AB..|" rows, 16 bytes a row.
std::string HexDump(const uint8_t* data, size_t length);

void PrintStats(std::FILE* out, const char* path, const FileStats& st);

// Every record along key in key order; returns 0 or the failing status.
int16_t DumpRecords(std::FILE* out, int16_t handle, const FileStats& st, int key, long* count);

}  // namespace nxdump
