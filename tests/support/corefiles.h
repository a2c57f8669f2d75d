// Shared by the data-file tests: a scratch folder that is removed afterwards,
// the folders and the shared state put back as they were, and record-manager
// failure reports captured instead of printed.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/sharedstate.h"
#include "nexdb/nexdb.h"

namespace corefiles {

struct Report {
  int status;
  int operation;
  std::string path;
};

inline std::vector<Report>& Reports() {
  static std::vector<Report> reports;
  return reports;
}

inline void Capture(const DbErrorReport& r) { Reports().push_back({r.status, r.operation, r.path}); }

inline std::string ProgDir() {
  const char* env = std::getenv("VANTREL_PROG_DIR");
  return env && *env ? env : VANTREL_PROG_DIR;
}

// A small data file holding one record, made through the record manager as
// every data file is; a later overwrite shows as a record count of 0.
inline void Touch(const std::string& path) {
  nx::NxFileSpec spec{};
  spec.recordLength = 4;
  spec.pageSize = 4096;
  spec.keyCount = 1;
  nx::NxKeySpec key{};
  key.position = 1;
  key.length = 4;
  key.flags = nx::kKeyDuplicates;
  ASSERT_EQ(NxCreate(path.c_str(), &spec, &key, sizeof key), nx::kOk) << path;
  int16_t h = 0;
  ASSERT_EQ(NxOpen(&h, path.c_str(), nx::kModeNormal), nx::kOk) << path;
  char record[4] = {'x', ' ', ' ', ' '};
  EXPECT_EQ(NxWrite(nx::kOpInsert, h, nullptr, record, sizeof record), nx::kOk) << path;
  NxClose(h);
}

// A plain file beside the data files: help texts, outside programs.
inline void TouchPlain(const std::string& path) { std::ofstream(path) << "x"; }

inline bool DataFileExists(const std::string& path) { return NxExists(path.c_str()) == nx::kOk; }

class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vantrel-core-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    state_ = *SharedStateGet();
    program_ = ProgramPath();
    data_ = DataPath();
    base_ = BasePath();
    Reports().clear();
    previousHook_ = DbErrorHookSet(&Capture);
  }
  void TearDown() override {
    DbErrorHookSet(previousHook_);
    PathsSet(program_.c_str(), data_.c_str(), base_.c_str());
    *SharedStateGet() = state_;
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string dir_;

 private:
  SharedState state_;
  std::string program_, data_, base_;
  DbErrorHook previousHook_ = nullptr;
};

}  // namespace corefiles
