// A time-billing link for screen tests that keeps what it was asked: on or
// off by `active`, every slip written noted as kind * 10 + operation.
#pragma once
#include <vector>

#include "links/chrolink.h"

struct SlipLink {
  static inline int active = 0;
  static inline std::vector<int> ops;
  static ChrolinkTable Table() {
    ChrolinkTable t{};
    t.ChrolinkActive = [] { return active; };
    t.ChrolinkInit = [] { return 1; };
    t.ChrolinkRelease = [] { return 0; };
    t.ChrolinkReset = [] {};
    t.CLDbConnect = [](int, const char*, const char*, int) { return 0; };
    t.CLDbDisconnect = [](int32_t, int32_t) {};
    t.CLDbReadSlip = [](int32_t, int16_t, const void*, void*) { return 1; };
    t.CLDbModifySlip = [](int32_t kind, int16_t op, void*) { return ops.push_back(kind * 10 + op), 0; };
    return t;
  }
};
