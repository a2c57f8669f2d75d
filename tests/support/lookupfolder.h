// A scratch company folder with the product-history file, and a small list
// of its own over an array, for the pick-list tests.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "corefiles.h"
#include "lookups/lookup.h"
#include "nexdb/nexdb.h"
#include "screens.h"

namespace lookuptest {

inline constexpr int kFileHistory = kProductHistoryFile;
inline constexpr int kHistoryLength = 175;

// A product-history record with the fields the list shows.
struct History {
  uint8_t bytes[kHistoryLength] = {};
  History(const char* code, const char* tranNo, int32_t date, double qty = 1, double amount = 0);
  explicit History(const void* record) { std::memcpy(bytes, record, kHistoryLength); }
  std::string TranNo() const { return Field(15, 11); }
  std::string Code() const { return Field(0, 15); }

 private:
  void Text(int offset, int size, const char* text);
  std::string Field(int offset, int size) const;
};

class HistoryFolder : public corefiles::FolderTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Opens the history file, closing what was open.
  void Open(int16_t mode = nx::kModeNormal);
  void Insert(const History& r);
  // Four transactions, inserted out of transaction-number order.
  void FourTransactions();
  int16_t KeyPath();
  uint32_t Position();

  std::string prog_;
  FileHandle h_;
};

// Where the text first shows in a screen dump (npos when it does not).
inline size_t At(const std::string& screen, const std::string& text) { return screen.find(text); }

}  // namespace lookuptest
