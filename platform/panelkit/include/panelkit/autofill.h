// Type-ahead lookups: a field that carries an AutoFill object shows, while the
// user types, the rows whose first column begins with the typed text in a
// drop-down under the field; Down and Up pick a row, Enter takes its first
// column into the field and leaves the field as usual, Esc closes the list.
#pragma once
#include <cstdint>

#include "panelkit/export.h"

class PANELKIT_EXPORT AutoFill {
 public:
  struct Columns {
    const char* heading1;
    int32_t width1;
    const char* heading2;  // null when there is no second column
    int32_t width2;
  };
  struct Item {
    const char* text1;
    const char* text2;  // null when there is no second column
  };

  AutoFill() = default;
  AutoFill(const AutoFill&) = default;
  AutoFill& operator=(const AutoFill&) = default;
  // Out of line, so that only the run-time carries the class's tables.
  virtual ~AutoFill();
  // The slots keep this order: derived classes of other libraries rely on it.
  virtual bool DefineColumns(Columns& columns) { return false; }
  virtual bool FindOpen(const char* const text) { return false; }
  virtual bool FindClose() { return false; }
  virtual bool FindFirst(Item& item) { return false; }
  virtual bool FindNext(Item& item) { return false; }
};
