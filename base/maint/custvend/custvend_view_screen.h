// A customer's address block, balance and open-item situation for one code,
// with F7 listing the customer's open items. Changes nothing on file.
#pragma once
#include <cstdint>

#include "core/screenfields.h"

inline constexpr int kMsgCustViewKeys = 576;
inline constexpr int kMsgCustViewCodeBlank = 31;

// code: up to 10 characters, or none to let the user type one; handle: the
// caller's open ZORCUST, on the same key path and record afterwards. 1 after
// the screen ran; 0 when the form cannot be made or ZORAROP cannot be opened
// (shown).
int32_t ViewCustHistory(const char* code, int16_t handle);
// The screen's fields and the customer members they show.
const FieldBindings& CustViewFieldTable();
