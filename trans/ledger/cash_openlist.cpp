/*
 * Hands out open-invoice entries from one block sized up front, so their addresses hold until Free
 * or the next SetUp. Next yields nothing until SetUp has succeeded, and Order rearranges only the
 * entries in use.
 */
#include "ledger/cash_openlist.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/sharedstate.h"
#include "panelkit/sysquery.h"
#include "regstash/regstash.h"

int CashOpenList::SetUp() {
  Free();
  SharedState* st = SharedStateGet();
  double reserve = st && st->listCapacity > 0 ? st->listCapacity : kOpenListDefaultReserve;
  // A reserve set in the shared state serves one call only.
  if (st) st->listCapacity = 0;
  PkMemoryStatus memory;
  if (PkMemoryStatusGet(&memory) != 0 || memory.physicalFree < reserve) return -1;
  const long long kilobytes = RsValueGetInteger("Cash", "PreAllocateMemSize", kOpenListDefaultKilobytes);
  const double setting = kilobytes > 0 ? static_cast<double>(kilobytes) * 1024.0 : 0.0;
  const double bytes = std::min(memory.physicalFree - reserve, setting);
  // With the default 128 kilobytes and ample memory, 131072 / 59 gives 2221 entries, so last_
  // becomes 2220.
  const long long entries = static_cast<long long>(bytes / kOpenListEntryBytes);
  if (entries < 1) return -1;
  try {
    block_.resize(static_cast<size_t>(entries));
  } catch (const std::bad_alloc&) {
    block_.clear();
    return -1;
  }
  lastHanded_ = -1;
  last_ = static_cast<int>(entries) - 1;
  return 0;
}

CashOpenInvoice* CashOpenList::Next() {
  if (!Held() || lastHanded_ >= last_) return nullptr;
  CashOpenInvoice* e = &block_[static_cast<size_t>(++lastHanded_)];
  *e = CashOpenInvoice{};
  return e;
}

void CashOpenList::Free() {
  // The swap releases the storage, which clear() would keep.
  std::vector<CashOpenInvoice>().swap(block_);
  lastHanded_ = -1;
  last_ = 0;
}

// Entries move within the block, so a pointer or index taken earlier may then meet another
// invoice; ties keep their order.
void CashOpenList::Order(bool byDueDate) {
  auto end = block_.begin() + Used();
  if (byDueDate) {
    std::stable_sort(block_.begin(), end,
                     [](const CashOpenInvoice& a, const CashOpenInvoice& b) { return a.dueDate < b.dueDate; });
  } else {
    std::stable_sort(block_.begin(), end, [](const CashOpenInvoice& a, const CashOpenInvoice& b) {
      return std::memcmp(a.invoice, b.invoice, sizeof a.invoice) < 0;
    });
  }
}
