// Older-version company files (XA43*.DB) of a test's company folder, made
// through the record manager from the older layouts: created with one key,
// filled with records, read back by position.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/filehandle.h"

namespace oldfiles {

// One key segment: offset from 0, length, and whether it is a little-endian
// integer (else a text).
struct Segment {
  int16_t offset;
  int16_t length;
  bool integer = false;
};

// The path of data file N's older-version file in the company data folder.
std::string Path(int fileNumber);
// Creates (or replaces) the older-version file of data file N with records
// of recordLength bytes and key 0 made of the segments (duplicates allowed).
void Create(int fileNumber, int recordLength, std::initializer_list<Segment> key);
// The same for a file of the data folder by its name.
void CreateAt(const std::string& path, int recordLength, std::initializer_list<Segment> key);
// The older general file at path: variable-length records keyed by their
// 15-character name.
void CreateGeneral(const std::string& path);
// The names of the data files of the company data folder.
std::vector<std::string> Names();
// The older-version file opened through an owned handle (failing the test
// when it does not open).
FileHandle Open(int fileNumber);
// Inserts the record; returns its record position.
uint32_t Insert(int16_t handle, const void* record, int size);
template <typename T>
uint32_t Insert(int16_t handle, const T& record) {
  return Insert(handle, &record, sizeof record);
}

}  // namespace oldfiles
