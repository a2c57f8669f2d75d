// The cash-posting screen "RSCashPost", which starts a run of
// posting/cash_post.h.
#pragma once

#include "core/export.h"

inline constexpr char kCashPostScreenName[] = "RSCashPost";

// 0.
ZORBASE_API int CashPostScreen();
