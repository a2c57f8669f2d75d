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

inline void Touch(const std::string& path) { std::ofstream(path) << "x"; }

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
