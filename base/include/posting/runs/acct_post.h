// Posting the saved but unposted transactions of every ledger into a
// projected chart of accounts (links/acct_table.h), period by period from the
// first open period up to a target period. Nothing of the company is
// written: product costs and quantities carry from one document to the next
// in the projection's own product table (links/product_table.h).
//
// The ledgers' Open, Post and Close are exported by name for the outside
// alerts program; they post to the process's account table and product
// table. AcctPostLedgersOn runs the whole walk on a given account table.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "records/gltran_record.h"
#include "records/interfacepref_record.h"
#include "records/periodspref_record.h"

class AcctTable;

// The run's own results beside the record manager's statuses.
inline constexpr int kAcctPostOpenFailed = 1;
inline constexpr int kAcctPostStopped = 27;
inline constexpr int kAcctPostStatusId = 553;

// Asks for the cost-of-goods-sold account when counts are posted under
// customer departments: buffer (11 bytes) receives it; 1 accepted, 0
// cancelled. A run without one keeps slot 4 as it stands.
using AcctPostCgsPrompt = int32_t (*)(char* buffer);

// The whole walk on table: 0 when nothing had to be posted or every pass
// ended normally; 1 when a file could not be opened; 27 when the user
// stopped; 1 when the cost-of-goods question was cancelled; else the status
// of the pass that stopped the walk or, when the walk went on, the first
// record-manager failure any pass met. iface is the "0Interface" record; the
// prompt may change slot 4 of the run's copy only.
int AcctPostLedgersOn(AcctTable& table, int targetPeriod, const InterfacePref* iface, AcctPostCgsPrompt prompt);

// ---- The period walk --------------------------------------------------------------------
struct AcctPostPeriod {
  int number = 0;        // 1..count this year, count+1.. next year
  int slot = 0;          // 0-12 this year, 13-25 next year
  bool nextYear = false;
  int32_t start = 0;
  int32_t end = 0;
};
// The first open period of this year, else of next year; false when none.
bool PostPeriodFirst(const PeriodsRec& periods, AcctPostPeriod* period);
// The period after; false past the last entry of next year.
bool PostPeriodNext(const PeriodsRec& periods, AcctPostPeriod* period);

// ---- Document buckets -----------------------------------------------------------------
// Adds an amount on a side: a negative amount counts on the other side; the
// bucket keeps a positive amount on the side that is left, and a result that
// rounds to zero empties it (side blank).
void BucketAdd(TagLedgerDetail* bucket, char side, double amount);

extern "C" {
// Opens the common files, the product table and every ledger; 0 or 1.
ZORBASE_API int PostFilesOpen();
ZORBASE_API int PostFilesClose();

ZORBASE_API int AcctTableAssemblyLedgerOpen();
ZORBASE_API int AcctTableAssemblyLedgerPost(void* stop, int32_t startDate, int32_t endDate, int16_t products,
                                            int16_t services, const InterfacePref* iface);
ZORBASE_API int AcctTableAssemblyLedgerClose();
ZORBASE_API int AcctTableBiPoLedgerOpen();
ZORBASE_API int AcctTableBiPoLedgerPost(void* stop, int32_t startDate, int32_t endDate, int16_t products,
                                        int16_t services, int16_t codes, int16_t taxes, int16_t customers,
                                        int16_t vendors, int headerFile, const InterfacePref* iface);
ZORBASE_API int AcctTableBiPoLedgerClose();
ZORBASE_API int AcctTableCashLedgerOpen();
ZORBASE_API int AcctTableCashLedgerPost(void* stop, int32_t startDate, int32_t endDate, const InterfacePref* iface,
                                        int16_t customers, int16_t vendors);
ZORBASE_API int AcctTableCashLedgerClose();
ZORBASE_API int AcctTableGeneralLedgerOpen();
ZORBASE_API int AcctTableGeneralLedgerPost(void* stop, int32_t startDate, int32_t endDate);
ZORBASE_API int AcctTableGeneralLedgerClose();
ZORBASE_API int AcctTablePhysInventoryOpen();
ZORBASE_API int AcctTablePhysInventoryPost(void* stop, int16_t products, InterfacePref* iface);
ZORBASE_API int AcctTablePhysInventoryClose();
ZORBASE_API int AcctTableRecPayLedgerOpen();
ZORBASE_API int AcctTableRecPayLedgerPost(void* stop, int32_t startDate, int32_t endDate, int headerFile);
ZORBASE_API int AcctTableRecPayLedgerClose();
}
