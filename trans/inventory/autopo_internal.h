// What the three screens of the automatic purchase orders share.
#pragma once
#include <cstdint>
#include <string>

#include "panelkit/panelkit.h"
#include "posting/documents/autopo.h"

// The list's control block: the session and how the list stands.
struct PoAutoBlock {
  AutoPoSession* session = nullptr;
  bool selectAtStart = true;
  bool selectionFirst = false;
  int32_t sortOrder = kAutoPoSortVendor;
  double total = 0;
};

// One choice of a choice field: its letter, text and the value kept. A
// table ends with an entry whose letter is 0.
struct OptionEntry {
  char code;
  const char* text;
  int32_t value;
};

// A choice field made from an option table: the copy of the entries, its
// choice list and its letters.
struct OptionField;

// Puts the choices and a picture as wide as the widest text into the
// table's entry for the field (before the table is loaded); null when the
// field is not in the table or the table is empty.
OptionField* OptionFieldBuild(FieldTableEntry* table, int number, const OptionEntry* options);
// After the load: the field's letters pick its choices.
void OptionFieldKeys(OptionField* field);
// Selects the entry holding the value: its 1-based place, or 0 (nothing
// changed) when none holds it.
int OptionFieldSetValue(OptionField* field, int32_t value);
// The value of the selected entry (the first entry's when none is).
int32_t OptionFieldValue(const OptionField* field);
void OptionFieldFree(OptionField* field);

// The selection screen: 1 left with F10, 0 with Esc. The settings in the
// session follow the fields as they change.
int PoAutoSelScreen(PoAutoBlock* block);
// The order-number review: 1 left with F10 (every number written into its
// order's lines), 0 with Esc or when it cannot be shown.
int PoAutoReview(PoAutoBlock* block);

// A text field of a record (width bytes, maybe without NUL), trailing blanks off.
std::string PoAutoText(const char* field, int width);
