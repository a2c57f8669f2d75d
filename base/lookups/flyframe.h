// The frame of the pick lists of one data file that shape the master-list
// pattern their own way (customers, restricted lists, transactions): the
// descriptor, its data block, work block, key table, columns, title and
// row buffer of one run, filled step by step. Not exported.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/dictionary.h"
#include "lookups/lookup.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"

class FlyFrame {
 public:
  FlyFrame(int file, int recordLength, int16_t handle);
  FlyFrame(const FlyFrame&) = delete;
  FlyFrame& operator=(const FlyFrame&) = delete;

  // Columns of the dictionary of data file dictFile, rows reserved (the rows
  // after the last field stay empty). False when the dictionary fails.
  bool Columns(int dictFile, int rows, std::initializer_list<int> fields);
  bool Columns(int dictFile, int rows, const int* fields, int count);
  // Filter columns, one per value handed to FilterRun.
  bool FilterColumns(int dictFile, int rows, std::initializer_list<int> fields);
  void Title(int number);
  void Title(const char* text);
  // ScreenKeysInit with the groups and the key lines of message (0 none),
  // F5 taken out.
  void Keys(unsigned groups, int message = 0);
  // F8 and F9 bound to routine, or taken out when null.
  void AddEdit(LookupRoutine routine);
  void Window(int top, int left, int rows, int width);
  // startMode 1 on the start code when not blank, else on remembered when
  // given and not blank, else the first row.
  void Start(const char* start, const char* remembered = nullptr);
  bool StartsOnKey() const { return lookup.startMode == kFdStartKey; }
  // readRecord, readSearch and rowPosition of the standard file list.
  void DefaultReaders();

  int Run() { return LookupRun(&lookup); }
  int FilterRun(void** values) { return LookupFilterRun(&lookup, filter_.data(), values); }

  uint8_t* Row() { return row_.data(); }

  TagLookUp lookup{};
  LookupDataBlock data{};
  PkKeyTable keys{};

 private:
  std::vector<TagLookUpField> columns_;
  std::vector<TagLookUpField> filter_;
  std::vector<uint8_t> row_;
  uint8_t work_[kLookupWorkSize] = {};
  char title_[kPkTextMaxChars + 1] = {};
};

// The handle's key path and lock default, saved at construction and set
// back (lock default -1) by Restore; the destructor restores when nobody did.
class FlyKeyPath {
 public:
  explicit FlyKeyPath(int16_t handle);
  ~FlyKeyPath() { Restore(); }
  FlyKeyPath(const FlyKeyPath&) = delete;
  FlyKeyPath& operator=(const FlyKeyPath&) = delete;
  void Restore();
  int16_t Path() const { return path_; }

 private:
  int16_t handle_;
  int16_t path_ = 0;
  int16_t lock_ = 0;
  bool saved_ = false;
};

// The position of the handle's current record; 0 when it has none.
uint32_t FlyPositionOf(int16_t handle);
// The chosen record's position for standing on it afterwards; a failure is
// shown (operation 23 on the list's file) and gives 0.
uint32_t FlyChosenPosition(int16_t handle, int file);
// Makes the record at position current again (nothing for 0).
void FlyStandOn(int16_t handle, uint32_t position, void* buffer, int length);
