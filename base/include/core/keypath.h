// A handle put on another key path for a while and given its old one back on
// every way out.
#pragma once
#include <cstdint>

#include "nexdb/nexdb.h"

class KeyPath {
 public:
  KeyPath(int16_t handle, int16_t path) : handle_(handle) {
    int16_t lock = 0;
    NxGetDefaults(handle_, &old_, &lock);
    NxSetDefaults(handle_, path, -1);
  }
  ~KeyPath() { NxSetDefaults(handle_, old_, -1); }
  KeyPath(const KeyPath&) = delete;
  KeyPath& operator=(const KeyPath&) = delete;

 private:
  int16_t handle_;
  int16_t old_ = 0;
};
