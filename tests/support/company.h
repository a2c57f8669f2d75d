// A company folder of a test's own: the data files it names created from the
// key definitions, records put on file and read back, and "0System" with the
// options the test wants, loaded as the program loads it.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "corefiles.h"

namespace company {

class CompanyFolder : public corefiles::FolderTest {
 protected:
  // Makes the scratch folder the data folder and creates the files there.
  void Create(std::initializer_list<int> files);

  // Inserts the record (a failed insert fails the test).
  void Insert(int file, const void* record, int size);
  template <typename T>
  void Insert(int file, T record) {
    Insert(file, &record, sizeof record);
  }

  // Inserts or replaces a ZORGNRL record filed under its first 16 bytes (key).
  void PutPref(const char* key, const void* record, int size);
  // "0System" as SysPrefDefault makes it, with these options set
  // (kSysOpt..., value), put on file and loaded into the process cache.
  void SystemOptions(std::initializer_list<std::pair<int, char>> options);
  // The ledger and register options and the costing method.
  void SystemPref(bool glOnLine, bool registerOnLine, char costing = 'A');

  // The record under the key (keySize bytes) on key path 0.
  template <typename T>
  T ReadBack(int file, const void* key, int keySize) {
    T record{};
    ReadRecord(file, key, keySize, &record, sizeof record);
    return record;
  }
  // Every record of a file in the order of a key path.
  template <typename T>
  std::vector<T> All(int file, int16_t keyPath = 0) {
    std::vector<T> out;
    T record{};
    EachRecord(file, keyPath, &record, sizeof record, [&] { out.push_back(record); });
    return out;
  }

 private:
  void ReadRecord(int file, const void* key, int keySize, void* record, int size);
  void EachRecord(int file, int16_t keyPath, void* record, int size, const std::function<void()>& each);
};

}  // namespace company
