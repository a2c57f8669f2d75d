#include "company.h"

#include <cstring>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/syspref.h"
#include "nexdb/nexdb.h"
#include "records/systempref_record.h"

namespace company {

void CompanyFolder::Create(std::initializer_list<int> files) {
  ASSERT_EQ(PathsSet(corefiles::ProgDir().c_str(), dir_.c_str(), nullptr), 0);
  for (int n : files) ASSERT_EQ(FileCreate(n, 0, dir_.c_str(), nullptr, nullptr), 0) << n;
}

void CompanyFolder::Insert(int file, const void* record, int size) {
  int16_t h = 0;
  ASSERT_EQ(NxOpen(&h, FilePath(file), 0), 0) << file;
  std::vector<char> copy(static_cast<const char*>(record), static_cast<const char*>(record) + size);
  int16_t st = NxWrite(nx::kOpInsert, h, nullptr, copy.data(), size);
  NxClose(h);
  ASSERT_EQ(st, 0) << file;
}

void CompanyFolder::PutPref(const char* key, const void* record, int size) {
  int16_t h = 0;
  ASSERT_EQ(NxOpen(&h, FilePath(kFileGnrl), 0), 0);
  char kb[256] = {};
  std::memcpy(kb, key, 16);
  std::vector<char> old(size), copy(static_cast<const char*>(record), static_cast<const char*>(record) + size);
  int16_t st = NxRead(nx::kOpGetEqual, h, kb, old.data(), size);
  st = NxWrite(st == 0 ? nx::kOpUpdate : nx::kOpInsert, h, nullptr, copy.data(), size);
  NxClose(h);
  ASSERT_EQ(st, 0);
}

void CompanyFolder::SystemOptions(std::initializer_list<std::pair<int, char>> options) {
  TagSystemPref pref{};
  SysPrefDefault(reinterpret_cast<char*>(&pref));
  for (auto [option, value] : options) pref.options[option] = value;
  PutPref(kPrefKeySystem, &pref, sizeof pref);
  SysPrefLoad(0, nullptr);
}

void CompanyFolder::SystemPref(bool glOnLine, bool registerOnLine, char costing) {
  SystemOptions({{kSysOptGLOnLine, glOnLine ? 'Y' : 'N'},
                 {kSysOptCheckRegisterOnLine, registerOnLine ? 'Y' : 'N'},
                 {kSysOptCostingMethod, costing}});
}

void CompanyFolder::ReadRecord(int file, const void* key, int keySize, void* record, int size) {
  int16_t h = 0;
  EXPECT_EQ(NxOpen(&h, FilePath(file), 0), 0);
  char kb[256] = {};
  std::memcpy(kb, key, keySize);
  EXPECT_EQ(NxRead(nx::kOpGetEqual, h, kb, record, size), 0);
  NxClose(h);
}

void CompanyFolder::EachRecord(int file, int16_t keyPath, void* record, int size,
                               const std::function<void()>& each) {
  int16_t h = 0;
  EXPECT_EQ(NxOpen(&h, FilePath(file), 0), 0);
  NxSetDefaults(h, keyPath, -1);
  char kb[256] = {};
  for (int16_t st = NxRead(nx::kOpGetFirst, h, kb, record, size); st == 0;
       st = NxRead(nx::kOpGetNext, h, kb, record, size))
    each();
  NxClose(h);
}

}  // namespace company
