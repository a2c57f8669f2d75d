// The projection run as the outside alerts program starts it: posts every
// unposted transaction up to the target period into the process's account
// table, asking for the cost-of-goods-sold account on screen when counts are
// posted under customer departments.
#pragma once
#include "core/export.h"
#include "records/interfacepref_record.h"

extern "C" {
// As AcctPostLedgersOn (posting/runs/acct_post.h) on the process's table.
ZORBASE_API int AcctTablePostLedgers(int targetPeriod, const InterfacePref* iface);
}
