// Keeps a record-manager handle's key path and current record across a scan:
// saved when the saver is made, put back when it goes, on every way out. The
// lock bias is left alone, and failures are not reported: a handle with no
// current record gets its key path back and stays unpositioned.
#pragma once
#include <cstdint>

class KeyPosSaver {
 public:
  explicit KeyPosSaver(int16_t handle);
  virtual ~KeyPosSaver();
  KeyPosSaver(const KeyPosSaver&) = delete;
  KeyPosSaver& operator=(const KeyPosSaver&) = delete;

  // The handle's key path and the current record's position; the status of
  // asking for the position.
  int Save();
  // The saved key path again, then the saved record made current; the
  // status of the re-positioning.
  int Restore();

  int32_t keyNumber() const { return keyNumber_; }
  uint32_t position() const { return position_; }

 private:
  int32_t handle_;
  int32_t keyNumber_ = -1;  // -1 until saved
  uint32_t position_ = 0;   // 0 until saved
};
