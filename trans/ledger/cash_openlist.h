// The open-invoice list of a check, deposit or cash adjustment: the payee's
// open invoices in memory, one entry per invoice, each shown as a row of the
// application lines. The list is one block sized once per transaction from
// the free memory and the "Cash"/"PreAllocateMemSize" setting, counted at 59
// bytes an entry; entries are handed out from it without further allocation.
#pragma once
#include <cstdint>
#include <vector>

#include "posting/cash/cash_apply.h"

inline constexpr int kOpenListEntryBytes = 59;
inline constexpr int kOpenListDefaultKilobytes = 128;
inline constexpr int kOpenListDefaultReserve = 8192;
// "0System" flag 7: the order of the list and the date it shows.
inline constexpr char kOpenListByDueDate = 'D';
inline constexpr char kOpenListByInvoice = 'I';

class CashOpenList {
 public:
  // Sizes the block: the lesser of free memory less the reserve (the shared
  // state's list reserve, 8192 bytes while it is 0, and 0 again afterwards)
  // and PreAllocateMemSize kilobytes, over 59 bytes. 0, or -1 when memory is
  // short or not one entry fits.
  int SetUp();
  // The next unused entry (cleared), or null once the block is used up.
  CashOpenInvoice* Next();
  // Takes the entry handed out last back (its use failed).
  void GiveBack() {
    if (lastHanded_ >= 0) --lastHanded_;
  }
  // Gives the block back; harmless without one.
  void Free();
  bool Held() const { return !block_.empty(); }
  int Capacity() const { return static_cast<int>(block_.size()); }
  // Entries handed out.
  int Used() const { return lastHanded_ + 1; }
  bool Full() const { return Held() && lastHanded_ == last_; }
  CashOpenInvoice* At(int index) { return index >= 0 && index < Used() ? &block_[index] : nullptr; }
  // Sorts the entries handed out: by due date, or by invoice number.
  void Order(bool byDueDate);

 private:
  std::vector<CashOpenInvoice> block_;
  int lastHanded_ = -1;
  int last_ = 0;
};
