// A company folder for the register and ledger updaters: files created from
// the key definitions, "0System" with the on-line options as a test wants
// them, and small readers of what the updaters wrote.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/syspref.h"
#include "corefiles.h"
#include "nexdb/nexdb.h"
#include "settings/prefrecords.h"

namespace glbipotest {

class CompanyFolder : public corefiles::FolderTest {
 protected:
  void Create(std::initializer_list<int> files) {
    ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), nullptr), 0);
    for (int n : files) ASSERT_EQ(FileCreate(n, 0, dir_.c_str(), nullptr, nullptr), 0) << n;
  }
  // Writes "0System" (defaults) with the ledger and register options and
  // loads it into the process cache.
  void SystemPref(bool glOnLine, bool registerOnLine, char costing = 'A') {
    TagSystemPref pref{};
    SysPrefDefault(reinterpret_cast<char*>(&pref));
    pref.options[kSysOptGLOnLine] = glOnLine ? 'Y' : 'N';
    pref.options[kSysOptCheckRegisterOnLine] = registerOnLine ? 'Y' : 'N';
    pref.options[kSysOptCostingMethod] = costing;
    PutPref(kPrefKeySystem, &pref, sizeof pref);
    SysPrefLoad(0, nullptr);
  }
  void PutPref(const char* key, void* record, int size) {
    int16_t h = 0;
    ASSERT_EQ(NxOpen(&h, FilePath(29), 0), 0);
    char kb[256] = {};
    std::memcpy(kb, key, 16);
    std::vector<char> old(size);
    int16_t st = NxRead(nx::kOpGetEqual, h, kb, old.data(), size);
    st = NxWrite(st == 0 ? nx::kOpUpdate : nx::kOpInsert, h, nullptr, record, size);
    NxClose(h);
    ASSERT_EQ(st, 0);
  }
  // Every record of a file in key-0 order.
  template <typename T>
  std::vector<T> All(int file, int16_t keyPath = 0) {
    std::vector<T> out;
    int16_t h = 0;
    EXPECT_EQ(NxOpen(&h, FilePath(file), 0), 0);
    NxSetDefaults(h, keyPath, -1);
    char kb[256] = {};
    T rec{};
    for (int16_t st = NxRead(nx::kOpGetFirst, h, kb, &rec, sizeof rec); st == 0;
         st = NxRead(nx::kOpGetNext, h, kb, &rec, sizeof rec))
      out.push_back(rec);
    NxClose(h);
    return out;
  }
  template <typename T>
  void Insert(int file, T rec) {
    int16_t h = 0;
    ASSERT_EQ(NxOpen(&h, FilePath(file), 0), 0);
    int16_t st = NxWrite(nx::kOpInsert, h, nullptr, &rec, sizeof rec);
    NxClose(h);
    ASSERT_EQ(st, 0) << file;
  }
};

}  // namespace glbipotest
