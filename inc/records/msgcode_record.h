// ZORMSGS (data file 35): short coded texts of three lines to which customer,
// vendor and item records refer by code.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int16_t kMsgCodeKeyCode = 0;
inline constexpr int16_t kMsgCodeKeyDefault = 2;  // the default flag

#pragma pack(push, 1)
struct MessageCodeRec {
  char code[6];       // 5 characters; key 0
  char defaultFlag;   // 'Y' the default message, else 'N'; key 2
  char lines[3][41];  // 40 characters each
};
#pragma pack(pop)
static_assert(sizeof(MessageCodeRec) == 130);
static_assert(offsetof(MessageCodeRec, defaultFlag) == 6 && offsetof(MessageCodeRec, lines) == 7);
