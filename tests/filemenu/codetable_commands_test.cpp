// Edit > Fixed Assets, Sales Persons, Warehouses and Weight Units through the
// command runner: each screen saves a record typed in it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commandtable.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "filemenu.h"
#include "filenew.h"
#include "usersfolder.h"

namespace codetablecommandstest {

// A company made by File > New, a supervisor signed on.
class CodeTableCommands : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Code Table Company");
    if (HasFatalFailure()) return;
    users::Opened();
    SignedOnAs(kAccessSupervisor, nullptr);
    ASSERT_TRUE(FileMenuRegister());
  }
  // Whether data file N holds a record whose text at offset 0 begins so.
  bool Holds(int file, const char* code) {
    FileHandle h;
    if (h.Open(file) != 0) return false;
    char record[1024] = {};
    char key[nx::kMaxKeyLength] = {};
    bool found = false;
    for (int st = NxRead(nx::kOpGetFirst, h.get(), key, record, sizeof record); st == 0 || st == nx::kDataBufferLength;
         st = NxRead(nx::kOpGetNext, h.get(), key, record, sizeof record))
      found = found || std::strncmp(record, code, std::strlen(code)) == 0;
    h.Close();
    return found;
  }
};

TEST_F(CodeTableCommands, EachCommandSavesThroughItsScreen) {
  const struct {
    int32_t command;
    const char* title;
    const char* script;
    int file;
    const char* stored;
  } commands[] = {
      // A retired asset needs no accounts.
      {kCmdFixedAssets, "Fixed Assets", "\"FA1\" Enter \"Truck\" Enter \"R\" F10 Esc", kFixedAssetFile, "FA1"},
      {kCmdSalesPersons, "Sales Persons", "\"SP1\" Enter \"Sam\" F10 Esc", kSalesPersonFile, "SP1"},
      {kCmdWarehouses, "Warehouses", "\"W1\" Enter \"Main\" F10 Esc", kWarehouseFile, "W1"},
      {kCmdWeightUnits, "Weight Units", "\"KG\" Enter \"Kilogram\" Enter \"1000\" F10 Esc", kWeightUnitFile, "kg"},
  };
  for (const auto& c : commands) {
    SCOPED_TRACE(c.title);
    users::Screens screens(c.script);
    MenuCommandRun(c.command, "");
    EXPECT_TRUE(screens.Saw(c.title)) << screens.All();
    EXPECT_FALSE(screens.Saw("not available yet"));
    EXPECT_TRUE(Holds(c.file, c.stored)) << screens.All();
  }
}

}  // namespace codetablecommandstest
