// The block a pick list hands the maintenance screen behind its F8 or F9: the
// key in the first cell of the work area, the list's open file and the
// record buffer in the data block. The block points into itself: one object,
// kept where the screen runs.
#pragma once
#include <cstdint>
#include <cstring>

#include "findery/findery.h"

class CallerBlock {
 public:
  CallerBlock() = default;
  CallerBlock(const CallerBlock&) = delete;
  CallerBlock& operator=(const CallerBlock&) = delete;

  // The block for the record of file (open as handle) and the key that
  // called; cleared first, so a test may set it again for each run.
  TagLookUp* Set(int file, int length, int16_t handle, void* record, int32_t key) {
    data_ = LookupDataBlock{};
    data_.fileNumber = static_cast<int16_t>(file);
    data_.dataLength = static_cast<int16_t>(length);
    data_.handle = handle;
    data_.record = record;
    std::memset(work_, 0, sizeof work_);
    std::memcpy(work_, &key, sizeof key);
    block_ = TagLookUp{};
    block_.data = &data_;
    block_.work = work_;
    return &block_;
  }

 private:
  LookupDataBlock data_{};
  TagLookUp block_{};
  uint8_t work_[kFdWorkSize] = {};
};
