// A company folder of a test's own: the scratch folder is the data folder
// (ZORGNRL made there) and the company the shared state names; the data files
// a test names created from the key definitions, records put on file and read
// back through owned handles, "0System" with the options the test wants,
// loaded as the program loads it, and users put on file.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "corefiles.h"
#include "gnrlfile.h"
#include "nexdb/nexdb.h"
#include "records/user_record.h"

namespace company {

// Data file N opened through an owned handle; a failed open fails the test
// and holds nothing.
FileHandle Opened(int file, int16_t mode = nx::kModeNormal);

// Data files opened together through owned handles, their raw numbers kept
// side by side in the order given for the interfaces that take an array.
class OpenedFiles {
 public:
  OpenedFiles() = default;
  explicit OpenedFiles(std::initializer_list<int> files, int16_t mode = nx::kModeNormal) { Open(files, mode); }
  // Closes what is held, then opens the files (a failed open fails the test
  // and leaves 0 in its place).
  void Open(std::initializer_list<int> files, int16_t mode = nx::kModeNormal);
  void Close();
  int16_t operator[](size_t i) const { return raw_[i]; }
  const int16_t* data() const { return raw_.data(); }
  size_t size() const { return raw_.size(); }

 private:
  std::vector<FileHandle> owned_;
  std::vector<int16_t> raw_;
};

class CompanyFolder : public corefiles::FolderTest, public gnrlfile::Records {
 public:
  void SetUp() override;

  // Creates the files the folder does not hold yet.
  void Create(std::initializer_list<int> files);

  // Inserts the record (a failed insert fails the test).
  static void Insert(int file, const void* record, int size);
  template <typename T>
  static void Insert(int file, T record) {
    Insert(file, &record, sizeof record);
  }

  // Inserts or replaces a ZORGNRL record filed under its first 16 bytes (key).
  static void PutPref(const char* key, const void* record, int size);
  static void DeletePref(const char* keyText) { gnrlfile::Delete(keyText); }
  // "0System" as SysPrefDefault makes it, with these options set
  // (kSysOpt..., value), put on file and loaded into the process cache.
  void SystemOptions(std::initializer_list<std::pair<int, char>> options);
  // The ledger and register options and the costing method.
  void SystemPref(bool glOnLine, bool registerOnLine, char costing = 'A');
  // The security option of "0System" as it stands.
  void Security(bool on);
  // What entry screens read as they start: the interface accounts (cash,
  // receivables, payables; blank none; no departments), an empty
  // "0TransInfo" and an empty "0Passwords".
  static void EntryPrefs(const char* cash, const char* receivables = "", const char* payables = "");
  // The interface accounts alone, each slot's account in its stored form
  // (no screen sets accounts a small chart lacks), no departments.
  static void InterfaceAccounts(std::initializer_list<std::pair<int, const char*>> slots);

  // Every record of the file as bytes, to compare before and after.
  template <typename T>
  static std::string RecordBytes(int file) {
    const std::vector<T> all = All<T>(file);
    return std::string(reinterpret_cast<const char*>(all.data()), all.size() * sizeof(T));
  }
  // The record under the key (keySize bytes) on key path 0.
  template <typename T>
  static T ReadBack(int file, const void* key, int keySize) {
    T record{};
    ReadRecord(file, key, keySize, &record, sizeof record);
    return record;
  }
  // The record under the key (keySize bytes, key path 0) written over in
  // place: a state no screen leaves, put on file as an older file has it.
  static void RewriteRecord(int file, const void* key, int keySize, const void* record, int size);
  template <typename T>
  static void Rewrite(int file, const void* key, int keySize, const T& record) {
    RewriteRecord(file, key, keySize, &record, sizeof record);
  }
  // Every record of a file in the order of a key path; a file that does not
  // open fails the test.
  template <typename T>
  static std::vector<T> All(int file, int16_t keyPath = 0) {
    std::vector<T> out;
    T record{};
    EachRecord(file, keyPath, &record, sizeof record, [&] { out.push_back(record); });
    return out;
  }

  // A user with the rights given, every warehouse unless restricted; the
  // password is set through the program (hashed) unless legacy is given,
  // which is stored in the older reversible form. Needs the user file.
  void AddUser(const char* id, const char* password, std::initializer_list<int> rights = {},
               bool restricted = false, const char* legacy = nullptr);
  bool ReadUser(const char* id, UserRec* rec);
  void AllowWarehouse(const char* id, const char* code);
  static void SignedOnAs(int level, const char* id);
  static std::string UserIdNow();
  // Whether a record-manager failure with the status was reported on a file
  // whose path holds the name.
  static bool ReportedOn(int status, const char* name);
  // The reports on files whose path does not hold the name, one
  // " status N on PATH" each; empty when every report names it.
  static std::string ReportedElsewhere(const char* name);
  // Every report, one " status N on FILE" each (the file's name only).
  static std::string ReportsNamed();
  // The audit trail ZORAULG lost from the company.
  static void AuditFileRemove();

 private:
  static void ReadRecord(int file, const void* key, int keySize, void* record, int size);
  static void EachRecord(int file, int16_t keyPath, void* record, int size, const std::function<void()>& each);
};

}  // namespace company
