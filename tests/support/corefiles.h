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

// Every report since the fixture started (or the test cleared them).
std::vector<Report>& Reports();
void Capture(const DbErrorReport& r);

std::string ProgDir();

// A small data file holding one record, made through the record manager as
// every data file is; a later overwrite shows as a record count of 0.
void Touch(const std::string& path);

// A plain file beside the data files: help texts, outside programs.
void TouchPlain(const std::string& path);

bool DataFileExists(const std::string& path);

class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Where the folder's files go: as VANTREL_TEST_ON_SERVER says, or, for a
  // test that compares the two engines, the one it names.
  enum class Engine { kAsEnvironment, kLocal, kServer };
  Engine engine_ = Engine::kAsEnvironment;
  std::string dir_;

 private:
  SharedState state_;
  std::string program_, data_, base_;
  DbErrorHook previousHook_ = nullptr;
};

}  // namespace corefiles
