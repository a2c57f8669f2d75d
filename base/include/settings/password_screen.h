// The supervisor password screen "RSEditPassword" (Edit menu, command 149):
// sets, changes or removes the password of MASTERUSER. No password is ever
// shown: the fields start empty, and a typed pair sets a new one, kept as a
// hash (core/users.h).
#pragma once
#include <cstdint>

#include "core/export.h"

inline constexpr int kMsgPasswordConfirmDiffers = 1691;
inline constexpr int kMsgSupervisorRemoveAsk = 1819;
inline constexpr int kMsgSupervisorRemoveSecurityOn = 1839;

// Runs the screen. Returns 0.
ZORBASE_API int EditPassword();

// Asks for the supervisor password in a small window ("RSAskSupervisor").
// True when it was typed right; false after Esc or when none is set.
bool SupervisorPasswordAsk();
