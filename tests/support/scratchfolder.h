// A scratch folder that is the company data folder, with the build's base
// folder (key definitions, messages) behind it.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "corefiles.h"

class ScratchCompany : public corefiles::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    UseFolder(dir_);
  }
  void TearDown() override {
    NxFaultClear();
    FolderTest::TearDown();
  }
  // Makes folder (created when missing) the company data folder.
  void UseFolder(const std::string& folder) {
    folder_ = folder;
    std::filesystem::create_directories(folder_);
    const std::string prog = corefiles::ProgDir();
    ASSERT_EQ(PathsSet(prog.c_str(), folder_.c_str(), (prog + "/ZOR4BASE").c_str()), 0);
  }
  std::string Path(const char* name) const { return folder_ + "/" + name; }

  std::string folder_;
};
