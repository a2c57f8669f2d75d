// Pick lists of customers (ZORCUST) and vendors (ZORVEND), one routine over
// both files, and the list of the distinct values one customer field takes
// among the active customers.
//
// Arguments as the master lists (lookups/flymaster.h). After a choice the
// chosen record is in record, its code and name are remembered (slot 1
// customers, 2 vendors) and the handle stands on it whatever keep position
// says; without a choice it is back on the caller's record when keep
// position was set. The key path is the caller's again either way. The
// customer list's F3 shows the highlighted customer's history.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/export.h"
#include "lookups/lookup.h"

// The customer history that F3 of the customer list opens: the
// customer screens set it when the library loads (a pick list opens no
// screen of a family itself). Without one the key does nothing. Returns
// the routine.
using CustHistoryViewRoutine = int32_t (*)(const char* code, int16_t handle);
CustHistoryViewRoutine FlyCustHistoryViewSet(CustHistoryViewRoutine routine);

ZORBASE_API bool FlyCustomers(const char* start, int keep, int16_t handle, void* record, int top, int left, int rows,
                              int width, LookupRoutine keyRoutine, uint8_t activeOnly);
ZORBASE_API bool FlyVendors(const char* start, int keep, int16_t handle, void* record, int top, int left, int rows,
                            int width, LookupRoutine keyRoutine, uint8_t activeOnly);
// file: 22 customers, 66 vendors.
bool FlyCustVend(const char* start, int keep, int16_t handle, int file, void* record, int top, int left, int rows,
                 int width, LookupRoutine keyRoutine, uint8_t activeOnly);

// The distinct values of one customer field (its dictionary number) among
// the active customers, in ascending order, to choose one from. Lives on
// the caller's stack for one Run.
class CCustValueLookDlg {
 public:
  CCustValueLookDlg(int fieldNumber, int title);
  virtual ~CCustValueLookDlg();
  CCustValueLookDlg(const CCustValueLookDlg&) = delete;
  CCustValueLookDlg& operator=(const CCustValueLookDlg&) = delete;

  // value: in, the start value (trimmed in place when not blank); out, the
  // value chosen. Non-zero when one was chosen; 0 when left, or when the
  // dictionary, the customer file or the value list failed (shown).
  int Run(char* value);

  // The value list, as the last Run filled it.
  const std::vector<std::string>& Values() const { return values_; }

 protected:
  // The list's one sort column: its value text, ascending.
  virtual void AddSortColumns(int unused);

 private:
  bool Fill(int offset, int width);
  static int32_t ReadRow(TagLookUp* lookup);
  static int32_t RowPosition(TagLookUp* lookup);
  static int32_t Search(TagLookUp* lookup);

  static const struct FlyList kValueList;
  std::vector<std::string> values_;
  int current_ = -1;
  int32_t fieldNumber_;
  int32_t title_;
  int32_t sortColumn_ = -1;
  int32_t sortOrder_ = 0;
};
