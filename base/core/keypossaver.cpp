/*
 * Reads a handle's key number and record position into members and writes them back; the two
 * queries can fail separately, and a failed one leaves its member unchanged.
 */
#include "core/keypossaver.h"

#include "nexdb/nexdb.h"

KeyPosSaver::KeyPosSaver(int16_t handle) : handle_(handle) { Save(); }

KeyPosSaver::~KeyPosSaver() { Restore(); }

int KeyPosSaver::Save() {
  int16_t key = -1;
  if (NxGetDefaults(int16_t(handle_), &key, nullptr) == nx::kOk) keyNumber_ = key;
  uint32_t position = 0;
  int16_t st = NxPosition(nx::kOpGetPosition, int16_t(handle_), &position);
  if (st == nx::kOk) position_ = position;
  return st;
}

int KeyPosSaver::Restore() {
  if (keyNumber_ >= 0) NxSetDefaults(int16_t(handle_), int16_t(keyNumber_), -1);
  uint32_t position = position_;
  return NxPosition(nx::kOpRestorePosition, int16_t(handle_), &position);
}
