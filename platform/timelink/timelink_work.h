// What each entry does outside the recording mode. The link's record-manager
// files and the time-billing folder are not kept yet: every entry answers as
// the product not being installed would, so a program folder holding these
// libraries runs as one without them.
#pragma once
#include <chrolink.h>

namespace timelink {

#define WORK_F(no, R, name, lib, params, args, unbound) \
  inline R name params { return static_cast<R>(unbound); }
#define WORK_P(no, name, lib, params, args) \
  inline void name params {}
CHROLINK_ENTRIES(WORK_F, WORK_P)
#undef WORK_F
#undef WORK_P

}  // namespace timelink
