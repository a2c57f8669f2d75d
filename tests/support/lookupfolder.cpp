#include "lookupfolder.h"

#include <algorithm>

namespace lookuptest {

History::History(const char* code, const char* tranNo, int32_t date, double qty, double amount) {
  Text(0, 15, code);
  Text(15, 11, tranNo);
  std::memcpy(bytes + 31, &date, 4);
  std::memcpy(bytes + 70, &qty, 8);
  std::memcpy(bytes + 86, &amount, 8);
  int16_t fraction = 1;
  std::memcpy(bytes + 96, &fraction, 2);
}

void History::Text(int offset, int size, const char* text) {
  std::memset(bytes + offset, ' ', size - 1);
  std::memcpy(bytes + offset, text, std::min<size_t>(std::strlen(text), size - 1));
  bytes[offset + size - 1] = 0;
}

std::string History::Field(int offset, int size) const {
  std::string s(reinterpret_cast<const char*>(bytes + offset), strnlen(reinterpret_cast<const char*>(bytes + offset), size));
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

void HistoryFolder::SetUp() {
  FolderTest::SetUp();
  prog_ = corefiles::ProgDir();
  ASSERT_EQ(PathsSet(prog_.c_str(), dir_.c_str(), (prog_ + "/ZOR4BASE").c_str()), 0);
  ASSERT_EQ(FileCreate(kFileHistory, 0, nullptr, nullptr, nullptr), 0);
}

void HistoryFolder::TearDown() {
  h_.Close();
  FolderTest::TearDown();
}

void HistoryFolder::Open(int16_t mode) { ASSERT_EQ(h_.Open(kFileHistory, mode), 0); }

void HistoryFolder::Insert(const History& r) {
  History copy = r;
  ASSERT_EQ(NxWrite(nx::kOpInsert, h_.get(), nullptr, copy.bytes, kHistoryLength), 0);
}

void HistoryFolder::FourTransactions() {
  Open();
  Insert(History("WIDGET", "T-003", 20240105, 2, 30));
  Insert(History("GADGET", "T-001", 20240301, 1, 12.5));
  Insert(History("BOLT", "T-002", 20240210, 100, 7));
  Insert(History("AXLE", "T-010", 20240101, 4, 80));
}

int16_t HistoryFolder::KeyPath() {
  int16_t path = -1, lock = -1;
  NxGetDefaults(h_.get(), &path, &lock);
  return path;
}

uint32_t HistoryFolder::Position() {
  uint32_t p = 0;
  EXPECT_EQ(NxPosition(nx::kOpGetPosition, h_.get(), &p), 0);
  return p;
}

}  // namespace lookuptest
